// The restore point when the System Restore library itself faults: a probe
// program begins a restore point beside a stand-in "srclient.dll" whose
// SRSetRestorePointW writes through a null pointer (tests/engine/probes).
// The fault is reported as "Crashed" and the program goes on.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/nr_file.h"
#include "tests/engine/engine_io_fixture.h"
#include "uidriver.h"

namespace {

const int kProbeTimeoutMs = 30000;

TEST(RestorePoint, AFaultInTheSystemLibraryIsReportedAsCrashed) {
    EngineScratchFolder folder;
    // The library is found beside the program, before the system's own.
    String program = folder.File("restore.exe");
    String library = folder.File("srclient.dll");
    String report = folder.File("report.txt");
    ASSERT_TRUE(CopyFileA(OST_PROBE_DIR "\\probe_restore_point.exe", program.Text(), FALSE));
    ASSERT_TRUE(CopyFileA(OST_PROBE_DIR "\\faulty_restore.dll", library.Text(), FALSE));

    uidriver::Process process;
    std::string line = std::string("\"") + program.Text() + "\" \"" + report.Text() + "\"";
    ASSERT_TRUE(uidriver::Start(line, &process));
    DWORD code = 0;
    ASSERT_TRUE(uidriver::WaitExit(&process, kProbeTimeoutMs, &code));
    EXPECT_EQ(code, 0u) << "the probe died in the library's call";
    String text;
    ASSERT_EQ(LoadFile(report, text), kFileOk);
    // Each begin is refused with the fixed text; nothing is left to commit.
    EXPECT_STREQ(text.Text(), "begin 0 Crashed\r\nbegin 0 Crashed\r\ncommit 0\r\n");
}

}  // namespace
