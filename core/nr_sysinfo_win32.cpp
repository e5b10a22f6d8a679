// System information on Windows: the version record, WOW64 and redirection,
// privileges, shutdown, error messages and folders. Every function that old
// Windows versions lack is looked up by name, so the program still starts
// there and the operation answers "no".
#include <windows.h>

#include <string.h>

#include "core/nr_sysinfo.h"

namespace {

// Answers questions about the running system and carries out privileged actions through Win32
// calls, reporting failure by a false or empty result. The version record is filled on first
// request and kept in file-level state for later callers, among them the shutdown code when it
// picks its flags. Shutdown, restart and log off share one path that raises the shutdown
// privilege, makes the request and lowers the privilege again. Redirection is a pair of calls: the
// value stored by the disabling one has to be handed to the reverting one.
const char kKernel32[] = "kernel32.dll";
const char kAdvapi32[] = "advapi32.dll";
const char kPowrprof[] = "powrprof.dll";
const char kGetProductInfo[] = "GetProductInfo";
const char kGetNativeSystemInfo[] = "GetNativeSystemInfo";
const char kIsWow64Process[] = "IsWow64Process";
const char kWow64Disable[] = "Wow64DisableWow64FsRedirection";
const char kWow64Revert[] = "Wow64RevertWow64FsRedirection";
const char kOpenProcessToken[] = "OpenProcessToken";
const char kLookupPrivilegeValue[] = "LookupPrivilegeValueA";
const char kAdjustTokenPrivileges[] = "AdjustTokenPrivileges";
const char kSetSuspendState[] = "SetSuspendState";
const char kShutdownPrivilege[] = "SeShutdownPrivilege";

// Values that older headers may lack.
const WORD kArchitectureIa64 = 6;
const WORD kArchitectureAmd64 = 9;
const int kMetricTabletPc = 86;
const int kMetricMediaCenter = 87;
const int kMetricStarter = 88;
const int kMetricServerR2 = 89;
const UINT kExitRestartApps = 0x40;
const UINT kExitForceIfHung = 0x10;
const DWORD kExpandCapacity = 32000;  // 31999 characters and the terminator

// These types must match the exported functions exactly, WINAPI included: the pointers come from a
// cast, so the compiler can't catch a wrong parameter list or calling convention.
typedef BOOL(WINAPI* GetProductInfoFn)(DWORD, DWORD, DWORD, DWORD, PDWORD);
typedef void(WINAPI* GetNativeSystemInfoFn)(LPSYSTEM_INFO);
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, PBOOL);
typedef BOOL(WINAPI* Wow64DisableFn)(PVOID*);
typedef BOOL(WINAPI* Wow64RevertFn)(PVOID);
typedef BOOL(WINAPI* OpenProcessTokenFn)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI* LookupPrivilegeValueFn)(LPCSTR, LPCSTR, PLUID);
typedef BOOL(WINAPI* AdjustTokenPrivilegesFn)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD,
                                              PTOKEN_PRIVILEGES, PDWORD);
typedef BOOLEAN(WINAPI* SetSuspendStateFn)(BOOLEAN, BOOLEAN, BOOLEAN);

// A system function by name; the module is loaded when it is not yet there.
FARPROC LookUp(const char* module, const char* name) {
    // GetModuleHandleA takes no reference, while a module brought in by LoadLibraryA is never
    // released here, so the returned pointers stay valid. Null means that either the module or the
    // name is missing.
    HMODULE handle = GetModuleHandleA(module);
    if (handle == nullptr) {
        handle = LoadLibraryA(module);
    }
    return handle != nullptr ? GetProcAddress(handle, name) : nullptr;
}

template <class Fn>
Fn LookUpAs(const char* module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(LookUp(module, name)));
}

VersionRecord g_version;
bool g_versionFilled = false;

// Zeroes the record first, so whatever a system can't report reads as zero or false. If both
// version queries fail, the record stays entirely zero.
void FillVersionRecord(VersionRecord& v) {
    memset(&v, 0, sizeof v);
    OSVERSIONINFOEXA info;
    memset(&info, 0, sizeof info);
    // The size field tells GetVersionExA which structure it was given, so it has to be set before
    // each call, and again after the memset below.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        // Older systems know only the plain record; the extended fields
        // stay zero.
        memset(&info, 0, sizeof info);
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
            return;
        }
    }
    v.major = info.dwMajorVersion;
    v.minor = info.dwMinorVersion;
    v.build = info.dwBuildNumber;
    v.platform = info.dwPlatformId;
    memcpy(v.servicePack, info.szCSDVersion, sizeof v.servicePack);
    // The copy takes a fixed number of bytes, so the last one is forced to zero to guarantee a
    // terminated string.
    v.servicePack[sizeof v.servicePack - 1] = 0;
    v.servicePackMajor = info.wServicePackMajor;
    v.servicePackMinor = info.wServicePackMinor;
    v.suiteMask = info.wSuiteMask;
    v.productType = info.wProductType;
    if (v.major > 5) {
        GetProductInfoFn getProductInfo = LookUpAs<GetProductInfoFn>(kKernel32, kGetProductInfo);
        DWORD kind = 0;
        if (getProductInfo != nullptr &&
            getProductInfo(v.major, v.minor, v.servicePackMajor, v.servicePackMinor, &kind)) {
            v.productKind = kind;
        }
    }
    // A major version of 5 also covers Windows 2000, which lacks this function, so the null test
    // is still needed. The native variant is used because GetSystemInfo describes the emulated x86
    // processor to a 32-bit process under WOW64.
    if (v.major > 4) {
        GetNativeSystemInfoFn getNativeSystemInfo =
            LookUpAs<GetNativeSystemInfoFn>(kKernel32, kGetNativeSystemInfo);
        if (getNativeSystemInfo != nullptr) {
            SYSTEM_INFO system;
            memset(&system, 0, sizeof system);
            getNativeSystemInfo(&system);
            v.is64Bit = system.wProcessorArchitecture == kArchitectureIa64 ||
                        system.wProcessorArchitecture == kArchitectureAmd64;
        }
    }
    // GetSystemMetrics returns 0 for an index it doesn't know, so these flags come out false on
    // systems older than the metric.
    v.tabletPc = GetSystemMetrics(kMetricTabletPc) != 0;
    v.mediaCenter = GetSystemMetrics(kMetricMediaCenter) != 0;
    v.starter = GetSystemMetrics(kMetricStarter) != 0;
    v.serverR2 = GetSystemMetrics(kMetricServerR2) != 0;
}

bool ExitWindowsWith(UINT flags, DWORD reason) {
    // The result is ignored on purpose of flow: if the privilege can't be enabled, the outcome of
    // ExitWindowsEx decides.
    SetPrivilege(kShutdownPrivilege, true);
    BOOL done = ExitWindowsEx(flags, reason);
    // Saved at once, because lowering the privilege sets the last error itself and would hide why
    // ExitWindowsEx failed.
    DWORD error = GetLastError();
    SetPrivilege(kShutdownPrivilege, false);
    SetLastError(done ? ERROR_SUCCESS : error);
    return done != FALSE;
}

}  // namespace

const VersionRecord& SystemVersion() {
    if (!g_versionFilled) {
        FillVersionRecord(g_version);
        // Set even when the queries failed, so a zero record is kept and not retried.
        g_versionFilled = true;
    }
    return g_version;
}

// A null process means the current one. False also covers a system without the function and a
// failed query.
bool IsWow64(void* process) {
    IsWow64ProcessFn isWow64Process = LookUpAs<IsWow64ProcessFn>(kKernel32, kIsWow64Process);
    if (isWow64Process == nullptr) {
        return false;
    }
    BOOL wow64 = FALSE;
    HANDLE handle = process != nullptr ? static_cast<HANDLE>(process) : GetCurrentProcess();
    return isWow64Process(handle, &wow64) && wow64;
}

// Redirection is switched per thread, so the revert has to run on the same thread, with the value
// stored in oldValue.
bool DisableFsRedirection(void** oldValue) {
    Wow64DisableFn disable = LookUpAs<Wow64DisableFn>(kKernel32, kWow64Disable);
    if (disable == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return disable(oldValue) != FALSE;
}

bool RevertFsRedirection(void* oldValue) {
    Wow64RevertFn revert = LookUpAs<Wow64RevertFn>(kKernel32, kWow64Revert);
    if (revert == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return revert(oldValue) != FALSE;
}

// Changes one privilege in the token of the given process, or of the current one for null. The
// last error is set explicitly at the end, so callers can read it after either result.
bool SetPrivilege(const char* name, bool enable, void* process) {
    OpenProcessTokenFn openProcessToken =
        LookUpAs<OpenProcessTokenFn>(kAdvapi32, kOpenProcessToken);
    LookupPrivilegeValueFn lookupPrivilegeValue =
        LookUpAs<LookupPrivilegeValueFn>(kAdvapi32, kLookupPrivilegeValue);
    AdjustTokenPrivilegesFn adjustTokenPrivileges =
        LookUpAs<AdjustTokenPrivilegesFn>(kAdvapi32, kAdjustTokenPrivileges);
    if (openProcessToken == nullptr || lookupPrivilegeValue == nullptr ||
        adjustTokenPrivileges == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    HANDLE handle = process != nullptr ? static_cast<HANDLE>(process) : GetCurrentProcess();
    HANDLE token = nullptr;
    if (!openProcessToken(handle, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_PRIVILEGES privileges;
    memset(&privileges, 0, sizeof privileges);
    privileges.PrivilegeCount = 1;
    bool done = false;
    DWORD error = ERROR_SUCCESS;
    if (lookupPrivilegeValue(nullptr, name, &privileges.Privileges[0].Luid)) {
        privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        done = adjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) != FALSE;
        // The adjustment "succeeds" for a privilege the token doesn't hold;
        // only the last error tells.
        error = GetLastError();
        if (done && error == ERROR_NOT_ALL_ASSIGNED) {
            done = false;
        }
    } else {
        error = GetLastError();
    }
    // CloseHandle may change the last error, which is why the saved code is put back after it.
    CloseHandle(token);
    SetLastError(error);
    return done;
}

bool ShutdownSystem(int kind, uint32_t options, uint32_t reason) {
    // One of the two force flags is always present. A restart without kShutdownForce passes
    // EWX_REBOOT | 0x10 = 0x12; with it, 2 | 4 = 6.
    UINT force = (options & kShutdownForce) != 0 ? EWX_FORCE : kExitForceIfHung;
    switch (kind) {
    case kShutdownPowerDown:
        return ExitWindowsWith(EWX_SHUTDOWN | force, reason);
    case kShutdownPowerOff:
        return ExitWindowsWith(EWX_POWEROFF | force, reason);
    case kShutdownRestart:
        return ExitWindowsWith(EWX_REBOOT | force, reason);
    case kShutdownLogOff:
        return ExitWindowsWith(EWX_LOGOFF | force, reason);
    case kShutdownRestartApps:
        if (IsNt6OrLater(SystemVersion())) {
            return ExitWindowsWith(kExitRestartApps | force, reason);
        }
        // Before version 6 there is no restart of applications, so the request becomes a plain
        // reboot.
        return ExitWindowsWith(EWX_REBOOT | force, reason);
    case kShutdownSuspend:
    case kShutdownHibernate: {
        SetSuspendStateFn setSuspendState = LookUpAs<SetSuspendStateFn>(kPowrprof, kSetSuspendState);
        if (setSuspendState == nullptr) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return false;
        }
        BOOLEAN hibernate = kind == kShutdownHibernate;
        BOOLEAN forced = (options & kShutdownForce) != 0;
        // The final FALSE leaves wake events enabled. The reason code has no use on this path.
        return setSuspendState(hibernate, forced, FALSE) != FALSE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
}

String SysInfoErrorMessage(uint32_t error) {
    char* message = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own LocalAlloc block, hence the
    // cast of &message and the LocalFree below. IGNORE_INSERTS is needed because no arguments are
    // supplied for placeholders such as %1. An unknown code gives n = 0 and an empty string.
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<char*>(&message), 0, nullptr);
    String text;
    if (n > 0 && message != nullptr) {
        text.Assign(message, static_cast<int32_t>(n));
    }
    if (message != nullptr) {
        LocalFree(message);
    }
    return text;
}

String SysInfoTempPath() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    // On success n excludes the terminator; when the buffer is too small it is the size required.
    // A value of sizeof buffer or more therefore means nothing usable was written.
    if (n == 0 || n >= sizeof buffer) {
        return String();
    }
    return String(buffer, static_cast<int32_t>(n));
}

void SysInfoDefaultErrorBox(const char* text, const char* caption) {
    MessageBoxA(nullptr, text, caption, MB_ICONERROR);
}

String WindowsFolder() {
    char buffer[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return String();
    }
    return String(buffer, static_cast<int32_t>(n));
}

bool ExpandEnvironment(String& text) {
    String expanded;
    char* buffer = expanded.SetLength(static_cast<int32_t>(kExpandCapacity));
    // Expands into a separate buffer, since source and destination may not overlap, and text keeps
    // its old value on failure. A result larger than the buffer returns the size needed, above
    // kExpandCapacity. For "ab", n is 3 and the length assigned is 2.
    DWORD n = ExpandEnvironmentStringsA(text.Text(), buffer, kExpandCapacity);
    if (n == 0 || n > kExpandCapacity) {
        return false;
    }
    // The count includes the terminator.
    text.Assign(buffer, static_cast<int32_t>(n) - 1);
    return true;
}
