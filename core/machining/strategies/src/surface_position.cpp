// The cutter at a surface point and the moves around it.
#include "strategies/surface_position.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "mesh/drop_cutter.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/spline_nearest.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/views.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr double kTiny = 2.220446049250313e-16;
constexpr double kDegrees = 57.29577951308232;
constexpr int kErrWrongType = 302;

MeshPoint Add(const MeshPoint& a, const MeshPoint& b, double k = 1.0) {
  return MeshPoint{a.x + k * b.x, a.y + k * b.y, a.z + k * b.z};
}
MeshPoint Scale(const MeshPoint& a, double k) { return MeshPoint{a.x * k, a.y * k, a.z * k}; }
double Dot(const MeshPoint& a, const MeshPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const MeshPoint& a) { return std::sqrt(Dot(a, a)); }
MeshPoint Unit(const MeshPoint& a) {
  const double l = Length(a);
  // A zero vector comes back unchanged, so callers test the length where they need a real
  // direction.
  return l > 0.0 ? Scale(a, 1.0 / l) : a;
}
double Angle(const MeshPoint& a, const MeshPoint& b) {
  const double la = Length(a), lb = Length(b);
  if (la <= 0.0 || lb <= 0.0) return 0.0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0));
}
// Right-hand rotation by degrees about the unit axis through the origin.
MeshPoint Rotate(MeshPoint p, const MeshPoint& axis, double degrees) {
  rotate_point_axis(&p.x, &p.y, &p.z, degrees, axis.x, axis.y, axis.z);
  return p;
}
MeshPoint FromArray(const double* a) { return MeshPoint{a[0], a[1], a[2]}; }
double& Component(MeshPoint& p, int k) { return k == 1 ? p.x : k == 2 ? p.y : p.z; }

void Emit(const MeshPoint& p, const MeshPoint& a, int flag) { AddPathPoint(p.x, p.y, p.z, a.x, a.y, a.z, flag); }

// Step 6: the axis held on the rotary axis k and the tip of that axis.
MeshPoint RotaryPosition(const MeshPoint& S, const MeshPoint& N, MeshPoint* T, int k) {
  SurfaceCutter& c = surface_cutter();
  const MeshPoint E{k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0, k == 3 ? 1.0 : 0.0};
  const MeshPoint offset = Add(S, N, c.allowance);
  MeshPoint M = N, Q = offset;
  Component(M, k) = 0.0;
  Component(Q, k) = 0.0;
  // With the normal along the rotary axis nothing is left of its projection, so the radial
  // direction of the offset point stands in.
  if (Length(M) < kEps) M = Q;
  M = Unit(M);
  // a1 is the angle from the normal to the plane square to the rotary axis, a2 the lean that T
  // already has. If a2 is larger, some direction in that plane keeps the lean, at theta from M
  // with cos(a2) = cos(a1) * cos(theta). For a1 = 30 and a2 = 45 degrees, theta is about 35.3.
  const double a1 = Angle(N, M), a2 = Angle(N, *T);
  if (a2 > a1 && std::fabs(std::cos(a1)) >= kTiny) {
    // Rounding may push the ratio past 1: the arc cosine takes it at 1.
    const double theta = std::acos(std::clamp(std::cos(a2) / std::cos(a1), -1.0, 1.0)) * kDegrees;
    // Both turns give the same lean from the normal; the one nearer to the incoming axis is kept.
    const MeshPoint M1 = Rotate(M, E, theta), M2 = Rotate(M, E, -theta);
    *T = Angle(*T, M2) <= Angle(*T, M1) ? M2 : M1;
  }
  // Flattens T into the plane square to the rotary axis. If nothing remains, the radial direction
  // of the point is used, and on the rotary axis itself the axis of the previous position.
  Component(*T, k) = 0.0;
  if (Length(*T) >= kEps) {
    *T = Unit(*T);
  } else if (Length(Q) >= kEps) {
    *T = Unit(Q);
  } else {
    *T = c.last_axis;
  }
  // At 90 the tool axis stays square to the rotary axis. Otherwise E is turned towards T by
  // angle4d, so 80 leaves the tool 80 degrees from the rotary axis.
  if (c.angle4d != 90.0) {
    const MeshPoint W = Unit(Vec3Cross(E, *T));
    *T = Unit(Rotate(E, W, c.angle4d));
  }
  // Keeps the tool axis pointing to the machining side of the surface.
  if (Dot(*T, N) < -kEps) *T = Scale(*T, -1.0);
  const MeshPoint B = Vec3Cross(N, *T);
  // With the tool axis along the normal there is no sideways direction to shift in, so the offset
  // contact point is itself the tip.
  if (Length(B) < kEps) return offset;
  const MeshPoint r = Unit(Vec3Cross(*T, B));
  // From the contact to the centre of the corner radius along N, sideways to the tool axis by the
  // flat radius D / 2 - R, then down the axis by R to the tip.
  return Add(Add(Add(offset, N, c.R), r, c.D / 2 - c.R), *T, -c.R);
}

int ContactPositions(const MeshPoint& S, const MeshPoint& N, const double* Su, const double* Sv, const double* Suu,
                     const double* Svv, const double* Suv, MeshPoint pos[2]);

// The tip raised to the drop of the cutter onto the prepared mesh where
// the cutter placed at its contact would reach into the surface elsewhere
// by more than half the accuracy (the mesh itself lies within the
// accuracy of the surface).
MeshPoint KeptOffMesh(MeshPoint p) {
  int status = 0;
  const double z = mesh::DropCutterZ(&status, p.x, p.y);
  // The tip is only ever raised, and a drop without status 1 leaves it where it was.
  if (status == 1 && z > p.z + 0.5 * surface_cutter().accuracy) p.z = z;
  return p;
}

// Steps 8 and 9: the tips of the vertical cutter.
int ThreeAxisPositions(const MeshPoint& S, const MeshPoint& N, const double* Su, const double* Sv, const double* Suu,
                       const double* Svv, const double* Suv, MeshPoint pos[2]) {
  const int k = ContactPositions(S, N, Su, Sv, Suu, Svv, Suv, pos);
  if (surface_cutter().keep_off_mesh)
    for (int i = 0; i < k; ++i) pos[i] = KeptOffMesh(pos[i]);
  return k;
}

// The tips of the vertical cutter touching the surface at S.
int ContactPositions(const MeshPoint& S, const MeshPoint& N, const double* Su, const double* Sv, const double* Suu,
                     const double* Svv, const double* Suv, MeshPoint pos[2]) {
  const SurfaceCutter& c = surface_cutter();
  pos[0] = Add(S, N, c.allowance);
  const double h = std::hypot(N.x, N.y);
  // On a horizontal spot the normal has no direction in plan, and the division by h below would
  // fail.
  if (h > kTiny) {
    pos[0].z += (N.z - 1.0) * c.R;
    // The flat radius is divided by h because N.x and N.y have length h in plan. With D = 10, R =
    // 2, no allowance and N = (0.6, 0, 0.8), k = 3 / 0.6 + 2 = 7: the tip lies 4.2 to the side and
    // 0.4 below the contact.
    const double k = (c.D / 2 - c.R) / h + c.R;
    pos[0].x += k * N.x;
    pos[0].y += k * N.y;
    return 1;
  }
  const double du = c.walk_du, dv = c.walk_dv;
  // Second derivative of the height along the walking direction. Without a walking step it is 0,
  // and the single centred tip is kept.
  const double curvature = Suu[2] * du * du + 2.0 * Suv[2] * du * dv + Svv[2] * dv * dv;
  if (curvature >= 0.0) return 1;
  // A crest falling away ahead: the rear and the front edge of the bottom.
  const double wx = Su[0] * du + Sv[0] * dv, wy = Su[1] * du + Sv[1] * dv;
  const double w = std::hypot(wx, wy);
  if (w <= 0.0) return 1;
  // Scales the walking direction to the flat radius: D = 10 and R = 2 move the tips 3 back and 3
  // ahead. The rear one comes first because FollowPiece emits them in order and continues from the
  // last.
  const double f = (c.D / 2 - c.R) / w;
  pos[1] = pos[0];
  pos[0].x -= f * wx;
  pos[0].y -= f * wy;
  pos[1].x += f * wx;
  pos[1].y += f * wy;
  return 2;
}

}  // namespace

SurfaceCutter& surface_cutter() {
  static SurfaceCutter cutter;
  return cutter;
}

// Fills pos and returns how many entries are valid: 1 or 2 for the vertical cutter, 1 in the other
// modes. The caller must provide room for two. Modes that lean the axis along the walk read the UV
// track, so it has to be stepped before the call.
int SurfaceToolPosition(Obj3D* surface, double u, double v, MeshPoint pos[2], MeshPoint* normal, MeshPoint* axis) {
  SurfaceCutter& c = surface_cutter();
  const SurfaceData* s = SurfaceOf(surface);
  double P[3] = {0, 0, 0}, Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0}, Suu[3] = {0, 0, 0}, Svv[3] = {0, 0, 0},
         Suv[3] = {0, 0, 0};
  if (s) GeomQuery(s, u, v, P, Su, Sv, Suu, Svv, Suv);
  const MeshPoint S = FromArray(P);
  MeshPoint N = Vec3Cross(FromArray(Su), FromArray(Sv));
  // Parallel or vanishing tangents give no usable cross product, so the normal is asked for
  // separately.
  if (Length(N) <= kEps && s) {
    double n[3] = {0, 0, 1};
    SurfaceNormal(s, u, v, n);
    N = FromArray(n);
  }
  N = Scale(Unit(N), c.side);
  *normal = N;
  if (c.orientation_mode == 0) {
    *axis = MeshPoint{0.0, 0.0, 1.0};
    return ThreeAxisPositions(S, N, Su, Sv, Suu, Svv, Suv, pos);
  }
  MeshPoint p = Add(S, N, c.allowance), T = N;
  if (c.orientation_mode == 1 && std::fabs(c.slope5d) > kEps) {
    const auto& track = toolpath::uv_track();
    TiltToolAxis(&p, &T, Add(Scale(FromArray(Su), track.du), FromArray(Sv), track.dv), c.slope5d);
  } else if (c.orientation_mode == 2) {
    // Without a chosen direction the axis leans along +u.
    const int d = c.direction >= 1 && c.direction <= 4 ? c.direction : 1;
    const MeshPoint dir = Scale(FromArray(d == 1 || d == 3 ? Su : Sv), d <= 2 ? 1.0 : -1.0);
    // Here slope5d is measured from the surface, not from the normal as in mode 1: 90 keeps the
    // axis on the normal and 60 leans it by 30 degrees.
    TiltToolAxis(&p, &T, dir, 90.0 - c.slope5d);
  }
  // The rotary step keeps only the leaned axis T and works out the tip afresh from S and N.
  if (c.rotary_mode >= 1 && c.rotary_mode <= 3) p = RotaryPosition(S, N, &T, c.rotary_mode);
  pos[0] = p;
  *axis = T;
  // Saved for the next call, where RotaryPosition falls back on it.
  c.last_axis = T;
  return 1;
}

// Leans the axis n towards a by the angle in degrees while the centre C of the corner radius stays
// fixed, then rebuilds the tip from C. For a ball cutter D / 2 equals R, so the sideways term
// drops out.
void TiltToolAxis(MeshPoint* p, MeshPoint* n, MeshPoint a, double angle) {
  const SurfaceCutter& c = surface_cutter();
  const MeshPoint C = Add(*p, *n, c.R);
  // W is taken before either vector turns, so n and a rotate together and keep the angle between
  // them.
  const MeshPoint W = Unit(Vec3Cross(*n, a));
  a = Unit(Rotate(a, W, angle));
  *n = Unit(Rotate(*n, W, angle));
  *p = Add(Add(C, *n, -c.R), a, -(c.D / 2 - c.R));
}

MeshPoint NearestPointOnCurve(Obj3D* curve, const MeshPoint& p) {
  const CurveRecord* c = curve && (curve->type & kTypeSpline) ? CurveOf(curve) : nullptr;
  if (!c) {
    zor_error_message(kErrWrongType);
    return p;
  }
  // Neighbouring spans share an end point: a count of 7 gives 2 spans, and fewer than 4 gives
  // none. The parameter t runs over the spans, hence the division by spans before the evaluation.
  const int spans = (c->count - 1) / 3;
  if (spans < 1) return p;
  const double P[3] = {p.x, p.y, p.z};
  double d2 = 0.0, t = 0.0;
  NearestPointOnSpline(P, c, 0.0, spans, &d2, &t);
  double q[3] = {p.x, p.y, p.z}, d1[3], dd[3];
  Obj3D_EvalPoint(curve, t / spans, q, d1, dd);
  return FromArray(q);
}

MeshPoint ApproachStartPoint(const MeshPoint& s, const MeshPoint& n, const MeshPoint& a) {
  const SurfaceCutter& c = surface_cutter();
  return Add(Add(s, n, c.norm_jump_in), a, c.axis_jump_in);
}

// Comes in from the far point to the one above the surface along the normal. Jumps no longer than
// the accuracy emit nothing, and p then keeps its old value. With jumps of 2 along n and 5 along
// a, the moves go to s + 2n + 5a and then to s + 2n.
void ApproachMoves(MeshPoint* p, const MeshPoint& s, const MeshPoint& n, const MeshPoint& a, int flag) {
  const SurfaceCutter& c = surface_cutter();
  if (c.axis_jump_in > c.accuracy) {
    *p = Add(Add(s, n, c.norm_jump_in), a, c.axis_jump_in);
    Emit(*p, a, flag);
  }
  if (c.norm_jump_in > c.accuracy) {
    *p = Add(s, n, c.norm_jump_in);
    Emit(*p, a, flag);
  }
}

// The approach in reverse order, normal first and then axis, each move starting from where the
// last one left p.
void RetractMoves(MeshPoint* p, const MeshPoint& n, const MeshPoint& a) {
  const SurfaceCutter& c = surface_cutter();
  if (c.norm_jump_out > c.accuracy) {
    *p = Add(*p, n, c.norm_jump_out);
    Emit(*p, a, -2);
  }
  if (c.axis_jump_out > c.accuracy) {
    *p = Add(*p, a, c.axis_jump_out);
    Emit(*p, a, -2);
  }
  if (c.exit_curve) {
    const MeshPoint q = NearestPointOnCurve(c.exit_curve, *p);
    // Only the plan position comes from the exit curve; the height reached by the retract is kept.
    p->x = q.x;
    p->y = q.y;
    Emit(*p, a, -2);
  }
}

// Pulls parameters outside the surface just inside its range. A value of 0 also moves up to kTiny,
// while one equal to the range passes unchanged.
void ClampSurfaceUV(double* u, double* v, Obj3D* surface) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return;
  if (*u > s->u_range) {
    *u = s->u_range - kTiny;
  } else if (*u < kTiny) {
    *u = kTiny;
  }
  if (*v > s->v_range) {
    *v = s->v_range - kTiny;
  } else if (*v < kTiny) {
    *v = kTiny;
  }
}

}  // namespace zor::strategies
