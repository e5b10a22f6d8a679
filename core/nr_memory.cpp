// Installer heap: malloc/realloc with the out-of-memory handler in the loop,
// and the global operator new/delete on top of it.
#include "core/nr_memory.h"

#include <stdlib.h>

#include <new>

#include "core/nr_fatal.h"

void* MemAlloc(size_t n) {
    if (n == 0) n = 1;
    for (;;) {
        void* p = malloc(n);
        if (p != nullptr) return p;
        // Returns only when a participant released memory; otherwise the
        // process ends with the out-of-memory report.
        HandleOutOfMemory(n);
    }
}

void* MemRealloc(void* p, size_t n) {
    if (p == nullptr) return MemAlloc(n);
    if (n == 0) n = 1;
    for (;;) {
        // A failed realloc leaves the old block intact, so retrying is safe.
        void* q = realloc(p, n);
        if (q != nullptr) return q;
        HandleOutOfMemory(n);
    }
}

void MemFree(void* p) {
    free(p);
}

// Every C++ allocation goes through the same retry loop, so it never fails
// back to the caller and no allocation exception is ever raised.
void* operator new(size_t n) { return MemAlloc(n); }
void* operator new[](size_t n) { return MemAlloc(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return MemAlloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return MemAlloc(n); }
void operator delete(void* p) noexcept { MemFree(p); }
void operator delete[](void* p) noexcept { MemFree(p); }
void operator delete(void* p, size_t) noexcept { MemFree(p); }
void operator delete[](void* p, size_t) noexcept { MemFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemFree(p); }
