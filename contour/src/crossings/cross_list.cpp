#include "contour/cross_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "crossings.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "arc_crossings.h"
#include "box_runs.h"
#include "box_tree.h"
#include "chord_notes.h"
#include "cross_noted.h"
#include "crossing_index.h"
#include "lines_apart.h"
#include "geom_util.h"
#include "pair_bounds.h"
#include "record_pool.h"
#include "cross_list_internal.h"

using namespace cgeom;

int AddCrossNode(CrossNode** cursor, int stateA, double xA, double yA, double posA, void* refA,
                 int stateB, double xB, double yB, double posB, void* refB) {
  auto* n = static_cast<CrossNode*>(record_pool::AllocCleared(sizeof(CrossNode)));
  if (!n) return 1;
  n->stateA = stateA;
  n->xA = xA;
  n->yA = yA;
  n->posA = posA;
  n->refA = refA;
  n->stateB = stateB;
  n->xB = xB;
  n->yB = yB;
  n->posB = posB;
  n->refB = refB;
  CrossNode* c = cursor ? *cursor : nullptr;
  if (c) {
    n->next = c->next;
    if (c->next) c->next->prev = n;
    c->next = n;
    n->prev = c;
  }
  if (cursor) *cursor = n;
  return 0;
}

void RemoveCrossNode(CrossNode* node, CrossNode** list) {
  if (!node || !list) return;
  CrossNode** link = list;
  while (*link && *link != node) link = &(*link)->next;
  if (!*link) return;
  *link = node->next;
  if (node->next) node->next->prev = node->prev;
  node->next = nullptr;
}

void RemoveCrossNodesOf(const void* ref, CrossNode** list) {
  if (!list) return;
  CrossNode** link = list;
  while (*link) {
    CrossNode* n = *link;
    if (n->refA == ref || n->refB == ref) {
      *link = n->next;
      if (n->next) n->next->prev = n->prev;
      ContourFree(n);
    } else {
      link = &n->next;
    }
  }
}

namespace {

struct Box {
  double xmin, ymin, xmax, ymax;
  BCntElement* start;  // the box starts at this element's point
  BCntElement* last;   // and covers the elements after it up to this one
  int startIndex;      // the start element's place in its chain
  int lastIndex;       // and the last element's
};
// The lower edges side by side, and the upper ones, as pair_bounds.h reads them.
static_assert(offsetof(Box, ymin) == offsetof(Box, xmin) + sizeof(double) &&
              offsetof(Box, xmax) == offsetof(Box, xmin) + 2 * sizeof(double) &&
              offsetof(Box, ymax) == offsetof(Box, xmax) + sizeof(double));
static_assert(offsetof(BCntElement, y) == offsetof(BCntElement, x) + sizeof(double) &&
              offsetof(BCntElement, cy) == offsetof(BCntElement, cx) + sizeof(double));

void WidenBox(Box& b, double x, double y) {
  b.xmin = Min(b.xmin, x);
  b.ymin = Min(b.ymin, y);
  b.xmax = Max(b.xmax, x);
  b.ymax = Max(b.ymax, y);
}

// Widens b by each of the four axis points of e's circle (top, bottom, left,
// right, in that order) that lies within the arc from s. Out of line, as few
// arcs need it; written out point by point, as a loop over arrays of the
// points cost a third of the call.
__attribute__((noinline)) void WidenByAxisPoints(Box& b, double sx, double sy,
                                                 const BCntElement* e) {
  const double r = e->radius, cx = e->cx, cy = e->cy;
  const ArcStretchTest stretch(sx, sy, e->x, e->y, e);
  auto widen = [&](double px, double py) {
    if (stretch.Within(px, py)) WidenBox(b, px, py);
  };
  widen(cx, cy + r);
  widen(cx, cy - r);
  widen(cx - r, cy);
  widen(cx + r, cy);
}

// WidenByArc for an arc. (Out of line, and the test for a line inlined:
// most boxes are of lines, whose searches then keep their registers.)
__attribute__((noinline)) void WidenByArcPoints(Box& b, double sx, double sy,
                                                const BCntElement* e) {
  if (!NoAxisPointWithin(sx, sy, e->x, e->y, e)) WidenByAxisPoints(b, sx, sy, e);
}

__attribute__((always_inline)) inline void WidenByArc(Box& b, double sx, double sy,
                                                      const BCntElement* e) {
  if (e->arcDir != 0) WidenByArcPoints(b, sx, sy, e);
}

// How far, from each element on, the edges of the element boxes keep moving
// one way: the last place up to which the left edges never decrease, the
// right edges never increase, and the same for the bottom and top edges. An
// element whose box lies beyond reach on the side the edges move to has every
// element up to that place beyond reach too, so a scan passes over them all
// at once. Computed from the boxes themselves (not from the elements'
// directions), so the rule holds exactly as the overlap test reads them.
struct MonotoneEnds {
  struct Ends {
    int xminUp, yminUp, xmaxDown, ymaxDown;
  };
  // One place per element, left unset where never read (the first, a bare
  // start point, and the elements of runs left unboxed); none for a short
  // chain.
  Ends* ends = nullptr;

  // Chains this short gain nothing from passing over stretches.
  static constexpr int kShort = 8;
  // The places of a chain this long are held here, without an allocation:
  // the searches of an offset's layers cross chains of a few hundred
  // elements with themselves.
  static constexpr int kOwn = 208;

  void Size(int n) {
    if (n <= kOwn) {
      ends = own_;
      return;
    }
    store_ = std::make_unique_for_overwrite<Ends[]>(n);
    ends = store_.get();
  }

  void Build(std::span<const Box> elements) {
    const int n = static_cast<int>(elements.size());
    if (n <= kShort) return;
    Size(n);
    BuildRange(elements, 1, n - 1);
  }

  // The places of one run only, [lo, hi], each taken no further than hi: a
  // scan of the run stops at hi anyway, so it lands where the places of the
  // whole chain take it. Needs a chain longer than kShort and `ends` sized.
  void BuildRange(std::span<const Box> elements, int lo, int hi) {
    ends[hi] = Ends{hi, hi, hi, hi};
#if defined(__SSE2__)
    // The four edges at once, in the order Ends holds them: each place the
    // one the comparison keeps, as in the loop below.
    static_assert(sizeof(Ends) == 4 * sizeof(int));
    __m128i on = _mm_set1_epi32(hi);
    for (int j = hi - 1; j >= lo; --j) {
      const Box &b = elements[j], &c = elements[j + 1];
      const __m128d lower = _mm_cmpge_pd(LoadPair(&c.xmin), LoadPair(&b.xmin));
      const __m128d upper = _mm_cmple_pd(LoadPair(&c.xmax), LoadPair(&b.xmax));
      const __m128i keep = _mm_castps_si128(
          _mm_shuffle_ps(_mm_castpd_ps(lower), _mm_castpd_ps(upper), _MM_SHUFFLE(2, 0, 2, 0)));
      on = _mm_or_si128(_mm_and_si128(keep, on), _mm_andnot_si128(keep, _mm_set1_epi32(j)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&ends[j]), on);
    }
#else
    for (int j = hi - 1; j >= lo; --j) {
      const Box &b = elements[j], &c = elements[j + 1];
      const Ends& on = ends[j + 1];
      ends[j] = {c.xmin >= b.xmin ? on.xminUp : j, c.ymin >= b.ymin ? on.yminUp : j,
                 c.xmax <= b.xmax ? on.xmaxDown : j, c.ymax <= b.ymax ? on.ymaxDown : j};
    }
#endif
  }

  // The last place from j on whose box, like j's, fails the overlap test with
  // `a` widened by w (j itself when j's box overlaps or no edge run helps),
  // by the places `ends` holds (none for a short chain).
  static int LastApart(const Ends* ends, const Box& a, const Box& b, int j, double w) {
    if (!ends) return j;
    const Ends& on = ends[j];
    int last = j;
    if (b.xmin - w > a.xmax) last = std::max(last, on.xminUp);
    if (a.xmin - w > b.xmax) last = std::max(last, on.xmaxDown);
    if (b.ymin - w > a.ymax) last = std::max(last, on.yminUp);
    if (a.ymin - w > b.ymax) last = std::max(last, on.ymaxDown);
    return last;
  }

 private:
  std::unique_ptr<Ends[]> store_;
  Ends own_[kOwn];
};

// The elements a run of a chain holds (its box covers them).
constexpr int kBoxElements = 50;

struct ChainInfo {
  int count = 0;
  double length = 0;
  bool closed = false;
  // Every coordinate of every point a number: a box started at a point then
  // has numbers for its edges, which the packed bounds widen as Min and Max
  // do.
  bool numbers = false;
  // The boxes of runs of elements, and the box of each element (by its
  // place in the chain; the first, a bare start point, has none of its own),
  // so that of two overlapping boxes only the element pairs that come near
  // each other are crossed; both views of one block, left unset where it is
  // never read (the first element's place).
  std::unique_ptr<Box[]> store;
  std::span<Box> boxes, elements;
  MonotoneEnds runs;
  // The block of a chain of a few hundred elements (most searches cross two
  // short pieces, an offset's layers each layer with itself), which then
  // needs no allocation.
  static constexpr int kOwn = MonotoneEnds::kOwn + MonotoneEnds::kOwn / kBoxElements + 1;
  Box own[kOwn];

  Box* Block(int size) {
    if (size <= kOwn) return own;
    store = std::make_unique_for_overwrite<Box[]>(size);
    return store.get();
  }
};

constexpr int kStepElements = 32;

// Counts the chain, takes its length and closure, and sets out its block.
// (Inlined, as are FillRun and FillChain: most searches cross two short
// pieces, whose boxes cost little more than the calls.)
__attribute__((always_inline)) inline void StartChain(BCntElement* first, ChainInfo& info) {
  BCntElement* last = first;
  info.count = 1;
  CoordPair nans = MarkNaN(NoMarks(), LoadPair(&first->x));
  while (last->next) {
    last = last->next;
    ++info.count;
    nans = MarkNaN(nans, LoadPair(&last->x));
  }
  info.numbers = !AnyMarked(nans);
  info.length = last->cumLength;
  info.closed = DistBelow(first->x, first->y, last->x, last->y, T().tolAccuracy);
  const int chunks = (info.count - 1 + kBoxElements - 1) / kBoxElements;
  Box* block = info.Block(info.count + chunks);
  info.elements = std::span<Box>(block, info.count);
  info.boxes = std::span<Box>(block + info.count, chunks);
}

// The box of a start point (at place `index`), covering no element yet.
__attribute__((always_inline)) inline Box PointBox(BCntElement* start, int index) {
  return Box{start->x, start->y, start->x, start->y, start, start, index, 0};
}

// The box of element e, from p (at place `index`) to its end.
__attribute__((always_inline)) inline Box ElementBox(BCntElement* p, BCntElement* e, int index) {
  Box own = PointBox(p, index);
  own.last = e;
  WidenBox(own, e->x, e->y);
  WidenByArc(own, p->x, p->y, e);
  return own;
}

// Widens a run's box by the box of one of its elements.
__attribute__((always_inline)) inline void Enclose(Box& b, const Box& own) {
  b.xmin = Min(b.xmin, own.xmin);
  b.ymin = Min(b.ymin, own.ymin);
  b.xmax = Max(b.xmax, own.xmax);
  b.ymax = Max(b.ymax, own.ymax);
}

// FillRun for a chain whose points are all numbers: both coordinates at
// once. Every box starts at a point, so the packed bounds choose as Min and
// Max do (pair_bounds.h) and every box is the same to the bit. (Out of line:
// a call a run costs little, and the searches it would be inlined into keep
// their size.)
__attribute__((noinline)) Box FillRunOfNumbers(BCntElement* start, int& index,
                                                ChainInfo& info) {
  Box b = PointBox(start, index);
  CoordPair lo = LoadPair(&start->x), hi = lo, from = lo;
  BCntElement* e = start;
  for (int k = 0; k < kBoxElements && e->next; ++k) {
    BCntElement* p = e;
    e = e->next;
    const CoordPair to = LoadPair(&e->x);
    Box& own = info.elements[++index];
    own.start = p;
    own.last = e;
    own.startIndex = index - 1;
    own.lastIndex = 0;
    CoordPair ownLo = LowerBound(from, to), ownHi = UpperBound(from, to);
    StorePair(&own.xmin, ownLo);
    StorePair(&own.xmax, ownHi);
    if (e->arcDir != 0) {
      WidenByArcPoints(own, p->x, p->y, e);
      ownLo = LoadPair(&own.xmin);
      ownHi = LoadPair(&own.xmax);
    }
    lo = LowerBound(lo, ownLo);
    hi = UpperBound(hi, ownHi);
    from = to;
  }
  StorePair(&b.xmin, lo);
  StorePair(&b.xmax, hi);
  b.last = e;
  b.lastIndex = index;
  return b;
}

// The boxes of the elements of the run from `start` (at place `index`, moved
// on to the run's last place) and the box of the run. A chain with a NaN
// coordinate is widened a value at a time, passing over a NaN edge.
__attribute__((always_inline)) inline Box FillRun(BCntElement* start, int& index,
                                                  ChainInfo& info) {
  if (info.numbers) return FillRunOfNumbers(start, index, info);
  Box b = PointBox(start, index);
  BCntElement* e = start;
  for (int k = 0; k < kBoxElements && e->next; ++k) {
    BCntElement* p = e;
    e = e->next;
    const Box own = ElementBox(p, e, index);
    info.elements[++index] = own;
    Enclose(b, own);
  }
  b.last = e;
  b.lastIndex = index;
  return b;
}

// A box around the run FillRun would box from `start`, cheaper to take: its
// points and, for each arc, its centre and the corners of its circle's box,
// every value the run's box is taken from among them (Min and Max pass over
// a NaN, so each edge lies at or beyond the run's own).
Box CoverRun(BCntElement* start, int& index, bool numbers) {
  Box b = PointBox(start, index);
  if (numbers) {
    // As FillRun takes its boxes: the start point's numbers are widened as
    // Min and Max widen them.
    CoordPair lo = LoadPair(&start->x), hi = lo;
    auto widen = [&](CoordPair v) {
      lo = LowerBound(lo, v);
      hi = UpperBound(hi, v);
    };
    BCntElement* e = start;
    for (int k = 0; k < kBoxElements && e->next; ++k) {
      e = e->next;
      ++index;
      widen(LoadPair(&e->x));
      if (e->arcDir != 0) {
        const CoordPair c = LoadPair(&e->cx), r = PairOf(e->radius);
        widen(SubPairs(c, r));
        widen(c);
        widen(AddPairs(c, r));
      }
    }
    StorePair(&b.xmin, lo);
    StorePair(&b.xmax, hi);
    b.last = e;
    b.lastIndex = index;
    return b;
  }
  BCntElement* e = start;
  for (int k = 0; k < kBoxElements && e->next; ++k) {
    e = e->next;
    ++index;
    WidenBox(b, e->x, e->y);
    if (e->arcDir != 0) {
      const double r = e->radius;
      WidenBox(b, e->cx - r, e->cy - r);
      WidenBox(b, e->cx, e->cy);
      WidenBox(b, e->cx + r, e->cy + r);
    }
  }
  b.last = e;
  b.lastIndex = index;
  return b;
}

// Boxes every run of a started chain in full.
__attribute__((always_inline)) inline void FillChain(BCntElement* first, ChainInfo& info) {
  int chunk = 0, index = 0;
  for (BCntElement* start = first; start && start->next; ++chunk) {
    const Box& b = info.boxes[chunk] = FillRun(start, index, info);
    start = b.last;
  }
  info.runs.Build(info.elements);
}

bool Overlap(const Box& a, const Box& b, double w) {
  return a.xmin - w <= b.xmax && b.xmin - w <= a.xmax && a.ymin - w <= b.ymax &&
         b.ymin - w <= a.ymax;
}

// The boxes of groups of kGroup consecutive places of a chain boxed in full,
// each taken when first asked for. Where a chain comes back near itself, a
// scan of a run far along it meets element after element drawing nearer,
// whose edges move no way the edge runs (MonotoneEnds) can pass over; a
// group box beyond reach passes over its elements at once. A group box
// holds every element box of the group (Min and Max pass over a NaN, and an
// element box with a NaN edge overlaps nothing), so every element it passes
// over fails the overlap test itself: the pairs tried and their order stay
// those of the scan element by element.
struct PlaceGroups {
  static constexpr int kGroup = 8;
  Box* boxes = nullptr;  // a group's lastIndex is negative until taken
  int places = 0;

  // Where memory for the groups runs out the scan goes element by element
  // without them: they only pass over pairs it would find apart.
  void Size(int n) {
    places = n;
    const int count = n / kGroup + 1;
    // Held here for a chain of a few hundred elements, as its edge runs are.
    if (count <= kOwn) {
      boxes = own_;
    } else {
      store_.reset(new (std::nothrow) Box[count]);
      boxes = store_.get();
    }
    if (boxes)
      for (int g = 0; g < count; ++g) boxes[g].lastIndex = -1;
  }

  // The last place of j's group when the group's box fails the overlap test
  // with `a` widened by w; j otherwise (and without groups). The place 0, a
  // bare start point, belongs to no group's box.
  int LastApart(const Box& a, int j, double w, std::span<const Box> elements) {
    if (!boxes) return j;
    Box& box = boxes[j / kGroup];
    if (box.lastIndex < 0) {
      const int lo = std::max(j / kGroup * kGroup, 1);
      const int hi = std::min(j / kGroup * kGroup + kGroup - 1, places - 1);
      box = elements[lo];
      for (int k = lo + 1; k <= hi; ++k) Enclose(box, elements[k]);
      box.lastIndex = hi;
    }
    return Overlap(a, box, w) ? j : box.lastIndex;
  }

 private:
  static constexpr int kOwn = MonotoneEnds::kOwn / kGroup + 1;
  std::unique_ptr<Box[]> store_;
  Box own_[kOwn];
};

// Whether some element box of a boxed chain comes within w of `box`.
bool NearSomeElement(const ChainInfo& chain, const Box& box, double w) {
  for (const Box& run : chain.boxes) {
    if (!Overlap(run, box, w)) continue;
    for (int j = run.startIndex + 1; j <= run.lastIndex; ++j)
      if (Overlap(chain.elements[j], box, w)) return true;
  }
  return false;
}

// Chains crossed with one at most this long may leave runs unboxed.
constexpr int kNearElements = 64;

// BuildBoxes for a chain crossed with `other` (boxed in full, at most
// kNearElements long), whose elements the search tries against the runs
// paired with theirs at reach `near`. A run whose cover comes within that
// reach of no element of `other` has the cover for its box and its elements
// go unboxed: paired or not, every element of `other` fails its box test
// against the cover as against the run's own box (which lies within it), so
// the search reads none of its element boxes and tries none of its pairs.
// The other runs are boxed in full, each with its edge runs
// (MonotoneEnds::BuildRange): the element pairs tried and their order are
// those of the chain boxed in full, and a long chain crossed with a short one
// near a small part of it costs that part only.
__attribute__((always_inline)) inline void BuildBoxesNear(BCntElement* first,
                                                          const ChainInfo& other, double near,
                                                          ChainInfo& info) {
  StartChain(first, info);
  if (info.boxes.size() <= 1 || info.count <= MonotoneEnds::kShort ||
      other.count > kNearElements) {
    FillChain(first, info);
    return;
  }
  info.runs.Size(info.count);
  int chunk = 0, index = 0;
  for (BCntElement* start = first; start && start->next; ++chunk) {
    const int at = index;
    Box cover = CoverRun(start, index, info.numbers);
    if (NearSomeElement(other, cover, near)) {
      index = at;
      cover = FillRun(start, index, info);
      info.runs.BuildRange(info.elements, at + 1, index);
    }
    info.boxes[chunk] = cover;
    start = cover.last;
  }
}

// The partners of each box of a list among the boxes of another.
class BoxPartners {
 public:
  std::span<const int> operator[](size_t i) const {
    if (few_)
      return {fewFlat_ + fewStarts_[i], static_cast<size_t>(fewStarts_[i + 1] - fewStarts_[i])};
    if (starts_.empty()) return {&lone_, lonePaired_ ? size_t{1} : size_t{0}};
    return {flat_.data() + starts_[i], static_cast<size_t>(starts_[i + 1] - starts_[i])};
  }

  // Up to this many boxes a side (a chain of a few hundred elements, boxed
  // by runs) are paired pair by pair, into arrays held here.
  static constexpr int kFew = 8;

 private:
  friend BoxPartners OverlappingBoxes(std::span<const Box> a, std::span<const Box> b, double w,
                                      bool same);
  friend void SweepBoxes(std::span<const Box> a, std::span<const Box> b, double w, bool same,
                         BoxPartners& result);
  friend void FewBoxes(std::span<const Box> a, std::span<const Box> b, double w, bool same,
                       BoxPartners& result);
  // One box a side (most searches between two short pieces): its partner,
  // if any, held here rather than in lists.
  int lone_ = 0;
  bool lonePaired_ = false;
  // The partners of a few boxes a side: those of box i are
  // fewFlat_[fewStarts_[i] .. fewStarts_[i + 1]).
  bool few_ = false;
  int fewStarts_[kFew + 1];
  int fewFlat_[kFew * kFew];
  // The partners of box i are flat_[starts_[i] .. starts_[i + 1]): one block
  // for all boxes rather than a list each.
  std::vector<int> starts_, flat_;
};

// Whether the sweep pairs one box a side, a with b (a with itself for
// `same`): the one with the lower left edge (a's on a tie) is left behind
// when its right edge falls short.
inline bool LonePaired(const Box& a, const Box& b, double w, bool same) {
  if (same) return true;
  const bool aFirst = !(b.xmin < a.xmin);
  const Box& early = aFirst ? a : b;
  const Box& late = aFirst ? b : a;
  return !(early.xmax + w < late.xmin) && Overlap(late, early, w);
}

// Whether every coordinate of the boxes is a number.
bool AllNumbers(std::span<const Box> boxes) {
  for (const Box& b : boxes)
    if (b.xmin != b.xmin || b.ymin != b.ymin || b.xmax != b.xmax || b.ymax != b.ymax)
      return false;
  return true;
}

// Whether a sweep from bottom to top leaves fewer boxes side by side than
// one from left to right: the boxes' summed heights over the height they
// span against their summed widths over the width. Zigzag pieces climbing
// a band all span its width: swept from the left, every box would meet
// every other one.
bool SweepUpward(std::span<const Box> a, std::span<const Box> b, double w) {
  double x0 = a[0].xmin, x1 = a[0].xmax, y0 = a[0].ymin, y1 = a[0].ymax, wide = 0, high = 0;
  for (std::span<const Box> list : {a, b})
    for (const Box& box : list) {
      x0 = std::fmin(x0, box.xmin);
      x1 = std::fmax(x1, box.xmax);
      y0 = std::fmin(y0, box.ymin);
      y1 = std::fmax(y1, box.ymax);
      wide += box.xmax - box.xmin + w;
      high += box.ymax - box.ymin + w;
    }
  // Up only where it clearly gains: crowding by x at least four times that
  // by y (products rather than quotients: no division by an empty span).
  return wide * (y1 - y0 + w) > 4 * high * (x1 - x0 + w);
}

// The pairs (a's box, b's box) of SweepBoxes as its sweep meets them. From
// the left, over the boxes sorted by their left edge: a box is left behind
// once a box met later starts past its right edge by w. Upward (all
// coordinates numbers), over the boxes sorted by their lower edge: the
// sweep from the left pairs two boxes exactly when LonePaired pairs them
// alone, which pairs only boxes that overlap; a box is left behind once a
// box met later starts higher than its upper edge by w, and rounding keeps
// that start minus w above the upper edge for every box met after it, so
// that none of them overlaps it.
void SweepPairs(std::span<const Box> a, std::span<const Box> b, double w, bool same,
                bool upward, std::vector<std::pair<int, int>>& found) {
  struct Entry {
    double from;
    int side, index;
  };
  std::vector<Entry> order;
  order.reserve(a.size() + (same ? 0 : b.size()));
  auto from = [upward](const Box& box) { return upward ? box.ymin : box.xmin; };
  for (size_t i = 0; i < a.size(); ++i) order.push_back({from(a[i]), 0, static_cast<int>(i)});
  if (!same)
    for (size_t j = 0; j < b.size(); ++j) order.push_back({from(b[j]), 1, static_cast<int>(j)});
  std::sort(order.begin(), order.end(), [](const Entry& u, const Entry& v) {
    return u.from < v.from || (u.from == v.from && (u.side < v.side || (u.side == v.side && u.index < v.index)));
  });
  const std::span<const Box> lists[2] = {a, same ? a : b};
  std::vector<int> active[2];
  for (const Entry& en : order) {
    const Box& box = lists[en.side][en.index];
    // The other side's active boxes, those already left behind dropped.
    std::vector<int>& other = active[same ? 0 : 1 - en.side];
    const double above = box.ymin - w;
    size_t keep = 0;
    for (int j : other) {
      const Box& o = lists[same ? 0 : 1 - en.side][j];
      if (upward ? o.ymax < above : o.xmax + w < box.xmin) continue;
      other[keep++] = j;
      const int i = same ? std::min(j, en.index) : en.side == 0 ? en.index : j;
      const int k = same ? std::max(j, en.index) : en.side == 0 ? j : en.index;
      if (upward ? LonePaired(a[i], lists[1][k], w, false) : Overlap(box, o, w))
        found.emplace_back(i, k);
    }
    other.resize(keep);
    if (same) found.emplace_back(en.index, en.index);
    active[same ? 0 : en.side].push_back(en.index);
  }
}

// For every box of `a`, the boxes of `b` it overlaps (widened by w), in
// ascending order, found by one sweep over the boxes sorted by their left
// edge rather than by trying every pair. With `same` (a and b one list) a
// box is paired only with itself and the boxes after it. Walking the
// partners in this order visits exactly the pairs, in exactly the order, of
// the plain double loop over the two lists. Boxes that mostly lie side by
// side are swept upward instead, to the same pairs. (Out of line: most
// searches have one box a side, paired inline by OverlappingBoxes.)
__attribute__((noinline)) void SweepBoxes(std::span<const Box> a, std::span<const Box> b,
                                          double w, bool same, BoxPartners& result) {
  std::vector<std::pair<int, int>> found;
  found.reserve(2 * (a.size() + (same ? 0 : b.size())));
  const bool upward = !a.empty() && AllNumbers(a) && (same || AllNumbers(b)) && w == w &&
                      SweepUpward(a, same ? a : b, w);
  SweepPairs(a, b, w, same, upward, found);
  std::vector<int>& starts = result.starts_;
  std::vector<int>& flat = result.flat_;
  starts.assign(a.size() + 1, 0);
  for (const auto& pair : found) ++starts[pair.first + 1];
  for (size_t i = 0; i < a.size(); ++i) starts[i + 1] += starts[i];
  flat.resize(found.size());
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (const auto& [i, j] : found) flat[next[i]++] = j;
  for (size_t i = 0; i < a.size(); ++i)
    std::sort(flat.begin() + starts[i], flat.begin() + starts[i + 1]);
}

// The partners SweepBoxes finds, for a few boxes a side whose left edges
// are all numbers, without its lists, sort and allocations: the left edges
// then order the boxes as the sweep meets them, and the sweep drops a box
// for good once a box met later starts past its right edge, so it pairs
// two boxes exactly when LonePaired pairs them alone. Partners are taken in
// ascending order, as the sweep sets them out.
void FewBoxes(std::span<const Box> a, std::span<const Box> b, double w, bool same,
              BoxPartners& result) {
  const std::span<const Box> other = same ? a : b;
  int at = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    result.fewStarts_[i] = at;
    for (size_t j = same ? i : 0; j < other.size(); ++j)
      if ((same && j == i) || LonePaired(a[i], other[j], w, false)) result.fewFlat_[at++] = j;
  }
  result.fewStarts_[a.size()] = at;
  result.few_ = true;
}

// Whether FewBoxes pairs a and b as the sweep would.
bool FewEnough(std::span<const Box> a, std::span<const Box> b, bool same) {
  if (a.size() > BoxPartners::kFew || (!same && b.size() > BoxPartners::kFew)) return false;
  for (const Box& box : a)
    if (box.xmin != box.xmin) return false;
  if (!same)
    for (const Box& box : b)
      if (box.xmin != box.xmin) return false;
  return true;
}

// The partners of several boxes on a side. (Out of line: the loops of the
// searches that pair boxes keep their registers.)
__attribute__((noinline)) void SeveralBoxes(std::span<const Box> a, std::span<const Box> b,
                                            double w, bool same, BoxPartners& result) {
  if (FewEnough(a, b, same)) FewBoxes(a, b, w, same, result);
  else SweepBoxes(a, b, w, same, result);
}

// The partners SweepBoxes finds, for any number of boxes.
inline BoxPartners OverlappingBoxes(std::span<const Box> a, std::span<const Box> b, double w,
                                    bool same) {
  BoxPartners result;
  if (!(a.size() == 1 && (same || b.size() == 1))) {
    SeveralBoxes(a, b, w, same, result);
    return result;
  }
  // One box a side, paired as the sweep pairs them.
  result.lonePaired_ = LonePaired(a[0], same ? a[0] : b[0], w, same);
  return result;
}

// The points a crossing routine's code reports: none, one, or two (two
// points, or the ends of an overlap).
constexpr int PointsOfCrossing(int code) { return code <= 0 ? 0 : code == 1 ? 1 : 2; }

// CrossSegments; `measured`, when not negative, is the length of a line e
// as Dist(sa, e) measured it already.
__attribute__((always_inline)) inline int CrossSegmentsMeasured(double sax, double say,
                                                                const BCntElement* e,
                                                                double sbx, double sby,
                                                                const BCntElement* f,
                                                                double pts[4], double measured) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int code;
  if (e->arcDir == 0 && f->arcDir == 0)
    code = measured >= 0 ? CrossLinesMeasured(measured, sax, say, e->x, e->y, sbx, sby, f->x,
                                              f->y, &x1, &y1, &x2, &y2)
                         : CrossLines(sax, say, e->x, e->y, sbx, sby, f->x, f->y, &x1, &y1, &x2,
                                      &y2);
  else if (e->arcDir == 0)
    code = CrossLineArc(sax, say, e->x, e->y, sbx, sby, f, &x1, &y1, &x2, &y2);
  else if (f->arcDir == 0)
    code = CrossLineArc(sbx, sby, f->x, f->y, sax, say, e, &x1, &y1, &x2, &y2);
  else
    code = CrossArcArc(sax, say, e, sbx, sby, f, &x1, &y1, &x2, &y2);
  pts[0] = x1;
  pts[1] = y1;
  pts[2] = x2;
  pts[3] = y2;
  return PointsOfCrossing(code);
}

// Crosses the segment sa->ea (element e) with sb->eb (element f); up to two points.
int CrossSegments(double sax, double say, const BCntElement* e, double sbx, double sby,
                  const BCntElement* f, double pts[4]) {
  return CrossSegmentsMeasured(sax, say, e, sbx, sby, f, pts, -1);
}

// Whether crossing an element e (from p) with the next one, f, in the same
// chain could report nothing but their join, which the search drops as a
// chain meeting itself where it stands: two lines at a corner, a line running
// on tangent into an arc, or an arc into a line (the usual offset corners).
// Every point
// reported then lies within a quarter of the accuracy of the join, and both
// its positions within less than the accuracy of e's end position. The join
// is kept further than twice the accuracy from the chain's end so neither
// position wraps to the start of a closed chain. Conservative: any other
// case is crossed in full.
//
// A line e: a point's position on e (p's position and the distance from p)
// is within a quarter of the accuracy of p's position and e's length, taken
// within another quarter of e's end position; on an arc f it is f's start
// (nearer than the accuracy), on a line f within a quarter of the accuracy
// past it.
//
// An arc e: on f a point lies within a quarter of the accuracy past e's end
// position. On e it is p's position and the arc length over the chord from
// p, which (the chord at least twice the accuracy, at most the radius, the
// centre clearly on the chord's minor side and near the circle, the
// root's argument clear of its tolerance) moves by at most 1.21 times the
// chord's change, a quarter of the accuracy: within 0.31 of the accuracy of
// the arc's own length over its chord, taken within a quarter of e's end
// position. So the two lie less than 0.81 accuracies apart.
//
// `line` carries the length of a line measured by the test of the arc before
// it, so the test of the line with the arc after it reads it again.
struct LineLength {
  const BCntElement* element = nullptr;  // the line (its chord from its predecessor)
  double length = 0;
};
__attribute__((always_inline)) inline bool JoinOnlyCrossing(const BCntElement* p,
                                                             const BCntElement* e,
                                                             const BCntElement* f,
                                                             double chainLength,
                                                             LineLength* line,
                                                             double fChord = -1) {
  const double ta = T().tolAccuracy;
  if ((e->arcDir != 0 && f->arcDir != 0) || chainLength - e->cumLength < 2 * ta) return false;
  double length;
  // Two lines at a corner of at most a right angle: the crossing finds no
  // point at all, so neither the join's positions nor e's length matter.
  if (e->arcDir == 0 && f->arcDir == 0)
    return LinesRunOnPastJoin(p->x, p->y, e->x, e->y, f->x, f->y) ||
           (LinesMeetOnlyAtJoin(p->x, p->y, e->x, e->y, f->x, f->y, 0.25 * ta, &length) &&
            std::fabs(e->cumLength - p->cumLength - length) < 0.25 * ta);
  if (e->arcDir == 0)
    return LineMeetsArcOnlyAtJoin(p->x, p->y, e->x, e->y, f, 0.25 * ta, &length,
                                  line->element == e ? line->length : -1) &&
           std::fabs(e->cumLength - p->cumLength - length) < 0.25 * ta;
  // The chord enters bounds only, each with a margin far above the last
  // bits the root of the squares may differ from Dist by (it is Dist itself
  // for tiny or huge chords); a NaN fails the first test, an infinite chord
  // the first or the second.
  const double r = e->radius, chord = RootOfSquares(e->x - p->x, e->y - p->y);
  if (!(chord >= 2 * ta && chord <= r)) return false;
  const double reach = chord + ta;
  if (!(r * r - 0.25 * reach * reach > 2 * T().tolNinth)) return false;
  const double ox = e->cx - p->x, oy = e->cy - p->y;
  if (!(ox * ox + oy * oy <= 2.25 * r * r)) return false;
  if (!(Cross(e->x - p->x, e->y - p->y, ox, oy) / chord * e->arcDir > 0.5 * r)) return false;
  // ArcLengthBetween(p, e's end, e), from the chord already measured (the
  // centre on the chord's minor side, clear of the half turn): most arcs
  // are settled by the first terms of the arc sine's series.
  const double recorded = e->cumLength - p->cumLength;
  const int within = MinorArcLengthWithin(recorded, std::fabs(chord * 0.5 / r), r, 0.25 * ta);
  if (within == 0) return false;
  if (within < 0) {
    length = CircleArcLengthOfChord(p->x, p->y, e->x - p->x, e->y - p->y, chord, e->cx, e->cy,
                                    r, e->arcDir);
    if (!(std::fabs(recorded - length) < 0.25 * ta)) return false;
  }
  double fLength = -1;
  const bool only = ArcMeetsLineOnlyAtJoin(p->x, p->y, e, f->x, f->y, 0.25 * ta, &fLength, fChord);
  if (fLength >= 0) *line = {f, fLength};
  return only;
}

// Length along the segment from its start (sx, sy) to c.
double AlongFromStart(double sx, double sy, const BCntElement* e, double cx, double cy) {
  if (e->arcDir == 0) return Dist(sx, sy, cx, cy);
  if (Dist(sx, sy, cx, cy) < T().tolAccuracy) return 0.0;
  return ArcLengthBetween(sx, sy, cx, cy, e);
}

// Pops the levels a search pushed, on every way out.
struct TwoLevels {
  int pushed = 0;
  int Start() {
    ProgressPush();
    ++pushed;
    if (int r = ProgressStep(951, 0, 0, 0, 0)) return r;
    ProgressPush();
    ++pushed;
    return 0;
  }
  ~TwoLevels() {
    while (pushed-- > 0) ProgressPop();
  }
};

}  // namespace

namespace {

// A chain's length and whether it closes, as a crossing's positions read
// them.
struct ChainEnds {
  double length = 0;
  bool closed = false;
};

// Crosses element e (from p) of chain a with f (from q) of chain b and hands
// what it finds to `sink` (see SearchChains), passing over repeats of what
// `found` holds: 0, or 1 when memory ran out (the sink told). A and B give
// the chains' lengths and closure, `ta` the accuracy the search read.
// `lastPair` when the search ends with this pair: its last crossing is not
// noted, since nothing after it could repeat it. `measuredE`, when not
// negative, is e's length as Dist(p, e) measured it (see CrossSegmentsMeasured).
template <class Ends, class Sink>
__attribute__((always_inline)) inline int CrossPair(BCntElement* a, const Ends& A,
                                                    BCntElement* b, const Ends& B, double ta,
                                                    CrossingIndex& found, Sink& sink,
                                                    BCntElement* p, BCntElement* e,
                                                    BCntElement* q, BCntElement* f,
                                                    bool lastPair, double measuredE = -1) {
  const bool same = a == b;
  double pts[4];
  int k = measuredE >= 0 ? CrossSegmentsMeasured(p->x, p->y, e, q->x, q->y, f, pts, measuredE)
                         : CrossSegments(p->x, p->y, e, q->x, q->y, f, pts);
  // A touching comes as two equal points: the second would measure the
  // same positions and be dropped as a repeat.
  if (k == 2 && pts[2] == pts[0] && pts[3] == pts[1]) k = 1;
  for (int i = 0; i < k; ++i) {
    double cx = pts[2 * i], cy = pts[2 * i + 1];
    double posA = p->cumLength + AlongFromStart(p->x, p->y, e, cx, cy);
    double posB = q->cumLength + AlongFromStart(q->x, q->y, f, cx, cy);
    if (A.closed && posA > A.length - ta) posA = 0;
    if (B.closed && posB > B.length - ta) posB = 0;
    if (same && (std::fabs(posA - posB) < ta || std::fabs(posA - posB - A.length) < ta))
      continue;
    if (found.Repeats(a, b, posA, posB, same, !(lastPair && i + 1 == k))) continue;
    if (!sink.Take(cx, cy, posA, posB)) {
      sink.Lose();
      return 1;
    }
  }
  return 0;
}

// Whether two chains, each of at least one element, are two of one element
// each, which SearchOneEach crosses.
inline bool OneElementEach(const BCntElement* a, const BCntElement* b) {
  return a != b && !a->next->next && !b->next->next;
}

// SearchChains for two chains of one element each (the clean-up crosses the
// kept stretches of two neighbouring pieces, most of them one element long):
// the boxes, tests and pair the full search takes, without its blocks,
// boxes of runs or list of partners, which then cost nothing to set up.
// (Out of line: inlined into the search, it cost the element loop of long
// chains a register, and the pocket benchmark 0.3 % more instructions.)
// `aMeasured`: a was measured from its points as they stand (see
// LatestCrossing).
template <class Sink>
__attribute__((noinline)) int SearchOneEach(BCntElement* a, BCntElement* b,
                                            const CrossNode* known, Sink& sink,
                                            bool aMeasured = false) {
  const double ta = T().tolAccuracy, tn = T().tolNinth;
  if (ContourEscHit()) {
    sink.Lose();
    return 10;
  }
  BCntElement *e = a->next, *f = b->next;
  // A run of one element has that element's box for its own: the start
  // point widens it by nothing (Min and Max keep the value of each edge,
  // and pass over a NaN just as the element's box did). The elements are
  // tried at the search's reach, twice the accuracy, which the pairing at
  // the accuracy already holds them to: each of its edge tests, x - ta <= y,
  // holds for x - 2 ta as well, the rounding of a smaller difference being
  // no larger (a NaN fails both).
  const Box ownE = ElementBox(a, e, 0), ownF = ElementBox(b, f, 0);
  if (!(std::fabs(e->cumLength - a->cumLength) >= tn) || !LonePaired(ownE, ownF, ta, false) ||
      !(std::fabs(f->cumLength - b->cumLength) >= tn))
    return 0;
  CrossingIndex found(known);
  const ChainEnds A{e->cumLength, DistBelow(a->x, a->y, e->x, e->y, ta)};
  const ChainEnds B{f->cumLength, DistBelow(b->x, b->y, f->x, f->y, ta)};
  // A measured line stepped its length from the start's 0 by its chord
  // Dist(a, e), or by nothing where the chord was within the accuracy;
  // the test above lets no step of nothing through. So its length is that
  // root, taken over the same two points CrossLines reads.
  const double measuredE = aMeasured ? e->cumLength - a->cumLength : -1;
  return CrossPair(a, A, b, B, ta, found, sink, a, e, b, f, true, measuredE);
}

// The crossings of chain a with chain b, handed to `sink` in the order of
// the search: sink.Take(x, y, posA, posB) (false when memory ran out) and,
// on a status other than 0, sink.Lose(). `known` lists crossings found
// before, which a repeat of is not taken again.
// `notes`, for a chain searched against itself: its chords as noted (see
// NotedPoint), read for the test of an arc and the line after it.
template <class Sink>
int SearchChains(BCntElement* a, BCntElement* b, const CrossNode* known, Sink& sink,
                 std::span<const ChordNote> notes = {}) {
  if (!a || !b || !a->next || !b->next) return 0;
  if (OneElementEach(a, b)) return SearchOneEach(a, b, known, sink);
  const bool same = a == b;
  const double ta = T().tolAccuracy, tn = T().tolNinth;
  // Two elements that cross come within a few ninths of the accuracy of
  // each other; twice the accuracy keeps every such pair.
  const double near = 2 * ta;
  ChainInfo A, Bown;
  const ChainInfo& B = same ? A : Bown;
  // Filled in below, before the first pair is crossed.
  CrossingIndex found;
  // Out of line: the element loop keeps its registers for the boxes.
  auto crossPair = [&](BCntElement* p, BCntElement* e, BCntElement* q,
                       BCntElement* f) __attribute__((noinline)) {
    return CrossPair(a, A, b, B, ta, found, sink, p, e, q, f, false);
  };
  StartChain(a, A);
  // A search along a chain of a few elements is over long before a status
  // line could show it: it pushes no levels and reads the escape key once.
  // A longer one shows its progress and reads the key every few elements.
  const bool stepped = A.count > kStepElements;
  TwoLevels levels;
  if (int r = stepped ? levels.Start() : ContourEscHit() ? 10 : 0) {
    sink.Lose();
    return r;
  }
  FillChain(a, A);
  if (!same) BuildBoxesNear(b, A, near, Bown);
  const BoxPartners partners = OverlappingBoxes(A.boxes, B.boxes, ta, same);
  found.Start(known);
  LineLength line;
  int handled = 0;
  // What the element loop reads of the two chains, held apart from their
  // records, whose addresses the pair search holds: a call the loop makes
  // leaves these where they are, read once.
  const std::span<const Box> boxesA = A.boxes, boxesB = B.boxes, elementsA = A.elements,
                             elementsB = B.elements;
  const MonotoneEnds::Ends* endsB = B.runs.ends;
  const double lengthA = A.length;
  // A chain of several runs crossed with itself may come back near itself.
  PlaceGroups groups;
  if (same && A.boxes.size() > 1) groups.Size(A.count);
  for (size_t ia = 0; ia < boxesA.size(); ++ia) {
    const Box& boxA = boxesA[ia];
    // The runs of b near this run, read once for all its elements.
    const std::span<const int> runsNear = partners[ia];
    int ie = boxA.startIndex;
    for (BCntElement* e = boxA.start->next; e; e = e->next) {
      BCntElement* p = e->prev;
      bool lastOfBox = e == boxA.last;
      const Box& ownE = elementsA[++ie];
      if (std::fabs(e->cumLength - p->cumLength) >= tn) {
        // A step (and a look for the escape key) every few elements: one
        // per element cost a tenth of the search of a long chain.
        if (stepped && handled++ % kStepElements == 0)
          if (int r = ProgressStep(959, 3, handled - 1, A.count, 0)) {
            sink.Lose();
            return r;
          }
        for (int ib : runsNear) {
          const Box& boxB = boxesB[ib];
          int jf = boxB.startIndex + 1;
          if (same && ib == static_cast<int>(ia)) {
            // e's own run: its box holds e's, so the two overlap, unless
            // e's box has a NaN edge, when e's box overlaps none of the
            // run's element boxes either and no pair is tried.
            if (e == boxB.last) continue;
            jf = ie + 1;
          } else if (!Overlap(ownE, boxB, near)) {
            continue;
          }
          for (; jf <= boxB.lastIndex; ++jf) {
            const Box& ownF = elementsB[jf];
            if (!Overlap(ownE, ownF, near)) {
              const int at = jf;
              jf = MonotoneEnds::LastApart(endsB, ownE, ownF, jf, near);
              if (jf == at) jf = groups.LastApart(ownE, jf, near, elementsB);
              continue;
            }
            BCntElement* f = ownF.last;
            BCntElement* q = ownF.start;
            if (std::fabs(f->cumLength - q->cumLength) >= tn) {
              if (same && q == e) {
                // The line's chord from the arc's end, where noted.
                const bool noted = e->arcDir != 0 && f->arcDir == 0 &&
                                   NotedPoint(notes, jf, f) && NotedPoint(notes, jf - 1, e);
                if (JoinOnlyCrossing(p, e, f, lengthA, &line, noted ? notes[jf].chord : -1))
                  continue;
              }
              if (crossPair(p, e, q, f)) return 1;
            }
          }
        }
      }
      if (lastOfBox) break;
    }
  }
  return 0;
}

}  // namespace

namespace {

// CrossElementChains, reading `notes` as SearchChains does.
int CrossChainsNoted(BCntElement* a, BCntElement* b, CrossNode** list,
                     std::span<const ChordNote> notes) {
  // Appends to the list, which it frees on a status other than 0.
  struct {
    BCntElement *a, *b;
    CrossNode** list;
    CrossNode* tail;
    bool Take(double x, double y, double posA, double posB) {
      if (AddCrossNode(&tail, -1, x, y, posA, a, -1, x, y, posB, b)) return false;
      if (!*list) *list = tail;
      return true;
    }
    void Lose() { FreeCrossNodeList(list); }
  } sink{a, b, list, *list};
  while (sink.tail && sink.tail->next) sink.tail = sink.tail->next;
  return SearchChains(a, b, *list, sink, notes);
}

}  // namespace

int CrossElementChains(BCntElement* a, BCntElement* b, CrossNode** list) {
  return CrossChainsNoted(a, b, list, {});
}

int LatestCrossing(BCntElement* a, BCntElement* b, bool* found, double* posA, double* posB,
                   bool aMeasured) {
  // Reads each crossing as a walk along the list CrossElementChains makes
  // would, and keeps none of them.
  struct {
    bool same, found;
    double posA, posB, best;
    bool Take(double, double, double pa, double pb) {
      if (same) {
        const double hi = std::fmax(pa, pb), lo = std::fmin(pa, pb);
        if (hi > best) {
          best = hi;
          posA = hi;
          posB = lo;
          found = true;
        }
      } else if (!found || pa > posA) {
        posA = pa;
        posB = pb;
        found = true;
      }
      return true;
    }
    void Lose() { found = false; }
  } sink{a == b, false, 0, 0, -1};
  // (Two stretches of one element each, as most are, go straight to their
  // search.)
  const int status = a && b && a->next && b->next && OneElementEach(a, b)
                         ? SearchOneEach(a, b, nullptr, sink, aMeasured)
                         : SearchChains(a, b, nullptr, sink);
  *found = sink.found;
  if (sink.found) {
    *posA = sink.posA;
    *posB = sink.posB;
  }
  return status;
}

int CrossBCnts(BCnt* a, BCnt* b, CrossNode** list) { return CrossBCntsNoted(a, b, list, {}); }

int CrossBCntsNoted(BCnt* a, BCnt* b, CrossNode** list, std::span<const ChordNote> notes) {
  if (!a || !b) return 0;
  if (CrossChainsNoted(a->first, b->first, list, a == b ? notes : std::span<const ChordNote>{}))
    return 1;
  for (CrossNode* n = *list; n; n = n->next) {
    if (a->first && n->refA == a->first) n->refA = a;
    if (b->first && n->refA == b->first) n->refA = b;
    if (a->first && n->refB == a->first) n->refB = a;
    if (b->first && n->refB == b->first) n->refB = b;
  }
  return 0;
}

namespace {

Box ItemBox(const PieceItem* it) {
  return {it->xmin, it->ymin, it->xmax, it->ymax, nullptr, nullptr, 0, 0};
}

// Calls fn(e, sx, sy, ex, ey, endPos) for every non-empty segment of an item.
template <typename Fn>
bool ForItemSegments(const PieceItem* it, Fn fn) {
  double sx = it->startX, sy = it->startY;
  for (const BCntElement* e = it->firstElement; e; e = e->next) {
    bool last = e == it->lastElement;
    double ex = last ? it->endX : e->x, ey = last ? it->endY : e->y;
    double endPos = last ? it->endPos : e->cumLength;
    if (DistAtLeast(sx, sy, ex, ey, T().tolNinth))
      if (!fn(e, sx, sy, ex, ey, endPos)) return false;
    sx = ex;
    sy = ey;
    if (last) break;
  }
  return true;
}

// Widens b by each axis point of e's circle that the stretch of e from
// (sx, sy) to (ex, ey) may pass: all but those the stretch test
// (ArcStretchTest) surely sets outside, more than two ninths of the
// accuracy off the chord's line on the side away from the arc. A point
// near the line, such as the axis point a quarter arc ends at, widens the
// box by the little it lies beyond, without the slow test.
__attribute__((noinline)) void WidenByAxisPointsNear(Box& b, double sx, double sy, double ex,
                                                     double ey, const BCntElement* e) {
  const double tn = T().tolNinth, r = e->radius, cx = e->cx, cy = e->cy;
  const double dx = ex - sx, dy = ey - sy, L2 = dx * dx + dy * dy, band = 4 * tn * tn * L2;
  const bool settled = ArcStretchTest::SidesSettle(L2, r, tn);
  const int dir = e->arcDir;
  auto widen = [&](double px, double py) {
    const double c = dx * (py - sy) - dy * (px - sx);
    if (!(settled && c * c > band && dir * c >= 0)) WidenBox(b, px, py);
  };
  widen(cx, cy + r);
  widen(cx, cy - r);
  widen(cx - r, cy);
  widen(cx + r, cy);
}

// The box around the stretch of e from (sx, sy) to (ex, ey) that the search
// of two items tries segments by: its ends and, on an arc, the axis points
// of the circle the stretch may pass, as the chain search boxes elements
// (the pairs it sets apart come no nearer than its reach, and yield no
// crossing); the sagitta's box (StretchBox) where a value is not a finite
// number. Most arcs pass no axis point and have the box of their ends: a
// pair of a quarter circle and an arc near one of its ends, which the
// sagitta's box around the quarter circle reaches, is not crossed.
RunBox SegmentBox(double sx, double sy, const BCntElement* e, double ex, double ey) {
  if (e->arcDir == 0) return PointsBox(sx, sy, ex, ey);
  const double sum = sx + sy + ex + ey + e->cx + e->cy + e->radius;
  if (!(sum - sum == 0)) return StretchBox(sx, sy, e, ex, ey);
  Box b{Min(sx, ex), Min(sy, ey), Max(sx, ex), Max(sy, ey), nullptr, nullptr, 0, 0};
  if (!NoAxisPointWithin(sx, sy, ex, ey, e)) WidenByAxisPointsNear(b, sx, sy, ex, ey, e);
  return {b.xmin, b.ymin, b.xmax, b.ymax};
}

// A non-empty segment of an item with the box around its points.
struct ItemSegment {
  const BCntElement* e;
  double sx, sy, ex, ey, endPos;
  RunBox box;
};

const RunBox& BoxOf(const ItemSegment& s) { return s.box; }

// The segment's element as the segment ends: the element itself where the
// segment ends at its point, bit for bit, else a copy in *copy ending there.
const BCntElement* EndingAt(const ItemSegment& s, BCntElement* copy) {
  if (SameBits(s.ex, s.e->x) && SameBits(s.ey, s.e->y)) return s.e;
  *copy = *s.e;
  copy->x = s.ex;
  copy->y = s.ey;
  return copy;
}

// The segments of an item and a tree of their boxes.
struct FiledSegments {
  std::span<const ItemSegment> segments;
  BoxTree<ItemSegment> tree;
  bool done = false;  // segments gathered and filed
  // Whether two arcs or more lie among the segments, all on one circle (the
  // same centre and radius, bit for bit): a circle drawn as a few arcs.
  bool arcsOfOneCircle = false;
  // Whether every segment is a line, and the mean width plus height of the
  // segments' boxes.
  bool allLines = false;
  double meanSpan = 0;
};

// The segments of the items of a group, gathered and filed once each on
// first use: every item meets several partners. May throw bad_alloc.
class ItemSegments {
 public:
  // Every item's entry in place from the start: those handed out stay put.
  ItemSegments(size_t items, std::pmr::memory_resource* pool) : pool_(pool), filed_(items, pool) {}
  const FiledSegments& Of(size_t index, const PieceItem* it) {
    FiledSegments& f = filed_[index];
    if (!f.done) {
      f.done = true;
      // Room for every element of the item at once, from the call's pool:
      // an item has at most one segment an element.
      size_t n = 0;
      for (const BCntElement* e = it->firstElement; e; e = e->next)
        if (++n, e == it->lastElement) break;
      auto* row = static_cast<ItemSegment*>(
          pool_->allocate(n * sizeof(ItemSegment), alignof(ItemSegment)));
      size_t k = 0, arcs = 0;
      const BCntElement* circle = nullptr;  // the first arc's
      bool oneCircle = true;
      ForItemSegments(it, [&](const BCntElement* e, double sx, double sy, double ex, double ey,
                              double endPos) {
        new (row + k++) ItemSegment{e, sx, sy, ex, ey, endPos, SegmentBox(sx, sy, e, ex, ey)};
        if (e->arcDir != 0 && oneCircle) {
          if (!circle) circle = e;
          oneCircle = SameBits(e->cx, circle->cx) && SameBits(e->cy, circle->cy) &&
                      SameBits(e->radius, circle->radius);
          ++arcs;
        }
        return true;
      });
      f.segments = {row, k};
      f.arcsOfOneCircle = oneCircle && arcs >= 2;
      f.allLines = arcs == 0;
      double span = 0;
      for (size_t i = 0; i < k; ++i)
        span += (row[i].box.xmax - row[i].box.xmin) + (row[i].box.ymax - row[i].box.ymin);
      f.meanSpan = k ? span / static_cast<double>(k) : 0;
      f.tree.Build(f.segments);
    }
    return f;
  }

 private:
  std::pmr::memory_resource* pool_;
  std::pmr::vector<FiledSegments> filed_;
};

// Sets aside boxes that lie wholly on one side of a line segment's line,
// farther from it than a margin far above the accuracy: no segment of two
// lines such a box holds meets the segment (CrossLines finds a point only
// where each segment comes within a few ninths of the accuracy of the
// other's line).
class AwayFromLine {
 public:
  AwayFromLine(const ItemSegment& s, double ta)
      : sx_(s.sx), sy_(s.sy), ux_(s.ex - s.sx), uy_(s.ey - s.sy) {
    const double scale = 1 + std::fabs(s.sx) + std::fabs(s.sy) + std::fabs(s.ex) + std::fabs(s.ey);
    lim_ = (16 * ta + 1e-9 * scale) * RootOfSquares(ux_, uy_);
  }
  bool operator()(const RunBox& b) const {
    const double c1 = Side(b.xmin, b.ymin), c2 = Side(b.xmax, b.ymin);
    const double c3 = Side(b.xmin, b.ymax), c4 = Side(b.xmax, b.ymax);
    // A NaN sets nothing aside.
    return (c1 > lim_ && c2 > lim_ && c3 > lim_ && c4 > lim_) ||
           (c1 < -lim_ && c2 < -lim_ && c3 < -lim_ && c4 < -lim_);
  }

 private:
  double Side(double x, double y) const { return ux_ * (y - sy_) - uy_ * (x - sx_); }
  double sx_, sy_, ux_, uy_, lim_;
};

// The pairs of ForNearSegmentPairs for two items of lines whose b segments
// are the longer: each of b's segments finds its partners in a's tree,
// passing over the ranges off its line, and the pairs are crossed in a's
// order, then b's, as the search led by a crosses them. -1 where memory ran
// out before any pair was crossed (the caller searches the usual way).
template <typename Cross>
int ForPairsLedByB(const FiledSegments& a, const FiledSegments& b, double reach, double ta,
                   Cross& cross) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  int status = 0;
  try {
    b.tree.ForNear(a.tree.Hull(), reach, [&](size_t j) {
      if (ContourEscHit()) {
        status = 10;
        return false;
      }
      const ItemSegment& sb = b.segments[j];
      a.tree.ForNearUnless(sb.box, reach, AwayFromLine(sb, ta), [&](size_t i) {
        pairs.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
        return true;
      });
      return true;
    });
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (status) return status;
  std::sort(pairs.begin(), pairs.end());
  std::uint32_t polled = std::numeric_limits<std::uint32_t>::max();
  for (const auto& [i, j] : pairs) {
    if (i != polled) {
      polled = i;
      if (ContourEscHit()) return 10;
    }
    if (!cross(a.segments[i], b.segments[j])) return 1;
  }
  return 0;
}

// Segments of one item are this many times longer, on the mean, than the
// other's: the long ones lead the search, which passes over the ranges of
// short ones lying off each long one's line.
constexpr double kLongerBy = 4;

// Calls cross(sa, sb) for the pairs of segments of two items whose boxes
// come within reach: sa in a's order, and for each its partners in b's
// order (one piece with itself: each pair once). Two short items are taken
// pair by pair; otherwise only the segments near the other item are
// visited, through the trees: a long item meets many short partners. Where
// both items are lines and one's segments are much longer than the other's,
// the pairs lying apart across a long segment's line, which would give no
// crossing, are passed over: a long segment's box holds thousands of short
// ones (an edge of a star across a finely drawn circle), its line few. Esc
// is polled at each segment of a taken. 0, 10 on Esc, or 1 when cross
// stopped the search (memory ran out).
template <typename Cross>
int ForNearSegmentPairs(const FiledSegments& a, const FiledSegments& b, bool samePiece,
                        double reach, Cross cross) {
  if (samePiece || (a.tree.Short() && b.tree.Short())) {
    for (const ItemSegment& sa : a.segments) {
      if (ContourEscHit()) return 10;
      bool seenE = !samePiece;
      for (const ItemSegment& sb : b.segments) {
        if (!seenE) {
          seenE = sb.e == sa.e;
          continue;
        }
        if (!RunBoxesApart(sa.box, sb.box, reach) && !cross(sa, sb)) return 1;
      }
    }
    return 0;
  }
  const double ta = T().tolAccuracy;
  const bool lines = a.allLines && b.allLines;
  if (lines && b.meanSpan > kLongerBy * a.meanSpan) {
    // b's long segments lead; the pairs are then taken in a's order.
    if (int r = ForPairsLedByB(a, b, reach, ta, cross); r >= 0) return r;
  }
  const bool aLeads = lines && a.meanSpan > kLongerBy * b.meanSpan;
  int status = 0;
  a.tree.ForNear(b.tree.Hull(), reach, [&](size_t i) {
    if (ContourEscHit()) {
      status = 10;
      return false;
    }
    const ItemSegment& sa = a.segments[i];
    auto take = [&](size_t j) { return cross(sa, b.segments[j]); };
    const bool all = aLeads ? b.tree.ForNearUnless(sa.box, reach, AwayFromLine(sa, ta), take)
                            : b.tree.ForNear(sa.box, reach, take);
    if (!all) status = 1;
    return status == 0;
  });
  return status;
}

// The length of group g's items and whether they close (end where they
// start).
void GroupLength(const PieceGroup* g, double* len, bool* closed) {
  const PieceItem* last = g->items;
  while (last->next) last = last->next;
  *len = last->endPos;
  *closed = DistBelow(g->items->startX, g->items->startY, last->endX, last->endY, T().tolAccuracy);
}

// Room in `items` and `boxes` for the items of group g, then the items and
// their boxes.
void ReserveItemRows(const PieceGroup* g, std::pmr::vector<const PieceItem*>* items,
                     std::pmr::vector<Box>* boxes) {
  size_t count = 0;
  for (const PieceItem* it = g->items; it; it = it->next) ++count;
  items->reserve(count);
  boxes->reserve(count);
}
void FillItemRows(const PieceGroup* g, std::pmr::vector<const PieceItem*>* items,
                  std::pmr::vector<Box>* boxes) {
  for (const PieceItem* it = g->items; it; it = it->next) {
    items->push_back(it);
    boxes->push_back(ItemBox(it));
  }
}

}  // namespace

int CrossPieceGroups(PieceGroup* ga, PieceGroup* gb, CrossNode** list) {
  if (!ga || !gb || !ga->items || !gb->items) return 0;
  const double ta = T().tolAccuracy, tn = T().tolNinth;
  CrossNode* tail = *list;
  while (tail && tail->next) tail = tail->next;
  TwoLevels levels;
  if (int r = levels.Start()) {
    FreeCrossNodeList(list);
    return r;
  }
  double lenA, lenB;
  bool closedA, closedB;
  GroupLength(ga, &lenA, &closedA);
  GroupLength(gb, &lenB, &closedB);
  const bool sameGroup = ga == gb;
  const bool sameContour = ga->contour == gb->contour;
  // The rows of a call, sized once and not grown item by item, from one
  // pool whose first few kilobytes lie on the stack: two groups of a few
  // items each pay no allocation for them.
  alignas(std::max_align_t) std::byte place[2048];
  std::pmr::monotonic_buffer_resource pool(place, sizeof place);
  std::pmr::vector<const PieceItem*> itemsA(&pool), itemsB(&pool);
  std::pmr::vector<Box> boxesA(&pool), boxesB(&pool);
  // Both rows reserved before either is filled, as the pool hands them out.
  ReserveItemRows(ga, &itemsA, &boxesA);
  if (!sameGroup) ReserveItemRows(gb, &itemsB, &boxesB);
  FillItemRows(ga, &itemsA, &boxesA);
  if (!sameGroup) FillItemRows(gb, &itemsB, &boxesB);
  const std::pmr::vector<const PieceItem*>& listB = sameGroup ? itemsA : itemsB;
  const BoxPartners partners =
      OverlappingBoxes(boxesA, sameGroup ? boxesA : boxesB, ta, sameGroup);
  const int n = static_cast<int>(itemsA.size());
  CrossingIndex found(*list);
  ItemSegments segmentsA(itemsA.size(), &pool), segmentsOwnB(itemsB.size(), &pool);
  ItemSegments& segmentsB = sameGroup ? segmentsA : segmentsOwnB;
  ArcCrossings arcs;
  int status = 0;
  for (int index = 0; index < n && !status; ++index) {
    const PieceItem* pa = itemsA[index];
    if (int r = ProgressStep(959, 3, index, n, 0)) {
      status = r;
      break;
    }
    for (size_t k = 0; k < partners[index].size() && !status; ++k) {
      const PieceItem* pb = listB[partners[index][k]];
      const FiledSegments& filedA = segmentsA.Of(index, pa);
      const FiledSegments& filedB = segmentsB.Of(partners[index][k], pb);
      // Two stretches that cross come within a few ninths of the accuracy of
      // each other; twice the accuracy keeps every such pair.
      const double reach = 2 * ta;
      // Crosses two segments of the items and adds what it finds: false when
      // memory ran out.
      auto cross = [&](const ItemSegment& sa, const ItemSegment& sb)
                       __attribute__((always_inline)) {
        if (sa.e->arcDir == 0 && sb.e->arcDir == 0 &&
            LinesClearlyApart(sa.sx, sa.sy, sa.ex, sa.ey, sb.sx, sb.sy, sb.ex, sb.ey, tn))
          return true;
        // Each segment as an element ending where it ends: the element itself
        // unless the segment stops short of its end.
        BCntElement endA, endB;
        const BCntElement* ea = EndingAt(sa, &endA);
        const BCntElement* fb = EndingAt(sb, &endB);
        double pts[4];
        int k;
        // Arcs of a partner drawn as a few arcs of one circle meet each arc
        // of this item on the same two circles, one after the other.
        if (ea->arcDir != 0 && fb->arcDir != 0 && filedB.arcsOfOneCircle) {
          k = PointsOfCrossing(arcs.Cross(sa.sx, sa.sy, ea, &sa, sb.sx, sb.sy, fb, &sb, &pts[0],
                                          &pts[1], &pts[2], &pts[3]));
        } else {
          k = CrossSegments(sa.sx, sa.sy, ea, sb.sx, sb.sy, fb, pts);
        }
        for (int i = 0; i < k; ++i) {
          double cx = pts[2 * i], cy = pts[2 * i + 1];
          double toEndA = DistBelow(cx, cy, sa.ex, sa.ey, ta) ? 0.0
                          : ea->arcDir ? ArcLengthBetween(cx, cy, sa.ex, sa.ey, ea)
                                      : Dist(cx, cy, sa.ex, sa.ey);
          double toEndB = DistBelow(cx, cy, sb.ex, sb.ey, ta) ? 0.0
                          : fb->arcDir ? ArcLengthBetween(cx, cy, sb.ex, sb.ey, fb)
                                      : Dist(cx, cy, sb.ex, sb.ey);
          double posA = sa.endPos - toEndA, posB = sb.endPos - toEndB;
          if (posA < pa->startPos - ta || posA > pa->endPos + ta) continue;
          if (posB < pb->startPos - ta || posB > pb->endPos + ta) continue;
          if (closedA && posA > lenA - ta) posA = 0;
          if (closedB && posB > lenB - ta) posB = 0;
          if (sameContour &&
              (std::fabs(posA - posB) < ta || std::fabs(std::fabs(posA - posB) - lenA) < ta))
            continue;
          if (found.Repeats(ga->contour, gb->contour, posA, posB, true, true)) continue;
          if (AddCrossNode(&tail, -1, cx, cy, posA, ga->contour, -1, cx, cy, posB, gb->contour))
            return false;
          if (!*list) *list = tail;
        }
        return true;
      };
      status = ForNearSegmentPairs(filedA, filedB, pa == pb, reach, cross);
    }
  }
  if (status) FreeCrossNodeList(list);
  return status;
}

namespace {

// Ordering key and group of a node for the sort types (group 0 comes first).
struct SortKey {
  int group;
  double key;
};

SortKey KeyOf(const CrossNode* n, int type, const void* r) {
  bool a = r && n->refA == r, b = r && n->refB == r;
  switch (type) {
    case 0: return r ? SortKey{a ? 0 : 1, n->posA} : SortKey{0, n->posA};
    case 1: return r ? SortKey{b ? 0 : 1, n->posB} : SortKey{0, n->posB};
    case 2:
      return {a || b ? 0 : 1, a && b ? std::fmin(n->posA, n->posB) : a ? n->posA : n->posB};
    case 3: return {b ? 0 : 1, n->posA};
    case 4: return {a ? 0 : 1, n->posB};
    case 5: return {a != b ? 0 : 1, a ? n->posB : n->posA};
    default: return {1, 0};
  }
}

void SwapWithNext(CrossNode* u, CrossNode** list) {
  CrossNode* v = u->next;
  CrossNode* before = u->prev;
  CrossNode** link = list;
  while (*link != u) link = &(*link)->next;
  *link = v;
  u->next = v->next;
  if (v->next) v->next->prev = u;
  v->next = u;
  v->prev = before;
  u->prev = v;
}

// The side (0 A, 1 B) a node takes for thinning, or -1 when it does not qualify.
int ThinSide(const CrossNode* n, int type, const void* r, bool first) {
  bool a = n->refA == r, b = n->refB == r;
  switch (type) {
    case 0: return a ? 0 : -1;
    case 1:
    case 3: return b ? 1 : -1;
    case 2: return a && b ? (n->posA <= n->posB ? 0 : 1) : a ? 0 : b ? 1 : -1;
    case 4: return first ? (a ? 0 : -1) : (a ? -1 : 0);
    case 5: return a != b ? (a ? 1 : 0) : -1;
    default: return -1;
  }
}

}  // namespace

void SortCrossNodes(int type, int thinning, const void* r, CrossNode** list) {
  if (!list || !*list || !(*list)->next) return;
  const double tn = T().tolFine, ta = T().tolAccuracy;
  if (type >= 0 && type <= 5 && (r || type <= 1)) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (CrossNode* u = *list; u && u->next;) {
        CrossNode* v = u->next;
        SortKey ku = KeyOf(u, type, r), kv = KeyOf(v, type, r);
        bool before = kv.group < ku.group || (kv.group == 0 && ku.group == 0 && kv.key < ku.key - tn);
        if (before) {
          SwapWithNext(u, list);
          swapped = true;
        } else {
          u = v;
        }
      }
    }
  }
  if (thinning < 1 || thinning > 10) return;
  if (thinning >= 3 && !r) return;
  const bool withSides = r && type >= 0 && type <= 5;
  const int k = thinning > 5 ? thinning - 5 : thinning;
  for (CrossNode* u = *list; u && u->next;) {
    CrossNode* v = u->next;
    int su = 0, sv = 0;
    bool qualifies = true;
    if (withSides) {
      su = ThinSide(u, type, r, true);
      sv = ThinSide(v, type, r, false);
      qualifies = su >= 0 && sv >= 0;
    } else if (k >= 3) {
      qualifies = false;
    }
    bool dbl = false;
    if (qualifies) {
      auto pos = [](const CrossNode* n, int s) { return s == 0 ? n->posA : n->posB; };
      auto oppRef = [](const CrossNode* n, int s) { return s == 0 ? n->refB : n->refA; };
      switch (k) {
        case 1: dbl = u->refB == v->refB && std::fabs(v->posA - u->posA) < ta; break;
        case 2: dbl = u->refA == v->refA && std::fabs(v->posB - u->posB) < ta; break;
        case 3:
          dbl = oppRef(u, su) == oppRef(v, sv) && std::fabs(v->posB - u->posB) < ta &&
                std::fabs(v->posA - u->posA) < ta;
          break;
        default:
          dbl = oppRef(u, su) == oppRef(v, sv) && std::fabs(pos(v, sv) - pos(u, su)) < ta;
      }
    }
    if (!dbl) {
      u = v;
      continue;
    }
    if (thinning <= 5) {
      RemoveCrossNode(v, list);
      ContourFree(v);
    } else {
      CrossNode* after = v->next;
      RemoveCrossNode(u, list);
      RemoveCrossNode(v, list);
      ContourFree(u);
      ContourFree(v);
      u = after;
    }
  }
}

namespace {

// Inserts a vertex at both positions of every crossing of a and b.
int InsertPairVertices(BCnt* a, BCnt* b) {
  CrossNode* x = nullptr;
  if (CrossBCnts(a, b, &x)) return 1;
  int r = 0;
  for (CrossNode* n = x; n && !r; n = n->next)
    if (SplitAtLength(n->posA, a->first) == 1 || SplitAtLength(n->posB, b->first) == 1) r = 1;
  FreeCrossNodeList(&x);
  return r;
}

}  // namespace

int InsertCrossingVerticesBetween(BCnt* list1, BCnt* list2) {
  for (BCnt* a = list1; a; a = a->next)
    for (BCnt* b = list2; b; b = b->next)
      if (InsertPairVertices(a, b)) return 1;
  return 0;
}

int InsertCrossingVertices(BCnt* list) {
  for (BCnt* a = list; a; a = a->next)
    for (BCnt* b = a; b; b = b->next)
      if (InsertPairVertices(a, b)) return 1;
  return 0;
}

void CrossingSideCodes(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                       double b2x, double b2y, double cx, double cy, int* codeA, int* codeB) {
  auto ang = [&](double x, double y) {
    double t = std::atan2(y - cy, x - cx);
    return t < 0 ? t + 2 * kPi : t;
  };
  double be1 = ang(b1x, b1y), be2 = ang(b2x, b2y);
  auto code = [&](double t) {
    if (std::fabs(t - be1) < kEngineEps) return 1;
    if (std::fabs(t - be2) < kEngineEps) return 2;
    if (be1 < t && t < be2) return 4;
    return 3;
  };
  *codeA = code(ang(a1x, a1y));
  *codeB = code(ang(a2x, a2y));
}

namespace {

// Points tolAccuracy before and after position s on a chain of length L.
void NearPoints(const BCntElement* chain, bool closed, double L, double s, double x, double y,
                double* bx, double* by, double* ax, double* ay) {
  const double ta = T().tolAccuracy, tf = T().tolFine;
  auto at = [&](double p, bool forward, double* ox, double* oy) {
    if (closed) {
      if (p < 0) p += L;
      if (p > L) p -= L;
    }
    if (!closed && (p < 0 || p > L)) {
      PointAtLengthEx(chain, s, forward ? ta : -ta, 0, ox, oy);
      return;
    }
    PointAtLength(chain, p, ox, oy, nullptr);
    if (Dist(*ox, *oy, x, y) < tf) PointAtLengthEx(chain, s, forward ? ta : -ta, 0, ox, oy);
  };
  at(s - ta, false, bx, by);
  at(s + ta, true, ax, ay);
}

void Classify(CrossNode* n, const BCntElement* ca, const BCntElement* cb) {
  if (!ca || !cb) return;
  auto info = [](const BCntElement* c, bool* closed, double* L) {
    const BCntElement* l = c;
    while (l->next) l = l->next;
    *L = l->cumLength;
    *closed = Dist(c->x, c->y, l->x, l->y) < T().tolAccuracy;
  };
  bool clA, clB;
  double LA, LB;
  info(ca, &clA, &LA);
  info(cb, &clB, &LB);
  double a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
  NearPoints(ca, clA, LA, n->posA, n->xA, n->yA, &a1x, &a1y, &a2x, &a2y);
  NearPoints(cb, clB, LB, n->posB, n->xA, n->yA, &b1x, &b1y, &b2x, &b2y);
  CrossingSideCodes(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y, n->xA, n->yA, &n->stateA, &n->stateB);
}

}  // namespace

void ClassifyCrossNode(CrossNode* node) {
  if (!node || !node->contourA || !node->contourB) return;
  Classify(node, node->contourA->first, node->contourB->first);
}

void ClassifyChainCrossNode(CrossNode* node) {
  if (!node) return;
  Classify(node, static_cast<const BCntElement*>(node->refA),
           static_cast<const BCntElement*>(node->refB));
}
