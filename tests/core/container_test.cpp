// Vector kinds, List and the common container interface: block geometry,
// the cost of inserts at either end, ordering operations against a model,
// stable and re-entrant sorting, iteration with removal, ownership, and the
// pseudo-random generator behind the random element.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/nr_list.h"
#include "core/nr_random.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Builds exact pointer-block layouts for the insert geometry cases.
struct VectorTestAccess {
    template <class T>
    static PointerBlock& Block(Vector<T, kVectorIndirect>& v) {
        return v.b_;
    }
};

namespace {

// Counts live instances so that ownership faults (leaks, double
// destruction) show up as a wrong balance.
struct Tracked {
    static int live;
    int value;
    Tracked() : value(0) { live++; }
    explicit Tracked(int v) : value(v) { live++; }
    Tracked(const Tracked& o) : value(o.value) { live++; }
    Tracked(Tracked&& o) noexcept : value(o.value) {
        o.value = -1;
        live++;
    }
    Tracked& operator=(const Tracked& o) {
        value = o.value;
        return *this;
    }
    ~Tracked() { live--; }
    bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::live = 0;

template <class T>
T Make(int v);
template <>
int Make<int>(int v) {
    return v;
}
template <>
Tracked Make<Tracked>(int v) {
    return Tracked(v);
}
int ValueOf(const int& v) {
    return v;
}
int ValueOf(const Tracked& t) {
    return t.value;
}

template <class T>
int Ascending(const T& a, const T& b) {
    return ValueOf(a) - ValueOf(b);
}
template <class T>
int Descending(const T& a, const T& b) {
    return ValueOf(b) - ValueOf(a);
}

template <class T>
std::vector<int> Forward(Container<T>& c) {
    std::vector<int> out;
    Iterator<T> it(c);
    while (T* e = it.Next()) {
        out.push_back(ValueOf(*e));
    }
    return out;
}

template <class T>
std::vector<int> Backward(Container<T>& c) {
    std::vector<int> out;
    Iterator<T> it(c, kIterateBackward);
    while (T* e = it.Next()) {
        out.push_back(ValueOf(*e));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

template <class T>
std::vector<int> Indexed(Container<T>& c) {
    std::vector<int> out;
    for (int i = 0; i < c.Count(); i++) {
        out.push_back(ValueOf(*c.TryAt(i)));
    }
    return out;
}

// Block position of the element at an index of an indirect vector. Only
// the live slots are searched: slots outside them may still hold stale
// copies of pointers that have moved.
template <class T>
int BlockPosition(const Vector<T, kVectorIndirect>& v, int index) {
    const T* element = &v[index];
    T* const* slots = v.Slots();
    for (int i = v.Start(); i < v.Start() + v.Count(); i++) {
        if (slots[i] == element) {
            return i;
        }
    }
    return -1;
}

// A model step: applies one randomly chosen operation to the container and
// to a std::vector model and checks that both agree.
template <class T>
void RunAgainstModel(Container<T>& c, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int> m;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 3000; step++) {
        int n = static_cast<int>(m.size());
        int op = pick(0, 13);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
        switch (op) {
        case 0: case 1: {
            int i = pick(-2, n + 2), v = pick(0, 60);
            c.InsertAt(i, Make<T>(v));
            m.insert(m.begin() + std::clamp(i, 0, n), v);
            break;
        }
        case 2: {
            int v = pick(0, 60);
            EXPECT_EQ(v, ValueOf(*c.Add(Make<T>(v))));
            m.push_back(v);
            break;
        }
        case 3: {
            int i = pick(-3, n + 1), k = pick(-1, 4);
            long b = std::max(i, 0), e = std::min<long>(static_cast<long>(i) + k, n);
            bool expected = k > 0 && b < e;
            EXPECT_EQ(expected, c.RemoveRange(i, k));
            if (expected) {
                m.erase(m.begin() + b, m.begin() + e);
            }
            break;
        }
        case 4: {
            int a = pick(-1, n), b = pick(-1, n);
            bool valid = a >= 0 && a < n && b >= 0 && b < n;
            EXPECT_EQ(valid, c.Move(a, b));
            if (valid) {
                int x = m[a];
                m.erase(m.begin() + a);
                m.insert(m.begin() + b, x);
            }
            break;
        }
        case 5: {
            int a = pick(-1, n), b = pick(-1, n);
            bool valid = a >= 0 && a < n && b >= 0 && b < n;
            EXPECT_EQ(valid, c.Swap(a, b));
            if (valid) {
                std::swap(m[a], m[b]);
            }
            break;
        }
        case 6: {
            int k = pick(-1, 2 * n + 1);
            bool right = pick(0, 1) == 1;
            right ? c.RotateRight(k) : c.RotateLeft(k);
            if (n >= 2 && k >= 1) {
                int r = k % n;
                std::rotate(m.begin(), right ? m.end() - r : m.begin() + r, m.end());
            }
            break;
        }
        case 7:
            if (pick(0, 3) == 0) {
                bool down = pick(0, 1) == 1;
                c.Sort(down ? &Descending<T> : &Ascending<T>);
                down ? std::sort(m.rbegin(), m.rend()) : std::sort(m.begin(), m.end());
            }
            break;
        case 8:
            EXPECT_EQ(n > 0, c.RemoveFirst());
            if (n > 0) m.erase(m.begin());
            break;
        case 9:
            EXPECT_EQ(n > 0, c.RemoveLast());
            if (n > 0) m.pop_back();
            break;
        case 10: {
            int k = pick(0, 3);
            bool front = pick(0, 1) == 1;
            int removed = std::min(k, n);
            EXPECT_EQ(removed, front ? c.RemoveFront(k) : c.RemoveBack(k));
            front ? m.erase(m.begin(), m.begin() + removed) : m.erase(m.end() - removed, m.end());
            break;
        }
        case 11:
            EXPECT_EQ(0, ValueOf(*c.AddDefault()));
            m.push_back(0);
            break;
        case 12: {
            // Remove every multiple of 7 while iterating, in either direction.
            bool backward = pick(0, 1) == 1;
            Iterator<T> it(c, backward);
            while (T* e = it.Next()) {
                if (ValueOf(*e) % 7 == 0) {
                    EXPECT_TRUE(it.Remove());
                    EXPECT_FALSE(it.Remove());
                }
            }
            m.erase(std::remove_if(m.begin(), m.end(), [](int v) { return v % 7 == 0; }), m.end());
            break;
        }
        case 13:
            if (pick(0, 40) == 0) {
                c.Clear();
                m.clear();
            }
            break;
        }
        ASSERT_EQ(static_cast<int>(m.size()), c.Count());
        ASSERT_EQ(m, Indexed(c));
        if (step % 50 == 0) {
            ASSERT_EQ(m, Forward(c));
            ASSERT_EQ(m, Backward(c));
        }
    }
}

}  // namespace

TEST(ContainerModel, EveryKindAgreesWithTheModel) {
    {
        Vector<Tracked> indirect;
        RunAgainstModel<Tracked>(indirect, 1);
        Vector<Tracked, kVectorContiguous> contiguous;
        RunAgainstModel<Tracked>(contiguous, 2);
        List<Tracked> list;
        RunAgainstModel<Tracked>(list, 3);
        Vector<int> values;
        RunAgainstModel<int>(values, 4);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(VectorIndirect, ReserveGeometry) {
    struct Case {
        int firstReserve;  // sets up the capacity (n + n / 2)
        int fill;          // elements added after it
        int reserve;
        int capacity;
        int start;
    } cases[] = {
        {0, 0, 1000, 1500, 250},     // empty vector
        {2000, 0, 600, 900, 150},    // capacity 3000: 600 > 500 and 600 < 750 shrinks
        {2000, 0, 400, 3000, 500},   // 400 <= 500: no shrink
        {2000, 0, 800, 3000, 500},   // 800 >= 3000 / 4: no shrink
        {10, 2, 5, 15, 2},           // room enough: nothing changes
        {8000, 1000, 600, 1500, 250} // never shrinks below the live count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstReserve << "/" << c.reserve);
        Vector<Tracked> v;
        if (c.firstReserve > 0) {
            v.Reserve(c.firstReserve);
        }
        for (int i = 0; i < c.fill; i++) {
            v.Add(Tracked(i));
        }
        v.Reserve(c.reserve);
        EXPECT_EQ(c.capacity, v.Capacity());
        EXPECT_EQ(c.start, v.Start());
        ASSERT_EQ(c.fill, v.Count());
        for (int i = 0; i < c.fill; i++) {
            ASSERT_EQ(i, v[i].value);
        }
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(VectorIndirect, FirstInsertAfterReserveGoesToStart) {
    Vector<String> v;
    v.Reserve(1000);
    v.Add(String("first"));
    EXPECT_EQ(250, BlockPosition(v, 0));
    EXPECT_STREQ("first", v[0].Text());
}

TEST(VectorIndirect, InsertMovesTowardTheLargerFreeRoom) {
    // Capacity 10, count 4, 6 free places. With start 5 the front holds
    // more than half of them: the first two pointers step forward. With
    // start 2 the pointers from index 2 on step back.
    struct Case {
        int start;
        int newStart;
        std::vector<int> positions;  // block positions of the five elements
    } cases[] = {
        {5, 4, {4, 5, 6, 7, 8}},
        {2, 2, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Vector<Tracked> v;
        PointerBlock& b = VectorTestAccess::Block(v);
        b.block = static_cast<void**>(AllocateElements(10, sizeof(void*)));
        b.capacity = 10;
        b.start = c.start;
        b.count = 4;
        for (int i = 0; i < 4; i++) {
            b.block[c.start + i] = NewElementCopy(Tracked(i * 10));
        }
        v.InsertAt(2, Tracked(99));
        EXPECT_EQ(c.newStart, v.Start());
        EXPECT_EQ(10, v.Capacity());
        std::vector<int> positions;
        for (int i = 0; i < 5; i++) {
            positions.push_back(BlockPosition(v, i));
        }
        EXPECT_EQ(c.positions, positions);
        EXPECT_EQ((std::vector<int>{0, 10, 99, 20, 30}), Indexed<Tracked>(v));
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(VectorIndirect, EndInsertIntoAFullEndUsesTheFreeRoom) {
    // Capacity 10, count 4. An insert at an end with room takes the slot
    // there; one at a full end while the other end has room centres the
    // pointers once (start (10 - 4) / 2 = 3) instead of stepping them all.
    struct Case {
        int start;
        bool front;
        int newStart;
        std::vector<int> positions;  // block positions of the five elements
        std::vector<int> values;
    } cases[] = {
        {6, false, 3, {3, 4, 5, 6, 7}, {0, 10, 20, 30, 99}},
        {0, true, 2, {2, 3, 4, 5, 6}, {99, 0, 10, 20, 30}},
        {2, false, 2, {2, 3, 4, 5, 6}, {0, 10, 20, 30, 99}},
        {6, true, 5, {5, 6, 7, 8, 9}, {99, 0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.front ? " front" : " back"));
        Vector<Tracked> v;
        PointerBlock& b = VectorTestAccess::Block(v);
        b.block = static_cast<void**>(AllocateElements(10, sizeof(void*)));
        b.capacity = 10;
        b.start = c.start;
        b.count = 4;
        for (int i = 0; i < 4; i++) {
            b.block[c.start + i] = NewElementCopy(Tracked(i * 10));
        }
        v.InsertAt(c.front ? 0 : 4, Tracked(99));
        EXPECT_EQ(c.newStart, v.Start());
        EXPECT_EQ(10, v.Capacity());
        std::vector<int> positions;
        for (int i = 0; i < 5; i++) {
            positions.push_back(BlockPosition(v, i));
        }
        EXPECT_EQ(c.positions, positions);
        EXPECT_EQ(c.values, Indexed<Tracked>(v));
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(VectorIndirect, EndInsertsMoveAFewPointersEach) {
    // Pointers moved over a long series of end inserts, counted through the
    // layout: an insert that leaves the block and the start where a
    // move-free insert would moved nothing; any other moved (or copied to a
    // new block) every pointer present before it. Amortised constant
    // inserts keep the total a small multiple of the insert count; stepping
    // the run on every insert makes it grow with the square.
    const int n = 100000;
    struct Case {
        const char* name;
        int (*where)(int step, int count);
    } cases[] = {
        {"append", [](int, int count) { return count; }},
        {"front", [](int, int) { return 0; }},
        {"alternate", [](int step, int count) { return step % 2 ? 0 : count; }},
        {"two back one front", [](int step, int count) { return step % 3 == 2 ? 0 : count; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<Tracked> v;
        std::deque<int> model;
        long long moved = 0;
        for (int step = 0; step < n; step++) {
            Tracked* const* slots = v.Slots();
            int start = v.Start();
            int count = v.Count();
            int index = c.where(step, count);
            v.InsertAt(index, Tracked(step));
            index == 0 ? model.push_front(step) : model.push_back(step);
            int expectedStart = index == 0 && count > 0 ? start - 1 : start;
            if (v.Slots() != slots || v.Start() != expectedStart) {
                moved += count;
            }
        }
        EXPECT_LE(moved, 8LL * n);
        ASSERT_EQ(std::vector<int>(model.begin(), model.end()), Indexed<Tracked>(v));
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(VectorIndirect, ElementsNeverMove) {
    Vector<Tracked> v;
    std::vector<const Tracked*> addresses;
    for (int i = 0; i < 300; i++) {
        addresses.push_back(v.InsertAt(i % 2 ? 0 : v.Count(), Tracked(i)));
    }
    v.Sort(&Ascending<Tracked>);
    v.RotateLeft(17);
    v.Move(3, 250);
    v.Swap(0, 299);
    v.Reserve(5000);
    for (int i = 0; i < v.Count(); i++) {
        EXPECT_EQ(addresses[v[i].value], &v[i]);
    }
}

TEST(VectorIndirect, RotationRebuildsTheBlock) {
    Vector<Tracked> v;
    for (int i = 0; i < 8; i++) {
        v.Add(Tracked(i));
    }
    v.RotateRight(3);
    EXPECT_EQ(12, v.Capacity());  // count + count / 2
    EXPECT_EQ(2, v.Start());      // count / 4
    EXPECT_EQ((std::vector<int>{5, 6, 7, 0, 1, 2, 3, 4}), Indexed<Tracked>(v));
}

TEST(VectorValues, GrowthSize) {
    struct Case {
        int n;
        int g;
    } cases[] = {{0, 6}, {4, 6}, {5, 7}, {100, 150}, {1365, 2047}, {1366, 3414}, {10000, 12048}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.g, ValueVectorGrowth(c.n)) << c.n;
    }
}

TEST(VectorValues, SetCountGeometry) {
    Vector<int> v;
    v.SetCount(5);
    EXPECT_EQ(7, v.Capacity());
    EXPECT_EQ(0, v.Start());
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(0, v[i]);  // new values are zero
        v[i] = i + 1;
    }
    v.SetCount(10000);
    EXPECT_EQ(12048, v.Capacity());
    EXPECT_EQ(3, v[2]);
    // 12048 - g(10) = 12033 spare values are far above 8191 bytes: a new
    // block of g(10) = 15 values with start (15 - 10) / 4 = 1.
    v.SetCount(10);
    EXPECT_EQ(15, v.Capacity());
    EXPECT_EQ(1, v.Start());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0}), Indexed<int>(v));
    v.SetCount(0);
    EXPECT_EQ(0, v.Capacity());
    EXPECT_EQ(nullptr, v.Data());
}

TEST(VectorValues, InsertIntoFullBlockGrowsByG) {
    Vector<int> v;
    for (int i = 0; i < 6; i++) {
        v.Add(i);
    }
    EXPECT_EQ(6, v.Capacity());
    v.InsertAt(1, 100);  // full: grows to g(7) = 10
    EXPECT_EQ(10, v.Capacity());
    EXPECT_EQ((std::vector<int>{0, 100, 1, 2, 3, 4, 5}), Indexed<int>(v));
    // Room in front after removing the first values is used for inserts
    // below the middle.
    v.RemoveFront(2);
    int start = v.Start();
    v.InsertAt(1, 7);
    EXPECT_EQ(start - 1, v.Start());
    EXPECT_EQ((std::vector<int>{1, 7, 2, 3, 4, 5}), Indexed<int>(v));
}

TEST(VectorValues, QueueUseStaysInsideTheBlock) {
    // Taking from the front and adding at the back must reuse the block
    // rather than grow it without end.
    Vector<int> v;
    for (int i = 0; i < 100; i++) {
        v.Add(i);
    }
    int capacity = v.Capacity();
    for (int i = 100; i < 20000; i++) {
        v.RemoveFirst();
        v.Add(i);
    }
    EXPECT_EQ(capacity, v.Capacity());
    EXPECT_EQ(19900, v[0]);
    EXPECT_EQ(19999, v[99]);
}

TEST(Containers, AddingFromOwnElements) {
    {
        Vector<Tracked, kVectorContiguous> contiguous;
        contiguous.Add(Tracked(5));
        contiguous.Add(Tracked(6));
        // The source lives in the block that these adds reallocate.
        contiguous.Add(contiguous[0]);
        contiguous.AddCopies(3, contiguous[1]);
        contiguous.AddAll(contiguous);
        EXPECT_EQ((std::vector<int>{5, 6, 5, 6, 6, 6, 5, 6, 5, 6, 6, 6}), Indexed<Tracked>(contiguous));

        Vector<int> values;
        values.Add(1);
        values.InsertAt(0, values[0]);
        values.AddAll(values);
        EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Indexed<int>(values));

        List<Tracked> list;
        list.Add(Tracked(1));
        list.Add(Tracked(2));
        list.AddAll(list);
        EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), Indexed<Tracked>(list));
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(Containers, OwnershipAndCopies) {
    {
        Vector<Tracked> v;
        Tracked* owned = new Tracked(42);
        Tracked* stored = v.AddOwned(owned);
        EXPECT_EQ(42, stored->value);
        EXPECT_EQ(1, Tracked::live);  // the source object is gone

        List<Tracked> list(v);
        list.AddCopies(2, Tracked(7));
        Vector<Tracked, kVectorContiguous> contiguous(list);
        EXPECT_TRUE(contiguous.SameElements(list));
        contiguous.At(1).value = 8;
        EXPECT_FALSE(contiguous.SameElements(list));

        Tracked array[3];
        EXPECT_EQ(3, list.CopyTo(array));
        EXPECT_EQ(42, array[0].value);
        EXPECT_EQ(7, array[2].value);

        Vector<Tracked> copy = v;
        copy[0].value = 1;
        EXPECT_EQ(42, v[0].value);  // copies are deep
        Vector<Tracked> moved(static_cast<Vector<Tracked>&&>(copy));
        EXPECT_EQ(0, copy.Count());
        EXPECT_EQ(1, moved[0].value);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(Containers, LenientAccessOutsideTheRange) {
    Vector<String> v;
    List<String> list;
    Vector<int> values;
    Container<String>* kinds[] = {&v, &list};
    for (Container<String>* c : kinds) {
        EXPECT_EQ(nullptr, c->TryAt(0));
        EXPECT_EQ(nullptr, c->First());
        EXPECT_EQ(nullptr, c->Last());
        EXPECT_EQ(nullptr, c->Random());
        c->Add(String("a"));
        c->Add(String("b"));
        EXPECT_EQ(nullptr, c->TryAt(-1));
        EXPECT_EQ(nullptr, c->TryAt(2));
        EXPECT_STREQ("b", c->Last()->Text());
        EXPECT_FALSE(c->RemoveRange(2, 1));
        EXPECT_FALSE(c->RemoveRange(0, 0));
        EXPECT_FALSE(c->Move(0, 2));
    }
    EXPECT_EQ(nullptr, values.TryAt(0));
}

TEST(Containers, StringListSortOrders) {
    Vector<String> v;
    const char* words[] = {"beta", "Alpha", "alpha", "Beta", "gamma"};
    for (const char* w : words) {
        v.Add(String(w));
    }
    v.Sort(&String::CompareForSort);
    std::vector<std::string> up;
    for (int i = 0; i < v.Count(); i++) {
        up.push_back(v[i].Text());
    }
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alpha", "Beta", "beta", "gamma"}), up);
    v.Sort(&String::CompareForSortDescending);
    EXPECT_STREQ("gamma", v[0].Text());
    EXPECT_STREQ("Alpha", v[4].Text());
}

namespace {

// Sort keys with many ties: the value is key * kSeqRange + insertion
// number, the comparison looks at the key only, so a stable sort leaves
// the insertion numbers of equal keys ascending.
const int kSeqRange = 100000;

template <class T>
int ByKey(const T& a, const T& b) {
    return ValueOf(a) / kSeqRange - ValueOf(b) / kSeqRange;
}

template <class T>
void CheckStableSort(Container<T>& c, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int> model;
    for (int i = 0; i < 3000; i++) {
        int v = static_cast<int>(rng() % 40) * kSeqRange + i;
        c.Add(Make<T>(v));
        model.push_back(v);
    }
    c.Sort(&ByKey<T>);
    std::stable_sort(model.begin(), model.end(),
                     [](int a, int b) { return a / kSeqRange < b / kSeqRange; });
    EXPECT_EQ(model, Indexed(c));
    // Sorting sorted input, and sorting backward, keep stability too.
    c.Sort(&ByKey<T>);
    EXPECT_EQ(model, Indexed(c));
    c.Sort([](const T& a, const T& b) { return ByKey(b, a); });
    std::stable_sort(model.begin(), model.end(),
                     [](int a, int b) { return a / kSeqRange > b / kSeqRange; });
    EXPECT_EQ(model, Indexed(c));
}

// Sorted from inside the comparison of another sort of the same element
// type.
Vector<Tracked>* gInnerVector = nullptr;
List<Tracked>* gInnerList = nullptr;
int gInnerSorts = 0;

int AscendingSortingInside(const Tracked& a, const Tracked& b) {
    if (gInnerSorts++ % 16 == 0) {
        gInnerVector->Sort(&Descending<Tracked>);
        gInnerList->Sort(&Descending<Tracked>);
    }
    return a.value - b.value;
}

}  // namespace

TEST(ContainerSort, StableForEveryKind) {
    {
        Vector<Tracked> indirect;
        CheckStableSort<Tracked>(indirect, 11);
        Vector<Tracked, kVectorContiguous> contiguous;
        CheckStableSort<Tracked>(contiguous, 12);
        List<Tracked> list;
        CheckStableSort<Tracked>(list, 13);
        Vector<int> values;
        CheckStableSort<int>(values, 14);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(ContainerSort, ComparisonMaySortAnotherContainer) {
    {
        Vector<Tracked> inner;
        List<Tracked> innerList;
        for (int i = 0; i < 20; i++) {
            inner.Add(Tracked(i * 7 % 20));
            innerList.Add(Tracked(i * 3 % 20));
        }
        gInnerVector = &inner;
        gInnerList = &innerList;
        gInnerSorts = 0;
        Vector<Tracked> outer;
        std::vector<int> model;
        for (int i = 0; i < 500; i++) {
            int v = (i * 7919) % 1000;
            outer.Add(Tracked(v));
            model.push_back(v);
        }
        outer.Sort(&AscendingSortingInside);
        std::sort(model.begin(), model.end());
        EXPECT_GT(gInnerSorts, 16);
        EXPECT_EQ(model, Indexed<Tracked>(outer));
        std::vector<int> down(20);
        for (int i = 0; i < 20; i++) {
            down[i] = 19 - i;
        }
        EXPECT_EQ(down, Indexed<Tracked>(inner));
        EXPECT_EQ(down, Indexed<Tracked>(innerList));
        gInnerVector = nullptr;
        gInnerList = nullptr;
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(Random, FirstNumbersAndIndexes) {
    uint32_t saved = RandomSeed();
    SetRandomSeed(1);
    EXPECT_EQ(41, Random15());
    EXPECT_EQ(18467, Random15());
    EXPECT_EQ(6334, Random15());

    SetRandomSeed(1);
    EXPECT_EQ(1678874814, Random31());  // (41 << 30 | 18467 << 15 | 6334) & 0x7FFFFFFF

    EXPECT_EQ(0, RandomIndex(1));
    EXPECT_EQ(0, RandomIndex(0));
    EXPECT_EQ(0, RandomIndex(-5));

    // The random element is the one at Random31() mod count.
    Vector<int> v;
    for (int i = 0; i < 10; i++) {
        v.Add(i * 3);
    }
    SetRandomSeed(1);
    EXPECT_EQ(1678874814 % 10 * 3, *v.Random());
    SetRandomSeed(saved);
}
