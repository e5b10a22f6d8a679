// Starting programs in the native build: there are no Windows programs to
// start, so both operations report ERROR_CALL_NOT_IMPLEMENTED (an empty
// command line or file name still fails with ERROR_INVALID_PARAMETER).
#include "core/nr_file_sys.h"
#include "core/nr_process.h"

namespace {

intptr_t NoShell(const char* verb, const char* file, const char* parameters, const char* folder,
                 int show) {
    SysSetLastError(kErrCallNotImplemented);
    return 0;
}

}  // namespace

uint32_t RunProgram(const char* commandLine, uint32_t flags, const char* workingFolder) {
    bool empty = commandLine == nullptr || *commandLine == 0;
    SysSetLastError(empty ? kErrInvalidParameter : kErrCallNotImplemented);
    return kRunNotStarted;
}

bool ShellOpen(const char* file, const char* parameters, const char* folder, const char* verb,
               int show) {
    return ShellOpenWith(&NoShell, file, parameters, folder, verb, show);
}
