// Installer heap: allocation functions that never fail back to the caller.
// MemAlloc and MemRealloc retry after running the out-of-memory handler
// (which asks memory-release participants to give memory back and otherwise
// ends the process with the out-of-memory report). Global operator new and
// delete are routed through these functions as well.
#pragma once

#include <stddef.h>

// Allocates n bytes (at least one byte is allocated for n = 0). Never null.
void* MemAlloc(size_t n);

// Resizes the block p (null: allocates) to n bytes. Never null. When the
// retry loop cannot get memory the process ends; a block is never lost.
void* MemRealloc(void* p, size_t n);

// Frees a block from MemAlloc or MemRealloc; null is ignored.
void MemFree(void* p);
