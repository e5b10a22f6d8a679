// The install script through the writer and the reader: every field, the
// reading rules with their codes, the defaults, the text table and
// `LanguageText`.
#include <gtest/gtest.h>

#include <functional>

#include "archive/block_codec.h"
#include "archive/script_reader.h"
#include "archive/script_writer.h"
#include "archive/setup_format.h"
#include "archive_fixture.h"

using namespace archive_test;

namespace {

String Serialise(const InstallScript& s)
{
    String bytes;
    WriteInstallScript(s, bytes);
    return bytes;
}

// The checksum is computed from the very bytes passed in, so damaged or cut blocks get past the
// checksum test and reach the rule under test. The result is the reader's code, 0 for success.
int Read(const String& bytes, InstallScript& out, TestHost& host)
{
    return ReadInstallScript(bytes, BlockChecksum(bytes), out, host);
}

// `out` is also an input: tests set `automatic` or `productNameOverride` on it before the call,
// and the reader takes them into account.
int ReadBack(const InstallScript& in, InstallScript& out, TestHost& host)
{
    return Read(Serialise(in), out, host);
}

// A script with every field set to a value the reader keeps as it is.
InstallScript FullScript()
{
    InstallScript s = BasicScript();
    // 1ull keeps the shift by 63 within the type. Bit 63 lands in the high word of the stream,
    // which the layout test checks.
    s.productFlags = (1ull << kFlagMasterProduct) | (1ull << kFlagCanUninstall) | (1ull << 63) | 0x5;
    s.installOptions = 0x0000000E;
    s.runMode = 7;
    s.taskbarText = "Taskbar";
    s.displayTitle = "Title";
    // 27.5, like 12.25 below, is exact in binary, so the tests can compare the doubles for
    // equality.
    s.titleSize = 27.5;
    s.pagePlacement = 0x01020304;
    // The highest step time the reader accepts; 10000 gives kCorruptStepTime.
    s.minStepTime = 9999;
    s.shortcutMode = 1;
    s.uninstallerTime = {2023, 12, 31, 23, 59, 58};
    s.description = "A widget";
    s.sharedFolderBase = 1;
    s.sharedFolder = "D:\\Shared\\Acme";
    s.startMenuFolder = "Acme Tools";
    // A full path with a drive is kept as it is. A relative one such as "Acme\\Widget" would come
    // back with the program files folder in front, and the byte comparison of the round trip would
    // fail.
    s.installFolder = "D:\\Apps\\Widget";
    s.productRegistryKey = "Acme\\Widget";
    // The upper end of the accepted range, as 101 gives kCorruptPictureSize.
    s.pictureSize = 100;
    s.stretchMode = 3;
    *s.licenceTexts.AddDefault() = String("lic\0one", 7);
    *s.licenceTexts.AddDefault() = "licence two";
    *s.readmeTexts.AddDefault() = "read me";
    s.uninstallSubdir = "Uninst";
    s.uninstallKeyName = "WidgetKey";
    s.earlierFolderLocation = "\\HKLM\\Software\\Acme\\Dir";
    s.bannerTitle = "Banner";
    s.pictureFrame = 2;
    s.titleColour = 0x00FF8040;
    s.titleShadow = 1;
    s.titlePosition = 3;
    s.titleFont = "Arial";
    s.topColour = 0x112233;
    s.bottomColour = 0x445566;
    // The explicit length keeps the zero bytes: 2 + 2 + 7 = 11. Built from the bare literal, the
    // text would end after "BM". The licence text, the two icons and their lengths follow the same
    // rule.
    s.backgroundPicture = String("BM\0\0picture", 11);
    s.transparentColour = -5;
    s.secondLine = 1;
    s.secondLineColour = 0xABCDEF;
    s.secondLineSize = 12.25;
    s.secondLineText = "Second";
    s.secondLineFont = "Tahoma";
    s.masterProductKey = "Master";
    s.masterMissingMessage = "Install the master first";
    s.desktopFolderName = "Widget Folder";
    s.desktopFolderIcon = String("ICO\0data", 8);
    // The index goes into the text, so that batches stored in the wrong order show up as a
    // difference.
    for (int i = 0; i < kScriptBatches; ++i)
        s.batches[i].Format("echo batch %d", i);
    s.unusedBytes = String("01234567890123456789", 20);
    s.excludedSystems = 0x30;
    s.dataInFile = 1;
    s.adminRequirement = 2;
    for (int i = 0; i < kScriptEndTexts; ++i)
        s.endTexts[i].Format("end %d", i);
    s.lowestUpgradableVersion = "1.0";
    s.unusedText = "unused";
    s.mustUninstallVersion = "0.9";
    s.firewallText = "a;b;3;0\r\nc;d;1;1";
    // The values run -4, -1, 2 and so on, so they differ from one another and the first two also
    // test the sign.
    for (int i = 0; i < kScriptPageStyles; ++i)
        s.pageStyles[i] = i * 3 - 4;
    s.uninstallerIcon = String("\0\0\1\0icon", 8);
    DeletionEntry* d = s.deletions.AddDefault();
    d->fileSpec = "*.tmp /s";
    d->conditionKind = 5;
    d->conditionValue = "1000";
    d->options = 2;
    AssociationEntry* a = s.associations.AddDefault();
    // The top bit is set to show that the options survive as a full unsigned 32-bit value.
    a->options = 0x80000001u;
    a->extension = ".wdg";
    a->className = "Widget.Doc";
    a->description = "Widget document";
    a->verb = "open";
    a->verbCaption = "&Open";
    a->command = "\"%InstallDir%\\w.exe\" \"%1\"";
    a->language = "English";
    a->icon = "%InstallDir%\\w.exe,1";
    ShortcutEntry* sc = s.shortcuts.AddDefault();
    sc->target = "%InstallDir%\\w.exe";
    sc->caption = "Widget";
    sc->icon = "w.ico";
    sc->arguments = "-x";
    sc->workingFolder = "%InstallDir%";
    sc->desktop = 1;
    sc->startMenu = 1;
    sc->startup = 0;
    sc->extraFolder = "C:\\Extra";
    sc->showCommand = 2;
    sc->permanent = 1;
    sc->expandTarget = true;
    s.rootShortcutTarget = "w.exe";
    s.rootShortcutCaption = "Widget on USB";
    UninstallValue* v = s.uninstallValues.AddDefault();
    v->name = "HelpLink";
    v->kind = 1;
    v->data = "http://example.invalid/help";
    AutoCloseRule* r = s.autoCloseRules.AddDefault();
    r->windowClass = "WidgetWnd";
    r->windowTitle = "*Widget";
    r->programName = "Widget";
    r->action = 2;
    r->phases = 3;
    return s;
}

TEST(InstallScriptRoundTrip, EveryFieldSurvives)
{
    InstallScript in = FullScript();
    TestHost host;
    InstallScript out;
    ASSERT_EQ(ReadBack(in, out, host), 0);
    // Written again, the script read back gives the same bytes.
    EXPECT_TRUE(Serialise(out) == Serialise(in));
    // And a sample of fields, so that a field both sides skipped shows too.
    EXPECT_EQ(out.productFlags, in.productFlags);
    EXPECT_EQ(out.titleSize, 27.5);
    EXPECT_EQ(out.uninstallerTime, in.uninstallerTime);
    EXPECT_EQ(out.licenceTexts.Count(), 2);
    EXPECT_TRUE(out.licenceTexts.At(0) == in.licenceTexts.At(0));
    EXPECT_TRUE(out.backgroundPicture == in.backgroundPicture);
    EXPECT_EQ(out.transparentColour, -5);
    EXPECT_EQ(out.secondLineSize, 12.25);
    EXPECT_EQ(Std(out.secondLineFont), "Tahoma");
    EXPECT_EQ(Std(out.masterMissingMessage), "Install the master first");
    EXPECT_TRUE(out.uninstallerIcon == in.uninstallerIcon);
    // From FullScript: 7 * 3 - 4 = 17.
    EXPECT_EQ(out.pageStyles[7], 17);
    EXPECT_EQ(out.associations.At(0).options, 0x80000001u);
    EXPECT_EQ(Std(out.associations.At(0).icon), "%InstallDir%\\w.exe,1");
    EXPECT_EQ(out.shortcuts.At(0).showCommand, 2);
    EXPECT_TRUE(out.shortcuts.At(0).expandTarget);
    EXPECT_EQ(Std(out.uninstallValues.At(0).data), "http://example.invalid/help");
    EXPECT_EQ(out.autoCloseRules.At(0).action, 2);
    EXPECT_EQ(out.autoCloseRules.At(0).phases, 3);
    EXPECT_EQ(Std(out.deletions.At(0).conditionValue), "1000");
    // "English" is the second language of the basic script, hence index 1.
    EXPECT_EQ(out.currentLanguage, 1);
    EXPECT_EQ(host.backgroundWindows, 1);
}

// Pins the byte offsets themselves. The round trip alone would still pass if writer and reader
// changed the layout in the same way.
TEST(InstallScriptRoundTrip, StreamLayoutOfTheFirstFieldsAndTheEnd)
{
    InstallScript s = FullScript();
    String bytes = Serialise(s);
    // Flags (low word first), options, run mode, two texts, a double, a u32.
    EXPECT_EQ(LoadU32(bytes, 0), 0x00010005u);
    // The high word holds flag bits 32 to 63, so bit 63 appears here as 0x80000000.
    EXPECT_EQ(LoadU32(bytes, 4), 0x80000000u);
    EXPECT_EQ(LoadU32(bytes, 8), 0x0Eu);
    EXPECT_EQ(bytes.CharAt(12), 7);
    // Offset 13 is 4 + 4 + 4 + 1 bytes. The count of 8 takes in the closing zero, so the next text
    // starts at 21 and the double at 21 + 6 = 27.
    EXPECT_EQ(std::string(bytes.Data() + 13, 8), std::string("Taskbar\0", 8));
    EXPECT_EQ(std::string(bytes.Data() + 21, 6), std::string("Title\0", 6));
    double size = 0;
    // Offset 27 is not aligned for a double, so the bytes are copied out instead of being read
    // through a cast pointer.
    memcpy(&size, bytes.Data() + 27, 8);
    EXPECT_EQ(size, 27.5);
    EXPECT_EQ(LoadU32(bytes, 35), 0x01020304u);
    EXPECT_EQ(LoadU16(bytes, 39), 9999);
    EXPECT_EQ(LoadU32(bytes, bytes.Length() - 4), kScriptEndMarker);
}

TEST(InstallScriptRoundTrip, ConditionalFieldsAreAbsentWithoutTheirFlag)
{
    InstallScript s = FullScript();
    // The fields that depend on the flags keep their values in `s`, for example "Master". Coming
    // back empty therefore shows that the flag, not an empty source, left them out.
    s.productFlags = 0;
    s.secondLine = 0;
    s.backgroundPicture.Clear();
    TestHost host;
    InstallScript out;
    // Code 0 also means that the end marker was found in its place, so writer and reader agree on
    // which fields are absent.
    ASSERT_EQ(ReadBack(s, out, host), 0);
    EXPECT_TRUE(out.masterProductKey.IsEmpty());
    EXPECT_TRUE(out.uninstallerIcon.IsEmpty());
    EXPECT_TRUE(out.secondLineText.IsEmpty());
    EXPECT_TRUE(out.backgroundPicture.IsEmpty());
    // This text does not depend on a product flag and survives with all of them cleared.
    EXPECT_EQ(Std(out.firewallText), "a;b;3;0\r\nc;d;1;1");
}

// One row of the rule table: `change` is applied to a fresh basic script, and reading the result
// must give `code`. `name` labels the row in a failure message.
struct CodeCase {
    const char* name;
    int code;
    // std::function is needed because the lambdas made by `entries` and `rules` capture a count
    // and so cannot become plain function pointers.
    std::function<void(InstallScript&)> change;
};

TEST(InstallScriptRules, EachRuleStopsWithItsCode)
{
    // Returns a change that adds n deletions. The inner lambda copies n, since the parameter is
    // gone by the time the change runs.
    auto entries = [](int n) {
        return [n](InstallScript& s) {
            for (int i = 0; i < n; ++i)
                s.deletions.AddDefault()->fileSpec = "x";
        };
    };
    auto rules = [](int n) {
        return [n](InstallScript& s) {
            for (int i = 0; i < n; ++i)
                s.autoCloseRules.AddDefault()->windowClass = "c";
        };
    };
    // Most limits are tried from both sides, such as 20 licence texts accepted and 21 refused. The
    // limits are not alike: 1001 deletions pass but 1001 close rules do not. The "valid" row shows
    // that the unchanged script reads with 0, so a code in another row comes from its change.
    const CodeCase cases[] = {
        {"valid", 0, [](InstallScript&) {}},
        {"step time 9999", 0, [](InstallScript& s) { s.minStepTime = 9999; }},
        {"step time 10000", kCorruptStepTime, [](InstallScript& s) { s.minStepTime = 10000; }},
        {"empty volume base", kCorruptVolumeBaseName, [](InstallScript& s) { s.volumeBaseName.Clear(); }},
        {"20 licence texts", 0, [](InstallScript& s) { s.licenceTexts.SetCount(20); }},
        {"21 licence texts", kCorruptLicenceCount, [](InstallScript& s) { s.licenceTexts.SetCount(21); }},
        {"21 read-me texts", kCorruptReadmeCount, [](InstallScript& s) { s.readmeTexts.SetCount(21); }},
        {"no language", kCorruptLanguageCount, [](InstallScript& s) { s.languages.Clear(); }},
        {"201 languages", kCorruptLanguageCount, [](InstallScript& s) { s.languages.SetCount(201); }},
        {"no text", kCorruptTextCount, [](InstallScript& s) { s.textCount = 0; }},
        {"10001 texts", kCorruptTextCount, [](InstallScript& s) { s.textCount = 10001; }},
        {"10001 associations", kCorruptAssociationCount,
         [](InstallScript& s) { s.associations.SetCount(10001); }},
        {"10000 shortcuts", 0, [](InstallScript& s) { s.shortcuts.SetCount(10000); }},
        {"10001 shortcuts", kCorruptShortcutCount, [](InstallScript& s) { s.shortcuts.SetCount(10001); }},
        {"10001 extra values", kCorruptUninstallValueCount,
         [](InstallScript& s) { s.uninstallValues.SetCount(10001); }},
        {"1001 deletions", 0, entries(1001)},
        {"1002 deletions", kCorruptDeletionCount, entries(1002)},
        {"1000 close rules", 0, rules(1000)},
        {"1001 close rules", kCorruptAutoCloseCount, rules(1001)},
        {"picture size -1", kCorruptPictureSize, [](InstallScript& s) { s.pictureSize = -1; }},
        {"picture size 101", kCorruptPictureSize, [](InstallScript& s) { s.pictureSize = 101; }},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstallScript s = BasicScript();
        c.change(s);
        TestHost host;
        InstallScript out;
        EXPECT_EQ(ReadBack(s, out, host), c.code);
        if (c.code != 0) {
            EXPECT_TRUE(LanguageText(out, 13).IsEmpty()) << "no texts from a script that failed";
        }
    }
}

TEST(InstallScriptRules, ChecksumEndMarkerAndTruncation)
{
    String bytes = Serialise(BasicScript());
    // The host is shared by the reads below and its window count adds up, so the count can be
    // compared with 1 only after the first read.
    TestHost host;
    {
        InstallScript out;
        // One more than the right checksum cannot match, whatever the bytes are.
        EXPECT_EQ(ReadInstallScript(bytes, BlockChecksum(bytes) + 1, out, host), kCorruptScriptChecksum);
        EXPECT_EQ(host.backgroundWindows, 1) << "the window comes before the checksum test";
    }
    {
        String damaged = bytes;
        // The last byte belongs to the four-byte end marker. Read takes the checksum after the
        // damage, so the reader gets as far as the marker and reports that instead.
        damaged.Data()[damaged.Length() - 1] ^= 0x40;
        InstallScript out;
        EXPECT_EQ(Read(damaged, out, host), kCorruptEndMarker);
    }
    {
        String longer = bytes;
        longer.Append("x");
        InstallScript out;
        EXPECT_EQ(Read(longer, out, host), 0) << "bytes after the end marker are not read";
    }
    // Every cut of the block ends in a corruption code, never in a crash.
    for (int32_t n = 0; n < bytes.Length(); n += (n < 64 ? 1 : 7)) {
        String cut = bytes.Substring(0, n);
        InstallScript out;
        int code = Read(cut, out, host);
        EXPECT_NE(code, 0) << n;
    }
}

TEST(InstallScriptRules, RunModeAndBackgroundWindow)
{
    // `commandLine` is the value of `automatic` before the read, and `automatic` the value
    // expected after it.
    struct Case {
        uint8_t runMode;
        bool commandLine;
        bool automatic;
    };
    // Mode 1 turns automatic on and mode 2 turns it off, each against the opposite start value.
    // Modes 0 and 9 leave the start value as it was.
    const Case cases[] = {{1, false, true}, {2, true, false}, {0, true, true}, {9, false, false}};
    for (const Case& c : cases) {
        InstallScript s = BasicScript();
        s.runMode = c.runMode;
        InstallScript out;
        out.automatic = c.commandLine;
        TestHost host;
        ASSERT_EQ(ReadBack(s, out, host), 0);
        EXPECT_EQ(out.automatic, c.automatic) << int(c.runMode);
    }
    InstallScript s = BasicScript();
    s.SetProductFlag(kFlagNoBackgroundWindow, true);
    // A fresh host, so that its window count starts again and 0 can be expected.
    TestHost host;
    InstallScript out;
    ASSERT_EQ(ReadBack(s, out, host), 0);
    EXPECT_EQ(host.backgroundWindows, 0);
}

TEST(InstallScriptDefaults, NamesAndFolders)
{
    struct Case {
        const char* publisher;
        const char* shared;
        const char* startMenu;
        const char* expectShared;
        const char* expectStartMenu;
    };
    // An empty shared folder becomes the publisher, or the product name if there is no publisher.
    // An empty start menu folder becomes publisher\product, or the product alone. Names that are
    // stored win over both, as the last row shows.
    const Case cases[] = {
        {"Acme", "", "", "Acme", "Acme\\Widget"},
        {"", "", "", "Widget", "Widget"},
        {"Acme", "Own", "Menu", "Own", "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publisher);
        InstallScript s = BasicScript();
        s.publisher = c.publisher;
        s.sharedFolder = c.shared;
        s.startMenuFolder = c.startMenu;
        TestHost host;
        InstallScript out;
        ASSERT_EQ(ReadBack(s, out, host), 0);
        EXPECT_EQ(Std(out.sharedFolder), c.expectShared);
        EXPECT_EQ(Std(out.startMenuFolder), c.expectStartMenu);
        EXPECT_EQ(Std(out.description), "Widget");
        EXPECT_EQ(Std(out.uninstallKeyName), "Widget");
    }
    // The command line's product name wins over the stored one.
    InstallScript s = BasicScript();
    TestHost host;
    InstallScript out;
    // Must be set before the read, because the default folders are built from the name in force
    // then: the start menu folder becomes Acme\Gadget.
    out.productNameOverride = "Gadget";
    ASSERT_EQ(ReadBack(s, out, host), 0);
    EXPECT_EQ(Std(out.productName), "Gadget");
    EXPECT_EQ(Std(out.startMenuFolder), "Acme\\Gadget");
}

TEST(InstallScriptDefaults, SharedFolderBaseForUninstallableProducts)
{
    struct Case {
        uint8_t base;
        const char* appData;
        bool bits64;
        const char* expect;
    };
    // Base 0 selects the common files folder and base 1 the common application data folder. If the
    // latter is empty, as in the third row, base 1 falls back to common files. In the 64-bit row "
    // (x86)" disappears from the host's path.
    const Case cases[] = {
        {0, "C:\\ProgramData", false, "C:\\Program Files (x86)\\Common Files\\Acme"},
        {1, "C:\\ProgramData", false, "C:\\ProgramData\\Acme"},
        {1, "", false, "C:\\Program Files (x86)\\Common Files\\Acme"},
        {0, "", true, "C:\\Program Files\\Common Files\\Acme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        InstallScript s = BasicScript();
        // With this flag the shared folder comes back as a full path. The scripts in
        // NamesAndFolders do not set it and get the bare name.
        s.SetProductFlag(kFlagCanUninstall, true);
        s.SetProductFlag(kFlag64BitProduct, c.bits64);
        s.sharedFolderBase = c.base;
        TestHost host;
        host.commonFiles = "C:\\Program Files (x86)\\Common Files";
        host.commonAppData = c.appData;
        InstallScript out;
        ASSERT_EQ(ReadBack(s, out, host), 0);
        EXPECT_EQ(Std(out.sharedFolder), c.expect);
    }
}

TEST(InstallScriptDefaults, DefaultInstallationFolder)
{
    struct Case {
        const char* stored;
        bool bits64;
        bool redirection;
        const char* expect;
    };
    // An empty folder becomes the product name, and a relative one goes below program files. Paths
    // with a drive, HKLM or HKCU locations and <MASTER> are kept. The registry prefixes are
    // matched by exact case, so "hklm\\..." counts as a relative folder. <OS> and %programsdir%
    // are replaced by their folders.
    const Case cases[] = {
        {"", false, true, "C:\\Program Files (x86)\\Widget"},
        {"Acme\\Widget", false, true, "C:\\Program Files (x86)\\Acme\\Widget"},
        {"Acme\\Widget", true, true, "C:\\Program Files\\Acme\\Widget"},
        {"Acme\\Widget", true, false, "C:\\Program Files (x86)\\Acme\\Widget"},
        {"D:\\Tools", false, true, "D:\\Tools"},
        {"HKLM\\Software\\Acme\\Dir", false, true, "HKLM\\Software\\Acme\\Dir"},
        {"HKCU\\Software\\Acme\\Dir", false, true, "HKCU\\Software\\Acme\\Dir"},
        {"hklm\\Software\\Acme\\Dir", false, true, "C:\\Program Files (x86)\\hklm\\Software\\Acme\\Dir"},
        {"<MASTER>", false, true, "<MASTER>"},
        {"<OS>\\Widget", false, true, "C:\\WINDOWS\\Widget"},
        {"%programsdir%\\W", false, true, "C:\\Program Files (x86)\\W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        InstallScript s = BasicScript();
        s.installFolder = c.stored;
        s.SetProductFlag(kFlag64BitProduct, c.bits64);
        TestHost host;
        host.programFiles = "C:\\Program Files (x86)";
        host.redirectionAvailable = c.redirection;
        InstallScript out;
        ASSERT_EQ(ReadBack(s, out, host), 0);
        EXPECT_EQ(Std(out.installFolder), c.expect);
        // The reader clears the 64-bit flag when the host has no redirection, which is why the
        // fourth row ends up in the (x86) folder.
        EXPECT_EQ(out.ProductFlag(kFlag64BitProduct), c.bits64 && c.redirection);
    }
}

TEST(InstallScriptTexts, LanguageTableAndPlaceholders)
{
    InstallScript s = BasicScript();
    // The table holds the languages of a text side by side: index = text * 2 + language, so text 5
    // in English is entry 11 and in German entry 10. The mixed line ends are deliberate: a lone
    // \n, a lone \r and the pair \n\r must each become one \r\n. Placeholders are matched in
    // either case.
    s.texts.At(5 * 2 + 1) = "<Product> by <DESCRIPTION> in <os>\nnext\rlast\n\r";
    s.texts.At(5 * 2 + 0) = "deutsch";
    s.bannerTitle = "Setup of <product> (<description>)";
    s.description = "the widget";
    TestHost host;
    InstallScript out;
    ASSERT_EQ(ReadBack(s, out, host), 0);
    EXPECT_EQ(out.currentLanguage, 1);
    EXPECT_EQ(Std(LanguageText(out, 5)), "Widget by the widget in C:\\WINDOWS\r\nnext\r\nlast\r\n");
    // The title is replaced during the read, so the field already holds the final text, while
    // table texts are fetched through LanguageText.
    EXPECT_EQ(Std(out.bannerTitle), "Setup of Widget (the widget)");
    // A text number beyond the table or below zero gives an empty text, not an error.
    EXPECT_TRUE(LanguageText(out, 100).IsEmpty());
    EXPECT_TRUE(LanguageText(out, -1).IsEmpty());

    // Without "English" (exact case) the first language is the default.
    InstallScript t = BasicScript();
    t.languages.At(1) = "english";
    InstallScript out2;
    ASSERT_EQ(ReadBack(t, out2, host), 0);
    EXPECT_EQ(out2.currentLanguage, 0);
    // Language 0 of text 7, which is entry 7 * 2 + 0 = 14.
    EXPECT_EQ(Std(LanguageText(out2, 7)), "7:de");
}

TEST(InstallScriptTexts, WidePlaceholdersInLicenceTexts)
{
    InstallScript s = BasicScript();
    // Set by hand because this script does not pass through the reader, and <os> below needs a
    // value.
    s.windowsFolder = "C:\\W";
    // FF FE is the byte order mark of little-endian UTF-16. It makes the replacement look for
    // placeholders in two-byte characters.
    String wide("\xFF\xFE", 2);
    const char* body = "<product>!";
    for (const char* p = body; *p; ++p)
        wide.AppendWideChar(static_cast<uint8_t>(*p));
    String result = ReplaceTextPlaceholders(s, wide);
    // The mark must still be there once, and the inserted product name must be wide as well.
    String expect("\xFF\xFE", 2);
    for (const char* p = "Widget!"; *p; ++p)
        expect.AppendWideChar(static_cast<uint8_t>(*p));
    EXPECT_TRUE(result == expect);
    // Without the mark the text is handled byte by byte.
    EXPECT_EQ(Std(ReplaceTextPlaceholders(s, String("<os>\\x"))), "C:\\W\\x");
    // One byte is too short to be a mark, so it comes back unchanged.
    EXPECT_EQ(Std(ReplaceTextPlaceholders(s, String("\xFF"))), "\xFF");
}

}  // namespace
