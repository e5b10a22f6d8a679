// System information in the native build: there is no Windows to ask, so
// the version record is all zero, the Windows-only actions fail with
// ERROR_CALL_NOT_IMPLEMENTED, and the error texts come from a small table of
// the system's messages for the codes the file and registry layers use.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/nr_file_sys.h"
#include "core/nr_sysinfo.h"

namespace {

struct ErrorMessage {
    uint32_t code;
    const char* text;
};
const ErrorMessage kErrorMessages[] = {
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {120, "This function is not supported on this system.\r\n"},
    {161, "The specified path is invalid.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
};

const char kTempVariable[] = "TMPDIR";
const char kDefaultTemp[] = "/tmp";
const int32_t kExpandLimit = 31999;

VersionRecord g_version;  // zero-initialised

}  // namespace

const VersionRecord& SystemVersion() { return g_version; }

bool IsWow64(void* process) { return false; }

bool DisableFsRedirection(void** oldValue) {
    SysSetLastError(kErrCallNotImplemented);
    return false;
}

bool RevertFsRedirection(void* oldValue) {
    SysSetLastError(kErrCallNotImplemented);
    return false;
}

bool SetPrivilege(const char* name, bool enable, void* process) {
    SysSetLastError(kErrCallNotImplemented);
    return false;
}

bool ShutdownSystem(int kind, uint32_t options, uint32_t reason) {
    bool known = kind >= kShutdownPowerDown && kind <= kShutdownRestartApps;
    SysSetLastError(known ? kErrCallNotImplemented : kErrInvalidParameter);
    return false;
}

String SysInfoErrorMessage(uint32_t error) {
    for (const ErrorMessage& m : kErrorMessages) {
        if (m.code == error) {
            return String(m.text);
        }
    }
    return String();
}

String SysInfoTempPath() {
    const char* folder = getenv(kTempVariable);
    return String(folder != nullptr && *folder != 0 ? folder : kDefaultTemp);
}

void SysInfoDefaultErrorBox(const char* text, const char* caption) {
    fprintf(stderr, "%s: %s\n", caption, text);
}

String WindowsFolder() {
    SysSetLastError(kErrCallNotImplemented);
    return String();
}

bool ExpandEnvironment(String& text) {
    // %NAME% is replaced by the variable's value; an unknown name or a lone
    // percent sign stays as written, as on Windows.
    String result;
    int32_t position = 0;
    while (position < text.Length()) {
        int32_t open = text.FindChar('%', position);
        int32_t close = open < 0 ? -1 : text.FindChar('%', open + 1);
        if (close < 0) {
            result.Append(text.Text() + position, text.Length() - position);
            break;
        }
        result.Append(text.Text() + position, open - position);
        String name = text.Substring(open + 1, close - open - 1);
        const char* value = name.IsEmpty() ? nullptr : getenv(name.Text());
        if (value != nullptr) {
            result.Append(value);
            position = close + 1;
        } else {
            result.Append(text.Text() + open, close - open);
            position = close;
        }
    }
    if (result.Length() > kExpandLimit) {
        return false;
    }
    text.TakeOver(result);
    return true;
}
