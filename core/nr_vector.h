// Vector<T>: the indexable owning sequence, in three storage kinds chosen by
// the second template argument (default by element type):
// - kVectorIndirect: a block of element pointers with room at both ends,
//   each element allocated on its own; insertion, removal, sorting and
//   rotation move pointers, never elements (lists of String, records);
// - kVectorValues: small trivially copyable values (4-byte integers,
//   pointers) stored in place, with room at both ends and growth g(n);
// - kVectorContiguous: exactly count elements in one block, reallocated on
//   every change of size (bucket arrays of hash tables).
// All kinds implement the common Container interface; the strict accessors
// are fatal with "Vector<%s>[%d]\r\nmax_index = %d".
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/nr_container.h"

enum VectorKind {
    kVectorContiguous,
    kVectorIndirect,
    kVectorValues,
};

// Small trivially copyable values are stored in place; everything else
// through pointers.
template <class T>
struct DefaultVectorKind {
    static const VectorKind kind =
        (__is_trivially_copyable(T) && sizeof(T) <= 4) ? kVectorValues : kVectorIndirect;
};

template <class T>
struct DefaultVectorKind<T*> {
    static const VectorKind kind = kVectorValues;
};

template <class T, VectorKind Kind = DefaultVectorKind<T>::kind>
class Vector;

// --- Indirect storage: type-independent pointer-block geometry ---

// Live pointers are block[start .. start + count - 1].
struct PointerBlock {
    int32_t count;
    int32_t start;
    int32_t capacity;
    void** block;
};

// Makes room for n pointers (see the reserve rules in the .cpp).
void PointerBlockReserve(PointerBlock& b, int32_t n);
// Opens a slot at index (0 .. count) and returns it; count + 1. Inserts at
// either end are amortised constant; inside, the pointers on the side with
// the larger free room move.
void** PointerBlockOpen(PointerBlock& b, int32_t index);
// Drops the pointers [index, index + n) (already clipped; their elements
// destroyed by the caller) and moves the following ones forward.
void PointerBlockClose(PointerBlock& b, int32_t index, int32_t n);
// Moves the pointer at `from` to `to`, shifting those between by one.
void PointerBlockMove(PointerBlock& b, int32_t from, int32_t to);
// Rotates left by r (1 .. count - 1) into a new block of count + count / 2
// pointers with start count / 4.
void PointerBlockRotateLeft(PointerBlock& b, int32_t r);
// Frees the block; all fields become 0.
void PointerBlockFree(PointerBlock& b);

// --- 4-byte value storage: type-independent value-block geometry ---

// Live values are block[start .. start + count - 1], each `size` bytes.
struct ValueBlock {
    int32_t count;
    char* block;
    int32_t start;
    int32_t capacity;
};

// Growth size g(n) in values.
int32_t ValueVectorGrowth(int32_t n);
// Sets the count (n <= 0 frees the block); new values are zero.
void ValueBlockSetCount(ValueBlock& b, int32_t n, size_t size);
// Opens a slot at index (0 .. count) and returns it; count + 1.
char* ValueBlockOpen(ValueBlock& b, int32_t index, size_t size);
// Drops the values [index, index + n) (already clipped).
void ValueBlockClose(ValueBlock& b, int32_t index, int32_t n, size_t size);
void ValueBlockMove(ValueBlock& b, int32_t from, int32_t to, size_t size);
void ValueBlockRotateLeft(ValueBlock& b, int32_t r, size_t size);
void ValueBlockFree(ValueBlock& b);

// --- Indirect storage ---

template <class T>
class Vector<T, kVectorIndirect> : public Container<T> {
public:
    typedef typename Container<T>::Compare Compare;

    Vector() : b_{0, 0, 0, nullptr} {}
    Vector(const Vector& other) : Container<T>(), b_{0, 0, 0, nullptr} { CopyFrom(other); }
    Vector(Vector&& other) noexcept : Container<T>(), b_(other.b_) { other.b_ = {0, 0, 0, nullptr}; }
    explicit Vector(const Container<T>& other) : b_{0, 0, 0, nullptr} { CopyFrom(other); }
    ~Vector() override { Clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            Clear();
            b_ = other.b_;
            other.b_ = {0, 0, 0, nullptr};
        }
        return *this;
    }

    int32_t Count() const override { return b_.count; }
    int32_t Capacity() const { return b_.capacity; }
    int32_t Start() const { return b_.start; }
    // Block position of the element at index (for inspection of the layout).
    T* const* Slots() const { return reinterpret_cast<T* const*>(b_.block); }

    T* TryAt(int32_t index) override {
        return index >= 0 && index < b_.count ? Slot(index) : nullptr;
    }
    using Container<T>::TryAt;
    T& operator[](int32_t index) { return this->At(index); }
    const T& operator[](int32_t index) const { return this->At(index); }

    void Reserve(int32_t n) { PointerBlockReserve(b_, n); }
    // New elements are default-constructed, surplus ones destroyed.
    void SetCount(int32_t n) {
        if (n <= 0) {
            Clear();
            return;
        }
        while (b_.count > n) {
            DeleteElement(Slot(b_.count - 1));
            b_.count--;
        }
        if (b_.count < n) {
            // Reserve leaves start + n within the capacity.
            PointerBlockReserve(b_, n);
            for (int32_t i = b_.count; i < n; i++) {
                b_.block[b_.start + i] = NewElementDefault<T>();
                b_.count = i + 1;
            }
        }
    }

    T* Step(ContainerCursor& cursor) override { return this->StepByIndex(cursor); }
    bool RemoveAtCursor(ContainerCursor& cursor) override { return this->RemoveAtIndexCursor(cursor); }
    bool RemoveFirst() override { return RemoveRange(0, 1); }
    bool RemoveLast() override { return RemoveRange(b_.count - 1, 1); }
    void Clear() override {
        for (int32_t i = 0; i < b_.count; i++) {
            DeleteElement(Slot(i));
        }
        PointerBlockFree(b_);
    }

    bool RemoveRange(int32_t index, int32_t n) override {
        if (!this->ClipRange(index, n)) {
            return false;
        }
        if (n == b_.count) {
            Clear();
            return true;
        }
        for (int32_t i = index; i < index + n; i++) {
            DeleteElement(Slot(i));
        }
        PointerBlockClose(b_, index, n);
        return true;
    }
    bool Move(int32_t from, int32_t to) override {
        if (from < 0 || from >= b_.count || to < 0 || to >= b_.count) {
            return false;
        }
        PointerBlockMove(b_, from, to);
        return true;
    }
    bool Swap(int32_t a, int32_t c) override {
        if (a < 0 || a >= b_.count || c < 0 || c >= b_.count) {
            return false;
        }
        void* t = b_.block[b_.start + a];
        b_.block[b_.start + a] = b_.block[b_.start + c];
        b_.block[b_.start + c] = t;
        return true;
    }
    void RotateLeft(int32_t n) override { Rotate(this->LeftRotation(n, false)); }
    void RotateRight(int32_t n) override { Rotate(this->LeftRotation(n, true)); }
    void Sort(Compare compare) override {
        if (b_.count > 1) {
            SortAdapter<T>::SortPointers(b_.block + b_.start, b_.count, compare);
        }
    }

protected:
    T* Place(int32_t index, const T* source, ElementPlacement how) override {
        // The element is made before any pointer moves; a source among the
        // own elements stays where it is either way.
        T* element = ConstructElementAt(MemAlloc(sizeof(T)), source, how);
        *PointerBlockOpen(b_, index) = element;
        return element;
    }

private:
    friend struct VectorTestAccess;

    T* Slot(int32_t index) const { return static_cast<T*>(b_.block[b_.start + index]); }
    void CopyFrom(const Container<T>& other) {
        PointerBlockReserve(b_, other.Count());
        this->AddAll(other);
    }
    void Rotate(int32_t r) {
        if (r > 0) {
            PointerBlockRotateLeft(b_, r);
        }
    }

    PointerBlock b_;
};

// --- 4-byte value storage ---

template <class T>
class Vector<T, kVectorValues> : public Container<T> {
public:
    typedef typename Container<T>::Compare Compare;

    Vector() : b_{0, nullptr, 0, 0} {}
    Vector(const Vector& other) : Container<T>(), b_{0, nullptr, 0, 0} { CopyFrom(other); }
    Vector(Vector&& other) noexcept : Container<T>(), b_(other.b_) { other.b_ = {0, nullptr, 0, 0}; }
    explicit Vector(const Container<T>& other) : b_{0, nullptr, 0, 0} { CopyFrom(other); }
    ~Vector() override { Clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            Clear();
            b_ = other.b_;
            other.b_ = {0, nullptr, 0, 0};
        }
        return *this;
    }

    int32_t Count() const override { return b_.count; }
    int32_t Capacity() const { return b_.capacity; }
    int32_t Start() const { return b_.start; }
    // The live values, contiguous; null when there is no block.
    T* Data() { return b_.block ? Values() : nullptr; }
    const T* Data() const { return b_.block ? const_cast<Vector*>(this)->Values() : nullptr; }

    T* TryAt(int32_t index) override {
        return index >= 0 && index < b_.count ? Values() + index : nullptr;
    }
    using Container<T>::TryAt;
    T& operator[](int32_t index) { return this->At(index); }
    const T& operator[](int32_t index) const { return this->At(index); }

    // Room for n values; the count stays.
    void Reserve(int32_t n) {
        if (n > b_.capacity) {
            int32_t count = b_.count;
            ValueBlockSetCount(b_, n, sizeof(T));
            b_.count = count;
        }
    }
    // New values are zero.
    void SetCount(int32_t n) { ValueBlockSetCount(b_, n, sizeof(T)); }

    T* Step(ContainerCursor& cursor) override { return this->StepByIndex(cursor); }
    bool RemoveAtCursor(ContainerCursor& cursor) override { return this->RemoveAtIndexCursor(cursor); }
    bool RemoveFirst() override { return RemoveRange(0, 1); }
    bool RemoveLast() override { return RemoveRange(b_.count - 1, 1); }
    void Clear() override { ValueBlockFree(b_); }

    bool RemoveRange(int32_t index, int32_t n) override {
        if (!this->ClipRange(index, n)) {
            return false;
        }
        ValueBlockClose(b_, index, n, sizeof(T));
        return true;
    }
    bool Move(int32_t from, int32_t to) override {
        if (from < 0 || from >= b_.count || to < 0 || to >= b_.count) {
            return false;
        }
        ValueBlockMove(b_, from, to, sizeof(T));
        return true;
    }
    bool Swap(int32_t a, int32_t c) override {
        if (a < 0 || a >= b_.count || c < 0 || c >= b_.count) {
            return false;
        }
        T t = Values()[a];
        Values()[a] = Values()[c];
        Values()[c] = t;
        return true;
    }
    void RotateLeft(int32_t n) override { Rotate(this->LeftRotation(n, false)); }
    void RotateRight(int32_t n) override { Rotate(this->LeftRotation(n, true)); }
    void Sort(Compare compare) override {
        if (b_.count > 1) {
            SortAdapter<T>::SortValues(Values(), b_.count, compare);
        }
    }

protected:
    T* Place(int32_t index, const T* source, ElementPlacement how) override {
        // Taken first: the source may be one of the values about to move.
        T value = how == kPlaceDefault ? T() : *source;
        T* slot = reinterpret_cast<T*>(ValueBlockOpen(b_, index, sizeof(T)));
        *slot = value;
        return slot;
    }

private:
    T* Values() const { return reinterpret_cast<T*>(b_.block) + b_.start; }
    void CopyFrom(const Container<T>& other) {
        Reserve(other.Count());
        this->AddAll(other);
    }
    void Rotate(int32_t r) {
        if (r > 0) {
            ValueBlockRotateLeft(b_, r, sizeof(T));
        }
    }

    ValueBlock b_;
};

// --- Contiguous storage ---

template <class T>
class Vector<T, kVectorContiguous> : public Container<T> {
public:
    typedef typename Container<T>::Compare Compare;

    Vector() : count_(0), items_(nullptr) {}
    Vector(const Vector& other) : Container<T>(), count_(0), items_(nullptr) { this->AddAll(other); }
    Vector(Vector&& other) noexcept : Container<T>(), count_(other.count_), items_(other.items_) {
        other.count_ = 0;
        other.items_ = nullptr;
    }
    explicit Vector(const Container<T>& other) : count_(0), items_(nullptr) { this->AddAll(other); }
    ~Vector() override { Clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Clear();
            this->AddAll(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            Clear();
            count_ = other.count_;
            items_ = other.items_;
            other.count_ = 0;
            other.items_ = nullptr;
        }
        return *this;
    }

    int32_t Count() const override { return count_; }
    T* Data() { return items_; }
    const T* Data() const { return items_; }

    T* TryAt(int32_t index) override {
        return index >= 0 && index < count_ ? items_ + index : nullptr;
    }
    using Container<T>::TryAt;
    T& operator[](int32_t index) { return this->At(index); }
    const T& operator[](int32_t index) const { return this->At(index); }

    // The block always holds exactly count elements: nothing to reserve.
    void Reserve(int32_t) {}
    // Reallocates to exactly n elements: the kept ones are moved over, new
    // ones default-constructed, surplus ones destroyed.
    void SetCount(int32_t n) {
        if (n <= 0) {
            Clear();
            return;
        }
        if (n == count_) {
            return;
        }
        T* block = static_cast<T*>(AllocateElements(n, sizeof(T)));
        int32_t kept = n < count_ ? n : count_;
        for (int32_t i = 0; i < kept; i++) {
            new (block + i) T(static_cast<T&&>(items_[i]));
        }
        for (int32_t i = kept; i < n; i++) {
            new (block + i) T();
        }
        Replace(block, n);
    }

    T* Step(ContainerCursor& cursor) override { return this->StepByIndex(cursor); }
    bool RemoveAtCursor(ContainerCursor& cursor) override { return this->RemoveAtIndexCursor(cursor); }
    bool RemoveFirst() override { return RemoveRange(0, 1); }
    bool RemoveLast() override { return RemoveRange(count_ - 1, 1); }
    void Clear() override { Replace(nullptr, 0); }

    bool RemoveRange(int32_t index, int32_t n) override {
        if (!this->ClipRange(index, n)) {
            return false;
        }
        int32_t left = count_ - n;
        T* block = static_cast<T*>(AllocateElements(left, sizeof(T)));
        for (int32_t i = 0, j = 0; i < count_; i++) {
            if (i < index || i >= index + n) {
                new (block + j++) T(static_cast<T&&>(items_[i]));
            }
        }
        Replace(block, left);
        return true;
    }
    bool Move(int32_t from, int32_t to) override {
        if (from < 0 || from >= count_ || to < 0 || to >= count_) {
            return false;
        }
        Reorder([from, to](int32_t k) {
            if (k == to) {
                return from;
            }
            if (from < to && k >= from && k < to) {
                return k + 1;
            }
            if (to < from && k > to && k <= from) {
                return k - 1;
            }
            return k;
        });
        return true;
    }
    bool Swap(int32_t a, int32_t c) override {
        if (a < 0 || a >= count_ || c < 0 || c >= count_) {
            return false;
        }
        Reorder([a, c](int32_t k) { return k == a ? c : (k == c ? a : k); });
        return true;
    }
    void RotateLeft(int32_t n) override { Rotate(this->LeftRotation(n, false)); }
    void RotateRight(int32_t n) override { Rotate(this->LeftRotation(n, true)); }
    void Sort(Compare compare) override {
        if (count_ < 2) {
            return;
        }
        // The elements' addresses are sorted, then each element is moved
        // once into a new block in that order.
        void** order = static_cast<void**>(AllocateElements(count_, sizeof(void*)));
        for (int32_t i = 0; i < count_; i++) {
            order[i] = items_ + i;
        }
        SortAdapter<T>::SortPointers(order, count_, compare);
        T* block = static_cast<T*>(AllocateElements(count_, sizeof(T)));
        for (int32_t i = 0; i < count_; i++) {
            new (block + i) T(static_cast<T&&>(*static_cast<T*>(order[i])));
        }
        MemFree(order);
        Replace(block, count_);
    }

protected:
    T* Place(int32_t index, const T* source, ElementPlacement how) override {
        T* block = static_cast<T*>(AllocateElements(count_ + 1, sizeof(T)));
        // The new element first: the source may live in the old block.
        ConstructElementAt(block + index, source, how);
        for (int32_t i = 0; i < count_; i++) {
            new (block + (i < index ? i : i + 1)) T(static_cast<T&&>(items_[i]));
        }
        Replace(block, count_ + 1);
        return items_ + index;
    }

private:
    // Destroys the current elements, frees their block and installs the new.
    void Replace(T* block, int32_t n) {
        for (int32_t i = 0; i < count_; i++) {
            items_[i].~T();
        }
        MemFree(items_);
        items_ = block;
        count_ = n;
    }
    // New element k is moved from old element source(k).
    template <class SourceIndex>
    void Reorder(SourceIndex source) {
        T* block = static_cast<T*>(AllocateElements(count_, sizeof(T)));
        for (int32_t k = 0; k < count_; k++) {
            new (block + k) T(static_cast<T&&>(items_[source(k)]));
        }
        Replace(block, count_);
    }
    void Rotate(int32_t r) {
        if (r > 0) {
            int32_t n = count_;
            Reorder([r, n](int32_t k) { return (k + r) % n; });
        }
    }

    int32_t count_;
    T* items_;
};
