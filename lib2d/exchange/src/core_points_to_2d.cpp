// 2D objects made from the core's 3D points on a work plane: markers, a
// line, a polyline contour or a Bezier spline, each with its twin made at
// once.
#include <algorithm>
#include <cmath>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/core_objects.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"

namespace {

constexpr double kTiny = 1.1920929e-7;

enum CorePointsType { kMarkers = 1, kLine = 2, kPolyline = 3, kBezier = 4 };

// The triple product a . (b x c), which is zero when the three vectors lie in one plane.
double det3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// P - origin = x X + y Y + z N, solved by Cramer's rule; a frame without
// volume gives the origin.
void plane_coordinates(const double p[3], double* x, double* y, double* z) {
  double n[3], ax[3], ay[3], o[3];
  get_plane_frame(n, ax, ay, o);
  // With axes along x, y and z and the origin at (1, 1, 0), the point (3, 4, 5) gives r = (2, 3,
  // 5), d = 1 and the result 2, 3, 5.
  const double r[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
  const double d = det3(ax, ay, n);
  if (std::fabs(d) < kTiny) {
    *x = *y = *z = 0;
    return;
  }
  *x = det3(r, ay, n) / d;
  *y = det3(ax, r, n) / d;
  *z = det3(ax, ay, r) / d;
}

// A lone element is converted at height 0, so the spline is wrapped in a contour of one member
// that carries the height. If that fails, the spline is converted by itself and lies in the plane.
void convert_contour_or_spline(Element2D* spline, double height, Obj3D* plane) {
  Contour2D* c = new_contour();
  if (c && add_contour_element(c, spline)) {
    c->height = height;
    zor2d::convert_contour_to_core(c, plane);
    return;
  }
  if (c) delete_contour(c);
  zor2d::convert_element_to_core(spline, plane);
}

// The temporary points as a Bezier control polygon of 3k + 1 points.
void make_bezier(int n, const double first[2], const double last[2], double height, Obj3D* plane) {
  SplineNode2D* nodes = TempPolygonToBezierNodes2D();
  if (!nodes) return;
  // 3k + 1 points make k + 1 nodes: 7 points give (7 + 2) / 3 = 3 nodes and parameters from 0 to
  // 2.
  const int m = (n + 2) / 3;
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, static_cast<double>(m - 1), m, nodes};
  Element2D* e = new_element(kElemSpline, &g, create_point(first[0], first[1]), create_point(last[0], last[1]));
  if (!e) {
    // Without an element nobody else holds the nodes, so they are freed here.
    free_spline_nodes(nodes);
    return;
  }
  convert_contour_or_spline(e, height, plane);
}

}  // namespace

// The plane frame has to be set before the loop, since plane_coordinates reads it back. The result
// is 1 even when the points made no object.
extern "C" int Create_2D_Object(void* detail, Obj3D* plane, int n, const double* points, int type) {
  auto* d = static_cast<Detail*>(detail);
  set_current_detail(d);
  reset_lookup_cursors();
  zor2d::take_core_plane_frame(plane, d);
  zor2d::begin_core_conversion(plane);
  double first[3] = {0, 0, 0}, last[3] = {0, 0, 0};
  for (int i = 0; points && i < n; ++i) {
    double* q = i == 0 ? first : last;
    plane_coordinates(points + 3 * i, &q[0], &q[1], &q[2]);
    // A single point counts as both first and last, so the line test below finds no length.
    if (i == 0) std::copy(first, first + 3, last);
    // Markers are made one by one in the loop. A line needs only its first and last point, and the
    // other types collect temporary points for use after the loop.
    if (type == kMarkers) {
      Element2D* e = new_element(kElemMarker, nullptr, create_point(q[0], q[1]), nullptr);
      if (e) zor2d::convert_element_to_core(e, plane);
    } else if (type != kLine) {
      AddTempPointQuiet2D(q[0], q[1]);
    }
  }
  const double tol = get_Zor_epsilon_2d();
  if (type == kLine && n >= 2 && (std::fabs(last[0] - first[0]) > tol || std::fabs(last[1] - first[1]) > tol)) {
    Element2D* e = new_element(kElemLine, nullptr, create_point(first[0], first[1]), create_point(last[0], last[1]));
    if (e) zor2d::convert_element_to_core(e, plane);
  } else if (type == kPolyline && n >= 2) {
    if (Contour2D* c = TempPolylineToContourQuiet2D()) {
      // A contour has one height, and the last point supplies it.
      c->height = last[2];
      zor2d::convert_contour_to_core(c, plane);
    }
  } else if (type == kBezier && n >= 4 && (n - 1) % 3 == 0) {
    make_bezier(n, first, last, last[2], plane);
  }
  // Freed for every type, so that leftover points do not join the next call's polyline or spline.
  FreeTempPointsQuiet2D();
  zor2d::end_core_conversion();
  return 1;
}
