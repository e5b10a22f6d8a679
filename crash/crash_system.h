// The crash report of the running process: the list of its loaded modules
// (tool help, else psapi, both looked up at run time), its call stack
// through EBP frames with the symbols the system's debug-help library
// (DBGHELP.DLL, loaded at run time) gives, and the whole report text from a
// crash record. Every optional library or function may be missing; its part
// of the report is then left out. Win32 only.
#pragma once

#include <stdint.h>

#include "core/nr_stream.h"
#include "core/nr_vector.h"
#include "crash/crash_record.h"
#include "crash/crash_report.h"

// Fills the vector, sorted by base address; true when at least one module
// was found. An exception during the listing ends it with false.
bool ListModules(Vector<ProcessModule>& modules);

// The call stack from a frame pointer and instruction address of this
// process (lists the modules itself). An exception during the walk ends it
// quietly.
void WriteCallStack(uint32_t framePointer, uint32_t instructionAddress, OutputStream& out);

// The call stack with a module list already made.
void WriteCallStackWith(const Vector<ProcessModule>& modules, uint32_t framePointer,
                        uint32_t instructionAddress, OutputStream& out);

// What the report says about this process and system.
void GatherCrashReportFacts(const CrashRecord& record, CrashReportFacts& facts);

// The whole report: the facts (the module list made once at the start),
// then the call stack from the record's EBP and EIP.
void BuildCrashReport(const CrashRecord& record, OutputStream& out);

// The running program's file name (the last part of its path).
String ProgramFileName();
