// The installer's exit code for each way an installation ends: always 1 by
// default, and with the script's distinct-exit-codes option 0 installed,
// 1602 cancelled by the user, 1603 failed, 3010 installed with a restart
// needed. Each case runs the real installer twice, without and with the
// option, and the one that installed is uninstalled again.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

struct ExitCase {
    const char* what;
    const char* arguments;
    int press;  // the button for every box (0: the first)
    std::function<void(InstallScript&)> adjust;
    // Prepares the installation folder before the run.
    std::function<void(const std::string& folder)> prepare;
    unsigned long distinctCode;
    bool installs;        // the payload file lands
    bool failureSummary;  // the log holds a failure summary
};

const char kFailureSummary[] = "*** FAILURE SUMMARY ***";

void RunExitCase(const ExitCase& c, bool distinct) {
    SCOPED_TRACE(std::string(c.what) + (distinct ? " (distinct codes)" : " (default)"));
    e2e::ScratchFolder scratch;
    std::string folder = scratch.Path() + "\\App";
    std::string product = "OstrivaneTest Exit " + std::to_string(GetCurrentProcessId()) + " " + c.what +
                          (distinct ? " d" : "");
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, folder);
    if (distinct) writer.script.installOptions |= 1u << kOptionDistinctExitCodes;
    if (c.adjust) c.adjust(writer.script);
    writer.AddFile("a.txt", String("A")).record.destination = "Data\\";
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
    if (c.prepare) c.prepare(folder);

    e2e::Outcome run = e2e::Run("\"" + installer + "\" " + c.arguments, c.press, 60000);
    std::string quietUninstall = e2e::UninstallValue(product, "QuietUninstallString");
    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, distinct ? c.distinctCode : 1ul) << log;
    EXPECT_EQ(e2e::FileExists(folder + "\\Data\\a.txt"), c.installs);
    EXPECT_EQ(log.find(kFailureSummary) != std::string::npos, c.failureSummary) << log;
    if (!quietUninstall.empty()) {
        e2e::Outcome uninstall = e2e::Run(quietUninstall, 0, 60000);
        EXPECT_EQ(uninstall.exitCode, 0u);  // the uninstall road keeps its 0
        // The uninstaller's own folder goes last, once its batch has run.
        for (int i = 0; i < 100 && e2e::FolderExists(folder + "\\Uninstall"); ++i) Sleep(100);
    }
    e2e::DeleteUninstallKey(product);
}

TEST(ExitCodes, EachOutcomeWithoutAndWithDistinctCodes) {
    const ExitCase cases[] = {
        {"installed", "/a", 0, nullptr, nullptr, 0, true, false},
        // The greeting box (page style 0) answered with Cancel.
        {"cancelled at the greeting", "", IDCANCEL, nullptr, nullptr, 1602, false, false},
        // A file stands where the payload's folder must go: the file can't
        // be written and the failure summary lists it.
        {"a file fails",
         "/a",
         0,
         nullptr,
         [](const std::string& folder) {
             CreateDirectoryA(folder.c_str(), nullptr);
             HANDLE f = CreateFileA((folder + "\\Data").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
             CloseHandle(f);
         },
         1603,
         false,
         true},
        // A refused start: the installation folder is to come from a
        // registry value that does not exist.
        {"refused start",
         "/a",
         0,
         [](InstallScript& s) { s.installFolder = "HKCU\\Software\\OstrivaneTest\\ExitCodes-missing\\Folder"; },
         nullptr,
         1603,
         false,
         false},
        // The restart question is answered No: installed, restart pending.
        {"restart needed",
         "/a",
         IDNO,
         [](InstallScript& s) {
             s.SetProductFlag(kFlagRestartNeeded, true);
             s.SetProductFlag(kFlagAskBeforeRestartWhenAutomatic, true);
         },
         nullptr,
         3010,
         true,
         false},
    };
    for (const ExitCase& c : cases)
        for (bool distinct : {false, true}) RunExitCase(c, distinct);
}

}  // namespace
