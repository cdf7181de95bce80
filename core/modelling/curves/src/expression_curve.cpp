// The curve from parametric expressions (command 40044).
#include "modelling/expression_curve.h"

#include <new>

#include "base/entry_table.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "modelling/curve_results.h"
#include "utils/calculator.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr double kMachineEpsilon = 2.220446049250313e-16;

// The calculator reads t as the parameter only while the points are
// evaluated: every way out switches the mode off again.
class ParameterModeScope {
 public:
  ParameterModeScope() { SetTestCurveOption(1); }
  ~ParameterModeScope() { SetTestCurveOption(0); }
  ParameterModeScope(const ParameterModeScope&) = delete;
  ParameterModeScope& operator=(const ParameterModeScope&) = delete;
};

bool in_range(double t, const ExpressionCurveSettings& s) {
  return (s.step <= 0 || t <= s.last + kMachineEpsilon) && (s.step >= 0 || t >= s.last - kMachineEpsilon);
}

int ask(ExpressionCurveSettings& s) {
  auto dialog = zor::shell::entry<int(double*, double*, double*, char*, char*, char*)>("FunctParamDialog");
  if (!dialog) return zor::shell::command_unavailable("FunctParamDialog");
  return dialog(&s.first, &s.last, &s.step, s.x, s.y, s.z);
}

}  // namespace

namespace zor::modelling {

ExpressionCurveSettings& expression_curve_settings() {
  static ExpressionCurveSettings settings;
  return settings;
}

std::vector<Point3d> expression_curve_points(const ExpressionCurveSettings& s) {
  std::vector<Point3d> points;
  // The dialog refuses a step of no length; a step that cannot move t
  // would never end.
  if (s.step == 0) return points;
  const ParameterModeScope mode;
  for (double t = s.first; in_range(t, s); t += s.step) {
    SetTestCurveRange(t);
    Point3d p;
    if (!EvalExpression(s.x, &p.x) || !EvalExpression(s.y, &p.y) || !EvalExpression(s.z, &p.z)) break;
    points.push_back(p);
    if (t + s.step == t) break;
  }
  return points;
}

}  // namespace zor::modelling

extern "C" {

int ExpressionCurve() {
  ExpressionCurveSettings& s = expression_curve_settings();
  while (ask(s) == 1) {
    std::vector<Point3d> points;
    try {
      points = expression_curve_points(s);
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
      return 0;
    }
    // Fewer than two points make no curve; the dialog comes back. A failed
    // approximation ends the command.
    if (points.size() >= 2 && !commit_walked_curve(points, CurveFinish::Approximated)) return 0;
  }
  return 0;
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("ExpressionCurve", reinterpret_cast<void*>(&ExpressionCurve)), true);
}  // namespace
