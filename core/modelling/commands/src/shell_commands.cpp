// The shell panel's operations.
#include "modelling/shell_commands.h"

#include <algorithm>
#include <vector>

#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/undo.h"
#include "base/entry_table.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_on_surface.h"
#include "modelling/curve_projection.h"
#include "modelling/direction_arrows.h"
#include "modelling/direction_projection.h"
#include "modelling/modelling_input.h"
#include "modelling/surface_isolines.h"
#include "modelling/trim_loops.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSurface = 8;
constexpr int kPromptCurve = 3;
constexpr int kPromptSelect = 9;
constexpr int kPromptShell = 535;
constexpr int kPromptSide = 76;
constexpr int kErrShellPicked = 317;
constexpr int kQuestionImage = 539;
constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;

// A pick on the loop of a trimmed surface gives the point hit but no
// parameters: they are those of the point's foot on the surface.
void settle_params(PickResult* r) {
  const ShellData* sh = ShellOf(r->entity);
  const bool member = sh && r->face >= 0 && r->face < sh->count;
  const SurfaceData* s = member ? SurfaceOf(sh->members[r->face]) : SurfaceOf(r->entity);
  if (!s || (r->u >= 0 && r->u <= s->u_range && r->v >= 0 && r->v <= s->v_range)) return;
  double u = 0, v = 0;
  if (ProjectPointToSurfaceEx(s, r->point, &u, &v, kStartNearest, 0) == kProjFound) {
    r->u = u, r->v = v;
  } else {
    r->u = std::clamp(r->u, 0.0, s->u_range);
    r->v = std::clamp(r->v, 0.0, s->v_range);
  }
}

// A pick of a surface, alone or inside a shell (then face is its index).
bool pick_surface_or_member(PickResult* r) {
  if (pick_entity(kPromptSurface, kTypeSurface, r) != kStatusPoint || !r->entity) return false;
  settle_params(r);
  return true;
}

// A pick of a surface of a shell (the filter, when given): 1 with the shell
// and the surface's index in the record, 0 when the person stopped.
int pick_shell_surface(PickResult* r, Obj3D* filter) {
  for (;;) {
    if (!pick_surface_or_member(r)) return 0;
    if (r->face >= 0 && ShellOf(r->entity) && (!filter || r->entity == filter)) return 1;
  }
}

bool add_surface(Obj3D* shell, Obj3D* surface, int flag) {
  DisplayLock lock;
  return Obj3D_ShellAddSurface(shell, surface, flag) == 1;
}

// Puts a surface that leaves a shell back on the model, recorded as added.
void back_on_model(Obj3D* surface) {
  Obj3D_AddPending(surface);
  Obj3D_SetFlags(surface, kStateClearBits);
  Undo_CommitEntity(surface, 0);
}

// The shell as a new entity that shares its surfaces, in place of the old
// one in a shell undo step, so that changes of its sides can be undone.
Obj3D* replace_shell(Obj3D* shell) {
  Obj3D* copy = Obj3D_CopyShell(shell, 0);
  if (!copy) return nullptr;
  Undo_NewShellStep();
  Undo_RemoveEntity(shell);
  Undo_CommitEntity(copy, 0);
  return copy;
}

void flip(Obj3D* shell, int index) {
  DisplayLock lock;
  ShellOf(shell)->flags[index] ^= 1;
}

// The point and side of a surface for its arrow: (u, v) the middle of the
// rectangle, or a point of the outer loop of a trimmed surface.
void arrow_at(Obj3D* shell, int i, double u, double v, Point3d* P, Point3d* N) {
  const SurfaceData* s = SurfaceOf(ShellOf(shell)->members[i]);
  GeomQuery(s, u, v, &P->x, nullptr, nullptr, nullptr, nullptr, nullptr);
  SurfaceNormal(s, u, v, &N->x);
  if (ShellOf(shell)->flags[i] & 1) *N = -1.0 * *N;
}

// The images of the curve on one surface as polylines: variant 0 along
// the work view's normal, 1 by nearest points.
EntListNode* curve_images(Obj3D* face, Obj3D* curve, int variant) {
  if (variant == 0) {
    double normal[3];
    GetWorkViewNormal(normal);
    return ProjectCurveAlongDirection(face, curve, normal);
  }
  EntListNode* chains;
  {
    const ProjectionSwitch nearest(&ProjectionState::nearest, 1);
    chains = ProjectEntity(face, curve, kProjectPlain);
  }
  EntListNode* images = nullptr;
  for (EntListNode* n = chains; n; n = n->next) {
    Obj3D* poly = Obj3D_ChainToPolyline(n->entity);
    Obj3D_Delete(n->entity);
    if (!poly) continue;
    Obj3D_UpdateExtent(poly);
    if (!EntList_Append(&images, poly)) Obj3D_Delete(poly);
  }
  EntList_Free(&chains);
  return images;
}

void delete_images(EntListNode** images) {
  for (EntListNode* n = *images; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(images);
}

// Cuts one surface by the curve's image chosen by the person: 1 cut, 0
// failed or cancelled, -1 the curve has no image on it.
int trim_face(Obj3D* face, Obj3D* curve, double pick, int variant) {
  EntListNode* images = curve_images(face, curve, variant);
  if (!images) return -1;
  Obj3D* piece = images->next ? ChooseFromEntListIndex(images, kQuestionImage, nullptr) : images->entity;
  int result = 0;
  if (piece) {
    Obj3D* uv = nullptr;
    Obj3D* shown = giProjectCurves(SurfaceOf(face), piece, &uv);
    if (shown && uv) {
      // The image stays on the screen while the side is asked for.
      zor_display_entity(shown);
      result = TrimSurfaceByCurve(face, uv, pick, 1);
    }
    // A cut keeps the parameter curve as a loop or frees it itself.
    if (uv && result != 1) Obj3D_Delete(uv);
    if (shown) Obj3D_Delete(shown);
  }
  drop_surface_cache(SurfaceOf(face));
  delete_images(&images);
  return result;
}

// Cuts the copy (a surface, or each surface of a shell) and puts it in
// place of the picked object in one undo step when anything was cut. A surface
// of a shell that the curve does not reach stays as it is.
int trim_copy(Obj3D* original, Obj3D* copy, Obj3D* curve, double pick, int variant) {
  std::vector<Obj3D*> faces;
  if (SurfaceOf(copy)) {
    faces.push_back(copy);
  } else if (const ShellData* sh = ShellOf(copy)) {
    faces.assign(sh->members, sh->members + sh->count);
  }
  int cut = 0;
  for (Obj3D* face : faces) {
    const int r = trim_face(face, curve, pick, variant);
    if (r == 0 || (r < 0 && face == copy)) {
      Obj3D_Delete(copy);
      return 0;
    }
    if (r == 1) ++cut;
  }
  if (cut == 0) {
    Obj3D_Delete(copy);
    return 1;
  }
  Obj3D_UpdateExtent(copy);
  Undo_NewStep();
  Undo_RemoveEntity(original);
  Undo_CommitEntity(copy, 0);
  zor_display_entity(copy);
  return 1;
}

}  // namespace

// The shell panel calls the trim by name with its row's variant.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("TrimByCurveCommand", reinterpret_cast<void*>(&TrimByCurveCommand)), true);

extern "C" {

int ConfirmSurfaceSide(Obj3D* entity, double u, double v, int index) {
  const SurfaceData* s = SurfaceOf(entity);
  double side = 1;
  if (const ShellData* sh = ShellOf(entity)) {
    if (index < 0 || index >= sh->count) return 0;
    s = SurfaceOf(sh->members[index]);
    if (sh->flags[index] & 1) side = -1;
  }
  if (!s) return 0;
  Point3d P, N;
  GeomQuery(s, u, v, &P.x, nullptr, nullptr, nullptr, nullptr, nullptr);
  SurfaceNormal(s, u, v, &N.x);
  const Point3d a = side * N, b = -side * N;
  return ConfirmDirection(&P.x, &a.x, &b.x, kPromptSide);
}

Obj3D* SplitSurfaceByCurve(Obj3D* surface, Obj3D* curve) {
  Obj3D* chain = ProjectCurveOnSurface(surface, curve, kProjectUV | kProjectPlain);
  if (!chain) return nullptr;
  Obj3D* L = Obj3D_ChainToPolyline(chain);
  Obj3D_Delete(chain);
  if (!L) return nullptr;
  Obj3D* S2 = Obj3D_Copy(surface);
  Obj3D* L2 = Obj3D_Copy(L);
  if (!S2 || !L2) return nullptr;
  curve_reverse(CurveOf(L2));
  if (TrimSurfaceByCurve(surface, L, 0.0, 0) != 1) return nullptr;
  if (TrimSurfaceByCurve(S2, L2, 0.0, 0) != 1) return nullptr;
  return S2;
}

int SplitByCurveCommand() {
  PickResult target, curve;
  if (pick_entity(kPromptSurface, kTypeSurface | kTypeShell, &target) != kStatusPoint) return 0;
  if (pick_entity(kPromptCurve, kCurveTypes, &curve) != kStatusPoint) return 0;
  Obj3D* spline = (curve.entity->type & kTypeSpline) ? curve.entity : Obj3D_PolylineToSpline(curve.entity);
  Obj3D* copy = spline ? Obj3D_Copy(target.entity) : nullptr;
  int result = 0;
  if (SurfaceOf(copy)) {
    if (Obj3D* second = SplitSurfaceByCurve(copy, spline)) {
      Undo_NewStep();
      Undo_RemoveEntity(target.entity);
      Undo_CommitEntity(copy, 0);
      Undo_CommitEntity(second, 0);
      result = 1;
    }
  } else if (ShellData* sh = ShellOf(copy)) {
    const int n = sh->count;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i)
      if (Obj3D* second = SplitSurfaceByCurve(sh->members[i], spline)) ok = add_surface(copy, second, sh->flags[i]);
    // The shell is replaced in one step also when no surface was split.
    Undo_NewShellStep();
    Undo_RemoveEntity(target.entity);
    Undo_CommitEntity(copy, 0);
    result = 1;
  }
  if (spline && spline != curve.entity) Obj3D_Delete(spline);
  RedrawView();
  return result;
}

int TrimByCurveCommand(int variant) {
  PickResult target, picked;
  if (pick_entity(kPromptSurface, kTypeSurface | kTypeShell, &target) != kStatusPoint) return 0;
  if (pick_entity(kPromptCurve, kCurveTypes, &picked) != kStatusPoint || !picked.entity) return 0;
  Obj3D* curve = picked.entity;
  Obj3D* spline = nullptr;
  if (variant == 1 && (curve->type & (kTypeLine | kTypePolyline))) {
    if (!(spline = Obj3D_PolylineToSpline(curve))) return 0;
    curve = spline;
  }
  Obj3D* copy = SurfaceOf(target.entity) || ShellOf(target.entity) ? Obj3D_CopyWithAttributes(target.entity) : nullptr;
  const int result = copy ? trim_copy(target.entity, copy, curve, picked.u, variant) : 0;
  if (spline) Obj3D_Delete(spline);
  RedrawView();
  return result;
}

int UntrimSurfaceCommand() {
  PickResult r;
  if (pick_entity(kPromptSurface, kTypeSurface, &r) != kStatusPoint || !SurfaceOf(r.entity)) return 0;
  if (!SurfaceOf(r.entity)->curves) return 1;
  Obj3D* copy = Obj3D_Copy(r.entity);
  if (!copy) return 0;
  Undo_NewStep();
  SurfaceData* s = SurfaceOf(copy);
  // The loops become curves of the model; the copy keeps its whole rectangle.
  while (s->curves) {
    Obj3D* loop = s->curves->entity;
    Obj3D* curve = Obj3D_SurfaceCurveTo3D(loop);
    Obj3D_Delete(loop);
    if (s->curves && s->curves->entity == loop) EntList_Remove(&s->curves, loop);
    if (curve) Undo_CommitEntity(curve, 0);
  }
  copy->type &= ~uint32_t(kTypeTrimmed);
  if (!BuildSurfaceIsoLines(copy)) return 1;
  Undo_CommitEntity(copy, 0);
  RedrawView();
  return 1;
}

int ShellFromPickedSurfaces() {
  Undo_NewShellStep();
  Obj3D* shell = nullptr;
  for (;;) {
    PickResult r;
    if (!pick_surface_or_member(&r)) break;
    if (r.entity == shell) {
      error_message(kErrShellPicked);
      continue;
    }
    if (!shell && !(shell = Obj3D_CreateShell())) break;
    const int side = ConfirmSurfaceSide(r.entity, r.u, r.v, r.face);
    if (side == 0) break;
    const int flag = side < 1 ? 1 : 0;
    bool ok = true;
    if (const ShellData* sh = ShellOf(r.entity)) {
      std::vector<std::pair<Obj3D*, int>> members;
      for (int i = 0; i < sh->count; ++i) members.emplace_back(sh->members[i], sh->flags[i] ^ flag);
      for (auto [m, f] : members)
        if (!(ok = add_surface(shell, m, f))) break;
    } else {
      ok = add_surface(shell, r.entity, flag);
    }
    Undo_RemoveEntity(r.entity);
    Obj3D_UpdateExtent(shell);
    zor_display_entity(shell);
    if (!ok) break;
  }
  if (shell && ShellOf(shell)->count > 0) Undo_CommitEntity(shell, 0);
  Undo_DropEmptyStep();
  return 0;
}

int ShellFromSelection() {
  EntListNode* group = nullptr;
  if (select_group(kPromptSelect, kSelSurfaces | kSelShells, &group) != kStatusPoint) return 0;
  Undo_NewShellStep();
  Obj3D* shell = Obj3D_CreateShell();
  bool ok = shell != nullptr;
  for (EntListNode* n = group; n && ok; n = n->next) {
    Obj3D* e = n->entity;
    {
      DisplayLock lock;
      e->state &= ~uint32_t(kStateSelected);
    }
    if (const ShellData* sh = ShellOf(e)) {
      std::vector<std::pair<Obj3D*, int>> members;
      for (int i = 0; i < sh->count; ++i) members.emplace_back(sh->members[i], sh->flags[i]);
      for (auto [m, f] : members)
        if (!(ok = add_surface(shell, m, f))) break;
    } else {
      ok = add_surface(shell, e, 0);
    }
    Undo_RemoveEntity(e);
  }
  if (shell) {
    Obj3D_UpdateExtent(shell);
    Undo_CommitEntity(shell, 0);
  }
  Undo_DropEmptyStep();
  EntList_Free(&group);
  return 0;
}

int RemoveSurfaceFromShell() {
  PickResult r;
  while (pick_shell_surface(&r, nullptr)) {
    Obj3D* copy = Obj3D_CopyShell(r.entity, 0);
    if (!copy) break;
    Obj3D* surface = ShellOf(r.entity)->members[r.face];
    {
      DisplayLock lock;
      ShellData* sh = ShellOf(copy);
      sh->members[r.face] = sh->members[sh->count - 1];
      sh->flags[r.face] = sh->flags[sh->count - 1];
      --sh->count;
    }
    Undo_NewShellStep();
    Undo_RemoveEntity(r.entity);
    if (ShellOf(copy)->count > 0)
      Undo_CommitEntity(copy, 0);
    else
      Obj3D_Delete(copy);
    back_on_model(surface);
    SetModelChanged(1);
  }
  return 1;
}

int ExplodeShell() {
  PickResult r;
  if (pick_entity(kPromptShell, kTypeShell, &r) != kStatusPoint || !ShellOf(r.entity)) return 0;
  Undo_NewShellStep();
  const ShellData* sh = ShellOf(r.entity);
  std::vector<Obj3D*> members(sh->members, sh->members + sh->count);
  Undo_RemoveEntity(r.entity);
  for (Obj3D* m : members) back_on_model(m);
  return 1;
}

int ReverseSurfacesInShell() {
  PickResult r;
  if (!pick_shell_surface(&r, nullptr)) return 0;
  for (;;) {
    const int side = ConfirmSurfaceSide(r.entity, r.u, r.v, r.face);
    if (side == 0) return 0;
    if (side < 0) {
      if (Obj3D* copy = replace_shell(r.entity)) flip(copy, r.face);
      SetModelChanged(1);
    }
    if (!pick_shell_surface(&r, nullptr)) return 0;
  }
}

int EditShellOrientation() {
  PickResult picked;
  while (pick_entity(kPromptShell, kTypeShell, &picked) == kStatusPoint && ShellOf(picked.entity)) {
    Obj3D* shell = picked.entity;
    const int n = ShellOf(shell)->count;
    std::vector<int> arrows(n, -1);
    for (int i = 0; i < n; ++i) {
      const SurfaceData* s = SurfaceOf(ShellOf(shell)->members[i]);
      double u = s->u_range / 2, v = s->v_range / 2;
      if (s->curves)
        if (const CurveRecord* loop = loop_record(s->curves->entity); loop && loop->count > 0)
          u = loop->points[loop->count / 2].x, v = loop->points[loop->count / 2].y;
      Point3d P, N;
      arrow_at(shell, i, u, v, &P, &N);
      arrows[i] = AddDirectionArrow(&P.x, &N.x);
    }
    bool replaced = false;
    PickResult r;
    while (pick_shell_surface(&r, shell)) {
      if (!replaced) {
        // The first change puts a copy of the shell in its place.
        Obj3D* copy = replace_shell(shell);
        if (!copy) break;
        shell = copy;
        replaced = true;
      }
      flip(shell, r.face);
      RemoveDirectionArrow(arrows[r.face]);
      Point3d P, N;
      arrow_at(shell, r.face, r.u, r.v, &P, &N);
      arrows[r.face] = AddDirectionArrow(&P.x, &N.x);
      SetModelChanged(1);
    }
    RemoveDirectionArrows(arrows.data(), n);
  }
  return 1;
}

int ReverseShell() {
  PickResult r;
  if (!pick_shell_surface(&r, nullptr)) return 1;
  for (;;) {
    const int side = ConfirmSurfaceSide(r.entity, r.u, r.v, r.face);
    if (side == 0) return 0;
    if (side < 0) {
      if (Obj3D* copy = replace_shell(r.entity))
        for (int i = 0; i < ShellOf(copy)->count; ++i) flip(copy, i);
      SetModelChanged(1);
    }
    if (!pick_shell_surface(&r, nullptr)) return 1;
  }
}

}  // extern "C"
