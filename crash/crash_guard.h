// Running a piece of crash handling so that an exception inside it ends
// only that piece: the module listing, the stack walk and the log block may
// meet a broken process state, and the rest of the report must still be
// made. Win32 only (a structured-exception frame of its own).
#pragma once

// Calls function(context). True when it returned; false when an exception
// was raised inside it: its execution is abandoned (no destructors run) and
// the caller goes on after this call.
bool GuardedCall(void (*function)(void* context), void* context);
