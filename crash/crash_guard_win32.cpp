// GuardedCall: a structured-exception frame around one call. The compiler
// offers no __try on this target, so the frame is laid out by hand: while
// the function runs, the thread's exception chain (fs:0) starts with
//   +0  the previous registration
//   +4  OstGuardHandler
//   +8  the stack pointer to resume with (the frame itself)
//   +12 the caller's frame pointer
// An exception inside the function reaches the handler, which resumes the
// thread at OstGuardedCallRecover with the stack pointer of the frame; that
// removes the frame and returns 0. A normal return removes it and returns 1.
#include "crash/crash_guard.h"

#include <windows.h>

extern "C" {
int OstGuardedCall(void (*function)(void*), void* context);
void OstGuardedCallRecover();
EXCEPTION_DISPOSITION __cdecl OstGuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                              void* dispatcherContext);
}

asm(".text\n"
    ".globl _OstGuardedCall\n"
    "_OstGuardedCall:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl %ebp\n"                // +12
    "    pushl $0\n"                  // +8, filled below
    "    pushl $_OstGuardHandler\n"   // +4
    "    pushl %fs:0\n"               // +0
    "    movl %esp, 8(%esp)\n"
    "    movl %esp, %fs:0\n"
    // Keeps the callee's stack aligned as an ordinary call would.
    "    subl $8, %esp\n"
    "    pushl 12(%ebp)\n"
    "    call *8(%ebp)\n"
    "    addl $12, %esp\n"
    "    movl $1, %eax\n"
    "1:\n"
    "    popl %fs:0\n"
    "    addl $12, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n"
    ".globl _OstGuardedCallRecover\n"
    "_OstGuardedCallRecover:\n"
    "    xorl %eax, %eax\n"
    "    jmp 1b\n");

namespace {

// ExceptionFlags of the unwinding passes, in which a handler only cleans up.
const DWORD kUnwindingFlags = 0x2 | 0x4;
const DWORD kDirectionFlag = 0x400;

}  // namespace

extern "C" EXCEPTION_DISPOSITION __cdecl OstGuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                         void* dispatcherContext) {
    (void)dispatcherContext;
    if (record->ExceptionFlags & kUnwindingFlags) return ExceptionContinueSearch;
    const DWORD* words = static_cast<const DWORD*>(frame);
    context->Esp = words[2];
    context->Ebp = words[3];
    context->Eip = reinterpret_cast<DWORD>(&OstGuardedCallRecover);
    context->EFlags &= ~kDirectionFlag;
    return ExceptionContinueExecution;
}

bool GuardedCall(void (*function)(void* context), void* context) {
    return OstGuardedCall(function, context) != 0;
}
