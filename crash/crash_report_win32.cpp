// The facts a crash report tells about the running process and system, and
// the whole report.
#include <windows.h>

#include "core/nr_fatal.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "crash/crash_filter.h"
#include "crash/crash_system.h"
#include "crash/crash_texts.h"

namespace {

// A function of a loaded library by name; null when it is missing.
template <class Function>
Function Lookup(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

typedef BOOL(WINAPI* GetProcessTimesFunction)(HANDLE, FILETIME*, FILETIME*, FILETIME*, FILETIME*);

const int64_t kTicksPerSecond = 10000000;
const int64_t kTicksPerMillisecond = 10000;
const int kLanguageNameCapacity = 256;

int64_t Ticks(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

void ReadProcessTimes(CrashReportFacts& facts) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    GetProcessTimesFunction getTimes =
        kernel ? Lookup<GetProcessTimesFunction>(kernel, "GetProcessTimes") : nullptr;
    FILETIME created, exited, kernelTime, userTime;
    if (!getTimes || !getTimes(GetCurrentProcess(), &created, &exited, &kernelTime, &userTime)) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    facts.timesKnown = true;
    facts.secondsSinceStart = (Ticks(now) - Ticks(created)) / kTicksPerSecond;
    facts.kernelMilliseconds = Ticks(kernelTime) / kTicksPerMillisecond;
    facts.userMilliseconds = Ticks(userTime) / kTicksPerMillisecond;
}

}  // namespace

void GatherCrashReportFacts(const CrashRecord& record, CrashReportFacts& facts) {
    facts.applicationName = ApplicationName();
    facts.applicationVersion.Clear();
    facts.modulesKnown = ListModules(facts.modules);
    facts.threadId = record.threadId ? record.threadId : GetCurrentThreadId();
    facts.mainThreadId = MainThreadId();
    ReadProcessTimes(facts);
    facts.osName = OsName(0);
    facts.browserVersion = RegistryKey::ReadAt(HKEY_LOCAL_MACHINE, kBrowserVersionKey, "", kRegOpenOnly);
    char language[kLanguageNameCapacity] = {};
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, language, sizeof language)) language[0] = '\0';
    facts.languageName = language;
    facts.localeId = GetUserDefaultLCID();
    facts.codePage = GetACP();
    facts.outOfMemoryOccurred = OutOfMemoryOccurred();
}

void BuildCrashReport(const CrashRecord& record, OutputStream& out) {
    CrashReportFacts facts;
    GatherCrashReportFacts(record, facts);
    WriteCrashReportHead(record, facts, out);
    WriteCallStackWith(facts.modules, record.registers.ebp, record.registers.eip, out);
}
