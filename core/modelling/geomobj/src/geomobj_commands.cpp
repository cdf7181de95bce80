// The object-family commands: profiles moved (40561) or swept (40562)
// along a path, the surface through three curves (40563) and the
// curve-net sweep into Bezier patch nets (40621). The surfaces of one run
// of 40561, 40562 and 40621 share one undo step.
#include <exception>
#include <new>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/direction_arrows.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/geomobj/surface_objects.h"
#include "modelling/modelling_input.h"
#include "modelling/profile_surfaces.h"

using namespace zor;
using namespace zor::geomobj;
using modelling::kStatusPoint;

namespace {

constexpr int kPromptPath = 217;
constexpr int kPromptProfiles = 218;
constexpr int kPromptFirstSection = 15;
constexpr int kPromptSecondSection = 16;
constexpr int kErrNoMemory = 201;
constexpr int kErrDivision = 265;
constexpr int kErrText = 1000;
// The profiles: lines, polylines, splines and point chains.
constexpr int kProfileSelector = modelling::kSelLines | modelling::kSelSplines;

// The builders' common command: profiles selected, each copied into a
// spline of the command's own (in reverse order of selection), one path
// picked and confirmed, one surface per profile in one undo step.
int profile_surfaces(Obj3D* (*build)(Obj3D*, Obj3D*)) {
  EntListNode* selection = nullptr;
  if (modelling::select_group(kPromptProfiles, kProfileSelector, &selection) != kStatusPoint) return 0;
  EntListNode* copies = nullptr;
  bool copied = true;
  for (EntListNode* n = selection; n && copied; n = n->next) {
    Obj3D* copy = modelling::working_spline(n->entity, false);
    if (!copy) copied = false;
    else if (EntList_Prepend(&copies, copy) != 1) break;
  }
  model::deselect_group(&selection);
  auto free_copies = [&copies] {
    EntList_DeleteAll(&copies);
  };
  PickResult path;
  if (!copied || !copies || modelling::pick_entity(kPromptPath, kMaskCurves, &path, false) != kStatusPoint ||
      !ConfirmCurveDirection(path.entity, path.u)) {
    free_copies();
    return 0;
  }
  Undo_NewStep();
  int result = 1;
  for (EntListNode* n = copies; n; n = n->next) {
    Obj3D* surface = build(n->entity, path.entity);
    if (!surface) {
      result = 0;
      break;
    }
    Undo_CommitEntity(surface, 0);
  }
  Undo_DropEmptyStep();
  free_copies();
  return result;
}

void report(int error, const char* text = nullptr) {
  if (text) zor_error_message(error, text);
  else zor_error_message(error);
}

// The profiles carried along the path, one patch-net surface each.
void swept_patch_surfaces(CurveNetSurfUI& net, PatchNetSurfUI& patches) {
  EntListNode* selection = nullptr;
  if (modelling::select_group(kPromptProfiles, kProfileSelector, &selection) != kStatusPoint) throw ValidExit{};
  std::vector<std::unique_ptr<CurveObj>> profiles;
  try {
    for (EntListNode* n = selection; n; n = n->next) profiles.push_back(EntityToCurveObj(n->entity));
  } catch (...) {
    model::deselect_group(&selection);
    throw;
  }
  model::deselect_group(&selection);
  const std::unique_ptr<CurveObj> path = PickCurveObj(kPromptPath);
  Undo_NewStep();
  struct DropEmpty {
    ~DropEmpty() { Undo_DropEmptyStep(); }
  } drop_empty;
  for (const auto& profile : profiles) {
    net.SetData({profile.get()}, {path.get()});
    patches.Assign(net);
    Obj3D* surface = PointNetToEntity(patches.UCount(), patches.Points().data(), kTypeSurface, patches.VCount());
    Undo_CommitEntity(surface, 0);
  }
}

}  // namespace

extern "C" {

int GeomObj_TranslationSurfaces() { return profile_surfaces(TranslatedProfileSurface); }
int GeomObj_SweepSurfaces() { return profile_surfaces(SweepSurface); }

int GeomObj_ThreeCurveSurface() {
  PickResult pick[3];
  const int prompts[3] = {kPromptPath, kPromptFirstSection, kPromptSecondSection};
  for (int k = 0; k < 3; ++k) {
    if (modelling::pick_entity(prompts[k], kMaskCurves, &pick[k], false) != kStatusPoint) return 0;
    // The answer is not needed: a reversed curve stays reversed.
    ConfirmCurveDirection(pick[k].entity, pick[k].u);
  }
  // The curve picked first is the guide.
  Obj3D* surface = SurfaceFromThreeCurves(pick[1].entity, pick[2].entity, pick[0].entity);
  if (!surface) return 0;
  Undo_CommitEntity(surface, 1);
  return 1;
}

int GeomObj_SweptPatchSurfaces() {
  CurveNetSurfUI net;
  PatchNetSurfUI patches;
  try {
    swept_patch_surfaces(net, patches);
    return 1;
  } catch (const std::bad_alloc&) {
    report(kErrNoMemory);
  } catch (const DividingByZero&) {
    report(kErrDivision);
  } catch (const ZorvaError&) {
    report(kErrText, "Zorva Error");
  } catch (const Error&) {
    report(kErrText, "Error");
  } catch (const UsingOfEmptyData&) {
    report(kErrText, "Using Of Empty Data");
  } catch (const ValidExit&) {
  } catch (...) {
    report(kErrText, "Unhandled Error");
  }
  return 0;
}

}  // extern "C"

namespace {

[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("GeomObj_TranslationSurfaces", reinterpret_cast<void*>(&GeomObj_TranslationSurfaces)),
     ZorRegisterEntry("GeomObj_SweepSurfaces", reinterpret_cast<void*>(&GeomObj_SweepSurfaces)),
     ZorRegisterEntry("GeomObj_ThreeCurveSurface", reinterpret_cast<void*>(&GeomObj_ThreeCurveSurface)),
     ZorRegisterEntry("GeomObj_SweptPatchSurfaces", reinterpret_cast<void*>(&GeomObj_SweptPatchSurfaces)), true);

}  // namespace
