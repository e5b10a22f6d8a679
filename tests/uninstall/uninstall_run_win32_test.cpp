// The uninstall run on a product installed by hand: a throwaway uninstall
// key, a folder with files and an "Uninstall.DAT". Runs `Uninstall` in the
// test process (silently) and the real stub with /u:"name" through the UI
// driver, then checks files, folders, registry and the boxes shown.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "archive/install_script.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/standard_folders.h"
#include "tests/uninstall/uninstall_fixture.h"
#include "tests/uninstall/uninstall_run_fixture_win32.h"
#include "uidriver.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_run.h"

using namespace uninstall_test;

namespace {

TEST(UninstallRun, RemovesFilesFoldersRegistryAndTheKey)
{
    FakeProduct product;
    std::string app = product.AddFile("app.exe");
    std::string doc = product.AddFile("docs\\readme.txt");
    std::string deep = product.AddFile("data\\cache\\x.bin");
    product.AddFolder("data");
    product.AddFolder("data\\cache");
    product.AddFolder("docs");
    // A folder left with only "thumbs.db" goes; one with other content stays.
    std::string thumbsOnly = product.AddFolder("pictures");
    WriteFileText(thumbsOnly + "\\thumbs.db", "t");
    // Folders above a listed one that the list leaves out go when emptied.
    std::string media = product.Folder() + "\\media";
    product.AddFile("media\\icons\\big\\a.ico");
    product.AddFolder("media\\icons\\big");
    std::string kept = product.AddFolder("userdata");
    std::string userFile = product.AddFile("userdata\\mine.txt", false);
    SetFileAttributesA(doc.c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileText(product.UninstallFolderPath() + "\\Install.LOG", "log");

    // A recorded registry value (its neighbour stays) and the product's own key.
    std::string valueKey = "Software\\OstrivaneTest\\" + product.Name() + "-values";
    SetNumber(HKEY_CURRENT_USER, valueKey, "Mode", 3);
    SetNumber(HKEY_CURRENT_USER, valueKey, "Other", 4);
    product.ForgetKeyLater("U" + valueKey);
    product.Record().AddRegistryValue(Str("\\HKCU\\" + valueKey), Str("Mode"));
    std::string own = "OstrivaneTest\\" + product.Name() + "-own\\Sub";
    SetNumber(HKEY_CURRENT_USER, "Software\\" + own + "\\Deeper", "x", 1);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductRegistry", own);
    product.ForgetKeyLater("USoftware\\OstrivaneTest\\" + product.Name() + "-own");

    // A recorded class key goes with all its subkeys.
    std::string classKey = product.Name() + ".Class";
    SetText(HKEY_CLASSES_ROOT, classKey + "\\shell\\open\\command", "", "app.exe");
    product.ForgetKeyLater("C" + classKey);
    product.Record().AddPath(Str(classKey), kPathKindClassKey);

    // The second batch runs in the drive root once everything went.
    std::string marker = product.Scratch() + "\\batch2.txt";
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "UninstallBatch2", "echo done> \"" + marker + "\"\r\n");
    product.Save();

    ASSERT_TRUE(UninstallSilently(product.Name()));

    for (const std::string& gone : {app, doc, deep, thumbsOnly, media, product.Folder() + "\\data",
                                    product.Folder() + "\\docs", product.DataPath(),
                                    product.UninstallFolderPath() + "\\Install.LOG"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists(userFile));
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
    EXPECT_EQ(ValueOf(HKEY_CURRENT_USER, valueKey, "Mode"), "<absent>");
    EXPECT_EQ(ValueOf(HKEY_CURRENT_USER, valueKey, "Other"), "4");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\" + own));
    // The empty parent went too; the one still holding the values key stays.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\OstrivaneTest\\" + product.Name() + "-own"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\OstrivaneTest"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));
    EXPECT_EQ(ReadFileText(marker).substr(0, 4), "done");
}

// Records what the run shows, in order.
struct ProgressRecorder : UninstallProgress {
    std::vector<std::string> shown;
    void SetStatus(const String& text) override { shown.push_back(Std(text)); }
    void SetPosition(int position) override { shown.push_back("@" + std::to_string(position)); }
};

TEST(UninstallRun, StatusLinesAndProgressInTableOrder)
{
    FakeProduct product;
    std::string a = product.AddFile("a.txt");
    std::string data = product.AddFolder("data");
    std::string b = product.AddFile("data\\b.txt");
    product.Save();
    ProgressRecorder recorder;
    UninstallProgress* before = SetUninstallProgress(&recorder);
    bool done = UninstallSilently(product.Name());
    SetUninstallProgress(before);
    ASSERT_TRUE(done);
    // The first file line is at 11; a later one between that and 93 (the
    // file's list also holds the folder line and blank lines).
    ASSERT_GT(recorder.shown.size(), 10u);
    int second = std::stoi(recorder.shown[10].substr(1));
    EXPECT_GT(second, 11);
    EXPECT_LT(second, 93);
    std::vector<std::string> expected = {"text 70", "@1",  "text 67", "@3", "text 68", "@5", "@10",
                                         a,         "@11", b,         recorder.shown[10], "@93", data,
                                         "text 69", "@96", "@98",     "@100"};
    EXPECT_EQ(recorder.shown, expected);
}

TEST(UninstallRun, AFileInUseKeepsTheRecordTheKeyAndTheSecondBatch)
{
    FakeProduct product;
    std::string loose = product.AddFile("loose.txt");
    std::string held = product.AddFile("held.dll");
    product.AddFolder("data");
    AutoCloseRule* rule = product.Record().autoCloseRules.AddDefault();
    rule->windowClass = "OstrivaneTestWindow";
    rule->programName = "Test";
    rule->phases = 2;
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "UninstallBatch2", "rem nothing\r\n");
    product.Save();

    HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    bool first = UninstallSilently(product.Name());
    CloseHandle(handle);

    EXPECT_FALSE(first);
    EXPECT_FALSE(Exists(loose));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, product.Key(), "UninstallBatch2"), "rem nothing\r\n");
    std::string data = ReadFileText(product.DataPath());
    EXPECT_EQ(data.find(held + "\r\n"), 0u) << data;
    EXPECT_EQ(data.find("loose.txt"), std::string::npos) << data;
    EXPECT_NE(data.find("[Strings]"), std::string::npos) << data;
    EXPECT_NE(data.find("[AutoClose]"), std::string::npos) << data;

    ASSERT_TRUE(UninstallSilently(product.Name()));
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(Exists(product.DataPath()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
}

TEST(UninstallRun, SharedFileCountsAndMarkers)
{
    FakeProduct product;
    std::string stillUsed = product.AddFile("shared\\used.dll", false);
    std::string lastUse = product.AddFile("shared\\last.dll", false);
    std::string countOnly = product.AddFile("shared\\counted.dll", false);
    for (const std::string& path : {stillUsed, lastUse, countOnly}) product.ForgetSharedValueLater(path);
    SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, stillUsed.c_str(), 3);
    SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, lastUse.c_str(), 1);
    SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, countOnly.c_str(), 1);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "SharedFiles",
            "\"" + stillUsed + "\";\"" + lastUse + "\";\"" + countOnly + " \"");
    product.Save();

    ASSERT_TRUE(UninstallSilently(product.Name()));

    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, stillUsed.c_str()), "2");
    EXPECT_TRUE(Exists(stillUsed));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, lastUse.c_str()), "<absent>");
    EXPECT_FALSE(Exists(lastUse));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, countOnly.c_str()), "<absent>");
    EXPECT_TRUE(Exists(countOnly));
}

TEST(UninstallRun, AssociationsComeBackFromTheirBackups)
{
    FakeProduct product;
    std::string tag = product.Name();
    std::string restoredExt = "." + tag + "-a", newExt = "." + tag + "-b";
    std::string sharedExt = "." + tag + "-c", goneExt = "." + tag + "-d";
    std::string ownClass = tag + ".Doc", sharedClass = tag + ".Shared", goneClass = tag + ".Gone";
    for (const std::string& key : {restoredExt, newExt, sharedExt, goneExt, ownClass, sharedClass, goneClass})
        product.ForgetKeyLater("C" + key);
    const char* backup = "Ostrivane Test Product Backup";
    // The extension pointed elsewhere before: its old class comes back.
    SetText(HKEY_CLASSES_ROOT, restoredExt, "", ownClass);
    SetText(HKEY_CLASSES_ROOT, restoredExt, backup, "Old.Class");
    SetText(HKEY_CLASSES_ROOT, newExt, "", ownClass);
    SetText(HKEY_CLASSES_ROOT, ownClass + "\\DefaultIcon", "", "app.exe,0");
    SetText(HKEY_CLASSES_ROOT, ownClass + "\\DefaultIcon", backup, "old.ico");
    SetText(HKEY_CLASSES_ROOT, ownClass + "\\shell\\open\\command", "", "app.exe \"%1\"");
    // A class that also serves another program keeps that program's verb.
    SetText(HKEY_CLASSES_ROOT, sharedClass + "\\shell\\edit\\command", "", "other.exe \"%1\"");
    SetText(HKEY_CLASSES_ROOT, sharedClass + "\\shell\\open\\command", "", "app.exe \"%1\"");
    SetText(HKEY_CLASSES_ROOT, sharedClass + "\\shell\\open\\command", backup, "old.exe \"%1\"");
    product.Record().AddAssociation(Str(restoredExt), Str(ownClass), Str("open"));
    product.Record().AddAssociation(Str(newExt), Str(ownClass), Str("open"));
    SetText(HKEY_CLASSES_ROOT, sharedExt, "", sharedClass);
    // A class left empty goes with its extension.
    SetText(HKEY_CLASSES_ROOT, goneExt, "", goneClass);
    SetText(HKEY_CLASSES_ROOT, goneClass + "\\shell\\open\\command", "", "app.exe \"%1\"");
    product.Record().AddAssociation(Str(goneExt), Str(goneClass), Str("open"));
    product.Record().AddAssociation(Str(sharedExt), Str(sharedClass), Str("open"));
    product.Save();

    ASSERT_TRUE(UninstallSilently(product.Name()));

    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, restoredExt, ""), "Old.Class");
    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, restoredExt, backup), "<absent>");
    // The icon's old value came back, so the class is not empty and stays
    // with its extension; only the verb without a backup went.
    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, ownClass + "\\DefaultIcon", ""), "old.ico");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ownClass + "\\shell"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, newExt));
    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, sharedClass + "\\shell\\open\\command", ""), "old.exe \"%1\"");
    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, sharedClass + "\\shell\\edit\\command", ""), "other.exe \"%1\"");
    EXPECT_EQ(ValueOf(HKEY_CLASSES_ROOT, sharedExt, ""), sharedClass);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, goneClass));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, goneExt));
}

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
    return path;
}

TEST(UninstallRun, FontsAndTheStartMenuChain)
{
    FakeProduct product;
    std::string fontFile = product.Name() + ".ttf";
    std::string fontName = product.Name() + " (TrueType)";
    std::string fontPath = ShellFolder(CSIDL_FONTS) + "\\" + fontFile;
    const char* fontsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    WriteFileText(fontPath, "not really a font");
    SetText(HKEY_LOCAL_MACHINE, fontsKey, fontName.c_str(), fontFile);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFonts", "\"" + fontName + "\" \"" + fontFile + "\" ");

    std::string programs = ShellFolder(CSIDL_PROGRAMS);
    std::string menu = programs + "\\" + product.Name();
    CreateDirectoryA(programs.c_str(), nullptr);
    CreateDirectoryA(menu.c_str(), nullptr);
    CreateDirectoryA((menu + "\\Tools").c_str(), nullptr);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductStartMenu", product.Name() + "\\Tools");
    product.Save();

    bool done = UninstallSilently(product.Name());
    bool menuLeft = Exists(menu);
    RemoveDirectoryA((menu + "\\Tools").c_str());
    RemoveDirectoryA(menu.c_str());
    bool fontFileLeft = DeleteFileA(fontPath.c_str()) != FALSE;
    std::string fontValue = ValueOf(HKEY_LOCAL_MACHINE, fontsKey, fontName.c_str());
    SHDeleteValueA(HKEY_LOCAL_MACHINE, fontsKey, fontName.c_str());
    ASSERT_TRUE(done);
    EXPECT_FALSE(fontFileLeft);
    EXPECT_EQ(fontValue, "<absent>");
    EXPECT_FALSE(menuLeft);
    // The chain stops at the Programs folder, which still holds others.
    EXPECT_TRUE(Exists(programs));
}

// The system's folders, except that the user's Programs folder is one of
// the test's.
class ProgramsFolderLookup : public PathLookup {
public:
    explicit ProgramsFolderLookup(const std::string& programs) : programs_(Str(programs)) {}
    String ShellFolder(int folderNumber) override
    {
        return folderNumber == CSIDL_PROGRAMS ? programs_ : system_.ShellFolder(folderNumber);
    }
    String RegistryText(bool currentUser, const char* valuePath) override
    {
        return system_.RegistryText(currentUser, valuePath);
    }
    String WindowsFolder() override { return system_.WindowsFolder(); }
    String SystemFolder() override { return system_.SystemFolder(); }
    String TempPath() override { return system_.TempPath(); }
    bool Is64BitSystem() override { return system_.Is64BitSystem(); }
    bool IsNtFamily() override { return system_.IsNtFamily(); }
    String EnvironmentValue(const char* name) override { return system_.EnvironmentValue(name); }
    bool ExpandEnvironment(String& text) override { return system_.ExpandEnvironment(text); }
    String ModulePath() override { return system_.ModulePath(); }

private:
    PathLookup& system_ = SystemPathLookup();
    String programs_;
};

TEST(UninstallRun, StartMenuChainFromTheProductsFolderUpwards)
{
    struct Case {
        const char* what;
        const char* startMenu;    // the "ProductStartMenu" value
        const char* otherFolder;  // below Programs, not the product's; null for none
        // The deepest of Menu\Programs\Product\Tools that is left.
        const char* deepestLeft;
    } cases[] = {
        // Only empty folders go, the Programs folder too once it is empty.
        {"product folder", "Product\\Tools", nullptr, ""},
        {"another program's folder", "Product\\Tools", "Other", "Menu\\Programs"},
        // Without a folder of its own the chain starts at the Programs folder.
        {"blank value", "  ", nullptr, ""},
        {"blank value, Programs in use", "", "Other", "Menu\\Programs"},
        {"folder still in use", "Product\\Tools", "Product\\Tools\\Mine", "Menu\\Programs\\Product\\Tools"},
    };
    for (const Case& c : cases) {
        FakeProduct product;
        product.AddFile("app.exe");
        std::string menu = product.Scratch() + "\\Menu";
        std::string programs = menu + "\\Programs";
        CreateDirectoryA(menu.c_str(), nullptr);
        CreateDirectoryA(programs.c_str(), nullptr);
        if (!Str(c.startMenu).IsBlank()) {
            CreateDirectoryA((programs + "\\Product").c_str(), nullptr);
            CreateDirectoryA((programs + "\\" + c.startMenu).c_str(), nullptr);
        }
        if (c.otherFolder) CreateDirectoryA((programs + "\\" + c.otherFolder).c_str(), nullptr);
        SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductStartMenu", c.startMenu);
        product.Save();

        ProgramsFolderLookup lookup(programs);
        PathLookup* before = SetPathLookup(&lookup);
        bool done = UninstallSilently(product.Name());
        SetPathLookup(before == &SystemPathLookup() ? nullptr : before);

        EXPECT_TRUE(done) << c.what;
        std::string deepest;
        for (const char* part : {"Menu", "Menu\\Programs", "Menu\\Programs\\Product", "Menu\\Programs\\Product\\Tools"}) {
            if (Exists(product.Scratch() + "\\" + part)) deepest = part;
        }
        EXPECT_EQ(deepest, c.deepestLeft) << c.what;
        // The chain's walk ends at the first folder that still holds something.
        EXPECT_TRUE(Exists(product.Scratch())) << c.what;
    }
}

TEST(UninstallRun, WholeFolderDeletionWithBit10)
{
    FakeProduct product;
    product.AddFile("app.exe");
    std::string unlisted = product.AddFile("later\\created.txt", false);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFlags", std::to_string(1ull << 10));
    std::string held = product.AddFile("held.dll");
    product.Save();

    // While a file is held the folder stays, with the record for the next run.
    HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    bool first = UninstallSilently(product.Name());
    CloseHandle(handle);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Exists(unlisted));
    EXPECT_TRUE(Exists(product.DataPath()));

    ASSERT_TRUE(UninstallSilently(product.Name()));
    EXPECT_FALSE(Exists(unlisted));
    EXPECT_FALSE(Exists(product.Folder()));
}

// Stands in for the system's restart and records what the run asked for.
struct RestartRequest {
    int calls = 0;
    int kind = -1;
    uint32_t options = 0xFFFFFFFFu;
    uint32_t reason = 0;
};
RestartRequest gRestart;

bool RecordRestart(int kind, uint32_t options, uint32_t reason)
{
    ++gRestart.calls;
    gRestart.kind = kind;
    gRestart.options = options;
    gRestart.reason = reason;
    return true;
}

TEST(UninstallRun, TheRestartForcesOnlyProgramsThatDoNotRespond)
{
    UninstallRestartCall before = SetUninstallRestartCall(&RecordRestart);
    gRestart = RestartRequest();
    {
        // A failed run (a file held open) never restarts.
        FakeProduct product;
        std::string held = product.AddFile("held.dll");
        SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFlags", std::to_string(1ull << 45));
        product.Save();
        HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(UninstallSilently(product.Name()));
        CloseHandle(handle);
        EXPECT_EQ(gRestart.calls, 0);
    }
    FakeProduct product;
    std::string app = product.AddFile("app.exe");
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFlags", std::to_string(1ull << 45));
    product.Save();
    bool done = UninstallSilently(product.Name());
    SetUninstallRestartCall(before);

    ASSERT_TRUE(done);
    EXPECT_FALSE(Exists(app));
    // A silent run restarts at once. Without the force option the system
    // ends only programs that hang (EWX_FORCEIFHUNG); the others are asked
    // and may save their work.
    ASSERT_EQ(gRestart.calls, 1);
    EXPECT_EQ(gRestart.kind, kShutdownRestart);
    EXPECT_EQ(gRestart.options, 0u);
    EXPECT_EQ(gRestart.reason, 0x80040002u);
}

TEST(UninstallRunStartChecks, EachRefusalHasItsMessageAndChangesNothing)
{
    struct Case {
        const char* what;
        bool keyMissing;
        bool noLocation;
        bool noData;
    } cases[] = {
        {"unknown product", true, false, false},
        {"no InstallLocation", false, true, false},
        {"no Uninstall.DAT", false, false, true},
    };
    for (const Case& c : cases) {
        FakeProduct product;
        std::string app = product.AddFile("app.exe");
        if (!c.noData) product.Save();
        if (c.noLocation) SetText(HKEY_LOCAL_MACHINE, product.Key(), "InstallLocation", "  ");
        std::string name = c.keyMissing ? product.Name() + "-missing" : product.Name();

        EXPECT_FALSE(UninstallSilently(name)) << c.what;
        uidriver::RunResult run = RunStub(product, "/u:\"" + name + "\"");
        ASSERT_TRUE(run.started) << c.what;
        EXPECT_FALSE(run.timed_out) << c.what;
        EXPECT_EQ(run.exit_code, 0u) << c.what;
        std::string expected;
        if (c.keyMissing)
            expected = "No product named '" + name + "' is installed.";
        else if (c.noLocation)
            expected = "The uninstall information for Ostrivane Test Product is corrupt.\r\n\r\n"
                       "The uninstallation cannot be performed.";
        else
            expected = "The uninstall information for Ostrivane Test Product could not be loaded.\r\n\r\n"
                       "Filepath: " + product.DataPath() + "\r\nCode 3: ";
        ASSERT_EQ(run.boxes.size(), 1u) << c.what << "\n" << Boxes(run);
        EXPECT_EQ(run.boxes[0].caption, "Error") << c.what;
        EXPECT_EQ(run.boxes[0].text.substr(0, expected.size()), expected) << c.what;
        EXPECT_TRUE(Exists(app)) << c.what;
        if (!c.keyMissing) {
            EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, product.Key(), "DisplayName"), "Ostrivane Test Product")
                << c.what;
        }
    }
}

TEST(UninstallRunStub, BoxesOfASuccessfulAndAFailedRun)
{
    FakeProduct product;
    std::string held = product.AddFile("held.dll");
    std::string app = product.AddFile("app.exe");
    product.Save();

    HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    uidriver::RunResult failed = RunStub(product, "/u:\"" + product.Name() + "\"");
    CloseHandle(handle);
    ASSERT_FALSE(failed.timed_out);
    ASSERT_EQ(failed.boxes.size(), 2u) << Boxes(failed);
    EXPECT_EQ(failed.boxes[0].text, "text 53");
    // The installation wrote its texts with "<product>" already replaced.
    EXPECT_EQ(failed.boxes[0].caption.rfind("Remove Example", 0), 0u) << Boxes(failed);
    EXPECT_EQ(failed.boxes[1].caption, "text 20");
    EXPECT_EQ(failed.boxes[1].text, "Failed:\r\ntext 58 " + held + "\r\n");
    EXPECT_EQ(failed.exit_code, 0u);
    EXPECT_FALSE(Exists(app));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));

    uidriver::RunResult done = RunStub(product, "/u:\"" + product.Name() + "\"");
    ASSERT_FALSE(done.timed_out);
    ASSERT_EQ(done.boxes.size(), 2u) << Boxes(done);
    EXPECT_EQ(done.boxes[1].caption, "text 15");
    EXPECT_EQ(done.boxes[1].text, "text 34");
    EXPECT_EQ(done.exit_code, 0u);
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
}

TEST(UninstallRunStub, AFolderKeptForTheNextRunIsNamedInTheSummary)
{
    // With bit 10 the whole folder would go, but after a failure it holds
    // the rewritten "Uninstall.DAT" that the next run needs.
    FakeProduct product;
    std::string held = product.AddFile("held.dll");
    std::string unlisted = product.AddFile("later\\created.txt", false);
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFlags", std::to_string(1ull << 10));
    product.Save();

    HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    uidriver::RunResult failed = RunStub(product, "/u:\"" + product.Name() + "\"");
    CloseHandle(handle);
    ASSERT_FALSE(failed.timed_out);
    ASSERT_EQ(failed.boxes.size(), 2u) << Boxes(failed);
    EXPECT_EQ(failed.boxes[1].text, "Failed:\r\ntext 58 " + held + "\r\n\r\nThe folder \"" + product.Folder() +
                                        "\" was kept for the next uninstallation.\r\n");
    EXPECT_TRUE(Exists(unlisted));
    EXPECT_TRUE(Exists(product.DataPath()));

    uidriver::RunResult done = RunStub(product, "/a /u:\"" + product.Name() + "\"");
    ASSERT_FALSE(done.timed_out);
    EXPECT_TRUE(done.boxes.empty()) << Boxes(done);
    for (int i = 0; i < 300 && Exists(product.Folder()); ++i) Sleep(100);
    EXPECT_FALSE(Exists(product.Folder()));
}

TEST(UninstallRunStub, TheUninstallerCopyAndItsFoldersGoAfterTheRun)
{
    FakeProduct product;
    product.AddFile("app.exe");
    // Firewall, driver and font entries of nothing installed: their steps
    // run against the system's services and must not disturb the run.
    product.Record().AddFirewallLine(Str("%InstallDir%\\app.exe;Ostrivane Test;0;"));
    product.Record().AddFirewallLine(Str("48213;Ostrivane Test;3;"));
    product.Record().AddInfLine(Str(product.Folder() + "\\oem-ostrivane-test.inf"));
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "ProductFonts",
            "\"Ostrivane Test Font (TrueType)\" \"ostrivane-test-font.ttf\" ");
    product.Save();
    std::string copy = product.UninstallFolderPath() + "\\unins.exe";
    ASSERT_TRUE(CopyFileA(OST_STUB_PATH, copy.c_str(), FALSE));
    // A read-only copy goes too ("del" alone would refuse it for ever).
    ASSERT_TRUE(SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_READONLY));

    uidriver::RunResult run = RunStub(product, "/a /u:\"" + product.Name() + "\"", copy);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty()) << Boxes(run);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
    // The batch waits for the program's end, pauses about 3 s, then
    // removes the copy, the emptied folders and itself.
    for (int i = 0; i < 300 && Exists(product.Folder()); ++i) Sleep(100);
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(Exists(product.UninstallFolderPath()));
    EXPECT_FALSE(Exists(product.Folder()));
}

TEST(UninstallRunStub, TwoUninstallsEndingTogetherBothCleanUp)
{
    // Each run's batch must be its own: with one shared batch file, the
    // interpreter of the first run reads on in the second's text.
    FakeProduct first, second;
    std::vector<std::string> copies;
    for (FakeProduct* product : {&first, &second}) {
        product->AddFile("app.exe");
        product->Save();
        copies.push_back(product->UninstallFolderPath() + "\\unins.exe");
        ASSERT_TRUE(CopyFileA(OST_STUB_PATH, copies.back().c_str(), FALSE));
    }
    std::vector<PROCESS_INFORMATION> runs;
    for (size_t i = 0; i < copies.size(); ++i) {
        const FakeProduct& product = i == 0 ? first : second;
        std::string command = "\"" + copies[i] + "\" /a /u:\"" + product.Name() + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        runs.push_back(process);
    }
    for (PROCESS_INFORMATION& process : runs) {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, kStubTimeoutMs), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (int i = 0; i < 300 && (Exists(first.Folder()) || Exists(second.Folder())); ++i) Sleep(100);
    for (const std::string& copy : copies) EXPECT_FALSE(Exists(copy)) << copy;
    EXPECT_FALSE(Exists(first.Folder()));
    EXPECT_FALSE(Exists(second.Folder()));
}

}  // namespace
