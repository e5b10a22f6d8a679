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
#include "tests/uninstall/uninstall_fixture.h"
#include "uidriver.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_run.h"

using namespace uninstall_test;

namespace {

const char kUninstallList[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const int kStubTimeoutMs = 60000;

int gProductCounter = 0;

// A temporary folder of this program's own, with a space in its name as
// many user profiles have: every successful run writes its self-deleting
// batch there and starts it by its short path.
class OwnTemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = new uidriver::ScratchFolder("ost uninstall temp");
        std::string path = folder_->Path() + "\\";
        SetEnvironmentVariableA("TEMP", path.c_str());
        SetEnvironmentVariableA("TMP", path.c_str());
    }
    void TearDown() override { delete folder_; }

private:
    uidriver::ScratchFolder* folder_ = nullptr;
};

::testing::Environment* const kOwnTemporaryFolder =
    ::testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);

std::string UniqueName()
{
    return "OstrivaneTest-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "-" + std::to_string(++gProductCounter);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFileText(const std::string& path, const std::string& text)
{
    ASSERT_EQ(SaveFile(Str(path), Str(text)), kFileOk) << path;
}

std::string ReadFileText(const std::string& path)
{
    String text;
    if (LoadFile(Str(path), text) != kFileOk) return "<missing>";
    return Std(text);
}

void SetText(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(k);
}

void SetNumber(HKEY root, const std::string& key, const char* name, DWORD value)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// The value as text ("<absent>" when missing; numbers in decimal).
std::string ValueOf(HKEY root, const std::string& key, const char* name)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<absent>";
    char data[2048] = {};
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    if (result != ERROR_SUCCESS) return "<absent>";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    return data;
}

// A product installed by hand: its uninstall key, its folder under a scratch
// folder, and "Uninstall.DAT" in the uninstall sub-folder. Removes whatever
// is left of it when it goes.
class FakeProduct {
public:
    FakeProduct() : name_(UniqueName()), folder_(Std(scratch_.Path()) + "\\App")
    {
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA(UninstallFolderPath().c_str(), nullptr);
        script_ = ScriptWithTexts("Banner");
        script_.texts.At(10) = "Failed:\r\n%s";
        record_.SetFolder(Str(UninstallFolderPath()));
        SetText(HKEY_LOCAL_MACHINE, Key(), "DisplayName", "Ostrivane Test Product");
        SetText(HKEY_LOCAL_MACHINE, Key(), "InstallLocation", folder_);
        SetText(HKEY_LOCAL_MACHINE, Key(), "UninstallSubdir", "uninst");
        SetText(HKEY_LOCAL_MACHINE, Key(), "ProductFlags", "0");
    }
    ~FakeProduct()
    {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, Key().c_str());
        for (const std::string& path : sharedValues_) {
            HKEY k;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
                RegDeleteValueA(k, path.c_str());
                RegCloseKey(k);
            }
        }
        for (const std::string& key : extraKeys_)
            SHDeleteKeyA(key.front() == 'U' ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT, key.substr(1).c_str());
    }

    const std::string& Name() const { return name_; }
    std::string Key() const { return kUninstallList + name_; }
    const std::string& Folder() const { return folder_; }
    std::string UninstallFolderPath() const { return folder_ + "\\uninst"; }
    std::string DataPath() const { return UninstallFolderPath() + "\\Uninstall.DAT"; }
    std::string Scratch() const { return Std(scratch_.Path()); }

    // A file written now and listed in the record.
    std::string AddFile(const std::string& relative, bool listed = true)
    {
        std::string path = folder_ + "\\" + relative;
        std::string parent = path.substr(0, path.rfind('\\'));
        MakeFolder(parent);
        WriteFileText(path, "content of " + relative);
        if (listed) record_.AddPath(Str(path), kPathKindFile);
        return path;
    }
    std::string AddFolder(const std::string& relative)
    {
        std::string path = folder_ + "\\" + relative;
        MakeFolder(path);
        record_.AddPath(Str(path), kPathKindFolder);
        return path;
    }
    // Keys the test made that the run may leave (removed at the end): "U"
    // for HKCU, "C" for HKEY_CLASSES_ROOT.
    void ForgetKeyLater(const std::string& taggedKey) { extraKeys_.push_back(taggedKey); }
    void ForgetSharedValueLater(const std::string& path) { sharedValues_.push_back(path); }

    UninstallRecord& Record() { return record_; }
    void Save() { ASSERT_TRUE(SaveUninstallRecord(record_, script_)) << DataPath(); }

private:
    static void MakeFolder(const std::string& path)
    {
        for (size_t p = path.find('\\', 3); ; p = path.find('\\', p + 1)) {
            CreateDirectoryA(path.substr(0, p).c_str(), nullptr);
            if (p == std::string::npos) break;
        }
    }

    ScratchFolder scratch_;
    std::string name_;
    std::string folder_;
    InstallScript script_;
    UninstallRecord record_;
    std::vector<std::string> extraKeys_;
    std::vector<std::string> sharedValues_;
};

// Runs the uninstall in this process without boxes.
bool UninstallSilently(const std::string& name)
{
    TheInstallScript().automatic = true;
    bool result = Uninstall(Str(name));
    TheInstallScript().automatic = false;
    return result;
}

// Runs a copy of the stub beside the product: a successful run hands its
// own file to its self-deleting batch, which must never be the build's stub.
uidriver::RunResult RunStub(const FakeProduct& product, const std::string& arguments,
                            std::string program = std::string())
{
    if (program.empty()) {
        program = product.Scratch() + "\\stub-copy.exe";
        if (!Exists(program)) {
            EXPECT_TRUE(CopyFileA(OST_STUB_PATH, program.c_str(), FALSE));
        }
    }
    uidriver::RunOptions options;
    options.timeout_ms = kStubTimeoutMs;
    return uidriver::RunAnswering("\"" + program + "\" " + arguments, options);
}

std::string Boxes(const uidriver::RunResult& run)
{
    std::string out;
    for (const auto& box : run.boxes) out += "[" + box.caption + "] " + box.text + "\n";
    return out;
}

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
    // The chain ends below the Programs folder, even when that is empty.
    EXPECT_TRUE(Exists(programs));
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
