// Deletion of entities with everything they own, and emptying the lists.
// An entity that the undo journal still names is kept by the journal.
#include "entity_internal.h"
#include "model/entity_ops.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/spline_surface.h"
#include "model/undo.h"

using namespace zor::model;

namespace {

void remove_from_carrier(Obj3D* e, Obj3D* carrier) {
  if (!(e->type & kTypeOnSurface) || !carrier || !carrier->data) return;
  if (SurfaceData* s = SurfaceOf(carrier)) EntList_Remove(&s->curves, e);
}

void free_record_list(CurveRecord* r) {
  while (r) {
    CurveRecord* next = r->next;
    free_curve_record(r);
    r = next;
  }
}

void free_kind_part(SurfaceData* s) {
  SurfaceKindPart& h = s->h;
  switch (s->kind) {
    case kSurfRuled:
      free_curve_record(h.ruled.first);
      free_curve_record(h.ruled.second);
      break;
    case kSurfRevolution:
      free_curve_record(h.revolution.curve);
      break;
    case kSurfSweep:
      for (CurveRecord* c : h.sweep.curves) free_curve_record(c);
      break;
    case kSurfPatchGrid:
      free_record_list(h.grid.first_head);
      free_record_list(h.grid.second_head);
      model_free(h.grid.boundaries);
      model_free(h.grid.patches);
      break;
    case kSurfArcSweep:
      free_curve_record(h.arc.spine);
      free_curve_record(h.arc.dir1);
      free_curve_record(h.arc.dir2);
      model_free(h.arc.angles);
      break;
    case kSurfBezierGrid:
      model_free(h.bezier.points);
      break;
    case kSurfSpline:
      if (h.spline.surface) delete_spline_surface(h.spline.surface);
      break;
    default:
      break;
  }
}

void free_surface(Obj3D* e, SurfaceData* s) {
  drop_surface_cache(s);
  while (s->curves) {
    EntListNode* first = s->curves;
    Obj3D* curve = first->entity;
    Obj3D_Delete(curve);
    // A curve that did not take itself off the list (not marked as lying on
    // this surface, or kept by the journal) is taken off here.
    if (s->curves == first) EntList_Remove(&s->curves, curve);
  }
  free_kind_part(s);
  model_free(s->trim_starts);
  model_free(s->display);
  model_free(s);
}

void free_plane(Obj3D* e, PlaneData* p) {
  remove_work_plane(e);
  if (p->detail && lib2d().delete_detail) lib2d().delete_detail(p->detail);
  for (Obj3D* m = model_list().head; m;) {
    Obj3D* next = m->next;
    if ((m->type & kTypeHasTwin) && m->twin_plane == e) {
      m->twin_plane = nullptr;
      m->twin = nullptr;
      m->type &= ~kTypeHasTwin;
      Obj3D_Delete(m);
    }
    m = next;
  }
  Undo_ForgetTwinPlane(e);
  model_free(p);
}

void free_type_data(Obj3D* e) {
  if (!e->data) return;
  if (PointNode* p = PointOf(e)) {
    model_free(p);
  } else if (CurveRecord* c = CurveOf(e)) {
    remove_from_carrier(e, c->carrier);
    free_curve_record(c);
  } else if (PointChain* ch = ChainOf(e)) {
    remove_from_carrier(e, ch->carrier);
    for (PointNode* n = ch->head; n;) {
      PointNode* next = n->next;
      model_free(n);
      n = next;
    }
    model_free(ch);
  } else if (SurfaceData* s = SurfaceOf(e)) {
    free_surface(e, s);
  } else if (ShellData* sh = ShellOf(e)) {
    for (int i = 0; i < sh->count; ++i) Obj3D_Delete(sh->members[i]);
    model_free(sh->members);
    model_free(sh->flags);
    model_free(sh);
  } else if (PlaneData* p = PlaneOf(e)) {
    free_plane(e, p);
  } else {
    return;
  }
  e->data = nullptr;
}

// Takes the entity off the model list or else the pending list; true when
// it was on one. Under the display lock.
bool unlink_entity(Obj3D* e) {
  EntityList& model = model_list();
  EntityList& pending = pending_list();
  if (!EntityList_Remove(&model.head, &model.tail, e) && !EntityList_Remove(&pending.head, &pending.tail, e))
    return false;
  delete_display_list(e);
  return true;
}

int clear_list(EntityList& list) {
  int any = 0;
  while (list.head) {
    Obj3D* first = list.head;
    Obj3D_Delete(first);
    if (list.head == first) Obj3D_Unlink(first);  // kept elsewhere; never loop on it
    any = 1;
  }
  return any;
}

}  // namespace

extern "C" {

void Obj3D_Delete(Obj3D* entity) {
  if (!entity) return;
  if (entity->type & (kTypeSurface | kTypeShell)) free_mesh(entity);
  // The journal decides first, so that an entity it keeps keeps its 2D twin
  // too (undo then restores both).
  if (Undo_InterceptDelete(entity)) return;
  if (entity->type & kTypeHasTwin) Obj3D_DeleteTwin2D(entity);
  bool was_listed;
  {
    DisplayLock lock;
    free_type_data(entity);
    was_listed = unlink_entity(entity);
    erase_image(entity->id);
    Obj3D_FreeId(entity->id);
    model_free(entity);
  }
  if (was_listed) SetModelChanged(1);
}

int Obj3D_Unlink(Obj3D* entity) {
  if (!entity) return 0;
  DisplayLock lock;
  return unlink_entity(entity) ? 1 : 0;
}

int Obj3D_DeleteTwin2D(Obj3D* entity) {
  if (!entity) return 0;
  if (!(entity->type & kTypeHasTwin) || !entity->twin) return 1;
  const Lib2DEntries& lib = lib2d();
  int kind = lib.get_property ? lib.get_property(entity->twin, kProperty2DKind) : 0;
  DisplayLock lock;
  if (entity->twin_held) {
    // Taken out of its detail by the journal: it belongs to the entity alone.
    if (lib.free_object) lib.free_object(entity->twin);
  } else if (!twin_stays_in_detail(kind)) {
    void* detail = twin_detail(entity);
    if (detail && lib.delete_object) lib.delete_object(detail, entity->twin);
  }
  entity->twin_plane = nullptr;
  entity->twin = nullptr;
  entity->twin_held = 0;
  entity->type &= ~kTypeHasTwin;
  return 1;
}

int ClearPendingList() { return clear_list(pending_list()); }

void DeletePendingEntities() {
  if (ClearPendingList()) redraw_view();
}

void DiscardPendingAndRedraw() { DeletePendingEntities(); }

void ClearModel() {
  Undo_Clear();
  clear_list(model_list());
  InitLevel();
  redraw_view();
}

}  // extern "C"
