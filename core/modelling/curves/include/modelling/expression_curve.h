#pragma once
// A curve from three expressions of the parameter t, one per coordinate,
// evaluated from a first to a last value of t by a step and approximated
// within the tolerance. The dialog comes back after every curve with the
// values last used (kept for the run of the program), until Cancel.
#include <vector>

#include "model/entity_data.h"

namespace zor::modelling {

struct ExpressionCurveSettings {
  double first = 0.0, last = 1.0, step = 0.1;
  char x[256] = "t";
  char y[256] = "t^4-t^3+t^2-t";
  char z[256] = "0";
};

// The settings the command offers (the last ones used).
ExpressionCurveSettings& expression_curve_settings();

// The points (x(t), y(t), z(t)) for t = first, first + step, ... up to
// the last value (a sum that passes it by rounding only still counts),
// up to the first value where an expression cannot be evaluated.
std::vector<Point3d> expression_curve_points(const ExpressionCurveSettings& s);

}  // namespace zor::modelling

extern "C" {

// Command 40044: curves from expressions until the dialog is cancelled;
// always 0 (the repetition is the dialog's own).
int ExpressionCurve();

}  // extern "C"
