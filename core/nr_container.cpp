// Fatal reports shared by all container kinds, and the pointer sort behind
// every sequence kind's Sort.
#include "core/nr_container.h"

#include <string.h>

#include "core/nr_fatal.h"

const char* const kContainerModule = "nr_core";
const char* const kContainerIndexFatalText = "Vector<%s>[%d]\r\nmax_index = %d";

void ContainerIndexFatal(const char* typeName, int32_t index, int32_t count) {
    Fatal(kContainerIndexFatalText, typeName, static_cast<int>(index),
          static_cast<int>(count - 1));
}

void ContainerUnsupported(int line) {
    InternalFatal(kContainerModule, line);
}

namespace {

// Runs of this many pointers are sorted by insertion before merging.
const int32_t kSortRun = 8;

void InsertionSort(void** items, int32_t n, PointerCompare compare, const void* context) {
    for (int32_t i = 1; i < n; i++) {
        void* item = items[i];
        int32_t j = i;
        // Only a strictly greater predecessor steps back: equal ones keep
        // their order.
        while (j > 0 && compare(items[j - 1], item, context) > 0) {
            items[j] = items[j - 1];
            j--;
        }
        items[j] = item;
    }
}

// Merges the sorted runs from[begin, middle) and from[middle, end) into
// to[begin, end).
void MergeRuns(void* const* from, void** to, int32_t begin, int32_t middle, int32_t end,
               PointerCompare compare, const void* context) {
    if (middle >= end || compare(from[middle - 1], from[middle], context) <= 0) {
        // Already in order (or no second run): a plain copy.
        memcpy(to + begin, from + begin, sizeof(void*) * (end - begin));
        return;
    }
    int32_t a = begin;
    int32_t b = middle;
    int32_t k = begin;
    while (a < middle && b < end) {
        // The right run's pointer goes first only when strictly smaller, so
        // that equal elements keep their order.
        to[k++] = compare(from[b], from[a], context) < 0 ? from[b++] : from[a++];
    }
    while (a < middle) {
        to[k++] = from[a++];
    }
    while (b < end) {
        to[k++] = from[b++];
    }
}

}  // namespace

void SortPointerArray(void** items, int32_t n, PointerCompare compare, const void* context) {
    if (n < 2) {
        return;
    }
    for (int32_t begin = 0; begin < n; begin += kSortRun) {
        int32_t left = n - begin;
        InsertionSort(items + begin, left < kSortRun ? left : kSortRun, compare, context);
    }
    if (n <= kSortRun) {
        return;
    }
    void** buffer = static_cast<void**>(AllocateElements(n, sizeof(void*)));
    void** from = items;
    void** to = buffer;
    // Widths are reckoned in 64 bits: doubling must not overflow near the
    // largest counts.
    for (int64_t width = kSortRun; width < n; width *= 2) {
        for (int64_t begin = 0; begin < n; begin += 2 * width) {
            int64_t middle = begin + width < n ? begin + width : n;
            int64_t end = begin + 2 * width < n ? begin + 2 * width : n;
            MergeRuns(from, to, static_cast<int32_t>(begin), static_cast<int32_t>(middle),
                      static_cast<int32_t>(end), compare, context);
        }
        void** t = from;
        from = to;
        to = t;
    }
    if (from != items) {
        memcpy(items, from, sizeof(void*) * n);
    }
    MemFree(buffer);
}
