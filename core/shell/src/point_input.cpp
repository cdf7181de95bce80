// Point input: a point typed in the point dialog or clicked in the graphic
// window (free, snapped to the grid, or snapped to an entity), moved by an
// offset given in the dialog.
#include <cmath>
#include <cstring>
#include <string>

#include "input_waits.h"
#include "model/selection.h"
#include "model/views.h"
#include "shell/entity_input.h"
#include "shell/point_dialog.h"
#include "base/command_queries.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// Below this size a cosine or sine counts as zero in point_offset.
constexpr double kZero = 1.1920928955078125e-07;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr int kErrWrongCount = 758;
constexpr int kErrImpossibleOffset = 104;
constexpr int kErrFreePointInArbitraryView = 303;
constexpr int kArbitraryView = 3;

// Kept between calls, as the dialog was left.
struct PointInput {
  int point_type = 0;
  int distance_type = 0;
};

PointInput& state() { return zor::model::session().state<PointInput>(); }

// again returns to waiting, done ends the input without a point, and base means p holds a point
// that the offset has yet to move.
enum class Step { again, done, base };

// A click turned into a model point by the point type; Step::again when the
// click gives no point.
Step clicked_point(int type, int px, int py, double p[3]) {
  double x = px, y = py, z = 0;
  switch (type) {
    case 0:
      if (GetCurrentView() == kArbitraryView) {
        zor_error_message(kErrFreePointInArbitraryView);
        return Step::again;
      }
      // Order matters: the pixel becomes view coordinates, the grid snap works on those two, and
      // only then is the result turned into a model point.
      ScreenToModel(&x, &y);
      SnapToGrid(&x, &y);
      ViewPointToModel(&x, &y, &z, 1);
      break;
    case 1:
      // x and y go in as pixels and come back as the model point.
      if (!SnapToEntityPoint(&x, &y, &z)) return Step::again;
      break;
    case 2:
      if (!SnapToCurveOrSurface(&x, &y, &z)) return Step::again;
      break;
    default: return Step::again;
  }
  p[0] = x, p[1] = y, p[2] = z;
  return Step::base;
}

// The typed coordinates: two numbers for a 2D point, three always.
Step typed_point(bool want_z, double p[3]) {
  double x = 0, y = 0, z = 0;
  const int n = GetPnt_XYZ(&x, &y, &z);
  if (n == 3 || (n == 2 && !want_z)) {
    p[0] = x, p[1] = y, p[2] = n == 3 ? z : 0;
    return Step::base;
  }
  zor_error_message(kErrWrongCount, n + 1);
  return Step::again;
}

// The dialog's offset as a model vector; false when it cannot be given.
bool model_offset(int type, double v[3]) {
  v[0] = v[1] = v[2] = 0;
  // Type 0 returns before the fields are read, so unusable text in them does not block the point.
  if (type == 0) return true;
  double d1 = 0, d2 = 0;
  if (!GetPnt_D1D2(&d1, &d2)) return false;
  double dx = 0, dy = 0, dz = 0;
  if (!point_offset(type, d1, d2, &dx, &dy)) return false;
  // The last argument is 0 for this displacement, where clicked_point passes 1 for a position.
  ViewPointToModel(&dx, &dy, &dz, 0);
  v[0] = dx, v[1] = dy, v[2] = dz;
  return true;
}

}  // namespace

// Turns the two dialog values into a view displacement; d2 is in degrees except for type 1, where
// it is dy itself. With d1 = 10 and d2 = 30, type 2 gives about (8.66, 5), type 3 keeps dx = 10
// and gives dy of about 5.77, and type 4 keeps dy = 10 and gives dx of about 17.32.
bool point_offset(int type, double d1, double d2, double* dx, double* dy) {
  *dx = *dy = 0;
  const double a = d2 * kDegree;
  switch (type) {
    case 1: *dx = d1, *dy = d2; return true;
    case 2: *dx = d1 * std::cos(a), *dy = d1 * std::sin(a); return true;
    case 3:
      // At 90 degrees the tangent has no usable value, so the error is shown and the result is
      // false with both outputs 0.
      if (std::fabs(std::cos(a)) < kZero) break;
      *dx = d1, *dy = d1 * std::tan(a);
      return true;
    case 4:
      if (std::fabs(std::sin(a)) < kZero) break;
      *dx = d1 * std::cos(a) / std::sin(a), *dy = d1;
      return true;
    default: return true;
  }
  zor_error_message(kErrImpossibleOffset);
  return false;
}

bool take_companion_status(int* status) {
  if (!take_handed_status(status)) return false;
  SetRetStat(0);
  return true;
}

// An answer already queued by the dialog is used before waiting for input; in that case x and y
// are not written.
int wait_companion_input(HWND dialog, const char* name, int* x, int* y) {
  int status = 0;
  if (dialog && take_queued_answer(dialog, name) && take_companion_status(&status)) return status;
  PointWait(x, y, &status);
  return status;
}

void show_prompt(int prompt) {
  std::string text = get_message(prompt);
  // Cutting at the first '%' keeps unfilled placeholders off the screen.
  if (const size_t cut = text.find('%'); cut != std::string::npos) text.resize(cut);
  _SB_Message(text.c_str());
}

void clear_prompt() { zor_clear_textwindow(); }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int WaitPoint(double* x, double* y) {
  int ix = 0, iy = 0, status = 0;
  PointWait(&ix, &iy, &status);
  if (x) *x = ix;
  if (y) *y = iy;
  return status;
}

// The first two arguments are ignored. The chosen types are kept in the session, so the next
// request starts with them.
int RequestPoint(int, int, int prompt, double* x, double* y, double* z) {
  return GetPointWithDialog(&state().point_type, 0xFFFF, &state().distance_type, 0xFFFF, prompt, x, y, z);
}

int GetPointWithDialog(int* pointType, int pointMask, int* distanceType, int distanceMask, int prompt, double* x,
                       double* y, double* z) {
  const bool want_z = z != nullptr;
  show_prompt(prompt);
  // Takes away any status left from earlier, so that it is not mistaken for this dialog's answer.
  take_handed_status(nullptr);
  InitGetPntDialog(*pointType, pointMask, *distanceType, distanceMask, want_z ? "X,Y,Z:" : "X,Y:");
  int status = 0;
  // Opening the dialog may already have produced an answer, so the first pass of the loop uses it
  // instead of waiting.
  bool early = take_companion_status(&status);
  double p[3] = {0, 0, 0};
  for (;;) {
    int px = 0, py = 0;
    if (!early) status = wait_companion_input(GetPntDialogWindow(), "GETPNTDLG", &px, &py);
    early = false;
    *pointType = GetPntPType();
    *distanceType = GetPntDType();
    // Any status other than -4 (typed) or 1 (clicked) ends the loop and is returned with x, y and
    // z unwritten.
    Step step = Step::done;
    if (status == -4)
      step = typed_point(want_z, p);
    else if (status == 1)
      step = clicked_point(*pointType, px, py, p);
    if (step == Step::again) continue;
    if (step == Step::done) break;
    double offset[3];
    if (!model_offset(*distanceType, offset)) continue;
    for (int i = 0; i < 3; ++i) p[i] += offset[i];
    // Shows the moved point, which EndGetPntDialog then keeps as the coordinates for the next
    // opening.
    SetGetPntXYZ(want_z ? 3 : 2, p[0], p[1], want_z ? p[2] : 0);
    *x = p[0], *y = p[1];
    if (z) *z = p[2];
    // Typed and clicked points are both reported as 1.
    status = 1;
    break;
  }
  EndGetPntDialog();
  clear_prompt();
  return status;
}

void SnapToGrid(double* x, double* y) {
  double dx = 0, dy = 0, s = 0;
  if (!GetGridSnapParams(&dx, &dy, &s)) return;
  // Here s is the fraction of a step within which a value is pulled to a grid line. With step 10
  // and s 0.3, 12 goes to 10, 18 goes to 20 and 15 stays. Because of floor, -12 is measured from
  // -20 and goes to -10.
  auto snap = [s](double& v, double step) {
    // A zero, negative or NaN step leaves that axis unsnapped and avoids dividing by zero.
    if (!(step > 0)) return;
    const double g = std::floor(v / step) * step;
    if ((v - g) / step < s)
      v = g;
    else if ((g + step - v) / step < s)
      v = g + step;
  };
  snap(*x, dx);
  snap(*y, dy);
}

}  // extern "C"
