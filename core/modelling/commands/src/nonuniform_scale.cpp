// Surfaces made ready for a non-uniform scaling: surfaces of revolution
// become Bezier nets, kinds that cannot follow it are refused.
#include "modelling/nonuniform_scale.h"

#include <cmath>
#include <vector>

#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/transform_list.h"
#include "model/vec3.h"
#include "modelling/arc_commands.h"
#include "modelling/surface_isolines.h"

using namespace zor::model;

namespace {

constexpr double kRadToDeg = 180.0 * 0.3183098861837907;
constexpr int kErrNoMemory = 201;
constexpr int kMaxArcPoints = 37;

// Turns the entity about an axis through the origin (degrees).
void turn(Obj3D* e, Point3d axis, double degrees) { RotateEntity(e, 0, 0, 0, axis.x, axis.y, axis.z, degrees); }

// The net of a revolved surface whose axis is parallel to +Z: row i the
// arc that profile point i describes.
bool fill_net(const RevolutionPart& r, std::vector<Point3d>& net, int* nv) {
  const CurveRecord* c = r.curve;
  double X[kMaxArcPoints], Y[kMaxArcPoints];
  const double cx = r.axis_point[0], cy = r.axis_point[1];
  const int m = ArcToBezier(cx, cy, c->points[0].x, c->points[0].y, r.angle, X, Y);
  if (m < 1) return false;
  *nv = 3 * m + 1;
  net.resize(size_t(c->count) * *nv);
  for (int i = 0; i < c->count; ++i) {
    const Point3d p = c->points[i];
    ArcToBezierSpans(cx, cy, p.x, p.y, r.angle, X, Y, m);
    for (int j = 0; j < *nv; ++j) net[size_t(i) * *nv + j] = Point3d{X[j], Y[j], p.z};
  }
  return true;
}

// The trimming curves of the revolved copy carried onto the net: every
// (u, v) point evaluated on the copy and projected onto the net. False
// when a point cannot be projected.
bool carry_loops(Obj3D* copy, Obj3D* net) {
  const SurfaceData* from = SurfaceOf(copy);
  const SurfaceData* to = SurfaceOf(net);
  std::vector<Obj3D*> loops;
  for (EntListNode* n = from->curves; n; n = n->next) {
    CurveRecord* c = CurveOf(n->entity);
    if (!c) continue;
    for (int i = 0; i < c->count; ++i) {
      double p[3], u = c->points[i].x * to->u_range, v = c->points[i].y * to->v_range;
      GeomQuery(from, c->points[i].x, c->points[i].y, p, nullptr, nullptr, nullptr, nullptr, nullptr);
      const int status = ProjectPointToSurface(to, p, &u, &v, kStartGiven);
      if (status == 1 || status == -1) return false;
      c->points[i].x = u, c->points[i].y = v;
    }
    loops.push_back(n->entity);
  }
  // The first curve is attached last, so that it heads the net's list.
  for (size_t k = loops.size(); k-- > 0;) {
    Obj3D* c = Obj3D_Copy(loops[k]);
    if (!c) return false;
    Obj3D_Unlink(c);
    Obj3D_AttachToSurface(c, net);
  }
  DisplayLock lock;
  net->type |= kTypeTrimmed;
  return true;
}

}  // namespace

extern "C" {

Obj3D* RevolvedToBezierNet(Obj3D* surface) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || (surface->type & kTypeBits) != kTypeSurface || s->kind != kSurfRevolution) return nullptr;
  Obj3D* copy = Obj3D_Copy(surface);
  if (!copy) return nullptr;
  // The copy is turned so that its axis runs along +Z.
  const Point3d z{0, 0, 1}, d = P3(SurfaceOf(copy)->h.revolution.axis_dir);
  const double alpha = vec3_angle(d, z);
  Point3d axis = vec3_cross(d, z);
  // An axis along -Z has no turning axis of its own: any horizontal one.
  if (len(axis) < kZeroLength) axis = Point3d{1, 0, 0};
  turn(copy, axis, alpha * kRadToDeg);
  std::vector<Point3d> points;
  int nv = 0;
  if (!fill_net(SurfaceOf(copy)->h.revolution, points, &nv)) {
    Obj3D_Delete(copy);
    return nullptr;
  }
  auto* net_points = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * points.size()));
  Obj3D* net = net_points ? Obj3D_CreateSurface() : nullptr;
  if (!net) {
    if (!net_points) error_message(kErrNoMemory);
    model_free(net_points);
    Obj3D_Delete(copy);
    return nullptr;
  }
  const int nu = SurfaceOf(copy)->h.revolution.curve->count;
  std::copy(points.begin(), points.end(), net_points);
  {
    DisplayLock lock;
    SurfaceData* t = SurfaceOf(net);
    t->kind = kSurfBezierGrid;
    t->h.bezier.n = nu;
    t->h.bezier.m = nv;
    t->h.bezier.points = net_points;
    t->u_range = double((nu - 1) / 3);
    t->v_range = double((nv - 1) / 3);
  }
  if ((copy->type & kTypeTrimmed) && !carry_loops(copy, net)) {
    Obj3D_Delete(net);
    Obj3D_Delete(copy);
    return nullptr;
  }
  BuildSurfaceIsoLines(net);
  Obj3D_UpdateExtent(net);
  turn(net, axis, -alpha * kRadToDeg);
  Obj3D_Delete(copy);
  return net;
}

Obj3D* PrepareNonUniformScale(Obj3D* entity) {
  if (!entity) return nullptr;
  auto scalable = [](int kind) { return kind == kSurfRuled || kind == kSurfBezierGrid || kind == kSurfSpline; };
  if (SurfaceData* s = SurfaceOf(entity)) {
    if (scalable(s->kind)) return entity;
    Obj3D* net = s->kind == kSurfRevolution ? RevolvedToBezierNet(entity) : nullptr;
    if (net) Obj3D_CopyAttributes(net, entity);
    Obj3D_Delete(entity);
    return net;
  }
  ShellData* sh = ShellOf(entity);
  if (!sh) return entity;
  for (int i = 0; i < sh->count; ++i) {
    const SurfaceData* f = SurfaceOf(sh->members[i]);
    if (!f || !(scalable(f->kind) || f->kind == kSurfRevolution)) {
      Obj3D_Delete(entity);
      return nullptr;
    }
  }
  for (int i = 0; i < sh->count; ++i) {
    Obj3D* face = sh->members[i];
    if (SurfaceOf(face)->kind != kSurfRevolution) continue;
    Obj3D* net = RevolvedToBezierNet(face);
    if (!net) continue;  // the face stays as it was
    Obj3D_CopyAttributes(net, face);
    {
      DisplayLock lock;
      sh->members[i] = net;
    }
    Obj3D_Unlink(net);
    Obj3D_Delete(face);
  }
  return entity;
}

}  // extern "C"
