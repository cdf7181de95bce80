#pragma once
// What the closest-point and projection searches share: "nothing found
// yet", the margin by which a candidate must beat the best, and the raised
// tolerance several of them work under.
#include <algorithm>
#include <limits>

#include "model/eval_services.h"

namespace zor::model {

inline constexpr double kNoneYet = std::numeric_limits<double>::max();
// A sample or iterate replaces the best only when nearer by more than this.
inline constexpr double kImprovement = 1e-13;

// A global tolerance below 1e-5 reads 1e-5 for the length of the scope.
class RaisedTolerance {
 public:
  RaisedTolerance() : scope_(std::max(global_tolerance(), 1e-5)) {}

 private:
  ToleranceScope scope_;
};

}  // namespace zor::model
