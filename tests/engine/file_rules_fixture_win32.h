// Helpers of the Win32 file-rule tests: the system's list of operations
// pending for the next restart, restored after each test.
#pragma once

#include "core/nr_string.h"
#include "core/nr_vector.h"

// The "PendingFileRenameOperations" strings (empty when there are none).
Vector<String> PendingOperations();
// The index of the pair whose source names the path (letter case ignored),
// -1 when none does.
int32_t FindPendingSource(const String& path);

// Leaves the system's list as it was before the test.
class PendingOperationsScope {
public:
    PendingOperationsScope() : saved_(PendingOperations()) {}
    ~PendingOperationsScope();

private:
    Vector<String> saved_;
};
