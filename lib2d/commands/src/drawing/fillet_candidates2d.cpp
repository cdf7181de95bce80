// The corner arcs of a radius between two elements as a list, without
// asking: what the contour fillet chooses from. The start of every
// candidate lies on the caller's first element, the end on its second.
#include <cmath>

#include "drawing_steps2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/spline_tangents2d.h"

namespace {

using namespace zor2d::drawing;
using zor2d::ArcGeom2D;

ArcGeom2D arc_geom(const Element2D* e) {
  const ArcData2D& g = e->geom.arc;
  return {start_of(e), {g.inner_x, g.inner_y}, end_of(e), g.r, {g.cx, g.cy}};
}

void push_front(TangentCircles2D* out, const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c,
                double r, double p1 = 0, double p2 = 0) {
  TangentCircle2D k;
  k.p1 = s, k.p2 = m, k.p3 = e, k.c = c, k.r = std::fabs(r), k.param1 = p1, k.param2 = p2;
  out->insert(out->begin(), k);
}

void line_line_list(const Element2D* a, const Element2D* b, double r, TangentCircles2D* out) {
  const Point2D la[2][2] = {{start_of(a), end_of(a)}, {end_of(a), start_of(a)}};
  const Point2D lb[2][2] = {{start_of(b), end_of(b)}, {end_of(b), start_of(b)}};
  for (const auto& pa : la)
    for (const auto& pb : lb) {
      zor2d::Fillet2D f;
      if (zor2d::fillet_line_line(pa[0], pa[1], pb[0], pb[1], r, &f) == 0) push_front(out, f.t1, f.m, f.t2, f.c, r);
    }
}

void arc_line_list(const Element2D* arc, const Element2D* line, double r, TangentCircles2D* out) {
  for (int v = 0; v < 4; ++v) {
    ArcGeom2D g = arc_geom(arc);
    Point2D l1 = start_of(line), l2 = end_of(line);
    if (v >= 2) std::swap(l1, l2);
    Point2D nc, nm;
    if (zor2d::arc_line_arc_tangent(l1, &l2, &g, r, v % 2 == 0 ? 1 : 2, &nc, &nm) == 0)
      push_front(out, g.e, nm, l2, nc, r);
  }
}

void arc_arc_list(const Element2D* a, const Element2D* b, double r, TangentCircles2D* out) {
  double sol[10][6];
  const int mask = zor2d::arcs_tangent_to_two_arcs(arc_geom(a), arc_geom(b), r, sol);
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

struct NodesOf {
  SplineData2D data{};
  SplineNode2D nodes[13]{};
  explicit NodesOf(const Element2D* e) {
    const Point2D s = start_of(e), t = end_of(e);
    const Point2D m = e->type == kElemArc ? Point2D{e->geom.arc.inner_x, e->geom.arc.inner_y}
                                          : Point2D{(s.x + t.x) / 2, (s.y + t.y) / 2};
    arc_to_bezier(s.x, s.y, m.x, m.y, t.x, t.y, &data, nodes);
  }
};

void spline_list(const Element2D* a, const Element2D* b, double r, const Point2D& ref, TangentCircles2D* out) {
  NodesOf na(a), nb(b);
  const SplineData2D* sa = a->type == kElemSpline ? &a->geom.spline : &na.data;
  const SplineData2D* sb = b->type == kElemSpline ? &b->geom.spline : &nb.data;
  SplineFillet2D f{};
  for (int restart = 1; next_spline_fillet(sa, sb, restart, ref.x, ref.y, r, &f); restart = 0) {
    const Point2D c{f.cx, f.cy}, t1{f.t1x, f.t1y}, t2{f.t2x, f.t2y};
    Point2D m;
    if (zor2d::arc_mid_point_by_centre(c, t1, t2, 1, &m)) continue;
    push_front(out, t1, m, t2, c, r, a->type == kElemSpline ? f.param1 : 0, b->type == kElemSpline ? f.param2 : 0);
  }
}

}  // namespace

int FilletCandidates2D(const Element2D* first, const Element2D* second, double radius, double ref_x, double ref_y,
                       TangentCircles2D* out) {
  out->clear();
  if (!first || !second || std::fabs(radius) < kEps) return 0;
  const Element2D *a = first, *b = second;
  auto rank = [](int t) { return t == kElemLine ? 1 : t == kElemArc ? 2 : t == kElemSpline ? 3 : 0; };
  const int ra = rank(a->type), rb = rank(b->type);
  if (ra == 0 || rb == 0) return 0;
  // (line or spline, arc) and (spline, line) are exchanged.
  const bool exchanged = ((ra == 1 || ra == 3) && rb == 2) || (ra == 3 && rb == 1);
  if (exchanged) std::swap(a, b);
  if (a->type == kElemLine && b->type == kElemLine) line_line_list(a, b, radius, out);
  else if (a->type == kElemArc && b->type == kElemLine) arc_line_list(a, b, radius, out);
  else if (a->type == kElemArc && b->type == kElemArc) arc_arc_list(a, b, radius, out);
  else spline_list(a, b, radius, {ref_x, ref_y}, out);
  if (exchanged)
    for (TangentCircle2D& k : *out) {
      std::swap(k.p1, k.p3);
      std::swap(k.param1, k.param2);
    }
  return static_cast<int>(out->size());
}
