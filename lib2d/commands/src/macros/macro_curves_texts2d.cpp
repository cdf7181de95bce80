// The curve and text functions of the scripts: a smooth spline through
// given points, involutes, ellipse arcs, spirals and conics as Bezier
// splines, and texts along a line or an arc with the scripts' own font
// and text parameters, which stay from one run to the next.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../drawing/drawing_steps2d.h"
#include "lib2d/alloc2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/view2d.h"
#include "macro_args2d.h"
#include "utils/file_utils.h"

using namespace zor2d::macro;

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kTiny = 1.1920929e-7;

// The Bezier polygon of a generator made a spline element; the arrays
// freed. No polygon (no curve for these values): an empty handle and
// status 1, so that a script can tell a failure from a curve made.
int spline_result(void** a, int handle, int status, int n, double* x, double* y) {
  Element2D* e = n >= 4 && x && y ? create_bezier_spline(n, x, y) : nullptr;
  std::free(x);
  std::free(y);
  ref_at(a, handle) = e ? new_ref(kKindElement, e) : nullptr;
  int_at(a, status) = e ? 0 : 1;
  return 1;
}

bool same(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) < kTiny && std::fabs(ay - by) < kTiny; }

// Pieces of the involute that start or end with a zero-length leg on the
// base circle get a leg of a tenth of the tolerance, so the spline keeps a
// direction there.
void open_zero_legs(int n, double* x, double* y, double base_radius) {
  const double leg = get_Zor_epsilon_2d() / 10;
  for (int i = 0; 3 * i + 3 < n; ++i) {
    double* px = x + 3 * i;
    double* py = y + 3 * i;
    if (same(px[0], py[0], px[1], py[1]) && same(px[0], py[0], px[2], py[2]) && same(px[0], py[0], px[3], py[3]))
      continue;
    if (same(px[0], py[0], px[1], py[1]) && std::fabs(std::hypot(px[0], py[0]) - base_radius) < kTiny)
      px[1] = px[0] + leg;
    if (same(px[2], py[2], px[3], py[3]) && std::fabs(std::hypot(px[3], py[3]) - base_radius) < kTiny)
      px[2] = px[3] + leg;
  }
}

// The scripts' text parameters, kept for the life of the library.
struct MacroTextParams {
  std::string font = "standart.zkf";
  int truetype = 0;
  int alignment = 0;
  int per_char = 0;
  double height = 10.0, width = 10.0, spacing1 = 0.2, spacing2 = 0.1, slant = 10.0, angle = 0.0;
};
MacroTextParams& text_params() {
  return session_context2d().parts.get<MacroTextParams>();
}

int make_text(void** a, double x, double y, const double* arc, int text_arg) {
  const int handle = text_arg + 1, status = text_arg + 2;
  int_at(a, status) = 1;
  const char* string = text_at(a, text_arg);
  if (!string || !*string) return 1;
  MacroTextParams& p = text_params();
  FontEntry* font = get_font(p.font.c_str(), p.truetype);
  if (!font) return 1;
  Text2D block{};
  block.font = font;
  block.layout = arc ? 2 : 1;
  block.per_char_flag = p.per_char;
  block.x = x, block.y = y;
  block.arc_r = -1;
  if (arc) block.arc_cx = arc[0], block.arc_cy = arc[1], block.arc_r = arc[2];
  block.height = p.height, block.width = p.width;
  block.spacing1 = p.spacing1, block.spacing2 = p.spacing2;
  block.slant = p.slant, block.angle = p.angle;
  block.alignment = p.alignment;
  block.string = dup_text2d(string, std::strlen(string));
  if (!block.string) return 1;
  if (std::fabs(block.width) < get_Zor_epsilon_2d()) text_width_from_font(&block);
  Text2D* t = new_text(&block);
  if (!t) {
    free2d(block.string);
    return 1;
  }
  layout_text(t);
  DrawText2D(t);
  ref_at(a, handle) = new_ref(kKindText, t);
  int_at(a, status) = 0;
  return 1;
}

}  // namespace

// n points made temporary points; from three on a smooth spline through
// them. An n beyond either array makes nothing: status 1, not a success.
ZOR2D_MACRO_FN(create_spline) {
  const ZslArray* xs = array_at(a, 0);
  const ZslArray* ys = array_at(a, 1);
  const int n = int_at(a, 2);
  ref_at(a, 3) = nullptr;
  if (n < 0 || n > xs->count || n > ys->count) {
    int_at(a, 4) = 1;
    return 1;
  }
  for (int i = 0; i < n; ++i) AddTempPoint2D(xs->elements[i].v.r, ys->elements[i].v.r);
  if (n < 3) {
    int_at(a, 4) = 1;
    return 1;
  }
  Element2D* e = zor2d::drawing::spline_through_temp_points(true);
  EndCommand2D();
  if (e) ref_at(a, 3) = new_ref(kKindElement, e);
  int_at(a, 4) = e ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(create_evolvent) {
  double *x = nullptr, *y = nullptr;
  const double r = real_at(a, 2);
  const int n = involute_to_bezier(real_at(a, 0), real_at(a, 1), r, 0, real_at(a, 3) * kDegree,
                                   real_at(a, 4) * kDegree, get_Zor_epsilon_2d(), &x, &y);
  if (n > 0) open_zero_legs(n, x, y, r);
  return spline_result(a, 5, 6, n, x, y);
}

ZOR2D_MACRO_FN(create_ellipse) {
  double *x = nullptr, *y = nullptr;
  const int n = ellipse_to_bezier(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3), 0,
                                  real_at(a, 4) * kDegree, real_at(a, 5) * kDegree, get_Zor_epsilon_2d(), &x, &y);
  return spline_result(a, 6, 7, n, x, y);
}

ZOR2D_MACRO_FN(create_spiral) {
  double *x = nullptr, *y = nullptr;
  const int n = spiral_to_bezier(real_at(a, 0), real_at(a, 1), real_at(a, 4) * kDegree, real_at(a, 5) * kDegree,
                                 real_at(a, 2), real_at(a, 3), get_Zor_epsilon_2d(), &x, &y);
  return spline_result(a, 6, 7, n, x, y);
}

ZOR2D_MACRO_FN(create_conic) {
  double *x = nullptr, *y = nullptr;
  double rho = real_at(a, 6);
  int n = 0;
  if (rho > 0 && rho < 1) {
    if (rho >= 0.99999) rho = 0.99999;
    n = conic3p_to_bezier(real_at(a, 0), real_at(a, 1), real_at(a, 2), real_at(a, 3), real_at(a, 4), real_at(a, 5),
                          rho, get_Zor_epsilon_2d(), &x, &y);
  }
  return spline_result(a, 7, 8, n, x, y);
}

// "TTF:" and a face name selects a TrueType face; any other name the
// stroke font of that name in the fonts folder. Status 0 when a stroke
// font's file is there (or for a face), 1 when it is missing.
ZOR2D_MACRO_FN(set_font) {
  const char* name = text_at(a, 0);
  if (!name) ErrMes(kEmpty);
  MacroTextParams& p = text_params();
  if (std::strncmp(name, "TTF:", 4) == 0) {
    std::string face(name + 4);
    face = face.substr(0, face.find('\n')).substr(0, 259);
    p.font = face;
    p.truetype = 1;
    int_at(a, 1) = 0;
    return 1;
  }
  std::string base(name);
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.erase(dot);
  std::string folder = fonts_folder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  p.font = (folder + base + ".zkf").substr(0, 259);
  p.truetype = 0;
  int_at(a, 1) = FileExists(p.font.c_str()) ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(set_text_params) {
  MacroTextParams& p = text_params();
  p.alignment = int_at(a, 0);
  p.height = real_at(a, 1), p.width = real_at(a, 2), p.spacing2 = real_at(a, 3);
  p.slant = real_at(a, 4), p.angle = real_at(a, 5);
  return 1;
}

ZOR2D_MACRO_FN(create_line_text) { return make_text(a, real_at(a, 0), real_at(a, 1), nullptr, 2); }

ZOR2D_MACRO_FN(create_arc_text) {
  const double arc[3] = {real_at(a, 2), real_at(a, 3), real_at(a, 4)};
  return make_text(a, real_at(a, 0), real_at(a, 1), arc, 5);
}
