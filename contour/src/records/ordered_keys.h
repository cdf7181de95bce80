#pragma once
// Ordered sets of keys with one interface and several stores: a sorted row
// for a few keys, whose inserts and erases move a few keys and allocate
// once; and for many, the numbers 0 to n - 1 as bits, and pairs (count,
// number) in a heap, whose inserts and erases cost a step or a logarithm
// however many there are and allocate only as they grow. The row and the
// bits visit their keys in ascending order; every store gives its least key
// (not installed).
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory_resource>
#include <utility>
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

// The numbers below a bound that Reserve sets (the keys 0 to n - 1), one bit
// each, with a word whose bits mark the words not empty for every 64 of
// them: the least key is found in a few words, where a tree of many keys
// takes an allocation for each insert.
class OrderedIndexes {
 public:
  explicit OrderedIndexes(std::pmr::memory_resource* r = std::pmr::get_default_resource())
      : words_(r), marks_(r) {}
  // Room for the keys 0 to n - 1, none held (may throw bad_alloc).
  void Reserve(std::size_t n) {
    words_.assign((n + 63) / 64, 0);
    marks_.assign((words_.size() + 63) / 64, 0);
    held_ = 0;
  }
  void Insert(std::size_t k) {
    std::uint64_t& w = words_[k / 64];
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if (w & bit) return;
    w |= bit;
    marks_[k / 4096] |= std::uint64_t{1} << (k / 64 % 64);
    ++held_;
  }
  void Erase(std::size_t k) {
    if (k / 64 >= words_.size()) return;
    std::uint64_t& w = words_[k / 64];
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    if (!(w & bit)) return;
    w &= ~bit;
    if (!w) marks_[k / 4096] &= ~(std::uint64_t{1} << (k / 64 % 64));
    --held_;
  }
  bool Empty() const { return held_ == 0; }
  std::size_t First() const {
    std::size_t m = 0;
    while (!marks_[m]) ++m;
    const std::size_t w = m * 64 + static_cast<std::size_t>(std::countr_zero(marks_[m]));
    return w * 64 + static_cast<std::size_t>(std::countr_zero(words_[w]));
  }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::size_t*;
    using reference = std::size_t;
    Iterator() = default;
    Iterator(const std::pmr::vector<std::uint64_t>* words, std::size_t w)
        : words_(words), w_(w), bits_(w < words->size() ? (*words)[w] : 0) {
      Settle();
    }
    std::size_t operator*() const { return w_ * 64 + static_cast<std::size_t>(std::countr_zero(bits_)); }
    Iterator& operator++() {
      bits_ &= bits_ - 1;
      Settle();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& o) const { return w_ == o.w_ && bits_ == o.bits_; }

   private:
    // On the word of the next key held, or past the last word.
    void Settle() {
      while (!bits_ && w_ < words_->size())
        if (++w_ < words_->size()) bits_ = (*words_)[w_];
    }
    const std::pmr::vector<std::uint64_t>* words_ = nullptr;
    std::size_t w_ = 0;
    std::uint64_t bits_ = 0;
  };
  Iterator begin() const { return Iterator(&words_, 0); }
  Iterator end() const { return Iterator(&words_, words_.size()); }

 private:
  std::pmr::vector<std::uint64_t> words_;
  std::pmr::vector<std::uint64_t> marks_;
  std::size_t held_ = 0;
};

// Pairs (count, number), each number below a bound that Reserve sets and
// held with one count (0 or more) at a time (a number is erased before it
// is inserted with another count): a heap whose entries left behind by an erase are
// dropped as they come to its top. Gives its least pair; not visited.
class CountedIndexes {
 public:
  using Key = std::pair<int, std::size_t>;
  explicit CountedIndexes(std::pmr::memory_resource* r = std::pmr::get_default_resource())
      : count_(r), heap_(r) {}
  // Room for the numbers 0 to n - 1, none held (may throw bad_alloc).
  void Reserve(std::size_t n) {
    count_.assign(n, kNone);
    heap_.clear();
    heap_.reserve(n);
    held_ = 0;
  }
  // Adds k unless it is held already (may throw bad_alloc).
  void Insert(const Key& k) {
    int& c = count_[k.second];
    if (c == k.first) return;
    assert(c == kNone && k.first >= 0);
    c = k.first;
    ++held_;
    heap_.push_back(k);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  }
  void Erase(const Key& k) {
    if (k.second >= count_.size() || count_[k.second] != k.first) return;
    count_[k.second] = kNone;
    --held_;
  }
  bool Empty() const { return held_ == 0; }
  Key First() const {
    while (count_[heap_.front().second] != heap_.front().first) {
      std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
      heap_.pop_back();
    }
    return heap_.front();
  }

 private:
  static constexpr int kNone = -1;  // the counts held are 0 or more
  std::pmr::vector<int> count_;     // each number's count, kNone where not held
  mutable std::pmr::vector<Key> heap_;
  std::size_t held_ = 0;
};
