// The common interface of the core library's owning containers (Vector,
// List, HashTable): adding, reading, iterating, removing and ordering as
// virtual operations, so that any container can be filled from, compared
// with, copied into or iterated like any other. Also the shared index check
// with its fatal report, the element allocation helpers and the stable
// pointer sort the sequence kinds sort with.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <new>
#include <typeinfo>

#include "core/nr_memory.h"
#include "core/nr_random.h"

// Module named by InternalFatal for the core library's broken invariants.
extern const char* const kContainerModule;

// Fatal text of a strict index outside 0 <= index < count: element type's
// run-time name, the index and count - 1.
extern const char* const kContainerIndexFatalText;

// Lines reported for operations a container kind does not support; one line
// per operation so that a report identifies the call.
enum ContainerFatalLine {
    kLineHashInsertCopy = 17411,
    kLineHashInsertMove = 17412,
    kLineHashRemoveRange = 17413,
    kLineHashMove = 17414,
    kLineHashSwap = 17415,
    kLineHashRotateLeft = 17416,
    kLineHashRotateRight = 17417,
    kLineHashSort = 17418,
};

// Reports a strict index outside the container; never returns.
[[noreturn]] void ContainerIndexFatal(const char* typeName, int32_t index, int32_t count);

// Reports an unsupported container operation (module nr_core); never returns.
[[noreturn]] void ContainerUnsupported(int line);

// Element allocation: every separately stored element lives in a block from
// the installer heap, constructed in place.
template <class T>
T* NewElementDefault() {
    return new (MemAlloc(sizeof(T))) T();
}

template <class T>
T* NewElementCopy(const T& source) {
    return new (MemAlloc(sizeof(T))) T(source);
}

template <class T>
void DeleteElement(T* element) {
    if (element != nullptr) {
        element->~T();
        MemFree(element);
    }
}

// A block for n elements of `size` bytes (null for n <= 0). A size that
// does not fit the address space goes to the out-of-memory road like any
// other allocation that cannot be satisfied.
inline void* AllocateElements(int32_t n, size_t size) {
    if (n <= 0) {
        return nullptr;
    }
    if (static_cast<size_t>(n) > static_cast<size_t>(-1) / size) {
        return MemAlloc(static_cast<size_t>(-1));
    }
    return MemAlloc(static_cast<size_t>(n) * size);
}

// How a new element is made from a source: default-constructed (no source),
// copied, or moved out of the source.
enum ElementPlacement {
    kPlaceDefault,
    kPlaceCopy,
    kPlaceMove,
};

template <class T>
T* ConstructElementAt(void* place, const T* source, ElementPlacement how) {
    if (how == kPlaceCopy) {
        return new (place) T(*source);
    }
    if (how == kPlaceMove) {
        return new (place) T(static_cast<T&&>(*const_cast<T*>(source)));
    }
    return new (place) T();
}

// Position of an iteration. Sequences use the index, lists and hash tables
// the node; `current` says whether the element last returned is still there.
struct ContainerCursor {
    void* node;
    int32_t index;
    bool started;
    bool current;
    bool backward;
};

// Iteration direction flag of Iterator.
const bool kIterateBackward = true;

// Stable merge sort of an array of pointers: `compare` gets two of the
// pointers and the caller's context and answers < 0, 0 or > 0. It keeps no
// state of its own, so a comparison may itself sort; equal elements keep
// their order. Type-independent, so every element type shares one copy.
typedef int (*PointerCompare)(const void* a, const void* b, const void* context);
void SortPointerArray(void** items, int32_t n, PointerCompare compare, const void* context);

// Sort adapters of the sequence kinds: the element comparison travels as the
// sort's context.
template <class T>
struct SortAdapter {
    typedef int (*Compare)(const T& a, const T& b);
    struct Context {
        Compare compare;
    };

    // Pointers to the elements.
    static int CompareElements(const void* a, const void* b, const void* context) {
        return static_cast<const Context*>(context)->compare(*static_cast<const T*>(a),
                                                             *static_cast<const T*>(b));
    }
    static void SortPointers(void** items, int32_t n, Compare c) {
        Context context = {c};
        SortPointerArray(items, n, &CompareElements, &context);
    }
    // Pointers to nodes that hold the element as `value`.
    template <class Node>
    static int CompareNodes(const void* a, const void* b, const void* context) {
        return static_cast<const Context*>(context)->compare(static_cast<const Node*>(a)->value,
                                                             static_cast<const Node*>(b)->value);
    }
    template <class Node>
    static void SortNodes(void** nodes, int32_t n, Compare c) {
        Context context = {c};
        SortPointerArray(nodes, n, &CompareNodes<Node>, &context);
    }
    // Small values stored in place: their addresses are sorted, then the
    // values are laid out again in that order.
    static void SortValues(T* items, int32_t n, Compare c) {
        void** order = static_cast<void**>(AllocateElements(n, sizeof(void*)));
        for (int32_t i = 0; i < n; i++) {
            order[i] = items + i;
        }
        SortPointers(order, n, c);
        T* sorted = static_cast<T*>(AllocateElements(n, sizeof(T)));
        for (int32_t i = 0; i < n; i++) {
            sorted[i] = *static_cast<T*>(order[i]);
        }
        for (int32_t i = 0; i < n; i++) {
            items[i] = sorted[i];
        }
        MemFree(sorted);
        MemFree(order);
    }
};

template <class T>
class Container {
public:
    typedef int (*Compare)(const T& a, const T& b);

    virtual ~Container() {}

    // --- Adding ---
    // A copy of the element; returns the stored element.
    T* Add(const T& element) { return Place(Count(), &element, kPlaceCopy); }
    // The element's contents moved in.
    T* Add(T&& element) { return Place(Count(), &element, kPlaceMove); }
    T* AddDefault() { return Place(Count(), nullptr, kPlaceDefault); }
    // Takes a heap element made with new: its contents are moved in and the
    // source object is destroyed.
    T* AddOwned(T* element) {
        if (element == nullptr) {
            return nullptr;
        }
        T* stored = Place(Count(), element, kPlaceMove);
        delete element;
        return stored;
    }
    // Every element of another container (also of this one: the elements
    // present at the start are added once).
    void AddAll(const Container<T>& other) {
        Container<T>& source = const_cast<Container<T>&>(other);
        int32_t n = source.Count();
        ContainerCursor cursor = StartCursor(false);
        for (int32_t k = 0; k < n; k++) {
            T* element = source.Step(cursor);
            if (element == nullptr) {
                break;
            }
            Add(*element);
        }
    }
    // n copies of one element (which may be one of this container's own).
    void AddCopies(int32_t n, const T& element) {
        if (n < 1) {
            return;
        }
        T copy(element);
        for (int32_t k = 0; k < n; k++) {
            Add(copy);
        }
    }

    // --- Reading ---
    virtual int32_t Count() const = 0;
    bool IsEmpty() const { return Count() == 0; }
    // Lenient access: null outside 0 <= index < count.
    virtual T* TryAt(int32_t index) = 0;
    const T* TryAt(int32_t index) const { return const_cast<Container<T>*>(this)->TryAt(index); }
    // Strict access: an index outside the container is fatal.
    T& At(int32_t index) {
        if (index < 0 || index >= Count()) {
            ContainerIndexFatal(typeid(T).name(), index, Count());
        }
        return *TryAt(index);
    }
    const T& At(int32_t index) const { return const_cast<Container<T>*>(this)->At(index); }
    virtual T* First() { return TryAt(0); }
    virtual T* Last() { return TryAt(Count() - 1); }
    // An element at an index drawn from the library's generator; null when
    // empty.
    T* Random();
    // Assigns every element, in iteration order, to array[0 .. count - 1];
    // returns the count.
    int32_t CopyTo(T* array) const {
        Container<T>& self = const_cast<Container<T>&>(*this);
        ContainerCursor cursor = StartCursor(false);
        int32_t n = 0;
        while (T* element = self.Step(cursor)) {
            array[n++] = *element;
        }
        return n;
    }
    // Same count and pairwise equal elements in iteration order.
    bool SameElements(const Container<T>& other) const {
        if (Count() != other.Count()) {
            return false;
        }
        Container<T>& a = const_cast<Container<T>&>(*this);
        Container<T>& b = const_cast<Container<T>&>(other);
        ContainerCursor ca = StartCursor(false);
        ContainerCursor cb = StartCursor(false);
        for (;;) {
            T* x = a.Step(ca);
            T* y = b.Step(cb);
            if (x == nullptr || y == nullptr) {
                return x == y;
            }
            if (!(*x == *y)) {
                return false;
            }
        }
    }

    // --- Iterating (see Iterator) ---
    static ContainerCursor StartCursor(bool backward) {
        ContainerCursor cursor = {nullptr, -1, false, false, backward};
        return cursor;
    }
    // Moves the cursor on and returns the element there, null at the end.
    virtual T* Step(ContainerCursor& cursor) = 0;
    // Removes the element the cursor last returned; the next step returns
    // the element after it. False when there is none.
    virtual bool RemoveAtCursor(ContainerCursor& cursor) = 0;

    // --- Removing ---
    virtual bool RemoveFirst() = 0;
    virtual bool RemoveLast() = 0;
    // Remove n elements from the front / back, stopping early when empty;
    // return the number removed.
    int32_t RemoveFront(int32_t n) {
        int32_t removed = 0;
        while (removed < n && RemoveFirst()) {
            removed++;
        }
        return removed;
    }
    int32_t RemoveBack(int32_t n) {
        int32_t removed = 0;
        while (removed < n && RemoveLast()) {
            removed++;
        }
        return removed;
    }
    virtual void Clear() = 0;

    // --- Ordering (sequences) ---
    // The index is clamped to 0 .. count.
    virtual T* InsertAt(int32_t index, const T& element) {
        return Place(ClampInsertIndex(index), &element, kPlaceCopy);
    }
    virtual T* InsertAt(int32_t index, T&& element) {
        return Place(ClampInsertIndex(index), &element, kPlaceMove);
    }
    // The range is clipped to the live elements; an empty clipped range does
    // nothing and gives false.
    virtual bool RemoveRange(int32_t index, int32_t n) = 0;
    bool RemoveAt(int32_t index) { return RemoveRange(index, 1); }
    // Moves the element at `from` to index `to`, shifting those between.
    virtual bool Move(int32_t from, int32_t to) = 0;
    virtual bool Swap(int32_t a, int32_t b) = 0;
    // The element at n becomes the first (left) / the element n from the end
    // becomes the first (right); n is taken modulo the count.
    virtual void RotateLeft(int32_t n) = 0;
    virtual void RotateRight(int32_t n) = 0;
    virtual void Sort(Compare compare) = 0;

protected:
    Container() {}
    Container(const Container&) {}
    Container& operator=(const Container&) { return *this; }

    // Makes a new element at `index` (0 .. count; count appends) from the
    // source as `how` says and returns it. A source may be one of this
    // container's own elements.
    virtual T* Place(int32_t index, const T* source, ElementPlacement how) = 0;

    int32_t ClampInsertIndex(int32_t index) const {
        int32_t n = Count();
        return index < 0 ? 0 : (index > n ? n : index);
    }
    // Clips [index, index + n) to the live range; false when empty.
    bool ClipRange(int32_t& index, int32_t& n) const {
        int32_t count = Count();
        int64_t begin = index < 0 ? 0 : index;
        int64_t end = static_cast<int64_t>(index) + n;
        if (end > count) {
            end = count;
        }
        if (n <= 0 || begin >= end) {
            return false;
        }
        index = static_cast<int32_t>(begin);
        n = static_cast<int32_t>(end - begin);
        return true;
    }
    // Rotation amount as a left rotation in 1 .. count - 1, or 0 for none.
    int32_t LeftRotation(int32_t n, bool right) const {
        int32_t count = Count();
        if (count < 2 || n < 1) {
            return 0;
        }
        int32_t r = n % count;
        return right && r != 0 ? count - r : r;
    }

    // Index-based cursor steps shared by the vector kinds.
    T* StepByIndex(ContainerCursor& cursor) {
        if (!cursor.started) {
            cursor.started = true;
            cursor.index = cursor.backward ? Count() - 1 : 0;
        } else if (cursor.backward) {
            cursor.index--;
        } else {
            cursor.index++;
        }
        T* element = TryAt(cursor.index);
        cursor.current = element != nullptr;
        if (element == nullptr) {
            // Parked past the end: further steps keep returning null.
            cursor.index = cursor.backward ? -1 : Count();
        }
        return element;
    }
    bool RemoveAtIndexCursor(ContainerCursor& cursor) {
        if (!cursor.current || !RemoveRange(cursor.index, 1)) {
            return false;
        }
        cursor.current = false;
        if (!cursor.backward) {
            cursor.index--;
        }
        return true;
    }
};

// Walks a container forward from the first element, or backward from the
// last with kIterateBackward: each Next() returns the following element, or
// null at the end. Remove() removes the element Next() last returned.
template <class T>
class Iterator {
public:
    explicit Iterator(Container<T>& container, bool backward = false)
        : container_(&container), cursor_(Container<T>::StartCursor(backward)) {}
    T* Next() { return container_->Step(cursor_); }
    bool Remove() { return container_->RemoveAtCursor(cursor_); }
    void Restart() { cursor_ = Container<T>::StartCursor(cursor_.backward); }

private:
    Container<T>* container_;
    ContainerCursor cursor_;
};

template <class T>
T* Container<T>::Random() {
    int32_t n = Count();
    return n > 0 ? TryAt(RandomIndex(n)) : nullptr;
}
