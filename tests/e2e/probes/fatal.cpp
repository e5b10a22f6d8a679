// Probe program for the fatal-error road: raises a fatal error in the way
// its argument names, so that tests can watch the boxes and the exit code.
#include <stdlib.h>
#include <string.h>

#include "core/nr_fatal.h"
#include "core/nr_memory.h"

namespace {

void HookThatReturns(const char* text) { (void)text; }

// Shows the box, then fails again while the first report is running.
void HookThatFailsAgain(const char* text) {
    DefaultFatalDisplay(text);
    Fatal("second fatal error from inside the display hook");
}

}  // namespace

int main(int argc, char** argv) {
    SetApplicationName("Fatal Probe");
    const char* mode = argc > 1 ? argv[1] : "";
    if (!strcmp(mode, "internal")) InternalFatal("nr_core", 17303);
    if (!strcmp(mode, "hook-returns")) {
        SetFatalDisplayHook(HookThatReturns);
        Fatal("nobody shows this");
    }
    if (!strcmp(mode, "reentrant")) {
        SetFatalDisplayHook(HookThatFailsAgain);
        Fatal("first fatal error");
    }
    if (!strcmp(mode, "out-of-memory")) {
        void* p = MemAlloc(0x7FFFFFF0u);
        return p ? 3 : 4;
    }
    return 2;
}
