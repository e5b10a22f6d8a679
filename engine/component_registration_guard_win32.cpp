// Catching a processor exception raised inside a component's own code
// (a DllRegisterServer, a type library loader, a driver installer), so
// that the registration is logged as crashed and the installation goes on.
//
// The guard takes the place of the process's unhandled-exception filter
// for the duration of the call. That filter is reached only after every
// frame-based handler of the faulting code has declined, so a component
// that handles its own exceptions keeps doing so. The filter jumps back to
// the guarded call's frame and the exception-registration chain is set
// back to what it was there.
#include <windows.h>

#include "engine/component_registration.h"

namespace {

struct GuardFrame {
    void* jump[5];          // __builtin_setjmp's buffer
    DWORD thread;
    void* registrationHead; // fs:[0] when the guard was entered
    GuardFrame* outer;
};

GuardFrame* g_frame = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

void* RegistrationHead() {
    void* head;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetRegistrationHead(void* head) {
    __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory");
}

LONG WINAPI GuardFilter(EXCEPTION_POINTERS* info) {
    GuardFrame* frame = g_frame;
    if (frame != nullptr && frame->thread == GetCurrentThreadId()) __builtin_longjmp(frame->jump, 1);
    return g_previousFilter != nullptr ? g_previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

bool CallGuarded(void (*function)(void*), void* context) {
    GuardFrame frame;
    frame.thread = GetCurrentThreadId();
    frame.registrationHead = RegistrationHead();
    frame.outer = g_frame;
    if (frame.outer == nullptr) g_previousFilter = SetUnhandledExceptionFilter(GuardFilter);

    volatile bool completed = false;
    if (__builtin_setjmp(frame.jump) == 0) {
        g_frame = &frame;
        function(context);
        completed = true;
    } else {
        SetRegistrationHead(frame.registrationHead);
    }
    g_frame = frame.outer;
    if (frame.outer == nullptr) {
        SetUnhandledExceptionFilter(g_previousFilter);
        g_previousFilter = nullptr;
    }
    return completed;
}
