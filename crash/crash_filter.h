// The process's unhandled-exception filter. InstallCrashFilter stores the
// application's crash callback and makes the filter the system's; when an
// exception reaches it, the filter copies code, address and registers into
// the crash record and calls the callback, whose answer tells the system
// how the process ends. One report at a time: an exception while a report
// is being made (inside the callback, or on another thread) is passed on to
// the system's own handling. A stack overflow is reported on a thread of
// its own, since the overflowed stack has no room left for a report.
// Win32 only.
#pragma once

#include <stdint.h>

#include "crash/crash_record.h"

void InstallCrashFilter(CrashCallback callback);

// The filter itself (EXCEPTION_POINTERS*), for tests that hand it an
// exception directly; the answer is an EXCEPTION_* value.
long CrashFilter(void* exceptionPointers);

// The thread that ran the program's start-up.
uint32_t MainThreadId();

// The record of the last exception that reached the callback.
const CrashRecord& TheCrashRecord();
