#pragma once
// An index of crossings by their positions, for searches that drop a
// crossing found twice (not installed).
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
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
      for (const Entry& f : first_) (*buckets_)[f.key].push_back(f);
    }
    (*buckets_)[e.key].push_back(e);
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
    for (long long j = k - 1; j <= k + 1; ++j) {
      auto it = buckets_->find(j);
      if (it == buckets_->end()) continue;
      for (const Entry& e : it->second)
        if (Matches(e, a, b, pa, pb)) return true;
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
  // Made on the first crossing past the row: most searches never need it.
  using Buckets = std::unordered_map<long long, std::vector<Entry>>;
  std::unique_ptr<Buckets> buckets_;
};

}  // namespace
