// Nesting and selection of the result contours of a set combination:
// orientation, containment pairs, and the peeling that keeps clockwise outer
// contours, their counter-clockwise islands and the outer contours inside
// islands.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <utility>
#include <new>
#include <vector>

#include "combine_internal.h"
#include "contour/alloc.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "trace.h"
#include "geom_util.h"
#include "ordered_keys.h"
#include "point_index.h"
#include "point_relations_internal.h"
#include "stretches_internal.h"

using namespace cgeom;
using namespace combine_detail;

namespace {

constexpr int kDropped = -1, kKept = -2, kFinished = -3;

// A containment pair: the node at `outer` holds the node at `inner`, both
// indexes into the node list. FindContainment gives the pairs in ascending
// order of outer, then inner.
struct Containment {
  size_t outer;
  size_t inner;
};

using NodeList = std::pmr::vector<CombineNode*>;
using EndList = std::pmr::vector<NodeChainEnd>;
using ContainmentList = std::pmr::vector<Containment>;

// Up to this many nodes, the peeling's ordered sets are rows, and the
// nesting's lists come from a block of its own.
constexpr size_t kRowNodes = 64;

bool Usable(const CombineNode* n) { return n->orientation != 0 && n->chain && n->chain->next; }

// Step 1: the orientation of every result contour; contours without one
// (no area, no length) cannot nest and are freed here.
void OrientResultNodes(CombineNode** result) {
  for (CombineNode** link = result; *link;) {
    CombineNode* n = *link;
    double len = n->length, area = n->area;
    if (!n->measured) NodeLengthArea(n, &len, &area);
    // Later steps may change the node's groups: the measure serves once.
    n->measured = 0;
    n->orientation = OrientationOfLengthArea(len, area);
    if (n->orientation == 0) {
      *link = n->next;
      n->next = nullptr;
      FreeCombineResult(&n);
      continue;
    }
    n->state = 0;
    link = &n->next;
  }
}

// The length of the node's chain, read at its end where that is known.
double NodeChainLength(const CombineNode* n, const NodeChainEnd& end) {
  return end.last ? end.last->cumLength : ChainLength(n->chain);
}

// A box about a contour, and the contour's start, where its trace begins.
struct NodeBox {
  double x0, y0, x1, y1;
  double sx, sy;
  size_t index;
};

// Whether a trace of `a` along `b` within `tol` can find anything: a start
// outside b's box by clearly more than tol keeps farther than tol from b, so
// the trace ends at once at that start, which lies outside b's box and so
// outside b (a contour long enough to trace).
bool StartReaches(const NodeBox& a, const NodeBox& b, double tol) {
  const double m = 2 * tol + 1e-9 * (1 + std::fabs(a.sx) + std::fabs(a.sy));
  return a.sx >= b.x0 - m && a.sx <= b.x1 + m && a.sy >= b.y0 - m && a.sy <= b.y1 + m;
}

// The unordered pairs (i < j) of usable nodes whose traces can find
// anything: their boxes come within `margin` of each other (a sweep over the
// boxes sorted by their left edge) and the start of one lies near the box
// of the other (many thin contours side by side overlap in their boxes
// only), or one of them is too short to trace (a short trace counts as
// touching whatever the other contour). `tol` is the traces' tolerance.
std::pmr::vector<std::pair<size_t, size_t>> CandidatePairs(const NodeList& nodes,
                                                           const EndList& ends,
                                                      double margin, double minLength,
                                                      double tol) {
  using Box = NodeBox;
  std::pmr::memory_resource* mem = nodes.get_allocator().resource();
  std::pmr::vector<Box> boxes(mem);
  std::pmr::vector<size_t> shortOnes(mem);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!Usable(nodes[i])) continue;
    Box b{0, 0, 0, 0, nodes[i]->chain->x, nodes[i]->chain->y, i};
    const NodeChainEnd& end = ends[i];
    if (end.extentsKnown) {
      b.x0 = end.xmin;
      b.y0 = end.ymin;
      b.x1 = end.xmax;
      b.y1 = end.ymax;
    } else {
      ElementsExtents(nodes[i]->chain, &b.x0, &b.y0, &b.x1, &b.y1);
    }
    boxes.push_back(b);
    if (NodeChainLength(nodes[i], end) < minLength) shortOnes.push_back(i);
  }
  // The sweep runs along the axis on which the boxes overlap least (contours
  // stacked one above the other all overlap in x); the pairs are the same.
  double sumX = 0, sumY = 0;
  for (const Box& b : boxes) {
    sumX += b.x1 - b.x0;
    sumY += b.y1 - b.y0;
  }
  if (!boxes.empty()) {
    double lx = boxes[0].x0, hx = boxes[0].x1, ly = boxes[0].y0, hy = boxes[0].y1;
    for (const Box& b : boxes) {
      lx = std::fmin(lx, b.x0);
      hx = std::fmax(hx, b.x1);
      ly = std::fmin(ly, b.y0);
      hy = std::fmax(hy, b.y1);
    }
    // Overlap along an axis: the boxes' summed extent over the span.
    if (sumY * (hx - lx) < sumX * (hy - ly))
      for (Box& b : boxes) {
        std::swap(b.x0, b.y0);
        std::swap(b.x1, b.y1);
        std::swap(b.sx, b.sy);
      }
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    return a.x0 < b.x0 || (a.x0 == b.x0 && a.index < b.index);
  });
  std::pmr::vector<std::pair<size_t, size_t>> pairs(mem);
  for (size_t k = 0; k < boxes.size(); ++k)
    for (size_t m = k + 1; m < boxes.size() && boxes[m].x0 <= boxes[k].x1 + margin; ++m) {
      const Box &a = boxes[k], &b = boxes[m];
      if (a.y0 > b.y1 + margin || b.y0 > a.y1 + margin) continue;
      if (!StartReaches(a, b, tol) && !StartReaches(b, a, tol)) continue;
      pairs.push_back({std::min(a.index, b.index), std::max(a.index, b.index)});
    }
  for (size_t s : shortOnes)
    for (const Box& b : boxes)
      if (b.index != s) pairs.push_back({std::min(b.index, s), std::max(b.index, s)});
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// Step 2: the containment pairs. For every pair of usable contours, a point
// of the later one in the list is traced along the earlier: a shared
// stretch marks the pair as touching, which drops the earlier contour (and
// the later one too when their orientations differ); else the point's side
// tells whether the earlier contour holds the later. Contours whose boxes
// lie apart can neither touch nor hold each other and are not traced. The
// lowest point of all is the trace's reference height.
int FindContainment(const NodeList& nodes, const EndList& ends, ContainmentList& holds) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  double yref = 1e10;
  for (CombineNode* n : nodes)
    for (PieceGroup* g = n->groups; g; g = g->next) yref = std::fmin(yref, LowestY(g));
  const std::pmr::vector<std::pair<size_t, size_t>> pairs =
      CandidatePairs(nodes, ends, tf + ta, tf, ta);
  std::pmr::memory_resource* mem = nodes.get_allocator().resource();
  std::pmr::vector<std::pair<size_t, size_t>> touching(mem), inside(mem);
  const int last = static_cast<int>(pairs.size()) - 1;
  // A long contour traced along is filed once, on first use: its index ends
  // a trace at the first sample that keeps well off it, where a plain trace
  // would search all of it for every sample (many small contours around one
  // large one meet it in many pairs). A short one is searched as cheaply
  // as its index would be; both traces end alike.
  constexpr int kFiledFrom = 32;  // elements
  std::pmr::vector<std::unique_ptr<ContourPointIndex>> indexes(nodes.size(), mem);
  std::pmr::vector<char> filed(nodes.size(), 0, mem);
  // A contour asked about the side of many points (many small contours
  // about one) has its extents and monotone pieces found once, from its
  // second point on: one asked once is tested as it stands.
  std::pmr::vector<std::unique_ptr<PointInChain>> sides(nodes.size(), mem);
  std::pmr::vector<char> asked(nodes.size(), 0, mem);
  const auto holdsPoint = [&](size_t along, double x, double y) {
    if (!asked[along]) {
      asked[along] = 1;
      return PointInContour(x, y, nodes[along]->chain) != 0;
    }
    if (!sides[along]) {
      try {
        sides[along] = std::make_unique<PointInChain>(nodes[along]->chain);
      } catch (const std::bad_alloc&) {
        return PointInContour(x, y, nodes[along]->chain) != 0;
      }
    }
    return sides[along]->Inside(x, y) != 0;
  };
  // Each pair is traced from its later contour first, and from the earlier
  // one only when that found neither touching nor holding.
  auto trace = [&](size_t from, size_t along, int* flag, bool* in) {
    const CombineNode* a = nodes[from];
    const CombineNode* b = nodes[along];
    double x = 0, y = 0;
    *flag = 0;
    *in = false;
    if (!filed[along]) {
      filed[along] = 1;
      int count = 0;
      for (const BCntElement* e = b->chain; e && count <= kFiledFrom; e = e->next) ++count;
      if (count > kFiledFrom) {
        indexes[along] = std::make_unique<ContourPointIndex>();
        if (indexes[along]->Build(b->chain)) return 1;
      }
    }
    if (int r = TraceAlongContour(a->chain, 0, NodeChainLength(a, ends[from]), b->chain, 3, ta,
                                  tf, yref, &x, &y, flag, indexes[along].get()))
      return r;
    *in = *flag == 0 && holdsPoint(along, x, y);
    return 0;
  };
  for (int k = last; k >= 0; --k) {
    if (int r = ProgressStep(959, 3, last - k, last, 0)) return r;
    const size_t i = pairs[static_cast<size_t>(k)].first, j = pairs[static_cast<size_t>(k)].second;
    int flag;
    bool in;
    if (int r = trace(j, i, &flag, &in)) return r;
    if (flag != 0) {
      touching.push_back({i, j});
      continue;
    }
    if (in) {
      inside.push_back({i, j});  // i holds j
      continue;
    }
    if (int r = trace(i, j, &flag, &in)) return r;
    if (flag != 0) touching.push_back({i, j});
    else if (in) inside.push_back({j, i});  // j holds i
  }
  for (const auto& [i, j] : touching) {
    nodes[i]->state = kDropped;
    if (nodes[i]->orientation != nodes[j]->orientation) nodes[j]->state = kDropped;
  }
  std::sort(inside.begin(), inside.end());
  for (const auto& [i, j] : inside) holds.push_back({i, j});
  return 0;
}

// Step 3: peeling the nesting from the outside in. Touching pairs dropped
// their duplicate; the top level keeps clockwise outer contours; then each
// kept contour takes its direct children, dropping same-orientation
// children (or itself, by the parity rule) since a contour inside one of
// the same orientation adds no material boundary. A contour's state counts
// the live contours that hold it.
template <typename Numbers, typename Counted>
void PeelNestingWith(int parity, const NodeList& nodes, const ContainmentList& holds) {
  std::pmr::memory_resource* mem = nodes.get_allocator().resource();
  auto live = [](const CombineNode* n) { return n->state != kDropped && n->state != kFinished; };
  // A pass costs the contours it changes, not all of them: the holders'
  // counts follow the contours that stop being live, only the contours
  // changed (or whose holders changed) are counted anew, and ordered sets
  // give the first contour free or kept and the one with fewest holders.
  const size_t count = nodes.size();
  // The contours each one holds are the pairs' inner ones from heldFrom[i]
  // to heldFrom[i + 1]: the pairs come in order of their outer contour.
  std::pmr::vector<size_t> heldFrom(count + 1, 0, mem);
  std::pmr::vector<int> holders(count, 0, mem);
  for (const Containment& h : holds) {
    ++heldFrom[h.outer + 1];
    ++holders[h.inner];
  }
  for (size_t i = 0; i < count; ++i) heldFrom[i + 1] += heldFrom[i];
  auto forHeld = [&](size_t i, auto fn) {
    for (size_t k = heldFrom[i]; k < heldFrom[i + 1]; ++k) fn(holds[k].inner);
  };
  Numbers freeOrKept(mem);
  Counted byHolders(mem);
  freeOrKept.Reserve(count);
  byHolders.Reserve(count);
  std::pmr::vector<size_t> touched(mem), recount(mem), free(mem), children(mem);
  std::pmr::vector<char> open(count, 1, mem);
  size_t openUsable = 0;
  auto file = [&](size_t i) {
    const int st = nodes[i]->state;
    if (st == 0 || st == kKept) freeOrKept.Insert(i);
    if (st >= 0) byHolders.Insert({st, i});
  };
  auto setState = [&](size_t i, int st) {
    CombineNode* n = nodes[i];
    if (n->state == 0 || n->state == kKept) freeOrKept.Erase(i);
    if (n->state >= 0) byHolders.Erase({n->state, i});
    n->state = st;
    file(i);
    touched.push_back(i);
  };
  for (size_t i = 0; i < count; ++i) {
    file(i);
    touched.push_back(i);
    if (Usable(nodes[i])) ++openUsable;
  }
  bool top = true, firstPass = true;
  for (;;) {
    recount.clear();
    for (size_t i : touched) {
      recount.push_back(i);
      if (!open[i] || live(nodes[i])) continue;
      open[i] = 0;
      if (Usable(nodes[i])) --openUsable;
      forHeld(i, [&](size_t inner) {
        --holders[inner];
        recount.push_back(inner);
      });
    }
    touched.clear();
    if (openUsable < 2) {
      // The contours live in the previous pass and still undecided.
      if (!firstPass)
        for (size_t i = 0; i < count; ++i) {
          CombineNode* n = nodes[i];
          if (open[i] && Usable(n) && n->state >= 0 && n->orientation < 0) n->state = kFinished;
        }
      break;
    }
    firstPass = false;
    for (size_t i : recount) {
      CombineNode* n = nodes[i];
      if (open[i] && Usable(n) && n->state != kKept && n->state != holders[i])
        setState(i, holders[i]);
    }
    if (top) {
      bool dropped = false;
      free.clear();
      for (size_t i : freeOrKept)
        if (nodes[i]->state == 0) free.push_back(i);
      for (size_t i : free) {
        CombineNode* n = nodes[i];
        if (n->orientation < 0) {
          setState(i, kKept);
          n->role = 0;
          n->parent = nullptr;
        } else {
          setState(i, kDropped);
          dropped = true;
        }
      }
      if (!dropped) top = false;
      continue;
    }
    size_t selAt;
    if (!freeOrKept.Empty())
      selAt = freeOrKept.First();
    else if (!byHolders.Empty())
      selAt = byHolders.First().second;
    else
      break;
    CombineNode* sel = nodes[selAt];
    children.clear();
    forHeld(selAt, [&](size_t c) {
      if (live(nodes[c]) && nodes[c]->state == 1) children.push_back(c);
    });
    if (children.empty()) {
      setState(selAt, kFinished);
      continue;
    }
    bool same = false;
    for (size_t c : children) same = same || nodes[c]->orientation == sel->orientation;
    if (same) {
      if ((parity == 0 && sel->orientation < 0) || (parity == 1 && sel->orientation > 0)) {
        setState(selAt, kDropped);
        if (!sel->parent) top = true;
      } else {
        setState(selAt, kKept);
        for (size_t c : children)
          if (nodes[c]->orientation == sel->orientation && nodes[c]->state == 1)
            setState(c, kDropped);
      }
      continue;
    }
    setState(selAt, kFinished);
    for (size_t c : children) {
      setState(c, kKept);
      nodes[c]->parent = sel;
      nodes[c]->role = nodes[c]->orientation < 0 ? 0 : 1;
    }
  }
}

// The peeling of contours none of which holds another, none dropped as
// touching, at least two of them, all usable: the top level is all there
// is, so each contour is kept by its orientation alone (clockwise) or
// dropped, as the first pass of PeelNestingWith decides; its later passes
// only finish the kept ones in list order, all but the last. Several pieces
// lying apart (a difference cutting a contour into many) need no ordered
// sets and passes for that. False, and nothing changed, where it does not
// apply.
bool PeelApart(const NodeList& nodes, const ContainmentList& holds) {
  if (!holds.empty() || nodes.size() < 2) return false;
  for (const CombineNode* n : nodes)
    if (!Usable(n) || n->state != 0) return false;
  CombineNode* lastKept = nullptr;
  for (CombineNode* n : nodes) {
    if (n->orientation > 0) {
      n->state = kDropped;
      continue;
    }
    n->state = kFinished;
    n->role = 0;
    n->parent = nullptr;
    lastKept = n;
  }
  if (lastKept) lastKept->state = kKept;
  return true;
}

// PeelNestingWith the ordered sets a node count calls for: a row serves up
// to a few dozen nodes, whose moves cost less than the bits and the heap
// that serve many (a contour with thousands of islands is peeled an island
// a pass, each pass taking the first of them).
void PeelNesting(int parity, const NodeList& nodes, const ContainmentList& holds) {
  if (PeelApart(nodes, holds)) return;
  if (nodes.size() <= kRowNodes)
    PeelNestingWith<OrderedRow<size_t>, OrderedRow<std::pair<int, size_t>>>(parity, nodes, holds);
  else
    PeelNestingWith<OrderedIndexes, CountedIndexes>(parity, nodes, holds);
}

// Step 4: contours that were dropped or never placed are freed (drop mode
// 1) or marked as no part of the result; children of a freed parent stand
// at the top.
void SelectResultNodes(int dropMode, CombineNode** result) {
  for (CombineNode** link = result; *link;) {
    CombineNode* n = *link;
    if (n->state == kDropped || n->state >= 0) {
      if (dropMode == 1) {
        *link = n->next;
        n->next = nullptr;
        FreeCombineResult(&n);
        continue;
      }
      n->role = -1;
    }
    link = &n->next;
  }
  // Parents that were dropped leave their children at the top.
  for (CombineNode* n = *result; n; n = n->next) {
    bool found = !n->parent;
    for (CombineNode* m = *result; m && !found; m = m->next) found = m == n->parent;
    if (!found) {
      n->parent = nullptr;
      n->role = 0;
    }
  }
}

}  // namespace

int NestResultNodes(int parity, int dropMode, CombineNode** result) {
  OrientResultNodes(result);
  if (!*result) return 0;
  if (!(*result)->next) {
    (*result)->role = 0;
    (*result)->parent = nullptr;
    return 0;
  }
  size_t count = 0;
  for (CombineNode* n = *result; n; n = n->next) ++count;
  // A few dozen nodes' lists, pairs and peeling come from a block of the
  // call's own, which only many pairs outgrow: no allocation each. Many
  // nodes take the default resource, whose memory their lists give back.
  alignas(std::max_align_t) std::byte place[8192];
  std::pmr::monotonic_buffer_resource pool(place, sizeof place);
  std::pmr::memory_resource* mem =
      count <= kRowNodes ? static_cast<std::pmr::memory_resource*>(&pool)
                         : std::pmr::get_default_resource();
  try {
    NodeList nodes(mem);
    ContainmentList holds(mem);
    nodes.reserve(count);
    for (CombineNode* n = *result; n; n = n->next) nodes.push_back(n);
    // The contours' own chains, which the containment tests trace (a single
    // contour needs none): the chains the conversion makes, which it keeps,
    // where they are known to be the nesting's too.
    EndList ends(nodes.size(), mem);
    for (size_t i = 0; i < nodes.size(); ++i)
      if (BuildKeptNodeChain(nodes[i], &ends[i])) return 1;
    ProgressLevels levels;
    levels.Push(3);
    if (int r = ProgressStepAt(2, 950, 0, 0, 0, 0)) return r;
    if (int r = ProgressStepAt(1, 1013, 0, 0, 0, 0)) return r;
    if (int r = FindContainment(nodes, ends, holds)) return r;
    PeelNesting(parity, nodes, holds);
    // Their memory serves the result's conversion, or they do themselves.
    for (CombineNode* n : nodes) EndNodeChain(n);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  SelectResultNodes(dropMode, result);
  return 0;
}
