// Tessellation of splines within a chord tolerance.
#include "model/curve_tessellate.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

// Walks a spline from parameter 0 to its end and hands each point to a sink, choosing steps from
// the local second derivative and then shortening them by a midpoint test. Steps stop at every
// span joint, so the joints are always among the points. The polyline functions use a chain as the
// sink and convert it afterwards. A refusing sink or Esc ends the walk with 0, after some points
// may already have been delivered.
constexpr int kErrWrongType = 302;
constexpr int kMaxHalvings = 5;

int chain_sink(void* target, double x, double y, double z) {
  return Obj3D_ChainAddPoint(static_cast<Obj3D*>(target), x, y, z) ? 1 : 0;
}

}  // namespace

extern "C" {

int curve_tessellate(Obj3D* e, void* target, double tolerance, PointSink sink) {
  if (!e || !sink) return 0;
  const CurveRecord* c = (e->type & kTypeSpline) ? CurveOf(e) : nullptr;
  if (!c) {
    error_message(kErrWrongType);
    return 0;
  }
  tolerance = std::max(tolerance, kMinTolerance);
  const double n = span_count(c);
  double t = 0, b = 1;
  while (t <= n) {
    double p[3], d1[3], d2[3];
    curve_eval_d2(c, t, p, d1, d2);
    if (sink(target, p[0], p[1], p[2]) != 1) return 0;
    if (std::fabs(t - n) < kZeroLength) return 1;
    // A tolerance of 0.01 and a second derivative of length 6 give a step of 0.1. The floor of
    // 1e-5 avoids dividing by zero on straight stretches.
    const double h = std::min(1.0, std::sqrt(6 * tolerance / std::max(len(P3(d2)), 1e-5)));
    double candidate = t + h >= b - kZeroLength ? b : t + h;
    for (int halvings = 0; halvings < kMaxHalvings; ++halvings) {
      double q[3], m[3];
      curve_eval(c, candidate, q);
      const double middle = (t + candidate) / 2;
      curve_eval(c, middle, m);
      const Point3d chord_middle = 0.5 * (P3(p) + P3(q));
      if (len(P3(m) - chord_middle) <= tolerance) break;
      // The old middle becomes the new end. After five halvings the candidate is taken untested.
      candidate = middle;
    }
    if (std::fabs(candidate - b) <= kZeroLength || candidate > b) {
      candidate = b;
      b += 1;
    }
    // Landing exactly on n lets the end test above succeed after the last point.
    if (std::fabs(candidate - n) <= kZeroLength) candidate = n;
    if (esc_pressed()) return 0;
    t = candidate;
  }
  return 1;
}

Obj3D* Obj3D_ToPolylineTol(Obj3D* spline, double tolerance) {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  if (!curve_tessellate(spline, chain, tolerance, chain_sink)) return nullptr;
  Obj3D* poly = Obj3D_ChainToPolyline(chain);
  if (!poly) return nullptr;
  Obj3D_Delete(chain);
  Obj3D_UpdateExtent(poly);
  return poly;
}

Obj3D* Obj3D_ToPolylineDefTol(Obj3D* spline) { return Obj3D_ToPolylineTol(spline, global_tolerance()); }

}  // extern "C"
