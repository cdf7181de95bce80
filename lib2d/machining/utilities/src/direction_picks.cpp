// The steps that follow the pick of one object in two routines no menu
// command reaches: the offset set-up from picked contours and the picking
// of objects with their directions.
#include <cmath>

#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour_utility_run.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/messages2d.h"
#include "lib2d/select2d.h"
#include "shell/param_dialogs.h"

namespace zor2d {
namespace {

constexpr int kDistancePrompt = 230;
constexpr int kDirectionQuestion = 77;
constexpr int kPickKinds = 30;  // lines, arcs, splines and contours

// The selection state of the picked contour, or of a free element.
void set_state(const ObjectRef2D* pick, int state) {
  if (pick->kind == kKindContour) static_cast<Contour2D*>(pick->object)->selected = state;
  else if (pick->kind == kKindElement) static_cast<Element2D*>(pick->object)->selected = state;
}

}  // namespace

int PickedContourOffsetSetupFrom(const ObjectRef2D* first, BCnt** out) {
  *out = nullptr;
  ObjectList2D* picked = nullptr;
  SetReverseSelection2D(1);
  const int n = SelectObjects2D(0, kKindContour, &picked);
  SetReverseSelection2D(0);
  double& distance = utility_settings().pickedOffset;
  if (n <= 0 || edit_params2d(1, kDistancePrompt, &distance) < 1) {
    FreeSelection2D(&picked);
    return 0;
  }
  const SharedOffsetSettings& s = shared_offset_settings();
  zor::contour::StoreOffsetSettings(
      {.distance = std::fabs(distance),
       .step = 0,
       .mode = zor::contour::Mode::Layers,
       .levels = 0,
       .corners = zor::contour::CornerAngles(s.rollingAngle, s.cuttingAngle)});
  SetOffsetAlgorithm(s.algorithm);
  *out = BuildPickedBCnts(picked, 1);
  FreeSelection2D(&picked);
  ClearDetailEntityIds();
  set_state(first, 1);
  return 1;
}

int TakePickWithDirection(const ObjectRef2D* pick, int pickResult, int ask) {
  if (pick->kind == kKindElement && static_cast<Element2D*>(pick->object)->contour_count > 0)
    return 0;
  if (pick->kind != kKindContour && pick->kind != kKindElement) return 0;
  if (pickResult != 1) return 0;
  if (ask != 1) {
    set_state(pick, 1);
    return 0;
  }
  int sign = 1;
  const int answer = AskDirectionAt2D(pick, kDirectionQuestion, false, &sign);
  if (answer < 0) return answer;
  // A member without a direction leaves the contour's state as it was.
  int direction = 1;
  if (pick->kind == kKindContour)
    contour_member_direction(static_cast<Contour2D*>(pick->object),
                             static_cast<Element2D*>(pick->sub_object), &direction);
  if (direction != 0) set_state(pick, sign);
  return 0;
}

int PickedContourOffsetSetup(BCnt** out) {
  *out = nullptr;
  ClearDetailEntityIds();
  ObjectRef2D first{};
  if (PickObject2D(0, kKindContour, &first) <= 0) return 0;
  return PickedContourOffsetSetupFrom(&first, out);
}

int PickObjectsWithDirection(int prompt, int ask, int first) {
  for (bool firstPick = true;; firstPick = false) {
    ObjectRef2D pick{};
    const int result = PickObject2D(prompt, kPickKinds, &pick);
    if (result < 0) return result;
    if (result == 0) return firstPick && first ? 0 : 1;
    const int taken = TakePickWithDirection(&pick, result, ask);
    if (taken < 0) return taken;
  }
}

}  // namespace zor2d
