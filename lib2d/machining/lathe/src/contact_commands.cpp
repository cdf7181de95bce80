// Two utilities no menu command reaches: a contour moved along a vector, or
// turned about a pivot, until it touches another; the placed copy becomes
// a drawing contour (not recorded for undo).
#include "contour_utility_run.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kPickKinds = 30;  // lines, arcs, splines and contours
constexpr int kFixedPrompt = 12, kTurnPrompt = 480, kMovingPrompt = 470;
constexpr int kFirstPoint = 26, kSecondPoint = 27;
constexpr int kValueTemplate = 206;

// The first element of the last contour built from the objects.
BCntElement* last_chain(BCnt* list) {
  BCnt* c = list;
  while (c && c->next) c = c->next;
  return c ? c->first : nullptr;
}

// One object picked and built; its contours stay in *built for the caller
// to free. The pick's result.
int pick_one(int prompt, BCnt** built) {
  ObjectRef2D ref{};
  const int result = PickObject2D(prompt, kPickKinds, &ref);
  if (result > 0) {
    ObjectList2D node{nullptr, &ref, 0};
    *built = BuildPickedBCnts(&node, 1);
  }
  return result;
}

void store_placed(BCntElement* placed) {
  if (!placed) return;
  BCntToEntity(placed);
  FreeBCntElementChain(placed);
}

}  // namespace

int SlideAgainstContour() {
  BCnt* fixed = nullptr;
  BCnt* moving = nullptr;
  const bool taken = pick_one(kFixedPrompt, &fixed) > 0;
  ObjectList2D* picked = nullptr;
  const int n = SelectObjects2D(kMovingPrompt, 95, &picked);
  if (n <= 0) {
    FreeSelection2D(&picked);
    FreeBCntList(&fixed);
    return n;
  }
  if (taken) moving = BuildPickedBCnts(picked, 1);
  double& gap = utility_settings().contactGap;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool asked = edit_params2d(0, kValueTemplate, &gap) >= 1 && pick_point(kFirstPoint, &x1, &y1) > 0;
  if (asked) AddTempPoint2D(x1, y1);
  asked = asked && pick_point(kSecondPoint, &x2, &y2) > 0;
  if (asked) {
    AddTempPoint2D(x2, y2);
    double dx = x2 - x1, dy = y2 - y1;
    const BCntElement* a = last_chain(fixed);
    const BCntElement* b = last_chain(moving);
    if (a && b) store_placed(MoveContourToContact(a, b, &dx, &dy, gap));
  }
  FreeBCntList(&fixed);
  FreeBCntList(&moving);
  FreeSelection2D(&picked);
  return asked ? n : 0;
}

void TurnAgainstContour() {
  BCnt* fixed = nullptr;
  BCnt* moving = nullptr;
  double px = 0, py = 0;
  double& turns = utility_settings().contactTurns;
  if (pick_one(kTurnPrompt, &fixed) > 0 && pick_one(kTurnPrompt, &moving) > 0 &&
      pick_point(kFirstPoint, &px, &py) > 0 && edit_params2d(0, kValueTemplate, &turns) >= 1) {
    const BCntElement* a = last_chain(fixed);
    const BCntElement* b = last_chain(moving);
    if (a && b) store_placed(RotateContourToContact(a, b, px, py, static_cast<int>(turns)));
  }
  FreeBCntList(&fixed);
  FreeBCntList(&moving);
}

}  // namespace zor2d
