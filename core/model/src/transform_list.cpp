/*
 * Keeps a list of translations, scales, rotations and mirrors in the session and applies it in
 * place to points, curves, surfaces and shells. The XfList_Add functions append steps, and
 * XfList_ApplyToEntity runs them in order, with the shared index telling TransformEntityByStep
 * which one to take. Positions take the whole step, while directions and local coordinates take
 * its linear part. MoveEntity, RotateEntity and ScaleEntity borrow the same list for a single
 * step: save, clear, add, apply, restore, in that order.
 */
#include "model/transform_list.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "kernel/bsplsurf.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "model/session.h"

namespace {

constexpr int kErrNoMemory = 201;
constexpr double kTiny = 1.1920928955078125e-7;
constexpr double kDegree = 0.017453292519943295;

struct ListState {
  TransformStep steps[kTransformListCapacity];
  int count = 0;
  int current = 0;
  int mask = 0;
};

// The command's list and the slot a one-shot operation keeps it in.
struct TransformContext {
  ListState list;
  // Holds one list, not a stack: a second XfList_Save overwrites the first, so saves cannot nest.
  ListState saved;
};

TransformContext& context() { return zor::model::session().state<TransformContext>(); }
ListState& list() { return context().list; }

void translate(const TransformStep& s, double* p) {
  for (int k = 0; k < 3; ++k) p[k] += s.param[k];
}
// The fixed point keeps its place: center 10, factor 2 and p = 13 give (13 - 10) * 2 + 10 = 16.
void scale(const TransformStep& s, double* p) {
  for (int k = 0; k < 3; ++k) p[k] = (p[k] - s.param[k]) * s.param[3 + k] + s.param[k];
}
// Rodrigues' rotation matrix about the axis param[3..5] through param[0..2]. The axis must have
// unit length, which XfList_AddRotation sees to. Positive angles follow the right-hand rule: 90
// degrees about z take (1, 0, 0) to (0, 1, 0).
void rotate(const TransformStep& s, double* p) {
  const double* c = s.param;
  const double nx = s.param[3], ny = s.param[4], nz = s.param[5];
  const double th = s.param[6] * kDegree, co = std::cos(th), si = std::sin(th), t = 1 - co;
  const double R[3][3] = {{(1 - nx * nx) * co + nx * nx, t * nx * ny - si * nz, t * nx * nz + si * ny},
                          {t * nx * ny + si * nz, (1 - ny * ny) * co + ny * ny, t * ny * nz - si * nx},
                          {t * nx * nz - si * ny, t * ny * nz + si * nx, (1 - nz * nz) * co + nz * nz}};
  const double r[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  for (int k = 0; k < 3; ++k) p[k] = c[k] + R[k][0] * r[0] + R[k][1] * r[1] + R[k][2] * r[2];
}
// t is the signed distance from the plane only if the normal in param[0..2] has unit length;
// XfList_AddMirror stores it as passed, so its caller must supply it so. For the plane z = 5,
// given as (0, 0, 1, -5), a point at z = 8 has t = 3 and lands on z = 2.
void mirror(const TransformStep& s, double* p) {
  const double t = s.param[0] * p[0] + s.param[1] * p[1] + s.param[2] * p[2] + s.param[3];
  for (int k = 0; k < 3; ++k) p[k] -= 2 * t * s.param[k];
}

// Every application of a step goes through this table, by kind.
using StepAction = void (*)(const TransformStep&, double*);
// Indexed by kind, as is kMaskBit, so the order of both tables must follow the values of the kXf
// constants.
constexpr StepAction kActions[4] = {translate, scale, rotate, mirror};
constexpr int kMaskBit[4] = {kXfSkipTranslate, kXfSkipScale, kXfSkipRotate, kXfSkipMirror};

bool suppressed(const TransformStep& s) {
  return s.kind < 0 || s.kind > 3 || (list().mask & kMaskBit[s.kind]) != 0;
}

void apply(const TransformStep& s, double* p) {
  if (!suppressed(s)) kActions[s.kind](s, p);
}

// The step without its fixed point: for directions and local coordinates.
TransformStep linear_part(TransformStep s) {
  switch (s.kind) {
    case kXfTranslate:
    case kXfScale:
    case kXfRotate:
      s.param[0] = s.param[1] = s.param[2] = 0;
      break;
    case kXfMirror:
      s.param[3] = 0;
      break;
  }
  return s;
}

void add_step(int kind, std::initializer_list<double> params) {
  ListState& l = list();
  if (l.count >= kTransformListCapacity) {
    zor::model::error_message(kErrNoMemory);
    return;
  }
  TransformStep& s = l.steps[l.count++];
  s = TransformStep{kind, {0, 0, 0, 0, 0, 0, 0}};
  int k = 0;
  for (double v : params) s.param[k++] = v;
}

void apply_points(const TransformStep& s, Point3d* points, long n) {
  if (!points) return;
  for (long i = 0; i < n; ++i) apply(s, &points[i].x);
}
void apply_curve(const TransformStep& s, CurveRecord* c) {
  if (c) apply_points(s, c->points, c->count);
}
void apply_curve_list(const TransformStep& s, CurveRecord* head) {
  for (CurveRecord* c = head; c; c = c->next) apply_curve(s, c);
}

// The axis is moved as two points, a and a + axis_dir, and rebuilt from their difference, so a
// translation cancels out of the direction; normalizing removes the length that a scale puts in.
void transform_revolution(const TransformStep& s, RevolutionPart& r) {
  apply_curve(s, r.curve);
  double a[3] = {r.axis_point[0], r.axis_point[1], r.axis_point[2]};
  double b[3] = {a[0] + r.axis_dir[0], a[1] + r.axis_dir[1], a[2] + r.axis_dir[2]};
  apply(s, a);
  apply(s, b);
  Point3d d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  vec3_normalize(&d);
  // A mirror image turns the other way; a negative x factor flips the axis
  // the profile is turned about.
  if (s.kind == kXfMirror) r.angle = -r.angle;
  // With three factors of -1 the moved points already give -axis_dir; a point reflection leaves
  // the sense of a rotation alone, so this second flip restores the axis.
  if (s.kind == kXfScale && s.param[3] < 0) d = {-d.x, -d.y, -d.z};
  for (int k = 0; k < 3; ++k) r.axis_point[k] = a[k];
  r.axis_dir[0] = d.x, r.axis_dir[1] = d.y, r.axis_dir[2] = d.z;
}

// The frame curves hold the x, y and z components of the three frame
// axes: each axis is gathered from them, turned and written back.
void transform_frames(const TransformStep& lin, CurveRecord* a, CurveRecord* b, CurveRecord* c) {
  if (!a || !b || !c) return;
  const int n = std::min(a->count, std::min(b->count, c->count));
  for (int i = 0; i < n; ++i) {
    Point3d* rows[3] = {&a->points[i], &b->points[i], &c->points[i]};
    for (int comp = 0; comp < 3; ++comp) {
      double axis[3];
      // For comp = 0 this reads the x fields of the three curves at point i, which together form
      // the first axis of that frame.
      for (int r = 0; r < 3; ++r) axis[r] = (&rows[r]->x)[comp];
      apply(lin, axis);
      for (int r = 0; r < 3; ++r) (&rows[r]->x)[comp] = axis[r];
    }
  }
}

void transform_sweep(const TransformStep& s, SweepPart& w) {
  apply_curve(s, w.curves[0]);
  if (s.kind == kXfTranslate) return;
  const TransformStep lin = linear_part(s);
  // A scale leaves the frame axes alone, so they keep their length, and acts on curves[1] about
  // the origin instead.
  if (s.kind != kXfScale) transform_frames(lin, w.curves[2], w.curves[3], w.curves[4]);
  if (w.mode == 1 || s.kind == kXfScale) apply_curve(lin, w.curves[1]);
}

void transform_grid(const TransformStep& s, SurfaceData* d) {
  PatchGridPart& g = d->h.grid;
  apply_curve_list(s, g.first_head);
  apply_curve_list(s, g.second_head);
  if (!g.patches) return;
  // Twists are vectors, not positions: the linear part turns and scales them, and a translation
  // leaves them unchanged.
  const TransformStep lin = linear_part(s);
  const long patches = static_cast<long>(d->u_range) * static_cast<long>(d->v_range);
  for (long i = 0; i < patches; ++i)
    for (auto& twist : g.patches[i].twist) apply(lin, twist);
}

void transform_arc_sweep(const TransformStep& s, ArcSweepPart& a) {
  apply_curve(s, a.spine);
  if (s.kind == kXfMirror || s.kind == kXfRotate) {
    const TransformStep lin = linear_part(s);
    apply_curve(lin, a.dir1);
    apply_curve(lin, a.dir2);
  } else if (s.kind == kXfScale) {
    // The x factor stands for all three, which is exact for a uniform scale; transform_surface
    // scales the offset the same way.
    a.radius *= s.param[3];
  }
}

// An affine map of a B-spline surface is the B-spline of the mapped control points, so moving
// these moves the whole surface and the knots need no change.
void transform_spline(const TransformStep& s, BsplSurface* b) {
  if (!b) return;
  for (int i = 0; i <= b->last_u(); ++i)
    for (int j = 0; j <= b->last_v(); ++j) {
      double p[3];
      if (!BsplSurfaceGetPoint(b, p, i, j)) continue;
      apply(s, p);
      BsplSurfaceSetPoint(b, p, i, j);
    }
}

void transform_surface(const TransformStep& s, Obj3D* e, SurfaceData* d) {
  switch (d->kind) {
    case kSurfRuled:
      apply_curve(s, d->h.ruled.first);
      apply_curve(s, d->h.ruled.second);
      break;
    case kSurfRevolution:
      transform_revolution(s, d->h.revolution);
      break;
    case kSurfSweep:
      transform_sweep(s, d->h.sweep);
      break;
    case kSurfPatchGrid:
      transform_grid(s, d);
      break;
    case kSurfArcSweep:
      transform_arc_sweep(s, d->h.arc);
      break;
    case kSurfBezierGrid:
      apply_points(s, d->h.bezier.points, static_cast<long>(d->h.bezier.n) * d->h.bezier.m);
      break;
    case kSurfSpline:
      transform_spline(s, d->h.spline.surface);
      break;
  }
  if (s.kind == kXfScale) d->offset *= s.param[3];
  // The cross product of two mirrored derivatives points opposite to the mirrored normal, so an
  // offset measured along the normal needs the other sign to stay on its side of the surface.
  if (s.kind == kXfMirror) d->offset = -d->offset;
  // As many display points as the surface has (trimmed or not), never more.
  apply_points(s, d->display, SurfaceDisplayCount(e));
}

}  // namespace

extern "C" {

// The stored steps and the index stay as they are; with count at 0 no step is applied.
void XfList_Clear() {
  list().count = 0;
  list().mask = 0;
}
void XfList_SetMask(int mask) { list().mask = mask; }
void XfList_Save() { context().saved = context().list; }
void XfList_Restore() { context().list = context().saved; }
int XfList_Count() { return list().count; }

void XfList_AddTranslation(double dx, double dy, double dz) { add_step(kXfTranslate, {dx, dy, dz}); }
void XfList_AddUniformScale(double cx, double cy, double cz, double k) { add_step(kXfScale, {cx, cy, cz, k, k, k}); }
void XfList_AddScale(double cx, double cy, double cz, double kx, double ky, double kz) {
  add_step(kXfScale, {cx, cy, cz, kx, ky, kz});
}
void XfList_AddRotation(double cx, double cy, double cz, double ax, double ay, double az, double degrees) {
  Point3d a{ax, ay, az};
  vec3_normalize(&a);
  add_step(kXfRotate, {cx, cy, cz, a.x, a.y, a.z, degrees});
}
void XfList_AddMirror(double a, double b, double c, double d) { add_step(kXfMirror, {a, b, c, d}); }

void XfList_ApplyToPoint(double p[3]) {
  for (int i = 0; i < list().count; ++i) apply(list().steps[i], p);
}

void XfList_ApplyToPointAndVector(double p[3], double v[3]) {
  // q is the end point of the vector, taken before p changes. A scale by 3 about the origin with p
  // = (1, 0, 0) and v = (0, 0, 2) moves p to (3, 0, 0) and q to (3, 0, 6), so v becomes (0, 0, 6).
  double q[3] = {p[0] + v[0], p[1] + v[1], p[2] + v[2]};
  XfList_ApplyToPoint(p);
  XfList_ApplyToPoint(q);
  for (int k = 0; k < 3; ++k) v[k] = q[k] - p[k];
}

void XfList_ApplyToEntity(Obj3D* entity) {
  // The index lives in the list: a shell's faces run the whole list inside
  // the first pass and leave it at the end, so the shell takes each step
  // once.
  ListState& l = list();
  for (l.current = 0; l.current < l.count; ++l.current) TransformEntityByStep(entity);
}

void XfList_ApplyStepToPoint(double p[3]) {
  if (list().current >= 0 && list().current < list().count) apply(list().steps[list().current], p);
}
int XfList_StepKind() { return list().steps[list().current].kind; }
void XfList_GetStep(TransformStep* step) { *step = list().steps[list().current]; }
void XfList_SetStep(const TransformStep* step) { list().steps[list().current] = *step; }

// Judges each scale step by itself and ignores the mask: factors (2, 1, 1) followed by (0.5, 1, 1)
// cancel out but still return 1.
int XfList_HasNonUniformScale() {
  for (int i = 0; i < list().count; ++i) {
    const TransformStep& s = list().steps[i];
    if (s.kind != kXfScale) continue;
    if (std::fabs(s.param[3] - s.param[4]) > kTiny || std::fabs(s.param[3] - s.param[5]) > kTiny) return 1;
  }
  return 0;
}

void TransformEntityByStep(Obj3D* entity) {
  if (!entity || !entity->data) return;
  const ListState& l = list();
  if (l.current < 0 || l.current >= l.count) return;
  const TransformStep s = l.steps[l.current];
  {
    zor::model::DisplayLock lock;
    // A moved entity no longer matches its copy in a work plane's detail.
    if (entity->type & kTypeHasTwin) Obj3D_DeleteTwin2D(entity);
    switch (entity->type & 0xffff) {
      case kTypePoint:
        apply(s, &PointOf(entity)->point.x);
        break;
      case kTypeSpline:
      case kTypeLine:
      case kTypePolyline:
        apply_curve(s, CurveOf(entity));
        break;
      case kTypeChain:
        for (PointNode* n = ChainOf(entity)->head; n; n = n->next) apply(s, &n->point.x);
        break;
      case kTypeShell: {
        ShellData* sh = ShellOf(entity);
        // Each member's pass takes its own DisplayLock while this one is held, so the lock must
        // allow nesting within a thread.
        for (int i = 0; i < sh->count; ++i) XfList_ApplyToEntity(sh->members[i]);
        break;
      }
      case kTypeSurface:
        transform_surface(s, entity, SurfaceOf(entity));
        break;
      default:
        break;
    }
  }
  Obj3D_UpdateExtent(entity);
}

// Clearing also drops the command's mask, so the move takes effect whatever kinds the command
// skips; the restore brings back its steps, index and mask. This function and the two below share
// the single saved slot, so they replace a list the caller saved beforehand.
int MoveEntity(Obj3D* entity, double dx, double dy, double dz) {
  XfList_Save();
  XfList_Clear();
  XfList_AddTranslation(dx, dy, dz);
  XfList_ApplyToEntity(entity);
  XfList_Restore();
  return 1;
}

int RotateEntity(Obj3D* entity, double cx, double cy, double cz, double ax, double ay, double az, double degrees) {
  XfList_Save();
  XfList_Clear();
  XfList_AddRotation(cx, cy, cz, ax, ay, az, degrees);
  XfList_ApplyToEntity(entity);
  XfList_Restore();
  return 1;
}

int ScaleEntity(Obj3D* entity, double cx, double cy, double cz, double k) {
  XfList_Save();
  XfList_Clear();
  XfList_AddUniformScale(cx, cy, cz, k);
  XfList_ApplyToEntity(entity);
  XfList_Restore();
  return 1;
}

}  // extern "C"
