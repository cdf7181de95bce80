#include "contour/contour_distance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "cut.h"
#include "contour/element_distance.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "box_runs.h"
#include "chord_runs.h"
#include "convex_clearance.h"
#include "geom_util.h"
#include "item_stretches.h"
#include "segment_bounds.h"
#include "contour_distance_internal.h"

using namespace cgeom;
using segment_bounds::Chord;

namespace {

constexpr int kPieceElements = 20;

struct Box {
  double xmin, ymin, xmax, ymax;
};

enum class BoxForm { Edge, Stretch, Element };

double Gap(BoxForm f, double q0, double q1, double p0, double p1) {
  const double ta = T().tolAccuracy;
  switch (f) {
    case BoxForm::Edge:
      if ((q0 < p0 && p0 < q1) || (p0 < q0 && q0 < p1) || (q0 < p1 && p1 < q1) ||
          (p0 < q1 && q1 < p1))
        return 0.0;
      return std::fmin(std::fabs(p0 - q1), std::fabs(q0 - p1)) + ta;
    case BoxForm::Stretch:
      if ((p0 - ta < q0 && q0 < p1 + ta) || (p0 - ta < q1 && q1 < p1 + ta) ||
          (q0 - ta < p0 && p0 < q1 + ta) || (q0 - ta < p1 && p1 < q1 + ta))
        return 0.0;
      return Min(std::fabs(p0 - q1), std::fabs(q0 - p1));  // as fmin, without its call
    case BoxForm::Element:
    default:
      if (p0 - ta <= q1 && p1 + ta >= q0) return 0.0;
      return std::fmin(std::fabs(p0 - q1), std::fabs(q0 - p1));
  }
}

double BoxDistance(BoxForm f, const Box& q, const PieceItem* p) {
  double gx = Gap(f, q.xmin, q.xmax, p->xmin, p->xmax);
  double gy = Gap(f, q.ymin, q.ymax, p->ymin, p->ymax);
  return std::sqrt(gx * gx + gy * gy);
}

// A target piece with the group it belongs to (null for contour-list pieces).
struct Target {
  PieceItem* item;
  const PieceGroup* group;
};

// Nearest-box selection over the pieces not yet visited; `index` (when
// given) receives the chosen target's place in `targets`. `live` (when
// given) lists in order the places of all targets not yet visited (every
// place, at first): only those are looked at, and those found visited or
// marked so are dropped from it, so that repeated selections for one box
// need not pass over every target again.
PieceItem* SelectNearest(std::vector<Target>& targets, BoxForm f, const Box& q, double best,
                         const PieceGroup** group, size_t* index = nullptr,
                         std::vector<size_t>* live = nullptr) {
  double sweepMin = kFar;
  Target* cand = nullptr;
  const size_t n = live ? live->size() : targets.size();
  size_t kept = 0;  // places kept in `live`
  for (size_t r = 0; r < n; ++r) {
    const size_t i = live ? (*live)[r] : r;
    Target& t = targets[i];
    if (t.item->visited) continue;
    double d = BoxDistance(f, q, t.item);
    if (d < T().tolAccuracy) {
      cand = &t;
      if (live) {  // the places not looked at stay
        std::copy(live->begin() + r + 1, live->begin() + n, live->begin() + kept);
        kept += n - r - 1;
      }
      break;
    }
    if (d > best) {
      t.item->visited = 1;
      continue;
    }
    if (live) (*live)[kept++] = i;
    if (d < sweepMin) {
      sweepMin = d;
      cand = &t;
    }
  }
  if (live) live->resize(kept);
  if (!cand) return nullptr;
  cand->item->visited = 1;
  if (group) *group = cand->group;
  if (index) *index = static_cast<size_t>(cand - targets.data());
  return cand->item;
}

// Targets are passed over in blocks of this many consecutive ones.
constexpr size_t kBlock = 8;

// The places of the targets SelectNearest (in the stretch form) may look at
// for the box q with the distance `best` so far, in order, into `live`, each
// made ready for a new selection by reset(target): all but those of the
// blocks (of kBlock targets, whose boxes `blocks` holds) that lie farther
// from q along x or y than best, by a margin beyond any rounding and the box
// tolerance. Each such target lies farther than best; it is left as it is,
// as a selection given `live` never looks at it.
template <typename Reset>
void LiveTargets(std::vector<Target>& targets, const std::vector<Box>& blocks, const Box& q,
                 double best, Reset reset, std::vector<size_t>* live) {
  const double reach = best * (1 + 1e-9) + 1e-9 + 2 * T().tolAccuracy;
  live->clear();
  for (size_t k = 0; k < blocks.size(); ++k) {
    const Box& b = blocks[k];
    const size_t first = k * kBlock, end = std::min(targets.size(), first + kBlock);
    if (b.xmin - q.xmax > reach || q.xmin - b.xmax > reach || b.ymin - q.ymax > reach ||
        q.ymin - b.ymax > reach)
      continue;
    for (size_t i = first; i < end; ++i) {
      reset(targets[i]);
      live->push_back(i);
    }
  }
}

// One segment of a piece: element e from (sx, sy) to (ex, ey), positions.
struct Seg {
  BCntElement el;  // copy with the segment's end point
  double sx, sy;
  double startPos, endPos;
};

// The segment of e from (sx, sy) to (ex, ey) into s.
void FillSeg(const BCntElement* e, double sx, double sy, double ex, double ey, double startPos,
             double endPos, Seg* s) {
  s->el = *e;
  s->el.x = ex;
  s->el.y = ey;
  s->sx = sx;
  s->sy = sy;
  s->startPos = startPos;
  s->endPos = endPos;
}

template <typename Fn>
bool ForPieceSegments(const PieceItem* it, Fn fn) {
  Seg s;
  return ForPieceStretches(it, [&](const BCntElement* e, double sx, double sy, double ex,
                                   double ey, double startPos, double endPos) {
    FillSeg(e, sx, sy, ex, ey, startPos, endPos, &s);
    return fn(s);
  });
}

// Distance between the segment from (asx, asy) along ae and the one from
// (bsx, bsy) along be with the positions of the nearest points measured from
// each segment's start. elementOfA() and elementOfB() give the elements
// (with their end points) and are called only for arcs: a line is its ends.
template <typename ElementOfA, typename ElementOfB>
double PairDistance(double asx, double asy, double aex, double aey, int aDir,
                    ElementOfA elementOfA, double bsx, double bsy, double bex, double bey,
                    int bDir, ElementOfB elementOfB, double* pa, double* pb) {
  double d = kFar, p1 = 0, p2 = 0;
  if (aDir == 0 && bDir == 0) {
    LinesDistanceAt(asx, asy, aex, aey, bsx, bsy, bex, bey, &p1, &p2, &d);
  } else if (aDir == 0) {
    LineArcDistanceAt(asx, asy, aex, aey, bsx, bsy, elementOfB(), &p1, &p2, &d);
  } else if (bDir == 0) {
    LineArcDistanceAt(bsx, bsy, bex, bey, asx, asy, elementOfA(), &p2, &p1, &d);
  } else {
    ArcsDistanceAt(asx, asy, elementOfA(), bsx, bsy, elementOfB(), &p1, &p2, &d);
  }
  if (pa) *pa = p1;
  if (pb) *pb = p2;
  return d;
}

double SegDistance(const Seg& a, const Seg& b, double* pa, double* pb) {
  return PairDistance(
      a.sx, a.sy, a.el.x, a.el.y, a.el.arcDir, [&] { return &a.el; }, b.sx, b.sy, b.el.x,
      b.el.y, b.el.arcDir, [&] { return &b.el; }, pa, pb);
}

// Box of the segment from (sx, sy) along e.
Box EdgeBox(double sx, double sy, const BCntElement* e) {
  Box b{std::fmin(sx, e->x), std::fmin(sy, e->y), std::fmax(sx, e->x), std::fmax(sy, e->y)};
  if (e->arcDir != 0) {
    const double r = e->radius;
    if (PointWithinArc(sx, sy, e, e->cx, e->cy + r)) b.ymax = std::fmax(b.ymax, e->cy + r);
    if (PointWithinArc(sx, sy, e, e->cx, e->cy - r)) b.ymin = std::fmin(b.ymin, e->cy - r);
    if (PointWithinArc(sx, sy, e, e->cx - r, e->cy)) b.xmin = std::fmin(b.xmin, e->cx - r);
    if (PointWithinArc(sx, sy, e, e->cx + r, e->cy)) b.xmax = std::fmax(b.xmax, e->cx + r);
  }
  return b;
}

Box ItemBox(const PieceItem* p) { return {p->xmin, p->ymin, p->xmax, p->ymax}; }

// The reach of a bound for the nearest distance so far `best`: beyond any
// rounding of a measured distance.
double ReachOf(double best) { return best * (1 + 1e-9) + 1e-9; }

// True when the two segments lie farther apart than `best` by more than any
// rounding of a measured distance, so that their distance is not needed.
// The search tests its own chord p's line before, so that of the pairs left
// here nearly all that lie apart have p beyond q's line: that line is tested
// first.
bool SegsApart(const Chord& p, const Chord& q, double best) {
  return segment_bounds::ChordsApart(p, q, ReachOf(best), true);
}


// Element e, or when the segment along it ends at (ex, ey) short of e's own
// end point, a copy of it in *copy that ends there.
const BCntElement* EndedElement(const BCntElement* e, double ex, double ey, BCntElement* copy) {
  if (SameBits(ex, e->x) && SameBits(ey, e->y)) return e;
  *copy = *e;
  copy->x = ex;
  copy->y = ey;
  return copy;
}

// A segment with its chord (when it has one) and its box, measured once.
// Only its geometry is kept (the chord's ends are the segment's ends even
// when it has no chord): the element is read back from the contour, or
// copied with its end point where the segment ends short of it, only where
// an arc's distance needs it. A small record lets more pieces be kept
// measured without the memory's cost outgrowing the measuring saved.
struct MeasuredSeg {
  // Left unset: a store appends one and fills it in at once (a cleared
  // record costs as much as the measuring).
  MeasuredSeg() {}
  const BCntElement* el;  // the element the segment runs along
  Chord chord;
  RunBox box;
  segment_bounds::ArcSector sector;
  double startPos, endPos;
  int arcDir;
  bool chorded;
  bool sectored;  // an arc of less than a half turn with its sector
  double sx() const { return chord.ax; }
  double sy() const { return chord.ay; }
  double ex() const { return chord.bx; }
  double ey() const { return chord.by; }
  // The element with the segment's end point, copied into *copy if need be.
  const BCntElement* Element(BCntElement* copy) const { return EndedElement(el, ex(), ey(), copy); }
};

// The distance of two measured segments, as SegDistance.
double MeasuredDistance(const MeasuredSeg& a, const MeasuredSeg& b, double* pa, double* pb) {
  BCntElement ca, cb;
  return PairDistance(
      a.sx(), a.sy(), a.ex(), a.ey(), a.arcDir, [&] { return a.Element(&ca); }, b.sx(), b.sy(),
      b.ex(), b.ey(), b.arcDir, [&] { return b.Element(&cb); }, pa, pb);
}

// True when the two segments, one of them an arc of less than a half turn,
// lie farther apart than `best` by more than any rounding of a measured
// distance (as in SegsApart): segment_bounds::ArcPairApart with the sectors
// found once. Kept inline in the search, which tests it for every arc pair
// that its chords' tests leave.
__attribute__((always_inline)) inline bool ArcPairApart(const MeasuredSeg& a, const MeasuredSeg& b,
                                                       double best) {
  const double reach = ReachOf(best);
  // A line's element is not read: its circle is not looked at.
  auto apart = [reach](const segment_bounds::ArcSector& s, const MeasuredSeg& m) {
    // A line's chord holds its length squared.
    if (m.arcDir == 0)
      return segment_bounds::ArcLineApart(s, m.sx(), m.sy(), m.ex(), m.ey(), m.chord.len2, reach);
    return segment_bounds::ArcSegmentApart(s, m.sx(), m.sy(), m.ex(), m.ey(), m.arcDir, m.el->cx,
                                           m.el->cy, m.el->radius, reach);
  };
  if (a.sectored) {
    if (!b.sectored) return apart(a.sector, b);  // a line, or an arc with no sector
    // Two arcs: the circles' tests from either side differ only in how the
    // centres' distance less both radii is rounded; that distance is taken
    // once (an arc's sector holds its element's centre and radius).
    const segment_bounds::ArcSector &s = a.sector, &t = b.sector;
    const double dx = t.cx - s.cx, dy = t.cy - s.cy;
    const double dc = std::sqrt(dx * dx + dy * dy);
    return dc - t.r - s.r > reach || s.r - (dc + t.r) > reach || t.r - (dc + s.r) > reach ||
           dc - s.r - t.r > reach;  // false for any NaN
  }
  return b.sectored && apart(b.sector, a);
}

// The segments of a piece in order, measured, as a new list of `store`
// (closed with `runsOnly`, see ChordRuns::Close); without those shorter than
// `shortest` (when above 0), which a search passes over: left in, a point
// (an arc of no turn where an offset runs straight on) would leave its run
// with no chord, and every segment beside it to be tested one by one.
size_t GatherSegments(const PieceItem* p, ChordRuns<MeasuredSeg>* store, bool runsOnly = false,
                      double shortest = 0) {
  ForPieceStretches(p, [&](const BCntElement* e, double sx, double sy, double ex, double ey,
                           double startPos, double endPos) {
    if (endPos - startPos < shortest) return true;
    MeasuredSeg& m = store->Append();
    // The segment's chord, box and sector are those of e's stretch to (ex,
    // ey): e is not copied where the segment ends short of its end.
    m.el = e;
    m.startPos = startPos;
    m.endPos = endPos;
    m.arcDir = e->arcDir;
    m.chorded = segment_bounds::ChordOf(sx, sy, ex, ey, e, &m.chord);
    // An arc's chord holds its sagitta over the segment: the box is widened
    // by it without measuring it again.
    m.box = e->arcDir == 0 ? StretchBox(sx, sy, e, ex, ey)
                           : StretchArcBox(sx, sy, e, ex, ey, m.chord.sag);
    m.sectored = segment_bounds::SectorOf(sx, sy, ex, ey, e, &m.sector);
    return true;
  });
  return store->Close(runsOnly);
}

// The three progress levels of a query, popped on every way out.
class QueryLevels {
 public:
  ~QueryLevels() {
    if (pushed_)
      for (int i = 0; i < 3; ++i) ProgressPop();
  }
  int Start(int outer) {
    for (int i = 0; i < 3; ++i) ProgressPush();
    pushed_ = true;
    if (int r = ProgressStepAt(2, outer, 0, 0, 0, 0)) return r;
    return ProgressStepAt(1, 1013, 0, 0, 0, 0);
  }

 private:
  bool pushed_ = false;
};

// Appends the pieces (at most 20 elements) of one contour.
int AppendContourPieces(const BCnt* c, PieceItem** head, PieceItem** tail) {
  const BCntElement* first = c->first;
  double sx = first->x, sy = first->y, spos = 0.0;
  int count = 1;
  BCntElement* pieceFirst = first->next;
  for (BCntElement* e = first->next; e; e = e->next) {
    ++count;
    if (!e->next || count >= kPieceElements) {
      double xmin, ymin, xmax, ymax;
      PieceExtents(first, spos, e->cumLength, &xmin, &ymin, &xmax, &ymax);
      if (AddPieceItem(tail, pieceFirst, e, sx, sy, e->x, e->y, xmin, ymin, xmax, ymax))
        return 1;
      (*tail)->startPos = spos;
      (*tail)->endPos = e->cumLength;
      if (!*head) *head = *tail;
      if (ContourEscHit()) return 10;
      sx = e->x;
      sy = e->y;
      spos = e->cumLength;
      pieceFirst = e->next;
      count = 0;
    }
  }
  return 0;
}

int BuildListPieces(const BCnt* list, int onlyFirst, PieceItem** out) {
  *out = nullptr;
  PieceItem* tail = nullptr;
  for (const BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    if (int r = AppendContourPieces(c, out, &tail)) {
      FreePieceItems(out);
      return r;
    }
    if (onlyFirst) break;
  }
  return 0;
}

std::vector<Target> TargetsOf(PieceItem* list) {
  std::vector<Target> v;
  for (PieceItem* p = list; p; p = p->next) v.push_back({p, nullptr});
  return v;
}

// Pieces of the groups, marked visited when the mode filter leaves them out.
std::vector<Target> GroupTargets(PieceGroup* groups) {
  std::vector<Target> v;
  for (PieceGroup* g = groups; g; g = g->next)
    for (PieceItem* p = g->items; p; p = p->next) v.push_back({p, g});
  return v;
}

// Marks the target visited when the mode filter leaves it out.
void FilterTarget(Target& t, int mode, const BCnt* filter) {
  const bool match = t.group->contour == filter;
  t.item->visited = mode == 0 ? match : !match;
}

void ApplyFilter(std::vector<Target>& v, int mode, const BCnt* filter) {
  for (Target& t : v) FilterTarget(t, mode, filter);
}

// Whether the line from (sx, sy) to (ex, ey) lies farther than `reach` from
// the box q along x or y: both its ends do, on the same side.
bool LineBeyond(const Box& q, double sx, double sy, double ex, double ey, double reach) {
  return (sx - q.xmax > reach && ex - q.xmax > reach) ||
         (q.xmin - sx > reach && q.xmin - ex > reach) ||
         (sy - q.ymax > reach && ey - q.ymax > reach) ||
         (q.ymin - sy > reach && q.ymin - ey > reach);
}

// The edge search shared by the contour-list and the piece-group forms.
int EdgeSearch(double x, double y, const BCntElement* element, std::vector<Target>& targets,
               int countReported, double* dist) {
  const double ta = T().tolAccuracy;
  const double limit = *dist;
  Seg q;
  q.el = *element;
  q.sx = x;
  q.sy = y;
  Box qb = EdgeBox(x, y, element);
  qb.xmin -= ta;
  qb.ymin -= ta;
  qb.xmax += ta;
  qb.ymax += ta;
  double best = kFar;
  for (int sweep = 0;; ++sweep) {
    if (int r = ProgressStep(959, 3, sweep, countReported, 0)) return r;
    PieceItem* p = SelectNearest(targets, BoxForm::Edge, qb, best, nullptr);
    if (!p) break;
    if (int r = ProgressStep(966, 3, sweep, countReported, 0)) return r;
    bool stop = false;
    Seg s;
    ForPieceStretches(p, [&](const BCntElement* e, double sx, double sy, double ex, double ey,
                             double startPos, double endPos) {
      // A line whose box lies farther from the edge's than the nearest
      // distance so far, beyond any rounding, cannot come nearer: it leaves
      // the search as it is. (A piece whose box reaches near the edge has
      // most of its lines far from it: they are told apart here, uncopied.)
      if (e->arcDir == 0 && LineBeyond(qb, sx, sy, ex, ey, ReachOf(best))) return true;
      FillSeg(e, sx, sy, ex, ey, startPos, endPos, &s);
      double d = SegDistance(q, s, nullptr, nullptr);
      if (d < best) best = d;
      stop = best < limit;
      return !stop;
    });
    if (stop) break;
  }
  *dist = best;
  return 0;
}

}  // namespace

int ContoursToPieceItems(const BCnt* list, int onlyFirst, PieceItem** out) {
  return BuildListPieces(list, onlyFirst, out);
}

int EdgeContoursDistance(double x, double y, const BCntElement* element, int onlyFirst,
                         const BCnt* list, double* dist) {
  if (!element || !list) {
    *dist = kFar;
    return 0;
  }
  QueryLevels levels;
  if (int r = levels.Start(962)) return r;
  PieceItem* pieces = nullptr;
  if (int r = BuildListPieces(list, onlyFirst, &pieces)) return r;
  if (!pieces) {
    *dist = kFar;
    return 0;
  }
  int r;
  try {
    std::vector<Target> targets = TargetsOf(pieces);
    r = EdgeSearch(x, y, element, targets, int(targets.size()), dist);
  } catch (const std::bad_alloc&) {
    r = 1;
  }
  FreePieceItems(&pieces);
  return r;
}

int SegmentPieceItemsDistance(double x1, double y1, double x2, double y2, PieceItem* items, double* dist) {
  if (!items) {
    *dist = kFar;
    return 0;
  }
  QueryLevels levels;
  if (int r = levels.Start(962)) return r;
  BCntElement e{};
  e.x = x2;
  e.y = y2;
  try {
    std::vector<Target> targets = TargetsOf(items);
    // The marks of an earlier search go: every piece is a candidate again.
    for (Target& t : targets) t.item->visited = 0;
    return EdgeSearch(x1, y1, &e, targets, int(targets.size()), dist);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int PointContoursDistance(double x, double y, int onlyFirst, const BCnt* list, double* dist) {
  BCntElement e{};
  e.x = x + T().tolNear;
  e.y = y;
  return EdgeContoursDistance(x, y, &e, onlyFirst, list, dist);
}

int SegmentContoursDistance(double x1, double y1, double x2, double y2, int onlyFirst,
                            const BCnt* list, double* dist) {
  BCntElement e{};
  e.x = x2;
  e.y = y2;
  return EdgeContoursDistance(x1, y1, &e, onlyFirst, list, dist);
}

int EdgePiecesDistance(double x, double y, const BCntElement* element, PieceGroup* groups,
                       int mode, const BCnt* filter, double* dist) {
  if (!element || !groups) {
    *dist = kFar;
    return 0;
  }
  QueryLevels levels;
  if (int r = levels.Start(962)) return r;
  try {
    std::vector<Target> targets = GroupTargets(groups);
    if (targets.empty()) {
      *dist = kFar;
      return 0;
    }
    ApplyFilter(targets, mode, filter);
    return EdgeSearch(x, y, element, targets, int(targets.size()), dist);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int PointPiecesDistance(double x, double y, PieceGroup* groups, int mode, const BCnt* filter,
                        double* dist) {
  BCntElement e{};
  e.x = x + T().tolNear;
  e.y = y;
  return EdgePiecesDistance(x, y, &e, groups, mode, filter, dist);
}

int SegmentPiecesDistance(double x1, double y1, double x2, double y2, PieceGroup* groups,
                          int mode, const BCnt* filter, double* dist) {
  BCntElement e{};
  e.x = x2;
  e.y = y2;
  return EdgePiecesDistance(x1, y1, &e, groups, mode, filter, dist);
}

namespace {

// Own pieces of the stretch lo..hi of a contour, at most 20 elements each.
int OwnPieces(const BCnt* c, double lo, double hi, PieceItem** out) {
  *out = nullptr;
  PieceItem* tail = nullptr;
  double lx, ly, hx, hy;
  BCntElement *el, *eh;
  PointAtLength(c->first, lo, &lx, &ly, &el);
  PointAtLength(c->first, hi, &hx, &hy, &eh);
  auto add = [&](BCntElement* f, BCntElement* l, double sx, double sy, double sp, double ex,
                 double ey, double ep) {
    double xmin, ymin, xmax, ymax;
    PieceExtents(c->first, sp, ep, &xmin, &ymin, &xmax, &ymax);
    if (AddPieceItem(&tail, f, l, sx, sy, ex, ey, xmin, ymin, xmax, ymax)) return 1;
    tail->startPos = sp;
    tail->endPos = ep;
    if (!*out) *out = tail;
    return ContourEscHit() ? 10 : 0;
  };
  int r = 0;
  if (el == eh) {
    r = add(el, eh, lx, ly, lo, hx, hy, hi);
  } else {
    double sx = lx, sy = ly, sp = lo;
    BCntElement* pf = el;
    int count = 0;
    for (BCntElement* e = el; e && !r; e = e->next) {
      ++count;
      bool last = e == eh;
      if (last || count >= kPieceElements) {
        double ex = last ? hx : e->x, ey = last ? hy : e->y, ep = last ? hi : e->cumLength;
        r = add(pf, e, sx, sy, sp, ex, ey, ep);
        sx = ex;
        sy = ey;
        sp = ep;
        pf = e->next;
        count = 0;
        if (last) break;
      }
    }
  }
  if (r) FreePieceItems(out);
  return r;
}

// The nearest stretch search shared by the two stretch queries: each own
// piece in turn is measured against the target pieces, nearest box first.
struct StretchResult {
  double best = kFar;
  double own = 0, other = 0;  // positions of the nearest points
  const BCnt* contour = nullptr;
};

// An own segment's chord line and the reach of the bounds, taken once for
// all the target segments (and runs of them) it is measured against, with
// the nearest distance so far `best` at that time: a distance that shrinks
// meanwhile only leaves a little more to measure.
struct OwnLine {
  OwnLine(const Chord& c, bool chorded, double best)
      : OwnLine(c, std::sqrt(c.len2), chorded, best) {}
  // The same with the chord's length, sqrt(c.len2), taken already.
  OwnLine(const Chord& c, double len, bool chorded, double best)
      : reach(ReachOf(best)), line(c, len, reach), lined(chorded && best < kFar) {}
  // True when the chord q lies wholly beyond this line by more than the
  // reach and both sagittas: the first test of SegsApart (and of
  // segment_bounds::ChordLinesApart).
  bool Beyond(const Chord& q) const { return line.Beyond(q); }
  double reach;  // ReachOf(best)
  segment_bounds::ChordLine line;
  bool lined;  // a chord, and a distance found to bound with
};

// Measures the pair of an own segment (with its line) and a target segment
// (of group g) unless a bound shows it farther apart than the nearest
// distance so far; false once that distance lies below `limit`.
inline bool MeasurePair(const MeasuredSeg& ma, const OwnLine& line, const MeasuredSeg& mb,
                        double limit, const PieceGroup* g, StretchResult& res) {
  const MeasuredSeg& a = ma;
  const MeasuredSeg& b = mb;
  // First: a target chord wholly beyond the line of this chord, which sets
  // aside most of a source beside its offset; then boxes out of reach. (A
  // segment too short to count was never gathered.) Before the chord's line,
  // for an own line and a target arc: an own line beside the arc of a source
  // corner keeps beyond the arc's whole circle (it touches the circle of the
  // corner's radius and the offset distance about the same centre). That
  // one side test, cheaper than the chord's two, sets aside beside a source
  // every such pair the chord's would, and the pairs the chord's leaves
  // besides; where it fails the chord's is still tried.
  if (line.lined) {
    if (b.sectored && a.arcDir == 0 &&
        line.line.CircleBeyond(b.sector.cx, b.sector.cy, b.sector.r))
      return true;
    if (mb.chorded && line.Beyond(mb.chord)) return true;
  }
  if (RunBoxesApart(ma.box, mb.box, line.reach)) return true;
  // Nor can a pair with an arc whose circle and directions keep it apart
  // (first: an offset arc beside its source arc shares its centre, which
  // this test sees at once and the chords never do), nor a pair whose chords
  // keep apart by more than that.
  const bool arc = a.arcDir != 0 || b.arcDir != 0;
  if (arc && res.best < kFar && ArcPairApart(ma, mb, res.best)) return true;
  if (ma.chorded && mb.chorded && res.best < kFar && SegsApart(ma.chord, mb.chord, res.best))
    return true;
  // Every point of a segment lies within its length of its start: a pair
  // whose starts lie farther apart than the nearest distance so far and both
  // lengths cannot come nearer (last: beside a source, the bounds above set
  // aside nearly every pair this one would).
  const double reach = res.best + (a.endPos - a.startPos) + (b.endPos - b.startPos);
  if (a.endPos >= a.startPos && b.endPos >= b.startPos && reach < kFar) {
    const double dx = b.sx() - a.sx(), dy = b.sy() - a.sy();
    if (dx * dx + dy * dy > reach * reach) return true;
  }
  double pa, pb;
  double d = MeasuredDistance(a, b, &pa, &pb);
  if (d < res.best) {
    res.best = d;
    res.own = a.startPos + pa;
    res.other = b.startPos + pb;
    res.contour = g ? g->contour : nullptr;
  }
  return !(res.best < limit);
}

// How often each test of a target run sets the run aside, so that a search
// leaves out the ones that have stopped paying. Against an own segment
// (kBox: its box; kLine: its capsule against the segment's line): beside a
// curving source of short segments (a pocket's island) boxes widened by the
// reach set aside a tenth of the runs the line test sets aside anyway, and
// beside long lines (a coarse polygon's offset) the line test, dearer, sets
// aside hardly any run the box leaves. Against a run of own segments, after
// the target capsule beyond the run's line, always tried (kCapsuleLine: the
// run beyond the capsule's line): beside a pocket's island or a coarse
// polygon it never sets aside a run the first test leaves, beside a fine
// ellipse's offsets it halves what is measured. One unit in kProbeEvery (a
// run of own segments for the first two, an own piece for the third) tries
// every test on every target run and counts what each sets aside; the others
// take only the tests that set aside at least a quarter (the box) or an
// eighth (the others) of what they were tried on. Only how much is measured
// depends on this: a test left out sets nothing aside.
class RunTestRates {
 public:
  enum Test { kBox, kLine, kCapsuleLine, kTests };
  static constexpr unsigned kProbeEvery = 16;
  // Whether the next unit counts (the first one does).
  bool Probing() { return runs_++ % kProbeEvery == 0; }
  bool Pays(Test t) const { return hit_[t] >= tried_[t] / (t == kBox ? 4 : 8); }
  // The answer `apart` of test t, counted when probing.
  bool Note(bool probing, bool apart, Test t) {
    if (probing) {
      ++tried_[t];
      hit_[t] += apart;
    }
    return apart;
  }

 private:
  unsigned runs_ = 0;
  unsigned tried_[kTests] = {}, hit_[kTests] = {};
};

// Each target piece's segments, gathered when it is chosen and kept for the
// next own pieces (which mostly choose the same ones), in two stores filled
// in turn: each keeps at most 64 pieces and some 650 segments, taken at
// once in one block (a piece holds at most 49). When the one being filled
// is full, the other, holding the pieces gathered before it, is emptied and
// filled next: the pieces gathered last stay kept (emptying a single
// store gathered a sixth of the pieces again). A larger block would be
// mapped afresh by the system for each search, and its page faults would
// cost more than the gathering saves.
class TargetSegments {
 public:
  static constexpr size_t kPieceSegments = 49;
  // Segments shorter than `shortest` are never gathered.
  TargetSegments(size_t targets, double shortest)
      : listOf_(targets, kNotGathered), storeOf_(targets, 0), shortest_(shortest) {
    stores_[0].Reserve(kRoom, kKept + 1);  // the second one only when it is first needed
  }
  // The store and the list of the target piece p at `index`.
  std::pair<const ChordRuns<MeasuredSeg>*, size_t> Of(size_t index, const PieceItem* p) {
    if (listOf_[index] == kNotGathered) {
      if (kept_[filling_].size() == kKept || stores_[filling_].Size() > kKeptSegments) {
        filling_ ^= 1;
        for (size_t k : kept_[filling_]) listOf_[k] = kNotGathered;
        kept_[filling_].clear();
        stores_[filling_].Clear();
        stores_[filling_].Reserve(kRoom, kKept + 1);
      }
      kept_[filling_].push_back(index);
      storeOf_[index] = static_cast<unsigned char>(filling_);
      listOf_[index] = GatherSegments(p, &stores_[filling_], false, shortest_);
    }
    return {&stores_[storeOf_[index]], listOf_[index]};
  }

 private:
  static constexpr size_t kNotGathered = ~size_t{0}, kKept = 64, kKeptSegments = 650,
                          kRoom = kKeptSegments + kPieceSegments + 1;
  static_assert(kRoom * sizeof(MeasuredSeg) < 128 * 1024, "kept segments in a small block");
  ChordRuns<MeasuredSeg> stores_[2];
  std::vector<size_t> listOf_, kept_[2];
  std::vector<unsigned char> storeOf_;
  int filling_ = 0;
  double shortest_;
};

// The boxes of blocks of kBlock consecutive targets: a block far beyond the
// nearest distance so far holds no target the selection would look at.
std::vector<Box> TargetBlockBoxes(const std::vector<Target>& targets) {
  std::vector<Box> blocks;
  for (size_t i = 0; i < targets.size(); i += kBlock) {
    Box b = ItemBox(targets[i].item);
    for (size_t j = i + 1; j < std::min(targets.size(), i + kBlock); ++j) {
      const Box t = ItemBox(targets[j].item);
      b = {Min(b.xmin, t.xmin), Min(b.ymin, t.ymin), Max(b.xmax, t.xmax), Max(b.ymax, t.ymax)};
    }
    blocks.push_back(b);
  }
  return blocks;
}

// Each own piece's segments and each target piece's, measured once, in runs
// whose boxes and capsules set aside at once what lies out of reach: a run
// of own segments out of reach of a target piece, or of a run of it, is not
// looked at segment by segment.
template <typename Reset>
int StretchSearch(PieceItem* own, std::vector<Target>& targets, Reset reset, double limit,
                  bool withPositions, StretchResult& res) {
  const double ta = T().tolAccuracy;
  int nOwn = 0;
  for (PieceItem* o = own; o; o = o->next) ++nOwn;
  int status = 0, sweep = 0;
  // With positions, a segment shorter than the accuracy is never measured.
  const double shortest = withPositions ? ta : 0;
  TargetSegments targetSegs(targets.size(), shortest);
  ChordRuns<MeasuredSeg> ownSegs;
  ownSegs.Reserve(TargetSegments::kPieceSegments);
  std::vector<size_t> near, live;
  // Boxes farther apart than the nearest distance so far by more than any
  // rounding of a measured distance (as in SegsApart) hold no nearer pair;
  // nor do runs whose capsules keep that far from a chord (below, with the
  // line of each run of own segments). The reach is taken afresh for each
  // run of own segments (a distance that shrinks meanwhile only leaves a
  // little more to look at).
  double reach = ReachOf(res.best);
  auto apart = [&](const RunBox& u, const RunBox& v) { return RunBoxesApart(u, v, reach); };
  const std::vector<Box> blocks = TargetBlockBoxes(targets);
  RunTestRates rates, runRates;
  for (PieceItem* o = own; o; o = o->next, ++sweep) {
    const bool probingRun = runRates.Probing();
    const bool useCapsuleLine = probingRun || runRates.Pays(RunTestRates::kCapsuleLine);
    const Box ob = ItemBox(o);
    LiveTargets(targets, blocks, ob, res.best, reset, &live);
    ownSegs.Clear();
    const size_t ownList = GatherSegments(o, &ownSegs, true, shortest);  // walked, never searched
    for (;;) {
      if ((status = ProgressStep(966, 3, sweep, nOwn, 0))) return status;
      const PieceGroup* g = nullptr;
      size_t index = 0;
      PieceItem* p = SelectNearest(targets, BoxForm::Stretch, ob, res.best, &g, &index, &live);
      if (!p) {
        if (res.best < limit) return 0;
        break;  // on with the next own piece
      }
      // Plain names, not a structured binding: the lambda below takes them.
      const auto found = targetSegs.Of(index, p);
      const ChordRuns<MeasuredSeg>& gathered = *found.first;
      const size_t list = found.second;
      // The step of the measuring is reported once for each target piece,
      // at the first run of own segments it reaches: an own piece's runs
      // are few, and the work between two steps stays bounded.
      bool measuring = false;
      ownSegs.ForRuns(ownList, [&](const RunBox& runBox, const RunCapsule* run, size_t first,
                                   size_t end) {
        reach = ReachOf(res.best);
        // A target run (or list) whose capsule lies beyond the line of this
        // run's chord, or this run beyond the line of its capsule (as in
        // segment_bounds::ChordLinesApart), the run's line measured once and
        // the lengths of both chords kept with their runs. The second side is
        // left out where it has stopped paying (see RunTestRates).
        const Chord* runChord = run ? &run->chord : nullptr;
        const OwnLine runLine(run ? run->chord : Chord{}, run ? run->len : 0.0, run != nullptr,
                              res.best);
        auto chordApart = [&](const Chord& u, const RunCapsule& v) {
          if (!runLine.lined) return false;
          if (runLine.Beyond(v.chord)) return true;
          return useCapsuleLine &&
                 runRates.Note(probingRun,
                               segment_bounds::ChordLine(v.chord, v.len, runLine.reach).Beyond(u),
                               RunTestRates::kCapsuleLine);
        };
        if (!gathered.Reaches(list, runBox, runChord, apart, chordApart)) return true;
        if (!measuring && (status = ProgressStep(959, 3, sweep, nOwn, 0))) return false;
        measuring = true;
        gathered.NearRuns(list, runBox, runChord, apart, chordApart, &near);
        // No target run within reach (a third of the runs beside a source):
        // no segment of this run is looked at, with its line, one by one.
        if (near.empty() && !(res.best < limit)) return true;
        const bool probing = rates.Probing();
        const bool useBox = rates.Pays(RunTestRates::kBox);
        const bool useLine = rates.Pays(RunTestRates::kLine);
        for (size_t i = first; i < end; ++i) {
          const MeasuredSeg& ma = ownSegs.At(i);
          const OwnLine line(ma.chord, ma.chorded, res.best);
          // A target run is set aside when its box lies out of reach of this
          // segment's, or its capsule beyond the line of this chord, or off
          // past an end of it and far enough along: beside a curving offset
          // the source runs further along come within the reach of the line,
          // not of the chord, and a run of own segments has several of them
          // near (the other way round, this short chord beyond the line of a
          // run beside it, hardly ever holds where these do not). Each test
          // is left out where it has stopped paying (see RunTestRates): a
          // test left out sets nothing aside, so that what it would have set
          // aside is measured, pair by pair, with the same answer.
          auto away = [&](const RunBox& v, const RunCapsule* c) {
            if ((probing || useBox) &&
                rates.Note(probing, RunBoxesApart(ma.box, v, line.reach), RunTestRates::kBox))
              return true;
            return c && line.lined && (probing || useLine) &&
                   rates.Note(probing, line.line.FarFrom(c->chord), RunTestRates::kLine);
          };
          gathered.ForNearRuns(near, away, [&](const MeasuredSeg& mb) {
            return MeasurePair(ma, line, mb, limit, g, res);
          });
          if (res.best < limit) return false;
        }
        return true;
      });
      if (status) return status;
      if (res.best < limit) return 0;
    }
  }
  return 0;
}

}  // namespace

int PieceContoursDistance(const BCnt* contour, int onlyFirst, double p1, double p2,
                          const BCnt* list, double* dist) {
  if (!contour || !contour->first || !list) {
    *dist = kFar;
    return 0;
  }
  QueryLevels levels;
  if (int r = levels.Start(963)) return r;
  const double limit = *dist;
  double lo = std::fmin(p1, p2), hi = std::fmax(p1, p2);
  PieceItem* own = nullptr;
  if (int r = OwnPieces(contour, lo, hi, &own)) return r;
  PieceItem* pieces = nullptr;
  if (int r = BuildListPieces(list, onlyFirst, &pieces)) {
    FreePieceItems(&own);
    return r;
  }
  int status = 0;
  StretchResult res;
  if (pieces) {
    try {
      std::vector<Target> targets = TargetsOf(pieces);
      auto clear = [](Target& t) { t.item->visited = 0; };
      status = StretchSearch(own, targets, clear, limit, false, res);
    } catch (const std::bad_alloc&) {
      status = 1;
    }
  }
  FreePieceItems(&own);
  FreePieceItems(&pieces);
  if (!status) *dist = res.best;
  return status;
}

namespace {

// The only group the mode filter leaves in (null for none or several).
const PieceGroup* OnlyTargetGroup(const PieceGroup* groups, int mode, const BCnt* filter) {
  const PieceGroup* only = nullptr;
  for (const PieceGroup* g = groups; g; g = g->next) {
    const bool match = g->contour == filter;
    if (mode == 0 ? match : !match) continue;
    if (only) return nullptr;
    only = g;
  }
  return only;
}

// The group left in, where a convex proof may spare the search (see
// OffsetHoldsBox).
const PieceGroup* ConvexProofTarget(const PieceGroup* own, const PieceGroup* groups, int mode,
                                    const BCnt* filter) {
  const PieceGroup* only = OnlyTargetGroup(groups, mode, filter);
  return only && OffsetHoldsBox(own->items, only->items) ? only : nullptr;
}

// The stretch search of a contour's stretch, grouped as `own`, against piece
// groups, starting from `res` (its best distance bounds what is looked at).
// With `nearerOnly`, where only a distance below `limit` counts, a stretch
// shown clear of the only group left in by a convex proof is not searched:
// it would find none, every pair it measures lying beyond the limit.
int GroupStretchSearch(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                       double limit, StretchResult& res, bool nearerOnly = false) {
  QueryLevels levels;
  int status = levels.Start(963);
  if (!status) {
    try {
      if (const PieceGroup* only =
              nearerOnly ? ConvexProofTarget(own, groups, mode, filter) : nullptr) {
        // It leaves out the segments the search below leaves out, which
        // measures with positions: those shorter than the accuracy.
        bool clear = false;
        status = ConvexClearance(own->items, only->items, limit, T().tolAccuracy, 966, &clear);
        if (status || clear) return status;
      }
      std::vector<Target> targets = GroupTargets(groups);
      auto filterTargets = [&](Target& t) { FilterTarget(t, mode, filter); };
      status = StretchSearch(own->items, targets, filterTargets, limit, true, res);
    } catch (const std::bad_alloc&) {
      status = 1;
    }
  }
  return status;
}

// The distance search from a stretch grouped as `own` (null: too short to
// measure), from `res` on.
int GroupDistanceSearch(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                        BCnt** nearest, double* ownPos, double* otherPos, double* dist) {
  StretchResult res;
  if (own)
    if (int status = GroupStretchSearch(own, groups, mode, filter, *dist, res)) return status;
  *dist = res.best;
  if (!own) return 0;
  if (nearest) *nearest = const_cast<BCnt*>(res.contour);
  if (ownPos) *ownPos = res.own;
  if (otherPos) *otherPos = res.other;
  return 0;
}

// Whether the stretch grouped as `own` (null: too short) comes nearer than
// `limit`. Only whether some distance falls below the limit counts: the
// search starts as if a distance just above it had been found, so boxes and
// segment pairs that cannot come below it are passed over at once. The
// margin covers the rounding of a box gap against a computed distance.
int GroupNearerSearch(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                      double limit, bool* nearer) {
  StretchResult res;
  res.best = limit + 1e-9 * (1.0 + std::fabs(limit));
  if (own)
    if (int status = GroupStretchSearch(own, groups, mode, filter, limit, res, true))
      return status;
  *nearer = res.best < limit;
  return 0;
}

// Runs `search` on the stretch p1..p2 of the contour, grouped for it.
template <typename Search>
int OnStretchGroup(const BCnt* contour, double p1, double p2, Search search) {
  PieceGroup* own = nullptr;
  if (ContourPieceToGroup(contour, p1, p2, &own)) return 1;
  const int status = search(own);
  FreePieceGroups(&own);
  return status;
}

}  // namespace

int PiecePiecesDistance(const BCnt* contour, double p1, double p2, PieceGroup* groups, int mode,
                        const BCnt* filter, BCnt** nearest, double* ownPos, double* otherPos,
                        double* dist) {
  if (!contour || !groups) {
    *dist = kFar;
    return 0;
  }
  return OnStretchGroup(contour, p1, p2, [&](const PieceGroup* own) {
    return GroupDistanceSearch(own, groups, mode, filter, nearest, ownPos, otherPos, dist);
  });
}

int GroupPiecesDistance(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                        BCnt** nearest, double* ownPos, double* otherPos, double* dist) {
  if (!groups) {
    *dist = kFar;
    return 0;
  }
  return GroupDistanceSearch(own, groups, mode, filter, nearest, ownPos, otherPos, dist);
}

int PiecePiecesNearer(const BCnt* contour, double p1, double p2, PieceGroup* groups, int mode,
                      const BCnt* filter, double limit, bool* nearer) {
  *nearer = false;
  if (!contour || !groups) return 0;
  return OnStretchGroup(contour, p1, p2, [&](const PieceGroup* own) {
    return GroupNearerSearch(own, groups, mode, filter, limit, nearer);
  });
}

int GroupPiecesNearer(const PieceGroup* own, PieceGroup* groups, int mode, const BCnt* filter,
                      double limit, bool* nearer) {
  *nearer = false;
  if (!groups) return 0;
  return GroupNearerSearch(own, groups, mode, filter, limit, nearer);
}

int ContourPiecesDistance(BCnt* contour, CombineNode* nodes) {
  if (!contour || !contour->first || !nodes) return 0;
  QueryLevels levels;
  if (int r = levels.Start(963)) return r;
  const double ta = T().tolAccuracy, tf = T().tolFar;
  try {
    std::vector<Target> targets;
    for (CombineNode* n = nodes; n; n = n->next) {
      std::vector<Target> g = GroupTargets(n->groups);
      targets.insert(targets.end(), g.begin(), g.end());
    }
    const int count = CountElements(contour->first);
    int index = 0;
    for (BCntElement* e = contour->first->next; e; e = e->next, ++index) {
      const BCntElement* p = e->prev ? e->prev : contour->first;
      Seg q;
      q.el = *e;
      q.sx = p->x;
      q.sy = p->y;
      q.startPos = p->cumLength;
      q.endPos = e->cumLength;
      Box eb = EdgeBox(p->x, p->y, e);
      if (int r = ProgressStep(966, 3, index, count, 0)) return r;
      for (Target& t : targets) t.item->visited = 0;
      double best = kFar, own = 0, other = 0;
      const BCnt* where = nullptr;
      while (!(best < tf)) {
        const PieceGroup* g = nullptr;
        PieceItem* piece = SelectNearest(targets, BoxForm::Element, eb, best, &g);
        if (!piece) break;
        ForPieceSegments(piece, [&](const Seg& b) {
          if (b.endPos - b.startPos < ta) return true;
          double pa, pb;
          double d = SegDistance(q, b, &pa, &pb);
          if (d < best) {
            best = d;
            own = q.startPos + pa;
            other = b.startPos + pb;
            where = g ? g->contour : nullptr;
          }
          return !(best < tf);
        });
      }
      e->param = best;
      e->paramIn = own;
      e->paramOut = other;
      e->pointLink = reinterpret_cast<std::intptr_t>(where);
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}
