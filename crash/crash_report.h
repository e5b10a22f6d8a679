// The crash report text: a description of the exception, the machine, the
// loaded modules and the call stack for the maker's support staff. This
// part is portable: what the report says about the process and the system
// comes in a CrashReportFacts, and the call stack is walked through a
// CallStackMemory that reads the process's memory and names its symbols.
// The Win32 side (crash_system.h) gathers the facts and walks the real
// stack.
#pragma once

#include <stdint.h>

#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "crash/crash_record.h"

struct CrashReportFacts {
    String applicationName;
    String applicationVersion;   // the installer sets none
    // The loaded modules by ascending base; modulesKnown is false when no
    // list could be made (no "Module:" lines and no module section then).
    bool modulesKnown = false;
    Vector<ProcessModule> modules;
    uint32_t threadId = 0;
    uint32_t mainThreadId = 0;
    // The process times, when the system could tell them.
    bool timesKnown = false;
    int64_t secondsSinceStart = 0;
    int64_t kernelMilliseconds = 0;
    int64_t userMilliseconds = 0;
    String osName;
    String browserVersion;       // empty when the browser is not installed
    String languageName;
    uint32_t localeId = 0;
    uint32_t codePage = 0;
    bool outOfMemoryOccurred = false;
};

// Writes the report up to and including the "Call Stack:" line; the frames
// follow (WriteCallStackFrames). False when the stream refused a write.
bool WriteCrashReportHead(const CrashRecord& record, const CrashReportFacts& facts, OutputStream& out);

// What a stack walk needs from the process.
class CallStackMemory {
public:
    virtual ~CallStackMemory() {}
    // The two 32-bit words at `address`; false when they can't be read.
    virtual bool ReadFrame(uint32_t address, uint32_t words[2]) = 0;
    // The symbol at an instruction address: its name bytes (room for at
    // most kSymbolNameCapacity, need not be terminated) and the length the
    // symbol states. False when there is none or its name is unreadable.
    virtual bool Symbol(uint32_t address, const char** name, uint32_t* statedLength) = 0;
};

const uint32_t kSymbolNameCapacity = 2000;
const int kMaxCallStackFrames = 128;

// A symbol's name as the report shows it: at most the capacity, at most
// the stated length, at most up to the first zero byte.
String SymbolNameText(const char* name, uint32_t statedLength);

// The call stack through EBP frames from the frame pointer and instruction
// address: one line per frame (frame pointer, instruction address, the
// upper-cased name of the module holding the address and the symbol), at
// most 128 frames, while the address is not 0 and the frame pointer is a
// multiple of 4; an unreadable frame ends the walk after its line.
// `ownModuleName` is the program's own file name, upper-cased.
void WriteCallStackFrames(uint32_t framePointer, uint32_t instructionAddress,
                          const Vector<ProcessModule>& modules, const String& ownModuleName,
                          CallStackMemory& memory, OutputStream& out);
