// Helpers of the Win32 file-rule tests: where a path stands in the system's
// list of operations pending for the next restart.
#pragma once

#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "tests/support/pending_operations_win32.h"

// The index of the pair whose source names the path (letter case ignored),
// -1 when none does.
int32_t FindPendingSource(const String& path);

