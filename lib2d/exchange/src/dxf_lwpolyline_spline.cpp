// LWPOLYLINE (a contour of lines and bulge arcs) and SPLINE (a NURBS curve
// turned into a Bezier spline element). Their vertex, control point and
// knot lists grow as the groups come, within the reader's vertex bound,
// whatever counts the entity announces.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dxf_import_context.h"
#include "lib2d/nurbs_to_bezier.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// Takes the list's size before the new entry is added, so a list holds at most max_vertices
// entries: with a bound of 3 the fourth entry arrives with n = 3 and fail throws.
void check_count(DxfReader& r, size_t n) {
  if (static_cast<int64_t>(n) >= r.limits().max_vertices)
    r.fail(kDxfTooLarge, "больше " + std::to_string(r.limits().max_vertices) + " вершин");
}

}  // namespace

void DxfReadLwPolyline(DxfImport& im) {
  DxfReader& r = im.reader;
  std::vector<DxfVertex> v;
  double elevation = 0, n[3] = {0, 0, 0};
  int flags = 0, colour = -1;
  while (im.next_in("LWPOLYLINE") && r.code() != 0) {
    switch (r.code()) {
      case 8: im.take_layer(); break;
      case 10:
        check_count(r, v.size());
        v.emplace_back();
        v.back().x = r.number();
        break;
      case 20: if (!v.empty()) v.back().y = r.number(); break;
      case 42: if (!v.empty()) v.back().bulge = r.number(); break;
      case 38: elevation = r.number(); break;
      case 62: colour = im.mapped_colour(); break;
      case 70: flags = r.integer(); break;
      // The code picks the component of the normal: 210 / 10 - 21 = 0, 220 gives 1 and 230 gives
      // 2.
      case 210: case 220: case 230: n[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  if (!im.truncated.empty() || v.size() < 2) return;  // a cut-off entity makes nothing
  im.take_colour(colour, DxfImport::kContour | DxfImport::kSpline);
  r.SetDxfExtrusion(n[0], n[1], n[2]);
  // Group 38 may come after vertices, so the elevation is handed out only once the whole entity
  // has been read.
  for (DxfVertex& x : v) x.z = elevation;
  const DxfVertex& first = v.front();
  const DxfVertex& last = v.back();
  // A closing segment is added only when the ends lie apart; a ring that repeats its first vertex
  // is closed already. Four distinct corners with flag 1 give 3 + 1 segments, and the last wraps
  // round to v[0] in dxf_vertex_contour.
  const bool closing = (flags & 1) && std::fabs(last.x - first.x) + std::fabs(last.y - first.y) > get_Zor_epsilon_2d();
  dxf_vertex_contour(im, v, v.size() - 1 + (closing ? 1 : 0), im.colour.contour);
}

namespace {

struct SplineGroups {
  int degree = 3;
  std::vector<double> x, y, z, w, knots;
  utils::DxfSplineWeights weights;
  size_t weight_groups = 0;
};

void DxfNurbsToBezier(DxfImport& im, SplineGroups& s) {
  const int k = static_cast<int>(s.x.size());
  const int order = s.degree + 1;
  if (k < 2 || s.degree < 1 || order > kMaxNurbsOrder || k < order) return;
  if (!s.weights.resolve(s.x.size(), &s.w)) return;  // weights that fit no control points
  // A curve of k points needs k + order knots, so a cubic with 4 points needs 8. Surplus knots are
  // cut off below.
  if (static_cast<int>(s.knots.size()) < k + order) return;  // the knots do not span the curve
  s.knots.resize(static_cast<size_t>(k + order));
  for (size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return;  // knots must not fall
  for (double w : s.w)
    if (!(w > 0)) return;
  for (int i = 0; i < k; ++i) im.reader.DxfPlacePoint(s.x[i], s.y[i], s.z[i]);
  NurbsCurveInput& in = nurbs_curve_input();
  in.knots = s.knots;
  in.weights = s.w;
  in.x = s.x, in.y = s.y, in.z = s.z;
  in.order = order;
  in.count = k;
  // The curve runs from knot number degree to knot number k. For a cubic of 4 points over 0 0 0 0
  // 1 1 1 1 that is knots[3] = 0 to knots[4] = 1; an empty range makes nothing.
  in.u0 = s.knots[static_cast<size_t>(s.degree)];
  in.u1 = s.knots[static_cast<size_t>(k)];
  in.lastInterval = 0;
  in.rightSide = 1;
  if (!(in.u1 > in.u0)) return;
  double *bx = nullptr, *by = nullptr, *bz = nullptr;
  const int count = nurbs_to_bezier(&bx, &by, &bz, get_Zor_epsilon_2d());
  // The element is flat, so the z values are released at once, before the throw below can skip
  // this.
  std::free(bz);
  if (count < 0) throw std::bad_alloc();
  im.spline_taking(bx, by, count, im.colour.spline);
}

}  // namespace

void DxfReadSpline(DxfImport& im) {
  DxfReader& r = im.reader;
  SplineGroups s;
  int colour = -1;
  while (im.next_in("SPLINE") && r.code() != 0) {
    switch (r.code()) {
      case 8: im.take_layer(); break;
      case 10:
        check_count(r, s.x.size());
        s.x.push_back(r.number());
        s.y.push_back(0), s.z.push_back(0);
        s.weights.control_point();
        break;
      case 20: if (!s.y.empty()) s.y.back() = r.number(); break;
      case 30: if (!s.z.empty()) s.z.back() = r.number(); break;
      case 40:
        check_count(r, s.knots.size());
        s.knots.push_back(r.number());
        break;
      case 41:
        // Weight groups are counted on their own, so the bound also holds for an entity that has
        // weights but few points.
        check_count(r, s.weight_groups++);
        s.weights.weight(r.number());
        break;
      case 62: colour = im.mapped_colour(); break;
      case 71: s.degree = r.integer(); break;
      default: break;
    }
  }
  if (!im.truncated.empty()) return;
  im.take_colour(colour, DxfImport::kContour | DxfImport::kSpline);
  // The extrusion stays in the reader from one entity to the next, so an earlier one is cleared
  // before the control points are placed.
  r.extrusion = DxfExtrusion{};
  DxfNurbsToBezier(im, s);
}

}  // namespace zor2d
