// The uninstall-run tests' product installed by hand: a throwaway uninstall
// key, a folder with files and an "Uninstall.DAT" (FakeProduct), with
// helpers to run `Uninstall` in the test process or the real stub through
// the UI driver, and to read and write files and registry values.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "archive/install_script.h"
#include "tests/uninstall/uninstall_fixture.h"
#include "uidriver.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_record.h"

namespace uninstall_test {

extern const char kUninstallList[];  // with a trailing backslash
extern const char kSharedDlls[];
extern const int kStubTimeoutMs;

std::string UniqueName();
bool Exists(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
// The file's text, "<missing>" when it cannot be read.
std::string ReadFileText(const std::string& path);
void SetText(HKEY root, const std::string& key, const char* name, const std::string& value);
void SetNumber(HKEY root, const std::string& key, const char* name, DWORD value);
bool KeyExists(HKEY root, const std::string& key);
// The value as text ("<absent>" when missing; numbers in decimal).
std::string ValueOf(HKEY root, const std::string& key, const char* name);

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
bool UninstallSilently(const std::string& name);

// Runs a copy of the stub beside the product: a successful run hands its
// own file to its self-deleting batch, which must never be the build's stub.
uidriver::RunResult RunStub(const FakeProduct& product, const std::string& arguments,
                            std::string program = std::string());

// The boxes of a run, one "[caption] text" line each.
std::string Boxes(const uidriver::RunResult& run);

}  // namespace uninstall_test
