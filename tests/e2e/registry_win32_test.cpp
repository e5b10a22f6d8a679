// The registry-entries step end to end: installers written by the archive
// writer over the real stub, run unattended (once or twice), the machine
// checked, then the registered quiet uninstall, after which every key the
// case touched must read exactly as before the first installation (a dump of
// each key tree: subkeys, value names, types and bytes). Cases: associations
// (backup of an existing class, kept over a second installation, "!Class"
// for an existing and a new extension, failing entries), extra values of
// every kind in both roots, firewall exceptions against Wine's firewall
// objects, the PATH line of "autoexec.bat", and a damaged firewall line.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

// --- Registry helpers ---

struct KeyRef {
    HKEY root;
    std::string path;
};

const char* RootName(HKEY root) {
    return root == HKEY_CLASSES_ROOT ? "HKCR" : root == HKEY_CURRENT_USER ? "HKCU" : "HKLM";
}

std::string Hex(const BYTE* data, DWORD size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Every subkey (sorted) and value (in the key's order: name, type, bytes).
void DumpKey(HKEY key, const std::string& path, std::string& out) {
    out += "[" + path + "]\n";
    std::vector<char> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = DWORD(name.size()), dataSize = DWORD(data.size()), type = 0;
        if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
            break;
        out += "  " + (nameSize ? std::string(name.data(), nameSize) : std::string("@")) + " " +
               std::to_string(type) + " " + Hex(data.data(), dataSize) + "\n";
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = DWORD(name.size());
        if (RegEnumKeyExA(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subkeys.push_back(std::string(name.data(), nameSize));
    }
    std::sort(subkeys.begin(), subkeys.end());
    for (const std::string& subkey : subkeys) {
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, subkey.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        DumpKey(child, path + "\\" + subkey, out);
        RegCloseKey(child);
    }
}

std::string Snapshot(const KeyRef& ref) {
    std::string out;
    HKEY key = nullptr;
    if (RegOpenKeyExA(ref.root, ref.path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string(RootName(ref.root)) + "\\" + ref.path + " absent\n";
    DumpKey(key, std::string(RootName(ref.root)) + "\\" + ref.path, out);
    RegCloseKey(key);
    return out;
}

void SetValue(HKEY root, const std::string& path, const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    std::string bytes = data;
    if (type == REG_SZ || type == REG_EXPAND_SZ) bytes.push_back('\0');
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    RegCloseKey(key);
}

void SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
    SetValue(root, path, name, REG_SZ, text);
}

// "type:data" of a value (texts without their terminator, numbers in
// decimal); "absent" when it can't be read.
std::string Value(HKEY root, const std::string& path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "absent";
    BYTE data[4096] = {};
    DWORD size = sizeof data - 2, type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return "absent";
    if (type == REG_DWORD) return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
    std::string text(reinterpret_cast<char*>(data), size);
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return (type == REG_EXPAND_SZ ? "expand:" : type == REG_SZ ? "sz:" : "other:") + text;
}

std::string Text(const std::string& text) { return "sz:" + text; }

bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Deletes the keys of a case when it ends, whatever happened.
class ScratchKeys {
public:
    explicit ScratchKeys(const std::vector<KeyRef>& keys) : keys_(keys) { Delete(); }
    ~ScratchKeys() { Delete(); }

private:
    void Delete() {
        for (const KeyRef& k : keys_) SHDeleteKeyA(k.root, k.path.c_str());
    }
    std::vector<KeyRef> keys_;
};

// --- autoexec.bat, kept as it was ---

const char kAutoexec[] = "C:\\autoexec.bat";

class AutoexecGuard {
public:
    AutoexecGuard() : existed_(e2e::FileExists(kAutoexec)), text_(e2e::ReadFileText(kAutoexec)) {}
    ~AutoexecGuard() {
        if (existed_)
            Write(text_);
        else
            DeleteFileA(kAutoexec);
    }
    static void Write(const std::string& text) {
        HANDLE file = CreateFileA(kAutoexec, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
    }

private:
    bool existed_;
    std::string text_;
};

std::string ShortPathOf(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(buffer) : path;
}

// --- The cases ---

// What a case's functions know: the unique tag of names, the product and
// its folder.
struct Env {
    std::string tag;      // the test process's id, in every name
    std::string product;
    std::string folder;   // the installation folder
    std::string backup;   // the backup value's name
    std::string log;      // Install.LOG after the installations
    std::string data;     // Uninstall.DAT after the installations

    std::string N(const char* base) const { return base + tag; }
};

struct RegistryCase {
    const char* what;
    std::function<std::vector<KeyRef>(const Env&)> touched;  // deleted at the end
    bool restored;  // every touched key reads as before once uninstalled
    std::function<void(const Env&)> prepare;                 // machine state before the first installation
    std::function<void(const Env&, ArchiveWriter&)> adjust;
    int runs;
    // When set, the runs after the first use an installer changed by it.
    std::function<void(const Env&, ArchiveWriter&)> upgrade;
    std::function<void(const Env&)> checkInstalled;
    std::function<void(const Env&)> beforeUninstall;
    std::function<void(const Env&)> checkUninstalled;
};

void Contains(const std::string& text, const std::string& part) {
    EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << text;
}

void Lacks(const std::string& text, const std::string& part) {
    EXPECT_EQ(text.find(part), std::string::npos) << "unexpected: " << part << "\nin:\n" << text;
}

AssociationEntry Association(const std::string& extension, const std::string& className, const char* description,
                             const char* verb, const char* caption, const char* command, const char* icon,
                             uint32_t options) {
    AssociationEntry e;
    e.extension = extension.c_str();
    e.className = className.c_str();
    e.description = description;
    e.verb = verb;
    e.verbCaption = caption;
    e.command = command;
    e.icon = icon;
    e.options = options;
    return e;
}

UninstallValue Extra(const std::string& name, uint8_t kind, const char* data) {
    UninstallValue v;
    v.name = name.c_str();
    v.kind = kind;
    v.data = data;
    return v;
}

void RunCase(const RegistryCase& c) {
    SCOPED_TRACE(c.what);
    e2e::ScratchFolder scratch;
    Env env;
    env.tag = std::to_string(GetCurrentProcessId());
    env.product = std::string("OstrivaneTest Reg ") + c.what + " " + env.tag;
    env.folder = scratch.Path() + "\\App";
    env.backup = env.product + " Backup";
    std::vector<KeyRef> touched = c.touched(env);
    ScratchKeys keys(touched);
    struct UninstallKeyGuard {
        std::string product;
        ~UninstallKeyGuard() { e2e::DeleteUninstallKey(product); }
    } uninstallKey{env.product};

    if (c.prepare) c.prepare(env);
    if (testing::Test::HasFatalFailure()) return;
    std::vector<std::string> before;
    for (const KeyRef& k : touched) before.push_back(Snapshot(k));

    ArchiveWriter writer;
    writer.script = e2e::BaseScript(env.product, env.folder);
    writer.script.SetProductFlag(kFlagAlwaysWriteLog, true);
    writer.AddFile("hello.exe", String("MZ hello"));
    c.adjust(env, writer);
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
    for (int i = 0; i < c.runs; ++i) {
        if (i == 1 && c.upgrade) {
            c.upgrade(env, writer);
            installer = scratch.File("upgrade.exe");
            ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
        }
        e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
    }
    env.log = e2e::ReadFileText(env.folder + "\\Uninstall\\Install.LOG");
    env.data = e2e::ReadFileText(env.folder + "\\Uninstall\\Uninstall.DAT");
    EXPECT_TRUE(e2e::FileExists(env.folder + "\\hello.exe"));
    c.checkInstalled(env);

    if (c.beforeUninstall) c.beforeUninstall(env);
    std::string quiet = e2e::UninstallValue(env.product, "QuietUninstallString");
    ASSERT_FALSE(quiet.empty());
    e2e::Outcome uninstall = e2e::Run(quiet, 0, 60000);
    EXPECT_FALSE(uninstall.timedOut);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_TRUE(uninstall.boxes.empty());
    for (int i = 0; i < 100 && e2e::FolderExists(env.folder); ++i) Sleep(100);
    EXPECT_FALSE(e2e::FolderExists(env.folder));
    EXPECT_EQ(e2e::UninstallValue(env.product, "InstallLocation"), "");
    if (c.restored) {
        for (size_t i = 0; i < touched.size(); ++i) EXPECT_EQ(Snapshot(touched[i]), before[i]);
    }
    if (c.checkUninstalled) c.checkUninstalled(env);
}

// Classes and extensions of the association case.
std::vector<KeyRef> AssociationKeys(const Env& e) {
    std::vector<KeyRef> keys;
    for (const char* base : {".osta", ".ostb", ".ostc", ".ostd", ".oste", ".ostf", ".ostg", "OstTest.Other",
                             "OstTest.Hello", "OstTest.OtherB", "OstTest.HelloB", "OstTest.HelloC", "OstTest.HelloF",
                             "OstTest.HelloG"})
        keys.push_back({HKEY_CLASSES_ROOT, e.N(base)});
    return keys;
}

void PrepareAssociations(const Env& e) {
    // .osta points to an existing class that the product takes over.
    SetText(HKEY_CLASSES_ROOT, e.N(".osta"), "", e.N("OstTest.Other"));
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.Other"), "", "Other document");
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.Other") + "\\shell\\open\\command", "", "other.exe \"%1\"");
    // .ostb's class gets a verb of the product's ("!Class").
    SetText(HKEY_CLASSES_ROOT, e.N(".ostb"), "", e.N("OstTest.OtherB"));
    SetText(HKEY_CLASSES_ROOT, e.N(".ostb"), "Content Type", "text/x-b");
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.OtherB"), "", "B document");
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.OtherB") + "\\DefaultIcon", "", "b.ico,0");
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.OtherB") + "\\shell", "", "open");
    SetText(HKEY_CLASSES_ROOT, e.N("OstTest.OtherB") + "\\shell\\open\\command", "", "b.exe \"%1\"");
    // .oste exists without a class of its own.
    SetText(HKEY_CLASSES_ROOT, e.N(".oste"), "Content Type", "text/x-e");
}

void AdjustAssociations(const Env& e, ArchiveWriter& w) {
    Vector<AssociationEntry>& a = w.script.associations;
    a.Add(Association(e.N(".osta"), e.N("OstTest.Hello"), "Hello document", "open", "&Open with Hello",
                      "\"%InstallDir%\\hello.exe\" \"%1\"", "%InstallDir%\\hello.exe,0", 1));
    a.Add(Association(e.N(".ostb"), "!" + e.N("OstTest.HelloB"), "Never written", "hello", "Open with &Hello",
                      "\"%InstallDir%\\hello.exe\" /b \"%1\"", "%InstallDir%\\hello.exe,1", 1));
    // Without its dot, which the installer adds.
    a.Add(Association(e.N("ostc"), "!" + e.N("OstTest.HelloC"), "Hello C document", "open", "Open",
                      "\"%InstallDir%\\hello.exe\" /c \"%1\"", "", 0));
    a.Add(Association(e.N(".ostd"), "", "", "open", "Open", "d.exe", "", 0));
    a.Add(Association(e.N(".oste"), "", "", "open", "Open", "e.exe", "", 0));
    AssociationEntry german = Association(e.N(".ostf"), e.N("OstTest.HelloF"), "", "open", "", "f.exe", "", 0);
    german.language = "Deutsch";
    a.Add(german);
    a.Add(Association(e.N(".ostg"), e.N("OstTest.HelloG"), "No verb", "", "", "g.exe", "", 0));
}

// A later version with another command and icon: the backups still hold
// what was there before the first installation.
void UpgradeAssociations(const Env&, ArchiveWriter& w) {
    w.script.productVersion = "2.0";
    w.script.associations[0].command = "\"%InstallDir%\\hello.exe\" /new \"%1\"";
    w.script.associations[1].icon = "%InstallDir%\\hello.exe,2";
    w.script.associations[1].command = "\"%InstallDir%\\hello.exe\" /new /b \"%1\"";
}

void CheckAssociations(const Env& e) {
    const HKEY cr = HKEY_CLASSES_ROOT;
    const std::string hello = e.N("OstTest.Hello"), otherB = e.N("OstTest.OtherB");
    // Two installations: each backup still holds what was there before the first.
    EXPECT_EQ(Value(cr, e.N(".osta"), ""), Text(hello));
    EXPECT_EQ(Value(cr, e.N(".osta"), e.backup.c_str()), Text(e.N("OstTest.Other")));
    EXPECT_EQ(Value(cr, hello, ""), Text("Hello document"));
    EXPECT_EQ(Value(cr, hello + "\\DefaultIcon", ""), Text(e.folder + "\\hello.exe,0"));
    EXPECT_EQ(Value(cr, hello + "\\shell", ""), Text("open"));
    EXPECT_EQ(Value(cr, hello + "\\shell\\open", ""), Text("&Open with Hello"));
    EXPECT_EQ(Value(cr, hello + "\\shell\\open\\command", ""), Text("\"" + e.folder + "\\hello.exe\" /new \"%1\""));
    EXPECT_EQ(Value(cr, e.N("OstTest.Other") + "\\shell\\open\\command", ""), Text("other.exe \"%1\""));
    // "!Class" with a class present: the verb goes to that class, no description.
    EXPECT_EQ(Value(cr, e.N(".ostb"), ""), Text(otherB));
    EXPECT_EQ(Value(cr, e.N(".ostb"), e.backup.c_str()), "absent");
    EXPECT_EQ(Value(cr, otherB, ""), Text("B document"));
    EXPECT_EQ(Value(cr, otherB + "\\DefaultIcon", ""), Text(e.folder + "\\hello.exe,2"));
    EXPECT_EQ(Value(cr, otherB + "\\DefaultIcon", e.backup.c_str()), Text("b.ico,0"));
    EXPECT_EQ(Value(cr, otherB + "\\shell", ""), Text("hello"));
    EXPECT_EQ(Value(cr, otherB + "\\shell", e.backup.c_str()), Text("open"));
    EXPECT_EQ(Value(cr, otherB + "\\shell\\hello", ""), Text("Open with &Hello"));
    EXPECT_EQ(Value(cr, otherB + "\\shell\\hello\\command", ""),
              Text("\"" + e.folder + "\\hello.exe\" /new /b \"%1\""));
    EXPECT_EQ(Value(cr, otherB + "\\shell\\open\\command", ""), Text("b.exe \"%1\""));
    EXPECT_FALSE(KeyExists(cr, e.N("OstTest.HelloB")));
    // "!Class" without a class: this one is made.
    EXPECT_EQ(Value(cr, e.N(".ostc"), ""), Text(e.N("OstTest.HelloC")));
    EXPECT_EQ(Value(cr, e.N("OstTest.HelloC"), ""), Text("Hello C document"));
    // The failing and skipped entries.
    EXPECT_FALSE(KeyExists(cr, e.N(".ostd")));
    EXPECT_EQ(Value(cr, e.N(".oste"), ""), "absent");
    EXPECT_FALSE(KeyExists(cr, e.N(".ostf")));
    Contains(e.log, "Association failed/key inaccessible:  \"" + e.N(".ostd") + "\".\r\n\r\n");
    Contains(e.log, "Association failed/no label:  \"" + e.N(".oste") + "\".\r\n\r\n");
    Contains(e.log, "Failed to associate file type:  \"" + e.N(".ostg") + "\".\r\n\r\n");
    Lacks(e.log, e.N(".ostf"));
    Contains(e.data, "[Associations]\r\n" + e.N(".osta") + "~!~" + hello + "~!~open\r\n" + e.N(".ostb") + "~!~" +
                         otherB + "~!~hello\r\n" + e.N(".ostc") + "~!~" + e.N("OstTest.HelloC") + "~!~open\r\n" +
                         e.N(".ostg") + "~!~" + e.N("OstTest.HelloG") + "~!~\r\n");
}

// Keys of the values case: the product's own key (with an empty parent the
// uninstaller removes too) in both roots, and a key of someone else's.
std::vector<KeyRef> ValueKeys(const Env& e) {
    return {{HKEY_LOCAL_MACHINE, "Software\\" + e.N("OstrivaneRegTest")},
            {HKEY_CURRENT_USER, "Software\\" + e.N("OstrivaneRegTest")},
            {HKEY_CURRENT_USER, "Software\\" + e.N("OstrivaneRegOther")}};
}

std::string ProductKey(const Env& e) { return "Software\\" + e.N("OstrivaneRegTest") + "\\Product"; }
std::string OtherKey(const Env& e) { return "Software\\" + e.N("OstrivaneRegOther"); }

void AdjustValues(const Env& e, ArchiveWriter& w) {
    w.script.productRegistryKey = (e.N("OstrivaneRegTest") + "\\Product").c_str();
    Vector<UninstallValue>& v = w.script.uninstallValues;
    for (const char* root : {"\\HKLM\\", "\\HKCU\\"}) {
        std::string key = root + ProductKey(e) + "\\";
        v.Add(Extra(key + "Text", 1, "in %InstallDir%"));
        v.Add(Extra(key + "Expand", 2, "%InstallDir%\\bin"));
        v.Add(Extra(key + "Number", 4, "42"));
    }
    v.Add(Extra("\\HKCU\\" + ProductKey(e) + "\\Settings\\Deep", 1, "deep"));
    v.Add(Extra("\\HKCU\\" + OtherKey(e) + "\\Created", 1, "new"));
    v.Add(Extra("\\HKCU\\" + OtherKey(e) + "\\Kept", 1, "after"));
    v.Add(Extra("\\HKXX\\" + ProductKey(e) + "\\Bad", 1, "x"));
    v.Add(Extra("Comments", 1, "plain"));
}

void PrepareValues(const Env& e) {
    SetText(HKEY_CURRENT_USER, ProductKey(e), "Old", "old");
    SetText(HKEY_CURRENT_USER, OtherKey(e), "Kept", "before");
}

void CheckValues(const Env& e) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        SCOPED_TRACE(RootName(root));
        EXPECT_EQ(Value(root, ProductKey(e), "Text"), Text("in " + e.folder));
        EXPECT_EQ(Value(root, ProductKey(e), "Expand"), "expand:" + e.folder + "\\bin");
        EXPECT_EQ(Value(root, ProductKey(e), "Number"), "dword:42");
    }
    EXPECT_EQ(Value(HKEY_CURRENT_USER, ProductKey(e), "Old"), Text("old"));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, ProductKey(e) + "\\Settings", "Deep"), Text("deep"));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, OtherKey(e), "Created"), Text("new"));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, OtherKey(e), "Kept"), Text("after"));
    EXPECT_EQ(e2e::UninstallValue(e.product, "Comments"), "plain");
    EXPECT_EQ(e2e::UninstallValue(e.product, "ProductRegistry"), e.N("OstrivaneRegTest") + "\\Product");
    // An unknown root is reported; everything else is in place.
    Contains(e.log, "Failed to save data in registry key \"\\HKXX\\" + ProductKey(e) + "\\Bad\": ");
    // Made by the product, so taken back; "Kept" was there before.
    Contains(e.data, "[Registry]\r\n\\HKCU\\" + OtherKey(e) + "\\Created\r\n");
    Lacks(e.data, "\\Product\\");  // the product's own key goes whole
    Lacks(e.data, "\\Kept");
}

void CheckValuesRemoved(const Env& e) {
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\" + e.N("OstrivaneRegTest")));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\" + e.N("OstrivaneRegTest")));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, OtherKey(e), "Created"), "absent");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, OtherKey(e), "Kept"), Text("after"));
}

// The firewall case also has the product's own key, and nothing in it.
std::string OwnKey(const Env& e) { return "Software\\" + e.N("OstrivaneRegKeys"); }

std::vector<KeyRef> OwnKeys(const Env& e) {
    return {{HKEY_LOCAL_MACHINE, OwnKey(e)}, {HKEY_CURRENT_USER, OwnKey(e)}};
}

void AdjustFirewall(const Env& e, ArchiveWriter& w) {
    w.script.productRegistryKey = (e.N("OstrivaneRegKeys") + "\\Product").c_str();
    w.AddFile("prog.exe", String("MZ program"));
    w.script.firewallText =
        "48080;Ostrivane TCP;1;0\r\n"
        "48081;Ostrivane UDP;2;0\r\n"
        "48082;Ostrivane both;3;0\r\n"
        "48083;Ostrivane kept;1;1\r\n"
        "prog.exe;Ostrivane program;0;0\r\n"
        "%InstallDir%\\missing.exe;Ostrivane missing;0;0\r\n"
        "70000;Ostrivane bad port;1;0";
}

void CheckFirewall(const Env& e) {
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, OwnKey(e) + "\\Product"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, OwnKey(e) + "\\Product"));
    Lacks(e.log, "Error creating registry keys");
    // Wine's open-ports list reports every port as open and enabled, so the
    // ports count as present (code 0) without being added; its program list
    // reports none, so the program is added.
    Contains(e.log,
             "Added firewall exception: TCP port 48080\r\n"
             "Added firewall exception: UDP port 48081\r\n"
             "Added firewall exception: TCP port 48082\r\n"
             "Added firewall exception: UDP port 48082\r\n"
             "Added firewall exception: TCP port 48083\r\n"
             "Added firewall exception: " + e.folder + "\\prog.exe\r\n"
             "Failed to add firewall exception for \"" + e.folder + "\\missing.exe\": file does not exist\r\n"
             "Failed to open firewall port 70000, code 19\r\n");
    Contains(e.data,
             "[Firewall]\r\n48080;Ostrivane TCP;1;0\r\n48081;Ostrivane UDP;2;0\r\n48082;Ostrivane both;3;0\r\n"
             "prog.exe;Ostrivane program;0;0\r\n");
    Lacks(e.data, "48083");
    Lacks(e.data, "missing.exe");
    Lacks(e.data, "70000");
}

void AdjustPath(const Env&, ArchiveWriter& w) { w.script.SetProductFlag(kFlagPathInAutoexec, true); }

std::string PathLine(const Env& e) { return "PATH=%PATH%;" + ShortPathOf(e.folder) + "\r\n"; }

TEST(Registry, InstalledAndTakenBack) {
    const char kAutoexecBefore[] = "REM ostrivane test\r\nSET OST=1";  // no final line end
    std::vector<RegistryCase> cases = {
        {"associations", AssociationKeys, true, PrepareAssociations, AdjustAssociations, 2,
         UpgradeAssociations, CheckAssociations, nullptr, nullptr},
        // The product's own key goes with all it held; a value that was there
        // before keeps what the installation wrote.
        {"values", ValueKeys, false, PrepareValues, AdjustValues, 2, nullptr, CheckValues, nullptr,
         CheckValuesRemoved},
        {"firewall", OwnKeys, true, nullptr, AdjustFirewall, 1, nullptr, CheckFirewall, nullptr, nullptr},
        // A key name longer than the registry takes: reported with the
        // system's code, and the rest of the installation goes on.
        {"product key refused", [](const Env&) { return std::vector<KeyRef>(); }, true, nullptr,
         [](const Env&, ArchiveWriter& w) { w.script.productRegistryKey = std::string(300, 'k').c_str(); }, 1,
         nullptr,
         [](const Env& e) {
             HKEY key = nullptr;
             LONG code = RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\" + std::string(300, 'k')).c_str(), 0,
                                         nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
             if (code == ERROR_SUCCESS) RegCloseKey(key);
             ASSERT_NE(code, ERROR_SUCCESS);
             Contains(e.log, "Error creating registry keys at \\Software\\" + std::string(300, 'k') + "\r\nCode " +
                                 std::to_string(code) + ": ");
             EXPECT_FALSE(e2e::UninstallValue(e.product, "InstallLocation").empty());
         },
         nullptr, nullptr},
        // Wine is of the NT family, whose logon still reads the file's PATH
        // lines; the step runs on every system.
        {"path line", [](const Env&) { return std::vector<KeyRef>(); }, true,
         [&](const Env&) { AutoexecGuard::Write(kAutoexecBefore); }, AdjustPath, 2, nullptr,
         [&](const Env& e) {
             EXPECT_EQ(e2e::ReadFileText(kAutoexec), std::string(kAutoexecBefore) + "\r\n" + PathLine(e));
         },
         // The line without its line end is still found.
         [&](const Env& e) {
             std::string line = PathLine(e);
             AutoexecGuard::Write(std::string(kAutoexecBefore) + "\r\n" + line.substr(0, line.size() - 2));
         },
         [&](const Env&) { EXPECT_EQ(e2e::ReadFileText(kAutoexec), std::string(kAutoexecBefore) + "\r\n"); }},
        {"path line in a new file", [](const Env&) { return std::vector<KeyRef>(); }, true,
         [](const Env&) { DeleteFileA(kAutoexec); }, AdjustPath, 1, nullptr,
         [](const Env& e) { EXPECT_EQ(e2e::ReadFileText(kAutoexec), PathLine(e)); }, nullptr,
         [](const Env&) { EXPECT_EQ(e2e::ReadFileText(kAutoexec), ""); }},
    };
    AutoexecGuard autoexec;
    for (const RegistryCase& c : cases) RunCase(c);
}

// A firewall line with three fields is a damaged script: the installer stops
// with code 90 before it changes anything, and the product installed earlier
// keeps its files and its uninstall entry.
TEST(Registry, DamagedFirewallLineStopsBeforeAnyChange) {
    e2e::ScratchFolder scratch;
    std::string product = "OstrivaneTest Reg damaged " + std::to_string(GetCurrentProcessId());
    struct UninstallKeyGuard {
        std::string product;
        ~UninstallKeyGuard() { e2e::DeleteUninstallKey(product); }
    } uninstallKey{product};
    std::string folder = scratch.Path() + "\\App";

    ArchiveWriter sound;
    sound.script = e2e::BaseScript(product, folder);
    sound.script.SetProductFlag(kFlagAlwaysWriteLog, true);
    sound.AddFile("hello.exe", String("MZ first"));
    std::string first = scratch.File("first.exe"), error;
    ASSERT_TRUE(e2e::WriteInstaller(sound, first, error)) << error;
    ASSERT_EQ(e2e::Run("\"" + first + "\" /a", 0, 60000).exitCode, 1u);
    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");

    ArchiveWriter damaged;
    damaged.script = e2e::BaseScript(product, folder);
    damaged.script.texts[13] = "Broken. Error code: %d";
    damaged.script.firewallText = "48080;Ostrivane TCP;1;0\r\n48081;Ostrivane UDP;2\r\n";
    damaged.AddFile("hello.exe", String("MZ second"));
    damaged.AddFile("new.txt", String("new"));
    std::string second = scratch.File("second.exe");
    ASSERT_TRUE(e2e::WriteInstaller(damaged, second, error)) << error;
    for (const char* arguments : {"", " /a"}) {
        SCOPED_TRACE(arguments);
        e2e::Outcome run = e2e::Run("\"" + second + "\"" + arguments, 0, 60000);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, "Broken. Error code: 90");
    }
    EXPECT_EQ(e2e::ReadFileText(folder + "\\hello.exe"), "MZ first");
    EXPECT_FALSE(e2e::FileExists(folder + "\\new.txt"));
    EXPECT_EQ(e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG"), log);
    std::string quiet = e2e::UninstallValue(product, "QuietUninstallString");
    ASSERT_FALSE(quiet.empty());
    EXPECT_EQ(e2e::Run(quiet, 0, 60000).exitCode, 0u);
    for (int i = 0; i < 100 && e2e::FolderExists(folder); ++i) Sleep(100);
    EXPECT_FALSE(e2e::FolderExists(folder));
}

}  // namespace
