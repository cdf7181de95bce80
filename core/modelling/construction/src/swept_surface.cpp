// The surfaces panel's swept surface: the frames along the guide and the
// profile in their coordinates.
#include "modelling/swept_surface.h"

#include <cmath>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_as_spline.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_isolines.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

// The entity types accepted as guide or profile; CurveAsSpline turns the picked one into a spline
// before it is used.
constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr int kPromptGuide = 217, kPromptProfile = 218;
constexpr int kModeTitle = 225, kModeLines = 226;
// A guide whose end points lie closer together than this counts as closed, and its last frame then
// repeats the first.
constexpr double kClosedGap = 0.001;

// The guide's tangent at t, flat for the horizontal mode, of unit length.
Point3d tangent_at(const CurveRecord* g, double t, int mode) {
  double p[3], d[3];
  curve_eval_d1(g, t, p, d);
  // Mode 3 drops the height of the tangent, so the frames turn only about the vertical however the
  // guide climbs.
  if (mode > 2) d[2] = 0;
  return vec3_unit(d[0], d[1], d[2]);
}

// Each chain holds one world coordinate of all three axes: chain 0 takes the x parts of a1, a2 and
// the tangent, chain 1 the y parts, chain 2 the z parts. For a1 = (0,1,0), a2 = (0,0,1) and
// tangent (1,0,0) the points added are (0,0,1), (1,0,0) and (0,1,0).
bool add_rows(Obj3D* const chains[3], Point3d a1, Point3d a2, Point3d a3) {
  return Obj3D_ChainAddPoint(chains[0], a1.x, a2.x, a3.x) >= 1 && Obj3D_ChainAddPoint(chains[1], a1.y, a2.y, a3.y) >= 1 &&
         Obj3D_ChainAddPoint(chains[2], a1.z, a2.z, a3.z) >= 1;
}

// The next frame: turned from the last one onto the new tangent, then its
// axes levelled so that one of them stays horizontal.
void next_frame(Point3d t, Point3d& a1, Point3d& a2) {
  // Crossing the last a2 with the new tangent keeps the turn from one frame to the next small. The
  // axes stay right-handed: a1 x a2 = t.
  Point3d x = vec3_cross(a2, t);
  if (vec3_normalize(&x) >= kZeroLength) {
    a1 = x;
    a2 = vec3_cross(t, a1);
  } else {
    // The last a2 lies along the new tangent and gives no cross product, so the last a1 carries
    // the orientation over instead.
    a2 = vec3_cross(t, a1);
    vec3_normalize(&a2);
    a1 = vec3_cross(a2, t);
  }
  const double h = std::hypot(t.x, t.y);
  // A vertical tangent has no level direction of its own; the turned frame is kept and the
  // division by a zero h is avoided.
  if (t.x == 0 && t.y == 0) return;
  Point3d w{t.y / h, -t.x / h, 0};
  // The axis already nearer to level is replaced by w, the horizontal unit vector square to t,
  // turned to the side that axis was on so the frame does not flip. The other axis is then made
  // again from the cross product.
  if (std::fabs(a2.z) <= std::fabs(a1.z)) {
    if (vec3_dot(w, a2) <= 0) w = -1.0 * w;
    a2 = w;
    a1 = vec3_cross(a2, t);
  } else {
    if (vec3_dot(w, a1) <= 0) w = -1.0 * w;
    a1 = w;
    a2 = vec3_cross(t, a1);
  }
}

// A prepared curve for the sweep, drawn in the colour of the next surface.
Obj3D* pick_curve(int prompt) {
  PickResult r;
  if (pick_entity(prompt, kCurveTypes, &r, false) != kStatusPoint) return nullptr;
  if (!ConfirmCurveDirection(r.entity, r.u)) return nullptr;
  Obj3D* s = CurveAsSpline(r.entity);
  if (!s) return nullptr;
  {
    DisplayLock lock;
    s->colour = PeekSurfaceColor();
  }
  zor_display_entity(s);
  CurveOf(s)->carried = 1.0;
  return s;
}

}  // namespace

extern "C" {

// Samples frames along the guide and stores them as three splines in curves 2 to 4 of the sweep;
// the start frame also goes to o1, o2 and o3. The sweep mode must be set before the call, because
// the tangents depend on it.
int BuildSweepFrames(SurfaceData* s, Obj3D* guide, double o1[3], double o2[3], double o3[3]) {
  const CurveRecord* g = CurveOf(guide);
  if (!s || !g) return 0;
  Obj3D* chains[3] = {Obj3D_CreateChain(), Obj3D_CreateChain(), Obj3D_CreateChain()};
  auto drop = [&] {
    for (Obj3D* c : chains) Obj3D_Delete(c);
  };
  if (!chains[0] || !chains[1] || !chains[2]) return drop(), 0;
  const int mode = s->h.sweep.mode, m = span_count(g);
  const bool closed = len(g->points[g->count - 1] - g->points[0]) < kClosedGap;
  Point3d t = tangent_at(g, 0, mode), a1{0, 0, 0};
  // The start frame is taken from the first world axis not parallel to the tangent. A tangent
  // (1,0,0) gives a1 = (0,1,0) and a2 = (0,0,1); a vertical one fails with z and goes on to y.
  for (Point3d r : {Point3d{0, 0, 1}, Point3d{0, 1, 0}, Point3d{1, 0, 0}}) {
    a1 = vec3_cross(r, t);
    if (vec3_normalize(&a1) >= kZeroLength) break;
  }
  Point3d a2 = vec3_cross(t, a1);
  const Point3d s1 = a1, s2 = a2, s3 = t;
  put(o1, a1), put(o2, a2), put(o3, t);
  if (!add_rows(chains, a1, a2, t)) return drop(), 0;
  // Two frames per span and one at the start: a guide of 3 spans gets 7, at 0, 0.5 and so on up to
  // 3.
  for (int k = 1; k <= 2 * m; ++k) {
    t = tangent_at(g, k * 0.5, mode);
    next_frame(t, a1, a2);
    // On a closed guide the carried frame may come back turned, so the start frame is repeated
    // exactly to make the ends meet.
    const bool last = k == 2 * m && closed;
    if (!add_rows(chains, last ? s1 : a1, last ? s2 : a2, last ? s3 : t)) return drop(), 0;
  }
  Obj3D* rows[3] = {};
  for (int i = 0; i < 3; ++i) rows[i] = Obj3D_PolylineToSpline(chains[i]);
  drop();
  for (int i = 0; i < 3; ++i)
    if (!rows[i]) {
      for (Obj3D* r : rows) Obj3D_Delete(r);
      return 0;
    }
  for (int i = 0; i < 3; ++i) {
    bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, CurveOf(rows[i]));
    CurveRecord* r = take_curve_record(rows[i]);
    DisplayLock lock;
    s->h.sweep.curves[2 + i] = r;
  }
  return 1;
}

int SweptSurfaceCommand() {
  Obj3D* surface = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  Obj3D* guide = pick_curve(kPromptGuide);
  if (!guide) return 0;
  Obj3D* profile = pick_curve(kPromptProfile);
  if (!profile) return 0;
  s->kind = kSurfSweep;
  s->words[0] = s->words[1] = 0;
  s->u_range = s->v_range = 1.0;
  const int mode = ask_alternative(kModeTitle, kModeLines, 3, 1);
  if (mode < 1) return 0;
  // Stored before the frames are built, since BuildSweepFrames reads the mode from the surface.
  s->h.sweep.mode = mode;
  double a[3][3];
  if (BuildSweepFrames(s, guide, a[0], a[1], a[2]) != 1) return 0;
  // The guide's start point is read here, before its curve record is taken from the entity below.
  double p0[3], d[3];
  curve_eval_d1(CurveOf(guide), 0, p0, d);
  {
    CurveRecord* g = take_curve_record(guide);
    CurveRecord* c = take_curve_record(profile);
    DisplayLock lock;
    s->h.sweep.curves[0] = g;
    s->h.sweep.curves[1] = c;
    for (int i = 0; i < c->count; ++i) {
      const Point3d q = c->points[i] - P3(p0);
      // Mode 1 only shifts the profile to the guide's start; the others also express it in the
      // start frame. With the guide starting at (10,0,0) along x, the profile point (10,2,5)
      // becomes (0,2,5) in mode 1 and (2,5,0) otherwise.
      c->points[i] = mode == 1 ? q : Point3d{vec3_dot(q, P3(a[0])), vec3_dot(q, P3(a[1])), vec3_dot(q, P3(a[2]))};
    }
  }
  return commit_new_surface(surface);
}

}  // extern "C"

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("SweptSurface", reinterpret_cast<void*>(&SweptSurfaceCommand)), true);
}  // namespace
