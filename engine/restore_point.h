// A system restore point around the installation: begun before the first
// change (after COM security has been set up the way System Restore needs
// it) and committed at the end.
#pragma once

#include "core/nr_string.h"

// False with the reason in `error` (one of the fixed texts; "Crashed" when
// the System Restore library faulted, which the call survives).
bool BeginRestorePoint(const String& description, String& error);
// Ends the system change begun by BeginRestorePoint; false when none was
// begun or the call failed.
bool CommitRestorePoint();
