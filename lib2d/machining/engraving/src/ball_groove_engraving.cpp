// Ball-cutter contour engraving over the engraving core's cells.
#include "lib2d/machining/ball_groove_engraving.h"
#include "lib2d/context2d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/command_queries.h"
#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "engraving_layer_steps.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_services.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/engraving_axis.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_layers.h"
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/link_matrix.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/pass_linking.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "platform/report_sink.h"

namespace zor2d {
namespace {

using namespace engraving_steps;

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
// The cells of a region are built once at this radius; the rings then cap those same cells at
// smaller and smaller radii.
constexpr double kCellRadius = 1000.0;
constexpr double kTipCosine = 0.9;
constexpr int kChainColour = 14;

double tol() { return get_Zor_epsilon_2d(); }
double corner_r() { return Engraving3dModuleVariables().cutter.Radius; }

// The section radius of a groove too shallow for its radius.
void settle_section_radius() {
  MillCore& m = mill_core();
  // With 2 Rb below d, the half width sqrt(d (2 Rb - d)) would have a negative argument. Rb = d /
  // 2 makes the argument exactly 0, so the groove counts as having no width.
  if (2 * m.cornerBallRadius - m.cornerDepth < kEps) m.cornerBallRadius = m.cornerDepth * 0.5;
}

// Derives the radius of the circle that has sagitta d over a half chord of f M, and overwrites the
// stored section radius with it. For f = 0.8, M = 5 and d = 2 the half chord is 4 and the radius
// (16 + 4) / 4 = 5. A depth of 2^-23 or less keeps the radius set before. maxCellRadius must
// already hold the region's value.
void derive_section_radius() {
  MillCore& m = mill_core();
  const double f = m.cornerFilling, M = m.maxCellRadius, d = m.cornerDepth;
  if (d > kEps) m.cornerBallRadius = (f * f * M * M + d * d) * 0.5 / d;
  settle_section_radius();
}

// Negative arguments count as 0, so rounding at the rim of a circle cannot produce a NaN height.
double root(double a) { return std::sqrt(std::max(a, 0.0)); }

}  // namespace

// Height of the ball's tip at the distance x inside the contour, 0 being the surface. w is the
// groove's half width and u the distance from its centre line. Mode 0 rolls the ball inside a
// hollow section, so its centre runs on a circle of radius Rb - r; the other modes roll it over a
// rounded ridge, on a circle of radius Rb + r.
double BallGrooveDepth(double x) {
  settle_section_radius();
  const MillCore& m = mill_core();
  const double Rb = m.cornerBallRadius, d = m.cornerDepth, r = corner_r();
  const double w = root(d * (2 * Rb - d)), u = w - x;
  if (m.cornerMode == 0) {
    if (x <= w * r / Rb) return 0;
    if (x > w) return -d;
    // For Rb = 5, d = 2 and r = 1 the half width w is 4. At x = 2, u = 2 and the height is -1 - (2
    // + 3.464 - 5) = -1.464; at x = 4, u = 0 and it is -2, the full depth.
    if (u <= Rb - r) return -r - (d + root((Rb - r) * (Rb - r) - u * u) - Rb);
    return r;
  }
  if (x > w) return 0;
  // The crest of the ridge, at u = 0, stays at height 0 and the tip drops towards the contour.
  // With Rb = 5, r = 1 and u = 4 the height is sqrt(36 - 16) - 6 = -1.528.
  if (Rb + r >= u) return d + root((Rb + r) * (Rb + r) - u * u) - Rb - r - d;
  return r - d;
}

// Also leaves the newly derived radius in mill_core(), where later calls of BallGrooveDepth pick
// it up.
double BallGrooveDepthFilled(double x) {
  derive_section_radius();
  return BallGrooveDepth(x);
}

// Height of the tip where the groove's width varies: x is the distance from the contour, v the
// distance from the axis and c the contour distance at the axis. The section is rebuilt for each
// point from the local half width h = x + v, with g its radius and o its depth, instead of using
// the stored section radius.
double CornerGrooveDepth(double x, double v, double c) {
  const MillCore& m = mill_core();
  const double t = tol(), d = m.cornerDepth, k = m.cornerFactor, r = corner_r();
  const double reach = std::sin(m.cornerAngle) * std::fabs(k);
  if (t * 0.5 + v < c && reach >= std::fabs(v + x)) v = c;
  v = std::max(v, 0.0);
  double h = x + v, g = 0, o = d;
  if (reach >= std::fabs(h)) {
    // Half widths within the reach take a fixed section of radius k. v is re-derived from x so
    // that x + v equals the new h; it turns negative when x exceeds h, which the test x > h below
    // catches.
    g = k, v = k * std::sin(m.cornerAngle) - x, h = k * std::sin(m.cornerAngle);
  } else if (d > kEps) {
    // The same sagitta formula as for the stored radius, with the local half width: d = 2 and h =
    // 4 give g = 5.
    g = (d * d + h * h) * 0.5 / d;
  }
  if (std::sin(m.cornerAngle) * std::fabs(r) >= std::fabs(h)) return 0;
  if (std::fabs(g) <= std::fabs(r)) {
    // The cutter is rounder than the section, so its own radius limits the depth. For r = 5 and h
    // = 4 the depth o is 5 - 3 = 2.
    g = std::fabs(r) >= std::fabs(h) ? r : h;
    o = g - root(g * g - h * h);
  } else if (std::fabs(h) >= std::fabs(g)) {
    g = h, o = h;
  }
  if (x > h) return -o;
  g -= r;
  // The ball rolls inside the section, its centre on a circle of radius g - r. With g = 5, r = 1,
  // o = 2 and v = 3 the height is 4 - 2 - sqrt(16 - 9) = -0.646; at v = 0 it is -o.
  if (g >= v) return g - o - root(g * g - v * v);
  // Here the ball rests on the edge of the contour, h - v away, rather than on the section. With r
  // = 5 and h - v = 3 the tip is at 4 - 5 = -1.
  if (h - v >= 0.1 * t) return root(r * r - (h - v) * (h - v)) - r;
  return 0;
}

// One height for a whole ring at the offset R, by the same geometry as BallGrooveDepth but with
// the half width w0 passed in. Rb = 5, r = 1, d = 2, w0 = 4 and R = 2 give 5 - 2 - 3.464 - 1 =
// -1.464, as there.
double BallRingDepth(double R, double w0) {
  const MillCore& m = mill_core();
  const double Rb = m.cornerBallRadius, d = m.cornerDepth, r = corner_r();
  if (R > w0) return m.cornerMode ? 0 : -d;
  const double b = w0 - R;
  if (m.cornerMode == 0) {
    // Where the ball cannot touch the section the result is r. For a positive cutter radius this
    // lies above the surface, and in mode 0 BallRun::Rings drops such a ring unless the type is 2.
    const double a = Rb - r;
    return a < b ? r : Rb - d - root(a * a - b * b) - r;
  }
  const double a = Rb + r;
  const double z = a < b ? r - d : root(a * a - b * b) - Rb - r;
  return std::max(z, -d);
}

// Plans the rings from the widest contour distance M. The result holds the half width w0, the
// innermost offset wr, the first offset and the level count. For type 0, Rb = 5, d = 2, r = 1, M =
// 5 and a step of 1: w0 = 4, wr = 0.8, low = 0.3, first = 4.5 and levels = int(4.2) + 1 = 5.
BallGroove PlanBallGroove(double M, int type) {
  MillCore& m = mill_core();
  const double d = m.cornerDepth, r = corner_r(), s = std::fabs(m.clearStep);
  BallGroove g;
  // Stored before the radius is derived, because derive_section_radius reads it.
  m.maxCellRadius = M;
  if (type == 1 || type == 2) derive_section_radius();
  settle_section_radius();
  g.Rb = m.cornerBallRadius;
  g.w0 = root((2 * g.Rb - d) * d);
  if (r > g.Rb) {
    // A cutter rounder than the section cuts its own shape, so the width at depth d follows from
    // r, and the only offset it can run at is the centre line, wr = w0.
    g.w0 = root((2 * r - d) * d);
    g.wr = g.w0;
  } else {
    // At this offset the ball touches the section exactly at the groove's edge: its centre lies w0
    // (Rb - r) / Rb from the centre line.
    g.wr = g.Rb > kEps ? g.w0 * r / g.Rb : 0;
  }
  if (type == 2) g.wr = std::sin(m.cornerAngle) * r;
  const double half = std::min(g.wr, s / 2);
  g.low = g.wr - half;
  g.first = M - s / 2;
  g.levels = s > 0 ? static_cast<int>((g.first - g.low) / s) + 1 : 1;
  return g;
}

// The height goes to every element, while the offset the ring was traced at stays with the contour
// in value1.
void SetBCntListZ(BCnt* list, double z, double ringRadius) {
  for (BCnt* c = list; c; c = c->next) {
    c->value1 = ringRadius;
    for (BCntElement* e = c->first; e; e = e->next) e->z = z;
  }
}

void RenumberBCntIds(BCnt* list) {
  if (!list) return;
  // Read before the loop, since the first pass changes the head's own id. Gaps remain: ids 7, 8,
  // 10 become 1, 2, 4.
  const int a = list->id;
  for (BCnt* c = list; c; c = c->next) c->id = c->id - a + 1;
}

void ClearBCntListCumulative(BCnt* list) {
  for (BCnt* c = list; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) e->cumLength = 0;
}

// ---- Depths from the corner chains ----

namespace {

// The search position and the counters, kept in the session. chain and element name the pair that
// answered last; the next search starts there, because ring points tend to follow one another. The
// counters restart with each BallRun::Run.
struct ChainSearch {
  BCnt* chain = nullptr;
  BCntElement* element = nullptr;
  int misses = 0;
  long points = 0, pairs = 0;
};
ChainSearch& search() {
  return session_context2d().parts.get<ChainSearch>();
}

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Distance of q from the segment a-b and the parameter of its foot.
double segment_distance(double qx, double qy, double ax, double ay, double bx, double by, double* t) {
  const double dx = bx - ax, dy = by - ay, L2 = dx * dx + dy * dy;
  double u = L2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / L2 : 0;
  // The clamp makes this the distance from the segment, not from its line; a segment without
  // length takes its start point.
  u = std::clamp(u, 0.0, 1.0);
  *t = u;
  return dist(qx, qy, ax + u * dx, ay + u * dy);
}

// An answer: (x, y) is the axis point, value the contour distance there, and ratio the position
// across the quad, 0 on the side of the elements' own points and 1 on the axis side. A chain of
// one element reports ratio 0.
struct Found {
  double x, y, value, ratio;
};

// The bilinear quad P0 S0 S1 P1: point(t, w) = P(t) + w (S(t) - P(t)).
// Newton's steps from the middle; false when they do not settle inside.
bool invert_quad(const BCntElement* e0, const BCntElement* e1, double qx, double qy, double* t, double* w) {
  // Solves point(u, v) = q with the 2 x 2 Jacobian (a b; c d). For P from (0, 0) to (4, 0), S from
  // (0, 2) to (4, 2) and q = (1, 0.5), the residual at the middle is (1, 0.5) and the steps are
  // 0.25 and 0.25, which gives u = v = 0.25 at once.
  double u = 0.5, v = 0.5;
  for (int i = 0; i < 30; ++i) {
    const double px = e0->x + u * (e1->x - e0->x), py = e0->y + u * (e1->y - e0->y);
    const double sx = e0->param + u * (e1->param - e0->param), sy = e0->paramIn + u * (e1->paramIn - e0->paramIn);
    const double fx = px + v * (sx - px) - qx, fy = py + v * (sy - py) - qy;
    const double dPx = e1->x - e0->x, dPy = e1->y - e0->y;
    const double dSx = e1->param - e0->param, dSy = e1->paramIn - e0->paramIn;
    const double a = dPx + v * (dSx - dPx), b = sx - px, c = dPy + v * (dSy - dPy), d = sy - py;
    const double det = a * d - b * c;
    // A quad collapsed to a line at this place has no unique inverse.
    if (std::fabs(det) < 1e-300) return false;
    const double du = (fx * d - b * fy) / det, dv = (a * fy - c * fx) / det;
    u -= du, v -= dv;
    if (std::fabs(du) + std::fabs(dv) < 1e-12) break;
  }
  *t = u, *w = v;
  // Along the chain some overshoot is accepted, but across the quad only rounding is. The test
  // also rejects runs that end outside after 30 steps.
  return u >= -0.1 && u <= 1.5 && v >= -1e-9 && v <= 1 + 1e-9;
}

// Tests q against the quad spanned by two neighbouring elements: their points (x, y) on one side,
// their axis points (param, paramIn) on the other. The edges come first with a tolerance, so that
// a point on a border is answered without the inside test; then a fan about one axis point, then
// the general quad.
bool test_pair(const BCntElement* e0, const BCntElement* e1, double qx, double qy, Found* f) {
  const double t = tol();
  double u = 0;
  // The segment starts at the axis point, so the foot parameter is turned round to give the ratio.
  if (segment_distance(qx, qy, e1->param, e1->paramIn, e1->x, e1->y, &u) < 0.1 * t) {
    *f = {e1->param, e1->paramIn, e1->cumLength, 1 - u};
    return true;
  }
  if (segment_distance(qx, qy, e0->param, e0->paramIn, e0->x, e0->y, &u) < 0.1 * t) {
    *f = {e0->param, e0->paramIn, e0->cumLength, 1 - u};
    return true;
  }
  if (segment_distance(qx, qy, e0->x, e0->y, e1->x, e1->y, &u) < 2 * t) {
    *f = {e0->param + u * (e1->param - e0->param), e0->paramIn + u * (e1->paramIn - e0->paramIn),
          e0->cumLength + u * (e1->cumLength - e0->cumLength), 0};
    return true;
  }
  const double xs[5] = {e0->x, e0->param, e1->param, e1->x, e0->x};
  const double ys[5] = {e0->y, e0->paramIn, e1->paramIn, e1->y, e0->y};
  // Both axis points coincide while the elements' points lie apart: the region is a circular
  // sector, which the four-sided test would treat as a triangle that misses the part beyond the
  // chord.
  const bool fan = dist(e0->param, e0->paramIn, e1->param, e1->paramIn) < t && dist(e0->x, e0->y, e1->x, e1->y) > 50 * t;
  if (fan) {
    const double r0 = dist(e0->x, e0->y, e0->param, e0->paramIn), r1 = dist(e1->x, e1->y, e1->param, e1->paramIn);
    // Unequal radii do not describe an arc about the shared axis point.
    if (std::fabs(r1 - r0) >= 2 * t) return false;
    const double sx[4] = {e0->param, e0->x, e1->x, e0->param}, sy[4] = {e0->paramIn, e0->y, e1->y, e0->paramIn};
    if (!LocatePointInPassSector(qx, qy, sx, sy)) return false;
    const double R = 0.5 * (r0 + r1), q = dist(qx, qy, e0->param, e0->paramIn);
    *f = {e0->param, e0->paramIn, 0.5 * (e0->cumLength + e1->cumLength), R > 0 ? 1 - q / R : 0};
    return true;
  }
  if (!LocatePointInPassQuad(qx, qy, xs, ys)) return false;
  double tq = 0, w = 0;
  if (!invert_quad(e0, e1, qx, qy, &tq, &w)) return false;
  *f = {e0->param + tq * (e1->param - e0->param), e0->paramIn + tq * (e1->paramIn - e0->paramIn),
        e0->cumLength + tq * (e1->cumLength - e0->cumLength), w};
  return true;
}

// The pairs of the chains from the stored position on, each once.
template <class Visit>
bool walk_pairs(BCnt* chains, bool restart, Visit visit) {
  // Circular walk: from the stored pair once round its own chain, then through the other chains
  // and back to the first. Every chain counts as closed, its last element pairing with its first;
  // a single element is paired with itself. Without restart the stored chain must belong to this
  // list, because the walk ends only on meeting it again.
  ChainSearch& s = search();
  BCnt* c0 = !restart && s.chain ? s.chain : chains;
  BCntElement* e0 = !restart && s.chain ? s.element : nullptr;
  for (BCnt* c = c0;;) {
    if (c->first) {
      if (!c->first->next) {
        if (visit(c, c->first, c->first)) return true;
      } else {
        BCntElement* start = c == c0 && e0 ? e0 : c->first;
        for (BCntElement* e = start;;) {
          BCntElement* n = e->next ? e->next : c->first;
          if (visit(c, e, n)) return true;
          e = n;
          if (e == start) break;
        }
      }
    }
    c = c->next ? c->next : chains;
    if (c == c0) return false;
  }
}

// The pairs of the chains by the cells of a grid over their quads, for the
// searches of one depth run: a search tests the pairs whose quads reach
// the point's cell instead of walking every chain.
struct QuadIndex {
  // Names the list the index was built for and is null when there is none; FindChainQuad compares
  // it to choose between the grid and the walk.
  const BCnt* chains = nullptr;
  double x0 = 0, y0 = 0, cell = 1;
  int nx = 0, ny = 0;
  std::vector<std::vector<std::pair<BCnt*, BCntElement*>>> cells;
  std::vector<std::pair<BCnt*, BCntElement*>> singles;  // chains of one element
  // Points outside the grid fall into its border cells, so a lookup cannot leave the array.
  int cx(double x) const { return std::clamp(static_cast<int>((x - x0) / cell), 0, nx - 1); }
  int cy(double y) const { return std::clamp(static_cast<int>((y - y0) / cell), 0, ny - 1); }
};
QuadIndex& quad_index() {
  return session_context2d().parts.get<QuadIndex>();
}

BCntElement* pair_end(BCnt* c, BCntElement* e) { return e->next ? e->next : c->first; }

void build_quad_index(BCnt* chains) {
  QuadIndex& q = quad_index();
  q = QuadIndex{};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  long pairs = 0;
  for (BCnt* c = chains; c; c = c->next)
    for (const BCntElement* e = c->first; e; e = e->next, ++pairs) {
      x0 = std::min({x0, e->x, e->param}), x1 = std::max({x1, e->x, e->param});
      y0 = std::min({y0, e->y, e->paramIn}), y1 = std::max({y1, e->y, e->paramIn});
    }
  if (!pairs) return;
  // Matches the widest edge tolerance of test_pair, so a point that just misses a quad but still
  // counts as a hit finds that pair in its own cell.
  const double g = 2 * tol();
  q.x0 = x0 - g, q.y0 = y0 - g;
  const double w = x1 - x0 + 2 * g, h = y1 - y0 + 2 * g;
  // Aims at about four pairs to a cell. Ignoring the margin, 441 pairs over 100 x 100 give a size
  // of 9.52, hence 11 columns, and the size is then reset to 100 / 11 = 9.09.
  q.cell = std::max(std::sqrt(w * h / static_cast<double>(pairs)) * 2, g);
  q.nx = std::clamp(static_cast<int>(w / q.cell) + 1, 1, 1024);
  q.ny = std::clamp(static_cast<int>(h / q.cell) + 1, 1, 1024);
  // Recomputed after the counts are clamped, so that 1024 cells still span a very long extent.
  q.cell = std::max(w / q.nx, h / q.ny);
  q.cells.resize(static_cast<size_t>(q.nx) * q.ny);
  for (BCnt* c = chains; c; c = c->next) {
    if (c->first && !c->first->next) q.singles.emplace_back(c, c->first);
    if (!c->first || !c->first->next) continue;
    for (BCntElement* e = c->first; e; e = e->next) {
      const BCntElement* n = pair_end(c, e);
      // A pair is filed in each cell its bounding box touches, hence under several cells when it
      // is large.
      const int i0 = q.cx(std::min({e->x, e->param, n->x, n->param}) - g);
      const int i1 = q.cx(std::max({e->x, e->param, n->x, n->param}) + g);
      const int j0 = q.cy(std::min({e->y, e->paramIn, n->y, n->paramIn}) - g);
      const int j1 = q.cy(std::max({e->y, e->paramIn, n->y, n->paramIn}) + g);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) q.cells[static_cast<size_t>(j) * q.nx + i].emplace_back(c, e);
    }
  }
  // Set last: an empty list returns earlier and leaves the index marked as absent.
  q.chains = chains;
}

// The indexed search: the pairs from the last answer on, then the pairs of
// the point's cell, then the first chain of one element.
constexpr int kNearPairs = 8;

bool indexed_search(double qx, double qy, Found* f) {
  QuadIndex& q = quad_index();
  ChainSearch& s = search();
  auto test = [&](BCnt* c, BCntElement* e) {
    ++s.pairs;
    if (!test_pair(e, pair_end(c, e), qx, qy, f)) return false;
    s.chain = c, s.element = e;
    return true;
  };
  // Ring points come in order along the chains: the pair of the last answer
  // and the few after it answer most searches.
  if (s.chain && s.element && s.chain->first && s.chain->first->next) {
    BCntElement* e = s.element;
    for (int k = 0; k < kNearPairs; ++k, e = pair_end(s.chain, e))
      if (test(s.chain, e)) return true;
  }
  for (auto [c, e] : q.cells[static_cast<size_t>(q.cy(qy)) * q.nx + q.cx(qx)])
    if (test(c, e)) return true;
  if (q.singles.empty()) return false;
  // Reached when no quad holds the point. The value is the distance to the point itself, so the
  // lateral distance derived from it becomes 0.
  BCntElement* e = q.singles.front().second;
  *f = {e->param, e->paramIn, dist(e->param, e->paramIn, qx, qy), 0};
  s.chain = q.singles.front().first, s.element = e;
  return true;
}

}  // namespace

// Finds the axis point belonging to q. Returns 1 with the four results set, or 0 with them
// untouched. With a grid for these chains the restart flag has no effect; without one it makes the
// walk begin at the first chain.
int FindChainQuad(int restart, BCnt* chains, double qx, double qy, double* x, double* y, double* value,
                  double* ratio) {
  if (!chains) return 0;
  Found f{};
  ++search().points;
  if (quad_index().chains == chains) {
    if (!indexed_search(qx, qy, &f)) return 0;
    *x = f.x, *y = f.y, *value = f.value, *ratio = f.ratio;
    return 1;
  }
  const bool found = walk_pairs(chains, restart != 0, [&](BCnt* c, BCntElement* e0, BCntElement* e1) {
    ++search().pairs;
    bool hit = false;
    // A chain of one element accepts any point, so the walk ends at the first such chain it meets.
    if (e0 == e1) f = {e0->param, e0->paramIn, dist(e0->param, e0->paramIn, qx, qy), 0}, hit = true;
    else hit = test_pair(e0, e1, qx, qy, &f);
    if (hit) search().chain = c, search().element = e0;
    return hit;
  });
  if (!found) return 0;
  *x = f.x, *y = f.y, *value = f.value, *ratio = f.ratio;
  return 1;
}

namespace {

// The nearest pair of any chain: the axis point over the contact nearest
// to q, for a point the quads miss. With the index, rings of cells round
// the point's cell until no nearer pair can lie farther out.
Found nearest_pair(BCnt* chains, double qx, double qy) {
  Found best{qx, qy, 0, 0};
  double bestD = 1e300;
  auto consider = [&](const BCntElement* e) {
    double u = 0;
    const double d = segment_distance(qx, qy, e->x, e->y, e->param, e->paramIn, &u);
    if (d < bestD) bestD = d, best = {e->param, e->paramIn, e->cumLength, u};
  };
  const QuadIndex& q = quad_index();
  if (q.chains != chains || q.cells.empty()) {
    for (BCnt* c = chains; c; c = c->next)
      for (BCntElement* e = c->first; e; e = e->next) consider(e);
    return best;
  }
  const int i0 = q.cx(qx), j0 = q.cy(qy), reach = std::max(q.nx, q.ny);
  for (int r = 0; r <= reach; ++r) {
    // Cells of ring r lie at least r - 1 cells from q. With cells of 2 and a best distance of 3,
    // ring 2 (2 away) is still searched and ring 3 (4 away) is not.
    if (bestD < (r - 1) * q.cell) break;
    for (int j = j0 - r; j <= j0 + r; ++j)
      for (int i = i0 - r; i <= i0 + r; ++i) {
        // Visits only the border of the square; its inside was covered by the smaller rings.
        if (i < 0 || j < 0 || i >= q.nx || j >= q.ny || (std::abs(i - i0) != r && std::abs(j - j0) != r)) continue;
        // Both ends are measured, as the grid files a pair under its first element only.
        for (auto [c, e] : q.cells[static_cast<size_t>(j) * q.nx + i]) consider(e), consider(pair_end(c, e));
      }
  }
  for (auto [c, e] : q.singles) consider(e);
  return best;
}

}  // namespace

// Sets the element's z from the groove at its own point or, with second, at its auxiliary point
// (param, paramIn). A point that no quad holds still gets a depth from the nearest pair; 0 is
// returned only when there are no chains.
int SetPointDepthFromChains(int restart, int second, BCnt* chains, BCntElement* element) {
  if (!chains) return 0;
  const double qx = second ? element->param : element->x, qy = second ? element->paramIn : element->y;
  double fx = 0, fy = 0, value = 0, ratio = 0;
  if (!FindChainQuad(restart, chains, qx, qy, &fx, &fy, &value, &ratio) &&
      !FindChainQuad(1, chains, qx, qy, &fx, &fy, &value, &ratio)) {
    // A point between the quads (a gap the flattening left): the nearest
    // pair stands in, and the run says once how many there were.
    if (search().misses++ == 0) gr_point(kChainColour, 99, qx, qy);
    const Found f = nearest_pair(chains, qx, qy);
    fx = f.x, fy = f.y, value = f.value, ratio = f.ratio;
  } else {
    // Shows the ratio on the screen: 0 gives colour 15, 0.5 gives 8 and 1 gives 0.
    const int colour = 15 - static_cast<int>(std::floor(15 * std::min(std::fabs(ratio), 1.0)));
    DrawLine2D(colour, qx, qy, fx, fy);
  }
  // Lateral distance from the contour and the offset to the axis.
  const double toAxis = dist(qx, qy, fx, fy);
  // An axis distance of 4 with q 3 away from the axis leaves q 1 inside the contour; a point
  // beyond the contour counts as on it.
  const double x = std::max(value - toAxis, 0.0);
  // The height returned is dropped; the call only refreshes the stored section radius. The
  // element's z comes from the local section.
  BallGrooveDepthFilled(x);
  element->z = CornerGrooveDepth(x, toAxis, value);
  return 1;
}

int SetRingDepthsFromChains(int second, BCnt* chains, BCnt* rings) {
  if (!chains) return 0;
  build_quad_index(chains);
  int first = 1, result = 1;
  for (BCnt* c = rings; c && result; c = c->next)
    for (BCntElement* e = c->first; e && result; e = e->next) {
      result = SetPointDepthFromChains(first, second, chains, e);
      first = 0;
    }
  // The index points into the caller's chains, so it is dropped before they can be freed.
  quad_index() = QuadIndex{};
  return result;
}

int ChainQuadMisses() { return search().misses; }

double ChainQuadPairsPerSearch() {
  const ChainSearch& s = search();
  return s.points ? static_cast<double>(s.pairs) / s.points : 0;
}

// Sends each contour to the open path with depths by the chosen rule: 0 the stored section, 1 the
// section derived from the filling, 2 the corner section from the distance to the auxiliary point.
// Contours that start where the last one ended, within the tolerance, follow on without a link
// move. The elements' kinds in the caller's list become 4.
void WriteConeEngravingContours(BCnt* list, int depthRule) {
  const double top = pass_tool_geometry().top, t = tol();
  auto depth = [&](const BCntElement* e) {
    switch (depthRule) {
      case 0: return BallGrooveDepth(e->radius);
      case 1: return BallGrooveDepthFilled(e->radius);
      case 2: return CornerGrooveDepth(dist(e->x, e->y, e->param, e->paramIn), 0, 0);
      default: return 0.0;
    }
  };
  bool started = false;
  double lx = 0, ly = 0;
  for (BCnt* c = list; c; c = c->next) {
    BCntElement* s = c->first;
    if (!s) continue;
    if (!started) PathAddM6(s->x, s->y, top);
    else if (std::fabs(s->x - lx) + std::fabs(s->y - ly) > t) PathAddM9(s->x, s->y, top);
    started = true;
    PathAddXYZ(s->x, s->y, depth(s), 0);
    for (BCntElement* e = s; e; e = e->next) {
      e->kind = 4;
      PathAddXYZ(e->x, e->y, depth(e), 4);
    }
    const BCntElement* last = LastElement(s);
    lx = last->x, ly = last->y;
  }
}

// ---- The engraving ----

namespace {

// One engraving run. Run cleans the contours and splits them into regions; Region builds the cells
// of one region and gets its axis chains, plans the groove, and appends the linked rings, the
// centre pass and the corner passes to the output in that order. All of them work on the shared
// mill_core() and the builder's list, so regions are handled one after another.
class BallRun {
 public:
  BallRun(int closed, int order, int outC, int type, BCnt** out)
      : order_(order), type_(type), out_(out) {
    o_.closed = closed, o_.outC = outC;
    // A negative value asks for reversed contours; the steps after this see plain closed contours.
    if (o_.closed < 0) o_.closed = 1, reverse_ = true;
  }
  int Run(BCnt** contours);

 private:
  Stop Region(BCntRegion* region);
  Stop Rings(BCnt* list, const BallGroove& g, BCnt** rings, double* lastR);
  void CentrePass(BCnt* list, const BallGroove& g);
  void CornerPasses(BCnt* list, BCnt** corners, double lastR);

  LayerOptions o_;
  int order_, type_;
  BCnt** out_;
  bool reverse_ = false;
  double tol_ = tol();
};

int BallRun::Run(BCnt** contours) {
  MillCore& m = mill_core();
  EngineToleranceScope tolerances(tol_ * 0.01, tol_);
  // From here on the run owns the contours, so a failure frees them and leaves the caller none.
  if (RemoveContourLoops(contours)) {
    FreeBCntList(contours);
    return 0;
  }
  FilterBCntList(contours, 0, 0, 0, tol_);
  BCntRegion* regions = nullptr;
  int depth = -1;
  if (BuildBCntRegions(contours, &depth, &regions)) {
    FreeBCntList(contours);
    FreeBCntRegions(&regions);
    return 0;
  }
  search().misses = 0, search().points = search().pairs = 0;
  Stop st = Stop::none;
  for (BCntRegion* r = regions; r && st == Stop::none; r = r->next) st = Region(r);
  if (search().misses) plat::report(0, std::to_string(search().misses) + " groove points in no chain quad");
  BCnt* all = nullptr;
  FlattenRegions(&regions, &all);
  release_run(&all, false);
  m.contourCount = m.elementCount = 0;
  return Finished(st);
}

Stop BallRun::Region(BCntRegion* region) {
  MillCore& m = mill_core();
  BCnt* list = region->outer;
  if (!list) return Stop::none;
  // The outer contour and its islands form one list while the cells are built, since each bounds
  // the cells of the others. The link is undone at the end of the region.
  list->next = region->islands;
  install(list);
  NumberBCntList(list);
  UpdateBCntListBoxes(list);
  list = orient_and_nest(list, o_, reverse_);
  BeginPassLayer();
  Stop st = Stop::none;
  {
    DisplayLock2D display;
    FreeBCntList(&m.rimRing);
    m.radius = kCellRadius;
    m.baseReach = kCellRadius * reach_factor();
    m.maxCellRadius = 0;
    if (o_.closed) unlink_first_layer(list, m.baseReach, kCellRadius);
    // The build returns 0 both for Esc and for lack of memory; the flag tells the two apart for
    // the final result.
    if (!BuildMillCoreCells(0)) st = cell_state().allocFailed ? Stop::failed : Stop::stopped;
  }
  BCnt* corners = nullptr;
  if (st == Stop::none) {
    install(list);
    m.maxCellRadius = std::max(m.maxCellRadius, LargestCellDistance(list));
    // The builder lets go of the contours so that the axis chains collect in a list of their own;
    // the contours are installed again afterwards.
    DetachBCntBuilder();
    SetAxisBuilderMode(1);
    TraceAxisChains(list, 0);
    BCnt* chains = TakeBCntBuilderList();
    MarkAxisTips(chains, kTipCosine);
    SetAxisBuilderMode(0);
    RedrawDetail();
    DrawBCntList2D(kChainColour, chains);
    corners = AdjustCornerRadii(chains);
    FreeBCntList(&chains);
    install(list);
    SetEngineTolerances(tol_, tol_ * 5);
    // Needs the widest distance measured above: the first ring starts half a step short of it.
    const BallGroove g = PlanBallGroove(m.maxCellRadius, type_);
    BCnt* rings = nullptr;
    double lastR = g.wr;
    st = Rings(list, g, &rings, &lastR);
    if (st == Stop::none) {
      if (type_ == 2) {
        ClearBCntListCumulative(list);
        // Replaces the single height of each ring by one per point, as the groove's section
        // changes along the axis.
        SetRingDepthsFromChains(0, corners, rings);
      }
      RenumberBCntIds(rings);
      SetEngineTolerances(tol_ * 0.05, tol_ * 0.1);
      BCnt* path = nullptr;
      LinkPasses3D(1.9 * lastR, order_ == 0 ? 1 : 0, 0.0, m.transZ, &rings, &path);
      if (path) ReplaceElementKind(path, 1, 4);
      AppendBCntChain(out_, &path);
      PathPointsFree(&path);
      if (type_ != 2 && m.cornerMode == 0) CentrePass(list, g);
      if (m.cornerDoCorners && m.cornerMode == 0) CornerPasses(list, &corners, lastR);
    }
    FreeBCntList(&rings);
  }
  FreeBCntList(&corners);
  install(list);
  FreeMillCoreCells();
  FreeLinkMatrix(&m.linkMatrix);
  FreeOrientationArray(&m.orientations);
  // The islands go back to their region.
  region->outer = list;
  region->islands = list->next;
  list->next = nullptr;
  DetachBCntBuilder();
  return st;
}

// Traces the offsets from the widest place outwards to the contour, numbering levels down to 1.
// With first = 4.5, wr = 0.8 and a step of 1 the radii are 4.5, 3.5, 2.5, 1.5 and 0.8, levels 5 to
// 1: the last radius would be 0.5 but is held at wr. lastR returns the radius of the last ring
// traced.
Stop BallRun::Rings(BCnt* list, const BallGroove& g, BCnt** rings, double* lastR) {
  MillCore& m = mill_core();
  const double s = std::fabs(m.clearStep);
  // A spacing that never moves the ring inwards gives the innermost ring only.
  double R = s > tol_ ? g.first : g.wr;
  int n = g.levels;
  for (;;) {
    if (zor_esc_hit()) return Stop::stopped;
    R = std::max(std::max(R, g.wr), g.low);
    install(list);
    // The radius comes before the capping, and the capping before the tracing, because the trace
    // follows the pieces that lie on the cap.
    m.radius = R;
    CapCellsAtRadius();
    m.traceLimited = -1;
    bool stopped = false;
    BCnt* traced = trace(list, nullptr, &stopped);
    if (stopped) return Stop::stopped;
    const double z = BallRingDepth(R, g.w0);
    // Type 2 keeps every ring, as its depths are set later from the chains. Mode 0 drops rings
    // that would not go below the surface; the other modes also keep those at surface height.
    const bool cut = type_ == 2 || (m.cornerMode == 0 ? z < 0 : z < tol_);
    if (cut && traced) {
      SetBCntListZ(traced, z, R);
      AddLevelRings(rings, traced, n);
    } else {
      FreeBCntList(&traced);
    }
    *lastR = R;
    if (g.wr + tol_ > R || g.low + tol_ > R || s <= tol_) break;
    R -= s;
    if (R < tol_) break;
    --n;
  }
  return Stop::none;
}

// Writes the medial axis of the cells capped at wr as plain passes without the overlap test. If no
// path can be opened the pass is left out and the run goes on.
void BallRun::CentrePass(BCnt* list, const BallGroove& g) {
  MillCore& m = mill_core();
  install(list);
  m.radius = g.wr;
  CapCellsAtRadius();
  BCnt* path = nullptr;
  if (PathPointsBegin(&path)) return;
  DetachBCntBuilder();
  WriteVCarvePasses(list, m.outer);
  BCnt* chains = TakeBCntBuilderList();
  install(list);
  WriteVCarveContours(chains, 0, m.elementCount);
  FreeBCntList(&chains);
  AppendBCntChain(out_, &path);
  PathPointsFree(&path);
}

void BallRun::CornerPasses(BCnt* list, BCnt** corners, double lastR) {
  BCnt* path = nullptr;
  if (PathPointsBegin(&path)) return;
  if (type_ == 2) {
    // The chains serve both as the groove's description and as the points to be set: each element
    // gets the depth at its axis point, which WriteFootPointContours then writes where it lies at
    // least lastR from the element's own point.
    SetRingDepthsFromChains(1, *corners, *corners);
    WriteFootPointContours(*corners, lastR);
  } else {
    WriteConeEngravingContours(*corners, type_);
  }
  (void)list;
  FreeBCntList(corners);
  AppendBCntChain(out_, &path);
  PathPointsFree(&path);
}

}  // namespace

// Takes over the contours whether the run succeeds or not; the passes are added to the end of
// *out.
int EngraveBallContours(int closed, int order, int outC, int type, BCnt** contours, BCnt** out) {
  BallRun run(closed, order, outC, type, out);
  return run.Run(contours);
}

}  // namespace zor2d
