// The portable rules of the shortcuts step: the link file name, the working
// folder as a link stores it, the tilde rule, the preparation of an entry
// (variables, working folder, target, caption, icon, flags), the order of
// the collected entries, the Start-menu copies of Windows 95 and 98, the
// root shortcut's drive and name, and the documents saved into the
// installation folder.
#include <gtest/gtest.h>

#include <vector>
#include <string>

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "engine/shortcut_texts.h"
#include "engine/shortcuts.h"
#include "tests/engine/engine_io_fixture.h"
#include "uninstall/uninstall_record.h"

namespace {

std::string Std(const String& s) { return std::string(s.Text(), size_t(s.Length())); }

TEST(ShortcutNames, LinkFilePathAddsTheExtensionOnce) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Menu\\Editor", "C:\\Menu\\Editor.LNK"},
        {"C:\\Menu\\Editor.lnk", "C:\\Menu\\Editor.lnk"},
        {"C:\\Menu\\Editor.Lnk", "C:\\Menu\\Editor.Lnk"},
        {"C:\\Menu\\Read me.LNK", "C:\\Menu\\Read me.LNK"},
        {"C:\\Menu\\app.exe", "C:\\Menu\\app.exe.LNK"},
        {"C:\\Menu\\Tools\\Editor", "C:\\Menu\\Tools\\Editor.LNK"},
    };
    for (const auto& c : cases) EXPECT_EQ(Std(LinkFilePath(c.path)), c.expected) << c.path;
}

TEST(ShortcutNames, WorkingFolderAsTheLinkStoresIt) {
    const struct {
        const char* folder;
        const char* expected;
    } cases[] = {
        {"  C:\\App\\Data\\ \t", "C:\\App\\Data"},
        {"C:\\App", "C:\\App"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {" d: ", "d:\\"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Std(LinkWorkingFolder(c.folder)), c.expected) << c.folder;
}

TEST(ShortcutNames, CaptionsAndUninstallerArguments) {
    EXPECT_TRUE(CaptionNamesFolder("Tools\\Editor"));
    EXPECT_FALSE(CaptionNamesFolder("Editor"));
    EXPECT_EQ(Std(UninstallerArguments("Hello Product")), "/u:\"Hello Product\"");
}

TEST(ShortcutNames, TildeArgumentsNameTheTarget) {
    const struct {
        const char* arguments;
        bool taken;
        const char* target;
        const char* rest;
    } cases[] = {
        {"~\"C:\\P\\prog.exe\" -x", true, "C:\\P\\prog.exe", "-x"},
        {"~\" C:\\P\\prog.exe \"   -x \"a b\" ", true, "C:\\P\\prog.exe", "-x \"a b\" "},
        {"~\"C:\\P\\prog.exe\"", true, "C:\\P\\prog.exe", ""},
        {"~\"C:\\P\\unterminated -x", true, "C:\\P\\unterminated -x", ""},
        {"\"C:\\P\\prog.exe\" -x", false, "old.exe", "\"C:\\P\\prog.exe\" -x"},
        {" ~\"C:\\P\\prog.exe\" -x", false, "old.exe", " ~\"C:\\P\\prog.exe\" -x"},
        {"~C:\\P\\prog.exe", false, "old.exe", "~C:\\P\\prog.exe"},
    };
    for (const auto& c : cases) {
        String target("old.exe"), arguments(c.arguments);
        EXPECT_EQ(TakeTildeTarget(target, arguments), c.taken) << c.arguments;
        EXPECT_EQ(Std(target), c.target) << c.arguments;
        EXPECT_EQ(Std(arguments), c.rest) << c.arguments;
    }
}

// %InstallDir% is C:\App; C:\App\Docs exists.
bool FakeExpand(String& text) {
    text.ReplaceAll("%InstallDir%", "C:\\App", kFindNoCase);
    return true;
}

bool FakeFolderExists(const String& path) {
    String folder(path);
    folder.TrimRightChar('\\');
    return folder.CompareNoCase("C:\\App\\Docs") == 0 || folder.CompareNoCase("C:\\App") == 0;
}

ShortcutFacts Facts(bool allUsers = false) {
    ShortcutFacts facts;
    facts.installFolder = "C:\\App";
    facts.uninstallFolder = "C:\\App\\Uninstall";
    facts.allUsers = allUsers;
    facts.captionFormat = "Start %s";
    facts.expand = FakeExpand;
    facts.folderExists = FakeFolderExists;
    return facts;
}

TEST(ShortcutPreparation, EntriesAreReadiedForTheirLinks) {
    const struct {
        const char* what;
        bool expandTarget;
        const char* target;
        const char* caption;
        const char* arguments;
        const char* workingFolder;
        const char* icon;
        uint8_t show;
        bool allUsers;
        // Expected:
        const char* wantTarget;
        const char* wantCaption;
        const char* wantArguments;
        const char* wantWorkingFolder;
        const char* wantIcon;
        uint32_t wantFlags;
    } cases[] = {
        {"script entry", true, "%InstallDir%\\app.exe", "App", "-x \"%InstallDir%\\a b\"", "", "", 0, false,
         "C:\\App\\app.exe", "App", "-x \"C:\\App\\a b\"", "C:\\App", "", 0},
        {"file entry keeps its target", false, "C:\\App\\%odd%.exe", "Odd", "", "", "", 0, false,
         "C:\\App\\%odd%.exe", "Odd", "", "C:\\App", "", 0},
        {"quoted working folder", true, "C:\\App\\app.exe", "A", "", " \" %InstallDir%\\Docs\\ \" ", "", 0, false,
         "C:\\App\\app.exe", "A", "", "C:\\App\\Docs\\", "", 0},
        {"missing working folder", true, "C:\\App\\app.exe", "A", "", "Z:\\no\\such", "", 0, false,
         "C:\\App\\app.exe", "A", "", "C:\\App", "", 0},
        {"tilde arguments", true, "C:\\App\\app.exe", "T", "~\"%InstallDir%\\prog.exe\" -x", "", "", 0, false,
         "C:\\App\\prog.exe", "T", "-x", "C:\\App", "", 0},
        {"relative target", true, "bin\\tool.exe", "R", "", "", "", 0, false,
         "C:\\App\\bin\\tool.exe", "R", "", "C:\\App", "", 0},
        {"network target", true, "\\\\srv\\share\\t.exe", "N", "", "", "", 0, false,
         "\\\\srv\\share\\t.exe", "N", "", "C:\\App", "", 0},
        {"empty caption", true, "C:\\App\\tool.exe", "", "", "", "", 0, false,
         "C:\\App\\tool.exe", "Start tool.exe", "", "C:\\App", "", 0},
        {"relative icon", true, "C:\\App\\a.exe", "I", "", "", "icons\\a.ico", 0, false,
         "C:\\App\\a.exe", "I", "", "C:\\App", "C:\\App\\Uninstall\\icons\\a.ico", 0},
        {"absolute icon", true, "C:\\App\\a.exe", "I", "", "", "D:\\i.ico", 0, false,
         "C:\\App\\a.exe", "I", "", "C:\\App", "D:\\i.ico", 0},
        {"minimized for all users", true, "C:\\App\\a.exe", "M", "", "", "", 1, true,
         "C:\\App\\a.exe", "M", "", "C:\\App", "", kLinkAllUsers | kLinkMinimized},
        {"maximized", true, "C:\\App\\a.exe", "X", "", "", "", 2, false,
         "C:\\App\\a.exe", "X", "", "C:\\App", "", kLinkMaximized},
        {"unknown show command", true, "C:\\App\\a.exe", "U", "", "", "", 7, false,
         "C:\\App\\a.exe", "U", "", "C:\\App", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutEntry entry;
        entry.expandTarget = c.expandTarget;
        entry.target = c.target;
        entry.caption = c.caption;
        entry.arguments = c.arguments;
        entry.workingFolder = c.workingFolder;
        entry.icon = c.icon;
        entry.showCommand = c.show;
        uint32_t flags = PrepareShortcut(entry, Facts(c.allUsers));
        EXPECT_EQ(Std(entry.target), c.wantTarget);
        EXPECT_EQ(Std(entry.caption), c.wantCaption);
        EXPECT_EQ(Std(entry.arguments), c.wantArguments);
        EXPECT_EQ(Std(entry.workingFolder), c.wantWorkingFolder);
        EXPECT_EQ(Std(entry.icon), c.wantIcon);
        EXPECT_EQ(flags, c.wantFlags);
    }
}

InstallScript ScriptWithTexts() {
    InstallScript script;
    script.languages.Add(String("English"));
    script.textCount = 100;
    for (int id = 0; id < script.textCount; ++id) script.texts.Add(String());
    script.texts[kLangUninstallShortcut] = "Uninstall <product>";
    script.texts[kLangLogShortcut] = "<product> Log";
    script.productName = "Hello";
    script.uninstallKeyName = "Hello Key";
    ShortcutEntry listed;
    listed.caption = "Listed";
    listed.expandTarget = true;
    script.shortcuts.Add(listed);
    return script;
}

TEST(ShortcutCollection, ScriptFilesUninstallerThenLog) {
    ShortcutEntry fromFile;
    fromFile.caption = "From file";
    Vector<ShortcutEntry> files;
    files.Add(fromFile);
    const struct {
        const char* what;
        bool canUninstall, uninstallerDesktop, logShortcut;
        std::vector<std::string> captions;
    } cases[] = {
        {"all four", true, true, true, {"Listed", "From file", "Uninstall Hello", "Hello Log"}},
        {"no uninstall, no uninstaller shortcut", false, true, true, {"Listed", "From file", "Hello Log"}},
        {"none of the run's own", true, false, false, {"Listed", "From file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstallScript script = ScriptWithTexts();
        script.SetProductFlag(kFlagCanUninstall, c.canUninstall);
        script.SetProductFlag(kFlagUninstallerDesktopShortcut, c.uninstallerDesktop);
        script.SetProductFlag(kFlagStartMenuLogShortcut, c.logShortcut);
        Vector<ShortcutEntry> entries = CollectShortcuts(script, files, "C:\\App\\U\\uninstall.exe", "C:\\App\\U\\Install.LOG");
        std::vector<std::string> captions;
        for (int32_t i = 0; i < entries.Count(); ++i) captions.push_back(Std(entries[i].caption));
        EXPECT_EQ(captions, c.captions);
        EXPECT_TRUE(entries[0].expandTarget);
        EXPECT_FALSE(entries[1].expandTarget);
        for (int32_t i = 2; i < entries.Count(); ++i) {
            const ShortcutEntry& e = entries[i];
            EXPECT_FALSE(e.expandTarget);
            if (Std(e.caption) == "Uninstall Hello") {
                EXPECT_EQ(e.desktop, 1);
                EXPECT_EQ(e.startMenu, 0);
                EXPECT_EQ(Std(e.target), "C:\\App\\U\\uninstall.exe");
                EXPECT_EQ(Std(e.arguments), "/u:\"Hello Key\"");
            } else {
                EXPECT_EQ(e.desktop, 0);
                EXPECT_EQ(e.startMenu, 1);
                EXPECT_EQ(Std(e.target), "C:\\App\\U\\Install.LOG");
            }
        }
    }
}

TEST(ShortcutPlaces, SecondStartMenuCopyOnWindows95And98) {
    const struct {
        uint32_t platform, major, minor;
        bool allUsers, expected;
    } cases[] = {
        {1, 4, 0, true, true},    // Windows 95
        {1, 4, 10, true, true},   // Windows 98
        {1, 4, 90, true, false},  // Windows Me
        {2, 4, 0, true, false},   // NT 4
        {2, 5, 1, true, false},   // XP
        {1, 4, 10, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakesSecondStartMenuCopy(c.platform, c.major, c.minor, c.allUsers), c.expected)
            << c.platform << " " << c.major << "." << c.minor << " " << c.allUsers;

    String first, second;
    StartMenuLinkPaths("C:\\All\\Programs", "C:\\Me\\Programs", "Group\\Tools\\Editor", true, first, second);
    EXPECT_EQ(Std(first), "C:\\All\\Programs\\Group\\Tools\\Editor");
    EXPECT_EQ(Std(second), "C:\\Me\\Programs\\Group\\Tools\\Editor");
    StartMenuLinkPaths("C:\\Programs", "c:\\PROGRAMS", "Group\\Editor", true, first, second);
    EXPECT_EQ(Std(second), "");
    StartMenuLinkPaths("C:\\All\\Programs", "C:\\Me\\Programs", "Editor", false, first, second);
    EXPECT_EQ(Std(first), "C:\\All\\Programs\\Editor");
    EXPECT_EQ(Std(second), "");
    StartMenuLinkPaths("C:\\Programs", "", "Editor", false, first, second);
    EXPECT_EQ(Std(first), "C:\\Programs\\Editor");
}

TEST(ShortcutPlaces, RootShortcutDriveNameAndPath) {
    const struct {
        char letter;
        bool removable;
        int bus;
        bool expected;
    } cases[] = {
        {'E', true, kBusTypeUsb, true},   {'E', true, 11, false},  // SATA
        {'E', false, kBusTypeUsb, false}, {'E', true, kBusTypeUnknown, true},
        {'A', true, kBusTypeUnknown, false}, {'b', true, kBusTypeUnknown, false},
        {'A', true, kBusTypeUsb, true},   {'C', false, kBusTypeUnknown, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RootShortcutDriveQualifies(c.letter, c.removable, c.bus), c.expected)
            << c.letter << " " << c.removable << " " << c.bus;

    InstallScript script;
    script.productName = "Hello";
    script.description = "Greeter";
    script.windowsFolder = "C:\\Windows";
    script.rootShortcutCaption = "<PRODUCT> (<Description>) in %InstallDir%";
    EXPECT_EQ(Std(RootShortcutName(script, FakeExpand)), "Hello (Greeter) in C:\\App");
    EXPECT_EQ(Std(RootLinkPath('E', "Hello")), "E:\\Hello.lnk");
    EXPECT_EQ(Std(LinkFilePath(RootLinkPath('E', "Hello"))), "E:\\Hello.lnk");
}

TEST(ShortcutDocuments, TextsAreNumberedOverTheNonEmptyOnes) {
    EXPECT_EQ(Std(DocumentFileName("readme", 1, true)), "readme.txt");
    EXPECT_EQ(Std(DocumentFileName("eula", 3, false)), "eula3.txt");
    const struct {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> files;  // name=contents
    } cases[] = {
        {"one text", {"Only"}, {"readme.txt=Only"}},
        {"several", {"One", "", "Three"}, {"readme1.txt=One", "readme2.txt=Three"}},
        {"first of a longer list", {"One", ""}, {"readme1.txt=One"}},
        {"the last and the only one", {"", "Two"}, {"readme.txt=Two"}},
        {"none", {"", ""}, {}},
        {"bytes as they are", {std::string("\xFF\xFEh\0i\0", 6)}, {std::string("readme.txt=\xFF\xFEh\0i\0", 17)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineScratchFolder scratch;
        Vector<String> texts;
        for (const std::string& t : c.texts) texts.Add(String(t.data(), int32_t(t.size())));
        UninstallRecord record;
        SaveDocumentTexts(texts, "readme", scratch.Path(), record);
        std::string expectedList;
        for (const std::string& f : c.files) {
            std::string name = f.substr(0, f.find('='));
            std::string contents = f.substr(f.find('=') + 1);
            String path = scratch.File(name.c_str());
            EXPECT_EQ(Std(FileText(path)), contents) << name;
            expectedList += Std(path) + "\r\n";
        }
        EXPECT_EQ(Std(record.fileList), expectedList);
    }
}

TEST(ShortcutDocuments, AFolderThatCannotTakeThemRecordsNothing) {
    EngineScratchFolder scratch;
    Vector<String> texts;
    texts.Add(String("One"));
    UninstallRecord record;
    SaveDocumentTexts(texts, "eula", scratch.File("missing\\folder"), record);
    EXPECT_EQ(Std(record.fileList), "");
    EXPECT_FALSE(FileExists(scratch.File("missing\\folder\\eula.txt")));
}

}  // namespace
