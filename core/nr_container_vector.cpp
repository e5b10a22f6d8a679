// Block geometry of the two vector kinds with room at both ends: the
// pointer block of indirect storage and the value block of 4-byte values.
// Both are type-independent so that every element type shares one copy.
#include <string.h>

#include "core/nr_vector.h"

namespace {

// Reserve rule: a block is rebuilt smaller only above this many elements.
const int32_t kShrinkMinimum = 500;

// An end insert into a full end recentres the pointers when at least
// count / kEndRoomShare slots are free, else rebuilds the block larger.
const int32_t kEndRoomShare = 4;

// Value blocks: g(n) is reckoned in 4-byte values, and a block is rebuilt
// smaller when it holds more than this many bytes' worth of spare values.
const int64_t kValueUnitBytes = 4;
const int64_t kValueGrowthLimitBytes = 8192;
const int32_t kValueLargeStep = 2048;
const int64_t kValueSpareLimitBytes = 8191;

// n + n / 2 slots; a count beyond the signed 32-bit range cannot be held.
int32_t PointerBlockSize(int32_t n) {
    int64_t size = static_cast<int64_t>(n) + n / 2;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

void* GrowBlock(void* block, int32_t n, size_t size) {
    if (static_cast<size_t>(n) > static_cast<size_t>(-1) / size) {
        return MemRealloc(block, static_cast<size_t>(-1));
    }
    return MemRealloc(block, static_cast<size_t>(n) * size);
}

}  // namespace

// --- Pointer blocks ---

namespace {

// A new block of n + n / 2 slots holding the live pointers from n / 4 on.
void PointerBlockRebuild(PointerBlock& b, int32_t n) {
    int32_t capacity = PointerBlockSize(n);
    int32_t start = n / 4;
    void** block = static_cast<void**>(AllocateElements(capacity, sizeof(void*)));
    if (b.count > 0) {
        memcpy(block + start, b.block + b.start, sizeof(void*) * b.count);
    }
    MemFree(b.block);
    b.block = block;
    b.start = start;
    b.capacity = capacity;
}

// Moves the live pointers so that they begin at `start`.
void PointerBlockShift(PointerBlock& b, int32_t start) {
    memmove(b.block + start, b.block + b.start, sizeof(void*) * b.count);
    b.start = start;
}

// Whether a new pointer fits at the back (or the front) without moving any.
bool PointerBlockEndHasRoom(const PointerBlock& b, bool back) {
    return back ? b.start + b.count < b.capacity : b.start > 0;
}

// Called for an insert at one end when that end is full but the block is
// not. Stepping the whole run one place per insert would make a series of
// end inserts quadratic; instead the run is centred once when the free room
// is at least a quarter of the count (it then lasts for at least an eighth
// of the count's worth of inserts at either end), else the block is rebuilt
// with room for half the count again. Either way the cost is paid once for
// many inserts.
void PointerBlockMakeEndRoom(PointerBlock& b) {
    int32_t free = b.capacity - b.count;
    if (free >= b.count / kEndRoomShare) {
        PointerBlockShift(b, free / 2);
    } else {
        PointerBlockRebuild(b, b.count + 1);
    }
}

}  // namespace

void PointerBlockReserve(PointerBlock& b, int32_t n) {
    // Never below the live count: a smaller request must not drop elements.
    if (n < b.count) {
        n = b.count;
    }
    if (b.capacity < n || (n > kShrinkMinimum && n < b.capacity / 4)) {
        PointerBlockRebuild(b, n);
    } else if (b.start + n > b.capacity) {
        PointerBlockShift(b, (b.capacity - n) / 2);
    }
}

void** PointerBlockOpen(PointerBlock& b, int32_t index) {
    bool back = index == b.count;
    bool atEnd = back || index == 0;
    if (atEnd && b.count < b.capacity && !PointerBlockEndHasRoom(b, back)) {
        PointerBlockMakeEndRoom(b);
    }
    if (atEnd && PointerBlockEndHasRoom(b, back)) {
        // An end insert takes the free slot at its own end; nothing moves.
        if (!back) {
            b.start--;
        }
    } else if (b.count < b.capacity) {
        if ((b.capacity - b.count) / 2 < b.start) {
            // More than half the free room lies in front: the leading
            // pointers step toward the front.
            memmove(b.block + b.start - 1, b.block + b.start, sizeof(void*) * index);
            b.start--;
        } else {
            memmove(b.block + b.start + index + 1, b.block + b.start + index,
                    sizeof(void*) * (b.count - index));
        }
    } else {
        PointerBlockReserve(b, b.count + 1);
        memmove(b.block + b.start + index + 1, b.block + b.start + index,
                sizeof(void*) * (b.count - index));
    }
    b.count++;
    return b.block + b.start + index;
}

void PointerBlockClose(PointerBlock& b, int32_t index, int32_t n) {
    void** base = b.block + b.start;
    memmove(base + index, base + index + n, sizeof(void*) * (b.count - index - n));
    b.count -= n;
}

void PointerBlockMove(PointerBlock& b, int32_t from, int32_t to) {
    void** base = b.block + b.start;
    void* moved = base[from];
    if (from < to) {
        memmove(base + from, base + from + 1, sizeof(void*) * (to - from));
    } else {
        memmove(base + to + 1, base + to, sizeof(void*) * (from - to));
    }
    base[to] = moved;
}

void PointerBlockRotateLeft(PointerBlock& b, int32_t r) {
    int32_t capacity = PointerBlockSize(b.count);
    int32_t start = b.count / 4;
    void** block = static_cast<void**>(AllocateElements(capacity, sizeof(void*)));
    for (int32_t k = 0; k < b.count; k++) {
        block[start + k] = b.block[b.start + (k + r) % b.count];
    }
    MemFree(b.block);
    b.block = block;
    b.start = start;
    b.capacity = capacity;
}

void PointerBlockFree(PointerBlock& b) {
    MemFree(b.block);
    b.block = nullptr;
    b.count = 0;
    b.start = 0;
    b.capacity = 0;
}

// --- Value blocks ---

int32_t ValueVectorGrowth(int32_t n) {
    int64_t three = 3 * static_cast<int64_t>(n);
    if (three < 14) {
        return 6;
    }
    int64_t size = (three / 2) * kValueUnitBytes > kValueGrowthLimitBytes
                       ? static_cast<int64_t>(n) + kValueLargeStep
                       : three / 2;
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

namespace {

// Moves the live values so that they begin at `start`.
void ValueBlockShift(ValueBlock& b, int32_t start, int32_t kept, size_t size) {
    memmove(b.block + size * start, b.block + size * b.start, size * kept);
    b.start = start;
}

}  // namespace

void ValueBlockSetCount(ValueBlock& b, int32_t n, size_t size) {
    if (n <= 0) {
        ValueBlockFree(b);
        return;
    }
    int32_t kept = n < b.count ? n : b.count;
    int32_t g = ValueVectorGrowth(n);
    if (b.capacity < n) {
        b.block = static_cast<char*>(GrowBlock(b.block, g, size));
        b.capacity = g;
        if (b.start + n > b.capacity) {
            ValueBlockShift(b, (b.capacity - n) / 4, kept, size);
        }
    } else if ((static_cast<int64_t>(b.capacity) - g) * kValueUnitBytes > kValueSpareLimitBytes) {
        int32_t start = (g - n) / 4;
        char* block = static_cast<char*>(AllocateElements(g, size));
        memcpy(block + size * start, b.block + size * b.start, size * kept);
        MemFree(b.block);
        b.block = block;
        b.start = start;
        b.capacity = g;
    } else if (b.start + n > b.capacity) {
        ValueBlockShift(b, (b.capacity - n) / 4, kept, size);
    }
    if (n > b.count) {
        memset(b.block + size * (b.start + b.count), 0, size * (n - b.count));
    }
    b.count = n;
}

char* ValueBlockOpen(ValueBlock& b, int32_t index, size_t size) {
    if (b.count == b.capacity) {
        int32_t g = ValueVectorGrowth(b.count + 1);
        b.block = static_cast<char*>(GrowBlock(b.block, g, size));
        b.capacity = g;
    }
    char* base = b.block + size * b.start;
    if (index < b.count / 2 && b.start > 0) {
        memmove(base - size, base, size * index);
        b.start--;
    } else {
        if (b.start + b.count >= b.capacity) {
            // No room behind the values (the front has it, since the block
            // is not full): spread them out once rather than stepping the
            // whole run forward on every insert.
            ValueBlockShift(b, (b.capacity - b.count - 1) / 4, b.count, size);
            base = b.block + size * b.start;
        }
        memmove(base + size * (index + 1), base + size * index, size * (b.count - index));
    }
    b.count++;
    return b.block + size * (b.start + index);
}

void ValueBlockClose(ValueBlock& b, int32_t index, int32_t n, size_t size) {
    if (n == b.count) {
        ValueBlockFree(b);
        return;
    }
    if (index == 0) {
        // Removing from the front just widens the room there.
        b.start += n;
    } else {
        char* base = b.block + size * b.start;
        memmove(base + size * index, base + size * (index + n), size * (b.count - index - n));
    }
    b.count -= n;
}

void ValueBlockMove(ValueBlock& b, int32_t from, int32_t to, size_t size) {
    char* base = b.block + size * b.start;
    char moved[16];
    memcpy(moved, base + size * from, size);
    if (from < to) {
        memmove(base + size * from, base + size * (from + 1), size * (to - from));
    } else {
        memmove(base + size * (to + 1), base + size * to, size * (from - to));
    }
    memcpy(base + size * to, moved, size);
}

void ValueBlockRotateLeft(ValueBlock& b, int32_t r, size_t size) {
    char* base = b.block + size * b.start;
    char* copy = static_cast<char*>(AllocateElements(b.count, size));
    memcpy(copy, base + size * r, size * (b.count - r));
    memcpy(copy + size * (b.count - r), base, size * r);
    memcpy(base, copy, size * b.count);
    MemFree(copy);
}

void ValueBlockFree(ValueBlock& b) {
    MemFree(b.block);
    b.block = nullptr;
    b.count = 0;
    b.start = 0;
    b.capacity = 0;
}
