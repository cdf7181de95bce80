#pragma once
// What the closest-point and projection searches share: "nothing found
// yet", the margin by which a candidate must beat the best, the raised
// tolerance several of them work under, squared distances and the span
// window of a spline search.
#include <algorithm>
#include <limits>

#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/vec3.h"

namespace zor::model {

inline constexpr double kNoneYet = std::numeric_limits<double>::max();
// A sample or iterate replaces the best only when nearer by more than this.
inline constexpr double kImprovement = 1e-13;

inline double dist2(Point3d a, Point3d b) { return vec3_dot(a - b, a - b); }

// A window of span parameters sorted and clipped to [0, span count].
inline void sort_and_clip(double w0, double w1, const CurveRecord* c, double* lo, double* hi) {
  const double k = span_count(c);
  *lo = std::clamp(std::min(w0, w1), 0.0, k);
  *hi = std::clamp(std::max(w0, w1), 0.0, k);
}

// A global tolerance below 1e-5 reads 1e-5 for the length of the scope.
class RaisedTolerance {
 public:
  RaisedTolerance() : scope_(std::max(global_tolerance(), 1e-5)) {}

 private:
  ToleranceScope scope_;
};

}  // namespace zor::model
