// Axis chains from the cells of the engraving core, and the marking of
// their tips.
#include "lib2d/machining/engraving_axis.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>

#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// Traces chains of axis points from cells, then marks and collapses their tips. TraceAxisChains
// lets AxisWalk set up one site after another in cell_state; TraceAxisCellList and TraceAxisPiece
// sample its cells, and AddAxisPoint thins the points, cuts them at the limit and appends them to
// bcnt_builder. Since AxisBuilder and the builder carry the last point between calls, points must
// arrive in path order. MarkAxisTips works on finished chains and reuses cumLength, first the
// distance to the contact point, as a tip mark.
constexpr double kEps = 1.1920928955078125e-07;
constexpr int kSupportCircles = 9;
constexpr int kCollapseColour = 12;
constexpr int kCollapseMarker = 99;

// A point of the axis with its distance d and the contact point (fx, fy) on the site.
struct AxisPoint {
  double x = 0, y = 0, d = 0, fx = 0, fy = 0;
};

// The axis builder's state between points.
struct AxisBuilder {
  int mode = 0;
  bool newChain = true;
  // The last point that got past the closeness test, before any cut at the limit and even if it
  // was too low to be stored.
  AxisPoint previous;
  double ax = 0, ay = 0;  // the anchor: the point of the last element added
  int circles = 0;
  double circle[kSupportCircles][3] = {};
};
AxisBuilder& A() {
  return session_context2d().parts.get<AxisBuilder>();
}

double tol() { return get_Zor_epsilon_2d(); }
CellSite& S() { return cell_state(); }

void add_axis_element(const AxisPoint& p, int site, int obstacle) {
  BCntElement t{};
  t.kind = 1;
  t.x = p.x, t.y = p.y, t.radius = p.d;
  // The contact point travels in param and paramIn; AddAxisPoint, MarkAxisTips and CollapseAxisRun
  // read it back from there.
  t.param = p.fx, t.paramIn = p.fy;
  t.codeIn = site, t.codeOut = obstacle;
  BCntBuilderAddElementAlways(t);
  if (BCntElement* e = bcnt_builder().last) e->cumLength = std::hypot(p.x - p.fx, p.y - p.fy);
}

// The point and contact of the current site at parameter t.
AxisPoint axis_point(const CellPiece* p, double t) {
  const CellSite& s = S();
  AxisPoint a;
  const double v = CellPieceValue(p, t);
  // Pieces up to kCellQuadratic hold values in units of the line site, so the scale turns them
  // into a distance; values of other kinds are taken as distances directly.
  a.d = p->kind <= kCellQuadratic ? v * s.scale : v;
  a.x = t, a.y = v;
  SiteToWorld(&a.x, &a.y);
  // On a line site the contact is the foot at parameter t and moves along the line; on a corner
  // site it stays at the corner.
  if (s.kind == 0) {
    a.fx = t, a.fy = 0;
    SiteToWorld(&a.fx, &a.fy);
  } else {
    a.fx = s.x0, a.fy = s.y0;
  }
  return a;
}

void offer(const AxisPoint& p, double limit, int site, int obstacle) {
  // A result of 1 means that only the crossing of the limit was handled, so the same point is
  // offered again to get in itself.
  if (AddAxisPoint(p.x, p.y, p.d, p.fx, p.fy, limit, site, obstacle)) AddAxisPoint(p.x, p.y, p.d, p.fx, p.fy, limit, site, obstacle);
}

// The squared deviation of the probe m from the chord s-c in the planes
// xy, xd and yd, each counted where the chord is long enough in it.
double deviation(const AxisPoint& s, const AxisPoint& c, const AxisPoint& m) {
  const double t = tol();
  const double dx = c.x - s.x, dy = c.y - s.y, dz = c.d - s.d;
  double sum = 0;
  auto plane = [&](double a, double b, double ma, double mb) {
    const double l2 = a * a + b * b;
    if (l2 <= t) return;
    // The squared distance of the probe from the chord's line: chord (4, 0) and probe (2, 0.1)
    // give 0.4 squared over 16, which is 0.01.
    const double cross = ma * b - mb * a;
    sum += cross * cross / l2;
  };
  plane(dx, dy, m.x - s.x, m.y - s.y);
  plane(dx, dz, m.x - s.x, m.d - s.d);
  plane(dy, dz, m.y - s.y, m.d - s.d);
  return sum;
}

// Hands the site of every cell, as the current cell list, to the axis
// tracing.
struct AxisWalk : SiteWalkVisitor {
  double limit = 0;
  void trace(CellPiece* cell) {
    CellSite& s = S();
    s.head = cell;
    FindCellPiecesTail();
    TraceAxisCellList(s.siteId, limit);
    // The list belongs to the cell it came from, so the state drops its pointers after tracing.
    s.head = s.tail = nullptr;
  }
  int Corner(BCnt*, BCntElement* store, BCntElement* idOf, double vx, double vy, double bx, double by, double fx,
             double fy) override {
    S().siteId = idOf->id;
    SetCornerSite(vx, vy, bx, by, fx, fy);
    if (S().kind > 0) trace(CornerCellOf(store));
    return 1;
  }
  int Element(BCnt*, BCntElement* e, double sx, double sy) override {
    S().siteId = e->id;
    // Elements with an arc direction are not traced; the site is cleared so that the previous one
    // does not linger.
    if (e->arcDir != 0) {
      ClearSite();
      return 1;
    }
    SetLineSite(sx, sy, e->x, e->y);
    trace(LineCellOf(e));
    return 1;
  }
};

void close_chains() {
  for (BCnt* c = bcnt_builder().head; c; c = c->next) CloseBCntKeepSecondPoint(c);
}

// The element after e whose point differs from e's (the chain's first when
// there is none).
BCntElement* next_apart(BCnt* chain, BCntElement* e) {
  for (BCntElement* n = e->next; n; n = n->next)
    if (std::fabs(n->x - e->x) + std::fabs(n->y - e->y) > kEps) return n;
  // This may lie on e itself, which gives MarkAxisTips a zero step.
  return chain->first;
}

// Gives marked elements the last positive length before them and collapses the run from the
// element after that one. With lengths 5, -1, -1, 4 the anchor is the second element; the third
// gets 5, and the two collapse if the third or the fourth lies within the tolerance of the anchor.
void collapse_tips(BCnt* c) {
  const double t = tol();
  double v = -1;
  BCntElement* anchor = c->first;
  auto visit = [&](BCntElement* e) {
    if (e->cumLength > 0) {
      v = e->cumLength;
      anchor = e->next ? e->next : c->first;
      return;
    }
    if (v <= 0 || e->cumLength >= 0) return;
    e->cumLength = v;
    const BCntElement* after = e->next ? e->next : c->first;
    if (std::fabs(anchor->x - e->x) + std::fabs(anchor->y - e->y) <= t ||
        std::fabs(anchor->x - after->x) + std::fabs(anchor->y - after->y) <= t)
      CollapseAxisRun(c, anchor, e);
  };
  for (BCntElement* e = c->first; e; e = e->next) visit(e);
  // Marked elements at the head had no length before them in the first pass, so they are visited
  // again with the values carried over from the end of the chain.
  for (BCntElement* e = c->first; e && e->cumLength <= 0; e = e->next) visit(e);
}

}  // namespace

int SetAxisBuilderMode(int mode) { return A().mode = mode; }
int AxisBuilderMode() { return A().mode; }
int SupportCircleCount() { return A().circles; }

void TraceAxisChains(BCnt* list, double limit) {
  const double t = tol();
  DetachBCntBuilder();
  AxisWalk walk;
  walk.limit = limit;
  for (BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    // Keeps the first point of this contour from being linked to the last point of the one before.
    A().newChain = true;
    WalkContourSites(c, walk);
  }
  close_chains();
  // Each chain takes in its nearest open neighbour until none lies within 2 t. A refused join must
  // leave the loop, or the same neighbour would be found again. The closing is repeated afterwards
  // because joins change the chains' ends.
  for (BCnt* a = bcnt_builder().head; a; a = a->next)
    for (BCnt* b = FindNearestOpenBCnt(a, 2 * t); b; b = FindNearestOpenBCnt(a, 2 * t))
      if (!JoinOpenBCnts(a, b, 2 * t)) break;
  close_chains();
}

void TraceAxisCellList(int id, double limit) {
  CellSite& s = S();
  if (!s.head) return;
  // Line cells run from head to tail and corner cells from tail to head, matching the parameter
  // direction in TraceAxisPiece, so that the points follow one another along the axis.
  if (s.kind == 0) {
    for (const CellPiece* p = s.head; p; p = p->next) TraceAxisPiece(id, p, limit);
  } else if (s.kind == 1) {
    FindCellPiecesTail();
    for (const CellPiece* p = s.tail; p; p = p->prev) TraceAxisPiece(id, p, limit);
  }
}

void TraceAxisPiece(int, const CellPiece* piece, double limit) {
  const double t = tol();
  const bool line = piece->kind <= kCellQuadratic;
  const double a = line ? piece->t0 : piece->t1, b = line ? piece->t1 : piece->t0;
  AxisPoint s = axis_point(piece, a);
  offer(s, limit, piece->site, piece->obstacle);
  const double T = b - a;
  if (std::fabs(T) < kEps) return;
  // The candidate c with the probe halfway along the chord from the last
  // point; a chord off by more than the tolerance is halved.
  double h = T, c = b, m = a + T / 2;
  // With a = 0 and T = 8 the candidate is 8 with probe 4, after one halving 4 with probe 2, after
  // another 2 with probe 1; once that is accepted the next is 4 with probe 3. The step does not
  // grow again, and as it only halves, the last candidate meets the end of the piece.
  for (int guard = 0; guard < 1000000; ++guard) {
    const AxisPoint p = axis_point(piece, c), probe = axis_point(piece, m);
    const double dx = p.x - s.x, dy = p.y - s.y;
    // A chord shorter than the tolerance is taken whatever its deviation, and a step down to kEps
    // is taken too, which bounds the halving.
    if (!(deviation(s, p, probe) < 0.1 * t * t || dx * dx + dy * dy < t * t) && std::fabs(h) > kEps) {
      h /= 2, c -= h, m = c - h / 2;
      continue;
    }
    offer(p, limit, piece->site, piece->obstacle);
    s = p;
    if (std::fabs(c - a) >= std::fabs(T) - kEps) return;
    c += h, m = c - h / 2;
  }
}

int AddAxisPoint(double px, double py, double d, double fx, double fy, double L, int site, int obstacle) {
  AxisBuilder& ab = A();
  BCntBuilder& b = bcnt_builder();
  const double t = tol();
  const AxisPoint given{px, py, d, fx, fy};
  const AxisPoint before = ab.previous;
  int result = 0;
  if (ab.newChain) {
    BCntBuilderNewContour();
  } else {
    if (const BCntElement* last = b.first ? b.last : nullptr) {
      // The point is dropped when its circle lies inside the last one within the tolerance and the
      // contact has hardly moved. With t = 0.01 and radius 4 the contact must move sqrt(0.04) =
      // 0.2 to count.
      if (t + last->radius > std::hypot(px - last->x, py - last->y) + d &&
          std::sqrt(std::max(last->radius, d) * t) > std::hypot(fx - last->param, fy - last->paramIn))
        return 0;
    }
    // A step across the limit is cut at the crossing: from 5 to 1 with limit 2, u = 3 / 4. Going
    // down the cut point is the end; going up the result 1 asks for the full point to follow.
    const bool down = L < before.d && d < L, up = before.d < L - kEps && L < d;
    if ((down || up) && std::fabs(before.d - d) > kEps) {
      const double u = (before.d - L) / (before.d - d);
      px = before.x + u * (px - before.x), py = before.y + u * (py - before.y);
      fx = before.fx + u * (fx - before.fx), fy = before.fy + u * (fy - before.fy);
      d = L;
      result = up ? 1 : 0;
    }
  }
  const bool wasNew = ab.newChain;
  // The uncut point is stored, so the repeated call after an upward crossing finds no second
  // crossing.
  ab.previous = given;
  ab.newChain = false;
  if (d < L - kEps) return result;
  // Coming back above the limit away from the last stored point opens a new contour, so the chain
  // has a gap where it dipped.
  if (!wasNew && before.d < L - kEps && b.first && b.last &&
      (std::fabs(px - b.last->x) > t || std::fabs(py - b.last->y) > t))
    BCntBuilderNewContour();
  const AxisPoint p{px, py, d, fx, fy};
  if (!b.first) {
    add_axis_element(p, site, obstacle);
    ab.ax = px, ab.ay = py;
    ab.circles = 0;
    return result;
  }
  BCntElement* last = b.last;
  if (std::fabs(px - last->x) <= kEps && std::fabs(py - last->y) <= kEps && std::fabs(d - last->cumLength) <= kEps &&
      std::fabs(fx - last->param) <= kEps && std::fabs(fy - last->paramIn) <= kEps)
    return result;
  const double dF = std::hypot(fx - last->param, fy - last->paramIn);
  const double dA = std::hypot(px - ab.ax, py - ab.ay);
  const double reach = std::sqrt(std::max(last->radius, d) * t);
  // A point is appended when neither circle holds the other within the tolerance or the contact
  // has moved by reach or more. A circle inside the last one adds nothing.
  if (reach <= dF || t + d <= dA + last->radius) {
    if (t + last->radius <= dA + d || dF >= reach) {
      add_axis_element(p, site, obstacle);
      ab.ax = px, ab.ay = py;
    }
  } else if (last->radius < d) {
    // The larger circle holds the last one, so the last element is overwritten instead of a new
    // one added. It keeps its contact point, and cumLength is measured to that; the anchor stays
    // too.
    last->x = px, last->y = py, last->radius = d;
    last->cumLength = std::hypot(px - last->param, py - last->paramIn);
    last->codeIn = site, last->codeOut = obstacle;
  }
  if (b.current) b.current->last = b.last;
  return result;
}

// Returns 0 when the circle (x, y, r) holds a, b and the circles stored so far, each within the
// tolerance, and then stores b. Returns 1 otherwise, or when the store is full. A circle of radius
// 2 at distance 3 is held by radius 5. AddAxisPoint empties the store when it begins a contour.
int AcceptSupportCircle(const BCntElement* a, const BCntElement* b, double x, double y, double r) {
  AxisBuilder& ab = A();
  const double t = tol();
  if (ab.circles >= kSupportCircles) return 1;
  auto holds = [&](double cx, double cy, double cr) { return std::hypot(cx - x, cy - y) + cr <= r + t; };
  if (!holds(a->x, a->y, a->cumLength) || !holds(b->x, b->y, b->cumLength)) return 1;
  for (int i = 0; i < ab.circles; ++i)
    if (!holds(ab.circle[i][0], ab.circle[i][1], ab.circle[i][2])) return 1;
  ab.circle[ab.circles][0] = b->x, ab.circle[ab.circles][1] = b->y, ab.circle[ab.circles][2] = b->cumLength;
  ++ab.circles;
  return 0;
}

void MarkAxisTips(BCnt* chains, double c) {
  for (BCnt* chain = chains; chain; chain = chain->next)
    for (BCntElement* e = chain->first; e; e = e->next) {
      const BCntElement* n = next_apart(chain, e);
      const double ux = e->param - e->x, uy = e->paramIn - e->y, wx = n->x - e->x, wy = n->y - e->y;
      const double u = std::hypot(ux, uy), w = std::hypot(wx, wy);
      // A tip is where the chain runs nearly along the line to its contact, towards or away from
      // it, or where the step has no length. All marks are set before the collapse below, which
      // moves the points they are computed from.
      if (w < kEps || (u > 0 && std::fabs(ux * wx + uy * wy) / (u * w) > c)) e->cumLength = -1.0;
    }
  for (BCnt* chain = chains; chain; chain = chain->next)
    if (chain->first) collapse_tips(chain);
}

void CollapseAxisRun(BCnt* chain, BCntElement* a, BCntElement* z) {
  if (a == z || !chain->first) return;
  BCntElement* x = a;
  // Walks from the element after a up to z, wrapping at the end of the chain, and moves each onto
  // a. The count ends the walk if z is not met.
  for (int guard = CountElements(chain->first); guard-- > 0;) {
    x = x->next ? x->next : chain->first;
    x->cumLength = std::hypot(x->param - a->x, x->paramIn - a->y);
    x->x = a->x, x->y = a->y;
    gr_point(kCollapseColour, kCollapseMarker, a->x, a->y);
    if (x == z) return;
  }
}

}  // namespace zor2d
