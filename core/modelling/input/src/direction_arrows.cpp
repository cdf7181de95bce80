/*
 * Shows a direction at a point as a double-outlined arrow and lets the user accept it, step to the
 * next or cancel. The arrows sit in one table for the whole run; a row's index is the caller's
 * handle and also gives its image id, so rows are marked free and reused, not moved. Each row
 * stores its point and direction, from which a scene redraw draws the arrow again for the current
 * view and window. The Confirm functions all end in ChooseDirectionArrow, which adds one arrow,
 * asks, and removes it before acting on the answer.
 */
#include "modelling/direction_arrows.h"

#include <cmath>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "model/views.h"

namespace zor::modelling {
namespace {

using namespace zor::model;

constexpr int kFirstImageId = -11;
constexpr int kOuterColour = 14;
constexpr int kInnerColour = 6;
constexpr int kPromptFlip = 76;
constexpr int kPromptCurve = 77;
constexpr int kPromptAlternative = 137;
constexpr double kShort = 1.1920928955078125e-7;

// The run's arrows. Only command threads change it; the redraw thread
// reads it while drawing the scene.
struct ArrowTable {
  ArrowRow* rows = nullptr;
  int count = 0;
};
ArrowTable& table() {
  static ArrowTable t;
  return t;
}

void project(const double p[3], int view, double out[2]) {
  switch (view) {
    case 0: out[0] = p[0], out[1] = p[1]; break;
    case 1: out[0] = p[0], out[1] = p[2]; break;
    case 2: out[0] = p[1], out[1] = p[2]; break;
    default: {
      double x = p[0], y = p[1], z = p[2];
      view_transform_point(&x, &y, &z);
      out[0] = x, out[1] = z;
    }
  }
}

void erase_row(const ArrowRow& row) {
  DisplayLock lock;
  gks_erase_image(row.image_id);
}

// Only removing the last row shortens the table; any other row is marked free, since moving rows
// would change the indexes callers hold. An index out of range, such as the -1 of a failed add, is
// ignored.
void remove_row(int index) {
  ArrowTable& t = table();
  if (index < 0 || index >= t.count) return;
  if (index == t.count - 1)
    --t.count;
  else
    t.rows[index].in_use = 0;
  // A row just dropped from the end is still readable here, because the block itself is not
  // shrunk.
  erase_row(t.rows[index]);
}

void redraw_when_shaded() {
  if (IsShadingOn()) RedrawView();
}

}  // namespace

const ArrowRow* arrow_rows() { return table().rows; }
int arrow_count() { return table().count; }
void reset_arrows() {
  ArrowTable& t = table();
  model_free(t.rows);
  t = {};
}

// Lengths scale with s, a tenth of the window's longer side. In a 200 by 100 window s is 20: an
// arrow lying in the view plane has its outer tip 20 from the point, its shaft 2.5 to each side
// and its barbs 5.
ArrowOutline arrow_outline(const double point[3], const double direction[3], int view, const double window[4]) {
  Point3d d = P3(direction);
  vec3_normalize(&d);
  const double s = 0.1 * std::fmax(window[1] - window[0], window[3] - window[2]);
  double p0[2], dv[2];
  project(point, view, p0);
  const double dir3[3] = {d.x, d.y, d.z};
  const double origin[3] = {0, 0, 0};
  double o[2];
  project(dir3, view, dv);
  // The view transform may move the origin, so the image of a direction is the difference of two
  // projected points.
  project(origin, view, o);
  const double dx = dv[0] - o[0], dy = dv[1] - o[1];
  const double L = std::hypot(dx, dy);
  const double q[2] = {p0[0] + 0.02 * s * dx, p0[1] + 0.02 * s * dy};
  double a1[2], a2[2], b1[2], b2[2];
  if (L > kShort) {
    // Dividing by L keeps the shaft's half width at s / 8 however much the view foreshortens the
    // arrow's length.
    const double k = s / (8 * L), nx = k * dy, ny = -k * dx;
    a1[0] = p0[0] + nx, a1[1] = p0[1] + ny, a2[0] = p0[0] - nx, a2[1] = p0[1] - ny;
    b1[0] = q[0] + 0.8 * nx, b1[1] = q[1] + 0.8 * ny, b2[0] = q[0] - 0.8 * nx, b2[1] = q[1] - 0.8 * ny;
  } else {
    // Seen end-on: a vertical bar through the point.
    a1[0] = a2[0] = b1[0] = b2[0] = p0[0];
    a1[1] = p0[1] - s / 8, a2[1] = p0[1] + s / 8, b1[1] = p0[1] - s / 16, b2[1] = p0[1] + s / 16;
  }
  const double ex = 2.0 / 3.0 * s * dx, ey = 2.0 / 3.0 * s * dy;
  // Nine points, the start repeated to close the line. Adding l - start to the corner c1 a second
  // time puts the barb d1 at twice the shaft's half width.
  auto outline = [&](double (*out)[2], const double* start, const double* l, const double* r, double tip) {
    const double c1[2] = {l[0] + ex, l[1] + ey}, c2[2] = {r[0] + ex, r[1] + ey};
    const double d1[2] = {c1[0] + l[0] - start[0], c1[1] + l[1] - start[1]};
    const double d2[2] = {c2[0] + r[0] - start[0], c2[1] + r[1] - start[1]};
    const double t[2] = {p0[0] + tip * s * dx, p0[1] + tip * s * dy};
    const double* pts[9] = {start, l, c1, d1, t, d2, c2, r, start};
    for (int i = 0; i < 9; ++i) out[i][0] = pts[i][0], out[i][1] = pts[i][1];
  };
  ArrowOutline a;
  outline(a.outer, p0, a1, a2, 1.0);
  outline(a.inner, q, b1, b2, 0.97);
  return a;
}

// Each arrow is drawn afresh from its stored point and direction, so its size follows the window
// after a zoom.
void DrawDirectionArrows() {
  const ArrowTable& t = table();
  for (int i = 0; i < t.count; ++i) {
    const ArrowRow& row = t.rows[i];
    if (!row.in_use) continue;
    erase_row(row);
    ::DrawDirectionArrow(row.point, row.direction, row.image_id);
  }
}

}  // namespace zor::modelling

using namespace zor::model;
using namespace zor::modelling;

extern "C" {

void DrawDirectionArrow(const double point[3], const double direction[3], int image_id) {
  const int view = GetCurrentView();
  ViewWindow w{};
  GetViewRecord(&w, view);
  const double window[4] = {w.x1, w.x2, w.y1, w.y2};
  const ArrowOutline a = arrow_outline(point, direction, view, window);
  double xs[9], ys[9];
  DisplayLock lock;
  gs_set_color(kOuterColour);
  gks_begin_image(image_id);
  for (int i = 0; i < 9; ++i) xs[i] = a.outer[i][0], ys[i] = a.outer[i][1];
  gks_polyline(xs, ys, 9);
  gs_set_color(kInnerColour);
  for (int i = 0; i < 9; ++i) xs[i] = a.inner[i][0], ys[i] = a.inner[i][1];
  gks_polyline(xs, ys, 9);
  gks_end_image(image_id);
}

// Returns the row's index, or -1 with nothing drawn when the table cannot grow. The first free row
// is taken before the table is lengthened.
int AddDirectionArrow(const double point[3], const double direction[3]) {
  ArrowTable& t = table();
  int index = -1;
  for (int i = 0; i < t.count && index < 0; ++i)
    if (!t.rows[i].in_use) index = i;
  if (index < 0) {
    // A failed growth keeps the table, so the arrows on the screen can
    // still be erased.
    auto* grown = static_cast<ArrowRow*>(model_realloc(t.rows, sizeof(ArrowRow) * (t.count + 1)));
    if (!grown) return -1;
    t.rows = grown;
    index = t.count++;
  }
  ArrowRow& row = t.rows[index];
  for (int k = 0; k < 3; ++k) row.point[k] = point[k], row.direction[k] = direction[k];
  row.in_use = 1;
  // Ids run downwards from the first: row 0 has -11, row 3 has -14. A reused row gets its old id
  // back.
  row.image_id = kFirstImageId - index;
  DrawDirectionArrow(row.point, row.direction, row.image_id);
  return index;
}

void RemoveDirectionArrow(int index) {
  remove_row(index);
  redraw_when_shaded();
}

void RemoveDirectionArrows(const int* indexes, int n) {
  // Back to front, so that ascending indexes shrink the table: 0, 1, 2 leave it empty, while front
  // to back would leave rows 0 and 1 marked free below a count of 2.
  for (int i = n - 1; i >= 0; --i) remove_row(indexes[i]);
  redraw_when_shaded();
}

// Returns the accepted direction counted from 1, or 0 on cancel or when n < 1. An answer of 0
// shows the next one. If no arrow could be added, the question is still asked.
int ChooseDirectionArrow(const double point[3], int prompt, int n, const double (*directions)[3]) {
  if (n < 1) return 0;
  for (int choice = 1;;) {
    const int row = AddDirectionArrow(point, directions[choice - 1]);
    const int answer = zor_get_alternative_u(prompt);
    if (row >= 0) RemoveDirectionArrow(row);
    if (answer > 0) return choice;
    if (answer < 0) return 0;
    // Wraps round: with n = 3 the choice goes 1, 2, 3, 1.
    choice = choice % n + 1;
  }
}

// Returns 1 for the first direction, -1 for the second and 0 on cancel.
int ConfirmDirection(const double point[3], const double first[3], const double second[3], int prompt) {
  const double dirs[2][3] = {{first[0], first[1], first[2]}, {second[0], second[1], second[2]}};
  const int r = ChooseDirectionArrow(point, prompt, 2, dirs);
  return r == 2 ? -1 : r;
}

int ConfirmDirectionFlip(const double point[3], const double direction[3]) {
  const double opposite[3] = {-direction[0], -direction[1], -direction[2]};
  return ConfirmDirection(point, direction, opposite, kPromptFlip);
}

int ConfirmDirectionAlt(const double point[3], const double first[3], const double second[3]) {
  return ConfirmDirection(point, first, second, kPromptAlternative);
}

int ConfirmCurveDirection(Obj3D* curve, double t) {
  double p[3], d[3] = {0, 0, 0};
  Obj3D_EvalPoint(curve, t, p, d, nullptr);
  const double back[3] = {-d[0], -d[1], -d[2]};
  const int r = ConfirmDirection(p, d, back, kPromptCurve);
  if (r == 0) return 0;
  if (r == -1) {
    if (CurveOf(curve)) {
      DisplayLock lock;
      curve_reverse(CurveOf(curve));
    }
    zor_display_entity(curve);
  }
  return 1;
}

}  // extern "C"

namespace {
// The scene redraw of the model layer draws the arrows through the entry
// table (it lies below this layer).
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("DrawDirectionArrows", reinterpret_cast<void*>(&zor::modelling::DrawDirectionArrows)), true);
}  // namespace
