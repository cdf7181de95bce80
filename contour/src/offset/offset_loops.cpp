// Loop and crossing removal of the level-by-level offset, and the finish of
// a level. The joined offsets of a level are cut at every crossing (with
// themselves and with each other); a stretch between two crossings either
// keeps the offset distance from the level's input or lies wholly nearer
// (a loop at a concave corner, or the overlap of two offsets). The stretches
// that keep it are joined end to end into the level's contours.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/contour_distance.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "contour/element_distance.h"
#include "contour/offset.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "offset_levels.h"
#include "records_internal.h"

namespace {

// A stretch of a level contour between two cut positions.
struct Stretch {
  BCnt* contour;
  double s1, s2;      // positions; s2 < s1 runs over the start of a closed contour
  double sx, sy, ex, ey;
  const BCntElement* e1;  // element holding s1 (going forward)
  const BCntElement* e2;  // element holding s2 (coming from before)
  bool openStart;     // starts at the start of an open contour
  bool openEnd;       // ends at the end of an open contour
  int state;          // 0 valid, 1 too near, 2 used or dropped
  int startJ = -1;    // junctions (points shared by stretch ends) at both ends
  int endJ = -1;
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

bool BoxesOverlap(const BCnt* a, const BCnt* b) {
  return a->xmin <= b->xmax && b->xmin <= a->xmax && a->ymin <= b->ymax && b->ymin <= a->ymax;
}

// All crossings of the level's contours with themselves and each other.
int LevelCrossings(OffsetIRun& run, CrossNode** crossings) {
  for (BCnt* a = run.result; a; a = a->next) {
    for (BCnt* b = a; b; b = b->next) {
      if (!BoxesOverlap(a, b)) continue;
      SuppressProgressText();
      int st = CrossBCnts(a, b, crossings);
      ResumeProgressText();
      if (st) return st;
    }
  }
  return 0;
}

// The cut positions of contour c, ascending, closer ones merged.
std::vector<double> CutPositions(const BCnt* c, const CrossNode* crossings, double merge) {
  std::vector<double> pos;
  const double L = c->last->cumLength;
  for (const CrossNode* x = crossings; x; x = x->next) {
    if (x->contourA == c) pos.push_back(x->posA);
    if (x->contourB == c) pos.push_back(x->posB);
  }
  std::sort(pos.begin(), pos.end());
  std::vector<double> kept;
  for (double p : pos) {
    if (c->closed && (p < merge || p > L - merge)) p = 0;  // the start point itself
    if (!c->closed && (p < merge || p > L - merge)) continue;
    if (kept.empty() || p - kept.back() > merge) kept.push_back(p);
  }
  if (c->closed && kept.size() > 1 && kept.back() - kept.front() > L - merge) kept.pop_back();
  return kept;
}

// The elements of the level's input sorted into square cells, so that the
// distance of a stretch is measured only against the elements near it.
class InputGrid {
 public:
  explicit InputGrid(const BCnt* input) {
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    size_t n = 0;
    for (const BCnt* c = input; c; c = c->next)
      for (const BCntElement* e = c->first ? c->first->next : nullptr; e; e = e->next) {
        Box b = BoxOf(e->prev->x, e->prev->y, e);
        xmin = std::fmin(xmin, b.x0);
        ymin = std::fmin(ymin, b.y0);
        xmax = std::fmax(xmax, b.x1);
        ymax = std::fmax(ymax, b.y1);
        elements_.push_back(e);
        ++n;
      }
    if (!n) return;
    x0_ = xmin;
    y0_ = ymin;
    cell_ = std::fmax(std::sqrt((xmax - xmin) * (ymax - ymin) / n), 1e-6);
    cell_ = std::fmax(cell_, std::fmax(xmax - xmin, ymax - ymin) / 4096);
    nx_ = static_cast<int>((xmax - xmin) / cell_) + 1;
    ny_ = static_cast<int>((ymax - ymin) / cell_) + 1;
    cells_.assign(static_cast<size_t>(nx_) * ny_, {});
    for (size_t i = 0; i < elements_.size(); ++i) {
      const BCntElement* e = elements_[i];
      boxes_.push_back(BoxOf(e->prev->x, e->prev->y, e));
      ForCells(boxes_.back(), 0, [&](std::vector<int>& c) { c.push_back(int(i)); });
    }
    stamp_.assign(elements_.size(), 0);
  }

  // Whether the element (start sx, sy) comes nearer than `limit` to the
  // input. Candidates whose extents lie farther away are passed over
  // without measuring; the first near one ends the search.
  bool Near(double sx, double sy, const BCntElement* e, double limit) {
    return AnyNearer(BoxOf(sx, sy, e), limit, [&](const BCntElement* t) {
      double d = limit;
      if (!e->arcDir && !t->arcDir)
        LinesDistance(sx, sy, e->x, e->y, t->prev->x, t->prev->y, t->x, t->y, &d);
      else if (!e->arcDir)
        LineArcDistance(sx, sy, e->x, e->y, t->prev->x, t->prev->y, t, &d);
      else if (!t->arcDir)
        LineArcDistance(t->prev->x, t->prev->y, t->x, t->y, sx, sy, e, &d);
      else
        ArcsDistance(sx, sy, e, t->prev->x, t->prev->y, t, &d);
      return d;
    });
  }

  // Whether the point comes nearer than `limit` to the input.
  bool PointNear(double x, double y, double limit) {
    return AnyNearer({x, y, x, y}, limit, [&](const BCntElement* t) {
      double d = limit;
      if (!t->arcDir)
        PointLineDistance(x, y, t->prev->x, t->prev->y, t->x, t->y, &d);
      else
        PointArcElementDistance(x, y, t->prev->x, t->prev->y, t, &d);
      return d;
    });
  }

 private:
  struct Box;
  // Whether any input element whose extents come within `limit` of the
  // query box measures nearer than `limit`; each element is measured once.
  template <class Measure>
  bool AnyNearer(const Box& qb, double limit, Measure measure) {
    if (cells_.empty()) return false;
    ++visit_;
    bool near = false;
    ForCells(qb, limit, [&](std::vector<int>& c) {
      for (int i : c) {
        if (near) return;
        if (stamp_[i] == visit_) continue;
        stamp_[i] = visit_;
        const Box& tb = boxes_[i];
        if (tb.x0 - qb.x1 >= limit || qb.x0 - tb.x1 >= limit || tb.y0 - qb.y1 >= limit ||
            qb.y0 - tb.y1 >= limit)
          continue;
        near = measure(elements_[i]) < limit;
      }
    });
    return near;
  }

  struct Box {
    double x0, y0, x1, y1;
  };
  // The element's extents: its end points and, for an arc, the points of
  // its circle farthest along each axis that lie on the arc.
  static Box BoxOf(double sx, double sy, const BCntElement* e) {
    Box b{std::fmin(sx, e->x), std::fmin(sy, e->y), std::fmax(sx, e->x), std::fmax(sy, e->y)};
    if (!e->arcDir) return b;
    const double r = e->radius;
    const double px[4] = {e->cx, e->cx, e->cx - r, e->cx + r};
    const double py[4] = {e->cy + r, e->cy - r, e->cy, e->cy};
    for (int k = 0; k < 4; ++k) {
      if (!PointWithinArc(sx, sy, e, px[k], py[k])) continue;
      b.x0 = std::fmin(b.x0, px[k]);
      b.y0 = std::fmin(b.y0, py[k]);
      b.x1 = std::fmax(b.x1, px[k]);
      b.y1 = std::fmax(b.y1, py[k]);
    }
    return b;
  }
  template <typename Fn>
  void ForCells(const Box& b, double grow, Fn fn) {
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    const int i0 = clamp(static_cast<int>(std::floor((b.x0 - grow - x0_) / cell_)), nx_ - 1);
    const int i1 = clamp(static_cast<int>(std::floor((b.x1 + grow - x0_) / cell_)), nx_ - 1);
    const int j0 = clamp(static_cast<int>(std::floor((b.y0 - grow - y0_) / cell_)), ny_ - 1);
    const int j1 = clamp(static_cast<int>(std::floor((b.y1 + grow - y0_) / cell_)), ny_ - 1);
    if (b.x1 + grow < x0_ || b.y1 + grow < y0_ || b.x0 - grow > x0_ + nx_ * cell_ ||
        b.y0 - grow > y0_ + ny_ * cell_)
      return;
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) fn(cells_[static_cast<size_t>(j) * nx_ + i]);
  }

  std::vector<const BCntElement*> elements_;
  std::vector<Box> boxes_;
  std::vector<std::vector<int>> cells_;
  std::vector<int> stamp_;
  int visit_ = 0;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
};

// Whether the stretch comes nearer than `limit` to the level's input: 1 too
// near, 0 keeps it, 2 out of memory.
int TooNear(InputGrid& grid, const Stretch& s, double limit);

// Point at position s on element e (s within its range).
void PointOnElement(const BCntElement* e, double s, double* x, double* y) {
  const BCntElement* p = e->prev;
  const double seg = e->cumLength - p->cumLength, along = s - p->cumLength;
  if (along <= 0 || seg <= 0) {
    *x = p->x;
    *y = p->y;
  } else if (along >= seg) {
    *x = e->x;
    *y = e->y;
  } else if (!e->arcDir) {
    *x = p->x + (e->x - p->x) * along / seg;
    *y = p->y + (e->y - p->y) * along / seg;
  } else {
    PointAlongArc(p->x, p->y, e, along, x, y);
  }
}

// The point at position s of contour c, found by walking from element e
// (which holds a position near s); closed contours wrap over their start.
void PointAtPosition(const BCnt* c, const BCntElement* e, double s, double* x, double* y) {
  const double L = c->last->cumLength;
  if (c->closed) {
    if (s < 0) s += L;
    if (s > L) s -= L;
  }
  s = std::clamp(s, 0.0, L);
  while (e->prev && e->prev->cumLength > s) e = e->prev->prev ? e->prev : c->last;
  while (e->cumLength < s && e->next) e = e->next;
  if (!e->prev) e = e->next;
  PointOnElement(e, s, x, y);
}

// Cuts every contour into its stretches, walking each contour once.
void CutStretches(OffsetIRun& run, const CrossNode* crossings, double merge,
                  std::vector<Stretch>& out) {
  for (BCnt* c = run.result; c; c = c->next) {
    const double L = c->last->cumLength;
    std::vector<double> pos = CutPositions(c, crossings, merge);
    if (c->closed && pos.size() == 1) pos.clear();  // touches itself once: whole
    const bool startCut = c->closed && !pos.empty() && pos.front() == 0;
    if (startCut) pos.erase(pos.begin());
    // Each position's point, the element holding it going forward (after)
    // and coming from before (before).
    struct At {
      double s, x, y;
      const BCntElement* after;
      const BCntElement* before;
    };
    std::vector<At> at;
    at.push_back({0, c->first->x, c->first->y, c->first->next, c->first->next});
    const BCntElement* e = c->first->next;
    for (double p : pos) {
      while (e->next && e->cumLength < p) e = e->next;
      At a{p, 0, 0, e, e};
      PointOnElement(e, p, &a.x, &a.y);
      if (e->cumLength <= p && e->next) a.after = e->next;
      at.push_back(a);
    }
    at.push_back({L, c->last->x, c->last->y, c->last, c->last});
    auto add = [&](const At& a, const At& b, bool os, bool oe) {
      out.push_back({c, a.s, b.s, a.x, a.y, b.x, b.y, a.after, b.before, os, oe, 0});
    };
    const size_t n = at.size();
    if (!c->closed || startCut || pos.empty()) {
      for (size_t i = 0; i + 1 < n; ++i) add(at[i], at[i + 1], !c->closed && i == 0,
                                             !c->closed && i + 2 == n);
      continue;
    }
    for (size_t i = 1; i + 2 < n; ++i) add(at[i], at[i + 1], false, false);
    add(at[n - 2], at[1], false, false);  // over the start point
  }
}

// Calls fn(sx, sy, e, ex, ey) for every element of the stretch, from its
// start point (sx, sy) to (ex, ey) on element e (the end of e, or the
// stretch's end on its last element).
template <typename Fn>
void ForStretchElements(const Stretch& s, Fn fn) {
  const BCnt* c = s.contour;
  double px = s.sx, py = s.sy;
  const BCntElement* e = s.e1;
  bool wrapped = s.s1 <= s.s2;
  for (;;) {
    if (e == s.e2 && wrapped) {
      fn(px, py, e, s.ex, s.ey);
      return;
    }
    fn(px, py, e, e->x, e->y);
    px = e->x;
    py = e->y;
    e = e->next;
    if (!e) {
      if (wrapped) return;
      wrapped = true;
      e = c->first->next;
    }
  }
}

// The stretch's piece of element e from (sx, sy) to (ex, ey).
BCntElement PartOf(const BCntElement* e, double ex, double ey) {
  BCntElement part = *e;
  part.x = ex;
  part.y = ey;
  part.prev = part.next = nullptr;
  return part;
}

// The elements of a stretch as a new chain.
int StretchElements(const Stretch& s, BCntElement** out) {
  *out = nullptr;
  BCntElement* cur = nullptr;
  if (AddBCntElement(&cur, s.e1->id, 0, 0, s.sx, s.sy, 0, 0, 0, 0, 0, 0, 0, 0)) return 1;
  *out = cur;
  int st = 0;
  ForStretchElements(s, [&](double px, double py, const BCntElement* e, double ex, double ey) {
    if (st || std::hypot(ex - px, ey - py) < 1e-12) return;
    if (AddBCntElement(&cur, e->id, e->kind, e->arcDir, ex, ey, 0, e->cx, e->cy, e->radius, 0, 0,
                       0, 0)) {
      st = 1;
      return;
    }
    CopyElementWords(cur, e);
    // A cap part cut off by a crossing on its way to the offset side stays.
    if (cur->pointFlag == kOffsetCapFlag &&
        ((e == s.contour->first->next && !s.openStart) || (e == s.contour->last && !s.openEnd)))
      cur->pointFlag = kOffsetKeptCapFlag;
  });
  if (st) FreeBCntElements(out);
  return st;
}

int TooNear(InputGrid& grid, const Stretch& s, double limit) {
  // The middle point first: most stretches that come too near show it there.
  const double L = s.contour->last->cumLength;
  const double len = s.s1 <= s.s2 ? s.s2 - s.s1 : L - s.s1 + s.s2;
  double mx, my;
  PointAtPosition(s.contour, s.e1, s.s1 + 0.5 * len, &mx, &my);
  if (grid.PointNear(mx, my, limit)) return 1;
  int near = 0;
  ForStretchElements(s, [&](double px, double py, const BCntElement* e, double ex, double ey) {
    if (near) return;
    BCntElement part = PartOf(e, ex, ey);
    near = grid.Near(px, py, &part, limit);
  });
  return near;
}

// Direction of travel along stretch s just after its start (atStart) or
// just before its end, from the elements that hold its ends.
double StretchDirection(const Stretch& s, bool atStart) {
  const double L = s.contour->last->cumLength;
  const double len = s.s1 <= s.s2 ? s.s2 - s.s1 : L - s.s1 + s.s2;
  const double h = std::fmin(1e-3, len * 0.25);
  double ax, ay, bx, by;
  if (atStart) {
    ax = s.sx;
    ay = s.sy;
    PointAtPosition(s.contour, s.e1, s.s1 + h, &bx, &by);
  } else {
    PointAtPosition(s.contour, s.e2, s.s2 - h, &ax, &ay);
    bx = s.ex;
    by = s.ey;
  }
  return std::atan2(by - ay, bx - ax);
}

// Gives every stretch end a junction: ends within `tol` of each other share
// one. Returns the number of junctions.
int NumberJunctions(std::vector<Stretch>& st, double tol) {
  struct Point {
    double x, y;
  };
  std::vector<Point> points;
  std::unordered_map<long long, std::vector<int>> cells;
  auto key = [](long long i, long long j) { return (i << 32) ^ (j & 0xffffffffLL); };
  auto junction = [&](double x, double y) {
    const long long ci = static_cast<long long>(std::floor(x / tol));
    const long long cj = static_cast<long long>(std::floor(y / tol));
    for (long long i = ci - 1; i <= ci + 1; ++i)
      for (long long j = cj - 1; j <= cj + 1; ++j) {
        auto it = cells.find(key(i, j));
        if (it == cells.end()) continue;
        for (int k : it->second)
          if (Dist(points[k].x, points[k].y, x, y) < tol) return k;
      }
    points.push_back({x, y});
    const int k = static_cast<int>(points.size()) - 1;
    cells[key(ci, cj)].push_back(k);
    return k;
  };
  for (Stretch& s : st) {
    s.startJ = junction(s.sx, s.sy);
    s.endJ = junction(s.ex, s.ey);
  }
  return static_cast<int>(points.size());
}

// The valid stretch that continues stretch k. Where several start at its
// end (crossing spikes of sharp corners), the one turning farthest to the
// right keeps the region swept by the offset on the left: the outer one.
size_t NextStretch(const std::vector<Stretch>& st, const std::vector<std::vector<size_t>>& from,
                   size_t k) {
  const Stretch& last = st[k];
  size_t best = st.size();
  double bestTurn = 0, in = 0;
  for (size_t j : from[last.endJ]) {
    if (st[j].state != 0) continue;
    if (best == st.size()) {
      best = j;
      continue;
    }
    if (bestTurn == 0) {
      in = StretchDirection(last, false);
      bestTurn = std::remainder(StretchDirection(st[best], true) - in, 2 * M_PI);
      if (bestTurn == 0) bestTurn = -1e-300;
    }
    const double turn = std::remainder(StretchDirection(st[j], true) - in, 2 * M_PI);
    if (turn < bestTurn) {
      best = j;
      bestTurn = turn;
    }
  }
  return best;
}

// Makes a contour of the chained stretches and appends it after *tail;
// closed chains that enclose too little are dropped.
int EmitChain(OffsetIRun& run, const std::vector<Stretch>& st, const size_t* chain, size_t n,
              double tol, BCnt** out, BCnt** tail) {
  BCntElement* first = nullptr;
  for (size_t i = 0; i < n; ++i) {
    BCntElement* piece = nullptr;
    if (StretchElements(st[chain[i]], &piece)) {
      FreeBCntElements(&first);
      return kOffsetFailed;
    }
    AppendElementChain(&first, piece);
  }
  if (!first || !first->next) {
    FreeBCntElements(&first);
    return 0;
  }
  BCntElement* last = LastElement(first);
  const Stretch& h = st[chain[0]];
  if (!h.openStart && Dist(last->x, last->y, first->x, first->y) < tol) {
    last->x = first->x;
    last->y = first->y;
  }
  BCnt* c = nullptr;
  if (AddBCnt(&c, run.level, first, last, 0)) {
    FreeBCntElements(&first);
    return kOffsetFailed;
  }
  c->owner = h.contour->owner;
  if (UpdateBCnt(c)) {
    FreeBCnt(c);
    return 0;
  }
  const double L = c->last->cumLength;
  if (c->closed) {
    double xmin, ymin, xmax, ymax;
    ElementsExtents(c->first, &xmin, &ymin, &xmax, &ymax);
    if (L <= tol || std::fabs(PieceSignedArea(c->first, 0, L, ymin)) < run.far * L) {
      FreeBCnt(c);
      return 0;
    }
  }
  if (*tail)
    (*tail)->next = c;
  else
    *out = c;
  *tail = c;
  return 0;
}

// Joins the valid stretches end to end into new contours (closed, or open
// from the start to the end of an open contour). Where a chain comes back
// to a junction it passed before, the loop from there is a contour of its
// own, so that no result touches itself. A chain that neither closes nor
// reaches an open end is dropped, its stretches marked used with it.
int AssembleStretches(OffsetIRun& run, std::vector<Stretch>& st, double tol, BCnt** out) {
  const int junctions = NumberJunctions(st, tol);
  std::vector<std::vector<size_t>> from(junctions);
  for (size_t i = 0; i < st.size(); ++i) from[st[i].startJ].push_back(i);
  std::vector<int> passed(junctions, -1);  // index in the chain of the stretch leaving it
  // Chains from the starts of open contours first, so that no chain begins
  // in the middle of one that runs from an open start to an open end.
  std::vector<size_t> order;
  order.reserve(st.size());
  for (size_t i = 0; i < st.size(); ++i)
    if (st[i].openStart) order.push_back(i);
  for (size_t i = 0; i < st.size(); ++i)
    if (!st[i].openStart) order.push_back(i);
  BCnt* tail = nullptr;
  for (size_t i : order) {
    if (st[i].state != 0) continue;
    std::vector<size_t> chain{i};
    st[i].state = 2;
    passed[st[i].startJ] = 0;
    bool complete = false;
    for (;;) {
      const Stretch& last = st[chain.back()];
      const Stretch& head = st[chain.front()];
      if (last.endJ == head.startJ && !head.openStart) {
        complete = true;
        break;
      }
      if (last.openEnd) {
        complete = head.openStart;
        break;
      }
      const int k = passed[last.endJ];
      if (k > 0) {
        if (int r = EmitChain(run, st, chain.data() + k, chain.size() - k, tol, out, &tail))
          return r;
        for (size_t m = k; m < chain.size(); ++m) passed[st[chain[m]].startJ] = -1;
        chain.resize(k);
        continue;
      }
      const size_t next = NextStretch(st, from, chain.back());
      if (next == st.size()) break;
      st[next].state = 2;
      passed[st[next].startJ] = static_cast<int>(chain.size());
      chain.push_back(next);
    }
    for (size_t m : chain) passed[st[m].startJ] = -1;
    if (!complete) continue;
    if (int r = EmitChain(run, st, chain.data(), chain.size(), tol, out, &tail)) return r;
  }
  return 0;
}

}  // namespace

int ResolveOffsetLevel(OffsetIRun& run) {
  for (BCnt* c = run.result; c; c = c->next) c->id = std::abs(c->id);
  CrossNode* crossings = nullptr;
  if (int st = LevelCrossings(run, &crossings)) return st;
  double tolAcc, tolFar;
  GetEngineTolerances(&tolAcc, &tolFar);
  std::vector<Stretch> stretches;
  size_t crossingCount = 0;
  for (const CrossNode* x = crossings; x; x = x->next) ++crossingCount;
  for (const BCnt* c = run.result; c; c = c->next) crossingCount += 2;
  stretches.reserve(2 * crossingCount);
  CutStretches(run, crossings, tolFar, stretches);
  FreeCrossNodeList(&crossings);

  const double limit = run.distance - run.accuracy;
  InputGrid grid(run.input);
  run.progress = 50;
  const double share = 50.0 / std::max<size_t>(1, stretches.size());
  for (Stretch& s : stretches) {
    const double len = s.s1 <= s.s2 ? s.s2 - s.s1 : s.contour->last->cumLength - s.s1 + s.s2;
    if (len < run.accuracy && !(s.openStart && s.openEnd)) {
      s.state = 1;
      continue;
    }
    int near = TooNear(grid, s, limit);
    if (near == 2) return kOffsetFailed;
    if (near == 10) return kOffsetCancelled;
    s.state = near;
    run.progress += share;
    if (int answer = ProgressStep(960, 5, 0, 0, run.progress)) return answer;
  }
  BCnt* made = nullptr;
  int st = AssembleStretches(run, stretches, 10 * run.accuracy, &made);
  if (st) {
    FreeBCntList(&made);
    return st;
  }
  FreeBCntList(&run.result);
  run.result = made;
  return made ? 0 : kOffsetNoResult;
}

namespace {

// Removes the end caps of an open contour: 1 when nothing is left.
int RemoveCaps(BCnt* c) {
  if (!c->first) return 1;
  while (c->first->next && c->first->next->pointFlag == kOffsetCapFlag) {
    BCntElement* start = c->first;
    c->first = start->next;
    c->first->prev = nullptr;
    ContourFree(start);
  }
  BCntElement* last = LastElement(c->first);
  while (last->prev && last->pointFlag == kOffsetCapFlag) {
    BCntElement* prev = last->prev;
    prev->next = nullptr;
    ContourFree(last);
    last = prev;
  }
  c->last = last;
  for (BCntElement* e = c->first; e; e = e->next) e->pointFlag = 0;
  return c->first->next ? 0 : 1;
}

}  // namespace

int FinishOffsetLevel(OffsetIRun& run) {
  // Results too near to the run's input are dropped.
  const bool checkInputs =
      run.params.mode >= 1 && run.params.mode <= 3 && run.validityRadius > 0;
  InputGrid inputs(checkInputs ? run.runInputs : nullptr);
  for (BCnt** link = &run.result; *link;) {
    BCnt* c = *link;
    bool keep = c->first && (c->closed || !RemoveCaps(c)) && c->first->next && !UpdateBCnt(c);
    if (keep && c->closed) {
      // Start at the element made from the newest source element.
      const BCntElement* best = nullptr;
      for (const BCntElement* e = c->first->next; e; e = e->next)
        if (!best || e->id > best->id) best = e;
      if (best && best->prev != c->first) RestartAtLength(best->prev->cumLength, &c->first);
      keep = !UpdateBCnt(c);
    }
    if (keep && checkInputs) {
      SetEngineTolerances(run.accuracy, run.far);
      keep = !inputs.PointNear(c->first->x, c->first->y, run.validityRadius);
      SetEngineTolerances(kEngineEps, 5 * kEngineEps);
    }
    if (!keep) {
      *link = c->next;
      c->next = nullptr;
      FreeBCnt(c);
      continue;
    }
    for (BCntElement* e = c->first; e; e = e->next) e->pointFlag = 0;
    c->first->kind = 0;
    c->first->arcDir = 0;
    link = &c->next;
  }
  return run.result ? 0 : kOffsetNoResult;
}
