// HashTable<V, K>: maps keys K to values V (with V = bool it serves as a set
// of K). Entries sit in bucket chains (a contiguous Vector of
// List<Bucket<V, K>>) and, in insertion order, in one doubly linked entry
// chain across all buckets, so iteration returns entries oldest first
// whatever their buckets. String keys hash to their 32-bit sum (StringSum),
// integer and pointer keys to their own value; the bucket is the hash
// modulo the bucket count, unsigned. The table implements the common
// Container interface over its Bucket entries; the ordering operations of
// sequences are fatal internal errors here.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/nr_container.h"
#include "core/nr_list.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// --- Key hashing and equality ---

inline uint32_t HashKeyOf(const String& key) {
    return StringSum(key.Data(), key.Length());
}

// Integers and enumerations hash to their own value.
template <class K>
inline uint32_t HashKeyOf(const K& key) {
    return static_cast<uint32_t>(key);
}

template <class P>
inline uint32_t HashKeyOf(P* const& key) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}

// String keys compare byte for byte with equal lengths (case-sensitive).
inline bool HashKeysEqual(const String& a, const String& b) {
    return a.Length() == b.Length() && (a.Length() == 0 || memcmp(a.Data(), b.Data(), a.Length()) == 0);
}

template <class K>
inline bool HashKeysEqual(const K& a, const K& b) {
    return a == b;
}

// --- Entries ---

// An entry: value, key, and its place in the table (the key's hash and the
// links of the insertion-ordered entry chain). Copies take value and key
// only; the place belongs to the table.
template <class V, class K>
struct Bucket {
    typedef ListNode<Bucket> Node;

    V value;
    K key;
    uint32_t hash;
    Node* older;
    Node* newer;

    Bucket() : value(), key(), hash(0), older(nullptr), newer(nullptr) {}
    Bucket(const V& v, const K& k) : value(v), key(k), hash(0), older(nullptr), newer(nullptr) {}
    Bucket(V&& v, K&& k)
        : value(static_cast<V&&>(v)), key(static_cast<K&&>(k)), hash(0), older(nullptr),
          newer(nullptr) {}
    Bucket(const Bucket& other)
        : value(other.value), key(other.key), hash(0), older(nullptr), newer(nullptr) {}
    Bucket(Bucket&& other) noexcept
        : value(static_cast<V&&>(other.value)), key(static_cast<K&&>(other.key)), hash(0),
          older(nullptr), newer(nullptr) {}
    Bucket& operator=(const Bucket& other) {
        value = other.value;
        key = other.key;
        return *this;
    }
};

// Expected entry count of a table made without one.
const int32_t kHashTableDefaultExpected = 16;

template <class V, class K>
class HashTable : public Container<Bucket<V, K>> {
public:
    typedef Bucket<V, K> Entry;
    typedef ListNode<Entry> Node;
    typedef List<Entry> Chain;
    typedef typename Container<Entry>::Compare Compare;

    // Bucket count (expected + 1) x 1.25, truncated (at least one).
    explicit HashTable(int32_t expected = kHashTableDefaultExpected)
        : count_(0), bucketCount_(0), oldest_(nullptr), newest_(nullptr) {
        int64_t buckets = (static_cast<int64_t>(expected) + 1) * 5 / 4;
        SetBuckets(buckets < 1 ? 1 : (buckets > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(buckets)));
    }
    HashTable(const HashTable& other)
        : Container<Entry>(), count_(0), bucketCount_(0), oldest_(nullptr), newest_(nullptr) {
        SetBuckets(other.bucketCount_);
        this->AddAll(other);
    }
    // Takes the entries over; the other table is left empty with one bucket.
    HashTable(HashTable&& other) noexcept
        : Container<Entry>(), count_(other.count_),
          buckets_(static_cast<Vector<Chain, kVectorContiguous>&&>(other.buckets_)),
          bucketCount_(other.bucketCount_), oldest_(other.oldest_), newest_(other.newest_) {
        other.Abandon();
    }
    ~HashTable() override { Clear(); }

    HashTable& operator=(HashTable&& other) noexcept {
        if (this != &other) {
            Clear();
            count_ = other.count_;
            buckets_ = static_cast<Vector<Chain, kVectorContiguous>&&>(other.buckets_);
            bucketCount_ = other.bucketCount_;
            oldest_ = other.oldest_;
            newest_ = other.newest_;
            other.Abandon();
        }
        return *this;
    }

    HashTable& operator=(const HashTable& other) {
        if (this != &other) {
            Clear();
            if (bucketCount_ != other.bucketCount_) {
                SetBuckets(other.bucketCount_);
            }
            this->AddAll(other);
        }
        return *this;
    }

    int32_t BucketCount() const { return bucketCount_; }
    // Length of one bucket's chain (0 outside the bucket range).
    int32_t ChainLength(int32_t bucket) const {
        return bucket >= 0 && bucket < bucketCount_ ? buckets_.Data()[bucket].Count() : 0;
    }

    // The value stored for the key, or null.
    V* Find(const K& key) {
        Node* node = FindNode(key, HashKeyOf(key));
        return node ? &node->value.value : nullptr;
    }
    const V* Find(const K& key) const { return const_cast<HashTable*>(this)->Find(key); }
    bool Contains(const K& key) const { return const_cast<HashTable*>(this)->Find(key) != nullptr; }
    // The whole entry for the key, or null.
    Entry* FindEntry(const K& key) {
        Node* node = FindNode(key, HashKeyOf(key));
        return node ? &node->value : nullptr;
    }

    // True when a new entry was made (at the newest end of the entry
    // chain); false when an existing entry's value was replaced in place.
    bool Set(const K& key, const V& value) {
        bool made;
        SetEntry(key, value, made);
        return made;
    }
    // Removes the key's entry; false when it was not there.
    bool Remove(const K& key) {
        Node* node = FindNode(key, HashKeyOf(key));
        if (node == nullptr) {
            return false;
        }
        DeleteEntry(node);
        return true;
    }

    // New bucket count: target when positive. Otherwise the table decides:
    // it stays while count < 4 x buckets and either buckets < 400 or
    // 16 x count > buckets; else it becomes max(16, count x 1.6). Entries
    // are moved in entry-chain order and keep their iteration order.
    void Rebalance(int32_t target = 0) {
        int32_t n = target;
        if (target <= 0) {
            bool fits = count_ < 4 * static_cast<int64_t>(bucketCount_) &&
                        (bucketCount_ < 400 || 16 * static_cast<int64_t>(count_) > bucketCount_);
            if (fits) {
                return;
            }
            int64_t wanted = static_cast<int64_t>(count_) * 8 / 5;
            n = wanted < 16 ? 16 : (wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(wanted));
        }
        if (n == bucketCount_) {
            return;
        }
        Vector<Chain, kVectorContiguous> fresh;
        fresh.SetCount(n);
        for (Node* node = oldest_; node != nullptr; node = node->value.newer) {
            ChainOf(node->value.hash).UnlinkNode(node);
            fresh.Data()[node->value.hash % static_cast<uint32_t>(n)].AppendNode(node);
        }
        buckets_ = static_cast<Vector<Chain, kVectorContiguous>&&>(fresh);
        bucketCount_ = n;
    }

    // --- Common interface ---
    int32_t Count() const override { return count_; }
    Entry* TryAt(int32_t index) override {
        if (index < 0 || index >= count_) {
            return nullptr;
        }
        Node* node;
        if (index <= count_ / 2) {
            node = oldest_;
            for (int32_t k = 0; k < index; k++) {
                node = node->value.newer;
            }
        } else {
            node = newest_;
            for (int32_t k = count_ - 1; k > index; k--) {
                node = node->value.older;
            }
        }
        return &node->value;
    }
    using Container<Entry>::TryAt;
    Entry* First() override { return oldest_ ? &oldest_->value : nullptr; }
    Entry* Last() override { return newest_ ? &newest_->value : nullptr; }

    Entry* Step(ContainerCursor& cursor) override {
        Node* node = static_cast<Node*>(cursor.node);
        if (!cursor.started) {
            cursor.started = true;
            node = cursor.backward ? newest_ : oldest_;
        } else if (node != nullptr) {
            node = cursor.backward ? node->value.older : node->value.newer;
        }
        cursor.node = node;
        cursor.current = node != nullptr;
        return node ? &node->value : nullptr;
    }
    bool RemoveAtCursor(ContainerCursor& cursor) override {
        if (!cursor.current) {
            return false;
        }
        Node* node = static_cast<Node*>(cursor.node);
        Node* passed = cursor.backward ? node->value.newer : node->value.older;
        DeleteEntry(node);
        cursor.node = passed;
        cursor.started = passed != nullptr;
        cursor.current = false;
        return true;
    }
    bool RemoveFirst() override { return oldest_ ? (DeleteEntry(oldest_), true) : false; }
    bool RemoveLast() override { return newest_ ? (DeleteEntry(newest_), true) : false; }
    // Empties every chain and the entry chain; the bucket count stays.
    void Clear() override {
        while (oldest_ != nullptr) {
            DeleteEntry(oldest_);
        }
    }

    // Sequence operations a hash table has no use for.
    Entry* InsertAt(int32_t, const Entry&) override { ContainerUnsupported(kLineHashInsertCopy); }
    Entry* InsertAt(int32_t, Entry&&) override { ContainerUnsupported(kLineHashInsertMove); }
    bool RemoveRange(int32_t, int32_t) override { ContainerUnsupported(kLineHashRemoveRange); }
    bool Move(int32_t, int32_t) override { ContainerUnsupported(kLineHashMove); }
    bool Swap(int32_t, int32_t) override { ContainerUnsupported(kLineHashSwap); }
    void RotateLeft(int32_t) override { ContainerUnsupported(kLineHashRotateLeft); }
    void RotateRight(int32_t) override { ContainerUnsupported(kLineHashRotateRight); }
    void Sort(Compare) override { ContainerUnsupported(kLineHashSort); }

protected:
    // Adding an entry sets its key; the index plays no part.
    Entry* Place(int32_t, const Entry* source, ElementPlacement how) override {
        bool made;
        if (how == kPlaceDefault) {
            return SetEntry(K(), V(), made);
        }
        if (how == kPlaceMove) {
            Entry* from = const_cast<Entry*>(source);
            return SetEntry(static_cast<K&&>(from->key), static_cast<V&&>(from->value), made);
        }
        return SetEntry(source->key, source->value, made);
    }

private:
    // After a move: no entries, and one empty bucket so the table stays
    // usable.
    void Abandon() {
        count_ = 0;
        oldest_ = nullptr;
        newest_ = nullptr;
        SetBuckets(1);
    }
    void SetBuckets(int32_t n) {
        buckets_.SetCount(n);
        bucketCount_ = n;
    }
    Chain& ChainOf(uint32_t hash) { return buckets_.Data()[hash % static_cast<uint32_t>(bucketCount_)]; }

    Node* FindNode(const K& key, uint32_t hash) {
        for (Node* node = ChainOf(hash).FirstNode(); node != nullptr; node = node->next) {
            if (node->value.hash == hash && HashKeysEqual(node->value.key, key)) {
                return node;
            }
        }
        return nullptr;
    }

    // Replaces the value of an existing key in place, or appends a new
    // entry to the key's chain and to the newest end of the entry chain.
    template <class KeyArg, class ValueArg>
    Entry* SetEntry(KeyArg&& key, ValueArg&& value, bool& made) {
        uint32_t hash = HashKeyOf(key);
        Node* node = FindNode(key, hash);
        if (node != nullptr) {
            node->value.value = static_cast<ValueArg&&>(value);
            made = false;
            return &node->value;
        }
        node = Chain::NewNode(static_cast<ValueArg&&>(value), static_cast<KeyArg&&>(key));
        node->value.hash = hash;
        ChainOf(hash).AppendNode(node);
        node->value.older = newest_;
        if (newest_) {
            newest_->value.newer = node;
        } else {
            oldest_ = node;
        }
        newest_ = node;
        count_++;
        made = true;
        return &node->value;
    }

    void DeleteEntry(Node* node) {
        Entry& entry = node->value;
        if (entry.older) {
            entry.older->value.newer = entry.newer;
        } else {
            oldest_ = entry.newer;
        }
        if (entry.newer) {
            entry.newer->value.older = entry.older;
        } else {
            newest_ = entry.older;
        }
        ChainOf(entry.hash).DeleteNode(node);
        count_--;
    }

    int32_t count_;
    Vector<Chain, kVectorContiguous> buckets_;
    int32_t bucketCount_;
    Node* oldest_;
    Node* newest_;
};
