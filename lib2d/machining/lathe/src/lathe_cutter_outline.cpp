// The lathe cutter outline (utility sub-code 6): the path of the insert's
// reference point along a picked profile, drawn as a new contour in its
// own undo step.
#include <cmath>

#include "contour/alloc.h"
#include "contour/primitives.h"
#include "contour_utility_run.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/lathe_cutter.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"

namespace zor2d {
namespace {

constexpr int kProfilePrompt = 480, kProfileKinds = 30, kDirectionQuestion = 76;

// The offset of one choice: -R, +R or none.
double choice_offset(int choice, double R) { return choice == 0 ? -R : choice == 1 ? R : 0; }

// A profile of one element gets a second one: the element is split in the
// middle of its length.
void split_single_element(BCntElement* first) {
  BCntElement* e = first ? first->next : nullptr;
  if (!e || e->next) return;
  double length = std::hypot(e->x - first->x, e->y - first->y);
  BCntElement middle = *e;
  middle.x = (first->x + e->x) / 2, middle.y = (first->y + e->y) / 2;
  if (e->kind == 2) {
    const double a = std::atan2(first->y - e->cy, first->x - e->cx), b = std::atan2(e->y - e->cy, e->x - e->cx);
    double sweep = e->arcDir * (b - a);
    while (sweep <= 0) sweep += 2 * M_PI;
    length = e->radius * sweep;
    ArcMidpoint(first->x, first->y, e, &middle.x, &middle.y);
  }
  if (length > get_Zor_epsilon_2d()) InsertBCntElement(first, e, middle);
}

}  // namespace

void LatheCutterOutline() {
  LatheTool& t = lathe_tool();
  if (LatheCutterDialog(&t.Number, 0, &t.Group, &t.Side, &t.Shape, &t.A1, &t.A2, &t.R, &t.S, &t.Dx, &t.Dy) < 1) return;
  double dx = t.Dx, dy = t.Dy;
  if (t.Shape == 1) dx = dy = 0;
  if (t.Shape == 2) dx = choice_offset(t.Side, t.R), dy = choice_offset(t.Group, t.R);
  ObjectRef2D pick{};
  if (PickObject2D(kProfilePrompt, kProfileKinds, &pick) <= 0) return;
  int sign = 1;
  if (AskDirectionAt2D(&pick, kDirectionQuestion, false, &sign) < 1) return;
  ObjectList2D node{nullptr, &pick, 0};
  BCnt* built = BuildPickedBCnts(&node, 0);
  if (!built) return;
  split_single_element(built->first);
  const double tol = get_Zor_epsilon_2d();
  LatheCutterRecord record;
  record.profile = built->first;
  record.angleA = t.A1, record.angleB = t.A2;
  record.offset = t.R < tol ? 0.1 * tol : t.R;
  record.orientation = t.Group == 0 || t.Group == 1 ? t.Group : t.Side == 0 ? 2 : t.Side == 1 ? 3 : 0;
  // The arrow accepted as shown is the sign +1, which puts the tool on the
  // right of the profile's direction.
  record.side = sign;
  BCntElement* path = SetupLatheCutter(&record);
  ShiftElementChain(path, dx, dy);
  if (path) {
    Undo_beginStep();
    if (Contour2D* c = BCntToEntity(path)) Undo_createC(c);
    Undo_closeStep();
  }
  FreeBCntElementChain(path);
  FreeBCntList(&built);
}

}  // namespace zor2d
