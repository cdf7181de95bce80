/*
 * Makes lines, arcs, circles, markers and splines from plain coordinates. The creators get their
 * points from create_point, hand them to new_element and release them if no element results. The
 * drawing variants pass the finished element to the session's hook, while the nodraw ones and the
 * ZorCre entries skip it. Lines and arcs with coinciding points are refused, and only the drawing
 * variants report that.
 */
#include "lib2d/create2d.h"

#include "lib2d/context2d.h"
#include <cmath>
#include <vector>

#include "lib2d/core_link.h"
#include "lib2d/settings2d.h"
#include "shell/command_handlers.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kCoincide = 708;
constexpr double kQuietTolerance = 1.1920928955078125e-06;  // 5 · 2^-22
constexpr double kCollinear = 1e-6;

// Compares each axis by itself: with a tolerance of 0.01, points 0.009 apart in both x and y
// coincide although their distance is about 0.0127. The comparison is strict, so at tolerance 0
// even equal points do not coincide.
bool coincide(double x1, double y1, double x2, double y2) {
  const double tol = get_Zor_epsilon_2d();
  return std::fabs(x2 - x1) < tol && std::fabs(y2 - y1) < tol;
}


// Passes a null element through, so creators can wrap their result without checking it. Without a
// hook the element is just returned.
Element2D* drawn(Element2D* e) {
  if (e && creation_draw_hooks2d().element) creation_draw_hooks2d().element(e);
  return e;
}

// Does not test for coinciding points; the callers do that first.
Element2D* make_line(double x1, double y1, double x2, double y2) {
  DetailPoint* a = create_point(x1, y1);
  DetailPoint* b = a ? create_point(x2, y2) : nullptr;
  Element2D* e = b ? new_element(kElemLine, nullptr, a, b) : nullptr;
  if (!e) {
    release_point(a);
    release_point(b);
  }
  return e;
}

bool arc_points_distinct(double x1, double y1, double xm, double ym, double x2, double y2) {
  return !coincide(x1, y1, xm, ym) && !coincide(xm, ym, x2, y2) && !coincide(x1, y1, x2, y2);
}

// The centre and radius are stored as given, not checked against the three points; only the radius
// loses its sign.
Element2D* make_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                    double r) {
  // The cross product is twice the area of the triangle of the three points. For (0,0), (5,0),
  // (10,0) it is 0 and a line results; with the middle at (5,1) its size is 10 and an arc is made.
  // Callers must therefore expect a kElemLine.
  if (std::fabs((xm - x1) * (y2 - y1) - (x2 - x1) * (ym - y1)) < kCollinear) return make_line(x1, y1, x2, y2);
  DetailPoint* a = create_point(x1, y1);
  DetailPoint* b = a ? create_point(x2, y2) : nullptr;
  ElementGeometry2D g{};
  g.arc = ArcData2D{xm, ym, cx, cy, std::fabs(r)};
  Element2D* e = b ? new_element(kElemArc, &g, a, b) : nullptr;
  if (!e) {
    release_point(a);
    release_point(b);
  }
  return e;
}

// One point serves as both ends and is created once, so a failure releases it once.
Element2D* make_point_element(int32_t type, double x, double y, const ElementGeometry2D* g) {
  DetailPoint* p = create_point(x, y);
  Element2D* e = p ? new_element(type, g, p, p) : nullptr;
  if (!e) release_point(p);
  return e;
}

}  // namespace

// At a tolerance of 1.19e-6 or less the refusal stays silent.
void report_coincide_points2d() {
  if (get_Zor_epsilon_2d() > kQuietTolerance) error_message2d(kCoincide);
}

CreationDrawHooks2D& creation_draw_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<CreationDrawHooks2D>();
}

Element2D* create_line(double x1, double y1, double x2, double y2) {
  if (coincide(x1, y1, x2, y2)) {
    report_coincide_points2d();
    return nullptr;
  }
  return drawn(make_line(x1, y1, x2, y2));
}

Element2D* create_line_nodraw(double x1, double y1, double x2, double y2) {
  return coincide(x1, y1, x2, y2) ? nullptr : make_line(x1, y1, x2, y2);
}

Element2D* create_arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                      double r) {
  if (!arc_points_distinct(x1, y1, xm, ym, x2, y2)) {
    report_coincide_points2d();
    return nullptr;
  }
  return drawn(make_arc(x1, y1, xm, ym, x2, y2, cx, cy, r));
}

Element2D* create_arc_nodraw(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                             double r) {
  if (!arc_points_distinct(x1, y1, xm, ym, x2, y2)) return nullptr;
  return make_arc(x1, y1, xm, ym, x2, y2, cx, cy, r);
}

Element2D* create_marker(double x, double y) { return drawn(create_marker_nodraw(x, y)); }
Element2D* create_marker_nodraw(double x, double y) { return make_point_element(kElemMarker, x, y, nullptr); }

Element2D* create_circle(double cx, double cy, double r) { return drawn(create_circle_nodraw(cx, cy, r)); }

Element2D* create_circle_nodraw(double cx, double cy, double r) {
  ElementGeometry2D g{};
  g.radius = r;
  return make_point_element(kElemCircle, cx, cy, &g);
}

// The points run node, handle, handle, node, so a count of 3k+1 fits. Seven points give nodes 0, 3
// and 6: node 3 has handles 2 and 4, the outer nodes one handle each, and the parameter runs from
// 0 to 2.
Element2D* create_spline_nodraw(int n, const double* xs, const double* ys) {
  if (n < 2 || !xs || !ys) return nullptr;
  auto at = [&](int i, double* p) {
    // An index outside the arrays reads as 0.
    p[0] = i >= 0 && i < n ? xs[i] : 0;
    p[1] = i >= 0 && i < n ? ys[i] : 0;
  };
  const int m = (n + 2) / 3;
  std::vector<SplineNode2D*> nodes;
  auto add = [&](int point, int in, int out) {
    double p[2], pin[2] = {0, 0}, pout[2] = {0, 0};
    at(point, p);
    if (in >= 0) at(in, pin);
    if (out >= 0) at(out, pout);
    // A handle that the first or last node lacks is passed as (0,0).
    SplineNode2D* k = new_bezier_node(p, pin, pout);
    if (k && !nodes.empty()) nodes.back()->next = k;
    nodes.push_back(k);
    return k != nullptr;
  };
  bool ok = add(0, -1, 1);
  for (int j = 3; ok && j + 1 < n; j += 3) ok = add(j, j - 1, j + 1);
  ok = ok && add(n - 1, n - 2, -1);
  DetailPoint* a = ok ? create_point(xs[0], ys[0]) : nullptr;
  DetailPoint* b = a ? create_point(xs[n - 1], ys[n - 1]) : nullptr;
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, double(m - 1), static_cast<int32_t>(nodes.size()), nodes.empty() ? nullptr : nodes[0]};
  Element2D* e = b ? new_element(kElemSpline, &g, a, b) : nullptr;
  if (!e) {
    release_point(a);
    release_point(b);
    // free_spline_nodes frees a whole chain. Cutting the links first makes each call free one
    // node; otherwise the second call would meet nodes already freed.
    for (SplineNode2D* k : nodes)
      if (k) k->next = nullptr;
    for (SplineNode2D* k : nodes) free_spline_nodes(k);
  }
  return e;
}

Element2D* create_spline_nodraw_entry(int n, const double* xs, const double* ys) {
  return create_spline_nodraw(n, xs, ys);
}

Element2D* create_bezier_spline(int n, const double* xs, const double* ys) {
  return drawn(create_spline_nodraw(n, xs, ys));
}

// Handles at the thirds make the curve straight: (0,0) to (9,3) gives (0,0), (3,1), (6,2), (9,3).
// The last point is taken as given, so it carries no rounding. Coinciding ends are not refused
// here.
Element2D* create_straight_spline(double x1, double y1, double x2, double y2) {
  const double dx = (x2 - x1) / 3, dy = (y2 - y1) / 3;
  const double xs[4] = {x1, x1 + dx, x1 + 2 * dx, x2}, ys[4] = {y1, y1 + dy, y1 + 2 * dy, y2};
  return drawn(create_spline_nodraw(4, xs, ys));
}

Element2D* ZorCreLin2D(double x1, double y1, double x2, double y2) { return create_line_nodraw(x1, y1, x2, y2); }

Element2D* ZorCreArc2D(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy,
                       double r) {
  return create_arc_nodraw(x1, y1, xm, ym, x2, y2, cx, cy, r);
}

Element2D* ZorCreMrk2D(double x, double y) { return create_marker_nodraw(x, y); }
Contour2D* ZorCreCont2D() { return new_contour(); }
int ZorAddElCont2D(Contour2D* c, Element2D* e) { return add_contour_element(c, e); }

// The table keeps bare addresses, so a caller must cast each back to the exact signature declared
// here; changing a parameter list breaks callers without a compile error. The names are the lookup
// keys. create_arc, create_marker and create_circle draw, the ZorCre entries do not.
void Zor2DRegisterCreationEntries() {
  ZorRegisterEntry("ZorCreLin2D", reinterpret_cast<void*>(&ZorCreLin2D));
  ZorRegisterEntry("create_arc", reinterpret_cast<void*>(&create_arc));
  ZorRegisterEntry("ZorCreArc2D", reinterpret_cast<void*>(&ZorCreArc2D));
  ZorRegisterEntry("create_marker", reinterpret_cast<void*>(&create_marker));
  ZorRegisterEntry("ZorCreMrk2D", reinterpret_cast<void*>(&ZorCreMrk2D));
  ZorRegisterEntry("ZorCreCont2D", reinterpret_cast<void*>(&ZorCreCont2D));
  ZorRegisterEntry("ZorAddElCont2D", reinterpret_cast<void*>(&ZorAddElCont2D));
  ZorRegisterEntry("create_circle", reinterpret_cast<void*>(&create_circle));
}
