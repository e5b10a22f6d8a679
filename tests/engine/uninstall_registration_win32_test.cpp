// The uninstall registration under Wine: the product's key written with
// its values and kinds and read back (a throwaway key under the system's
// list of programs), an earlier installation's values replaced or kept,
// the failure paragraphs, the uninstaller copied (also over one that is in
// use) and the image without the payload written with the script's icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_host.h"
#include "archive/pe_sections.h"
#include "archive/pe_writer.h"
#include "archive/product_flags.h"
#include "archive/setup_archive.h"
#include "core/nr_file.h"
#include "core/nr_filestamp.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "engine/reboot_operations.h"
#include "engine/uninstall_registration.h"
#include "engine/uninstaller_icon.h"
#include "tests/engine/engine_io_fixture.h"
#include "tests/engine/file_rules_fixture_win32.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }
HKEY Hklm() { return RegistryRootHandle(kRootLocalMachine); }
HKEY Hkcu() { return RegistryRootHandle(kRootCurrentUser); }

String UniqueName() {
    static int counter = 0;
    String name;
    name.Format("OstrivaneTest-%lu-%lu-%d", GetCurrentProcessId(), GetTickCount(), ++counter);
    return name;
}

// A product key under the list of programs and a scratch key below
// HKCU\Software\OstrivaneTest, both removed afterwards.
class RegistrationKeys {
public:
    RegistrationKeys() : name_(UniqueName()) {
        scratch_ = String("Software\\OstrivaneTest\\") + name_;
    }
    ~RegistrationKeys() {
        RegistryKey::DeleteKeyAt(Hklm(), UninstallKeyPath(name_).Text());
        RegistryKey::DeleteKeyAt(Hkcu(), scratch_.Text());
    }
    const String& Name() const { return name_; }
    String ProductKey() const { return UninstallKeyPath(name_); }
    // "\HKCU\Software\OstrivaneTest\<unique>" and a value name.
    String ScratchPathText(const char* value) const {
        return String("\\HKCU\\") + scratch_ + "\\" + value;
    }
    const String& Scratch() const { return scratch_; }

private:
    String name_;
    String scratch_;
};

RegistryValue ReadValue(HKEY root, const String& key, const char* name) {
    RegistryValue value;
    RegistryKey k;
    if (k.Open(root, key.Text(), kRegOpenOnly, kRegAccessRead)) k.Read(name, value);
    return value;
}

UninstallValue Extra(const String& name, uint8_t kind, const char* data) {
    UninstallValue v;
    v.name = name;
    v.kind = kind;
    v.data = data;
    return v;
}

void FillScript(InstallScript& s, const RegistrationKeys& keys) {
    s.SetProductFlag(kFlagCanUninstall, true);
    s.productName = "Hello";
    s.uninstallKeyName = keys.Name();
    s.productVersion = "2.15.3";
    s.publisher = "Example Ltd";
    s.uninstallSubdir = "uninst";
    s.topColour = 0x102030;
    s.bottomColour = 0x102030;
    s.titleSize = 1.25;
    s.displayTitle = "Hello Setup";
    s.uninstallValues.Clear();
    s.uninstallValues.Add(Extra(String("HelpLink"), 2, "%ProgramFiles%\\help.htm"));
    s.uninstallValues.Add(Extra(keys.ScratchPathText("Mode"), 4, "3"));
}

UninstallKeyFacts Facts() {
    UninstallKeyFacts f;
    f.uninstallerPath = "C:\\Apps\\Hello\\uninst\\uninstall.exe";
    f.installSource = "C:\\setup.exe";
    f.installFolder = "C:\\Apps\\Hello";
    f.requiredSize = 1023;
    f.installDate = "3/7/24 1:02:03p";
    return f;
}

struct Expected {
    const char* name;
    uint32_t type;       // REG_* read back, 0: absent
    const char* text;    // texts
    int32_t number;      // numbers
};

void ExpectValues(const String& key, const Expected* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Expected& e = rows[i];
        SCOPED_TRACE(e.name);
        RegistryValue v = ReadValue(Hklm(), key, e.name);
        EXPECT_EQ(v.type, e.type);
        if (e.type == REG_DWORD) {
            EXPECT_EQ(v.integer, e.number);
        } else if (e.type == REG_SZ || e.type == REG_EXPAND_SZ) {
            EXPECT_EQ(Std(v.text), e.text);
        }
    }
}

TEST(UninstallRegistrationWin32, KeyValuesAndKindsReadBack) {
    ScriptScope scope;
    RegistrationKeys keys;
    InstallScript& s = scope.Script();
    FillScript(s, keys);
    s.earlierFolderLocation = keys.ScratchPathText("Folder");
    String failures;
    ASSERT_TRUE(WriteUninstallKey(s, Facts(), failures));
    EXPECT_EQ(Std(failures), "");
    const Expected rows[] = {
        {"UninstallString", REG_SZ, "\"C:\\Apps\\Hello\\uninst\\uninstall.exe\" /u:\"", 0},
        {"DisplayName", REG_SZ, "Hello", 0},
        {"VersionMajor", REG_DWORD, "", 2},
        {"VersionMinor", REG_DWORD, "", 15},
        {"ProductFlags", REG_SZ, "4", 0},
        {"UninstallSubdir", REG_SZ, "uninst", 0},
        {"ShortcutMode", 0, "", 0},
        {"EstimatedSize", 0, "", 0},
        {"TitleSize", REG_SZ, "1.25", 0},
        {"TopColor", REG_DWORD, "", 0x102030},
        {"BottomColor", 0, "", 0},
        {"MonoColor", REG_DWORD, "", 1},
        {"BitmapTPI", 0, "", 0},
        {"HelpLink", REG_EXPAND_SZ, "%ProgramFiles%\\help.htm", 0},
        {"Mode", 0, "", 0},
        {"InstallLocation", REG_SZ, "C:\\Apps\\Hello", 0},
        {"InstallDate", REG_SZ, "3/7/24 1:02:03p", 0},
    };
    // The uninstall command ends with the (unique) key name.
    RegistryValue command = ReadValue(Hklm(), keys.ProductKey(), "UninstallString");
    EXPECT_EQ(Std(command.text), std::string(rows[0].text) + Std(keys.Name()) + "\"");
    ExpectValues(keys.ProductKey(), rows + 1, sizeof rows / sizeof rows[0] - 1);

    RegistryValue mode = ReadValue(Hkcu(), keys.Scratch(), "Mode");
    EXPECT_EQ(mode.type, DWORD(REG_DWORD));
    EXPECT_EQ(mode.integer, 3);
    RegistryValue folder = ReadValue(Hkcu(), keys.Scratch(), "Folder");
    EXPECT_EQ(Std(folder.text), "C:\\Apps\\Hello");
}

TEST(UninstallRegistrationWin32, ReinstallReplacesOrKeepsEarlierValues) {
    ScriptScope scope;
    RegistrationKeys keys;
    {
        RegistryKey k;
        ASSERT_TRUE(k.Open(Hklm(), keys.ProductKey().Text()));
        k.WriteText("Publisher", String("Old Publisher"));
        k.WriteInt("VersionMajor", 9);
        k.WriteInt("VersionMinor", 8);
        k.WriteInt("EstimatedSize", 77);
        k.WriteInt("BottomColor", 5);
    }
    InstallScript& s = scope.Script();
    FillScript(s, keys);
    s.publisher = "";
    s.productVersion = "7";
    String failures;
    ASSERT_TRUE(WriteUninstallKey(s, Facts(), failures));
    const Expected rows[] = {
        {"Publisher", 0, "", 0},
        {"DisplayVersion", REG_SZ, "7", 0},
        {"VersionMajor", REG_DWORD, "", 9},  // no dot: the earlier numbers stay
        {"VersionMinor", REG_DWORD, "", 8},
        {"EstimatedSize", 0, "", 0},
        {"BottomColor", 0, "", 0},
    };
    ExpectValues(keys.ProductKey(), rows, sizeof rows / sizeof rows[0]);
}

TEST(UninstallRegistrationWin32, FailureParagraphs) {
    ScriptScope scope;
    RegistrationKeys keys;
    InstallScript& s = scope.Script();
    FillScript(s, keys);
    // A name with backslashes that is no registry path text.
    s.uninstallValues.Add(Extra(String("Sub\\Value"), 1, "x"));
    String failures;
    EXPECT_TRUE(WriteUninstallKey(s, Facts(), failures));
    String badPath = SystemErrorText(ERROR_BAD_PATHNAME);
    EXPECT_EQ(Std(failures), "Failed to save data in registry key \"Sub\\Value\": " + Std(badPath) + "\r\n");

    // Without a key name nothing is written: the system error, then the
    // closing paragraph.
    s.uninstallKeyName = "  ";
    failures.Clear();
    EXPECT_FALSE(WriteUninstallKey(s, Facts(), failures));
    String reason = SystemErrorText(ERROR_INVALID_NAME);
    reason.Trim();
    EXPECT_EQ(Std(failures), "System error: " + Std(reason) +
                                 "\r\n\r\nUnable to save the uninstall information to the registry.  "
                                 "Uninstall will not work properly.\r\n\r\n");
    EXPECT_FALSE(RegistryKey::Exists(Hklm(), UninstallKeyPath(String("  ")).Text(), true));
}

// --- Placing the uninstaller ---

class HeldFile {
public:
    explicit HeldFile(const String& path)
        : handle_(CreateFileA(path.Text(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Deletes what a scheduled replacement left in the folder.
void DeleteTemporaryFiles(const String& folder) {
    WIN32_FIND_DATAA entry;
    String pattern = JoinPath(folder, "*.tmp");
    HANDLE find = FindFirstFileA(pattern.Text(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteDiskFile(JoinPath(folder, entry.cFileName));
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

TEST(UninstallRegistrationWin32, OwnFileCopied) {
    ScriptScope scope;
    EngineScratchFolder folder;
    String own = folder.File("setup.exe");
    ASSERT_EQ(SaveFile(own, String("MZ installer bytes")), kFileOk);
    String target = folder.File("uninstall.exe");
    UninstallerSource source;
    source.ownPath = own;
    MemoryStream log;
    String failures;
    PlaceUninstaller(scope.Script(), target, source, log, failures);
    EXPECT_EQ(Std(FileText(target)), "MZ installer bytes");
    EXPECT_EQ(Std(failures), "");
    EXPECT_EQ(log.Size(), 0);
}

// True when the pending-operations list moves some file onto `path`.
bool PendingMoveOnto(const String& path) {
    Vector<String> list = PendingOperations();
    String wanted = path;
    wanted.ToLower();
    String wantedShort = ShortPath(path);
    wantedShort.ToLower();
    for (int32_t i = 1; i < list.Count(); i += 2) {
        String destination = PendingEntryPath(list[i]);
        destination.ToLower();
        if (destination == wanted || destination == wantedShort) return true;
    }
    return false;
}

TEST(UninstallRegistrationWin32, RunningUninstallerIsReplacedAtRestart) {
    ScriptScope scope;
    PendingOperationsScope pending;
    EngineScratchFolder folder;
    String own = folder.File("setup.exe");
    ASSERT_EQ(SaveFile(own, String("new")), kFileOk);
    String target = folder.File("uninstall.exe");
    ASSERT_EQ(SaveFile(target, String("old")), kFileOk);
    String image("new image");
    const char* roads[] = {"copy of the own file", "image"};
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(roads[road]);
        UninstallerSource source;
        source.ownPath = own;
        if (road == 1) source.image = &image;
        MemoryStream log;
        String failures;
        {
            HeldFile held(target);
            ASSERT_TRUE(held.Held());
            PlaceUninstaller(scope.Script(), target, source, log, failures);
        }
        EXPECT_EQ(Std(failures), "");
        std::string logged = Std(log.Buffer());
        std::string registered = "\"" + Std(target) + "\" was successfully registered for replacement.\r\n";
        EXPECT_NE(logged.find(registered), std::string::npos) << logged;
        EXPECT_NE(logged.find("Reboot will be required.\r\n\r\n"), std::string::npos) << logged;
        EXPECT_TRUE(RestartRequired());
        EXPECT_EQ(Std(FileText(target)), "old");
        EXPECT_TRUE(PendingMoveOnto(target));
    }
    DeleteTemporaryFiles(folder.Path());
}

TEST(UninstallRegistrationWin32, NoFolderNoTemporaryFile) {
    ScriptScope scope;
    EngineScratchFolder folder;
    String own = folder.File("setup.exe");
    ASSERT_EQ(SaveFile(own, String("x")), kFileOk);
    String target = folder.File("missing\\uninstall.exe");
    UninstallerSource source;
    source.ownPath = own;
    MemoryStream log;
    String failures;
    PlaceUninstaller(scope.Script(), target, source, log, failures);
    std::string text = Std(failures);
    std::string lead = "Failed to register '" + Std(target) +
                       "' for replacement because no temporary file could be created.\r\n";
    EXPECT_EQ(text.compare(0, lead.size(), lead), 0) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_FALSE(RestartRequired());
}

// --- The image without the payload ---

bool ReadMemory(void* context, int64_t offset, void* buffer, int32_t count) {
    const String& bytes = *static_cast<const String*>(context);
    if (offset < 0 || count < 0 || offset + count > bytes.Length()) return false;
    memcpy(buffer, bytes.Data() + offset, size_t(count));
    return true;
}

// The real installer stub with a `.setup` section, and the archive's
// uninstaller image of it.
bool BuildImage(String& installer, String& image) {
    String stub;
    if (LoadFile(String(OST_STUB_PATH), stub) != kFileOk) return false;
    PeSetupWriter writer;
    String error;
    if (!writer.Parse(stub, error)) return false;
    String payload("payload that the uninstaller must not carry");
    writer.Layout(payload.Length());
    writer.Finish(payload, String("TAIL"), installer);
    PeSectionLocation location;
    if (LocateSetupSection(ReadMemory, &installer, installer.Length(), &location) != 0) return false;
    InstallScript script;
    script.installOptions = 1u << kOptionBuildUninstallerImage;
    SetupArchive archive;
    MemoryArchiveSource source(installer);
    if (archive.ReadHead(source, location, script) != 0 || !archive.HasUninstallerImage()) return false;
    image = archive.UninstallerImage();
    return true;
}

std::string IconFile() {
    // One 1x1 32-bit image: a 40-byte header, one pixel, one mask row.
    std::string image(40 + 4 + 4, '\0');
    image[0] = 40;
    image[4] = 1;
    image[8] = 2;  // height counts colour and mask
    image[12] = 1;
    image[14] = 32;
    std::string file = std::string("\0\0\1\0\1\0", 6);
    std::string entry(16, '\0');
    entry[0] = 1;
    entry[1] = 1;
    entry[4] = 1;
    entry[6] = 32;
    entry[8] = char(image.size());
    entry[12] = 6 + 16;
    return file + entry + image;
}

std::string Resource(HMODULE module, LPCSTR type, WORD id) {
    HRSRC found = FindResourceExA(module, type, MAKEINTRESOURCEA(id), 1033);
    if (!found) return "(missing)";
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return std::string(data, SizeofResource(module, found));
}

TEST(UninstallRegistrationWin32, ImageWithoutPayloadGetsTheIcon) {
    ScriptScope scope;
    EngineScratchFolder folder;
    String installer, image;
    ASSERT_TRUE(BuildImage(installer, image));
    PeSectionLocation none;
    EXPECT_EQ(LocateSetupSection(ReadMemory, &image, image.Length(), &none), kSetupSectionMissing);
    EXPECT_LT(image.Length(), installer.Length());

    InstallScript& s = scope.Script();
    s.uninstallerTime = FileStamp{2001, 2, 3, 4, 5, 6};
    String target = folder.File("uninstall.exe");
    UninstallerSource source;
    source.image = &image;
    MemoryStream log;
    String failures;
    PlaceUninstaller(s, target, source, log, failures);
    EXPECT_EQ(Std(failures), "");
    EXPECT_EQ(log.Size(), 0);
    EXPECT_EQ(Std(FileText(target)), Std(image));
    FileStamp written;
    ASSERT_TRUE(GetFileWriteStamp(target, written));
    EXPECT_TRUE(written == s.uninstallerTime);

    s.uninstallerIcon = String(IconFile().data(), int32_t(IconFile().size()));
    PlaceUninstaller(s, target, source, log, failures);
    EXPECT_EQ(Std(log.Buffer()), "");
    IconResources expected;
    ASSERT_TRUE(ParseIconFile(s.uninstallerIcon, expected));
    HMODULE module = LoadLibraryExA(target.Text(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Resource(module, RT_GROUP_ICON, 1), Std(expected.groupDirectory));
    EXPECT_EQ(Resource(module, RT_ICON, 1), Std(expected.images[0]));
    FreeLibrary(module);
}

TEST(UninstallRegistrationWin32, IconFailuresAreLogged) {
    ScriptScope scope;
    EngineScratchFolder folder;
    InstallScript& s = scope.Script();
    String target = folder.File("uninstall.exe");
    String notAnExecutable("plain text, no program");
    UninstallerSource source;
    source.image = &notAnExecutable;
    struct Case {
        const char* what;
        std::string icon;
        const char* logged;
    };
    const Case cases[] = {
        {"file is no executable", IconFile(), "Failed to open uninstaller for icon replacement.\r\n"},
        {"damaged icon file", IconFile().substr(0, 30), "Failed to replace uninstaller icon.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.uninstallerIcon = String(c.icon.data(), int32_t(c.icon.size()));
        MemoryStream log;
        String failures;
        PlaceUninstaller(s, target, source, log, failures);
        EXPECT_EQ(Std(log.Buffer()), c.logged);
        EXPECT_EQ(Std(failures), "");
        EXPECT_EQ(Std(FileText(target)), Std(notAnExecutable));
    }
}

}  // namespace
