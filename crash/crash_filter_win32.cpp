// The unhandled-exception filter, its busy flag and the report thread of a
// stack overflow.
#include "crash/crash_filter.h"

#include <windows.h>

namespace {

CrashCallback g_callback = nullptr;
// Set while a report is being made; taken atomically so that two threads
// faulting at once cannot both report.
volatile LONG g_busy = 0;
int g_lastResult = kCrashContinueSearch;
CrashRecord g_record;
// Static initialisation runs on the thread that starts the program.
const DWORD g_mainThreadId = GetCurrentThreadId();

// The report of a stack overflow runs on a thread with a stack of its own.
const DWORD kReportThreadStack = 1u << 20;
const DWORD kStackIsReservation = 0x10000;  // STACK_SIZE_PARAM_IS_A_RESERVATION

void FillRecord(const EXCEPTION_RECORD& exception, const CONTEXT* context) {
    CrashRecord& record = g_record;
    record.code = exception.ExceptionCode;
    record.address = reinterpret_cast<uint32_t>(exception.ExceptionAddress);
    bool accessViolation = exception.ExceptionCode == kCodeAccessViolation;
    record.accessedAddress = accessViolation && exception.NumberParameters >= 2
                                 ? static_cast<uint32_t>(exception.ExceptionInformation[1])
                                 : 0;
    record.continuable = (exception.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
    record.write = accessViolation && exception.NumberParameters >= 1 && exception.ExceptionInformation[0] == 1;
    CrashRegisters& r = record.registers;
    r = CrashRegisters();
    if (context) {
        r.flags = context->EFlags;
        r.eax = context->Eax;
        r.ebx = context->Ebx;
        r.ecx = context->Ecx;
        r.edx = context->Edx;
        r.edi = context->Edi;
        r.esi = context->Esi;
        r.eip = context->Eip;
        r.ebp = context->Ebp;
        r.esp = context->Esp;
        r.cs = context->SegCs;
        r.ds = context->SegDs;
        r.es = context->SegEs;
        r.fs = context->SegFs;
        r.gs = context->SegGs;
        r.ss = context->SegSs;
    }
    record.threadId = GetCurrentThreadId();
}

DWORD WINAPI ReportThread(void* unused) {
    (void)unused;
    g_lastResult = g_callback(g_record);
    return 0;
}

// The callback's answer. After a stack overflow the faulting thread only
// starts the report thread and waits for it; should no thread be had, the
// callback runs here and a second overflow ends the process.
int RunCallback(bool stackOverflow) {
    if (stackOverflow) {
        HANDLE thread = CreateThread(nullptr, kReportThreadStack, ReportThread, nullptr, kStackIsReservation, nullptr);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
            return g_lastResult;
        }
    }
    return g_callback(g_record);
}

LONG WINAPI SystemFilter(EXCEPTION_POINTERS* pointers) { return CrashFilter(pointers); }

}  // namespace

long CrashFilter(void* exceptionPointers) {
    EXCEPTION_POINTERS* pointers = static_cast<EXCEPTION_POINTERS*>(exceptionPointers);
    if (!pointers || !pointers->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& exception = *pointers->ExceptionRecord;
    if (IsPassThroughCode(exception.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    if (!g_callback || InterlockedExchange(&g_busy, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;
    FillRecord(exception, pointers->ContextRecord);
    g_lastResult = kCrashContinueSearch;
    int result = RunCallback(exception.ExceptionCode == kCodeStackOverflow);
    g_lastResult = result;
    InterlockedExchange(&g_busy, 0);
    return result;
}

void InstallCrashFilter(CrashCallback callback) {
    g_callback = callback;
    SetUnhandledExceptionFilter(SystemFilter);
}

uint32_t MainThreadId() { return g_mainThreadId; }

const CrashRecord& TheCrashRecord() { return g_record; }
