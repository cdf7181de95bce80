// The boundary curves of the layer strategies: picked, their direction and
// kind confirmed, and turned into planar contours.
#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/model_services.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "run_scopes.h"
#include "strategies/layer_support.h"
#include "strategies/mesh_contour.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

// Boundary curves go through three stages here. PickBoundaryCurves gathers picked entities, each
// with a kind, a flag and its pick parameter, and leaves them selected. BoundaryCurvesToContours
// turns that list into one contour list, which the caller owns on success. ReleaseBoundaryCurves
// takes the selection off again; a cancelled pick calls it itself, but after a successful one the
// caller must.
constexpr int kPromptBoundary = 12;
constexpr uint32_t kMaskBoundary = kMaskCurves;

void reverse(Obj3D* e) {
  if (CurveRecord* c = CurveOf(e)) {
    model::DisplayLock lock;
    curve_reverse(c);
  }
}

}  // namespace

void ReleaseBoundaryCurves(std::vector<BoundaryCurve>* curves) {
  for (const BoundaryCurve& b : *curves) Obj3D_SetFlags(b.entity, kStateSelected | kStateClearBits);
  curves->clear();
}

// Returns 1 once picking is ended, also with an empty list. Leaving the loop by break means cancel
// or failure and drops the whole selection.
int PickBoundaryCurves(std::vector<BoundaryCurve>* curves) {
  const auto dialog = shell::entry<int(int*, int*, int)>("BoundaryTypeDialog");
  for (;;) {
    PickResult r;
    const int status = modelling::pick_entity(kPromptBoundary, kMaskBoundary, &r, false);
    if (status == modelling::kStatusEnd) return 1;
    if (status != modelling::kStatusPoint || !r.entity) break;
    // Picking a curve a second time takes it out of the list, without asking about direction or
    // kind.
    const auto found = std::find_if(curves->begin(), curves->end(),
                                    [&](const BoundaryCurve& b) { return b.entity == r.entity; });
    if (found != curves->end()) {
      Obj3D_SetFlags(r.entity, kStateSelected | kStateClearBits);
      curves->erase(found);
      continue;
    }
    Obj3D_SetFlags(r.entity, kStateSelected);
    BoundaryCurve b{r.entity, 0, 0, r.u};
    // The curve enters the list before the questions are asked, so that a refusal below deselects
    // it along with the others.
    curves->push_back(b);
    if (CurveOf(r.entity) && ConfirmCurveDirection(r.entity, r.u) != 1) break;
    if (!dialog) {
      model::unanswered("BoundaryTypeDialog");
      break;
    }
    if (dialog(&curves->back().kind, &curves->back().flag, 0) != 1) break;
  }
  ReleaseBoundaryCurves(curves);
  return 0;
}

bool OffsetContourList(BCnt* contours, double distance, int mode, BCnt** list) {
  BCnt* out = nullptr;
  const int r = zor::contour::Offset(
      {.distance = distance, .mode = static_cast<zor::contour::Mode>(mode), .corners = {M_PI, 0.0}},
      LayerModelTolerance(), &contours, &out);
  // An offset that leaves no contour counts as success and adds nothing to the list.
  if (r == kOffsetNoResult) return true;
  if (r != kOffsetDone) {
    FreeBCntList(&out);
    return false;
  }
  BCnt* tail = out;
  while (tail && tail->next) tail = tail->next;
  // The new contours go in front of those already in the list.
  if (tail) {
    tail->next = *list;
    *list = out;
  }
  return true;
}

bool BoundaryCurvesToContours(const std::vector<BoundaryCurve>& curves, BCnt** out) {
  BCnt* list = nullptr;
  for (const BoundaryCurve& b : curves) {
    bool ok = true;
    if (b.kind == 1) {
      Obj3D* derived = MeshContourFromCurve(b.entity, b.flag);
      ok = derived && CurveToContour(derived, &list);
    } else if (b.kind == 2) {
      BCnt* one = nullptr;
      // The entity is the user's own, so it is turned back even when the conversion failed; ok is
      // tested only afterwards. With D = 10 the contour is then offset by 5.
      reverse(b.entity);
      ok = CurveToContour(b.entity, &one);
      reverse(b.entity);
      ok = ok && OffsetContourList(one, toolpath::path_writer_settings().D / 2, 1, &list);
      FreeBCntList(&one);
    } else {
      ok = CurveToContour(b.entity, &list);
    }
    if (!ok) {
      FreeBCntList(&list);
      return false;
    }
  }
  *out = list;
  return true;
}

}  // namespace zor::strategies
