// Points equally spaced by arc length along a curve.
#include "modelling/curve_equal_points.h"

#include <new>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/selection.h"
#include "model/vec3.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

// Turns a count n into n curve parameters from 0 to 1 whose points lie at equal arc-length steps,
// ends included. Splines are measured through their Bezier spans, other curves by summing chord
// lengths, and both results are divided by the number of spans or segments. The point version
// evaluates the curve at those parameters. A separate prompt loop asks for one point until it is
// confirmed or ended.
constexpr int kErrNoMemory = 201;
constexpr double kLengthTolerance = 0.02;

// Spans share end points, so s spans use 3s + 1 control points and span m starts at index 3m. The
// total length L must be summed first, because the spacing is derived from it.
void spline_params(const CurveRecord* c, int n, const std::vector<double>& x, const std::vector<double>& y,
                   const std::vector<double>& z, double* t) {
  const int s = (c->count - 1) / 3;
  double L = 0;
  for (int m = 0; m < s; ++m) L += bezier_advance_by_length(&x[3 * m], &y[3 * m], &z[3 * m], 0, 1, kLengthTolerance);
  bezier_param_at_length(x.data(), y.data(), z.data(), L, t, n, 0, s, kLengthTolerance);
  for (int i = 0; i < n; ++i) t[i] /= s;
}

void polyline_params(const CurveRecord* c, int n, double* t) {
  const int s = c->count - 1;
  std::vector<double> start(s + 1, 0.0);
  for (int j = 0; j < s; ++j) start[j + 1] = start[j] + len(c->points[j + 1] - c->points[j]);
  const double L = start[s];
  // Targets only grow with i, so j never moves back and one pass serves all points. With segment
  // lengths 1 and 3 and n = 3, the middle target is 2, which gives j = 1 and t = (1 + 1/3) / 2 =
  // 0.667.
  int j = 0;
  for (int i = 0; i < n; ++i) {
    const double target = i * L / (n - 1);
    while (j < s && start[j + 1] < target) ++j;
    if (j == s) {
      // Rounding left the target beyond the last segment.
      t[i] = (s - 1 + (target - start[s - 1]) / (start[s] - start[s - 1])) / s;
      continue;
    }
    const double seg = start[j + 1] - start[j];
    // Coincident points make a segment of zero length, which takes its start instead of dividing
    // by zero.
    t[i] = (j + (seg > 0 ? (target - start[j]) / seg : 0.0)) / s;
  }
}

}  // namespace

extern "C" {

int CurveEqualParams(Obj3D* curve, int n, double* t) {
  if (!curve || n < 2 || !t) return 0;
  // A point chain is measured as the polyline of its points.
  Obj3D* temp = ChainOf(curve) ? Obj3D_Copy(curve) : nullptr;
  const CurveRecord* c = CurveOf(temp ? temp : curve);
  int ok = 0;
  if (c && c->count >= 2) {
    try {
      std::vector<double> x(c->count), y(c->count), z(c->count);
      for (int i = 0; i < c->count; ++i) x[i] = c->points[i].x, y[i] = c->points[i].y, z[i] = c->points[i].z;
      if (((temp ? temp : curve)->type & kTypeBits) == kTypeSpline)
        spline_params(c, n, x, y, z, t);
      else
        polyline_params(c, n, t);
      ok = 1;
    } catch (const std::bad_alloc&) {
      error_message(kErrNoMemory);
    }
  }
  // The record c belongs to the copy, so the copy is deleted only after the parameters are
  // written.
  if (temp) Obj3D_Delete(temp);
  return ok;
}

int CurveEqualPoints(Obj3D* curve, int n, double* x, double* y, double* z) {
  if (n < 2) return 0;
  std::vector<double> t;
  try {
    t.resize(n);
  } catch (const std::bad_alloc&) {
    error_message(kErrNoMemory);
    return 0;
  }
  if (!CurveEqualParams(curve, n, t.data())) return 0;
  for (int i = 0; i < n; ++i) {
    double p[3];
    Obj3D_EvalPoint(curve, t[i], p, nullptr, nullptr);
    x[i] = p[0], y[i] = p[1], z[i] = p[2];
  }
  return 1;
}

int zor_get_knot_3d(int prompt, double* x, double* y, double* z) {
  for (;;) {
    double p[3];
    const int status = request_point(prompt, p);
    if (status < 1) return status;
    Obj3D* point = Obj3D_CreatePoint(p[0], p[1], p[2]);
    if (!point) return 0;
    const int answer = ConfirmEntity(point);
    // An answer of 0 deletes the point and asks again, a negative one deletes it and ends, and a
    // positive one keeps it.
    if (answer < 1) Obj3D_Delete(point);
    if (answer != 0) {
      if (answer == 1) *x = p[0], *y = p[1], *z = p[2];
      return answer;
    }
  }
}

}  // extern "C"
