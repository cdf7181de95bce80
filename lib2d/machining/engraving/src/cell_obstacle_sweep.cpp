// The obstacle sweep of a site: every other segment and vertex of the
// linked contours that may lie within the site's reach is offered as an
// obstacle; box tests on contours, chord runs of one source arc and the
// builder's point buckets reject far ones before any bisector is computed.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/command_queries.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/link_matrix.h"
#include "cell_sweep_index.h"

namespace zor2d {


namespace {

constexpr double kEps = 1.1920929e-7;
// The fewest elements of a contour along which the cell's disks are asked.
constexpr size_t kDiskContourElements = 64;
// The reach, times this, at most the contour's extent for the disks to be asked.
constexpr double kDiskReachShare = 8;

CellSite& S() { return cell_state(); }

// Line box test: the box's corners in site parameters against reach w
// (drawing units).
int LineBoxTest(double xmin, double xmax, double ymin, double ymax, double w, bool rightSide) {
  const CellSite& s = S();
  const double xs[4] = {xmin, xmax, xmax, xmin}, ys[4] = {ymin, ymin, ymax, ymax};
  const double wu = w / s.scale;
  bool allRight = true, allFar = true, allAfter = true, allBefore = true;
  for (int i = 0; i < 4; ++i) {
    double u = xs[i], v = ys[i];
    SiteToLocal(&u, &v);
    allRight = allRight && v < -kEps;
    allFar = allFar && v > wu;
    allAfter = allAfter && u > wu + 1;
    allBefore = allBefore && u < -wu;
  }
  if (rightSide && allRight) return 0;
  return allFar || allAfter || allBefore ? 0 : 1;
}

int CornerBoxTest(double xmin, double xmax, double ymin, double ymax, double w) {
  const CellSite& s = S();
  if (xmin - w > s.x0 || xmax + w < s.x0 || ymin - w > s.y0 || ymax + w < s.y0) return 0;
  return BoxFacesCorner(xmin, xmax, ymin, ymax);
}

// The pre-test of a left-turning source arc: its centre within the box
// grown by its radius.
bool ArcCentreNear(double xmin, double xmax, double ymin, double ymax) {
  const BCntArcRecord* a = S().sourceArc;
  if (!a || a->direction != 1) return true;
  const double r = std::fabs(a->r);
  return a->cx >= xmin - r && a->cx <= xmax + r && a->cy >= ymin - r && a->cy <= ymax + r;
}

double ArcLimitedReach() {
  const CellSite& s = S();
  const BCntArcRecord* a = s.sourceArc;
  return a && a->direction == 1 ? std::fmin(s.reach, 2.1 * std::fabs(a->r)) : s.reach;
}

int ArcRunInReach(const BCntArcRecord* b) {
  const CellSite& s = S();
  if (!s.sourceArc) return 1;
  if (b == s.sourceArc && b->direction == -1) return 0;
  const double r = std::fabs(b->r);
  const double w = b->direction == 1 ? std::fmin(s.reach, 2.1 * r) : s.reach;
  if (s.kind == 0) {
    if (b->direction == 1) {
      double u = b->cx, v = b->cy;
      SiteToLocal(&u, &v);
      const double wu = 1.1 * r / s.scale;
      if (v > wu || u > 1 + wu || u < -wu) return 0;
    }
    return LineBoxTest(b->xmin, b->xmax, b->ymin, b->ymax, w, false);
  }
  if (s.kind == 1) {
    if (b->direction == 1 && std::hypot(b->cx - s.x0, b->cy - s.y0) > 1.1 * r) return 0;
    return CornerBoxTest(b->xmin, b->xmax, b->ymin, b->ymax, w);
  }
  return 1;
}

// The point bucket test on a box. Every part of it rejects by half-planes
// and a convex wedge, so a box out of reach keeps every box inside it out
// of reach: a block of buckets is passed over by its united box.
// A bucket wholly on the right of a line site is passed over too: its box
// holds both ends of every segment and every vertex its elements offer
// (it includes the point before its first element), and neither gives a
// bisector on the right. Without this a long site would walk every bucket
// that its strip crosses behind it.
// A box that none of the cell's boundary disks meets is out of reach too,
// however near the site it lies.
int BucketBoxInReach(double xmin, double xmax, double ymin, double ymax) {
  CellSite& s = S();
  if (s.index && s.index->disksOn && !CellDisksMeetBox(s.index->disks, xmin, xmax, ymin, ymax)) return 0;
  if (!ArcCentreNear(xmin, xmax, ymin, ymax)) return 0;
  if (s.kind == 0) return LineBoxTest(xmin, xmax, ymin, ymax, ArcLimitedReach(), true);
  if (s.kind == 1) return CornerBoxTest(xmin, xmax, ymin, ymax, s.reach);
  return 1;
}

int PointNodeInReach(const BCntPointBucket* n) {
  if (!n) return 0;
  return BucketBoxInReach(n->xmin, n->xmax, n->ymin, n->ymax);
}

// From run j on, the first run of the contour below `limit` that may be in
// reach (runs out of reach are passed over in aligned blocks).
int SkipRuns(const CellSweepIndex::Contour& k, int j, int limit) {
  limit = std::min(limit, static_cast<int>(k.runs.size()));
  while (j < limit) {
    int level = 0;
    while (level + 1 < static_cast<int>(k.blocks.size()) && j % (2 << level) == 0 && j + (2 << level) <= limit)
      ++level;
    for (; level >= 0; --level) {
      const CellSweepIndex::Box& b = k.blocks[level][j >> level];
      if (b.empty || !BucketBoxInReach(b.xmin, b.xmax, b.ymin, b.ymax)) break;
    }
    if (level < 0) break;
    j += 1 << level;
  }
  return j;
}

// The index of the run that holds element e.
int RunIndexOf(const CellSweepIndex& index, const BCntElement* e) {
  while (e->prev && e->prev->segLink2 == e->segLink2) e = e->prev;
  auto it = index.runOf.find(e);
  return it != index.runOf.end() ? it->second.second : 0;
}

const BCntArcRecord* ArcOf(const BCntElement* e) { return static_cast<const BCntArcRecord*>(e->segLink1); }

// The last contour, from the second on, whose start element's id is not
// above id; the head when none.
BCnt* FindContourOfId(BCnt* head, int id) {
  if (const CellSweepIndex* index = S().index) {
    auto it = index->byId.find(id);
    if (it != index->byId.end()) return it->second.second;
  }
  BCnt* found = head;
  for (BCnt* c = head ? head->next : nullptr; c; c = c->next)
    if (c->first && c->first->id <= id) found = c;
  return found;
}

BCntElement* FindElementById(BCnt* c, int id) {
  if (const CellSweepIndex* index = S().index) {
    auto it = index->byId.find(id);
    return it != index->byId.end() && it->second.second == c ? it->second.first : nullptr;
  }
  for (BCntElement* e = c ? c->first : nullptr; e; e = e->next)
    if (e->id == id) return e;
  return nullptr;
}

bool Linked(const BCnt* k, const BCnt* c) {
  const MillCore& m = mill_core();
  return ContoursLinked(k, c, m.linkMatrix, m.contourCount) != 0;
}

// The point before `p` that differs from it (zero-length lines passed over).
const BCntElement* DistinctBefore(const BCntElement* p) {
  const BCntElement* a = p->prev;
  while (a && a->prev && std::fabs(a->x - p->x) + std::fabs(a->y - p->y) < kEps) a = a->prev;
  return a;
}

// The neighbours of a line site: the segments next to it, and the chord
// after a run of the following source arc.
void OfferLineNeighbours(BCntElement* e) {
  CellSite& s = S();
  BCntElement* p = e->prev;
  if (p && p->prev) {
    s.obstacleId = p->id;
    ClipByLine(p->prev->x, p->prev->y, p->x, p->y);
  }
  BCntElement* n = e->next;
  if (!n) return;
  s.obstacleId = n->id;
  ClipByLine(e->x, e->y, n->x, n->y);
  const BCntArcRecord* A = ArcOf(n);
  if (!((A && !ArcOf(e)) || (ArcOf(e) && !s.sourceArc && ArcOf(e) == A))) return;
  BCntElement* r = n;
  BCntElement* q = n->next;
  while (q && ArcOf(q) == A) {
    if (q->next && ArcOf(q->next) && ArcOf(q->next) != A) break;
    if (!q->next) return;
    r = q;
    q = q->next;
  }
  if (!q) return;
  s.obstacleId = q->id;
  ClipByLine(r->x, r->y, q->x, q->y);
}

struct SweepRun {
  BCntElement* site;
  const BCntPointBucket* node = nullptr;
  bool nodePass = true;
  const BCntArcRecord* runArc = nullptr;
  bool runPass = true;
  bool first = true;
  int runLimit = 1 << 30;  // the walk passes over no run from this one on
  int elementLimit = 1 << 30;  // nor over an element from this one on
  bool spansPassed = false;    // the last element offered began spans passed over
};

// From element x on, the last element of the longest stretch of whole
// aligned spans, ending before element index `limit`, that no disk of the
// cell meets; null when x itself may be in reach. Such elements can give
// no obstacle that changes the cell, nor can the vertices at their starts.
BCntElement* SkipSpans(BCntElement* x, int limit) {
  CellSweepIndex* index = S().index;
  if (!index || !index->disksOn) return nullptr;
  auto it = index->elementOf.find(x);
  if (it == index->elementOf.end()) return nullptr;
  const CellSweepIndex::Contour& k = *it->second.first;
  limit = std::min(limit, static_cast<int>(k.elements.size()));
  int j = it->second.second;
  const int from = j;
  while (j < limit) {
    int level = 0;
    while (level + 1 < static_cast<int>(k.spans.size()) && j % (2 << level) == 0 && j + (2 << level) <= limit)
      ++level;
    for (; level >= 0; --level)
      if (!CellDisksMeetCapsule(index->disks, k.spans[level][j >> level])) break;
    if (level < 0) break;
    j += 1 << level;
  }
  return j > from ? k.elements[j - 1] : nullptr;
}

// The index of element e in its contour's elements; `fallback` when it has none.
int ElementIndexOf(const BCntElement* e, int fallback) {
  const CellSweepIndex* index = S().index;
  if (!index || !e) return fallback;
  auto it = index->elementOf.find(e);
  return it != index->elementOf.end() ? it->second.second : fallback;
}

// Offers the obstacles of element x of the walk; the element the walk
// goes on from (the end of a run of a point bucket out of reach).
BCntElement* OfferElement(SweepRun& w, BCntElement* x) {
  CellSite& s = S();
  w.spansPassed = false;
  BCntElement* e = w.site;
  BCntElement* p = x->prev;
  s.obstacleId = x->id;
  const auto* node = static_cast<const BCntPointBucket*>(x->segLink2);
  const bool first = w.first;
  w.first = false;
  if (node != w.node) {
    w.node = node, w.nodePass = PointNodeInReach(node) != 0;
    if (!w.nodePass && s.index) {
      // The whole run shares the bucket: pass over it at once, and over the
      // runs after it that are out of reach too.
      auto it = s.index->runOf.find(x);
      if (it != s.index->runOf.end()) {
        const CellSweepIndex::Contour& k = *it->second.first;
        const int j = SkipRuns(k, it->second.second + 1, w.runLimit);
        w.node = k.runs[j - 1].bucket;
        return k.runs[j - 1].last;
      }
    }
  }
  if (!w.nodePass) return x;
  if (BCntElement* last = SkipSpans(x, w.elementLimit)) {
    w.spansPassed = true;
    return last;
  }
  if (std::fabs(x->x - p->x) + std::fabs(x->y - p->y) < kEps) return x;  // no zero-length obstacle
  bool vertexOk = true;
  if (s.sourceArc) {
    const BCntArcRecord* pa = ArcOf(p);
    const BCntArcRecord* xa = ArcOf(x);
    if (pa && xa && pa == xa) {
      if (xa != w.runArc) {
        w.runArc = xa;
        w.runPass = xa == s.sourceArc ? false : xa->count < 2 ? true : ArcRunInReach(xa) != 0;
      }
      if (!w.runPass) return x;
      if (xa->direction == 1) vertexOk = false;
    }
  }
  bool segmentOk = x != e && x != e->prev && x->arcDir == 0;
  if (s.kind == 0) segmentOk = segmentOk && x != e->next;
  if (!first && x != e && vertexOk) {
    const BCntElement* a = DistinctBefore(p);
    if (a) ClipByVertex(p->x, p->y, a->x, a->y, x->x, x->y);
  }
  if (segmentOk) ClipByLine(p->x, p->y, x->x, x->y);
  return x;
}

// The closing vertex of a closed contour, unless the site is its start.
void CloseVertex(const SweepRun& w, BCnt* c) {
  CellSite& s = S();
  BCntElement* start = c->first;
  BCntElement* last = c->last ? c->last : start;
  while (last->next) last = last->next;
  if (last == start || start == w.site) return;
  if (std::fabs(last->x - start->x) + std::fabs(last->y - start->y) >= kEps) return;
  BCntElement* f = start->next;
  const BCntElement* before = DistinctBefore(last);
  if (!before || !f) return;
  s.obstacleId = f->id;
  ClipByVertex(start->x, start->y, before->x, before->y, f->x, f->y);
}

void SweepContour(SweepRun& w, BCnt* c, BCntElement* entry) {
  BCntElement* start = c->first;
  if (!start || !start->next) return;
  BCntElement* from = start->next;
  BCntElement* stop = nullptr;
  if (entry && entry->prev && entry->prev->prev && entry->next) {
    from = entry->next;
    stop = entry->next;
  }
  // Entered in the middle, the walk starts at an inner vertex: offered like
  // any other (only the start vertex of a closed contour waits for the end).
  w.first = stop == nullptr;
  w.node = nullptr;
  w.runArc = nullptr;
  w.runLimit = 1 << 30;
  w.elementLimit = 1 << 30;
  // The disks pay for their upkeep only along contours long enough that a
  // walk over them meets many elements out of reach (short ones are passed
  // over whole by the contour tests), and only where the reach keeps the
  // cells short beside the contour: cells that span the shape keep most of
  // it within their disks until late in the walk.
  if (CellSweepIndex* index = S().index) {
    index->disksOn = false;
    const double extent = std::fmax(c->xmax - c->xmin, c->ymax - c->ymin);
    if (kDiskReachShare * S().elementReach <= extent) {
      auto at = index->position.find(c);
      if (at != index->position.end()) {
        CellSweepIndex::Contour& k = index->contours[at->second];
        IndexElementSpans(index, c, &k);
        index->disksOn = k.elements.size() >= kDiskContourElements;
      }
    }
  }
  for (BCntElement* x = from; x; x = x->next) x = OfferElement(w, x);
  if (stop) {
    // From the start round to where the walk began; a run passed over as
    // out of reach that holds the stop ends the walk (its bucket is
    // contiguous), so runs are passed over in blocks only up to it.
    w.first = true;
    w.node = nullptr;
    if (S().index) w.runLimit = RunIndexOf(*S().index, stop);
    if (S().index && S().index->disksOn) w.elementLimit = ElementIndexOf(stop, 0);
    for (BCntElement* x = start->next; x && x != stop; x = x->next) {
      BCntElement* to = OfferElement(w, x);
      if (to != x && !w.spansPassed && stop->segLink2 == x->segLink2) break;
      x = to;
    }
  }
  CloseVertex(w, c);
}


// The nearest-first search of a site's obstacles over the index's tree:
// the same obstacles the chain-order walk offers, nearest first, so that
// the cell closes down on its site before the far ones are reached and
// the search ends at the cell's bound.
struct NearestObstacles : CellObstacleSearch {
  BCnt* K;
  BCntElement* e;
  const BCnt* linkedTo = nullptr;  // the last contour asked, and whether it is linked to K
  bool linked = false;
  const BCntArcRecord* runArc = nullptr;
  bool runPass = true;

  NearestObstacles(BCnt* k, BCntElement* site) : K(k), e(site) {}

  bool Behind(double xmin, double xmax, double ymin, double ymax) const {
    const CellSite& s = S();
    if (s.kind == 1) return !BoxFacesCorner(xmin, xmax, ymin, ymax);
    // Wholly on the right of a line site: no bisector on its left.
    const double xs[4] = {xmin, xmax, xmax, xmin}, ys[4] = {ymin, ymin, ymax, ymax};
    for (int i = 0; i < 4; ++i)
      if (((ys[i] - s.y0) * s.dx - (xs[i] - s.x0) * s.dy) / s.L2 >= -kEps) return false;
    return true;
  }
  double NodeDistance2(const CellObstacleTree::Node& n) override {
    const CellSite& s = S();
    if (Behind(n.xmin, n.xmax, n.ymin, n.ymax) || !ArcCentreNear(n.xmin, n.xmax, n.ymin, n.ymax)) return -1;
    const CellReachDisks::Capsule& h = n.hull;
    const double box = s.kind == 0 ? SegmentBoxDistance2(s.x0, s.y0, s.x1, s.y1, n.xmin, n.xmax, n.ymin, n.ymax)
                                   : PointBoxDistance2(s.x0, s.y0, n.xmin, n.xmax, n.ymin, n.ymax);
    const double axis = s.kind == 0 ? SegmentSegmentDistance2(s.x0, s.y0, s.x1, s.y1, h.ax, h.ay, h.bx, h.by)
                                    : PointSegmentDistance2(s.x0, s.y0, h.ax, h.ay, h.bx, h.by);
    const double hull = std::fmax(0.0, std::sqrt(axis) - h.r);
    return std::fmax(box, hull * hull);
  }
  bool NodeMatters(const CellObstacleTree::Node& n) override {
    return CellDisksMeetCapsule(S().index->disks, n.hull) != 0;
  }
  double ItemDistance2(const CellObstacleTree::Item& it) override {
    const CellSite& s = S();
    const BCntElement* x = it.x;
    const BCntElement* p = x->prev;
    // An element without a point bucket is never an obstacle, nor is a
    // zero-length one.
    if (!x->segLink2 || std::fabs(x->x - p->x) + std::fabs(x->y - p->y) < kEps) return -1;
    if (it.contour != K) {
      if (it.contour != linkedTo) linkedTo = it.contour, linked = Linked(K, it.contour);
      if (!linked) return -1;
    }
    if (Behind(it.xmin, it.xmax, it.ymin, it.ymax)) return -1;
    return s.kind == 0 ? SegmentSegmentDistance2(s.x0, s.y0, s.x1, s.y1, p->x, p->y, x->x, x->y)
                       : PointSegmentDistance2(s.x0, s.y0, p->x, p->y, x->x, x->y);
  }
  double Bound2() override { return S().reach * S().reach; }
  void Offer(const CellObstacleTree::Item& it) override {
    CellSite& s = S();
    BCntElement* x = it.x;
    BCntElement* p = x->prev;
    if (!CellDisksMeetCapsule(s.index->disks, {p->x, p->y, x->x, x->y, 0})) return;
    s.obstacleId = x->id;
    BCnt* c = it.contour;
    BCntElement* start = c->first;
    if (x == start->next) {
      // The contour's start vertex: the closing vertex of a closed contour.
      SweepRun w;
      w.site = e;
      CloseVertex(w, c);
      s.obstacleId = x->id;
    }
    bool vertexOk = x != start->next;
    if (s.sourceArc) {
      const BCntArcRecord* pa = ArcOf(p);
      const BCntArcRecord* xa = ArcOf(x);
      if (pa && xa && pa == xa) {
        if (xa != runArc) {
          runArc = xa;
          runPass = xa == s.sourceArc ? false : xa->count < 2 ? true : ArcRunInReach(xa) != 0;
        }
        if (!runPass) return;
        if (xa->direction == 1) vertexOk = false;
      }
    }
    bool segmentOk = x != e && x != e->prev && x->arcDir == 0;
    if (s.kind == 0) segmentOk = segmentOk && x != e->next;
    if (x != e && vertexOk) {
      const BCntElement* a = DistinctBefore(p);
      if (a) ClipByVertex(p->x, p->y, a->x, a->y, x->x, x->y);
    }
    if (segmentOk) ClipByLine(p->x, p->y, x->x, x->y);
  }
};

// Whether the site's obstacles are searched nearest-first rather than
// walked in chain order: along a long contour whose reach spans much of
// it, the walk would meet most of the contour before the cell closes down
// (the far side of a star cuts its deep valley cells last), while the
// search cuts the cell down with its nearest obstacles first. Elsewhere
// the walk, passing over whole stretches of a contour at a time, costs
// less.
bool NearestFirst(const CellSweepIndex& index, const BCnt* K) {
  const CellSite& s = S();
  if (s.nearestFirst != 1) return s.nearestFirst == 2;
  auto at = index.position.find(K);
  if (at == index.position.end()) return false;
  const double extent = std::fmax(K->xmax - K->xmin, K->ymax - K->ymin);
  return index.contours[at->second].size >= static_cast<int>(kDiskContourElements) &&
         kDiskReachShare * s.elementReach > extent;
}

}  // namespace

int BoxFacesCorner(double xmin, double xmax, double ymin, double ymax) {
  const CellSite& s = S();
  const double u = s.ay * s.bx - s.ax * s.by;
  if (std::fabs(u) < kEps) return 1;
  const double xs[4] = {xmin, xmax, xmax, xmin}, ys[4] = {ymin, ymin, ymax, ymax};
  for (int i = 0; i < 4; ++i) {
    const double dx = xs[i] - s.x0, dy = ys[i] - s.y0;
    const bool behind = (dx * s.by - dy * s.bx) / u >= kEps && (dx * s.ay - dy * s.ax) / u >= kEps;
    if (!behind) return 1;
  }
  return 0;
}

int ContourInReach(const BCnt* c) {
  const CellSite& s = S();
  if (!ArcCentreNear(c->xmin, c->xmax, c->ymin, c->ymax)) return 0;
  if (s.kind == 0) return LineBoxTest(c->xmin, c->xmax, c->ymin, c->ymax, s.reach, true);
  if (s.kind == 1) return CornerBoxTest(c->xmin, c->xmax, c->ymin, c->ymax, s.reach);
  return 1;
}

int ClipByLine(double ax, double ay, double cx, double cy) {
  switch (S().kind) {
    case 0:
      return LineLineBisector(ax, ay, cx, cy);
    case 1:
      return CornerLineBisector(ax, ay, cx, cy);
    default:
      return 0;
  }
}

int ClipByVertex(double vx, double vy, double ax, double ay, double cx, double cy) {
  switch (S().kind) {
    case 0:
      return LineVertexBisector(vx, vy, ax, ay, cx, cy);
    case 1:
      return CornerVertexBisector(vx, vy, ax, ay, cx, cy);
    default:
      return 0;
  }
}

int SweepSiteObstacles(BCnt* K, BCntElement* e) {
  CellSite& s = S();
  const MillCore& m = mill_core();
  BCnt* head = bcnt_builder().head;
  if (s.kind == 0) OfferLineNeighbours(e);
  if (s.index && NearestFirst(*s.index, K)) {
    NearestObstacles search(K, e);
    SearchCellObstacles(s.index->tree, search);
    if (s.draw) DrawSiteCell(11);
    StoreSiteCell(e);
    return zor_esc_hit() ? 0 : 1;
  }
  BCnt* firstC = K;
  BCntElement* entry = nullptr;
  if (s.lastObstacleId == 0) {
    int i = 0;
    for (BCnt* c = head; c; c = c->next, ++i)
      if (m.orientations && Linked(K, c) && m.orientations[i] == -1) {
        firstC = c;
        break;
      }
  } else {
    BCnt* c = FindContourOfId(head, s.lastObstacleId);
    entry = FindElementById(c, s.lastObstacleId - 10);
    if (c) firstC = c;
  }
  SweepRun w;
  w.site = e;
  // A contour whose box keeps farther than the reach from the site in x or
  // in y holds no obstacle whose bisector could come below the cell (its
  // points lie at least half the reach from the site), so it is passed
  // over before the finer tests; the reach is the one the cell has lowered
  // it to so far.
  const double site[4] = {std::fmin(s.x0, s.kind == 0 ? s.x1 : s.x0), std::fmax(s.x0, s.kind == 0 ? s.x1 : s.x0),
                          std::fmin(s.y0, s.kind == 0 ? s.y1 : s.y0), std::fmax(s.y0, s.kind == 0 ? s.y1 : s.y0)};
  auto sweep = [&](BCnt* c, BCntElement* from) {
    const double r = s.reach;
    if (c != K && (c->xmin > site[1] + r || c->xmax < site[0] - r || c->ymin > site[3] + r || c->ymax < site[2] - r))
      return;
    if (c == K || (Linked(K, c) && ContourInReach(c))) SweepContour(w, c, from);
  };
  sweep(firstC, entry);
  if (CellSweepIndex* index = s.index) {
    // The contours near the site, nearest first, while the reach lets them
    // matter.
    VisitNearContours(*index, K, site, [&] { return s.reach; }, [&](int i) {
      if (index->list[i] != firstC) sweep(index->list[i], nullptr);
    });
  } else {
    for (BCnt* c = head; c; c = c->next)
      if (c != firstC) sweep(c, nullptr);
  }
  if (s.draw) DrawSiteCell(11);
  StoreSiteCell(e);
  return zor_esc_hit() ? 0 : 1;
}

}  // namespace zor2d
