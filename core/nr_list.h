// List<T>: the owning doubly linked list (count, first node, last node; each
// node holds previous, next and the element itself). It implements the
// common Container interface, ordering included: insertion, removal,
// moving, rotation and sorting relink nodes and never copy elements. The
// node-level operations at the end serve the hash table, whose bucket
// chains are lists.
#pragma once

#include <stdint.h>

#include "core/nr_container.h"

// Keeps each element in its own heap node, so an element's address stays the same while nodes are
// relinked around it. NewNode makes a node and DestroyNode frees it; in between, the list it is
// linked into owns it. LinkBefore and UnlinkNode carry the bookkeeping of count and both ends for
// placing, moving, sorting and single removal, while Clear, Rotate and the move operations set
// those fields directly. A node may change lists, but it must be unlinked from the list that
// counts it before another one links it.
template <class T>
struct ListNode {
    ListNode* previous;
    ListNode* next;
    T value;

    template <class... Args>
    explicit ListNode(Args&&... args)
        : previous(nullptr), next(nullptr), value(static_cast<Args&&>(args)...) {}
};

template <class T>
class List : public Container<T> {
public:
    typedef ListNode<T> Node;
    typedef typename Container<T>::Compare Compare;

    List() : count_(0), first_(nullptr), last_(nullptr) {}
    List(const List& other) : Container<T>(), count_(0), first_(nullptr), last_(nullptr) {
        this->AddAll(other);
    }
    // The nodes change owner, so the source must be emptied; otherwise its destructor would free
    // them a second time.
    List(List&& other) noexcept
        : Container<T>(), count_(other.count_), first_(other.first_), last_(other.last_) {
        other.count_ = 0;
        other.first_ = nullptr;
        other.last_ = nullptr;
    }
    explicit List(const Container<T>& other) : count_(0), first_(nullptr), last_(nullptr) {
        this->AddAll(other);
    }
    ~List() override { Clear(); }

    List& operator=(const List& other) {
        // Without this test, self-assignment would clear the very elements it is about to copy.
        if (this != &other) {
            Clear();
            this->AddAll(other);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept {
        if (this != &other) {
            Clear();
            count_ = other.count_;
            first_ = other.first_;
            last_ = other.last_;
            other.count_ = 0;
            other.first_ = nullptr;
            other.last_ = nullptr;
        }
        return *this;
    }

    int32_t Count() const override { return count_; }
    T* TryAt(int32_t index) override {
        Node* node = NodeAt(index);
        return node ? &node->value : nullptr;
    }
    using Container<T>::TryAt;
    T* First() override { return first_ ? &first_->value : nullptr; }
    T* Last() override { return last_ ? &last_->value : nullptr; }

    // A fresh cursor enters at the end its direction starts from. After the last element the node
    // is null but `started` stays true, so further steps keep returning null instead of starting
    // over.
    T* Step(ContainerCursor& cursor) override {
        Node* node = static_cast<Node*>(cursor.node);
        if (!cursor.started) {
            cursor.started = true;
            node = cursor.backward ? last_ : first_;
        } else if (node != nullptr) {
            node = cursor.backward ? node->previous : node->next;
        }
        cursor.node = node;
        cursor.current = node != nullptr;
        return node ? &node->value : nullptr;
    }
    bool RemoveAtCursor(ContainerCursor& cursor) override {
        // Removal clears `current`, so a second removal without a step in between returns false.
        if (!cursor.current) {
            return false;
        }
        Node* node = static_cast<Node*>(cursor.node);
        // Park on the neighbour already passed; without one the next step
        // starts over at the (new) first or last node.
        Node* passed = cursor.backward ? node->next : node->previous;
        DeleteNode(node);
        // With A, B, C and a forward cursor on B, the cursor parks on A and the next step returns
        // C.
        cursor.node = passed;
        cursor.started = passed != nullptr;
        cursor.current = false;
        return true;
    }

    bool RemoveFirst() override { return first_ ? (DeleteNode(first_), true) : false; }
    bool RemoveLast() override { return last_ ? (DeleteNode(last_), true) : false; }
    void Clear() override {
        Node* node = first_;
        while (node != nullptr) {
            // Read before the node is freed, since the link lives inside it.
            Node* next = node->next;
            DestroyNode(node);
            node = next;
        }
        count_ = 0;
        first_ = nullptr;
        last_ = nullptr;
    }

    bool RemoveRange(int32_t index, int32_t n) override {
        if (!this->ClipRange(index, n)) {
            return false;
        }
        Node* node = NodeAt(index);
        for (int32_t k = 0; k < n; k++) {
            Node* next = node->next;
            DeleteNode(node);
            node = next;
        }
        return true;
    }
    bool Move(int32_t from, int32_t to) override {
        if (from < 0 || from >= count_ || to < 0 || to >= count_) {
            return false;
        }
        if (from != to) {
            Node* node = NodeAt(from);
            UnlinkNode(node);
            // The target is looked up after unlinking, in a list one shorter. Moving A from 0 to 2
            // in A B C D leaves B C D, finds D and gives B C A D. For the last place NodeAt
            // returns null, which appends.
            LinkBefore(node, NodeAt(to));
        }
        return true;
    }
    bool Swap(int32_t a, int32_t b) override {
        if (a < 0 || a >= count_ || b < 0 || b >= count_) {
            return false;
        }
        // The two moves below work only with the smaller index in `a`.
        if (a > b) {
            int32_t t = a;
            a = b;
            b = t;
        }
        if (a != b) {
            // Swapping 0 and 2 in A B C D gives C A B D after the first move, which pushed A to a
            // + 1, and C B A D after the second. For neighbours the second move has equal indexes
            // and does nothing.
            Move(b, a);      // the later node to the earlier place
            Move(a + 1, b);  // and the earlier one to the later place
        }
        return true;
    }
    void RotateLeft(int32_t n) override { Rotate(this->LeftRotation(n, false)); }
    void RotateRight(int32_t n) override { Rotate(this->LeftRotation(n, true)); }
    void Sort(Compare compare) override {
        if (count_ < 2) {
            return;
        }
        // Sorts an array of node pointers and then rebuilds the chain from it, so pointers to
        // nodes and elements held elsewhere stay valid.
        void** nodes = static_cast<void**>(AllocateElements(count_, sizeof(void*)));
        int32_t n = 0;
        for (Node* node = first_; node != nullptr; node = node->next) {
            nodes[n++] = node;
        }
        SortAdapter<T>::template SortNodes<Node>(nodes, n, compare);
        // The list must look empty before the loop, because AppendNode links behind `last_` and
        // raises the count. The nodes' old links need no clearing, as linking overwrites them.
        first_ = nullptr;
        last_ = nullptr;
        count_ = 0;
        for (int32_t k = 0; k < n; k++) {
            AppendNode(static_cast<Node*>(nodes[k]));
        }
        MemFree(nodes);
    }

    // --- Node level ---
    Node* FirstNode() const { return first_; }
    Node* LastNode() const { return last_; }
    // The node at an index (walked from the nearer end), null outside.
    Node* NodeAt(int32_t index) const {
        if (index < 0 || index >= count_) {
            return nullptr;
        }
        Node* node;
        // Of 5 elements, index 2 takes two steps from the front and index 3 one step from the
        // back.
        if (index <= count_ / 2) {
            node = first_;
            for (int32_t k = 0; k < index; k++) {
                node = node->next;
            }
        } else {
            node = last_;
            for (int32_t k = count_ - 1; k > index; k--) {
                node = node->previous;
            }
        }
        return node;
    }
    // A new unlinked node whose element is made from the arguments.
    template <class... Args>
    static Node* NewNode(Args&&... args) {
        // Built in MemAlloc memory, so the node must be released through DestroyNode and not with
        // delete.
        return new (MemAlloc(sizeof(Node))) Node(static_cast<Args&&>(args)...);
    }
    static void DestroyNode(Node* node) {
        node->~Node();
        MemFree(node);
    }
    // Links an unlinked node at the end.
    void AppendNode(Node* node) { LinkBefore(node, nullptr); }
    // Links an unlinked node before `before` (null: at the end).
    void LinkBefore(Node* node, Node* before) {
        // The node must be in no list, since its links are overwritten unread. `before` must
        // belong to this list, and its old previous link has to be read before it is redirected to
        // the node.
        node->next = before;
        node->previous = before ? before->previous : last_;
        if (node->previous) {
            node->previous->next = node;
        } else {
            first_ = node;
        }
        if (before) {
            before->previous = node;
        } else {
            last_ = node;
        }
        count_++;
    }
    // Takes a node out of the list without destroying it.
    void UnlinkNode(Node* node) {
        // The node must belong to this very list: a missing neighbour moves this list's ends, and
        // the count drops in any case. The hash table therefore picks the chain by the entry's
        // stored hash first.
        if (node->previous) {
            node->previous->next = node->next;
        } else {
            first_ = node->next;
        }
        if (node->next) {
            node->next->previous = node->previous;
        } else {
            last_ = node->previous;
        }
        node->previous = nullptr;
        node->next = nullptr;
        count_--;
    }
    void DeleteNode(Node* node) {
        UnlinkNode(node);
        DestroyNode(node);
    }

protected:
    // The new node is complete before it is linked, and existing elements do not shift, so
    // `source` may be an element of this same list. When moving, const is cast away and the source
    // is left in its moved-from state.
    T* Place(int32_t index, const T* source, ElementPlacement how) override {
        Node* node;
        if (how == kPlaceCopy) {
            node = NewNode(*source);
        } else if (how == kPlaceMove) {
            node = NewNode(static_cast<T&&>(*const_cast<T*>(source)));
        } else {
            node = NewNode();
        }
        // An index at or beyond the count appends, and so does a negative one, because NodeAt
        // gives null for it.
        LinkBefore(node, index < count_ ? NodeAt(index) : nullptr);
        return &node->value;
    }

private:
    // Makes the node at index `r` the first one; `r` must be below the count, or there would be no
    // such node. The chain is closed into a ring and cut before the new head, so no element is
    // touched: A B C D with `r` = 1 becomes B C D A.
    void Rotate(int32_t r) {
        if (r <= 0) {
            return;
        }
        Node* head = NodeAt(r);
        last_->next = first_;
        first_->previous = last_;
        last_ = head->previous;
        last_->next = nullptr;
        head->previous = nullptr;
        first_ = head;
    }

    int32_t count_;
    Node* first_;
    Node* last_;
};
