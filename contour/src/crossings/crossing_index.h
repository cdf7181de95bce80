#pragma once
// An index of crossings by their positions, for searches that drop a
// crossing found twice (not installed).
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "contour/cross_list.h"
#include "geom_util.h"

// The crossings already in a list, found by their positions: a crossing
// repeats one of them when both its positions (on the same two references,
// or swapped with `swapped`) lie within the accuracy. Buckets of the
// accuracy's width keep each test to the few crossings near its position;
// the first few crossings, all most searches find, are simply kept in a row
// and tried against the same buckets. The row holds the crossings of two
// arc outlines such as a star over a circle: a bucket map there costs an
// allocation for each crossing, more than the row's scans.
// Kept local to each file that includes it (one does, the search's, and a
// test): the search's inlining of its calls stays the same as for a class
// of its own file.
namespace {

class CrossingIndex {
 public:
  explicit CrossingIndex(const CrossNode* list) { Start(list); }
  // Left empty until Start.
  CrossingIndex() = default;
  void Start(const CrossNode* list) {
    for (const CrossNode* n = list; n; n = n->next) Add(n->refA, n->refB, n->posA, n->posB);
  }
  void Add(void* a, void* b, double pa, double pb) { Add({a, b, pa, pb, Key(pa)}); }
  // Whether a crossing at the positions pa, pb repeats one the index holds
  // (on the same two references, or swapped with `swapped`); one that does
  // not is added when `keep`. The position's key is worked out once for the
  // search and the entry. (Inline: empty before a search's first crossing,
  // as nearly always it is, the index is told so without a call.)
  __attribute__((always_inline)) bool Repeats(void* a, void* b, double pa, double pb,
                                              bool swapped, bool keep) {
    if (few_ == 0) {
      if (keep) Add({a, b, pa, pb, Key(pa)});
      return false;
    }
    const long long key = Key(pa);
    if ((MayHold(a, b, key) && Find(a, b, pa, pb, key)) ||
        (swapped && FindNear(b, a, pb, pa, Key(pb))))
      return true;
    if (keep) Add({a, b, pa, pb, key});
    return false;
  }

 private:
  struct Entry {
    void *a, *b;
    double pa, pb;
    long long key;
  };
  static constexpr int kFew = 32;
  void Add(const Entry& e) {
    if (few_ == 0) {
      onlyA_ = e.a;
      onlyB_ = e.b;
    } else if (e.a != onlyA_ || e.b != onlyB_) {
      onePair_ = false;
    }
    Mark(e.key);
    if (few_ < kFew) {
      first_[few_++] = e;
      return;
    }
    if (!buckets_) {
      buckets_ = std::make_unique<Buckets>();
      for (const Entry& f : first_) buckets_->Add(f);
    }
    buckets_->Add(e);
  }
  long long Key(double p) const { return static_cast<long long>(std::floor(p / width_)); }
  bool Matches(const Entry& e, void* a, void* b, double pa, double pb) const {
    return e.a == a && e.b == b && std::fabs(e.pa - pa) < width_ && std::fabs(e.pb - pb) < width_;
  }
  // Whether the index holds a crossing near pa, pb on a, b; k is pa's key.
  // Whether an entry on a, b with a key within one of k may be held: not
  // when every entry holds two other references, nor when none of the three
  // keys' marks is set (every key held sets the mark of its residue, so an
  // entry with one of these keys sets one of theirs). A few crossings leave
  // most marks clear: most tests scan nothing.
  __attribute__((always_inline)) bool MayHold(void* a, void* b, long long k) const {
    if (onePair_ && (a != onlyA_ || b != onlyB_)) return false;
    const auto u = static_cast<unsigned long long>(k);
    return Marked(u - 1) || Marked(u) || Marked(u + 1);
  }
  static constexpr unsigned kMarks = 256;
  bool Marked(unsigned long long u) const {
    return (marks_[(u % kMarks) / 64] >> (u % 64)) & 1;
  }
  void Mark(long long key) {
    const auto u = static_cast<unsigned long long>(key);
    marks_[(u % kMarks) / 64] |= 1ull << (u % 64);
  }
  bool FindNear(void* a, void* b, double pa, double pb, long long k) const {
    return MayHold(a, b, k) && Find(a, b, pa, pb, k);
  }
  // The scan of the entries with keys within one of k, that MayHold left.
  bool Find(void* a, void* b, double pa, double pb, long long k) const {
    if (!buckets_) {
      for (int i = 0; i < few_; ++i)
        if (first_[i].key >= k - 1 && first_[i].key <= k + 1 && Matches(first_[i], a, b, pa, pb))
          return true;
      return false;
    }
    const long long g0 = Buckets::GroupOf(k - 1), g1 = Buckets::GroupOf(k + 1);
    for (long long g = g0; g <= g1; ++g)
      for (int i = buckets_->Head(g); i >= 0; i = buckets_->Next(i)) {
        const Entry& e = buckets_->At(i);
        if (e.key >= k - 1 && e.key <= k + 1 && Matches(e, a, b, pa, pb)) return true;
      }
    return false;
  }
  double width_ = cgeom::T().tolAccuracy;
  Entry first_[kFew];
  int few_ = 0;
  // The references of the first entry, and whether every entry holds the
  // same two in the same order: a search for any other two, such as the
  // swapped search of two chains that cross each other, then finds nothing
  // without a scan.
  void *onlyA_ = nullptr, *onlyB_ = nullptr;
  bool onePair_ = true;
  // A mark for each residue of the keys held, modulo kMarks.
  unsigned long long marks_[kMarks / 64] = {};
  // The entries past the row, chained by groups of four adjacent keys in one
  // flat table that probes linearly: a query's three keys lie in one group
  // or two, and an entry costs no allocation of its own. A crossing search
  // of a long zigzag holds one entry a crossing, 10^5 of them: a map of a
  // vector a key spent more on its lookups and allocations than the search
  // spent on the geometry.
  class Buckets {
   public:
    static long long GroupOf(long long key) { return key >> 2; }
    void Add(const Entry& e) {
      if (2 * (used_ + 1) > slots_.size()) Grow();
      Slot& s = Find(GroupOf(e.key));
      if (s.head < 0) {
        s.group = GroupOf(e.key);
        ++used_;
      }
      next_.push_back(s.head);
      s.head = static_cast<int>(entries_.size());
      entries_.push_back(e);
    }
    // The first entry of a group, -1 for none; Next(i) the one after entry i.
    int Head(long long group) const {
      if (slots_.empty()) return -1;
      for (size_t i = Hash(group);; i = (i + 1) & mask_)
        if (slots_[i].head < 0 || slots_[i].group == group) return slots_[i].head;
    }
    int Next(int i) const { return next_[static_cast<size_t>(i)]; }
    const Entry& At(int i) const { return entries_[static_cast<size_t>(i)]; }

   private:
    struct Slot {
      long long group = 0;
      int head = -1;  // -1: free
    };
    size_t Hash(long long group) const {
      return static_cast<size_t>((static_cast<unsigned long long>(group) *
                                  0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    Slot& Find(long long group) {
      for (size_t i = Hash(group);; i = (i + 1) & mask_)
        if (slots_[i].head < 0 || slots_[i].group == group) return slots_[i];
    }
    void Grow() {
      std::vector<Slot> old = std::move(slots_);
      const size_t size = old.empty() ? 64 : 2 * old.size();
      slots_.assign(size, Slot{});
      mask_ = size - 1;
      shift_ = 64 - std::countr_zero(size);
      for (const Slot& s : old)
        if (s.head >= 0) Find(s.group) = s;
    }
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    std::vector<int> next_;
    size_t used_ = 0, mask_ = 0;
    int shift_ = 64;
  };
  // Made on the first crossing past the row: most searches never need it.
  std::unique_ptr<Buckets> buckets_;
};

}  // namespace
