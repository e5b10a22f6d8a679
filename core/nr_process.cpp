// The portable rules of starting programs: which show command the flags
// ask for, the program folder of a command line, and the shell-open retry.
#include "core/nr_process.h"

#include "core/nr_file_sys.h"

namespace {

const char kRunAsVerb[] = "runas";
const char kOpenVerb[] = "open";
const intptr_t kShellAccessDenied = 5;
const intptr_t kShellSuccessAbove = 32;

}  // namespace

int RunShowCommand(uint32_t flags) {
    if (flags & kRunMaximized) {
        return kShowMaximized;
    }
    if (flags & kRunMinimized) {
        return kShowMinimize;
    }
    if (flags & kRunHidden) {
        return kShowHide;
    }
    return -1;
}

String CommandLineProgramFolder(const char* commandLine) {
    String program(commandLine != nullptr ? commandLine : "");
    program.TrimLeft();
    if (program.FirstCharIs('"')) {
        // A quoted program name runs to the closing quote.
        int32_t close = program.FindChar('"', 1);
        program = program.Substring(1, close < 0 ? kToEnd : close - 1);
    } else {
        program.CutAtWhiteSpace();
    }
    int32_t slash = program.FindLastChar('\\');
    if (slash < 0) {
        return String();
    }
    // "C:\prog.exe" keeps the root's backslash: "C:" alone would name the
    // drive's current folder.
    if (slash == 2 && program.CharAt(1) == ':') {
        return program.Substring(0, 3);
    }
    return program.Substring(0, slash);
}

bool ShellOpenWith(ShellExecuteFunction execute, const char* file, const char* parameters,
                   const char* folder, const char* verb, int show) {
    if (file == nullptr || *file == 0) {
        SysSetLastError(kErrInvalidParameter);
        return false;
    }
    SysSetLastError(kErrSuccess);
    intptr_t result = execute(verb, file, parameters, folder, show);
    bool defaultVerb = verb == nullptr || *verb == 0 || String(verb).CompareNoCase(kOpenVerb) == 0;
    if (result == kShellAccessDenied && defaultVerb) {
        result = execute(kRunAsVerb, file, parameters, folder, show);
    }
    if (result > 0 && result <= kShellSuccessAbove && SysLastError() == kErrSuccess) {
        // The shell's small results are Win32 error numbers for the common
        // refusals; keep the reason for the caller.
        SysSetLastError(static_cast<uint32_t>(result));
    }
    return result > kShellSuccessAbove;
}
