// The file rules on real files in a throwaway installation: destinations
// by kind and override, the uninstall records, the lists handed on, the
// follow-ups of a written file, folder and write failures with their
// paragraphs, and the integrity stops of a damaged script.
#include <gtest/gtest.h>

#include "archive/setup_format.h"
#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "engine/file_rules_texts.h"
#include "tests/engine/file_rules_fixture.h"

namespace {

// Takes the length from the string instead of stopping at a zero byte, which the binary data of
// VerifiedWriteKeepsTheData needs. An empty file may have no data pointer, so "" stands in with
// length 0.
std::string Contents(const String& path) {
    String text = FileText(path);
    return std::string(text.Data() ? text.Data() : "", size_t(text.Length()));
}

// An empty override leaves the folder to the kind or to the uninstall option. The last field is
// the flag that Destination hands back beside the path.
struct DestinationCase {
    const char* what;
    uint32_t kind;
    uint32_t options;
    const char* override;
    const char* folder;    // "app", "shared", "sys", "fonts", "uninst" or "other"
    const char* relative;  // path below that folder
    bool fromInstallFolder;
};

TEST(FileRules, DestinationByKindAndOverride) {
    FileRulesHarness h;
    String other = h.Scratch("other");
    // The trailing backslash marks the override as a folder, so the record's own name is appended.
    // Without it the last part would be taken as the file's name.
    String overrideAbsolute = other + "\\";
    // An override has three shapes. A bare name only renames: "b.dll" with kind 6 stays in the
    // system folder and the flag stays false. One ending in a backslash names a folder: "bin\"
    // gives bin\a.dll. One with a folder and a name replaces both: "bin\c.dll" leaves the system
    // folder for the installation folder. Relative folders start from the installation folder,
    // except for kind 1, which starts from the shared folder; the flag is true for both.
    const DestinationCase cases[] = {
        {"kind 0", 0, 0, "", "app", "a.dll", true},
        {"kind 1", 1, 0, "", "shared", "a.dll", false},
        {"kind 4", 4, 0, "", "fonts", "a.dll", false},
        {"kind 5", 5, 0, "", "app", "a.dll", true},
        {"kind 6", 6, 0, "", "sys", "a.dll", false},
        {"kind 7", 7, 0, "", "sys", "a.dll", false},
        {"kind 8", 8, 0, "", "sys", "a.dll", false},
        {"kind 9", 9, 0, "", "app", "a.dll", true},
        {"kind 12", 12, 0, "", "app", "a.dll", true},
        {"bare name renames", 6, 0, "b.dll", "sys", "b.dll", false},
        {"folder override", 0, 0, "bin\\", "app", "bin\\a.dll", true},
        {"double backslash", 0, 0, "bin\\\\", "app", "bin\\a.dll", true},
        {"path override", 6, 0, "bin\\c.dll", "app", "bin\\c.dll", true},
        {"kind 1 override", 1, 0, "lib\\", "shared", "lib\\a.dll", true},
        {"absolute override", 6, 0, overrideAbsolute.Text(), "other", "a.dll", true},
        {"uninstall folder", 6, kEntryToUninstallFolder, "", "uninst", "a.dll", false},
        {"uninstall folder, odd kind", 3, kEntryToUninstallFolder, "", "uninst", "a.dll", false},
        {"override, odd kind", 13, 0, "x\\", "app", "x\\a.dll", true},
    };
    for (const DestinationCase& c : cases) {
        FileRecord record = MakeFileRecord("a.dll", c.kind, 0, c.options);
        record.destination = c.override;
        const FileRulesFolders& f = h.Folders();
        // A folder name that matches none of these falls through to the "other" folder, so a
        // misspelt one in the table shows up as a wrong path.
        String base = String(c.folder) == "app"      ? f.installFolder
                      : String(c.folder) == "shared" ? f.sharedFolder
                      : String(c.folder) == "sys"    ? f.systemFolder
                      : String(c.folder) == "fonts"  ? f.fontsFolder
                      : String(c.folder) == "uninst" ? f.uninstallFolder
                                                     : other;
        // Starts as false for each case, so the cases that expect true prove that Destination sets
        // it.
        bool fromInstall = false;
        String destination = h.Rules().Destination(record, fromInstall);
        EXPECT_STREQ(destination.Text(), JoinPath(base, c.relative).Text()) << c.what;
        EXPECT_EQ(fromInstall, c.fromInstallFolder) << c.what;
    }
}

TEST(FileRules, DamagedScriptStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileRulesHarness h;
    // A kind without a folder of its own, when the folder comes from the kind.
    for (uint32_t kind : {2u, 3u, 13u, 0xFFFFFFFFu}) {
        // The record has no override and no uninstall option, so the folder can come from the kind
        // alone. Kinds 3 and 13 pass in DestinationByKindAndOverride because there the folder
        // comes from elsewhere.
        FileRecord record = MakeFileRecord("a.dll", kind);
        // The statement runs in a child process, which must end with exit code 1 and print the
        // text; the harness of the parent goes on to the next kind.
        EXPECT_EXIT(
            {
                h.PrepareForFatalStop();
                h.Install(record, "x");
            },
            ::testing::ExitedWithCode(1), "Error code: 110")
            << kind;
    }
    // WriteFileData is called directly to give it a size of -1, because Install takes the size
    // from a string.
    EXPECT_EXIT(
        {
            h.PrepareForFatalStop();
            bool scheduled = false;
            h.Rules().WriteFileData(h.InInstall("a.dll"), nullptr, -1, FileStamp(), false, scheduled);
        },
        ::testing::ExitedWithCode(1), "Error code: 5");
}

TEST(FileRules, InstallFolderFilesAreRecordedAndGetShortcuts) {
    FileRulesHarness h;
    // Two shortcut bits on one file give a single shortcut entry with both marks set, not two
    // entries.
    FileRecord app = MakeFileRecord("app.exe", 0, 0, kEntryDesktopShortcut | kEntryStartMenuShortcut);
    app.destination = "bin\\";
    app.version = "The App";
    app.arguments = "/x";
    // The placeholder reaches the shortcut list as it stands; the rules don't expand it.
    app.workingFolder = "%InstallDir%";
    app.icon = "app.ico";
    h.Install(app, "MZ program");
    FileRecord start = MakeFileRecord("tray.exe", 5);
    h.Install(start, "tray");
    // A permanent file leaves no line for itself or for its folder in the file list, but its
    // shortcut is still handed on, marked as permanent.
    FileRecord keep = MakeFileRecord("keep.dat", 0, 0, kEntryPermanent | kEntryDesktopShortcut);
    keep.destination = "data\\";
    h.Install(keep, "kept");
    FileRecord plain = MakeFileRecord("readme.txt", 0);
    h.Install(plain, "text");

    String appPath = h.InInstall("bin\\app.exe");
    EXPECT_EQ(Contents(appPath), "MZ program");
    EXPECT_EQ(Contents(h.InInstall("tray.exe")), "tray");
    EXPECT_EQ(Contents(h.InInstall("data\\keep.dat")), "kept");
    // The subfolder before its file; the installation folder itself and
    // everything permanent never.
    EXPECT_EQ(h.FileList(), "~" + std::string(h.InInstall("bin").Text()) + "\r\n" + appPath.Text() +
                                "\r\n" + h.InInstall("tray.exe").Text() + "\r\n" +
                                h.InInstall("readme.txt").Text() + "\r\n");
    EXPECT_EQ(h.Log(), "");
    EXPECT_EQ(h.Failures(), "");

    Vector<ShortcutEntry>& shortcuts = h.Lists().shortcuts;
    // Stops the test on a wrong count, because the checks below index the list. Four files give
    // three shortcuts: readme.txt has neither a shortcut bit nor kind 5.
    ASSERT_EQ(shortcuts.Count(), 3);
    EXPECT_STREQ(shortcuts[0].target.Text(), appPath.Text());
    EXPECT_EQ(shortcuts[0].desktop, 1);
    EXPECT_EQ(shortcuts[0].startMenu, 1);
    EXPECT_EQ(shortcuts[0].startup, 0);
    EXPECT_STREQ(shortcuts[0].caption.Text(), "The App");
    EXPECT_STREQ(shortcuts[0].arguments.Text(), "/x");
    EXPECT_STREQ(shortcuts[0].workingFolder.Text(), "%InstallDir%");
    EXPECT_STREQ(shortcuts[0].icon.Text(), "app.ico");
    EXPECT_EQ(shortcuts[1].startup, 1);  // kind 5 always has one
    EXPECT_EQ(shortcuts[1].desktop, 0);
    EXPECT_EQ(shortcuts[2].permanent, 1);
    // Without the fixed progress text each file is announced once by its full destination path.
    EXPECT_EQ(h.Host().progress.size(), 4u);
    EXPECT_EQ(h.Host().progress[0], appPath.Text());
}

TEST(FileRules, FolderOfAPermanentFileIsRecordedForTheNextOne) {
    FileRulesHarness h;
    // This install makes the folder on disk but records nothing, so the next one finds the folder
    // already there. The folder line must still appear then: it depends on what the list holds,
    // not on whether the folder was just made.
    FileRecord kept = MakeFileRecord("kept.dat", 0, 0, kEntryPermanent);
    kept.destination = "data\\";
    h.Install(kept, "k");
    FileRecord removable = MakeFileRecord("gone.dat", 0);
    removable.destination = "data\\";
    h.Install(removable, "g");
    FileRecord again = MakeFileRecord("also.dat", 0);
    // The other letter case names the folder already recorded, so no second "~" line follows. The
    // file's own line keeps the spelling DATA.
    again.destination = "DATA\\";
    h.Install(again, "a");
    String folder = h.InInstall("data");
    EXPECT_EQ(h.FileList(), "~" + std::string(folder.Text()) + "\r\n" + JoinPath(folder, "gone.dat").Text() +
                                "\r\n" + h.InInstall("DATA\\also.dat").Text() + "\r\n");
}

TEST(FileRules, SharedFileListsAreFilledWhetherOrNotWritten) {
    FileRulesHarness h;
    const FileRulesFolders& f = h.Folders();
    // The file has to exist before the installs, or mode 3 would write it like the others.
    ASSERT_EQ(SaveFile(JoinPath(f.systemFolder, "kept.dll"), String("old")), kFileOk);
    struct {
        const char* name;
        uint32_t kind;
        int mode;
        uint32_t options;
    } entries[] = {
        {"s.dll", 1, 0, 0},
        {"p.dll", 1, 0, kEntryPermanent},
        {"kept.dll", 6, 3, 0},  // not written: mode 3 and it exists
        {"com.dll", 7, 0, 0},
        {"com2.dll", 7, 0, kEntryPermanent},
        {"t.tlb", 8, 0, 0},
        {"t2.tlb", 8, 0, kEntryPermanent},
    };
    // Each of the seven entries adds one line to the shared list, in install order: the path and a
    // mark. s.dll has no mark, com.dll gets "^" and t.tlb gets "\xA9". The permanent ones get a
    // space instead, whatever their kind, and so does kept.dll, which was already there and is
    // left alone.
    for (auto& e : entries) h.Install(MakeFileRecord(e.name, e.kind, e.mode, e.options), "data");

    Vector<String>& shared = h.Lists().sharedFiles;
    ASSERT_EQ(shared.Count(), 7);
    EXPECT_STREQ(shared[0].Text(), JoinPath(f.sharedFolder, "s.dll").Text());
    EXPECT_STREQ(shared[1].Text(), (JoinPath(f.sharedFolder, "p.dll") + " ").Text());
    EXPECT_STREQ(shared[2].Text(), (JoinPath(f.systemFolder, "kept.dll") + " ").Text());
    EXPECT_STREQ(shared[3].Text(), (JoinPath(f.systemFolder, "com.dll") + "^").Text());
    EXPECT_STREQ(shared[4].Text(), (JoinPath(f.systemFolder, "com2.dll") + " ").Text());
    EXPECT_STREQ(shared[5].Text(), (JoinPath(f.systemFolder, "t.tlb") + "\xA9").Text());
    EXPECT_STREQ(shared[6].Text(), (JoinPath(f.systemFolder, "t2.tlb") + " ").Text());
    // Permanent files are registered like the rest: both files of kind 7 and both of kind 8 are in
    // their lists.
    ASSERT_EQ(h.Lists().selfRegistration.Count(), 2);
    ASSERT_EQ(h.Lists().typeLibraries.Count(), 2);
    EXPECT_STREQ(h.Lists().typeLibraries[1].Text(), JoinPath(f.systemFolder, "t2.tlb").Text());
    // Counted kinds leave no file entries; the kept file is not overwritten.
    EXPECT_EQ(h.FileList(), "");
    EXPECT_EQ(Contents(JoinPath(f.systemFolder, "kept.dll")), "old");
    // The kept file is the only one to leave a log line, as the detailed log is off.
    EXPECT_EQ(h.Log(), std::string(JoinPath(f.systemFolder, "kept.dll").Text()) + kLogAlreadyExists);
}

TEST(FileRules, OnlyMissingAndOnlyExistingModes) {
    FileRulesHarness h;
    String existing = h.InInstall("config.ini");
    ASSERT_EQ(SaveFile(existing, String("user settings")), kFileOk);
    // The existing file keeps its contents, but the skip is logged and the file is still recorded
    // for uninstall.
    h.Install(MakeFileRecord("config.ini", 0, kModeOnlyMissing), "defaults");
    EXPECT_EQ(Contents(existing), "user settings");
    EXPECT_EQ(h.Log(), std::string(existing.Text()) + kLogAlreadyExists);
    // Still taken away at uninstall.
    EXPECT_EQ(h.FileList(), std::string(existing.Text()) + "\r\n");

    // The opposite mode with nothing to replace: the file is skipped without a log line, unlike
    // the skip above.
    h.Install(MakeFileRecord("absent.ini", 0, kModeOnlyExisting), "x");
    EXPECT_FALSE(FileExists(h.InInstall("absent.ini")));
    EXPECT_EQ(h.Log(), std::string(existing.Text()) + kLogAlreadyExists);  // nothing added
    // Covers both installs: a skipped file never counts as written.
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 0);
}

TEST(FileRules, FollowUpsOfAWrittenFile) {
    FileRulesHarness h;
    // Each of the three flags has its own effect below: a "name >>> path" line in the log, a bind
    // call for the program, and one fixed text as progress in place of the path.
    h.Script().SetProductFlag(kFlagDetailedLog, true);
    h.Script().SetProductFlag(kFlagBindPrograms, true);
    h.Script().SetProductFlag(kFlagFixedProgressText, true);
    // The extension in capitals shows that programs are recognised whatever the letter case.
    FileRecord tool = MakeFileRecord("Tool.EXE", 0);
    h.Install(tool, "MZ");
    FileRecord font = MakeFileRecord("f.ttf", 4);
    font.version = "Fancy Font";
    h.Install(font, "font");
    h.Install(MakeFileRecord("d.inf", 10), "inf");
    FileRecord package = MakeFileRecord("p.msi", 11);
    package.packageOption = 3;
    h.Install(package, "msi");
    FileRecord applet = MakeFileRecord("c.cpl", 12);
    applet.version = "MyApplet";
    h.Install(applet, "cpl");

    String toolPath = h.InInstall("Tool.EXE");
    String fontPath = JoinPath(h.Folders().fontsFolder, "f.ttf");
    // The calls come in install order. d.inf is missing because a file of kind 10 makes no call to
    // the host; it goes into the driver list instead. The 3 after the package is its
    // packageOption.
    std::vector<std::string> expected = {
        "bind " + std::string(toolPath.Text()),
        "font Fancy Font " + std::string(fontPath.Text()),
        "package " + std::string(h.InInstall("p.msi").Text()) + " 3",
        "applet MyApplet " + std::string(h.InInstall("c.cpl").Text()),
    };
    EXPECT_EQ(h.Host().calls, expected);
    EXPECT_TRUE(h.Lists().fontsChanged);
    ASSERT_EQ(h.Lists().drivers.Count(), 1);
    EXPECT_STREQ(h.Lists().drivers[0].Text(), h.InInstall("d.inf").Text());
    // Compares the first line only, since the later installs may add lines of their own. Its
    // length is the 13 characters of "Tool.EXE >>> ", the path and 2 for the line break.
    EXPECT_EQ(h.Log().substr(0, std::string("Tool.EXE >>> ").size() + toolPath.Length() + 2),
              "Tool.EXE >>> " + std::string(toolPath.Text()) + "\r\n");
    // Written paths are looked up in lower case, so the path is lowered first.
    String lower(toolPath);
    lower.ToLower();
    EXPECT_TRUE(h.Lists().writtenPaths.Contains(lower));
    // One path for each of the five files, whichever follow-up it had.
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 5);
    ASSERT_FALSE(h.Host().progress.empty());
    EXPECT_EQ(h.Host().progress[0], kTestExtracting);
}

TEST(FileRules, EntryDateAndAttributesAreGiven) {
    FileRulesHarness h;
    FileRecord record = MakeFileRecord("dated.txt", 0);
    record.time = {2020, 2, 3, 4, 5, 6};
    record.attributes = kFileAttributeReadOnly | 0x100000;  // bits outside the mask are left out
    h.Install(record, "dated");
    String path = h.InInstall("dated.txt");
    FileStamp stamp;
    ASSERT_TRUE(GetFileWriteStamp(path, stamp));
    // The stamp must survive the read-only attribute: both are set on the same file, and the date
    // has to be in place at the end.
    EXPECT_EQ(CompareFileStamps(stamp, record.time), 0);
    EXPECT_TRUE(IsFileReadOnly(path));
    // Windows refuses to delete a read-only file, so the attribute is cleared before the harness
    // removes its folder.
    SetFileReadOnly(path, false);

    // Without a time the stamp is not applied.
    FileRecord undated = MakeFileRecord("undated.txt", 0);
    // Hour -1 means that no time is given; the complete date beside it is not enough to stamp the
    // file.
    undated.time = {2020, 2, 3, -1, 0, 0};
    h.Install(undated, "x");
    ASSERT_TRUE(GetFileWriteStamp(h.InInstall("undated.txt"), stamp));
    // The file keeps the time of its writing, so its year is that of the running clock.
    EXPECT_NE(stamp.year, 2020);
}

TEST(FileRules, FolderThatCannotBeMadeSkipsTheFile) {
    FileRulesHarness h;
    String blocker = h.InInstall("blocker");
    // A plain file takes the name that the rules need for a folder, which makes creating the
    // folder fail.
    ASSERT_EQ(SaveFile(blocker, String("a file")), kFileOk);
    FileRecord record = MakeFileRecord("a.txt", 0);
    record.destination = "blocker\\";
    h.Install(record, "x");
    String destination = JoinPath(blocker, "a.txt");
    // The paragraph has the heading with the folder, the reason, and after an empty line the file
    // that was left out, closed by another empty line.
    EXPECT_EQ(h.Failures(), std::string(kTestCannotCreate) + " " + blocker.Text() + "\r\n" +
                                kFolderBlockedByFile + "\r\n\r\nNot installed: " + destination.Text() +
                                "\r\n\r\n");
    // The failure comes before the file is recorded, so nothing is left for uninstall. Compare
    // UnwritableKindZeroFileIsNotScheduled, where the folder exists and the file is recorded
    // before the write fails.
    EXPECT_EQ(h.FileList(), "");
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 0);
}

TEST(FileRules, UnwritableKindZeroFileIsNotScheduled) {
    FileRulesHarness h;
    // A folder where the file should be: every attempt fails.
    String target = h.InInstall("taken.txt");
    ASSERT_TRUE(MakeDirectory(target));
    h.Script().SetProductFlag(kFlagDetailedLog, true);
    h.Install(MakeFileRecord("taken.txt", 0), "x");
    std::string failures = h.Failures();
    std::string head = "\r\n" + std::string(kTestCannotWrite) + " " + target.Text() + "\r\n";
    // Only the beginning is compared in full; the rest of the text is searched for a single word.
    EXPECT_EQ(failures.substr(0, head.size()), head);
    // A scheduled file would be announced as a replacement, so the word must not occur for kind 0.
    EXPECT_EQ(failures.find("replacement"), std::string::npos) << failures;
    EXPECT_EQ(h.Log(), "");  // no detailed line for a file that wasn't written
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 0);
    // It was recorded before the attempt, whatever the outcome.
    EXPECT_EQ(h.FileList(), std::string(target.Text()) + "\r\n");
}

TEST(FileRules, VerifiedWriteKeepsTheData) {
    FileRulesHarness h;
    h.Script().SetProductFlag(kFlagVerifyWrittenFiles, true);
    std::string data(70000, '\0');
    // Multiplying by 7, an odd number, runs through all 256 byte values before repeating, zero
    // included, so data cut at a zero byte or shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    h.Install(MakeFileRecord("big.bin", 0), data);
    // Compares inside EXPECT_TRUE, so a mismatch doesn't print 70000 bytes.
    EXPECT_TRUE(Contents(h.InInstall("big.bin")) == data);
    EXPECT_EQ(h.Failures(), "");
    // An empty file is written too.
    h.Install(MakeFileRecord("empty.bin", 0), "");
    // Size 0 is a valid size and makes a file, while the negative one in DamagedScriptStops ends
    // the process.
    EXPECT_TRUE(FileExists(h.InInstall("empty.bin")));
}

}  // namespace
