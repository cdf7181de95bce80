#pragma once
// Counted, doubly linked list of owned item pointers. Every operation checks
// its arguments and the list's links and reports what it finds; where going
// on would follow a missing link the operation returns its failure value
// (NULL, or leaves the list unchanged) instead.
#include <new>

#include "kernel/giassert.h"

template <class T>
class PrgList {
 public:
  static constexpr const char* gi_assert_unit = "list_prg";

  struct Node {
    Node* next;
    Node* prev;
    T* item;
  };

  PrgList() = default;
  PrgList(const PrgList&) = delete;
  PrgList& operator=(const PrgList&) = delete;
  ~PrgList() {
    clear();
    GI_CHECK(count_ == 0, "corrupted counter");
  }

  // Destroys every item and node, first to last.
  void clear() {
    Node* n = first_;
    while (n) {
      Node* next = n->next;
      delete n->item;
      delete n;
      --count_;
      n = next;
    }
    first_ = last_ = nullptr;
    GI_CHECK(count_ == 0, "corrupted counter");
  }

  Node* first_node() const { return first_; }
  Node* last_node() const { return last_; }
  int count() const { return count_; }
  bool is_empty() const { return count_ == 0; }

  T* first_item() const {
    GI_CHECK(first_ != nullptr, "zero ptr");
    return first_ ? first_->item : nullptr;
  }
  T* last_item() const {
    GI_CHECK(last_ != nullptr, "zero ptr");
    return last_ ? last_->item : nullptr;
  }

  Node* node_next(const Node* n) const {
    GI_CHECK(n != nullptr, "zero ptr");
    return n ? n->next : nullptr;
  }
  Node* node_prev(const Node* n) const {
    GI_CHECK(n != nullptr, "zero ptr");
    return n ? n->prev : nullptr;
  }
  T* node_item(const Node* n) const {
    GI_CHECK(n != nullptr, "zero ptr");
    return n ? n->item : nullptr;
  }

  // Replaces (and destroys) the node's item. Returns 0 when there is no
  // node; the item then stays with the caller.
  int set_node_item(Node* n, T* item) {
    GI_CHECK(n != nullptr, "sero ptr");
    if (!n) return 0;
    if (n->item && n->item != item) delete n->item;
    n->item = item;
    return 1;
  }

  // The insertions take over the item and return its new node; NULL when
  // no node could be made, and the item then stays with the caller.
  Node* append(T* item) {
    GI_CHECK(item != nullptr, "invalid argument | zero ptr");
    Node* n = make_node(item);
    if (!n) return nullptr;
    n->prev = last_;
    if (last_) last_->next = n; else first_ = n;
    last_ = n;
    ++count_;
    return n;
  }

  Node* prepend(T* item) {
    GI_CHECK(item != nullptr, "invalid argument | zero ptr");
    Node* n = make_node(item);
    if (!n) return nullptr;
    n->next = first_;
    if (first_) first_->prev = n; else last_ = n;
    first_ = n;
    ++count_;
    return n;
  }

  Node* insert_after(Node* at, T* item) {
    if (!at) return append(item);
    Node* n = make_node(item);
    if (!n) return nullptr;
    n->prev = at;
    n->next = at->next;
    if (at->next) {
      at->next->prev = n;
    } else {
      GI_CHECK(at == last_, "defect");
      last_ = n;
    }
    at->next = n;
    ++count_;
    return n;
  }

  Node* insert_before(Node* at, T* item) {
    if (!at) return prepend(item);
    Node* n = make_node(item);
    if (!n) return nullptr;
    n->next = at;
    n->prev = at->prev;
    if (at->prev) {
      at->prev->next = n;
    } else {
      GI_CHECK(at == first_, "defect");
      first_ = n;
    }
    at->prev = n;
    ++count_;
    return n;
  }

  void remove_first() {
    GI_CHECK(first_ != nullptr, "list empty");
    if (first_) remove_checked(first_);
  }

  void remove_last() {
    GI_CHECK(last_ != nullptr, "list empty");
    if (last_) remove_checked(last_);
  }

  void remove(Node* n) {
    GI_CHECK(n != nullptr, "zero ptr");
    if (!n) return;
    remove_checked(n);
  }

  // The node index steps after the first; NULL for a bad index.
  Node* node_at(int index) const {
    GI_CHECK(index >= 0, "negative index");
    GI_CHECK(index < count_, "index too big");
    if (index < 0 || index >= count_) return nullptr;
    Node* n = first_;
    for (int i = 0; i < index; ++i) {
      GI_CHECK(n != nullptr, "zero ptr");
      if (!n) return nullptr;
      n = n->next;
    }
    GI_CHECK(n != nullptr, "zero ptr");
    return n;
  }

 private:
  Node* make_node(T* item) {
    Node* n = new (std::nothrow) Node{nullptr, nullptr, item};
    GI_CHECK(n != nullptr, "memory allocation failed");
    return n;
  }

  void remove_checked(Node* n) {
    GI_CHECK(n->item != nullptr, "zero ptr");
    GI_CHECK(count_ >= 1, "list empty");
    // A node that is not an end must have both neighbours; without one it
    // cannot be unlinked safely, so it is left in place.
    bool prev_ok = n->prev != nullptr || n == first_;
    bool next_ok = n->next != nullptr || n == last_;
    GI_CHECK(prev_ok, "zero ptr");
    GI_CHECK(next_ok, "zero ptr");
    if (!prev_ok || !next_ok) return;
    if (n->prev) n->prev->next = n->next; else first_ = n->next;
    if (n->next) n->next->prev = n->prev; else last_ = n->prev;
    delete n->item;
    delete n;
    --count_;
  }

  Node* first_ = nullptr;
  Node* last_ = nullptr;
  int count_ = 0;
};
