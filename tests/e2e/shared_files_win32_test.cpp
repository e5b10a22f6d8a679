// Two products sharing a counted file: each installation counts it in
// SharedDLLs; uninstalling the first lowers the count and keeps the file,
// uninstalling the second deletes the file and its count.
#include <gtest/gtest.h>

#include <string>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The count of `path`, or -1 when it has none.
long SharedCount(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD value = 0, size = sizeof value, type = 0;
    LONG result = RegQueryValueExA(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? long(value) : -1;
}

std::string BuildProduct(const e2e::ScratchFolder& scratch, const std::string& name, const std::string& shared) {
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(name, scratch.Path() + "\\" + name);
    writer.script.sharedFolder = shared.c_str();
    writer.AddFile(("own " + name + ".txt").c_str(), String("own"));
    ArchiveFile& common = writer.AddFile("common.dll", String("shared bytes"));
    common.record.kind = 1;
    std::string installer = scratch.File(name + ".exe");
    std::string error;
    EXPECT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
    return installer;
}

void Uninstall(const std::string& product) {
    std::string quiet = e2e::UninstallValue(product, "QuietUninstallString");
    ASSERT_FALSE(quiet.empty()) << product;
    EXPECT_EQ(e2e::Run(quiet, 0, 60000).exitCode, 0u);
}

TEST(SharedFiles, CountedAcrossTwoProducts) {
    // A fresh prefix may lack the key that holds the counts.
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kSharedDlls, &created), ERROR_SUCCESS);
    RegCloseKey(created);

    e2e::ScratchFolder scratch;
    std::string pid = std::to_string(GetCurrentProcessId());
    std::string first = "OstrivaneTest Shared A " + pid, second = "OstrivaneTest Shared B " + pid;
    std::string sharedFolder = scratch.Path() + "\\Common";
    std::string sharedFile = sharedFolder + "\\common.dll";

    ASSERT_EQ(e2e::Run("\"" + BuildProduct(scratch, first, sharedFolder) + "\" /a", 0, 60000).exitCode, 1u);
    EXPECT_EQ(SharedCount(sharedFile), 1);
    ASSERT_EQ(e2e::Run("\"" + BuildProduct(scratch, second, sharedFolder) + "\" /a", 0, 60000).exitCode, 1u);
    EXPECT_EQ(SharedCount(sharedFile), 2);

    Uninstall(first);
    EXPECT_EQ(SharedCount(sharedFile), 1);
    EXPECT_TRUE(e2e::FileExists(sharedFile));

    Uninstall(second);
    EXPECT_EQ(SharedCount(sharedFile), -1);
    EXPECT_FALSE(e2e::FileExists(sharedFile));

    e2e::DeleteUninstallKey(first);
    e2e::DeleteUninstallKey(second);
}

}  // namespace
