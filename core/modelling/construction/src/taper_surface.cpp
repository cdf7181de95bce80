// Tapered surfaces: a source line sampled along its spline, each point
// paired with the end of its ruling, both point rows smoothed into splines
// and ruled.
#include "modelling/taper_surface.h"

#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_param.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_commands.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/slope_curves.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 545;
constexpr int kPromptCurve = 3;
constexpr int kPromptSide = 77;
constexpr int kTemplateAngle = 145;
constexpr int kTemplateLength = 193;
constexpr int kMsgPercent = 311;
constexpr int kErrNoDirection = 316;
// Degrees to radians; the kept angles are in degrees and are converted where they are passed on.
constexpr double kDegree = 0.017453292519943295;

// The values offered again on the next run.
struct TaperValues {
  double slope_angle = 1.0;
  double slope_length = 10.0;
  double taper_angle = 1.0;
  double taper_length = 10.0;
};
// One instance lives as long as the program, and the edit dialogs write straight into it, so an
// entered value is kept even if a later step is cancelled.
TaperValues& values() {
  static TaperValues v;
  return v;
}

// The two rows of points: the source line and the ruling ends.
struct Rows {
  Obj3D* chain[2] = {nullptr, nullptr};
  // Deletes the chains on each way out of the sampling functions, also when only the first could
  // be created. The splines made from them are separate and go to the caller.
  ~Rows() {
    for (Obj3D* c : chain)
      if (c) Obj3D_Delete(c);
  }
  bool make() { return (chain[0] = Obj3D_CreateChain()) && (chain[1] = Obj3D_CreateChain()); }
  // Points are added in pairs so that equal positions in the two rows belong to the same ruling. A
  // false result means the rows may differ in length, and the callers then give up.
  bool add(Point3d p, Point3d q) {
    return Obj3D_ChainAddPoint(chain[0], p.x, p.y, p.z) == 1 && Obj3D_ChainAddPoint(chain[1], q.x, q.y, q.z) == 1;
  }
  // Both rows as smoothed splines; 1 when both were made.
  int splines(Obj3D* profile[2]) {
    profile[0] = spline_through(chain[0]);
    profile[1] = profile[0] ? spline_through(chain[1]) : nullptr;
    if (profile[1]) return 1;
    // Without the second spline the first is deleted and cleared, so a caller gets both profiles
    // or none.
    if (profile[0]) Obj3D_Delete(profile[0]);
    profile[0] = nullptr;
    return 0;
  }
};

// The tangent at t, or when it vanishes the second derivative, or the
// chord across t.
Point3d tangent_at(const CurveRecord* c, double t) {
  const CurvePointRecord r = MakeCurvePointRecordD2(t, c);
  Point3d T = P3(r.D1);
  if (len(T) >= kZeroLength) return T;
  T = P3(r.D2);
  if (len(T) >= kZeroLength) return T;
  const double n = span_count(c);
  // The chord reaches 1.1 in parameter to either side, held inside the curve: at t = 2.5 of 3
  // spans it runs from 1.4 to 3. The result is not of unit length and can still be zero.
  const CurvePointRecord a = MakeCurvePointRecordD2(std::clamp(t - 1.1, 0.0, n), c);
  const CurvePointRecord b = MakeCurvePointRecordD2(std::clamp(t + 1.1, 0.0, n), c);
  return P3(b.P) - P3(a.P);
}

// The next sample parameter: steps shrink where the curve bends.
double next_t(const CurveRecord* c, double t, double n, double factor, int* steps) {
  const CurvePointRecord r = MakeCurvePointRecordD2(t, c);
  // The step falls with the root of the second derivative: factor 6, tolerance 0.01 and a length
  // of 24 give sqrt(0.06 / 24) = 0.05. The lower bound of 1 limits the step on straight stretches
  // and avoids dividing by zero.
  const double dt = std::sqrt(factor * global_tolerance() / std::max(1.0, len(P3(r.D2))));
  if (++*steps % 5 == 0) zor_message(kMsgPercent, static_cast<int>(t / n * 100));
  // Landing exactly on n gives the curve's end its own sample and lets the callers' loops stop.
  return std::min(t + dt, n);
}

// The spline form of a picked line, polyline or chain (a new entity), or
// the spline itself.
Obj3D* as_spline(Obj3D* curve, bool* made) {
  *made = (curve->type & kTypeBits) != kTypeSpline;
  // When made is set the caller owns the new spline and must delete it; otherwise the result is
  // the person's own curve.
  return *made ? Obj3D_PolylineToSpline(curve) : curve;
}

int commit_ruled(Obj3D* profile[2]) {
  Obj3D* surface = RuledSurface(profile[0], profile[1]);
  if (!surface) return 0;
  Obj3D_UpdateExtent(surface);
  Undo_CommitEntity(surface, 1);
  return 1;
}

}  // namespace

extern "C" {

// Each sample of the curve is projected to the surface, and its ruling runs in the tangent plane
// there along the direction closest to D, which should be of unit length. A negative Ls turns the
// rulings against D. Both profiles stay null on failure.
int SlopeTaperProfiles(Obj3D* surface, Obj3D* curve, const double D_[3], double Ls, double side, Obj3D* profile[2]) {
  profile[0] = profile[1] = nullptr;
  const SurfaceData* s = SurfaceOf(surface);
  bool made = false;
  Obj3D* spline = as_spline(curve, &made);
  const CurveRecord* c = CurveOf(spline);
  if (!s || !c) return 0;
  // Removes the temporary spline at every return below; it holds null when the curve was a spline
  // already.
  struct Drop {
    Obj3D* e;
    ~Drop() {
      if (e) Obj3D_Delete(e);
    }
  } drop{made ? spline : nullptr};
  const double n = span_count(c);
  const Point3d D = P3(D_);
  double u = 0, v = 0;
  const CurvePointRecord first = MakeCurvePointRecordD2(0, c);
  // Finds the starting parameters for the walk along the curve; each later search starts from the
  // previous foot.
  if (ProjectPointToSurface(s, first.P, &u, &v, kStartNearest) != kProjFound) return 0;
  Rows rows;
  if (!rows.make()) return 0;
  int steps = 0;
  for (double t = 0;;) {
    const CurvePointRecord r = MakeCurvePointRecordD2(t, c);
    // The search works on copies, so a failed try leaves the last good parameters for the next
    // one.
    double pu = u, pv = v;
    if (ProjectPointToSurface(s, r.P, &pu, &pv, kStartGiven) != kProjFound) {
      pu = u, pv = v;
      if (ProjectPointToSurface(s, r.P, &pu, &pv, kStartNearest) != kProjFound) return 0;
    }
    u = pu, v = pv;
    SurfacePointRecord q{};
    EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &q);
    const Point3d N = vec3_cross(P3(q.Su), P3(q.Sv));
    if (len(N) < kZeroLength) return error_message(kErrNoDirection), 0;
    const Point3d nn = (side / len(N)) * N;
    // The sine of 90 degrees less the angle is the cosine of the angle between normal and D. The
    // clamp keeps acos defined when rounding takes the product just past 1.
    const double cn = std::sin(1.5707963267948966 - std::acos(std::clamp(vec3_dot(nn, D), -1.0, 1.0)));
    // Taking the normal's share out of D leaves its part in the tangent plane: nn = (0.6,0,0.8)
    // and D = (0,0,1) give w = (-0.48,0,0.36), of length 0.6. Where D runs along the normal
    // nothing is left, and no ruling can be drawn.
    const Point3d w = D - cn * nn;
    if (len(w) < kZeroLength) return error_message(kErrNoDirection), 0;
    const Point3d P = P3(r.P);
    if (!rows.add(P, P + (Ls / len(w)) * w)) return 0;
    // Tested after the pair is added, so the end of the curve is included.
    if (t >= n) break;
    t = next_t(c, t, n, 6, &steps);
  }
  return rows.splines(profile);
}

// Rulings lean by the angle b, in radians, from the direction against D towards the chosen side of
// the curve. No surface is needed; the side comes from the curve's tangent and D.
int CurveTaperProfiles(Obj3D* curve, const double D_[3], double length, double side, double b, Obj3D* profile[2]) {
  profile[0] = profile[1] = nullptr;
  const CurveRecord* c = CurveOf(curve);
  if (!c) return 0;
  const double n = span_count(c), cb = std::cos(b);
  const Point3d D = P3(D_);
  Rows rows;
  if (!rows.make()) return 0;
  int steps = 0;
  for (double t = 0;;) {
    const Point3d P = P3(MakeCurvePointRecordD2(t, c).P);
    const Point3d T = tangent_at(c, t);
    Point3d B = vec3_cross((1 / std::max(len(T), kZeroLength)) * T, D);
    // A tangent along D has no sideways direction, so the x axis stands in.
    if (len(B) < kZeroLength) B = {1, 0, 0};
    B = (side / len(B)) * B;
    // With T = (1,0,0), D = (0,0,1), side 1 and b of 30 degrees, r is (0,-0.5,-0.866): a length of
    // 10 ends 5 to the side and 8.66 down. Near 90 degrees the D part is dropped and only the
    // sideways direction remains.
    const Point3d r = std::fabs(cb) >= kZeroLength ? std::sin(b) * B - cb * D : dsign(std::sin(b)) * B;
    if (len(r) < kZeroLength || !rows.add(P, P + (length / len(r)) * r)) return 0;
    if (t >= n) break;
    t = next_t(c, t, n, 2, &steps);
  }
  const int ok = rows.splines(profile);
  return ok;
}

int TaperFromSurfaceSlope(Obj3D* surface) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  double D[3];
  GetWorkViewNormal(D);
  TaperValues& kept = values();
  if (edit_double(kTemplateAngle, &kept.slope_angle) != 1) return 0;
  SurfacePointRecord r{};
  // The arrows stand at 31 percent of both parameter ranges, a point inside the surface rather
  // than on its edge.
  EvalSurfaceClamped(0.31 * s->u_range, 0.31 * s->v_range, s, s->u_range, s->v_range, &r);
  const Point3d N = vec3_cross(P3(r.Su), P3(r.Sv));
  const double plus[3] = {N.x, N.y, N.z}, minus[3] = {-N.x, -N.y, -N.z};
  const int side = ConfirmDirection(r.S, plus, minus, kPromptSide);
  if (side == 0) return 0;
  if (edit_double(kTemplateLength, &kept.slope_length) != 1) return 0;
  EntListNode* lines = nullptr;
  const double sn = side == 1 ? 1.0 : -1.0;
  // The angle is handed over as its complement in radians: 1 degree becomes 89 degrees, about
  // 1.553.
  int result = SlopeCurvesOnSurface(surface, D, &lines, 1.5707963267948966 - kept.slope_angle * kDegree, sn) == 1;
  for (EntListNode* node = lines; node && result; node = node->next) {
    Obj3D* profile[2];
    // The negative length sends the rulings against the view normal. The loop ends at the first
    // failure, and surfaces committed before it remain.
    result = SlopeTaperProfiles(surface, node->entity, D, -kept.slope_length, sn, profile) && commit_ruled(profile);
  }
  // The slope curves only served as sources, so they are deleted after success and failure alike,
  // before the list itself is freed.
  for (EntListNode* node = lines; node; node = node->next)
    if (node->entity) Obj3D_Delete(node->entity);
  EntList_Free(&lines);
  return result;
}

int TaperFromCurve() {
  double D[3];
  GetWorkViewNormal(D);
  PickResult pick;
  if (pick_entity(kPromptCurve, kTypeSpline | kTypeLine | kTypePolyline | kTypeChain, &pick, false) != kStatusPoint ||
      !pick.entity)
    return 0;
  bool made = false;
  Obj3D* spline = as_spline(pick.entity, &made);
  const CurveRecord* c = CurveOf(spline);
  if (!c) return 0;
  TaperValues& kept = values();
  int result = 0;
  // From here a refusal only leaves result at 0 instead of returning, so that the temporary spline
  // is still deleted at the end.
  if (edit_double(kTemplateAngle, &kept.taper_angle) == 1) {
    const double t0 = 0.31 * span_count(c);
    const Point3d P0 = P3(MakeCurvePointRecordD2(t0, c).P);
    const Point3d B = vec3_cross(tangent_at(c, t0), P3(D));
    const double p[3] = {P0.x, P0.y, P0.z}, plus[3] = {B.x, B.y, B.z}, minus[3] = {-B.x, -B.y, -B.z};
    const int side = ConfirmDirection(p, plus, minus, kPromptSide);
    Obj3D* profile[2];
    if (side != 0 && edit_double(kTemplateLength, &kept.taper_length) == 1 &&
        CurveTaperProfiles(spline, D, kept.taper_length, side == 1 ? 1.0 : -1.0, kept.taper_angle * kDegree, profile))
      result = commit_ruled(profile);
  }
  if (made) Obj3D_Delete(spline);
  return result;
}

int TaperSurface() {
  PickResult pick;
  const int status = pick_entity(kPromptSurface, kTypeSurface, &pick, false);
  if (status < 0) return 0;
  // A picked surface starts the slope taper; ending the prompt without a pick goes on to the taper
  // from a curve, and a negative status cancels.
  if (status == kStatusPoint && SurfaceOf(pick.entity)) return TaperFromSurfaceSlope(pick.entity);
  if (status == kStatusEnd) return TaperFromCurve();
  return 0;
}

}  // extern "C"

// The surfaces panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("TaperSurface", reinterpret_cast<void*>(&TaperSurface)), true);
