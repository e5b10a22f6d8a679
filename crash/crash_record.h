// The crash record that the unhandled-exception filter fills for the crash
// callback, the loaded-module entries a report lists, and the exception
// names. Portable: the Win32 filter fills the record, everything else only
// reads it.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "core/nr_vector.h"

// The CPU registers of the faulting thread, in report order.
struct CrashRegisters {
    uint32_t flags;
    uint32_t eax, ebx, ecx, edx, edi, esi, eip, ebp, esp;
    uint32_t cs, ds, es, fs, gs, ss;
};

// Exception codes the report treats specially.
const uint32_t kCodeAccessViolation = 0xC0000005u;
const uint32_t kCodeStackOverflow = 0xC00000FDu;

struct CrashRecord {
    uint32_t code = 0;
    uint32_t address = 0;
    // For an access violation with two parameters: the address accessed.
    uint32_t accessedAddress = 0;
    // Reserved for a report that carries a message instead of an exception.
    String text;
    bool continuable = true;
    // For an access violation with a parameter: the access was a write.
    bool write = false;
    CrashRegisters registers = {};
    // The thread that faulted (the report may be built on another one).
    uint32_t threadId = 0;
};

// The filter's answers to the system (the EXCEPTION_* values).
const int kCrashContinueSearch = 0;   // the system's own crash handling follows
const int kCrashExecuteHandler = 1;   // the process ends without it

// The application's crash callback: gets the record, returns the filter's
// answer.
typedef int (*CrashCallback)(const CrashRecord& record);

// The exception's name from the fixed table; null for a code without one.
const char* ExceptionName(uint32_t code);

// Codes the filter never reports (debugger events, a noncontinuable
// exception, a C++ exception on its way to its handler).
bool IsPassThroughCode(uint32_t code);

// One loaded module of the process.
struct ProcessModule {
    String path;  // full path
    String name;  // file name only
    uint32_t base = 0;
    uint32_t size = 0;

    // True when the address lies in base .. base + size - 1.
    bool Holds(uint32_t address) const;
};

// Ascending base addresses.
void SortModulesByBase(Vector<ProcessModule>& modules);
// The first module whose range holds the address; null when none does.
const ProcessModule* ModuleAt(const Vector<ProcessModule>& modules, uint32_t address);
