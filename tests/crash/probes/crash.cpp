// Probe program for crash reporting: sets up the installer's crash handling
// as start-up does, with the dialog and the build's crash settings taken
// from the executable named by the second argument (an installer or the
// stub), starts an installation log whose "Install.LOG" goes into the folder
// named by the third argument, and then crashes the way the first argument
// names:
//   access-violation  writes to address 0
//   stack-overflow    recurses without end
//   handler-crash     writes to address 0, and once the installer's crash
//                     callback has run, does so again inside the report
// Exit code 2 tells a wrong command line, 3 a resource file that can't be
// loaded, 4 a log that can't be opened.
#include <windows.h>
#include <string.h>

#include "archive/install_script.h"
#include "core/nr_fatal.h"
#include "crash/crash_filter.h"
#include "crash/installer_crash.h"
#include "engine/install_log.h"

// Kept out of line and named, so that the report's call stack can show them.
__attribute__((noinline)) void CrashProbeWriteToNull(volatile int* target) { *target = 0x0BAD; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int CrashProbeRecurse(int depth) {
    volatile char room[256];
    room[0] = static_cast<char>(depth);
    return CrashProbeRecurse(depth + 1) + room[0];
}
#pragma GCC diagnostic pop

namespace {

volatile int* volatile g_nowhere = nullptr;

int CrashAgainCallback(const CrashRecord& record) {
    InstallerCrashCallback(record);
    CrashProbeWriteToNull(g_nowhere);
    return kCrashExecuteHandler;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const char* mode = argv[1];
    SetApplicationName("Crash Probe");
    HMODULE resources = LoadLibraryExA(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!resources) return 3;
    InstallInstallerCrashHandler(resources);

    InstallScript& script = TheInstallScript();
    script.productName = "Crash Product";
    InstallLog& log = TheInstallLog();
    if (!log.Open()) return 4;
    log.SetRunFolders(String("C:\\Crash Product"), String(argv[3]));
    log.Action("Installing file", String("C:\\Crash Product\\readme.txt"));
    log.Ok();

    if (!strcmp(mode, "access-violation")) CrashProbeWriteToNull(g_nowhere);
    if (!strcmp(mode, "stack-overflow")) return CrashProbeRecurse(argc);
    if (!strcmp(mode, "handler-crash")) {
        InstallCrashFilter(CrashAgainCallback);
        CrashProbeWriteToNull(g_nowhere);
    }
    return 2;
}
