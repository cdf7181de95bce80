// The corner arcs of a radius between two elements as a list, without
// asking: what the contour fillet chooses from. The start of every
// candidate lies on the caller's first element, the end on its second.
#include <cmath>

#include "drawing_steps2d.h"
#include "tangent_arc_steps2d.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/drawing_commands2d.h"

namespace {

using namespace zor2d::drawing;
using zor2d::ArcGeom2D;

void push_front(TangentCircles2D* out, const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c,
                double r, double p1 = 0, double p2 = 0) {
  TangentCircle2D k;
  k.p1 = s, k.p2 = m, k.p3 = e, k.c = c, k.r = std::fabs(r), k.param1 = p1, k.param2 = p2;
  out->insert(out->begin(), k);
}

void FilletListLineLine2D(const Element2D* a, const Element2D* b, double r, TangentCircles2D* out) {
  const Point2D la[2][2] = {{start_of(a), end_of(a)}, {end_of(a), start_of(a)}};
  const Point2D lb[2][2] = {{start_of(b), end_of(b)}, {end_of(b), start_of(b)}};
  for (const auto& pa : la)
    for (const auto& pb : lb) {
      zor2d::Fillet2D f;
      if (zor2d::fillet_line_line(pa[0], pa[1], pb[0], pb[1], r, &f) == 0) push_front(out, f.t1, f.m, f.t2, f.c, r);
    }
}

void FilletListArcLine2D(const Element2D* arc, const Element2D* line, double r, TangentCircles2D* out) {
  // Each element in both directions, each with both kinds of touch; an
  // arc found twice is listed once.
  for (int v = 0; v < 8; ++v) {
    ArcGeom2D g = arc_geom_of(arc);
    if (v >= 4) std::swap(g.s, g.e);
    Point2D l1 = start_of(line), l2 = end_of(line);
    if (v % 4 >= 2) std::swap(l1, l2);
    Point2D nc, nm;
    if (zor2d::arc_line_arc_tangent(l1, &l2, &g, r, v % 2 == 0 ? 1 : 2, &nc, &nm) != 0) continue;
    bool listed = false;
    for (const TangentCircle2D& k : *out)
      listed = listed || (std::hypot(k.p1.x - g.e.x, k.p1.y - g.e.y) < kEps && std::hypot(k.p3.x - l2.x, k.p3.y - l2.y) < kEps);
    if (!listed) push_front(out, g.e, nm, l2, nc, r);
  }
}

void FilletListArcArc2D(const Element2D* a, const Element2D* b, double r, TangentCircles2D* out) {
  double sol[10][6];
  const int mask = zor2d::arcs_tangent_to_two_arcs(arc_geom_of(a), arc_geom_of(b), r, sol);
  for (int i = 0; i < 10; ++i) {
    if (!(mask & (1 << i))) continue;
    Point2D t1{sol[i][0], sol[i][2]}, t2{sol[i][1], sol[i][3]};
    const Point2D c{sol[i][4], sol[i][5]};
    // The solver takes the larger arc first: the point on a goes first.
    if (std::fabs(std::hypot(t1.x - a->geom.arc.cx, t1.y - a->geom.arc.cy) - a->geom.arc.r) > 0.001) std::swap(t1, t2);
    Point2D m;
    if (zor2d::arc_mid_point_by_centre(c, t1, t2, 1, &m) == 0) push_front(out, t1, m, t2, c, r);
  }
}

void spline_list(const Element2D* a, const Element2D* b, double r, const Point2D& ref, TangentCircles2D* out) {
  each_spline_fillet(a, b, r, ref, [&](const SplineFilletArc2D& k) {
    push_front(out, k.t1, k.m, k.t2, k.c, r, k.param1, k.param2);
    return 0;
  });
}

}  // namespace

int FilletCandidates2D(Element2D* first, Element2D* second, double radius, double ref_x, double ref_y,
                       TangentCircles2D* out) {
  out->clear();
  if (!first || !second || std::fabs(radius) < kEps) return 0;
  const Element2D *a = first, *b = second;
  auto rank = [](int t) { return t == kElemLine ? 1 : t == kElemArc ? 2 : t == kElemSpline ? 3 : 0; };
  const int ra = rank(a->type), rb = rank(b->type);
  if (first->type == kElemCircle || second->type == kElemCircle) return 0;
  if (ra == 0 || rb == 0) {
    // A point: the arc is offered and made at once; the list stays empty.
    ConstructArcPair2D(first, second, radius, {ref_x, ref_y});
    return 0;
  }
  // (line or spline, arc) and (spline, line) are exchanged.
  const bool exchanged = ((ra == 1 || ra == 3) && rb == 2) || (ra == 3 && rb == 1);
  if (exchanged) std::swap(a, b);
  if (a->type == kElemLine && b->type == kElemLine) FilletListLineLine2D(a, b, radius, out);
  else if (a->type == kElemArc && b->type == kElemLine) FilletListArcLine2D(a, b, radius, out);
  else if (a->type == kElemArc && b->type == kElemArc) FilletListArcArc2D(a, b, radius, out);
  else spline_list(a, b, radius, {ref_x, ref_y}, out);
  if (exchanged)
    for (TangentCircle2D& k : *out) {
      std::swap(k.p1, k.p3);
      std::swap(k.param1, k.param2);
    }
  return static_cast<int>(out->size());
}
