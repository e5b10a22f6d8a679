// Fatal-error road, out-of-memory handler and library start-up.
#include "core/nr_fatal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

// Fixed texts of this module.
static const char kInternalFatalFormat[] = "Internal Fatal Error\r\nModule: %s\r\nLine: %d";
static const char kOutOfMemoryTitle[] = "Out Of Memory";
// The arguments follow the order title, advice, size and size again; the size is passed twice
// because it is printed in decimal and in hexadecimal.
static const char kOutOfMemoryFormat[] =
    "%s.\r\nAdvice: %s\r\nRequested size = %u (0x%08X)\r\n\r\nStack contents:";
static const char kDefaultOutOfMemoryAdvice[] = "Make sure the hard drive is not full.";

namespace {

const int kMaxFatalCallbacks = 100;
const int kApplicationNameCapacity = 256;
const int kAdviceCapacity = 512;
const int kOutOfMemoryReportCapacity = 2048;
// This limits handler calls over the whole life of the process, not per allocation:
// g_releaseAttempts is never reset, and calls that succeeded count too.
const unsigned kMaxReleaseAttempts = 50000;
const uint32_t kStackMarker1 = 0x11223344;
const uint32_t kStackMarker2 = 0x55667788;
const int kStackDumpWords = 80;
const int kStackDumpWordsPerLine = 8;

// Set by the first fatal report and never cleared, since that report ends the process.
volatile int g_fatalInProgress = 0;
FatalCallback g_fatalCallbacks[kMaxFatalCallbacks];
int g_fatalCallbackCount = 0;
FatalDisplayHook g_displayHook = &DefaultFatalDisplay;
char g_applicationName[kApplicationNameCapacity] = "";
char g_outOfMemoryAdvice[kAdviceCapacity] = "";
bool g_outOfMemoryOccurred = false;
unsigned g_releaseAttempts = 0;
// Head of a doubly linked list threaded through the participants themselves, so joining or leaving
// needs no allocation while memory is short.
MemoryReleaseParticipant* g_participants = nullptr;
WideCaseFunctions g_wideCaseFunctions = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Copies at most capacity - 1 bytes and always terminates; null counts as an empty text. The
// capacity must be at least 1, and source and target must not overlap because memcpy does the
// copying.
void CopyBounded(char* target, int capacity, const char* source) {
    if (source == nullptr) source = "";
    size_t n = strlen(source);
    if (n > static_cast<size_t>(capacity - 1)) n = static_cast<size_t>(capacity - 1);
    memcpy(target, source, n);
    target[n] = 0;
}

// Allocations that bypass MemAlloc (aligned operator new, the C++ runtime's
// own) reach the handler this way; the requested size is unknown there.
void NewHandler() {
    // Returning from a new-handler makes operator new try again, which fits HandleOutOfMemory: it
    // returns only after a participant released something, and otherwise ends the process.
    HandleOutOfMemory(0);
}

}  // namespace

// Platform parts (nr_fatal_win32.cpp / nr_fatal_posix.cpp).
void LookUpWideCaseFunctions(WideCaseFunctions& functions);

namespace {

struct LibraryStartUp {
    LibraryStartUp() {
        // From here on a failing operator new asks the participants before it gives up. The
        // globals used on that path have constant initial values, so they are valid before any
        // constructor runs.
        std::set_new_handler(&NewHandler);
        CopyBounded(g_outOfMemoryAdvice, kAdviceCapacity, kDefaultOutOfMemoryAdvice);
        LookUpWideCaseFunctions(g_wideCaseFunctions);
    }
};

// Runs before the application's own static objects.
LibraryStartUp g_libraryStartUp __attribute__((init_priority(101)));

}  // namespace

int FormatText(char* buffer, int capacity, const char* fmt, va_list args) {
    if (buffer == nullptr || capacity <= 0) return -1;
#if defined(_WIN32)
    // mingw's C99 printf: terminates on truncation and returns the full
    // length, unlike the system runtime's _vsnprintf.
    int n = __mingw_vsnprintf(buffer, static_cast<size_t>(capacity), fmt, args);
#else
    int n = vsnprintf(buffer, static_cast<size_t>(capacity), fmt, args);
#endif
    // With capacity 8 and the text "0123456789" the buffer holds "0123456" and the result is 10,
    // so a caller detects truncation by a result of at least the capacity.
    buffer[capacity - 1] = 0;
    if (n < 0) buffer[0] = 0;
    return n;
}

void ReportFatal(const char* text) {
    if (text == nullptr) text = "";
    // The atomic exchange returns the old value, so exactly one caller sees 0 and does the
    // reporting. A callback or display hook that fails fatally finds 1 here and goes straight to
    // exit.
    if (__sync_lock_test_and_set(&g_fatalInProgress, 1) == 0) {
        // Most recently added first; at most the table's worth of callbacks.
        int taken = 0;
        while (g_fatalCallbackCount > 0 && taken < kMaxFatalCallbacks) {
            // The entry is removed before the call, so a callback runs once, and one that it adds
            // is taken next. The taken counter keeps callbacks that keep adding others from
            // looping forever.
            FatalCallback callback = g_fatalCallbacks[--g_fatalCallbackCount];
            ++taken;
            if (callback != nullptr) callback(text);
        }
        if (g_displayHook != nullptr) g_displayHook(text);
    }
    exit(1);
    __builtin_trap();
}

void Fatal(const char* fmt, ...) {
    char text[kFatalTextCapacity];
    va_list args;
    va_start(args, fmt);
    // The text is built on the stack, so this step needs no buffer from the heap; anything beyond
    // 4095 bytes is cut, and a format error leaves an empty text.
    FormatText(text, kFatalTextCapacity, fmt, args);
    va_end(args);
    ReportFatal(text);
}

void InternalFatal(const char* module, int line) {
    Fatal(kInternalFatalFormat, module != nullptr ? module : "", line);
}

void SetFatalDisplayHook(FatalDisplayHook hook) {
    g_displayHook = hook;
}

bool AddFatalCallback(FatalCallback callback) {
    // Null is refused as well as a full table. Duplicates are not detected: a callback added twice
    // runs twice.
    if (callback == nullptr || g_fatalCallbackCount >= kMaxFatalCallbacks) return false;
    g_fatalCallbacks[g_fatalCallbackCount++] = callback;
    return true;
}

void SetApplicationName(const char* name) {
    CopyBounded(g_applicationName, kApplicationNameCapacity, name);
}

const char* ApplicationName() {
    return g_applicationName;
}

void SetOutOfMemoryAdvice(const char* advice) {
    CopyBounded(g_outOfMemoryAdvice, kAdviceCapacity, advice);
}

const char* OutOfMemoryAdvice() {
    return g_outOfMemoryAdvice;
}

bool OutOfMemoryOccurred() {
    return g_outOfMemoryOccurred;
}

static int AppendText(char* buffer, int capacity, int length, const char* fmt, ...)
    NR_PRINTF_FORMAT(4, 5);

// Appends at offset length and returns the new length, clamped to capacity - 1. With capacity 2048
// and length 2040, a 9-byte piece gives 2049, which becomes 2047; further calls then change
// nothing. A format error keeps the old length.
static int AppendText(char* buffer, int capacity, int length, const char* fmt, ...) {
    if (length < 0 || length >= capacity - 1) return length;
    va_list args;
    va_start(args, fmt);
    int n = FormatText(buffer + length, capacity - length, fmt, args);
    va_end(args);
    if (n < 0) return length;
    length += n;
    return length < capacity - 1 ? length : capacity - 1;
}

// The dump deliberately reads the caller's stack past the marker words, so
// the address checker must not instrument it.
__attribute__((noinline, no_sanitize_address))
int FormatOutOfMemoryReport(char* buffer, int capacity, size_t requested) {
    if (buffer == nullptr || capacity <= 0) return 0;
    buffer[0] = 0;
    unsigned size = static_cast<unsigned>(requested);
    int length = AppendText(buffer, capacity, 0, kOutOfMemoryFormat, kOutOfMemoryTitle,
                            g_outOfMemoryAdvice, size, size);
    // Volatile forces both words to be really stored in this frame, so the dump begins with
    // 11223344 55667788 and its start can be recognised.
    volatile uint32_t markers[2];
    markers[0] = kStackMarker1;
    markers[1] = kStackMarker2;
    // From the first marker toward older frames (higher addresses).
    uintptr_t address = reinterpret_cast<uintptr_t>(&markers[0]);
    for (int i = 0; i < kStackDumpWords; ++i) {
        const volatile uint32_t* word =
            reinterpret_cast<const volatile uint32_t*>(address + static_cast<uintptr_t>(i) * 4);
        uint32_t value = *word;
        length = AppendText(buffer, capacity, length, "%s%08X",
                            i % kStackDumpWordsPerLine == 0 ? "\r" : " ",
                            static_cast<unsigned>(value));
    }
    return length;
}

bool HandleOutOfMemory(size_t requested) {
    g_outOfMemoryOccurred = true;
    ++g_releaseAttempts;
    if (g_releaseAttempts <= kMaxReleaseAttempts) {
        bool released = false;
        // Every participant is asked, even after one has released memory. The newest comes first
        // because the constructor links at the head.
        MemoryReleaseParticipant* participant = g_participants;
        while (participant != nullptr) {
            // A participant may leave the set while it releases.
            MemoryReleaseParticipant* next = participant->next_;
            if (participant->ReleaseMemory()) released = true;
            participant = next;
        }
        if (released) return true;
    }
    char report[kOutOfMemoryReportCapacity];
    FormatOutOfMemoryReport(report, kOutOfMemoryReportCapacity, requested);
    // The report goes to ReportFatal rather than Fatal because it is finished text: a percent sign
    // in the advice must not be taken as a conversion.
    ReportFatal(report);
}

MemoryReleaseParticipant::MemoryReleaseParticipant() : previous_(nullptr), next_(g_participants) {
    if (g_participants != nullptr) g_participants->previous_ = this;
    g_participants = this;
}

MemoryReleaseParticipant::~MemoryReleaseParticipant() {
    // Without a predecessor the object is the head, so the head moves on to its successor. Both
    // neighbours are relinked, which lets participants be destroyed in any order.
    if (previous_ != nullptr) {
        previous_->next_ = next_;
    } else if (g_participants == this) {
        g_participants = next_;
    }
    if (next_ != nullptr) next_->previous_ = previous_;
    previous_ = next_ = nullptr;
}

const WideCaseFunctions& SystemWideCaseFunctions() {
    return g_wideCaseFunctions;
}
