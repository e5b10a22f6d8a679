// Fatal errors and memory exhaustion: the one road for unrecoverable
// conditions. Fatal formats a text, runs the fatal callbacks, hands the text
// to the display hook and ends the process with exit code 1. The
// out-of-memory handler first asks memory-release participants to free
// memory, and only then reports. Library start-up (static initialisation)
// installs the handler and looks up the system's wide-character case
// functions.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// printf-style checking of format arguments. On Windows the library formats
// with mingw's C99 printf, so the GNU conversions are the ones to check.
#if defined(_WIN32)
#define NR_PRINTF_FORMAT(fmt, first) __attribute__((format(gnu_printf, fmt, first)))
#else
#define NR_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#endif

// Formats printf-style into buffer with the library's C runtime conversions;
// the result is always terminated and at most capacity - 1 bytes long.
// Returns the length the whole text needs (may exceed capacity - 1), or -1
// on a format error.
int FormatText(char* buffer, int capacity, const char* fmt, va_list args);

// Size of Fatal's formatting buffer (the text is at most one byte less).
const int kFatalTextCapacity = 4096;

// Formats the text printf-style and reports it as a fatal error.
[[noreturn]] void Fatal(const char* fmt, ...) NR_PRINTF_FORMAT(1, 2);

// Fatal with "Internal Fatal Error\r\nModule: %s\r\nLine: %d". The module is
// "nr_core" for the core library and "nr_thread" for its threading layer.
[[noreturn]] void InternalFatal(const char* module, int line);

// Reports an already formatted text: callbacks, display hook, exit code 1.
// A report raised while one is in progress exits at once without a second.
[[noreturn]] void ReportFatal(const char* text);

// Display hook: shows the fatal text (and may end the process itself).
typedef void (*FatalDisplayHook)(const char* text);

// Replaces the display hook; null means no display at all.
void SetFatalDisplayHook(FatalDisplayHook hook);

// The library's default hook: a task-modal error box (Windows) or the text
// on standard error (native).
void DefaultFatalDisplay(const char* text);

// Fatal callback: runs during a fatal report, most recently added first.
typedef void (*FatalCallback)(const char* text);

// Adds a callback; returns false when the callback table is full.
bool AddFatalCallback(FatalCallback callback);

// Application display name (default caption and crash reports). The text is
// copied; at most 255 bytes are kept.
void SetApplicationName(const char* name);
const char* ApplicationName();

// Advice line of the out-of-memory report (default "Make sure the hard drive
// is not full."). The text is copied; at most 511 bytes are kept.
void SetOutOfMemoryAdvice(const char* advice);
const char* OutOfMemoryAdvice();

// True once the out-of-memory handler has run in this process.
bool OutOfMemoryOccurred();

// Called after an allocation of `requested` bytes failed. Returns true when a
// participant released memory and the allocation should be tried again;
// otherwise reports the out-of-memory text as a fatal error.
bool HandleOutOfMemory(size_t requested);

// Writes the out-of-memory report for `requested` bytes into buffer (at most
// capacity - 1 bytes, always terminated) and returns its length. The stack
// dump starts at the two marker words pushed by this function.
int FormatOutOfMemoryReport(char* buffer, int capacity, size_t requested);

// An object that can give memory back when an allocation fails. It takes
// part from construction to destruction. ReleaseMemory returns true when it
// freed something.
class MemoryReleaseParticipant {
public:
    MemoryReleaseParticipant();
    virtual ~MemoryReleaseParticipant();
    virtual bool ReleaseMemory() = 0;

    MemoryReleaseParticipant(const MemoryReleaseParticipant&) = delete;
    MemoryReleaseParticipant& operator=(const MemoryReleaseParticipant&) = delete;

private:
    friend bool HandleOutOfMemory(size_t requested);
    MemoryReleaseParticipant* previous_;
    MemoryReleaseParticipant* next_;
};

// The system's wide-character case functions, looked up by name in the
// user-interface library at start-up. Each may be null (older systems, and
// always in the native build). Callers cast to the Win32 signatures:
// BOOL (WINAPI*)(WCHAR) for the IsChar* tests, LPWSTR (WINAPI*)(LPWSTR) for
// CharLowerW and CharUpperW.
struct WideCaseFunctions {
    void* isCharLowerW;
    void* isCharUpperW;
    void* isCharAlphaW;
    void* charLowerW;
    void* charUpperW;
};
const WideCaseFunctions& SystemWideCaseFunctions();
