// Text strokes into the text toolpath.
#include "lib2d/machining/engraving_strokes.h"
#include "lib2d/context2d.h"

#include <cmath>

#include "base/messages.h"
#include "lib2d/alloc2d.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/settings2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920928955078125e-07;  // 2^-23
constexpr int kNoMemory = 201;

void keep_last(double x, double y) {
  EngraveStrokeState& s = engrave_stroke_state();
  if (!s.keepLast) s.lastX = x, s.lastY = y;
}

// The arrays of one curve: the output of the approximation and the
// control polygon, from the 2D model's allocator so that a failure reaches
// its hook.
struct CurveArrays {
  double* px = nullptr;
  double* py = nullptr;
  double* radius = nullptr;
  double* cx = nullptr;
  double* cy = nullptr;
  int* codes = nullptr;
  double* x = nullptr;
  double* y = nullptr;
  explicit CurveArrays(int controls) {
    const size_t n = kCrlaprCapacity;
    if (!(px = static_cast<double*>(alloc2d(n * sizeof(double))))) return;
    if (!(py = static_cast<double*>(alloc2d(n * sizeof(double))))) return;
    if (!(radius = static_cast<double*>(alloc2d(n * sizeof(double))))) return;
    if (!(cx = static_cast<double*>(alloc2d(n * sizeof(double))))) return;
    if (!(cy = static_cast<double*>(alloc2d(n * sizeof(double))))) return;
    if (!(codes = static_cast<int*>(alloc2d(n * sizeof(int))))) return;
    if (controls > 0 && !(x = static_cast<double*>(alloc2d(controls * sizeof(double))))) return;
    if (controls > 0) y = static_cast<double*>(alloc2d(controls * sizeof(double)));
  }
  bool ok(bool ownControls) const {
    return px && py && radius && cx && cy && codes && (!ownControls || (x && y));
  }
  ~CurveArrays() {
    free2d(px), free2d(py), free2d(radius), free2d(cx), free2d(cy), free2d(codes), free2d(x), free2d(y);
  }
};

int fail_curve() {
  engrave_stroke_state().failed = 1;
  error_message2d(kNoMemory);
  return 0;
}

// Lines and arcs of the control polygon from t0 to t1; each pass's first
// point is where the tool already stands.
int write_curve(const double* x, const double* y, double t0, double t1, CurveArrays& a) {
  const double tol = get_Zor_epsilon_2d();
  while (std::fabs(t0 - t1) > kZero) {
    int count = 0;
    if (crlapr(x, y, &t0, &t1, &tol, a.px, a.py, a.codes, &count, a.radius, a.cx, a.cy) <= 0) return fail_curve();
    for (int k = 1; k < count; ++k) {
      WriteCodedPoint(a.px[k], a.py[k], kWorkLevel, a.codes[k] < 0 ? -1 : 0);
      keep_last(a.px[k], a.py[k]);
    }
  }
  return 1;
}

}  // namespace

EngraveStrokeState& engrave_stroke_state() {
  return session_context2d().parts.get<EngraveStrokeState>();
}

void EngraveMoveTo(double x, double y) {
  EngraveStrokeState& s = engrave_stroke_state();
  WritePathMoveXY(x, y, s.level);
  s.level = 1;
}

void EngraveLineTo(double x, double y) {
  WriteCodedPoint(x, y, kWorkLevel, 0);
  keep_last(x, y);
}

void EngraveArcTo(double mx, double my, double x, double y) {
  WriteCodedPoint(mx, my, kWorkLevel, -1);
  WriteCodedPoint(x, y, kWorkLevel, 0);
  keep_last(x, y);
}

int EngraveSpline(const SplineData2D& spline) {
  const int n = spline.node_count;
  if (n < 2 || std::fabs(spline.last_param - spline.first_param) <= kZero) return 1;
  // The control polygon as GetSplineBezierPoints lays it out, with the room
  // it writes past the last node.
  CurveArrays a(3 * n);
  if (!a.ok(true)) return fail_curve();
  GetSplineBezierPoints(spline, a.x, a.y, 0);
  return write_curve(a.x, a.y, spline.first_param, spline.last_param, a);
}

int EngraveBezier(const double* xs, const double* ys) {
  CurveArrays a(0);
  if (!a.ok(false)) return fail_curve();
  return write_curve(xs, ys, 0.0, 1.0, a);
}

}  // namespace zor2d
