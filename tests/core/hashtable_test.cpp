// HashTable: bucket counts, the insertion-ordered entry chain (setting,
// replacing, removing, rebalancing), key hashing and equality, and the
// common container interface over its entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/nr_hashtable.h"
#include "core/nr_string.h"

namespace {

// The value type comes first and the key type second, here and in Bucket.
typedef HashTable<int, String> Table;

// Lists the keys along the entry chain, from the oldest or, if backward, from the newest.
// Comparing both directions checks the links each way.
std::vector<std::string> Keys(Table& t, bool backward = false) {
    std::vector<std::string> out;
    Iterator<Bucket<int, String>> it(t, backward);
    while (Bucket<int, String>* e = it.Next()) {
        // Built from data and length, because a key may contain zero bytes.
        out.push_back(std::string(e->key.Data(), e->key.Length()));
    }
    return out;
}

// Passes the length along, so a zero byte doesn't end the key early.
String Key(const std::string& s) {
    return String(s.data(), static_cast<int32_t>(s.size()));
}

}  // namespace

TEST(HashTable, BucketCounts) {
    // The counts fit (expected + 1) * 5 / 4 in whole numbers: 15 gives 80 / 4 = 20 and 100 gives
    // 505 / 4 = 126. Zero and negative sizes still get one bucket.
    struct Case {
        int expected;
        int buckets;
    } cases[] = {{100, 126}, {15, 20}, {0, 1}, {-1, 1}, {-50, 1}, {1000, 1251}};
    for (const Case& c : cases) {
        Table t(c.expected);
        EXPECT_EQ(c.buckets, t.BucketCount()) << c.expected;
    }
    Table standard;
    // Fits the same rule for an expected size of 16: 85 / 4 = 21.
    EXPECT_EQ(21, standard.BucketCount());
}

TEST(HashTable, Rebalance) {
    // Where the table resizes by itself, the result is 1.6 buckets for each entry: 1000 entries
    // give 1600 and 10 give 16.
    struct Case {
        int expected;  // constructor argument
        int target;    // 0: the table decides
        int target2;   // a later explicit target, 0 for none
        int entries;
        int buckets;
    } cases[] = {
        {100, 0, 0, 1000, 1600},   // 1000 >= 4 x 126
        {799, 0, 0, 10, 16},       // 1000 buckets, 16 x 10 <= 1000: shrinks to the minimum
        {100, 0, 0, 100, 126},     // fits: nothing happens
        {799, 0, 0, 100, 1000},    // 1000 buckets, 16 x 100 > 1000: nothing happens
        {100, 7, 0, 50, 7},        // explicit target
        {100, 7, 126, 50, 126},    // and back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected << "/" << c.entries);
        Table t(c.expected);
        std::vector<std::string> order;
        for (int i = 0; i < c.entries; i++) {
            // Reverse-ordered keys so that insertion order differs from any
            // bucket order.
            std::string k = "K" + std::to_string((c.entries - i) * 7919 % 10007);
            // The keys are distinct: 10007 is prime and the factor stays between 1 and 1000, so no
            // two products leave the same remainder. A repeated key would replace an entry and
            // upset the counts below.
            t.Set(Key(k), i);
            order.push_back(k);
        }
        t.Rebalance(c.target);
        if (c.target2 > 0) {
            t.Rebalance(c.target2);
        }
        EXPECT_EQ(c.buckets, t.BucketCount());
        // Rebalancing moves entries between buckets but must leave the insertion order alone.
        EXPECT_EQ(order, Keys(t));
        // Adding up the chains of all buckets shows that no entry was lost or linked in twice.
        int chained = 0;
        for (int b = 0; b < t.BucketCount(); b++) {
            chained += t.ChainLength(b);
        }
        EXPECT_EQ(c.entries, chained);
        for (int i = 0; i < c.entries; i++) {
            // Stops the test before the next line would dereference a null result.
            ASSERT_NE(nullptr, t.Find(Key(order[i])));
            EXPECT_EQ(i, *t.Find(Key(order[i])));
        }
    }
}

TEST(HashTable, IterationFollowsInsertionOrder) {
    Table t;
    // True says that the key is new; replacing a value returns false.
    EXPECT_TRUE(t.Set(String("C"), 1));
    EXPECT_TRUE(t.Set(String("A"), 2));
    EXPECT_TRUE(t.Set(String("B"), 3));
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Keys(t));
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Keys(t, kIterateBackward));
    EXPECT_STREQ("C", t.First()->key.Text());
    EXPECT_STREQ("B", t.Last()->key.Text());
    // At counts from 0 in insertion order, not by bucket.
    EXPECT_STREQ("A", t.At(1).key.Text());
}

TEST(HashTable, ReplacingKeepsThePlace) {
    Table t;
    t.Set(String("A"), 1);
    t.Set(String("B"), 2);
    t.Set(String("C"), 3);
    // Removing and adding again would also give the new value, but would move B to the end; the
    // key order checked below rules that out.
    EXPECT_FALSE(t.Set(String("B"), 20));
    EXPECT_EQ(3, t.Count());
    EXPECT_EQ(20, *t.Find(String("B")));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Keys(t));
}

TEST(HashTable, RemovingFixesTheEntryChain) {
    struct Case {
        const char* removed;
        std::vector<std::string> left;
    } cases[] = {
        {"B", {"A", "C", "D"}},  // middle
        {"A", {"B", "C", "D"}},  // oldest
        {"D", {"A", "B", "C"}},  // newest
        {"X", {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Table t;
        for (const char* k : {"A", "B", "C", "D"}) {
            t.Set(String(k), 0);
        }
        // Three keys left means that the key was there to remove. X leaves all four, so Remove
        // must return false.
        EXPECT_EQ(c.left.size() == 3, t.Remove(String(c.removed)));
        EXPECT_FALSE(t.Contains(String(c.removed)));
        EXPECT_EQ(c.left, Keys(t));
        // Walks the chain from the newest end and turns the result round. A link repaired in only
        // one direction would show up here.
        EXPECT_EQ(c.left, [&] {
            std::vector<std::string> back = Keys(t, kIterateBackward);
            std::reverse(back.begin(), back.end());
            return back;
        }());
        t.Set(String(c.removed), 1);  // re-added at the newest end
        EXPECT_EQ(c.removed, Keys(t).back());
    }
}

TEST(HashTable, KeysCompareByteForByte) {
    // "\x01\x02" and "\x02\x01" have the same sum, so they share a bucket;
    // case matters; an embedded zero byte and the length take part.
    Table t(4);
    // The lengths are given where a zero byte matters: "abc" and "abc\0" must be two different
    // keys. The empty key is valid too.
    const std::string keys[] = {std::string("\x01\x02", 2), std::string("\x02\x01", 2), "abc",
                                "ABC", std::string("abc\0", 4), ""};
    // Proves the premise: with equal sums, only a comparison of the bytes can keep these two keys
    // apart.
    EXPECT_EQ(StringSum(keys[0].data(), 2), StringSum(keys[1].data(), 2));
    for (int i = 0; i < 6; i++) {
        EXPECT_TRUE(t.Set(Key(keys[i]), i));
    }
    EXPECT_EQ(6, t.Count());
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(nullptr, t.Find(Key(keys[i])));
        EXPECT_EQ(i, *t.Find(Key(keys[i])));
    }
    // Differs from both stored spellings, "abc" and "ABC", and so must not be found.
    EXPECT_EQ(nullptr, t.Find(String("Abc")));
}

TEST(HashTable, IntegerAndPointerKeys) {
    HashTable<int, int> numbers(10);  // 13 buckets
    // Covers the sign and both ends of the range. The smallest int is written as a subtraction
    // because 2147483648 itself doesn't fit an int.
    const int keys[] = {-1, 0, 13, 26, 2147483647, -2147483647 - 1};
    for (int k : keys) {
        numbers.Set(k, k / 2);
    }
    for (int k : keys) {
        ASSERT_NE(nullptr, numbers.Find(k));
        EXPECT_EQ(k / 2, *numbers.Find(k));
    }
    // 0, 13 and 26 hash to their own value: one bucket.
    EXPECT_EQ(3, numbers.ChainLength(0));
    // -1 is 0xFFFFFFFF taken unsigned.
    EXPECT_EQ(1, numbers.ChainLength(static_cast<int>(0xFFFFFFFFu % 13)));

    int objects[3];
    // The key is the address, not the int behind it, so objects needs no values.
    HashTable<bool, int*> set;
    set.Set(&objects[0], true);
    set.Set(&objects[2], true);
    EXPECT_TRUE(set.Contains(&objects[0]));
    EXPECT_FALSE(set.Contains(&objects[1]));
    EXPECT_TRUE(set.Remove(&objects[2]));
    EXPECT_EQ(1, set.Count());
}

TEST(HashTable, ContainerInterface) {
    Table t;
    for (const char* k : {"one", "two", "three", "four"}) {
        // The value is the key's length: 3 for "one" and "two", 5 for "three" and 4 for "four".
        t.Set(String(k), static_cast<int>(strlen(k)));
    }
    // Removal under an iterator, either direction.
    Iterator<Bucket<int, String>> it(t);
    // The loop has to carry on correctly after the current entry is gone. "one" and "two" are
    // neighbours, so a skipped entry would leave "two" behind.
    while (Bucket<int, String>* e = it.Next()) {
        if (e->value == 3) {
            EXPECT_TRUE(it.Remove());
            // The current entry is already removed, so a second call must not take a neighbour
            // instead.
            EXPECT_FALSE(it.Remove());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"three", "four"}), Keys(t));
    t.Set(String("five"), 4);
    // Drops "three" from the oldest end; the next line drops "five" from the newest.
    EXPECT_TRUE(t.RemoveFirst());
    EXPECT_TRUE(t.RemoveLast());
    EXPECT_EQ((std::vector<std::string>{"four"}), Keys(t));

    // Adding entries sets their keys; a copy keeps order and bucket count.
    Table other(50);
    other.Set(String("four"), 40);
    other.Set(String("six"), 6);
    // "four" is already present, so it keeps its place and takes the value 40, while "six" is
    // appended.
    t.AddAll(other);
    // The Bucket constructor takes the value first, then the key.
    t.Add(Bucket<int, String>(7, String("seven")));
    EXPECT_EQ((std::vector<std::string>{"four", "six", "seven"}), Keys(t));
    EXPECT_EQ(40, *t.Find(String("four")));
    Table copy(t);
    EXPECT_EQ(t.BucketCount(), copy.BucketCount());
    EXPECT_EQ(Keys(t), Keys(copy));
    EXPECT_STREQ("six", copy.TryAt(1)->key.Text());
    // Index 3 is one past the last of three entries; TryAt answers with null.
    EXPECT_EQ(nullptr, copy.TryAt(3));

    // The cast does what std::move would do and picks the move constructor.
    Table moved(static_cast<Table&&>(copy));
    EXPECT_EQ(Keys(t), Keys(moved));
    EXPECT_EQ(0, copy.Count());
    EXPECT_TRUE(copy.Set(String("again"), 1));  // the emptied table stays usable
    EXPECT_EQ((std::vector<std::string>{"again"}), Keys(copy));

    int buckets = t.BucketCount();
    t.Clear();
    EXPECT_EQ(0, t.Count());
    // Clearing drops the entries but keeps the table at its size.
    EXPECT_EQ(buckets, t.BucketCount());
    EXPECT_EQ(nullptr, t.First());
    // True, because the earlier "four" is gone from its bucket as well as from the chain.
    EXPECT_TRUE(t.Set(String("four"), 1));
    EXPECT_EQ(1, t.Count());
}

TEST(HashTable, AgreesWithAnOrderedModel) {
    // The fixed seed repeats the same sequence of steps on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    Table t(8);
    // A plain vector searched from the front: slow, but simple enough to serve as the reference
    // for order and values.
    std::vector<std::pair<std::string, int>> model;  // insertion order
    auto find = [&](const std::string& k) {
        return std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == k; });
    };
    for (int step = 0; step < 5000; step++) {
        // Only 300 different keys over 5000 steps, so replacing and removing existing entries
        // happens often.
        std::string k = "P" + std::to_string(rng() % 300);
        int v = static_cast<int>(rng() % 1000);
        // Three parts in five set a key, one removes and one rebalances, so the table tends to
        // fill up.
        switch (rng() % 5) {
        case 0: case 1: case 2: {
            auto at = find(k);
            // The expected result is taken from the model before the model itself changes.
            EXPECT_EQ(at == model.end(), t.Set(Key(k), v));
            if (at == model.end()) {
                model.emplace_back(k, v);
            } else {
                at->second = v;
            }
            break;
        }
        case 3: {
            auto at = find(k);
            EXPECT_EQ(at != model.end(), t.Remove(Key(k)));
            if (at != model.end()) {
                model.erase(at);
            }
            break;
        }
        case 4:
            // About a quarter of these calls name a target from 0 to 49, where 0 again leaves the
            // choice to the table; the rest pass 0 directly.
            t.Rebalance(rng() % 4 == 0 ? static_cast<int>(rng() % 50) : 0);
            break;
        }
        ASSERT_EQ(static_cast<int>(model.size()), t.Count());
        // The count is checked at each step, but values and order only at every hundredth, since
        // that walks the whole model.
        if (step % 100 == 0) {
            std::vector<std::string> keys;
            for (const auto& p : model) {
                keys.push_back(p.first);
                ASSERT_EQ(p.second, *t.Find(Key(p.first)));
            }
            ASSERT_EQ(keys, Keys(t));
        }
    }
}
