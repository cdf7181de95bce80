// Deep copies of entities. A copy is a new entity on the pending list with a
// new id and level 0, coloured by its category unless the attributes are
// taken over.
#include <cstring>
#include <vector>

#include "entity_internal.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/spline_surface.h"

using namespace zor::model;

namespace {

// A kind part's curve record is made the way every curve record is: as the
// record of a new polyline entity, which is then deleted empty.
CurveRecord* copy_part_record(const CurveRecord* from) {
  if (!from) return nullptr;
  Obj3D* holder = Obj3D_CreatePolyline(from->count);
  if (!holder) return nullptr;
  auto* r = static_cast<CurveRecord*>(holder->data);
  // Taken off the holder before the deletion, so that the record survives it and passes to the
  // caller.
  holder->data = nullptr;
  Obj3D_Delete(holder);
  // The number must survive the copy: copy_patch_grid finds the copied boundary curves by it.
  r->number = from->number;
  // The new polyline has room for the points but a count of 0, so the count is set by hand.
  r->count = from->count;
  if (from->count > 0) std::memcpy(r->points, from->points, sizeof(Point3d) * from->count);
  return r;
}

bool copy_records(CurveRecord* const* from, CurveRecord** to, int n) {
  for (int i = 0; i < n; ++i) {
    // A missing source curve is no failure and leaves its target slot untouched. After a real
    // failure the curves already copied stay in their slots.
    if (from[i] && !(to[i] = copy_part_record(from[i]))) return false;
  }
  return true;
}

template <typename T>
T* copy_array(const T* from, std::size_t n) {
  if (!from) return nullptr;
  // Room for at least one element is requested even when n is 0, so that a null result for a given
  // source means only that memory ran out. A null source also gives null, which is why callers
  // test the source first.
  auto* to = static_cast<T*>(model_malloc(sizeof(T) * (n ? n : 1)));
  if (to && n) std::memcpy(to, from, sizeof(T) * n);
  return to;
}

bool copy_record_list(CurveRecord* from, CurveRecord** head, CurveRecord** tail) {
  for (; from; from = from->next) {
    CurveRecord* r = copy_part_record(from);
    if (!r) return false;
    // Links each copy in both directions at the tail, so the order of the source is kept. Head and
    // tail must start out null, as they do in a newly created surface.
    r->prev = *tail;
    if (*tail)
      (*tail)->next = r;
    else
      *head = r;
    *tail = r;
  }
  return true;
}

// 1 copied, 0 no memory, -1 a boundary curve missing from the copy.
int copy_patch_grid(const SurfaceData* s, SurfaceData* t) {
  const PatchGridPart& a = s->h.grid;
  PatchGridPart& b = t->h.grid;
  if (!copy_record_list(a.first_head, &b.first_head, &b.first_tail) ||
      !copy_record_list(a.second_head, &b.second_head, &b.second_tail))
    return 0;
  const std::size_t c = static_cast<std::size_t>(s->u_range);
  const std::size_t r = static_cast<std::size_t>(s->v_range);
  // For this kind the ranges are the numbers of patches in each direction, and the entries are the
  // edges of that grid. With c = 3 and r = 2 there are 4 * 2 + 3 * 3 = 17 edges around 6 patches.
  const std::size_t entries = (c + 1) * r + (r + 1) * c;
  if (a.boundaries) {
    // The flat copy still points to the source's curves; the loop redirects each entry to the
    // curve of the same number among the copies. Both record lists must therefore be copied before
    // this.
    if (!(b.boundaries = copy_array(a.boundaries, entries))) return 0;
    for (std::size_t i = 0; i < entries; ++i) {
      if (!a.boundaries[i].curve) continue;
      int number = a.boundaries[i].curve->number;
      CurveRecord* found = EntityList_FindById(b.first_head, number);
      if (!found) found = EntityList_FindById(b.second_head, number);
      if (!found) return -1;
      b.boundaries[i].curve = found;
    }
  }
  if (a.patches && !(b.patches = copy_array(a.patches, c * r))) return 0;
  return 1;
}

bool copy_spline_part(const SplinePart& a, SplinePart& b) {
  std::memcpy(b.u_interval, a.u_interval, sizeof b.u_interval);
  std::memcpy(b.v_interval, a.v_interval, sizeof b.v_interval);
  if (!a.surface) return true;
  const double *uk, *vk;
  int ud, un, vd, vn;
  spline_surface_info(a.surface, &uk, &ud, &un, &vk, &vd, &vn);
  const std::size_t n = static_cast<std::size_t>(un) * vn;
  auto* points = static_cast<double*>(model_malloc(sizeof(double) * 3 * (n ? n : 1)));
  auto* weights = static_cast<double*>(model_malloc(sizeof(double) * (n ? n : 1)));
  bool ok = points && weights;
  for (int i = 0; ok && i < un; ++i) {
    for (int j = 0; j < vn; ++j) {
      // Points and weights are laid out with j running fastest. With vn = 3, point (2, 1) has
      // index 2 * 3 + 1 = 7, so its coordinates start at 21 and its weight is at 7.
      spline_surface_point(a.surface, points + 3 * (i * vn + j), i, j);
      spline_surface_weight(a.surface, weights + (i * vn + j), i, j);
    }
  }
  // The new surface is built from the two scratch arrays, which are freed afterwards whether or
  // not this worked.
  if (ok) ok = (b.surface = make_spline_surface(points, weights, uk, ud, un, vk, vd, vn)) != nullptr;
  model_free(points);
  model_free(weights);
  return ok;
}

// 1 copied, 0 no memory, -1 boundary curve missing, -2 unknown kind.
int copy_kind_part(const SurfaceData* s, SurfaceData* t) {
  const SurfaceKindPart& a = s->h;
  SurfaceKindPart& b = t->h;
  switch (s->kind) {
    case kSurfRuled:
      // The truth value becomes 1 or 0, which fits the result codes of this function.
      return copy_records(&a.ruled.first, &b.ruled.first, 1) && copy_records(&a.ruled.second, &b.ruled.second, 1);
    case kSurfRevolution:
      std::memcpy(b.revolution.axis_dir, a.revolution.axis_dir, sizeof b.revolution.axis_dir);
      std::memcpy(b.revolution.axis_point, a.revolution.axis_point, sizeof b.revolution.axis_point);
      b.revolution.angle = a.revolution.angle;
      return copy_records(&a.revolution.curve, &b.revolution.curve, 1);
    case kSurfSweep:
      b.sweep.mode = a.sweep.mode;
      std::memcpy(b.sweep.words, a.sweep.words, sizeof b.sweep.words);
      // The five curve slots are copied as one array, and empty slots stay empty.
      return copy_records(a.sweep.curves, b.sweep.curves, 5);
    case kSurfPatchGrid:
      return copy_patch_grid(s, t);
    case kSurfArcSweep: {
      b.arc.radius = a.arc.radius;
      b.arc.angle_count = a.arc.angle_count;
      CurveRecord* const from[3] = {a.arc.spine, a.arc.dir1, a.arc.dir2};
      CurveRecord* to[3] = {nullptr, nullptr, nullptr};
      bool ok = copy_records(from, to, 3);
      // The copies are stored before the result is tested, so that after a partial failure the
      // target still holds those that were made.
      b.arc.spine = to[0];
      b.arc.dir1 = to[1];
      b.arc.dir2 = to[2];
      if (!ok) return 0;
      // There is one angle more than angle_count says: a count of 4 means 5 values to copy.
      if (a.arc.angles && !(b.arc.angles = copy_array(a.arc.angles, static_cast<std::size_t>(a.arc.angle_count) + 1)))
        return 0;
      return 1;
    }
    case kSurfBezierGrid:
      b.bezier.n = a.bezier.n;
      b.bezier.m = a.bezier.m;
      if (a.bezier.points &&
          !(b.bezier.points = copy_array(a.bezier.points, static_cast<std::size_t>(a.bezier.n) * a.bezier.m)))
        return 0;
      return 1;
    case kSurfSpline:
      return copy_spline_part(a.spline, b.spline) ? 1 : 0;
    default:
      return -2;
  }
}

// Copies the curves lying on s onto t: the second to the last, then the
// first, so that t's list starts with the copy of the first curve.
bool copy_surface_curves(const SurfaceData* s, Obj3D* target) {
  std::vector<Obj3D*> order;
  // Attaching puts each curve at the head of the list, so the first curve has to go last to end up
  // in front. Source A, B, C is copied as B, C, A and gives the list A, C, B: the first keeps its
  // place, the others are reversed. The source must have at least one curve.
  for (EntListNode* n = s->curves ? s->curves->next : nullptr; n; n = n->next) order.push_back(n->entity);
  order.push_back(s->curves->entity);
  for (Obj3D* curve : order) {
    Obj3D* copy = Obj3D_CopyCurve(curve);
    // Attaching limits the curve's points to the target's parameter ranges, so those must already
    // be set on the target.
    if (!copy || Obj3D_AttachToSurface(copy, target) != 1) return false;
    // The copy came onto the pending list as an entity of its own; from here on it is reached
    // through the surface's curve list.
    Obj3D_Unlink(copy);
  }
  return true;
}

void copy_extent(Obj3D* to, const Obj3D* from) {
  std::memcpy(to->ext_min, from->ext_min, sizeof to->ext_min);
  std::memcpy(to->ext_max, from->ext_max, sizeof to->ext_max);
}

Obj3D* copy_by_type(Obj3D* e, bool deep_shell) {
  if (!e || !e->data) return nullptr;
  DisplayLock lock;
  if (PointNode* p = PointOf(e)) return Obj3D_CreatePoint(p->point.x, p->point.y, p->point.z);
  if (e->type & (kTypeLine | kTypePolyline | kTypeSpline)) return Obj3D_CopyCurve(e);
  if (e->type & kTypeSurface) return Obj3D_CopySurface(e);
  // A chain copied as an entity becomes a polyline, whereas Obj3D_CopyCurve keeps it a chain.
  // Types without a branch here, such as planes, give null.
  if (e->type & kTypeChain) return Obj3D_ChainToPolyline(e);
  if (e->type & kTypeShell) return Obj3D_CopyShell(e, deep_shell ? 1 : 0);
  return nullptr;
}

}  // namespace

extern "C" {

Obj3D* Obj3D_Copy(Obj3D* entity) { return copy_by_type(entity, true); }

Obj3D* Obj3D_CopyWithAttributes(Obj3D* entity) {
  Obj3D* copy = Obj3D_Copy(entity);
  // A failed copy is null, which Obj3D_CopyAttributes ignores, so no test is needed before it.
  Obj3D_CopyAttributes(copy, entity);
  return copy;
}

Obj3D* Obj3D_CopyShellShallow(Obj3D* shell) {
  // The new shell refers to the very same surfaces as the old one; only the arrays are its own.
  Obj3D* copy = Obj3D_CopyShell(shell, 0);
  Obj3D_CopyAttributes(copy, shell);
  return copy;
}

void Obj3D_CopyAttributes(Obj3D* to, const Obj3D* from) {
  if (!to || !from) return;
  DisplayLock lock;
  copy_extent(to, from);
  to->colour = from->colour;
  to->style = from->style;
  to->level = from->level;
  // Visibility is only ever added: a hidden source does not hide a target that is already visible.
  if (from->state & kStateVisible) to->state |= kStateVisible;
}

Obj3D* Obj3D_CopyCurve(Obj3D* entity) {
  if (!entity || !(entity->type & (kTypeLine | kTypePolyline | kTypeSpline | kTypeChain)) || !entity->data) {
    error_message(kErrWrongType);
    return nullptr;
  }
  // The twin link itself is not copied, so the copy must not carry the flag that announces one.
  Obj3D* copy = new_record(entity->type & ~kTypeHasTwin);
  if (!copy) return nullptr;
  if (PointChain* ch = ChainOf(entity)) {
    auto* data = static_cast<PointChain*>(model_calloc(1, sizeof(PointChain)));
    // With null data finish_record reports the error and releases the record, which leaves nothing
    // to undo here.
    if (!(copy = finish_record(copy, data))) return nullptr;
    data->carrier = ch->carrier;
    for (PointNode* n = ch->head; n; n = n->next) {
      if (!chain_append_point(copy, n->point)) {
        error_message(kErrNoMemory);
        return nullptr;
      }
    }
  } else {
    const CurveRecord* c = CurveOf(entity);
    CurveRecord* data = new_curve_record(c->count);
    if (data) {
      if (c->count > 0) std::memcpy(data->points, c->points, sizeof(Point3d) * c->count);
      // The points still refer to the same surface as in the source until Obj3D_AttachToSurface
      // sets another carrier.
      data->carrier = c->carrier;
    }
    if (!(copy = finish_record(copy, data))) return nullptr;
  }
  DisplayLock lock;
  // Neither branch works out the extent of all the points, so the source's box is taken over.
  copy_extent(copy, entity);
  return copy;
}

Obj3D* Obj3D_CopySurface(Obj3D* surface) {
  SurfaceData* s = SurfaceOf(surface);
  if (!s) return nullptr;
  Obj3D* copy = Obj3D_CreateSurface();
  if (!copy) return nullptr;
  SurfaceData* t = SurfaceOf(copy);
  DisplayLock lock;
  t->u_range = s->u_range;
  t->v_range = s->v_range;
  t->pts_per_vline = s->pts_per_vline;
  t->pts_per_uline = s->pts_per_uline;
  t->vline_count = s->vline_count;
  t->uline_count = s->uline_count;
  t->offset = s->offset;
  t->orientation = s->orientation;
  // Display points of an untrimmed surface: 5 u lines of 20 points and 4 v lines of 30 make 100 +
  // 120 = 220. Trimmed surfaces replace this number below.
  int points = s->pts_per_uline * s->uline_count + s->vline_count * s->pts_per_vline;
  if (surface->type & kTypeTrimmed) {
    t->trim_count = s->trim_count;
    if (s->trim_starts) {
      // The start offsets have one more entry than there are trimmed lines, and the last one is
      // the total. Starts 0, 10, 25, 40 mean three lines and 40 points in all.
      if (!(t->trim_starts = copy_array(s->trim_starts, static_cast<std::size_t>(s->trim_count) + 1))) {
        error_message(kErrNoMemory);
        return nullptr;
      }
      points = s->trim_starts[s->trim_count];
    } else {
      points = 0;
    }
  }
  if (s->display && points > 0 && !(t->display = copy_array(s->display, static_cast<std::size_t>(points)))) {
    error_message(kErrNoMemory);
    return nullptr;
  }
  t->kind = s->kind;
  // The kind must be handled before the curves on the surface. An unknown kind ends the copy
  // without a message, while the other failures report one.
  switch (copy_kind_part(s, t)) {
    case 1:
      break;
    case -1:
      error_message(kErrBoundaryCurve);
      return nullptr;
    case -2:
      return nullptr;
    default:
      error_message(kErrNoMemory);
      return nullptr;
  }
  if (s->curves) {
    if (!copy_surface_curves(s, copy)) return nullptr;
    // Obj3D_CreateSurface makes a surface without this flag, so it is added once the curves are in
    // place.
    copy->type |= kTypeTrimmed;
  }
  return copy;
}

Obj3D* Obj3D_CopyShell(Obj3D* shell, int deep) {
  ShellData* sh = ShellOf(shell);
  if (!sh) return nullptr;
  Obj3D* copy = Obj3D_CreateShell();
  if (!copy) return nullptr;
  ShellData* t = ShellOf(copy);
  const std::size_t n = static_cast<std::size_t>(sh->count);
  auto* members = static_cast<Obj3D**>(model_calloc(n ? n : 1, sizeof(Obj3D*)));
  auto* flags = static_cast<int32_t*>(model_calloc(n ? n : 1, sizeof(int32_t)));
  if (!members || !flags) {
    model_free(members);
    model_free(flags);
    error_message(kErrNoMemory);
    return nullptr;
  }
  if (n) std::memcpy(flags, sh->flags, sizeof(int32_t) * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!deep) {
      // The shallow copy shares its members with the source, so a change to such a surface shows
      // in both shells.
      members[i] = sh->members[i];
      continue;
    }
    members[i] = Obj3D_Copy(sh->members[i]);
    if (!members[i]) {
      model_free(members);
      model_free(flags);
      error_message(kErrNoMemory);
      return nullptr;
    }
    Obj3D_CopyAttributes(members[i], sh->members[i]);
  }
  DisplayLock lock;
  // The member copies leave the pending list only when all of them exist. If one fails earlier,
  // those already made are still reachable there and not lost with the arrays.
  if (deep)
    for (std::size_t i = 0; i < n; ++i) Obj3D_Unlink(members[i]);
  // Arrays and count are set together at the end, so the new shell is empty until its contents are
  // complete.
  t->members = members;
  t->flags = flags;
  t->count = sh->count;
  return copy;
}

}  // extern "C"
