// The ball corner: offset points of the three surfaces brought together
// pair by pair from random starts, then the sphere about the common point
// revolved from a half great circle and trimmed by the three arcs.
#include "modelling/ball_corner.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/curve_projection.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/surfaces_from_curves.h"
#include "modelling/trim_loops.h"
#include "platform/crt_random.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kTemplateRadius = 143;
constexpr int kPromptSurface = 8;
constexpr int kPromptSide = 77;
// Seven draws on each of three nested levels give at most 7 x 7 x 7 = 343 starts, and each start
// gets up to 101 cycles of three pair meetings.
constexpr int kStarts = 7;
constexpr int kCycles = 101;
constexpr int kMet = 18;
constexpr int kEsc = 2;

// The offset point O = S + r s n and its parameter derivatives by forward
// differences.
struct Offset {
  Point3d O, Ou, Ov;
};

// The side, 1 or -1, multiplies the radius, so the offset goes along or against Su x Sv. Where
// that product has no length the normal stays zero and the surface point itself comes back.
Point3d offset_point(const BallCornerSurface& f, double r, double u, double v) {
  double P[3], Su[3], Sv[3];
  GeomQuery(f.s, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
  Point3d n = vec3_cross(P3(Su), P3(Sv));
  const double l = len(n);
  if (l > 0) n = (1 / l) * n;
  return P3(P) + (r * f.side) * n;
}

// Expects parameters already clamped to the surface. At the upper end of a range the step turns
// negative, which keeps the second evaluation inside; dividing by the signed step keeps the
// derivative's direction right.
Offset offset_of(const BallCornerSurface& f, double r) {
  Offset o;
  o.O = offset_point(f, r, f.u, f.v);
  const double hu = f.u + 1e-9 > f.u_range ? -1e-9 : 1e-9;
  const double hv = f.v + 1e-9 > f.v_range ? -1e-9 : 1e-9;
  o.Ou = (1 / hu) * (offset_point(f, r, f.u + hu, f.v) - o.O);
  o.Ov = (1 / hv) * (offset_point(f, r, f.u, f.v + hv) - o.O);
  return o;
}

void clamp_params(BallCornerSurface& f) {
  f.u = std::clamp(f.u, 0.0, f.u_range);
  f.v = std::clamp(f.v, 0.0, f.v_range);
}

// One step crosses at most one span seam.
double limit_span(double before, double after) {
  // The cell is the integer seam above the start: a step from 1.4 to 3.2 has cell 2 and stops at
  // 2, so the next derivatives are taken at the seam and not two spans further on.
  const double cell = std::trunc(before) + 1;
  if (std::trunc(after) + 1 > cell) return cell;
  if (std::trunc(after) + 1 < cell) return std::trunc(before) - 2.220446049250313e-16;
  return after;
}

// Solves the symmetric 3 x 3 system M y = b; false when singular.
bool solve3(const double M[3][3], const double b[3], double y[3]) {
  const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                     M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                     M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  // The determinant vanishes when the offset tangents of both surfaces lie in one plane, as for
  // parallel tangent planes. The caller then reports a stall.
  if (std::fabs(det) < 1e-13) return false;
  for (int k = 0; k < 3; ++k) {
    double A[3][3];
    // Cramer's rule: column k of M is replaced by b, and the ratio of the two determinants is
    // y[k].
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A[i][j] = j == k ? b[i] : M[i][j];
    y[k] = (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
            A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0])) /
           det;
  }
  return true;
}

// Dividing by 32767.0 scales the draw to the whole parameter range, and MeetOffsetPair clamps the
// result again before using it.
void draw_start(BallCornerSurface& f) {
  f.u = plat::crt_rand() / 32767.0 * f.u_range;
  f.v = plat::crt_rand() / 32767.0 * f.v_range;
}

// The roles turn so that the pairs (1, 2), (3, 1) and (2, 3) meet in turn.
void rotate_roles(BallCornerState& st) {
  // The order [1, 2, 3] becomes [1, 3, 2] and then [3, 1, 2]. Three calls restore the first order,
  // so a full cycle leaves each surface in the role it had before.
  std::swap(st.surface[1], st.surface[2]);
  std::swap(st.surface[0], st.surface[1]);
}

// The ball's arc from X to Y as 21 points.
bool arc_points(Point3d C, double r, Point3d X, Point3d Y, std::vector<Point3d>& out) {
  out.push_back(X);
  // The 19 inner points divide the chord evenly and are then pushed out to the radius, so their
  // spacing in angle is not quite even.
  for (int k = 1; k <= 19; ++k) {
    const double s = 0.05 * k;
    const Point3d w = (1 - s) * (X - C) + s * (Y - C);
    // The chord between opposite points passes through the centre, where no direction is defined,
    // so such an arc is refused.
    if (len(w) < 1e-13) return false;
    out.push_back(C + (r / len(w)) * w);
  }
  out.push_back(Y);
  return true;
}

Obj3D* polyline(const std::vector<Point3d>& pts) {
  // Hands the vector over as a plain run of doubles, so it must hold at least one point.
  return Obj3D_PolylineFromPoints(&pts.front().x, static_cast<int>(pts.size()));
}

// Builds and commits the corner about the found centre.
int build_corner(BallCornerState& st) {
  const double r = st.radius;
  const Point3d C = P3(st.centre);
  Point3d P[3];
  for (int k = 0; k < 3; ++k) {
    double p[3];
    GeomQuery(st.surface[k].s, st.surface[k].u, st.surface[k].v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
    P[k] = P3(p);
  }
  std::vector<Point3d> a12, a23, a31, profile, back;
  // The fourth arc goes on from P[1] to the point opposite P[0]. Together with the first arc it
  // makes the half great circle that is revolved below.
  if (!arc_points(C, r, P[0], P[1], a12) || !arc_points(C, r, P[1], P[2], a23) ||
      !arc_points(C, r, P[2], P[0], a31) || !arc_points(C, r, P[1], 2.0 * C - P[0], back))
    return 0;
  profile = a12;
  // Skipping the first point of the second arc keeps P[1] from appearing twice: 21 + 20 = 41
  // points.
  profile.insert(profile.end(), back.begin() + 1, back.end());
  Obj3D* arc23 = polyline(a23);
  Obj3D* arc31 = polyline(a31);
  Obj3D* arc12 = polyline(a12);
  Obj3D* prof = polyline(profile);
  if (!arc23 || !arc31 || !arc12 || !prof) return 0;
  // The two arcs away from the profile form the cutting curve P[1], P[2], P[0]. The join gets
  // copies because each arc is also needed alone for the committed border curves.
  Obj3D* cutting = JoinCurves(Obj3D_Copy(arc23), Obj3D_Copy(arc31));
  if (!cutting) return 0;
  curve_reverse(CurveOf(cutting));
  // The ball is revolved from the profile: a coarse approximation would
  // put the whole corner off the sphere.
  const ToleranceScope fine(std::min(global_tolerance(), 1e-4));
  Obj3D* smooth[5] = {Obj3D_TessellateCurve(arc12), Obj3D_TessellateCurve(arc23), Obj3D_TessellateCurve(arc31),
                      Obj3D_TessellateCurve(cutting), Obj3D_TessellateCurve(prof)};
  for (Obj3D* e : smooth)
    if (!e) return 0;
  Point3d d[3];
  for (int k = 0; k < 3; ++k) d[k] = (1 / len(P[k] - C)) * (P[k] - C);
  // The sweep goes 0.5 beyond the angle between the second and third contact directions, so the
  // patch reaches past the third contact and leaves something to trim.
  double a = vec3_angle(d[2], d[1]) + 0.5;
  // The axis runs from P[0] to the centre, against d[0]. With d along x, y and z the triple
  // product is 1, and a negative angle about -x turns P[1] towards P[2].
  if (vec3_dot(d[0], vec3_cross(d[1], d[2])) >= 0) a = -a;
  const double axis[6] = {P[0].x, P[0].y, P[0].z, C.x, C.y, C.z};
  Obj3D* ball = RevolvedSurface(Obj3D_Copy(smooth[4]), axis, a);
  if (!ball) return 0;
  Obj3D* image;
  {
    // The block confines the projection setting to this one call.
    const ProjectionSwitch approach(&ProjectionState::approach, 1);
    image = ProjectCurveOnSurface(ball, smooth[3], kProjectUV | kProjectPlain);
  }
  if (!image) return 0;
  // The projection can return a chain or a curve, but the trim wants a polyline. The copy lets the
  // image be deleted in both cases.
  Obj3D* trim = ChainOf(image) ? Obj3D_ChainToPolyline(image) : Obj3D_Copy(image);
  Obj3D_Delete(image);
  if (!trim || TrimSurfaceByCurve(ball, trim, 0.5, 0) != 1) return 0;
  // The step opens after the last operation that can fail, so a failed corner commits nothing. The
  // ball and its three border arcs then share the step.
  Undo_NewStep();
  for (Obj3D* e : {ball, smooth[0], smooth[1], smooth[2]}) {
    Obj3D_UpdateExtent(e);
    Undo_CommitEntity(e, 0);
  }
  Undo_DropEmptyStep();
  DiscardPendingAndRedraw();
  return 1;
}

}  // namespace

namespace zor::modelling {
BallCornerState& ball_corner_state() {
  static BallCornerState st;
  return st;
}
}  // namespace zor::modelling

extern "C" {

// A pair has four parameters but three equations, so each pass takes the shortest Newton step: it
// solves (J Jt) Y = -D and moves the parameters by Jt Y. D is the gap between the offset points.
int MeetOffsetPair() {
  BallCornerState& st = ball_corner_state();
  BallCornerSurface &A = st.surface[0], &B = st.surface[1];
  clamp_params(A);
  clamp_params(B);
  bool stepped = false;
  double previous = 0;
  for (;;) {
    if (esc_pressed()) return kEsc;
    const Offset a = offset_of(A, st.radius), b = offset_of(B, st.radius);
    // Written on each pass, so on return the centre matches the parameters that were tested last.
    put(st.centre, a.O);
    const Point3d D = a.O - b.O;
    const double d2 = vec3_dot(D, D);
    // The limit is on the squared distance, so points within 0.01 count as met.
    if (d2 <= 0.0001) return stepped ? 0 : kMet;
    // A step that did not shrink the gap ends the attempt. The parameters it reached are kept, and
    // the search goes on from them with the next pair.
    if (stepped && previous <= d2 * 1.00000001) return 1;
    previous = d2;
    // The gap is a.O - b.O, so the derivatives of the second surface enter with a minus sign.
    const Point3d J[4] = {a.Ou, a.Ov, -1.0 * b.Ou, -1.0 * b.Ov};
    double M[3][3] = {};
    for (const Point3d& j : J) {
      const double c[3] = {j.x, j.y, j.z};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) M[i][k] += c[i] * c[k];
    }
    const double rhs[3] = {-D.x, -D.y, -D.z};
    double y[3];
    if (!solve3(M, rhs, y)) return 1;
    const Point3d Y = P3(y);
    const double before[4] = {A.u, A.v, B.u, B.v};
    A.u += vec3_dot(Y, J[0]), A.v += vec3_dot(Y, J[1]);
    B.u -= vec3_dot(Y, b.Ou), B.v -= vec3_dot(Y, b.Ov);
    clamp_params(A);
    clamp_params(B);
    A.u = limit_span(before[0], A.u), A.v = limit_span(before[1], A.v);
    B.u = limit_span(before[2], B.u), B.v = limit_span(before[3], B.v);
    clamp_params(A);
    clamp_params(B);
    stepped = true;
  }
}

int BallCornerSearch() {
  BallCornerState& st = ball_corner_state();
  // Taken before the first draw, so that Esc can give back the picked parameters and the original
  // roles.
  const BallCornerState first = st;
  for (int i1 = 0; i1 < kStarts; ++i1) {
    draw_start(st.surface[0]);
    for (int i2 = 0; i2 < kStarts; ++i2) {
      draw_start(st.surface[1]);
      for (int i3 = 0; i3 < kStarts; ++i3) {
        draw_start(st.surface[2]);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
          int met = 0;
          for (int k = 0; k < 3; ++k) {
            const int r = MeetOffsetPair();
            if (r == kEsc) {
              for (int j = 0; j < 3; ++j) st.surface[j] = first.surface[j];
              return 0;
            }
            // Only a meeting without a step counts. Results 18, 0, 18 give 2, because the middle
            // pair moved a surface that another pair had already matched; a further cycle must
            // confirm all three.
            met += r == kMet;
            rotate_roles(st);
          }
          if (met == 3) return build_corner(st);
        }
      }
    }
  }
  return 0;
}

int BallCorner() {
  BallCornerState& st = ball_corner_state();
  double r = st.last_radius;
  if (edit_double(kTemplateRadius, &r) < 1) return 0;
  // Radii below 0.01 in size become 0 before they are stored, so the next run offers 0 too.
  if (std::fabs(r) < 0.01) r = 0;
  st.radius = st.last_radius = r;
  for (BallCornerSurface& f : st.surface) {
    PickResult pick;
    if (pick_entity(kPromptSurface, kTypeSurface, &pick, false) < 1 || !SurfaceOf(pick.entity)) return 0;
    f.entity = pick.entity;
    f.s = SurfaceOf(pick.entity);
    f.u_range = f.s->u_range, f.v_range = f.s->v_range;
    double u = pick.u, v = pick.v;
    // A negative parameter is taken as not supplied by the pick, and the nearest one to the picked
    // point is found instead.
    if (u < 0 || v < 0) NearestSurfaceParam(f.s, pick.point, &u, &v, 1);
    double P[3], Su[3], Sv[3];
    GeomQuery(f.s, std::clamp(u, 0.0, f.u_range), std::clamp(v, 0.0, f.v_range), P, Su, Sv, nullptr, nullptr,
              nullptr);
    const Point3d N = vec3_cross(P3(Su), P3(Sv));
    // Both arrows use Su x Sv, the normal offset_point uses, so the answer serves directly as the
    // side factor.
    const double plus[3] = {N.x, N.y, N.z}, minus[3] = {-N.x, -N.y, -N.z};
    const int side = ConfirmDirection(P, plus, minus, kPromptSide);
    if (side == 0) return 0;
    f.side = side;
    // The search draws its own starts over these values; they come back into the state when it is
    // stopped with Esc.
    f.u = u, f.v = v;
  }
  return BallCornerSearch() != 0 ? 1 : 0;
}

}  // extern "C"

// The surfaces panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("BallCorner", reinterpret_cast<void*>(&BallCorner)), true);
