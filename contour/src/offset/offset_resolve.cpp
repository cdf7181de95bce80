// Resolution of offset contours that still cross: they are split at their
// crossings into a piece graph, pieces that come nearer to the source than
// the offset distance are discarded, the discards are propagated, and the
// remaining pieces are walked into cycles (or open chains) that become the
// result contours, keeping their links back to the source.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/combine.h"
#include "contour/contour_distance.h"
#include "contour/stretches.h"
#include "chain_box.h"
#include "contour/cross_list.h"
#include "cross_noted.h"
#include "cut.h"
#include "contour/host_hooks.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "geom_util.h"
#include "offset_graph.h"
#include "chain_edit_internal.h"
#include "contour_distance_internal.h"
#include "stretches_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;
using namespace offset_graph;

namespace {

// Distances to a set of source contours, through boxed pieces.
struct SourceIndex {
  PieceGroup* groups = nullptr;
  PieceGroup* tail = nullptr;
  SourceIndex() = default;
  SourceIndex(const SourceIndex&) = delete;
  SourceIndex& operator=(const SourceIndex&) = delete;
  ~SourceIndex() { FreePieceGroups(&groups); }
  int Add(const BCnt* c) {
    if (!c || !c->first || !c->first->next || !c->last) return 0;
    PieceGroup* g = gOffsetII.keptGroups ? gOffsetII.keptGroups->Take(c) : nullptr;
    if (!g && ContourPieceToGroup(c, 0, c->last->cumLength, &g)) return 1;
    if (!g) return 0;
    if (tail) tail->next = g;
    else groups = g;
    tail = g;
    return 0;
  }
  // True when some point of c lies nearer than `limit`; c is taken whole,
  // through its group in `whole`.
  bool WholeNearer(const BCnt* c, double limit, OffsetIIWholeGroups& whole) const {
    const double L = c->last ? c->last->cumLength : 0;
    if (!groups || limit <= 0 || L < T().tolAccuracy) return false;
    const PieceGroup* g = nullptr;
    bool nearer = false;
    if (whole.Get(c, &g) || GroupPiecesNearer(g, groups, 0, nullptr, limit, &nearer))
      return false;
    return nearer;
  }
  // True when (x, y) lies nearer than `limit` to a source.
  bool Nearer(double x, double y, double limit) const {
    if (!groups || limit <= 0) return false;
    double d = limit;
    if (PointPiecesDistance(x, y, groups, 0, nullptr, &d)) return false;
    return d < limit;
  }
};

constexpr int kPathLimit = 498;

void PointAt(const BCnt* c, double s, double* x, double* y) {
  PointAtLength(c->first, s, x, y, nullptr);
}

// Numbers the piece ends in graph order: an end not yet numbered gets the
// next number, and so does every later end within tolFar of it (the own end
// of a closed piece among them). Each end is signed by its own crossing.
int NumberPieceEnds(Graph& g) {
  const double tf = T().tolFar;
  const size_t n = g.pieces.size();
  std::vector<char> done(2 * n, 0);  // start, end of each piece
  auto endPoint = [&](size_t i, bool start, double* x, double* y) {
    const PieceGroup* p = g.pieces[i];
    const PieceItem* it = start ? p->items : LastItem(p);
    *x = start ? it->startX : it->endX;
    *y = start ? it->startY : it->endY;
  };
  auto setNode = [&](size_t i, bool start, int node) {
    PieceGroup* p = g.pieces[i];
    const bool cross = (start ? p->startCross : p->endCross) != nullptr;
    (start ? StartNode(p) : EndNode(p)) = cross ? node : -node;
    done[2 * i + (start ? 0 : 1)] = 1;
  };
  // The ends in a grid of cells tolFar wide: the ends within tolFar of a
  // point lie in its cell and the eight around it.
  std::vector<std::pair<double, double>> ends(2 * n);
  std::unordered_map<unsigned long long, std::vector<size_t>> grid;
  const double width = tf > 0 ? tf : 1e-9;
  auto cell = [&](double v) { return static_cast<long long>(std::floor(v / width)); };
  auto key = [](long long gx, long long gy) {
    return (static_cast<unsigned long long>(gx) << 32) ^ static_cast<unsigned long long>(gy);
  };
  try {
    for (size_t k = 0; k < 2 * n; ++k) {
      endPoint(k / 2, k % 2 == 0, &ends[k].first, &ends[k].second);
      grid[key(cell(ends[k].first), cell(ends[k].second))].push_back(k);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  int node = 0;
  for (size_t i = 0; i < n; ++i) {
    if (ContourEscHit()) return 10;
    for (int e = 0; e < 2; ++e) {
      const bool start = e == 0;
      if (done[2 * i + e]) continue;
      ++node;
      double x, y;
      endPoint(i, start, &x, &y);
      setNode(i, start, node);
      if (start && !done[2 * i + 1]) {
        double ex, ey;
        endPoint(i, false, &ex, &ey);
        if (Dist(x, y, ex, ey) < tf) setNode(i, false, node);
      }
      const long long cx = cell(x), cy = cell(y);
      for (long long gx = cx - 1; gx <= cx + 1; ++gx)
        for (long long gy = cy - 1; gy <= cy + 1; ++gy) {
          auto found = grid.find(key(gx, gy));
          if (found == grid.end()) continue;
          for (size_t k : found->second) {
            const size_t j = k / 2;
            if (j <= i || done[k]) continue;
            if (Dist(x, y, ends[k].first, ends[k].second) < tf) setNode(j, k % 2 == 0, node);
          }
        }
    }
  }
  try {
    g.degree.assign(static_cast<size_t>(node) + 1, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  for (PieceGroup* p : g.pieces) {
    ++g.degree[std::abs(StartNode(p))];
    ++g.degree[std::abs(EndNode(p))];
  }
  for (PieceGroup* p : g.pieces) StateOf(p) = kFree;
  g.Index();
  return 0;
}

// Cuts the contours at their crossings into the graph and numbers its ends.
int BuildGraph(BCnt* list, CrossNode* crossings, Graph& g) {
  if (ContourListToLevelItems(list, crossings, &g.groups)) return 1;
  for (PieceGroup* p = g.groups; p; p = p->next) p->flags = 0;
  g.Index();
  return NumberPieceEnds(g);
}

// True when a point of the contour comes nearer to the sources than its
// offset distance allows.
bool TooNear(const BCnt* contour, const SourceIndex& sources, OffsetIIWholeGroups& whole) {
  const double tf = T().tolFar;
  if (gOffsetII.distanceMode == 0)
    return sources.WholeNearer(contour, gOffsetII.layerDistance - tf, whole);
  const double s0 = 0, s1 = contour->last ? contour->last->cumLength : 0;
  const double len = s1 - s0;
  const int samples =
      std::clamp(static_cast<int>(len / std::fmax(gOffsetII.layerDistance, tf)) * 2 + 3, 3, 65);
  // Per-vertex distances: a point is too near a source point when it lies
  // nearer than both its own offset distance and that of the source point.
  for (int i = 1; i <= samples; ++i) {
    double s = s0 + len * i / (samples + 1);
    double x, y, own;
    PointAt(contour, s, &x, &y);
    BCnt* src;
    double srcPos;
    MapPieceToSource(contour, s, &src, &srcPos, &own);
    if (!sources.Nearer(x, y, own - tf)) continue;
    for (const PieceGroup* g = sources.groups; g; g = g->next) {
      const BCnt* c = g->contour;
      double d, nx, ny, pos;
      NearestPointOnContour(x, y, c->first, &d, &nx, &ny, &pos, nullptr);
      if (d < std::fmin(own, OffsetDistanceAt(c, pos)) - tf) return true;
    }
  }
  return false;
}

int Propagate(Graph& g) {
  auto endDead = [&](size_t i, int node) {
    bool connected = false, touchesDiscard = false;
    for (size_t j : g.atNode[std::abs(node)]) {
      if (j == i) continue;
      const PieceGroup* o = g.pieces[j];
      if (std::abs(StartNode(o)) != std::abs(node) && std::abs(EndNode(o)) != std::abs(node))
        continue;
      if (StateOf(o) == kFree || StateOf(o) == kAlong) connected = true;
      if (StateOf(o) == kDiscarded) touchesDiscard = true;
    }
    return !connected && touchesDiscard;
  };
  std::vector<size_t> work(g.pieces.size());
  for (size_t i = 0; i < work.size(); ++i) work[i] = i;
  long steps = 0;
  while (!work.empty()) {
    if (++steps > 100000000) return 1;
    if ((steps & 1023) == 0 && ContourEscHit()) return 10;
    size_t i = work.back();
    work.pop_back();
    PieceGroup* p = g.pieces[i];
    if (StateOf(p) != kFree && StateOf(p) != kShort && StateOf(p) != kAlong) continue;
    if (!endDead(i, StartNode(p)) && !endDead(i, EndNode(p))) continue;
    StateOf(p) = kDiscarded;
    for (int node : {StartNode(p), EndNode(p)})
      for (size_t j : g.atNode[std::abs(node)])
        if (j != i) work.push_back(j);
  }
  return 0;
}

struct Step {
  size_t piece;
  bool reversed;
};

// Finds the next cycle (or open chain) of free pieces. 0 with an empty path
// when there is none; 1 when a path would grow beyond its bound.
int FindCycle(Graph& g, std::vector<Step>& path) {
  path.clear();
  auto deg = [&](int node) { return g.degree[std::abs(node)]; };
  auto same = [](int a, int b) { return std::abs(a) == std::abs(b); };
  auto reset = [&]() { std::fill(g.onPath.begin(), g.onPath.end(), 0); };
  for (size_t b = 0; b < g.pieces.size(); ++b) {
    if (ContourEscHit()) return 10;
    PieceGroup* pb = g.pieces[b];
    if (StateOf(pb) != kFree) continue;
    reset();
    path.assign(1, {b, false});
    g.onPath[b] = 1;
    bool startFree = deg(StartNode(pb)) <= 1, endFree = deg(EndNode(pb)) <= 1;
    if ((startFree && endFree) || same(StartNode(pb), EndNode(pb))) return 0;
    bool beganAtStart = false;
    if (endFree && !startFree) {
      path[0].reversed = true;
      beganAtStart = true;
    }
    bool bHadFreeEnd = startFree || endFree;
    bool turned = false;
    for (long guard = 0;; ++guard) {
      if (guard > 10000000) return 1;
      const Step& last = path.back();
      const PieceGroup* lp = g.pieces[last.piece];
      int c = last.reversed ? StartNode(lp) : EndNode(lp);
      long found = -1;
      bool rev = false;
      for (int pref = 0; pref < 6 && found < 0; ++pref) {
        int want = pref < 2 ? kFree : pref < 4 ? kAlong : kShort;
        for (size_t j : g.atNode[std::abs(c)]) {
          const PieceGroup* q = g.pieces[j];
          if (g.onPath[j] || StateOf(q) != want) continue;
          if ((pref % 2 == 0 && same(StartNode(q), c)) || (pref % 2 == 1 && same(EndNode(q), c))) {
            found = static_cast<long>(j);
            rev = pref % 2 == 1;
            break;
          }
        }
      }
      if (found < 0) {
        if (path.size() == 1) {
          StateOf(pb) = kDiscarded;
          path.clear();
          break;
        }
        path.pop_back();  // stays marked: a dead end is not tried again
        continue;
      }
      if (static_cast<int>(path.size()) >= kPathLimit) return 1;
      path.push_back({static_cast<size_t>(found), rev});
      g.onPath[static_cast<size_t>(found)] = 1;
      const PieceGroup* q = g.pieces[static_cast<size_t>(found)];
      int nn = rev ? StartNode(q) : EndNode(q);
      if (deg(nn) >= 2) {
        size_t entry = path.size();
        for (size_t k = 0; k < path.size(); ++k) {
          const PieceGroup* pk = g.pieces[path[k].piece];
          if (same(path[k].reversed ? EndNode(pk) : StartNode(pk), nn)) {
            entry = k;
            break;
          }
        }
        if (entry < path.size()) {
          bool allAlong = true;
          for (size_t k = entry; k < path.size(); ++k)
            if (StateOf(g.pieces[path[k].piece]) != kAlong) allAlong = false;
          if (allAlong && path.size() - entry > 0 && entry + 1 < path.size()) {
            path.pop_back();
            continue;
          }
          path.erase(path.begin(), path.begin() + static_cast<long>(entry));
          return 0;
        }
      } else {
        if (bHadFreeEnd) {
          if (beganAtStart) {
            std::reverse(path.begin(), path.end());
            for (auto& s : path) s.reversed = !s.reversed;
          }
          return 0;
        }
        if (turned) return 0;
        // Both ends of b were connected: go on from the other end of b.
        std::reverse(path.begin(), path.end());
        for (auto& s : path) s.reversed = !s.reversed;
        turned = true;
        bHadFreeEnd = true;
        beganAtStart = false;
      }
    }
  }
  path.clear();
  return 0;
}

// Cuts the piece's stretch with its source words and cut marks.
int CutPiece(const PieceGroup* p, bool reversed, BCntElement** out) {
  const double tf = T().tolFar;
  const double s0 = StartPos(p), s1 = EndPos(p);
  *out = nullptr;
  if (CutBCntPiece(p->contour, s0, s1, out)) return 1;
  if (!*out) return 0;
  BCntElement* f = *out;
  BCntElement* l = LastElement(f);
  const double L = p->contour->last ? p->contour->last->cumLength : 0;
  if (s0 > tf) f->codeOut |= 2;
  if (s1 < L - tf) l->codeOut |= 2;
  BCnt* src;
  double pos, d;
  MapPieceToSourceFrom(p->contour, ElementNear(p, s0), s0, &src, &pos, &d);
  f->paramIn = f->paramOut = pos;
  f->linkIn = f->linkOut = src;
  MapPieceToSourceFrom(p->contour, ElementNear(p, s1), s1, &src, &pos, &d);
  l->paramIn = l->paramOut = pos;
  l->linkIn = l->linkOut = src;
  if (reversed) ReverseElements(out);
  return 0;
}

// Builds a contour of the pieces of the path; null when it comes out empty.
int AssembleCycle(Graph& g, const std::vector<Step>& path, void* owner, bool exchangeLinks,
                  BCnt** out) {
  *out = nullptr;
  BCntElement* head = nullptr;
  BCntElement* tail = nullptr;
  for (const Step& s : path) {
    PieceGroup* p = g.pieces[s.piece];
    StateOf(p) = kUsed;
    BCntElement* chain = nullptr;
    if (CutPiece(p, s.reversed, &chain)) {
      FreeBCntElements(&head);
      return 1;
    }
    if (!chain) continue;
    if (!head) {
      head = chain;
    } else {
      if (exchangeLinks) {
        tail->linkOut = chain->linkIn;
        tail->paramOut = chain->paramIn;
        chain->linkOut = chain->linkIn;
        chain->paramOut = chain->paramIn;
      } else {
        std::swap(tail->paramOut, chain->paramIn);
      }
      tail->next = chain;
      chain->prev = tail;
    }
    tail = LastElement(chain);
  }
  if (!head) return 0;
  BCnt* h = nullptr;
  if (AddBCnt(&h, 0, head, tail, 0)) {
    FreeBCntElements(&head);
    return 1;
  }
  h->owner = owner;
  if (UpdateBCnt(h)) {
    FreeBCnt(h);
    return 0;
  }
  *out = h;
  return 0;
}

void Append(BCnt** list, BCnt* c) {
  BCnt** l = list;
  while (*l) l = &(*l)->next;
  *l = c;
}

bool InEndCaps(const PieceGroup* p) {
  const BCnt* c = p->contour;
  if (c->closed) return false;
  const double ta = T().tolAccuracy;
  double headEnd = 0, tailStart = 0;
  bool inHead = true;
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    if (inHead && e->codeIn == 3) headEnd = e->cumLength;
    else inHead = false;
  }
  for (const BCntElement* e = c->last; e && e->prev && e->codeIn == 4; e = e->prev)
    tailStart = e->prev->cumLength;
  auto outside = [&](double s) { return s > headEnd - ta && s < tailStart - ta; };
  return !outside(StartPos(p)) && !outside(EndPos(p));
}

// Extracts the cycles of the graph into `results`.
int ExtractCycles(Graph& g, bool piecesOfOneSource, void* owner, BCnt** results) {
  std::vector<Step> path;
  for (long guard = 0;; ++guard) {
    if (guard > 1000000) return 1;
    if (int r = FindCycle(g, path)) return r;
    if (path.empty()) return 0;
    if (ContourEscHit()) return 10;
    if (piecesOfOneSource && gOffsetII.cycleFlags == 0 && path.size() == 2) {
      BCnt* src;
      double s0, s1, d;
      const PieceGroup* p0 = g.pieces[path[0].piece];
      const PieceGroup* p1 = g.pieces[path[1].piece];
      const double e0 = path[0].reversed ? StartPos(p0) : EndPos(p0);
      const double e1 = path[1].reversed ? EndPos(p1) : StartPos(p1);
      MapPieceToSourceFrom(p0->contour, ElementNear(p0, e0), e0, &src, &s0, &d);
      MapPieceToSourceFrom(p1->contour, ElementNear(p1, e1), e1, &src, &s1, &d);
      double L = src && src->last ? src->last->cumLength : 0;
      if (s0 < T().tolFar && s1 > L - T().tolFar) {
        for (auto& s : path) StateOf(g.pieces[s.piece]) = kUsed;
        continue;
      }
    }
    if (!piecesOfOneSource) {
      bool allCaps = true;
      for (auto& s : path)
        if (!InEndCaps(g.pieces[s.piece])) allCaps = false;
      if (allCaps) {
        for (auto& s : path) StateOf(g.pieces[s.piece]) = kUsed;
        continue;
      }
    }
    BCnt* c = nullptr;
    if (int r = AssembleCycle(g, path, owner, !piecesOfOneSource, &c)) return r;
    if (c) Append(results, c);
  }
}

// True when every stretch of c lies farther than `limit` from the box b
// along x or y, by a margin beyond the rounding of a measured distance and
// the tolerance of the points an arc measures.
bool ChainSurelyBeyond(const BCnt* c, const ChainBox& b, double limit) {
  const double reach = limit * (1 + 1e-9) + 8 * T().tolNinth;
  const double scale = std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1),
                                 std::fabs(b.y1)});
  for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
    const ChainBox s = ChainBox::OfStretch(e->prev->x, e->prev->y, e);
    const double sScale = std::max({std::fabs(s.x0), std::fabs(s.y0), std::fabs(s.x1),
                                    std::fabs(s.y1)});
    const double gap =
        std::max(std::max(b.x0 - s.x1, s.x0 - b.x1), std::max(b.y0 - s.y1, s.y0 - b.y1));
    if (!(gap > reach + 1e-9 * (1 + scale + sScale))) return false;
  }
  return c->first && c->first->next;
}

// The boxes of the sources the points of a contour map to (every contour
// its elements link to); false where one has no stretch to bound.
bool SourceBoxes(const BCnt* o, std::vector<ChainBox>* boxes) {
  std::vector<const BCnt*> seen;
  const void* last = nullptr;  // mostly every element links to the last one seen
  const auto add = [&](const void* link) {
    last = link;
    const auto* src = static_cast<const BCnt*>(link);
    if (!src || std::find(seen.begin(), seen.end(), src) != seen.end()) return true;
    if (!src->first || !src->first->next) return false;
    seen.push_back(src);
    boxes->push_back(ChainBox::OfChain(src->first));
    return true;
  };
  for (const BCntElement* e = o->first; e; e = e->next)
    if ((e->linkIn != last && !add(e->linkIn)) || (e->linkOut != last && !add(e->linkOut)))
      return false;
  return true;
}

// The contours the side-list test of each contour measures (`targets` but
// itself and those of its own source).
bool Measures(const BCnt* c, const BCnt* o) {
  return o != c && o->first && c->first && o->first->linkIn != c->first->linkIn;
}

// Whether the side-list test (SideContourTooNear) surely finds c clear of
// every contour it measures, so that it may keep c without measuring, and
// DropSideContoursTooNear may leave out the pieces of targets that only
// such contours would measure. Why neither changes which contour is
// dropped:
// - What the test does: for each target o that c measures (Measures), a
//   search of c's pieces against the pieces whose group belongs to o (mode
//   1 filter: every other target is marked visited before each own piece
//   and never chosen) returns the nearest distance, o and the position on
//   o; of all o the first with the least distance is kept. Its position is
//   mapped (MapPieceToSource) to a source point P, taken from the linkIn or
//   linkOut of one of o's elements, and c is dropped only when some
//   element of c measures nearer to P than h - tolFar, h being the offset
//   distance there.
// - c surely clear: under one offset distance h is layerDistance wherever
//   P lies, and P lies on (or, by rounding, within 1e-9 relative of) the
//   box of the source it was taken from: the points of a source line lie
//   between its ends, an arc's on its circle (ChainBox), a position beyond
//   the ends gives an end point. SourceBoxes bounds every source any
//   element of o links to, so whichever o comes nearest (ties too) and
//   wherever on it, P lies in one of the boxes. An element of c measures at
//   least its stretch's distance from P along x or y (arcs by their whole
//   circles, their points within 8 tolNinth of them); ChainSurelyBeyond
//   wants every stretch farther than the limit from every box, by a margin
//   beyond the rounding of a measured distance, so no element is nearer
//   than the limit and c is kept whatever the search found, or when it
//   found nothing. A limit above kFar (where the nearness test answers yes
//   at once) cannot be passed by finite boxes. Other distance modes are
//   never found clear.
// - Another contour c' still measured measures only targets whose pieces
//   are built (DropSideContoursTooNear builds every target some contour not
//   found clear measures), so each of its searches sees all the pieces of
//   its o. The pieces left out belong to other targets: the filter marks
//   them visited, and SelectNearest chooses among the targets not visited
//   in their order (the first of the least box distance), so the pieces of
//   o are chosen in the same order with or without them. LiveTargets skips
//   whole blocks of kBlock consecutive targets, and leaving pieces out
//   regroups the blocks; but it skips a block only when the block's box
//   lies beyond the distance so far (by its margin), where every target of
//   it measures farther than that distance and SelectNearest would mark it
//   visited without choosing it. So every search sees the same pieces of o
//   chosen in the same order, measures the same pairs and returns the same
//   distance and position, and c' is dropped or kept alike.
// `sources` holds each target's source boxes once taken (empty: not yet;
// a false flag: none to bound with). gOffsetIISideCheck.measureAll turns
// this off, so that a test can compare.
bool SurelyClear(const BCnt* c, const std::vector<const BCnt*>& targets,
                 std::vector<std::pair<bool, std::vector<ChainBox>>>& sources) {
  if (gOffsetII.distanceMode != 0 || !c->first || !c->last || gOffsetIISideCheck.measureAll)
    return false;
  const double limit = gOffsetII.layerDistance - T().tolFar;
  for (size_t i = 0; i < targets.size(); ++i) {
    const BCnt* o = targets[i];
    if (!Measures(c, o)) continue;
    auto& [bounded, boxes] = sources[i];
    if (boxes.empty() && bounded) bounded = SourceBoxes(o, &boxes);
    if (!bounded) return false;
    for (const ChainBox& b : boxes)
      if (!ChainSurelyBeyond(c, b, limit)) return false;
  }
  return true;
}

// Side-list test of a contour against the pieces of other contours (one
// target contour per entry of `targets`, measured through `groups`): the
// nearest of them decides. Marks the contour when it comes nearer to that
// contour's source point than the offset distance there.
int SideContourTooNear(const BCnt* c, const std::vector<const BCnt*>& targets, PieceGroup* groups,
                       OffsetIIWholeGroups& whole, bool clear, bool* tooNear) {
  *tooNear = false;
  if (!c->first || !c->last) return 0;
  double best = 1e10, bestPos = 0;
  BCnt* nearest = nullptr;
  const PieceGroup* cGroup = nullptr;
  for (const BCnt* o : targets) {
    if (!Measures(c, o)) continue;
    BCnt* hit = nullptr;
    double ownPos, otherPos, d = 1e10;
    if (!groups) continue;  // nothing to measure: no nearer contour
    if (whole.Get(c, &cGroup)) return 1;
    if (clear) return 0;  // found clear without measuring
    if (int r = GroupPiecesDistance(cGroup, groups, 1, o, &hit, &ownPos, &otherPos, &d)) return r;
    if (hit && d < best) {
      best = d;
      bestPos = otherPos;
      nearest = hit;
    }
  }
  if (!nearest) return 0;
  BCnt* src = nullptr;
  double spos, h;
  MapPieceToSource(nearest, bestPos, &src, &spos, &h);
  if (!src || !src->first) return 0;
  double x, y;
  PointAtLength(src->first, spos, &x, &y, nullptr);
  *tooNear = ContourNearestPointNearer(x, y, c, cGroup, h - T().tolFar);
  return 0;
}

// Tests each contour of `side` against the pieces of `targets` and frees
// those that come too near; progress from `progress` in steps of `step`.
// With `build` the targets' pieces are built here (`groups` unused), of
// those targets only that some contour measures: a contour surely clear of
// all it would measure (SurelyClear) needs none. (A search leaves the
// pieces of contours other than the one it measures aside, so those that
// none measures may be left out.)
int DropSideContoursTooNear(BCnt** side, const std::vector<const BCnt*>& targets,
                            PieceGroup* groups, bool build, OffsetIIWholeGroups& whole,
                            double progress, double step) {
  PieceGroup* built = nullptr;
  struct Free {
    PieceGroup** g;
    ~Free() { FreePieceGroups(g); }
  } freeBuilt{&built};
  std::vector<BCnt*> drop;
  std::vector<char> clear;
  try {
    std::vector<std::pair<bool, std::vector<ChainBox>>> sources(targets.size(), {true, {}});
    for (BCnt* c = *side; c; c = c->next) clear.push_back(SurelyClear(c, targets, sources));
    if (build) {
      std::vector<char> measured(targets.size(), 0);
      size_t k = 0;
      for (BCnt* c = *side; c; c = c->next, ++k)
        for (size_t i = 0; i < targets.size() && !clear[k]; ++i)
          if (gOffsetIISideCheck.measureAll || Measures(c, targets[i])) measured[i] = 1;
      for (size_t i = 0; i < targets.size(); ++i)
        if (measured[i] && ContourToLevelItems(const_cast<BCnt*>(targets[i]), nullptr, &built))
          return 1;
      groups = built;
    }
    drop.reserve(clear.size());
  } catch (const std::bad_alloc&) {
    return 1;
  }
  size_t k = 0;
  for (BCnt* c = *side; c; c = c->next, ++k) {
    if (int r = ProgressStep(960, 5, 0, 0, progress += step)) return r;
    bool tooNear;
    if (int r = SideContourTooNear(c, targets, groups, whole, clear[k], &tooNear)) return r;
    if (tooNear) drop.push_back(c);
    if (clear[k]) ++gOffsetIISideCheck.keptUnmeasured;
  }
  gOffsetIISideCheck.dropped += static_cast<long long>(drop.size());
  for (BCnt* c : drop) {
    RemoveBCnt(c, side);
    whole.Forget(c);
    FreeBCnt(c);
  }
  return 0;
}

// The last node of a crossing list (null for none).
const CrossNode* LastNode(const CrossNode* n) {
  while (n && n->next) n = n->next;
  return n;
}

int CrossAll(BCnt* list, bool onlyOtherOwners, CrossNode** x) {
  const double ta = T().tolAccuracy;
  ProgressTextSuppressed quiet;
  for (BCnt* a = list; a; a = a->next) {
    if (!onlyOtherOwners) {
      const CrossNode* before = LastNode(*x);
      // The clean-up that made the contour noted its chords.
      if (int r = CrossBCntsNoted(a, a, x, gOffsetII.chordNotes.Of(a))) return r;
      // Crossing itself nowhere, it needs no search in the next layer's loop
      // removal while it stays as it is.
      if (LastNode(*x) == before) gOffsetII.loopFree.Add(a->first);
    }
    for (BCnt* b = a->next; b; b = b->next) {
      if (onlyOtherOwners && a->owner == b->owner) continue;
      if (a->xmax < b->xmin - ta || b->xmax < a->xmin - ta || a->ymax < b->ymin - ta ||
          b->ymax < a->ymin - ta)
        continue;
      if (int r = CrossBCnts(a, b, x)) return r;
    }
  }
  return 0;
}

}  // namespace

namespace {

// A piece end whose node no other end shares (compared with signs) is
// dangling: the piece is discarded when that end lies nearer to the source
// than the offset distance there.
int DropDanglingEnds(Graph& g, const SourceIndex& source) {
  const double tf = T().tolFar;
  std::vector<int> uses(2 * g.degree.size() + 1, 0);  // signed node -> count
  const int shift = static_cast<int>(g.degree.size());
  for (PieceGroup* p : g.pieces) {
    ++uses[static_cast<size_t>(StartNode(p) + shift)];
    ++uses[static_cast<size_t>(EndNode(p) + shift)];
  }
  for (PieceGroup* p : g.pieces) {
    for (int e = 0; e < 2 && StateOf(p) != kDiscarded; ++e) {
      const int node = e == 0 ? StartNode(p) : EndNode(p);
      if (uses[static_cast<size_t>(node + shift)] != 1) continue;
      const PieceItem* it = e == 0 ? p->items : LastItem(p);
      const double x = e == 0 ? it->startX : it->endX, y = e == 0 ? it->startY : it->endY;
      double d = 1e10;
      if (int r = PointPiecesDistance(x, y, source.groups, 0, nullptr, &d)) return r;
      BCnt* src;
      double spos, h;
      MapPieceToSourceFrom(p->contour, it->firstElement, e == 0 ? StartPos(p) : EndPos(p), &src,
                           &spos, &h);
      if (h - tf > d) StateOf(p) = kDiscarded;
    }
  }
  return 0;
}

}  // namespace

namespace {

// Runs a graph step on a caller's group list (which the caller keeps).
template <class Step>
int OnCallersGraph(PieceGroup* graph, std::vector<int>* degrees, Step step) {
  Graph g;
  g.groups = graph;
  g.degree = std::move(*degrees);
  g.Index();
  int r = step(g);
  *degrees = std::move(g.degree);
  g.groups = nullptr;
  return r;
}

}  // namespace

OffsetIIWholeGroups::~OffsetIIWholeGroups() { Clear(); }

int OffsetIIWholeGroups::Get(const BCnt* c, const PieceGroup** out) {
  *out = nullptr;
  const EngineTolerances& now = T();
  for (const Entry& e : entries_) {
    if (e.contour != c || !SameTolerances(e.under, now)) continue;
    *out = e.group;
    return 0;
  }
  Forget(c);  // kept under other tolerances
  PieceGroup* g = nullptr;
  // The chain's last element is known: the build need not walk to it.
  if (ContourPieceToGroupFrom(c, nullptr, 0, c->last ? c->last->cumLength : 0, &g, c->last))
    return 1;
  try {
    entries_.push_back({c, g, now});
  } catch (const std::bad_alloc&) {
    FreePieceGroups(&g);
    return 1;
  }
  *out = g;
  return 0;
}

void OffsetIIWholeGroups::Forget(const BCnt* c) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].contour != c) continue;
    FreePieceGroups(&entries_[i].group);
    entries_[i] = entries_.back();
    entries_.pop_back();
    return;
  }
}

void OffsetIIWholeGroups::Clear() {
  for (Entry& e : entries_) FreePieceGroups(&e.group);
  entries_.clear();
}

OffsetIIKeptGroups::~OffsetIIKeptGroups() { Clear(); }

void OffsetIIKeptGroups::Clear() {
  for (Kept& k : kept_) FreePieceGroups(&k.group);
  kept_.clear();
}

void OffsetIIKeptGroups::Keep(OffsetIIWholeGroups& whole) {
  Clear();
  for (OffsetIIWholeGroups::Entry& e : whole.entries_) {
    PieceGroup* g = e.group;
    e.group = nullptr;
    if (!g) continue;
    try {
      Kept k{e.contour, g, e.under, e.contour->last ? e.contour->last->cumLength : 0, {}, {}};
      // The items lie along the chain in order: one walk finds their ends.
      std::size_t n = 0, items = 0;
      for (const BCntElement* c = e.contour->first; c; c = c->next) ++n;
      for (const PieceItem* it = g->items; it; it = it->next) ++items;
      k.chain.resize(n);
      k.ends.reserve(2 * items);
      Point* out = k.chain.data();
      const PieceItem* it = g->items;
      bool atFirst = true;
      // The next end along the chain: an item's first element, then its last.
      const BCntElement* want = it ? it->firstElement : nullptr;
      std::size_t i = 0;
      for (const BCntElement* c = e.contour->first; c; c = c->next, ++i, ++out) {
        *out = {c->x, c->y, c->cumLength, c->cx, c->cy, c->radius, c->arcDir};
        while (c == want) {
          k.ends.push_back(i);
          if (!atFirst) it = it->next;
          atFirst = !atFirst;
          want = !it ? nullptr : atFirst ? it->firstElement : it->lastElement;
        }
      }
      if (it) {  // an item off the chain: the group is not kept
        FreePieceGroups(&k.group);
        continue;
      }
      kept_.push_back(std::move(k));
    } catch (const std::bad_alloc&) {
      FreePieceGroups(&g);
    }
  }
  whole.entries_.clear();
}

PieceGroup* OffsetIIKeptGroups::Take(const BCnt* copy) {
  const auto* from = reinterpret_cast<const BCnt*>(copy->tag);
  for (size_t at = 0; at < kept_.size(); ++at) {
    Kept& k = kept_[at];
    if (k.contour != from) continue;
    if (!SameTolerances(k.under, T()) || !copy->last ||
        !SameBits(copy->last->cumLength, k.length))
      return nullptr;
    // The items' ends are set on the copy's elements along the walk that
    // compares them (an end's index grows along the items); a copy found
    // unlike leaves the group kept with some ends on it, which only a
    // later Take, setting them all, reads.
    PieceGroup* g = k.group;
    PieceItem* items = g->items;
    PieceItem* it = items;
    const std::size_t* end = k.ends.data();
    const std::size_t* const ends = end + k.ends.size();
    bool atFirst = true;  // the next end is an item's first
    const Point* p = k.chain.data();
    const Point* const chainEnd = p + k.chain.size();
    // The next end's index; once all are set, the chain's size, which no
    // element compared reaches.
    std::size_t next = end != ends ? *end : k.chain.size();
    const auto differ = [](double a, double b) {
      return std::bit_cast<std::uint64_t>(a) ^ std::bit_cast<std::uint64_t>(b);
    };
    std::size_t i = 0;
    for (BCntElement* c = copy->first; c; c = c->next, ++i, ++p) {
      if (p == chainEnd) return nullptr;
      // Every word the same to the bit, in one test.
      if ((differ(c->x, p->x) | differ(c->y, p->y) | differ(c->cumLength, p->cumLength) |
           differ(c->cx, p->cx) | differ(c->cy, p->cy) | differ(c->radius, p->radius)) != 0 ||
          c->arcDir != p->arcDir)
        return nullptr;
      while (i == next) {
        if (atFirst) {
          it->firstElement = c;
        } else {
          it->lastElement = c;
          it = it->next;
        }
        atFirst = !atFirst;
        next = ++end != ends ? *end : k.chain.size();
      }
    }
    if (p != chainEnd) return nullptr;
    // The group as a build on the copy leaves it: its words fresh.
    *g = PieceGroup{};
    g->items = items;
    g->direction = 1;
    g->contour = const_cast<BCnt*>(copy);
    g->contourOwner = copy->owner;
    for (PieceItem* t = items; t; t = t->next) t->visited = 0;
    k = std::move(kept_.back());
    kept_.pop_back();
    return g;
  }
  return nullptr;
}

int OffsetIINumberPieceEnds(PieceGroup* graph, std::vector<int>* degrees) {
  return OnCallersGraph(graph, degrees, [](Graph& g) { return NumberPieceEnds(g); });
}

int OffsetIIClassifyPieces(PieceGroup* graph, std::vector<int>* degrees, double progressStart,
                           double progressEnd) {
  return OnCallersGraph(graph, degrees, [&](Graph& g) {
    return ClassifyPieces(g, progressStart, progressEnd);
  });
}

int OffsetIIFindCycle(PieceGroup* graph, std::vector<int>* degrees,
                      std::vector<PieceGroup*>* pieces, std::vector<int>* reversed) {
  pieces->clear();
  reversed->clear();
  return OnCallersGraph(graph, degrees, [&](Graph& g) {
    std::vector<Step> path;
    int r = FindCycle(g, path);
    try {
      for (const Step& s : path) {
        pieces->push_back(g.pieces[s.piece]);
        reversed->push_back(s.reversed ? 1 : 0);
      }
    } catch (const std::bad_alloc&) {
      return 1;
    }
    return r;
  });
}

int OffsetIIResolvePieces(double progressStart, double share, BCnt** list,
                          const EngineTolerances* measured, bool* standing,
                          OffsetIIWholeGroups* whole) {
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  bool dummy;
  bool& stands = standing ? *standing : dummy;
  stands = true;
  if (!*list) return 0;
  // Given `measured`, the layer's clean-up has just updated every contour of
  // the list under those tolerances, and nothing has changed one since. Where
  // those are the tolerances in force, a contour found standing stands as an
  // update under them leaves it.
  // Updated under those very tolerances, a contour found standing holds
  // the closed flag and extents an update under them takes as well.
  // The clean-up's update noted the contours it knew standing.
  // A note is read once: the resolution below frees and makes contours, and
  // a later call must not take a new contour at a freed one's address for
  // the one noted. Notes of the other list of the source stay for its call.
  const bool updatedUnderThese = measured && SameTolerances(*measured, T());
  auto& noted = gOffsetII.cleanedStanding;
  const auto takeNote = [&noted](const BCnt* c) {
    const auto at = std::find(noted.begin(), noted.end(), c);
    if (at == noted.end()) return false;
    *at = noted.back();
    noted.pop_back();
    return true;
  };
  stands = updatedUnderThese;
  for (BCnt* c = *list; c; c = c->next) {
    bool stood = false;
    const bool wasNoted = !noted.empty() && takeNote(c);
    if (updatedUnderThese) {
      stood = wasNoted || (c->first && NormalizedAsItStands(c->first));
      if (!stood) UpdateBCnt(c);
    } else if (measured) {
      UpdateMeasuredBCntNoting(c, *measured, &stood);
    } else {
      UpdateBCnt(c);
    }
    stands = stands && stood;
  }
  const EngineTolerances updatedUnder = T();
  void* owner = (*list)->owner;
  CrossNode* x = nullptr;
  if (int r = CrossAll(*list, false, &x)) {
    FreeCrossNodeList(&x);
    return r;
  }
  SourceIndex own;
  if (own.Add(static_cast<const BCnt*>(owner))) {
    FreeCrossNodeList(&x);
    return 1;
  }
  if (!x) {
    // Open pieces of a closed source are left-overs, and so is a closed one
    // that runs nearer to the source than the offset distance. (The pieces of
    // an open source, a spiral among them, stay as they are.)
    // Crossing and the distance tests read the contours only.
    stands = stands && SameTolerances(updatedUnder, T());
    if (!gOffsetII.cycleFlags) return 0;
    OffsetIIWholeGroups local;
    OffsetIIWholeGroups& groups = whole ? *whole : local;
    for (BCnt* c = *list; c;) {
      BCnt* n = c->next;
      if (!c->closed || TooNear(c, own, groups)) {
        RemoveBCnt(c, list);
        groups.Forget(c);
        FreeBCnt(c);
      }
      c = n;
    }
    stands = stands && SameTolerances(updatedUnder, T());
    return 0;
  }
  stands = false;
  Graph g;
  int r = BuildGraph(*list, x, g);
  FreeCrossNodeList(&x);
  if (r) return r;
  if ((r = ClassifyPieces(g, progressStart, progressStart + 0.8 * share))) return r;
  bool anyDiscard = false;
  for (PieceGroup* p : g.pieces) anyDiscard |= StateOf(p) == kDiscarded;
  if (!anyDiscard && (*list) && !(*list)->next) return 0;
  if ((r = DropDanglingEnds(g, own))) return r;
  BCnt* results = nullptr;
  // Closed pieces become results at once.
  for (size_t i = 0; i < g.pieces.size(); ++i) {
    PieceGroup* p = g.pieces[i];
    if (StartNode(p) != EndNode(p)) continue;
    bool keep = StateOf(p) != kShort && StateOf(p) != kDiscarded;
    StateOf(p) = kUsed;
    if (!keep) continue;
    BCnt* c = nullptr;
    if (AssembleCycle(g, {{i, false}}, owner, false, &c)) {
      FreeBCntList(&results);
      return 1;
    }
    if (c) Append(&results, c);
  }
  if (ContourEscHit()) {
    FreeBCntList(&results);
    return 10;
  }
  if ((r = Propagate(g)) || (r = ExtractCycles(g, true, owner, &results))) {
    FreeBCntList(&results);
    return r;
  }
  FreeBCntList(list);
  *list = results;
  return 0;
}

int OffsetIICheckLone(const BCnt* contour) {
  const double tf = T().tolFar;
  if (!contour || !contour->first) return 0;
  const BCntElement* f = contour->first;
  const BCnt* src;
  double lim;
  if (gOffsetII.distanceMode) {
    src = static_cast<const BCnt*>(f->linkIn);
    lim = gOffsetII.layerDistance;
  } else {
    BCnt* s;
    double pos;
    OffsetIISourceDistance(contour, 0, &s, &pos, &lim);
    src = s;
  }
  lim -= tf;
  for (const BCnt* w = gOffsetII.workingContours; w; w = w->next) {
    if (w == src || !w->first) continue;
    if (f->x < w->xmin - lim || f->x > w->xmax + lim || f->y < w->ymin - lim ||
        f->y > w->ymax + lim)
      continue;
    if (PointContourDistance(f->x, f->y, w->first) < lim) return 1;
  }
  return 0;
}

int OffsetIICheckGrandSource(const BCnt* contour) {
  const auto& S = gOffsetII;
  if (S.layerNumber < 2 || S.layerMode != 0 || !contour || !contour->first) return 1;
  const BCntElement* f = contour->first;
  // the working copy, the contour of the previous layer, and the one before
  const BCnt* working = static_cast<const BCnt*>(f->linkIn);
  if (!working || !working->first) return 1;
  double x, y;
  BCntElement* at = nullptr;
  PointAtLength(working->first, f->paramIn, &x, &y, &at);
  if (!at) return 1;
  const BCnt* previous = static_cast<const BCnt*>(at->linkIn);
  if (!previous || !previous->first) return 1;
  const BCnt* grand = static_cast<const BCnt*>(previous->first->linkIn);
  if (!grand || !grand->first) return 1;
  return PointContourDistance(f->x, f->y, grand->first) >=
                 S.layerDistance + 0.5 * S.previousDistance
             ? 1
             : 0;
}

namespace {

int ResolveLayerContours(CrossNode* crossings, double progressStart, double progressEnd,
                         bool* unchanged, OffsetIIWholeGroups& whole) {
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  if (unchanged) *unchanged = false;
  BCnt*& layer = gOffsetII.layerContours;
  BCnt* side = nullptr;
  // Contours that take part in no crossing are kept when their first point
  // lies clear of the other working contours and no part of them comes too
  // near the source of another result contour.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool crossed = false;
    for (CrossNode* x = crossings; x && !crossed; x = x->next)
      crossed = x->contourA == c || x->contourB == c;
    if (!crossed) {
      RemoveBCnt(c, &layer);
      if (OffsetIICheckLone(c)) {
        whole.Forget(c);
        FreeBCnt(c);
      } else {
        Append(&side, c);
      }
    }
    c = n;
  }
  const double span = progressEnd - progressStart;
  if (side && side->next) {
    std::vector<const BCnt*> targets;
    int r = 0;
    try {
      for (const BCnt* c = side; c; c = c->next) targets.push_back(c);
    } catch (const std::bad_alloc&) {
      r = 1;
    }
    const double step = 0.2 * span / (targets.size() + 1);
    // The side contours' pieces are built as the test needs them.
    if (!r) r = DropSideContoursTooNear(&side, targets, nullptr, true, whole, progressStart, step);
    if (r) {
      FreeBCntList(&side);
      return r;
    }
  }
  // The tests so far only read the contours and drop some.
  if (!layer) {
    layer = side;
    if (unchanged) *unchanged = true;
    return 0;
  }
  Graph g;
  if (int r = BuildGraph(layer, crossings, g)) {
    FreeBCntList(&side);
    return r;
  }
  double progress = progressStart + 0.2 * span;
  if (side) {
    std::vector<const BCnt*> targets;
    try {
      for (const BCnt* c = layer; c; c = c->next) targets.push_back(c);
    } catch (const std::bad_alloc&) {
      FreeBCntList(&side);
      return 1;
    }
    const double step = 0.3 * (progressEnd - progress) / (targets.size() + 1);
    if (int r = DropSideContoursTooNear(&side, targets, g.groups, false, whole, progress, step)) {
      FreeBCntList(&side);
      return r;
    }
    progress += 0.3 * (progressEnd - progress);
  }
  if (int r = ClassifyPieces(g, progress, progress + 0.8 * (progressEnd - progress))) {
    FreeBCntList(&side);
    return r;
  }
  // Contours none of whose pieces is discarded stay as they are.
  for (BCnt* c = layer; c;) {
    BCnt* n = c->next;
    bool discarded = false;
    for (PieceGroup* p : g.pieces)
      if (p->contour == c && StateOf(p) == kDiscarded) discarded = true;
    if (!discarded) {
      RemovePieceGroupsOfContour(c, &g.groups);
      g.Index();
      RemoveBCnt(c, &layer);
      if (OffsetIICheckGrandSource(c)) {
        Append(&side, c);
      } else {
        whole.Forget(c);
        FreeBCnt(c);
      }
    }
    c = n;
  }
  int r = 0;
  // Without a discarded piece every contour stays as it came.
  const bool kept = !layer;
  if (layer) {
    if (!(r = Propagate(g))) r = ExtractCycles(g, false, nullptr, &side);
  }
  for (const BCnt* c = layer; c; c = c->next) whole.Forget(c);
  FreeBCntList(&layer);
  if (r) {
    FreeBCntList(&side);
    return r;
  }
  layer = side;
  if (unchanged) *unchanged = kept;
  return 0;
}

}  // namespace

int OffsetIIResolveContours(CrossNode* crossings, double progressStart, double progressEnd,
                            bool* unchanged, OffsetIIWholeGroups* whole) {
  OffsetIIWholeGroups local;
  OffsetIIWholeGroups& groups = whole ? *whole : local;
  const int r = ResolveLayerContours(crossings, progressStart, progressEnd, unchanged, groups);
  if (r) groups.Clear();
  return r;
}
