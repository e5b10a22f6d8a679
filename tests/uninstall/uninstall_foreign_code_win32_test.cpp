// The uninstall run calling a product's own code: a shared component's
// DllUnregisterServer and the system's driver removal, here a probe library
// (tests/uninstall/probes) that writes through a null pointer, or ends the
// process when its file name begins with "exit". The real stub runs the
// uninstall through the UI driver, so that a fault ends only that process.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/uninstall/uninstall_run_fixture_win32.h"

using namespace uninstall_test;

namespace {

const char kProbeLibrary[] = OST_PROBE_DIR "\\faulty_component.dll";

// A shared file with its use count; `mark` follows the path in "SharedFiles".
struct SharedFile {
    std::string path;
    DWORD count;
    const char* mark;
};

void ShareFiles(FakeProduct& product, const std::vector<SharedFile>& files)
{
    std::string value;
    for (const SharedFile& file : files) {
        product.ForgetSharedValueLater(file.path);
        SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, file.path.c_str(), file.count);
        if (!value.empty()) value += ";";
        value += "\"" + file.path + file.mark + "\"";
    }
    SetText(HKEY_LOCAL_MACHINE, product.Key(), "SharedFiles", value);
}

// Wine keeps its own driver-removal library even when one lies beside the
// program; this asks it to take the one beside the stub's copy instead.
struct NativeSetupApiForStubCopy {
    const std::string key = "Software\\Wine\\AppDefaults\\stub-copy.exe";
    NativeSetupApiForStubCopy() { SetText(HKEY_CURRENT_USER, key + "\\DllOverrides", "setupapi", "native,builtin"); }
    ~NativeSetupApiForStubCopy() { SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str()); }
};

std::string CopyProbe(const std::string& to)
{
    EXPECT_TRUE(CopyFileA(kProbeLibrary, to.c_str(), FALSE)) << to;
    return to;
}

TEST(UninstallRunForeignCode, FaultsInComponentsAndDriversAreCaughtAndTheRunCompletes)
{
    FakeProduct product;
    std::string app = product.AddFile("app.exe");
    std::string used = product.AddFile("shared\\used.dll", false);
    std::string faulty = CopyProbe(product.Folder() + "\\shared\\faulty.dll");
    std::string after = product.AddFile("shared\\after.dll", false);
    ShareFiles(product, {{used, 3, ""}, {faulty, 1, "^"}, {after, 1, ""}});
    // The driver removal library is found beside the uninstaller first.
    std::string setupApi = CopyProbe(product.Scratch() + "\\setupapi.dll");
    product.Record().AddInfLine(Str(product.Folder() + "\\oem-ostrivane-test.inf"));
    product.Save();

    uidriver::RunResult run;
    {
        NativeSetupApiForStubCopy nativeSetupApi;
        run = RunStub(product, "/a /u:\"" + product.Name() + "\"");
    }
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty()) << Boxes(run);
    // Both faulting calls were made.
    EXPECT_TRUE(Exists(faulty + ".called"));
    EXPECT_TRUE(Exists(setupApi + ".called"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
    EXPECT_FALSE(Exists(app));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, used.c_str()), "2");
    // The faulty component's library was let go, so its file could go.
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, faulty.c_str()), "<absent>");
    EXPECT_FALSE(Exists(faulty));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, after.c_str()), "<absent>");
    EXPECT_FALSE(Exists(after));
}

TEST(UninstallRunForeignCode, ARunThatDiesInAComponentLeavesTheRestToTheNextRun)
{
    FakeProduct product;
    product.AddFile("app.exe");
    std::string used = product.AddFile("shared\\used.dll", false);
    std::string fatal = CopyProbe(product.Folder() + "\\shared\\exit-component.dll");
    std::string after = product.AddFile("shared\\after.dll", false);
    ShareFiles(product, {{used, 3, ""}, {fatal, 1, "^"}, {after, 1, ""}});
    product.Save();

    uidriver::RunResult first = RunStub(product, "/a /u:\"" + product.Name() + "\"");
    ASSERT_FALSE(first.timed_out);
    ASSERT_EQ(first.exit_code, 7u) << "the probe ends the process with code 7";
    EXPECT_TRUE(Exists(fatal + ".called"));
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, used.c_str()), "2");
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, after.c_str()), "1");
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));

    // The next run goes on after the component: no count is lowered twice.
    uidriver::RunResult second = RunStub(product, "/a /u:\"" + product.Name() + "\"");
    ASSERT_FALSE(second.timed_out);
    EXPECT_EQ(second.exit_code, 0u);
    EXPECT_TRUE(second.boxes.empty()) << Boxes(second);
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, used.c_str()), "2");
    EXPECT_EQ(ValueOf(HKEY_LOCAL_MACHINE, kSharedDlls, after.c_str()), "<absent>");
    EXPECT_FALSE(Exists(after));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product.Key()));
}

}  // namespace
