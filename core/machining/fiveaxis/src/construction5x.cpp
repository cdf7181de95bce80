// The tilt-law graphs of case 10 and the tool-vector lines of case 6.
#include "fiveaxis/construction5x.h"

#include <cmath>

#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/contour5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "model/curve_convert.h"
#include "model/entity_ops.h"
#include "model/point_projection.h"
#include "model/smooth_spline.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/undo.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

constexpr double kMarker = 10, kMarkerHalf = 3.5, kMarkerSide = 7;

Point3d unit_or(Point3d v, Point3d fallback) { return vec3_normalize(&v) > 0 ? v : fallback; }

// A smooth spline exactly through the points, committed; false when it
// cannot be made.
bool commit_graph(const std::vector<Point3d>& points) {
  // Too few points for a curve counts as success with nothing drawn.
  if (points.size() < 2) return true;
  Obj3D* chain = Obj3D_PolylineFromPoints(&points[0].x, int(points.size()));
  Obj3D* spline = chain ? Obj3D_PolylineToSpline(chain) : nullptr;
  // The chain is only a step towards the spline and is deleted whether or not the conversion
  // worked.
  if (chain) Obj3D_Delete(chain);
  if (!spline) return false;
  bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(spline));
  Undo_CommitEntity(spline, 0);
  return true;
}

bool commit_line(Point3d a, Point3d b) {
  const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
  Obj3D* line = Obj3D_CreateLine(p, q);
  if (!line) return false;
  Undo_CommitEntity(line, 0);
  return true;
}

}  // namespace

// Each line gives one entry: the guide fraction of its first point and its unit direction. A guide
// that cannot be sampled yields empty graphs, which commit_case10_graphs accepts as nothing to
// draw.
TiltGraphs case10_graphs(Obj3D* guide, const std::vector<AxisLine5x>& lines) {
  CurveSamples5x g;
  if (!g.sample(guide, 0)) return {};
  std::vector<AxisAtPosition> entries;
  for (const AxisLine5x& l : lines) entries.push_back({g.fraction_of(l.first), unit_or(l.last - l.first, {0, 0, 1})});
  if (g.closed && !entries.empty()) {
    // The graphs close round the guide: its end takes the first position's direction.
    const AxisAtPosition* first = &entries.front();
    // Lines come in pick order, so the smallest fraction has to be searched for: with entries at
    // 0.4 and 0.1, the direction at 0.1 is repeated at 1.0.
    for (const AxisAtPosition& e : entries)
      if (e.s < first->s) first = &e;
    // The new entry is built before the vector can grow, so first still points at valid memory
    // when it is read.
    entries.push_back({1.0, first->d});
  }
  return tilt_law_graphs(entries);
}

bool commit_case10_graphs(const TiltGraphs& g) {
  if (g.first.empty()) return true;
  if (!commit_graph(g.first) || !commit_graph(g.second)) return false;
  const double a1 = g.first.back().y, a2 = g.second.back().y;
  // Marks tell the graphs apart at x = 100: the second gets an upright with a bar across its top,
  // the first an upright with a foot to the right.
  return commit_line({100, a2, 0}, {100, a2 + kMarker, 0}) &&
         commit_line({100 - kMarkerHalf, a2 + kMarker, 0}, {100 + kMarkerHalf, a2 + kMarker, 0}) &&
         commit_line({100, a1, 0}, {100, a1 + kMarker, 0}) && commit_line({100, a1, 0}, {100 + kMarkerSide, a1, 0});
}

// The order defines the choice number. It must be the same when the user is asked and when
// convec_lines builds each line.
std::vector<Point3d> convec_candidates(const SurfaceData* s, double u, double v, const Point3d& T, const Point3d& N,
                                       bool surface_directions) {
  if (!surface_directions) return {N, unit_or(vec3_cross(T, N), N), unit_or(vec3_cross(N, T), N)};
  // These defaults survive when the surface derivative has no length.
  Point3d su{1, 0, 0}, sv{0, 1, 0};
  frame_direction(s, u, v, 10, su);
  frame_direction(s, u, v, 20, sv);
  return {N, su, -1.0 * su, sv, -1.0 * sv};
}

// The user is asked once, at p1; the chosen travel and base number then apply to every line. On
// failure out may hold part of the lines, so it is only meaningful with kDone5x.
int convec_lines(const ConvecInput5x& in, const ConvecParams5x& p, const ConvecChoices& ask,
                 std::vector<std::pair<Point3d, Point3d>>& out) {
  out.clear();
  if (!in.surface || !in.curve || !ask.travel || !ask.base) return kNoPoints5x;
  CurveSamples5x c;
  if (!c.sample(in.curve, 0)) return kNoPoints5x;
  const double side = in.side < 0 ? -1.0 : 1.0;
  // Shared with the frame lambda, which stores the foot here; convec_candidates needs it, so frame
  // has to run first.
  double u = 0, v = 0;
  // The frame at the fraction t: point, tangent along travel, normal.
  auto frame = [&](double t, Point3d& C, Point3d& T, Point3d& N) {
    C = c.point_at(t);
    T = c.tangent_at(t);
    const double P[3] = {C.x, C.y, C.z};
    double S[3], n[3] = {0, 0, 0};
    if (ProjectPointToSurface(in.surface, P, &u, &v, kStartNearest) != kProjFound) return false;
    SurfaceNormalEval(in.surface, u, v, S, n);
    N = side * Point3d{n[0], n[1], n[2]};
    return vec3_normalize(&N) > 0;
  };
  const double t1 = c.fraction_of(in.p1);
  Point3d C, T, N;
  if (!frame(t1, C, T, N)) return kNoPoints5x;
  const int travel = ask.travel(C, T);
  if (travel == 0) return kEsc5x;
  const int choice = ask.base(C, convec_candidates(in.surface, u, v, travel * T, N, p.surface_directions));
  if (choice < 1) return kEsc5x;
  auto line_at = [&](double t, double a, double b) {
    if (!frame(t, C, T, N)) return false;
    T = travel * T;
    const std::vector<Point3d> dirs = convec_candidates(in.surface, u, v, T, N, p.surface_directions);
    if (choice > int(dirs.size())) return false;
    Point3d d = p.length * dirs[choice - 1];
    // The a tilt about the travel direction comes first, then the b tilt about the axis across it.
    // Reversing travel reverses both axes.
    d = rotated(d, T, a);
    d = rotated(d, vec3_cross(N, T), b);
    out.push_back({C, C + d});
    return true;
  };
  if (!in.has_p2 || p.lines <= 1) return line_at(t1, p.a1, p.b1) ? kDone5x : kNoPoints5x;
  const double t2 = c.fraction_of(in.p2);
  // On a closed curve, coinciding points mean one full loop. Otherwise the span keeps its sign, so
  // lines may run from p1 back to a smaller fraction.
  const double span = c.closed && std::fabs(t2 - t1) < 1e-12 ? 1.0 : t2 - t1;
  const int n = p.lines;
  for (int i = 0; i < n; ++i) {
    if (c.closed && i == n - 1) break;  // a full loop would repeat its first line
    double t = t1 + i * span / (n - 1);
    // A loop that starts inside the curve passes its seam: from 0.7 with 5 lines, i = 2 gives 1.2
    // and so 0.2. The angle fraction f is not wrapped.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    const double f = double(i) / (n - 1);
    if (!line_at(t, p.a1 + f * (p.a2 - p.a1), p.b1 + f * (p.b2 - p.b1))) return kNoPoints5x;
  }
  return kDone5x;
}

}  // namespace zor::fiveaxis
