// Intermediate curves between two curves (case 4 of the 5-axis menu).
#include "fiveaxis/middle5x.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/shell_state.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/dialogs5x.h"
#include "model/curve_convert.h"
#include "model/entity_ops.h"
#include "model/point_projection.h"
#include "model/smooth_spline.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/curve_approximation.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;

double tolerance() {
  double t = 0;
  ZorGetTolerance(&t);
  return t;
}

// The fraction of a picked point on a curve; a closed curve's start
// counts as its end when it closes a segment.
double position(const CurveSamples5x& c, const Point3d& p, bool segment_end) {
  const double f = c.fraction_of(p);
  if (segment_end && c.closed && model::len(p - c.points.front()) < tolerance()) return 1.0;
  return f;
}

// Both curves share one count, taken from the longer stretch, so their points pair off one to one.
// Lengths 10 and 42 with step 5 give ceil(8.4) = 9; 10 and 12 give 3.
int segment_count(double l1, double l2, double step) {
  const double n = std::ceil(std::max(l1, l2) / step);
  return int(std::clamp(std::isfinite(n) ? n : 3.0, 3.0, 1e6));
}

// A spline through the points, smoothed or approximated as asked; null
// when it cannot be made.
Obj3D* spline_through(const std::vector<Point3d>& points, const MiddleParams5x& p) {
  // Reads the vector as one run of doubles, so it needs at least one point, and a Point3d must be
  // exactly three doubles.
  Obj3D* polyline = Obj3D_PolylineFromPoints(&points[0].x, int(points.size()));
  if (!polyline) return nullptr;
  Obj3D* spline = Obj3D_PolylineToSpline(polyline);
  Obj3D_Delete(polyline);
  if (!spline) return nullptr;
  if (p.smooth) bezier_spline_through_points({0, 0, 0}, {0, 0, 0}, CurveOf(spline));
  if (p.approximate) {
    // When the approximation fails, the spline from before is kept rather than the curve being
    // lost.
    if (Obj3D* a = ApproximateCurve(spline)) {
      Obj3D_Delete(spline);
      spline = a;
    }
  }
  return spline;
}

bool is_line(Obj3D* e) { return e && (e->type & kTypeBits) == kTypeLine; }

}  // namespace

// Gives 0 when the points can be used, else the number of the message to show. The count must be
// even because each pair takes one point on either curve; no points at all is allowed.
int sync_points_message(std::size_t count) {
  if (count > size_t(kMaxSyncPoints5x)) return kMessageTooManySync;
  return count % 2 ? kMessageOddSync : 0;
}

std::vector<MiddleSegment5x> middle_segments(const MiddleInput5x& in, double step, int* result) {
  *result = kDone5x;
  CurveSamples5x c1, c2;
  if (!c1.sample(in.first, step) || !c2.sample(in.second, step)) {
    *result = kZeroLength5x;
    return {};
  }
  std::vector<double> s1 = {0}, s2 = {0};
  for (size_t k = 0; k + 1 < in.sync.size(); k += 2) {
    s1.push_back(position(c1, in.sync[k], true));
    s2.push_back(position(c2, in.sync[k + 1], true));
  }
  s1.push_back(1), s2.push_back(1);
  const double eps = tolerance();
  std::vector<MiddleSegment5x> out;
  for (size_t k = 0; k + 1 < s1.size(); ++k) {
    const double a1 = s1[k], b1 = s1[k + 1], a2 = s2[k], b2 = s2[k + 1];
    const double l1 = std::fabs(b1 - a1) * c1.length, l2 = std::fabs(b2 - a2) * c2.length;
    // Both stretches must be short. If only one is, the segment stays and joins one point to a
    // whole stretch of the other curve.
    if (l1 < eps && l2 < eps) continue;  // the pair sits on a curve's end
    out.push_back({a1, b1, a2, b2, segment_count(l1, l2, step)});
  }
  return out;
}

// Pairs points along both curves once, then blends those pairs for each new curve. Curves
// committed before Esc or a failure stay in the model, and made lists them too.
int middle_5x_curves(const MiddleInput5x& in, const MiddleParams5x& p, std::vector<Obj3D*>* made) {
  if (!in.first || !in.second) return kNoPoints5x;
  if (!(p.step > 0) || p.curves < 1) return kNoPoints5x;
  int result = kDone5x;
  const std::vector<MiddleSegment5x> segments = middle_segments(in, p.step, &result);
  if (result != kDone5x) return result;
  CurveSamples5x c1, c2;
  if (!c1.sample(in.first, p.step) || !c2.sample(in.second, p.step)) return kZeroLength5x;
  std::vector<std::pair<Point3d, Point3d>> pairs;
  for (size_t k = 0; k < segments.size(); ++k) {
    const MiddleSegment5x& s = segments[k];
    // Later segments start at 1 because their point 0 repeats the previous segment's end. Segments
    // of 3 and 4 spans give 4 + 4 = 8 pairs.
    for (int i = k == 0 ? 0 : 1; i <= s.n; ++i)
      pairs.push_back({c1.point_at(s.a1 + i * (s.b1 - s.a1) / s.n), c2.point_at(s.a2 + i * (s.b2 - s.a2) / s.n)});
  }
  if (pairs.empty()) return kNoPoints5x;
  // Each pair's feet on the surface, when the blend runs on one.
  std::vector<std::pair<Point3d, Point3d>> uv;
  if (in.surface) {
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    for (const auto& [a, b] : pairs) {
      const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
      ProjectPointToSurface(in.surface, pa, &u1, &v1, kStartNearest);
      ProjectPointToSurface(in.surface, pb, &u2, &v2, kStartNearest);
      // Parameters are stored as x and y with z = 0, so the point operators can blend them.
      // Blending in u and v and evaluating the surface there keeps the new points on it, which
      // blending in space would not.
      uv.push_back({{u1, v1, 0}, {u2, v2, 0}});
    }
  }
  // All curves of the run share one undo step; the call at the end drops it if nothing was
  // committed.
  Undo_NewStep();
  for (int k = 1; k <= p.curves && result == kDone5x; ++k) {
    if (zor_esc_hit()) {
      result = kEsc5x;
      break;
    }
    // Three curves give 0.25, 0.5 and 0.75; the two given curves themselves are not repeated.
    const double f = double(k) / (p.curves + 1);
    Obj3D* curve = nullptr;
    // Between two lines the blend is itself a line, so only the ends are used and the sync pairs
    // have no effect.
    if (!in.surface && is_line(in.first) && is_line(in.second)) {
      const Point3d S = c1.points.front() + f * (c2.points.front() - c1.points.front());
      const Point3d E = c1.points.back() + f * (c2.points.back() - c1.points.back());
      const double a[3] = {S.x, S.y, S.z}, b[3] = {E.x, E.y, E.z};
      curve = Obj3D_CreateLine(a, b);
    } else {
      std::vector<Point3d> chain;
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (!in.surface) {
          chain.push_back(pairs[i].first + f * (pairs[i].second - pairs[i].first));
          continue;
        }
        const Point3d w = uv[i].first + f * (uv[i].second - uv[i].first);
        double P[3];
        GeomQuery(in.surface, w.x, w.y, P, nullptr, nullptr, nullptr, nullptr, nullptr);
        chain.push_back({P[0], P[1], P[2]});
      }
      curve = spline_through(chain, p);
    }
    if (!curve) {
      result = kNoMemory5x;
      break;
    }
    Undo_CommitEntity(curve, 0);
    if (made) made->push_back(curve);
  }
  Undo_DropEmptyStep();
  return result;
}

}  // namespace zor::fiveaxis
