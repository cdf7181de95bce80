#pragma once
// Ordered sets of keys with one interface and two stores: a sorted row for a
// few keys, whose inserts and erases move a few keys and allocate once, and a
// tree for many, whose inserts and erases cost a logarithm however many
// there are. Both visit their keys in ascending order (not installed).
#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <set>
#include <vector>

// Each takes its memory from a resource of the caller's (the default one
// unless given).
template <typename Key>
class OrderedRow {
 public:
  explicit OrderedRow(std::pmr::memory_resource* r = std::pmr::get_default_resource())
      : keys_(r) {}
  void Reserve(std::size_t n) { keys_.reserve(n); }  // may throw bad_alloc
  // Adds k unless it is held already (may throw bad_alloc).
  void Insert(const Key& k) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
    if (at == keys_.end() || k < *at) keys_.insert(at, k);
  }
  void Erase(const Key& k) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
    if (at != keys_.end() && !(k < *at)) keys_.erase(at);
  }
  bool Empty() const { return keys_.empty(); }
  const Key& First() const { return keys_.front(); }
  auto begin() const { return keys_.begin(); }
  auto end() const { return keys_.end(); }

 private:
  std::pmr::vector<Key> keys_;
};

template <typename Key>
class OrderedTree {
 public:
  explicit OrderedTree(std::pmr::memory_resource* r = std::pmr::get_default_resource())
      : keys_(r) {}
  void Reserve(std::size_t) {}
  void Insert(const Key& k) { keys_.insert(k); }  // may throw bad_alloc
  void Erase(const Key& k) { keys_.erase(k); }
  bool Empty() const { return keys_.empty(); }
  const Key& First() const { return *keys_.begin(); }
  auto begin() const { return keys_.begin(); }
  auto end() const { return keys_.end(); }

 private:
  std::pmr::set<Key> keys_;
};
