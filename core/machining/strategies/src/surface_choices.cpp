// The choices made on a surface for the surface strategies.
#include "strategies/surface_choices.h"

#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "model/entity_data.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "modelling/direction_arrows.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

// Bits of the surface's orientation field. The choices below toggle the first two, so an answer
// stays with the surface and becomes its next default.
constexpr int kSideReversed = 1;
constexpr int kAlongV = 2;
constexpr int kDirectionReversed = 4;
constexpr int kStepReversed = 8;
constexpr int kPromptDirection = 302;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSmallLength = 1e-7;
constexpr int kCurvatureSamples = 100;

void normalise(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is rather than divided by zero.
  if (n > 0.0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

struct Tangents {
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
};

Tangents evaluate(const SurfaceData* s, double u, double v) {
  Tangents t{};
  GeomQuery(s, u, v, t.P, t.Su, t.Sv, t.Suu, t.Svv, t.Suv);
  return t;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

SurfaceRunState& surface_run_state() {
  static SurfaceRunState state;
  return state;
}

int PickModelEntity(int prompt, int mask, PickResult* r) {
  const auto pick = shell::entry<int(int, int, PickResult*)>("PickEntity");
  if (!pick) return shell::command_unavailable("PickEntity") - 1;
  return pick(prompt, mask, r);
}

}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

// Shows the normal on the side stored in the surface's flags and asks for it to be kept or
// flipped. An answer of 0 returns before the flag or the writer settings change. Otherwise the
// side goes into the settings as 1 or -1, where MinNormalCurvature reads it.
int ConfirmMachiningSide(Obj3D* surface, double u, double v) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  double point[3], normal[3];
  SurfaceNormalEval(s, u, v, point, normal);
  normalise(normal);
  int side = (s->orientation & kSideReversed) ? -1 : 1;
  const double shown[3] = {side * normal[0], side * normal[1], side * normal[2]};
  const int answer = ConfirmDirectionFlip(point, shown);
  if (answer == 0) return 0;
  if (answer < 0) {
    side = -side;
    s->orientation ^= kSideReversed;
  }
  zor::toolpath::path_writer_settings().machining_side = side;
  return 1;
}

int ChooseSurfaceDirection(Obj3D* surface, double u, double v) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  Tangents t = evaluate(s, u, v);
  normalise(t.Su);
  normalise(t.Sv);
  // The order fixes the meaning of the stored answer: 1 is +u, 2 is +v, 3 is -u and 4 is -v, and
  // SurfaceToolPosition decodes the same numbers.
  const double directions[4][3] = {{t.Su[0], t.Su[1], t.Su[2]},
                                   {t.Sv[0], t.Sv[1], t.Sv[2]},
                                   {-t.Su[0], -t.Su[1], -t.Su[2]},
                                   {-t.Sv[0], -t.Sv[1], -t.Sv[2]}};
  const int answer = ChooseDirectionArrow(t.P, kPromptDirection, 4, directions);
  if (answer < 1) return 0;
  zor::toolpath::path_writer_settings().surface_direction = answer;
  return 1;
}

double ChoosePassDirectionUV(Obj3D* surface, double u, double v) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0.0;
  Tangents t = evaluate(s, u, v);
  double* current = (s->orientation & kAlongV) ? t.Sv : t.Su;
  normalise(current);
  const int answer = ConfirmDirectionFlip(t.P, current);
  if (answer == 0) return 0.0;
  if (answer < 0) s->orientation ^= kAlongV;
  // Read after the toggle, so the angle agrees with the flag just stored: pi/2 for passes along v,
  // 0 along u.
  return (s->orientation & kAlongV) ? kHalfPi : 0.0;
}

// Samples a grid over the whole parameter range for the most negative normal curvature across the
// passes, seen from the machining side. The result is never positive: 0 means that no sample bent
// away from that side. The side must already be in the writer settings.
double MinNormalCurvature(Obj3D* surface, double a) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0.0;
  // Angles within about 8 degrees of pi/2 count as along v; others are taken as along u.
  const bool along_v = std::sin(a) > 0.99;
  // Passes along v are crossed in u, and the other way round.
  const int nu = std::max(along_v ? s->pts_per_vline : s->pts_per_uline, kCurvatureSamples);
  const int nv = std::max(along_v ? s->vline_count : s->uline_count, kCurvatureSamples);
  const int side = zor::toolpath::path_writer_settings().machining_side < 0 ? -1 : 1;
  double lowest = 0.0;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      // Dividing by the count less one puts the first and last samples on the edges of the range;
      // the minimum of 100 samples keeps the divisor above zero.
      const Tangents t = evaluate(s, s->u_range * i / (nu - 1), s->v_range * j / (nv - 1));
      const double* d1 = along_v ? t.Su : t.Sv;
      const double* d2 = along_v ? t.Suu : t.Svv;
      const double len2 = dot(d1, d1);
      double n[3] = {t.Su[1] * t.Sv[2] - t.Su[2] * t.Sv[1], t.Su[2] * t.Sv[0] - t.Su[0] * t.Sv[2],
                     t.Su[0] * t.Sv[1] - t.Su[1] * t.Sv[0]};
      const double nlen = std::sqrt(dot(n, n));
      // At a pole or a collapsed edge a tangent or the normal vanishes, and the divisions below
      // would have no meaning.
      if (len2 < kSmallLength || nlen < kSmallLength) continue;
      for (double& c : n) c *= side / nlen;
      // Second derivative along the normal over the squared tangent length. On a cylinder of
      // radius 10 seen from outside, the tangent has length 10 and the second derivative is -10
      // along n, so k = -10 / 100 = -0.1.
      const double k = dot(d2, n) / len2;
      if (k < lowest) lowest = k;
    }
  }
  return lowest;
}

// Turns the surface's flags into a start corner numbered from 1: one of 1, 2, n - 1 and n. With n
// = 20 and no flags set it is 1; with only kAlongV set it is 19. When it returns 0, corner and
// flag are left unwritten, and MillUVSurface skips the surface.
int StartCornerFromFlags(Obj3D* surface, int n, int* corner, int* flag) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || n < 2) return 0;
  const int f = s->orientation;
  const int b2 = (f & kDirectionReversed) ? 1 : 0;
  int c = 0;
  if (f & kAlongV)
    c = (f & kStepReversed) ? b2 : (b2 ? n - 1 : n - 2);
  else
    c = (f & kStepReversed) ? (b2 ? n - 1 : n - 2) : b2;
  *corner = c + 1;
  *flag = surface_run_state().pattern != 0 ? 1 : 0;
  return 1;
}

int MillEntryParams() {
  auto& s = zor::toolpath::path_writer_settings();
  const auto dialog = zor::shell::entry<int(double*, double*, double*, double*)>("EntryMoveDialog");
  if (!dialog) return zor::shell::command_unavailable("EntryMoveDialog");
  // The dialog gets the addresses of the settings themselves, so what it writes takes effect
  // directly. Results other than 1 are reported as 0.
  return dialog(&s.entry_x, &s.entry_y, &s.safe_height, &s.stock_top) == 1 ? 1 : 0;
}

void GetZLevelHeights(double* first, double* second, double* third, double* pair) {
  const SurfaceRunState& st = surface_run_state();
  *first = st.zlevel_first;
  *second = st.zlevel_second;
  *third = st.zlevel_second;
  pair[0] = pair[1] = 0.0;
}

}  // extern "C"
