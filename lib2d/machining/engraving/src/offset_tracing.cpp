// Walks over the built cells: the offset contours at the pass radius
// traced along the cap pieces, the V-carve points of every cell written
// through the cell output, and a new cap at the pass radius put into
// stored cells.
#include <cmath>

#include "base/command_queries.h"
#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/settings2d.h"

namespace zor2d {

namespace {

// Turns the cells built around contour elements and corners into output. One walker hands each
// cell to a callback as the current cell list, which serves tracing, V-carve writing and
// measuring; a second walker takes the cells out, caps them and puts them back. Tracing relies on
// the caps, since it follows only pieces whose obstacle is their own site, so CapCellsAtRadius has
// to run before TraceOffsetContours. Traced pieces gather in the shared contour builder, where
// they are chained while they arrive and then closed, joined and filtered.
constexpr double kEps = 1.1920928955078125e-07;

CellSite& S() { return cell_state(); }

double JoinDistance() {
  const double tol = get_Zor_epsilon_2d();
  // Never less than ten tolerances: with tolerance 0.001 a joinFactor of 5 still gives 0.01, while
  // 20 gives 0.02.
  return std::fmax(tol * mill_core().joinFactor, tol * 10);
}

// One end of a traced piece.
struct TracePoint {
  // `d` is in world units, already multiplied by the site's scale for line pieces.
  double x, y, d;    // point and distance
  double sx, sy;     // second point
};

// Makes the builder's current contour the list's last one, so that a new
// contour goes to the end of the list.
void CurrentToLast() {
  // A continuation search may have left a contour in the middle of the list current; starting a
  // new one from there would not append it at the end.
  BCntBuilder& b = bcnt_builder();
  if (!b.head) return;
  BCnt* c = b.head;
  while (c->next) c = c->next;
  b.current = c, b.first = c->first, b.last = c->last;
}

void MakeCurrent(BCnt* c) {
  BCntBuilder& b = bcnt_builder();
  b.current = c, b.first = c->first, b.last = c->last;
}

// Appends a traced element; its second point, source id and site kind.
void AddTraced(int kind, int mark, const TracePoint& p, int id, double cx, double cy, double r, double extra) {
  BCntBuilder& b = bcnt_builder();
  BCntElement t{};
  t.kind = kind, t.arcDir = mark;
  t.x = p.x, t.y = p.y, t.z = p.d;
  t.cx = cx, t.cy = cy, t.radius = r;
  BCntElement* before = b.last;
  BCntBuilderAddElement(t);
  BCntElement* e = b.last;
  // The builder may decline the element. Then its last element is still the previous one, whose
  // fields must not be overwritten.
  if (!e || e == before) return;
  // The parameter fields are reused for the second point; TraceContinuesLastAlt and the closing
  // and joining by second points depend on this.
  e->param = p.sx, e->paramIn = p.sy, e->paramOut = extra;
  e->codeIn = id, e->codeOut = S().kind;
  // FindTraceContinuation compares with each contour's own last element, so that link has to
  // follow every addition.
  if (b.current) b.current->last = e;
}

int TraceContinuesLast(double x, double y, const BCntElement* last) {
  if (!last) return 0;
  if (std::hypot(x - last->x, y - last->y) < JoinDistance()) return 1;
  if (!last->prev) return 0;
  // Besides meeting the last point, a start that falls on the last segment within the tolerance
  // also counts as a continuation.
  const double d = segment_inner_distance(x, y, last->prev->x, last->prev->y, last->x, last->y);
  return d >= 0 && d < get_Zor_epsilon_2d() ? 1 : 0;
}

int TraceContinuesLastAlt(double x, double y, const BCntElement* last) {
  return last && std::hypot(x - last->param, y - last->paramIn) < JoinDistance() ? 1 : 0;
}

// The first builder contour whose last element the point continues (made
// current); null when none.
BCnt* FindTraceContinuation(double x, double y, int (*continues)(double, double, const BCntElement*)) {
  for (BCnt* c = bcnt_builder().head; c; c = c->next)
    if (c->last && continues(x, y, c->last)) {
      MakeCurrent(c);
      return c;
    }
  return nullptr;
}

void AddTracedPiece(const TracePoint& S0, const TracePoint& P, int id, int mark, int kind, double cx, double cy,
                    double r) {
  BCntBuilder& b = bcnt_builder();
  const double R = mill_core().radius, tol = get_Zor_epsilon_2d();
  // A piece with either end nearer than the pass radius is dropped whole, not trimmed.
  if (S0.d < R - tol || P.d < R - tol) return;
  // The current contour is tried first and the others only if it fails. The start point is written
  // only for a new contour, since otherwise it is already there.
  if (!b.head || (!TraceContinuesLast(S0.x, S0.y, b.last) &&
                  !FindTraceContinuation(S0.x, S0.y, &TraceContinuesLast))) {
    CurrentToLast();
    BCntBuilderNewContour();
    AddTraced(0, 0, S0, id, 0, 0, 0, 0);
  }
  AddTraced(kind, mark, P, id, cx, cy, r, 0);
}

void AddTracedPieceLimited(const TracePoint& S0, const TracePoint& P, int id) {
  BCntBuilder& b = bcnt_builder();
  DrawLine2D(12, S0.sx, S0.sy, P.sx, P.sy);
  DrawLine2D(11, S0.x, S0.y, P.x, P.y);
  // The elements lie on the second points; the traced points and their
  // distances go to the second-point fields.
  const TracePoint s{S0.sx, S0.sy, S0.d, S0.x, S0.y};
  const TracePoint p{P.sx, P.sy, P.d, P.x, P.y};
  // Continuation is judged on the traced points, although the elements are placed on the second
  // points. Unlike AddTracedPiece this adds the start in both cases, because second points may be
  // apart where traced points meet.
  if (b.head && (TraceContinuesLastAlt(S0.x, S0.y, b.last) ||
                 FindTraceContinuation(S0.x, S0.y, &TraceContinuesLastAlt))) {
    AddTraced(1, 0, s, id, 0, 0, 0, S0.d);
  } else {
    CurrentToLast();
    BCntBuilderNewContour();
    AddTraced(0, 0, s, id, 0, 0, 0, S0.d);
  }
  AddTraced(1, 0, p, id, 0, 0, 0, P.d);
}

// The contour's own last element, whatever its last link says.
BCntElement* LastOf(BCnt* c) {
  BCntElement* e = c->first;
  while (e && e->next) e = e->next;
  return e;
}

}  // namespace

void TraceCellPiece(int id, const CellPiece* piece) {
  const CellSite& s = S();
  const MillCore& m = mill_core();
  // CapWalk gives the cap its own site's id as obstacle, which is how cap pieces are told from the
  // cell's other pieces.
  if (piece->obstacle != piece->site) return;
  const bool line = piece->kind <= kCellQuadratic;
  const double scale = line ? s.scale : 1.0, tol = get_Zor_epsilon_2d();
  // Circle-side pieces are walked from t1 back to t0, matching the tail-to-head order in
  // TraceCellList, so the contour runs on in one direction.
  const double a = line ? piece->t0 : piece->t1, b = line ? piece->t1 : piece->t0;
  // Divided by the scale because it is used as a height in the site's own coordinates before
  // SiteToWorld.
  const double w = m.traceLimited == 1 ? m.traceLimitRadius / scale : 0.0;
  auto at = [&](double t) {
    TracePoint p;
    const double v = CellPieceValue(piece, t);
    p.d = v * scale;
    p.x = t, p.y = v;
    SiteToWorld(&p.x, &p.y);
    p.sx = t, p.sy = w;
    SiteToWorld(&p.sx, &p.sy);
    return p;
  };
  TracePoint S0 = at(a);
  const double T = b - a;
  if (std::fabs(T) < kEps) return;
  if (piece->kind == kCellCircle && m.traceLimited == 0 && std::fabs(T) > 0.16) {
    const TracePoint E = at(b);
    // The zero-length piece makes sure the contour has reached the arc's start; the arc itself
    // then follows as one element about the corner point.
    AddTracedPiece(S0, S0, id, 0, 1, 0, 0, 0);
    AddTracedPiece(S0, E, id, -1, 2, s.x0, s.y0, CellPieceValue(piece, b));
    return;
  }
  double c = b, h = T;
  // Covers the piece with chords by halving. For a = 0 and b = 1 the first chord ends at 1; if its
  // middle strays too far, h and c become 0.5 and the half is tried. Once accepted, the next chord
  // starts there and c moves on by h.
  for (int guard = 0; guard < 1000000; ++guard) {
    const TracePoint P = at(c), M = at(c - h / 2);
    const double Dx = P.x - S0.x, Dy = P.y - S0.y, L = std::hypot(Dx, Dy);
    const double X = (M.x - S0.x) * Dy - (M.y - S0.y) * Dx;
    // X / L is the distance of the middle point from the chord, so its square must stay below a
    // tenth of the squared tolerance. A very short chord passes first, which also avoids dividing
    // by a zero L.
    if (!(L < tol * tol || X * X / (L * L) < 0.1 * tol * tol) && std::fabs(h) > kEps) {
      h /= 2, c -= h;
      continue;
    }
    if (m.traceLimited == 1)
      AddTracedPieceLimited(S0, P, id);
    else
      AddTracedPiece(S0, P, id, 0, 1, 0, 0, 0);
    if (std::fabs(c - a) >= std::fabs(T) - kEps) return;
    S0 = P;
    // When the step has become tiny, the next attempt covers the whole remainder, so one sharp
    // spot does not force tiny steps to the end.
    if (std::fabs(h) < tol) h = b - c;
    c += h;
    // The product with T makes the overshoot test work in both walking directions.
    if ((c - b) * T > 0) c = b;
  }
}

void TraceCellList(int id) {
  CellSite& s = S();
  if (!s.head) return;
  if (s.kind == 0) {
    for (const CellPiece* p = s.head; p; p = p->next) TraceCellPiece(id, p);
  } else if (s.kind == 1) {
    // The backward walk starts at the tail, so the tail has to be found first.
    FindCellPiecesTail();
    for (const CellPiece* p = s.tail; p; p = p->prev) TraceCellPiece(id, p);
  }
}

namespace {

// Runs `use` with the element's stored cell as the current cell list; the
// list stays the element's.
template <class Fn>
void WithCell(CellPiece* cell, Fn use) {
  CellSite& s = S();
  s.head = cell;
  FindCellPiecesTail();
  use();
  // Only the borrowed pointers are cleared; the pieces still belong to the element.
  s.head = s.tail = nullptr;
}

// Hands every built cell, as the current cell list of its site, to `use`;
// with `polls` set the user's Esc ends the walk.
struct CellUseWalk : SiteWalkVisitor {
  void (*use)() = nullptr;
  bool polls = false;
  int Enter(BCnt*, BCntElement*, BCntElement*) override { return polls && zor_esc_hit() ? 0 : 1; }
  int Corner(BCnt*, BCntElement* store, BCntElement* idOf, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    S().siteId = idOf->id;
    SetCornerSite(vx, vy, bx, by, fx, fy);
    if (S().kind > 0) WithCell(CornerCellOf(store), use);
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    S().siteId = e->id;
    // An element with a nonzero arcDir has no line cell to hand out, so the site is cleared and
    // the walk goes on.
    if (e->arcDir != 0) {
      ClearSite();
      return 1;
    }
    SetLineSite(sx, sy, e->x, e->y);
    if (S().kind == 0) WithCell(LineCellOf(e), use);
    return 1;
  }
};

void TraceCurrentCell() { TraceCellList(S().siteId); }

struct CapWalk : SiteWalkVisitor {
  int Corner(BCnt*, BCntElement* store, BCntElement* idOf, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    CellSite& s = S();
    // Equal site and obstacle ids mark the new pieces as the cap that TraceCellPiece looks for.
    s.siteId = s.obstacleId = idOf->id;
    s.sourceArc = nullptr;
    SetCornerSite(vx, vy, bx, by, fx, fy);
    s.head = CornerCellOf(store);
    // The cell is taken out of the element while it is changed and stored again afterwards,
    // because capping may give the list another head.
    CornerCellOf(store) = nullptr;
    if (!s.head) s.kind = -1;
    FindCellPiecesTail();
    AddCornerSiteCap();
    CornerCellOf(store) = s.head;
    s.head = s.tail = nullptr;
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    CellSite& s = S();
    s.siteId = e->id;
    if (e->arcDir != 0 || !LineCellOf(e)) {
      ClearSite();
      return 1;
    }
    s.sourceArc = nullptr;
    SetLineSite(sx, sy, e->x, e->y);
    s.head = LineCellOf(e);
    LineCellOf(e) = nullptr;
    FindCellPiecesTail();
    s.obstacleId = e->id;
    AddLineSiteCap();
    JoinCellPieces();
    LineCellOf(e) = s.head;
    s.head = s.tail = nullptr;
    return 1;
  }
};

}  // namespace

// Looks for the open contour with the smallest end-to-start gap to `a`, in either order, below
// `d`. It also changes state: a contour whose own ends lie within `d` is marked closed on the way,
// and if that is `a` itself, null is returned.
BCnt* FindNearestOpenBCnt(BCnt* a, double d) {
  if (!a || a->closed || !a->first) return nullptr;
  BCntElement* aLast = LastOf(a);
  BCnt* best = nullptr;
  double limit = d;
  for (BCnt* b = bcnt_builder().head; b; b = b->next) {
    if (b == a || b->closed || !b->first) continue;
    if (std::hypot(aLast->x - a->first->x, aLast->y - a->first->y) < d) {
      a->closed = 1;
      return nullptr;
    }
    BCntElement* bLast = LastOf(b);
    if (std::hypot(bLast->x - b->first->x, bLast->y - b->first->y) < d) {
      b->closed = 1;
      continue;
    }
    const double g = std::fmin(std::hypot(aLast->x - b->first->x, aLast->y - b->first->y),
                               std::hypot(a->first->x - bLast->x, a->first->y - bLast->y));
    if (g < limit) best = b, limit = g;
  }
  return best;
}

int TraceOffsetContours(BCnt* list, const BCnt* except) {
  MillCore& m = mill_core();
  // The builder collects the result, so it must first let go of the contours it holds.
  DetachBCntBuilder();
  CellUseWalk walk;
  walk.use = &TraceCurrentCell;
  walk.polls = true;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first || c == except) continue;
    // Esc ends the walk with 0 and leaves the pieces traced so far in the builder.
    if (!WalkContourSites(c, walk)) return 0;
  }
  const double tol = get_Zor_epsilon_2d();
  BCntBuilder& b = bcnt_builder();
  auto close = [&] {
    for (BCnt* c = b.head; c; c = c->next)
      if (m.traceLimited < 1)
        CloseBCntByPoints(c);
      else
        CloseBCntBySecondPoints(c);
  };
  // Closing before joining keeps finished contours out of the joins; it is repeated afterwards,
  // because a join can bring a contour's two ends together.
  close();
  if (m.traceLimited == 1) {
    for (BCnt* x = b.head; x; x = x->next)
      for (BCnt* y = b.head; y; y = y->next)
        if (x != y) JoinOpenBCntsBySecondPoints(x, y);
  } else {
    for (BCnt* x = b.head; x; x = x->next)
      for (BCnt* y = FindNearestOpenBCnt(x, 2 * tol); y; y = FindNearestOpenBCnt(x, 2 * tol))
        if (!JoinOpenBCnts(x, y, 2 * tol)) break;
  }
  close();
  BCnt* traced = b.head;
  // The filter may remove the first contour, so the head goes through a local variable and is
  // written back; the builder's current contour is then set anew.
  FilterBCntList(&traced, 0, 0, 0, tol);
  b.head = traced;
  CurrentToLast();
  return 1;
}

namespace {

// The largest distance met by the measuring walk.
struct LargestMet {
  double value = 0;
};
// The walk's callback is a plain function without arguments, so the result is passed through the
// session context.
double& largest_met() { return session_context2d().parts.get<LargestMet>().value; }

// The largest distance of the current cell: its pieces' values sampled
// along each piece (the largest of a curved piece may lie inside it).
void MeasureCurrentCell() {
  constexpr int kSamples = 32;
  const CellSite& s = S();
  for (const CellPiece* p = s.head; p; p = p->next)
    for (int i = 0; i <= kSamples; ++i) {
      // Both ends are included, giving 33 values per piece: from 0 to 8 the samples lie 0.25
      // apart.
      const double t = p->t0 + (p->t1 - p->t0) * i / kSamples;
      const double v = CellPieceValue(p, t);
      largest_met() = std::fmax(largest_met(), p->kind <= kCellQuadratic ? v * s.scale : v);
    }
}

}  // namespace

double LargestCellDistance(BCnt* list) {
  // Reset for each measurement, as the value outlives the call. This walk leaves `polls` off, so
  // Esc does not cut it short.
  largest_met() = 0;
  CellUseWalk walk;
  walk.use = &MeasureCurrentCell;
  for (BCnt* c = list; c; c = c->next)
    if (c->first) WalkContourSites(c, walk);
  return largest_met();
}

void WriteVCarvePasses(BCnt* list, const BCnt* except) {
  CellUseWalk walk;
  walk.use = &WriteSiteCellPath;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first || c == except) continue;
    WalkContourSites(c, walk);
    // After each contour the builder's last point is recorded as the end of the pass; with nothing
    // written yet there is no point to record.
    if (const BCntElement* last = bcnt_builder().last) SetPassLastPoint(1, last->x, last->y);
  }
}

// Works on the builder's contours, not on a list passed in, so the caller installs its list and
// sets the core's radius first.
void CapCellsAtRadius() {
  CapWalk walk;
  for (BCnt* c = bcnt_builder().head; c; c = c->next)
    if (c->first) WalkContourSites(c, walk);
}

}  // namespace zor2d
