// System information: the version record of the running Windows, the OS
// family bit and the OS name (both computed from a version record, so every
// system can be named, not only the one running), the 64-bit and WOW64
// tests, file-system redirection, token privileges, shutdown and restart,
// the system's text for an error number, the Windows and temporary folders
// and environment expansion. Functions that old Windows versions lack are
// looked up by name at run time and answer "no" when missing.
// Also here: the error-box seam through which the library shows its own
// error boxes ("Registry Error", "Unable to create process").
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Suite-mask bits of the version record (the VER_SUITE_* values).
const uint16_t kSuiteEnterprise = 0x2;
const uint16_t kSuiteEmbedded = 0x40;
const uint16_t kSuiteDatacenter = 0x80;
const uint16_t kSuitePersonal = 0x200;
const uint16_t kSuiteBlade = 0x400;
const uint16_t kSuiteStorageServer = 0x2000;
const uint16_t kSuiteComputeServer = 0x4000;

// Product types of the version record.
const uint8_t kProductWorkstation = 1;
const uint8_t kProductDomainController = 2;
const uint8_t kProductServer = 3;

// Platform ids of the version record.
const uint32_t kPlatformWin32s = 0;
const uint32_t kPlatformWindows9x = 1;
const uint32_t kPlatformNt = 2;

// What the installer knows about the running Windows. Filled once per
// process from the extended version information (the plain one when that
// fails; the extended fields then stay 0), the product kind and the native
// processor architecture.
struct VersionRecord {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platform;
    char servicePack[128];
    uint16_t servicePackMajor;
    uint16_t servicePackMinor;
    uint16_t suiteMask;
    uint8_t productType;
    // GetProductInfo's value for NT 6 and later, else 0.
    uint32_t productKind;
    // Itanium or x64 processor architecture.
    bool is64Bit;
    // System metrics that the XP and Server 2003 names consult.
    bool mediaCenter;
    bool starter;
    bool tabletPc;
    bool serverR2;
};

// The record of the running system (computed on first use, then kept).
// The native build reports an all-zero record.
const VersionRecord& SystemVersion();

bool IsWorkstation(const VersionRecord& v);
bool HasSuite(const VersionRecord& v, uint16_t suiteBit);
bool IsNt5OrLater(const VersionRecord& v);
bool IsNt6OrLater(const VersionRecord& v);
bool IsWindows7Workstation(const VersionRecord& v);

// OS family bits, one per system (the install script's exclusion mask).
const uint32_t kOsOther = 1;
const uint32_t kOsWin32s = 2;
const uint32_t kOsWin95 = 4;
const uint32_t kOsWin98 = 8;
const uint32_t kOsWinMe = 16;
const uint32_t kOsNt3 = 32;
const uint32_t kOsNt4 = 64;
const uint32_t kOsWin2000 = 128;
const uint32_t kOsWinXp = 256;
const uint32_t kOsServer2003 = 512;
const uint32_t kOsVista = 1024;
const uint32_t kOsServer2008 = 2048;
const uint32_t kOsWin7 = 4096;
const uint32_t kOsWin8 = 8192;
const uint32_t kOsServer2012 = 16384;

uint32_t OsFamilyBit(const VersionRecord& v);
uint32_t OsFamilyBit();

// OS name options.
const uint32_t kOsNameNoServicePack = 0x1;
const uint32_t kOsNameShort = 0x2;  // no edition words

// "Windows ..." for the record: version name, edition, " x64", service pack.
String OsName(const VersionRecord& v, uint32_t options);
String OsName(uint32_t options);

// Edition words for a GetProductInfo value (" Ultimate", ...); empty text
// for an unlisted value.
const char* ProductKindEdition(uint32_t productKind);

bool Is64BitSystem();
// "64" or "32" after Is64BitSystem.
const char* BitWidthText();

// IsWow64Process for a process handle (null: the current process); false
// when the function is missing.
bool IsWow64(void* process = nullptr);

// Switches the file-system redirection of this thread off, keeping the old
// value for the revert; false (ERROR_CALL_NOT_IMPLEMENTED) when missing.
bool DisableFsRedirection(void** oldValue);
bool RevertFsRedirection(void* oldValue);

// Enables or disables a named privilege ("SeShutdownPrivilege", ...) in the
// token of a process (null: the current process). False with
// ERROR_CALL_NOT_IMPLEMENTED when the security functions are missing, and
// false with ERROR_NOT_ALL_ASSIGNED when the token lacks the privilege.
bool SetPrivilege(const char* name, bool enable, void* process = nullptr);

// Shutdown kinds.
const int kShutdownPowerDown = 0;   // shut down
const int kShutdownPowerOff = 1;
const int kShutdownRestart = 2;
const int kShutdownLogOff = 3;
const int kShutdownSuspend = 4;
const int kShutdownHibernate = 5;
const int kShutdownRestartApps = 6;  // restart with registered programs (NT 6+)

// Shutdown options.
const uint32_t kShutdownForce = 0x1;

// Reason of the installer's restart: planned, application installation.
const uint32_t kShutdownReasonInstallation = 0x80040002u;

bool ShutdownSystem(int kind, uint32_t options, uint32_t reason);

// The number the library uses as "unknown error" (text "Unknown").
const uint32_t kUnknownErrorCode = 1124;

// The system's text for a Win32 error number in the user's default
// language, trailing white space removed: empty for 0 and for numbers the
// system has no text for, "Unknown" for 1124.
String SystemErrorText(uint32_t error);

// GetWindowsDirectoryA (at most 260 characters); empty on failure.
String WindowsFolder();
// GetTempPathA, "c:\\temp" when empty, always ending in a backslash.
String TempFolder();

// Replaces %NAME% references by the environment's values (at most 31999
// characters). On failure the text stays as it was and the result is false.
bool ExpandEnvironment(String& text);

// The library's own error boxes (no owner window, error icon) go through
// this function so that a test can capture them; the default shows a
// message box (native build: writes to standard error).
typedef void (*ErrorBoxFunction)(const char* text, const char* caption);
// Installs a function (null restores the default); returns the previous one.
ErrorBoxFunction SetErrorBoxFunction(ErrorBoxFunction function);
void ShowErrorBox(const char* text, const char* caption);

// --- Platform layer beneath the portable functions above ---
// (nr_sysinfo_win32.cpp for Windows, nr_sysinfo_posix.cpp natively.)
// The system's message for an error number, untrimmed; empty when none.
String SysInfoErrorMessage(uint32_t error);
// The system's temporary folder as reported (may be empty).
String SysInfoTempPath();
// The default error box.
void SysInfoDefaultErrorBox(const char* text, const char* caption);
