// The fillet command entry: the fillet driver for modes 0 to 3, the cutter
// boundaries between two shells for mode 5 (set-up, every surface pair,
// one undo step).
#include <cmath>

#include "base/entry_table.h"
#include "model/model_services.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/picking.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/shell_fillet.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kTemplateRadius = 143;
constexpr int kTemplateDiameter = 196;
constexpr int kPromptObject = 535;
constexpr int kPromptSide = 77;
// Element kinds of the object pick dialog: surfaces and shells.
constexpr int kSurfacesAndShells = kSelSurfaces | kSelShells;

// What the set-up remembers from one run to the next.
struct Remembered {
  double R = 2.0;
  double D = 10.0;
};
Remembered& remembered() {
  static Remembered r;
  return r;
}

int pick_object(PickResult* r) {
  auto pick = zor::shell::entry<int(int, int, PickResult*)>("PickEntityMaskWithDialog");
  if (!pick) return zor::shell::command_unavailable("PickEntityMaskWithDialog");
  return pick(kPromptObject, kSurfacesAndShells, r);
}

// The picked object as a shell: a shell as it is, a single surface wrapped
// in a working shell of its own with the side the person chooses. Null when
// cancelled.
Obj3D* as_shell(ShellFilletContext& c, const PickResult& pick, int* side) {
  if (ShellOf(pick.entity)) return pick.entity;
  const SurfaceData* s = SurfaceOf(pick.entity);
  if (!s) return nullptr;
  Obj3D* shell = Obj3D_CreateShell();
  if (!shell) return nullptr;
  if (c.two_curve) {
    double P[3], Su[3], Sv[3];
    GeomQuery(s, pick.u, pick.v, P, Su, Sv, nullptr, nullptr, nullptr);
    const Point3d n = vec3_cross(P3(Su), P3(Sv));
    const double plus[3] = {n.x, n.y, n.z}, minus[3] = {-n.x, -n.y, -n.z};
    *side = ConfirmDirection(P, plus, minus, kPromptSide);
    if (*side == 0) return nullptr;
  }
  Obj3D* copy = Obj3D_Copy(pick.entity);
  if (!copy) return nullptr;
  Obj3D_UpdateExtent(copy);
  {
    DisplayLock lock;
    if (Obj3D_ShellAddSurface(shell, copy, *side == -1 ? 1 : 0) != 1) return nullptr;
  }
  shell->type = (shell->type & ~kTypeBits) | kTypeShell;
  return shell;
}

// Puts member i of the shell into the slot.
void fill_slot(ShellSlot& slot, Obj3D* shell, int i) {
  const ShellData* sh = ShellOf(shell);
  slot.entity = sh->members[i];
  Obj3D_UpdateExtent(slot.entity);
  slot.surface = SurfaceOf(slot.entity);
  slot.side = (sh->flags[i] & 1) ? -1 : 1;
  slot.umax = slot.surface->u_range;
  slot.vmax = slot.surface->v_range;
}

// Commits every entity of the list, newest first, under the open step.
void commit_list(EntListNode** list) {
  while (*list && (*list)->entity) {
    Obj3D* e = (*list)->entity;
    Undo_CommitEntity(e, 0);
    EntList_Remove(list, e);
  }
  EntList_Free(list);
}

void reset(ShellFilletContext& c) {
  EntList_Free(&c.results[0]);
  EntList_Free(&c.results[1]);
  c.seeds.clear();
  c.two_curve = 0;
  c.mode = 5;
  c.exchanged = false;
}

}  // namespace

int ShellFilletSetup(ShellFilletContext& c) {
  c.slot[0].side = c.slot[1].side = 1;
  Remembered& kept = remembered();
  double R = kept.R;
  if (edit_double(kTemplateRadius, &R) != 1) return 0;
  kept.R = R;
  if (std::fabs(R) < 0.01) R = 0;
  c.two_curve = std::fabs(R) > 0.01;
  double D = 2 * R;
  if (c.two_curve) {
    D = kept.D;
    if (edit_double(kTemplateDiameter, &D) != 1) return 0;
    if (D < 2 * R) D = 2 * R;
  }
  c.R = c.block.R = R;
  c.D = c.block.D = D;
  c.block.mode = c.mode;
  Obj3D** objects[2] = {&c.first_object, &c.second_object};
  for (int k = 0; k < 2; ++k) {
    PickResult pick;
    if (pick_object(&pick) < 1 || !pick.entity) return 0;
    if (k == 0) kept.D = D;
    *objects[k] = as_shell(c, pick, &c.slot[k].side);
    if (!*objects[k]) return 0;
  }
  return 1;
}

int ShellFilletBoundaries() {
  ShellFilletContext& c = shell_fillet_context();
  reset(c);
  if (!ShellFilletSetup(c)) return 0;
  const ShellData* first = ShellOf(c.first_object);
  const ShellData* second = ShellOf(c.second_object);
  for (int i = 0; i < first->count; ++i) {
    for (int j = 0; j < second->count; ++j) {
      fill_slot(c.slot[0], c.first_object, i);
      fill_slot(c.slot[1], c.second_object, j);
      if (!ShellPairFillet(c)) return reset(c), 0;
    }
  }
  if (!c.results[0]) return 0;
  Undo_NewStep();
  if (!c.two_curve) {
    EntListNode* rest = JoinFilletPieces(&c.results[0]);
    commit_list(&rest);
    c.results[0] = nullptr;
  } else {
    commit_list(&c.results[0]);
    commit_list(&c.results[1]);
  }
  Undo_DropEmptyStep();
  reset(c);
  return 0;
}

}  // namespace zor::modelling

extern "C" int FilletCommand(int mode) {
  if (mode == 5) return zor::modelling::ShellFilletBoundaries();
  auto driver = zor::shell::entry<int(int)>("FilletDriver");
  if (!driver) return zor::shell::command_unavailable("FilletDriver");
  return driver(mode) != -1 ? 1 : 0;
}

// The milling-boundary and surface panels call the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("FilletCommand", reinterpret_cast<void*>(&FilletCommand)), true);
