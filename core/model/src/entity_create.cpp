// Constructors of entities: every new entity starts on the pending list with
// a new id, level 0, state "pickable, may be hidden", not visible, and the
// colour and style of its attribute category.
#include <cstring>

#include "kernel/vector3.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "entity_internal.h"

using namespace zor::model;

namespace zor::model {

// Allocates entities with their type data and edits those made of parts. Creation has two steps:
// new_record gives a zeroed entity its id, type and state, and finish_record attaches the data and
// puts the entity on the pending list, or gives back id and memory if there is no data.
// Constructors can therefore pass on an allocation without testing it. Curves keep their points in
// an array and chains in a doubly linked list, with conversions both ways. Curves attached to a
// surface and surfaces added to a shell are recorded in their owner's data.
Obj3D* new_record(uint32_t type) {
  auto* e = static_cast<Obj3D*>(model_calloc(1, sizeof(Obj3D)));
  if (!e) {
    error_message(kErrNoMemory);
    return nullptr;
  }
  e->id = Obj3D_NewId();
  e->level = 0;
  e->state = kStateNew;
  Obj3D_SetType(e, type);
  Obj3D_SetFlags(e, kStateClearBits | kStateVisible);
  return e;
}

Obj3D* finish_record(Obj3D* e, void* data) {
  // Without an entity the data has no owner, so it is freed here and not left to the caller.
  if (!e) {
    model_free(data);
    return nullptr;
  }
  if (!data) {
    error_message(kErrNoMemory);
    Obj3D_FreeId(e->id);
    model_free(e);
    return nullptr;
  }
  e->data = data;
  // Comes last, so that an entity on the pending list already has its data.
  Obj3D_AddPending(e);
  return e;
}

int chain_append_point(Obj3D* chain, const Point3d& point) {
  auto* n = static_cast<PointNode*>(model_calloc(1, sizeof(PointNode)));
  if (!n) return 0;
  n->point = point;
  PointChain* ch = ChainOf(chain);
  DisplayLock lock;
  // Numbers count from 1 in the order of appending; the third point gets number 3.
  n->number = ++ch->count;
  if (ch->count == 1) {
    chain->ext_min[0] = chain->ext_max[0] = point.x;
    chain->ext_min[1] = chain->ext_max[1] = point.y;
    chain->ext_min[2] = chain->ext_max[2] = point.z;
  }
  n->prev = ch->tail;
  if (ch->tail)
    ch->tail->next = n;
  else
    ch->head = n;
  ch->tail = n;
  return 1;
}

void* twin_detail(const Obj3D* e) {
  // Gives null both when there is no twin plane and when the twin has no plane data.
  PlaneData* p = e->twin_plane ? PlaneOf(e->twin_plane) : nullptr;
  return p ? p->detail : nullptr;
}

}  // namespace zor::model

namespace {

Obj3D* new_curve_entity(uint32_t type, int room, int count, const Point3d* points) {
  Obj3D* e = new_record(type);
  if (!e) return nullptr;
  CurveRecord* c = new_curve_record(room);
  if (c) {
    // The record starts with its count equal to its room. An empty polyline for 10 points needs
    // room 10 but count 0, so the real count is set here.
    c->count = count;
    if (points && count > 0) std::memcpy(c->points, points, sizeof(Point3d) * count);
  }
  e = finish_record(e, c);
  // Without points there is nothing to measure, so the extent is left at zero for whoever fills
  // the curve.
  if (e && points) update_extent(e);
  return e;
}

// A new entity with zeroed type data of the given size.
Obj3D* new_entity(uint32_t type, std::size_t data_size) {
  Obj3D* e = new_record(type);
  if (!e) return nullptr;
  return finish_record(e, model_calloc(1, data_size));
}

Obj3D* remember_surface_colour(Obj3D* e) {
  if (e) SetLastSurfaceColor(e->colour);
  return e;
}

bool is_chain_or_curve(const Obj3D* e) { return e->type & (kTypeChain | kTypeLine | kTypePolyline | kTypeSpline); }

// The points of a curve on a surface are parameter pairs, u in x and v in y, and z is left alone.
// With u_range 10, an x of -0.5 becomes 0 and 10.2 becomes 10.
void clamp_parameters(Point3d& p, const SurfaceData* s) {
  if (p.x < 0)
    p.x = 0;
  else if (p.x > s->u_range)
    p.x = s->u_range;
  if (p.y < 0)
    p.y = 0;
  else if (p.y > s->v_range)
    p.y = s->v_range;
}

}  // namespace

namespace zor::model {

CurveRecord* new_curve_record(int n) {
  auto* c = static_cast<CurveRecord*>(model_calloc(1, sizeof(CurveRecord)));
  if (!c) return nullptr;
  // Asks for room for at least one point, so an empty curve also has a points array and null can
  // only mean failure.
  c->points = static_cast<Point3d*>(model_calloc(n > 0 ? n : 1, sizeof(Point3d)));
  if (!c->points) {
    model_free(c);
    return nullptr;
  }
  c->count = n;
  c->strip_count = -1;
  return c;
}

CurveRecord* copy_curve_record(const CurveRecord* from) {
  // The source must not be null. Only the number and the points are taken over; carrier, strips
  // and cached points are left as in a new record.
  CurveRecord* c = new_curve_record(from->count);
  if (!c) return nullptr;
  c->number = from->number;
  if (from->count > 0) std::memcpy(c->points, from->points, sizeof(Point3d) * from->count);
  return c;
}

void free_curve_record(CurveRecord* c) {
  if (!c) return;
  // The arrays belong to the record, so they must go before it does.
  model_free(c->strip_ends);
  model_free(c->cache_points);
  model_free(c->points);
  model_free(c);
}

}  // namespace zor::model

int SurfaceDisplayCount(const Obj3D* surface) {
  const auto* s = static_cast<const SurfaceData*>(surface->data);
  if (!s) return 0;
  // For a trimmed surface the last start offset is the total number of display points; without
  // offsets there are none. The regular grid formula below does not hold for it.
  if (surface->type & kTypeTrimmed) return s->trim_starts ? s->trim_starts[s->trim_count] : 0;
  return s->pts_per_uline * s->uline_count + s->vline_count * s->pts_per_vline;
}

extern "C" {

Obj3D* Obj3D_CreatePoint(double x, double y, double z) {
  Obj3D* e = new_record(kTypePoint);
  if (!e) return nullptr;
  // A point's extent is a box of zero size at the point itself.
  e->ext_min[0] = e->ext_max[0] = x;
  e->ext_min[1] = e->ext_max[1] = y;
  e->ext_min[2] = e->ext_max[2] = z;
  auto* p = static_cast<PointNode*>(model_calloc(1, sizeof(PointNode)));
  if (p) p->point = Point3d{x, y, z};
  return finish_record(e, p);
}

Obj3D* Obj3D_NewPoint(double x, double y, double z) { return Obj3D_CreatePoint(x, y, z); }

Obj3D* Obj3D_CreatePointCommitted(double x, double y, double z) {
  Obj3D* e = Obj3D_CreatePoint(x, y, z);
  Obj3D_Commit(e);
  return e;
}

Obj3D* Obj3D_CreatePointInModel(double x, double y, double z) { return Obj3D_CreatePointCommitted(x, y, z); }

Obj3D* Obj3D_CreateLine(const double p1[3], const double p2[3]) {
  const Point3d points[2] = {{p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}};
  return new_curve_entity(kTypeLine, 2, 2, points);
}

// Makes room for n points but leaves the count at 0; the caller fills the points and then sets the
// count, as Obj3D_ChainToPolyline does.
Obj3D* Obj3D_CreatePolyline(int n) { return new_curve_entity(kTypePolyline, n, 0, nullptr); }

Obj3D* Obj3D_PolylineFromPoints(const double* points, int n) {
  // The input is n packed triples x, y, z, so 3 * n numbers are read.
  return new_curve_entity(kTypePolyline, n, n, reinterpret_cast<const Point3d*>(points));
}

Obj3D* Obj3D_CreateChain() { return new_entity(kTypeChain, sizeof(PointChain)); }

Obj3D* Obj3D_CreateSurface() { return remember_surface_colour(new_entity(kTypeSurface, sizeof(SurfaceData))); }

Obj3D* Obj3D_CreateShell() { return remember_surface_colour(new_entity(kTypeShell, sizeof(ShellData))); }

Obj3D* Obj3D_CreatePlane() {
  Obj3D* e = new_entity(kTypePlane, sizeof(PlaneData));
  if (!e) return nullptr;
  // The 2D library's entry is optional; without it the plane has no detail.
  if (lib2d().create_empty_detail) PlaneOf(e)->detail = lib2d().create_empty_detail();
  return add_work_plane(e) ? e : nullptr;
}

int Obj3D_ChainAddPoint(Obj3D* chain, double x, double y, double z) {
  PointChain* ch = ChainOf(chain);
  if (!ch) {
    error_message(kErrWrongType);
    return 0;
  }
  if (!chain_append_point(chain, Point3d{x, y, z})) {
    error_message(kErrNoMemory);
    return 0;
  }
  return 1;
}

int Obj3D_ChainRemoveLast(Obj3D* chain) {
  PointChain* ch = ChainOf(chain);
  // An empty chain gives 0 without a message, so a caller can remove points until this fails.
  if (!ch || !ch->tail) return 0;
  DisplayLock lock;
  PointNode* n = ch->tail;
  ch->tail = n->prev;
  // Removing the only point must clear the head as well, or it would still point to the freed
  // node.
  if (ch->tail)
    ch->tail->next = nullptr;
  else
    ch->head = nullptr;
  --ch->count;
  model_free(n);
  return 1;
}

Obj3D* Obj3D_CurveToChain(Obj3D* curve) {
  CurveRecord* c = CurveOf(curve);
  if (!c) {
    error_message(kErrWrongType);
    return nullptr;
  }
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  PointChain* ch = ChainOf(chain);
  {
    DisplayLock lock;
    for (int i = 0; i < c->count; ++i) {
      if (!chain_append_point(chain, c->points[i])) {
        error_message(kErrNoMemory);
        return chain;
      }
    }
    ch->carried = c->carried;
    ch->carrier = c->carrier;
  }
  return chain;
}

Obj3D* Obj3D_ChainToPolyline(Obj3D* chain) {
  PointChain* ch = ChainOf(chain);
  if (!ch) {
    error_message(kErrWrongType);
    return nullptr;
  }
  Obj3D* poly = Obj3D_CreatePolyline(ch->count);
  if (!poly) return nullptr;
  CurveRecord* c = CurveOf(poly);
  DisplayLock lock;
  int i = 0;
  // The array was made for ch->count points, so the index is checked as well as the end of the
  // list.
  for (PointNode* n = ch->head; n && i < ch->count; n = n->next) c->points[i++] = n->point;
  // Counts the points really copied, not the number the chain claims to have.
  c->count = i;
  std::memcpy(poly->ext_min, chain->ext_min, sizeof poly->ext_min);
  std::memcpy(poly->ext_max, chain->ext_max, sizeof poly->ext_max);
  c->carried = ch->carried;
  c->carrier = ch->carrier;
  return poly;
}

int Obj3D_AttachToSurface(Obj3D* curve, Obj3D* surface) {
  if (!curve || !surface) return 0;
  SurfaceData* s = SurfaceOf(surface);
  if (!is_chain_or_curve(curve) || !curve->data || !s) {
    error_message(kErrWrongType);
    return 0;
  }
  DisplayLock lock;
  curve->type |= kTypeOnSurface;
  if (PointChain* ch = ChainOf(curve)) {
    ch->carrier = surface;
    // Changes the curve's own points: whatever lies outside the surface's parameter ranges is
    // moved to the border.
    for (PointNode* n = ch->head; n; n = n->next) clamp_parameters(n->point, s);
  } else {
    CurveRecord* c = CurveOf(curve);
    c->carrier = surface;
    for (int i = 0; i < c->count; ++i) clamp_parameters(c->points[i], s);
  }
  // The newest curve comes first in the surface's list. The curve is not taken off any other list
  // here.
  return EntList_Prepend(&s->curves, curve);
}

// A shell whose arrays cannot grow keeps the members it had: only the new
// surface is refused.
int Obj3D_ShellAddSurface(Obj3D* shell, Obj3D* surface, int flag) {
  ShellData* sh = ShellOf(shell);
  if (!sh || !surface) {
    error_message(kErrWrongType);
    return 0;
  }
  DisplayLock lock;
  const std::size_t n = static_cast<std::size_t>(sh->count) + 1;
  auto* members = static_cast<Obj3D**>(model_realloc(sh->members, n * sizeof(Obj3D*)));
  // Each grown array is stored at once, because the old block is gone after a successful realloc.
  // If only the members grow, the shell stays valid: its count is unchanged and the extra slot is
  // unused.
  if (members) sh->members = members;
  auto* flags = members ? static_cast<int32_t*>(model_realloc(sh->flags, n * sizeof(int32_t))) : nullptr;
  if (flags) sh->flags = flags;
  if (!members || !flags) {
    error_message(kErrNoMemory);
    return 0;
  }
  sh->members[sh->count] = surface;
  sh->flags[sh->count] = flag;
  // Raised only after both slots are filled, so that the count never covers an unset member or
  // flag.
  ++sh->count;
  // The surface now belongs to the shell and no longer stands as an entity of its own on a list.
  Obj3D_Unlink(surface);
  return 1;
}

void Obj3D_SetPlaneFrame(Obj3D* plane, const double origin[3], const double x_axis[3], const double y_axis[3]) {
  PlaneData* p = PlaneOf(plane);
  if (!p) return;
  DisplayLock lock;
  std::memcpy(p->origin, origin, sizeof p->origin);
  std::memcpy(p->x_axis, x_axis, sizeof p->x_axis);
  std::memcpy(p->y_axis, y_axis, sizeof p->y_axis);
}

void Obj3D_GetPlaneFrame(Obj3D* plane, double origin[3], double x_axis[3], double y_axis[3]) {
  PlaneData* p = PlaneOf(plane);
  // If the entity is not a plane, the outputs stay as they were, so a caller has to give them
  // values beforehand.
  if (!p) return;
  std::memcpy(origin, p->origin, sizeof p->origin);
  std::memcpy(x_axis, p->x_axis, sizeof p->x_axis);
  std::memcpy(y_axis, p->y_axis, sizeof p->y_axis);
}

void GetPlanePosition_2D(Obj3D* plane, double origin[3], double v[3], double x_axis[3]) {
  PlaneData* p = PlaneOf(plane);
  if (!p) return;
  std::memcpy(origin, p->origin, sizeof p->origin);
  std::memcpy(x_axis, p->x_axis, sizeof p->x_axis);
  // The middle output is the plane's normal, x axis cross y axis: (1,0,0) and (0,1,0) give
  // (0,0,1). Swapping the axes would turn it round.
  Vector3(p->x_axis).cross(Vector3(p->y_axis)).get(v);
}

}  // extern "C"
