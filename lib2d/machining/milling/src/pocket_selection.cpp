// The parameters, dialogs and picks of the two pocketing strategies.
#include <algorithm>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour_utility_run.h"
#include "lib2d/detail.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "pocket_work.h"

namespace zor2d {
namespace {

constexpr int kPromptFirstPoint = 42, kPromptEntryPoint = 43, kPromptPocket = 40, kPromptLimits = 39;
constexpr int kKindContours = 16, kKindTexts = 64;
constexpr int kRubberCircle = 1;

Freza5Record pocket_cutter(const char* prefix) {
  // The defaults come first and the stored rows are read over them, so a value with no stored row
  // keeps its default.
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Milling);
  ParamRowsGet(Freza5Table(prefix, &c));
  return c;
}

void keep_dialog_values(std::vector<ParamRow> strategy, const char* prefix, Freza5Record* cutter) {
  ParamRowsSet(strategy);
  ParamRowsSet(Freza5Table(prefix, cutter));
  // From here on DetailMillTool2D() holds the cutter chosen in the dialog; the derived values and
  // the module parameters are taken from it.
  SetMillToolFromCutter2D(*cutter);
  set_detail_changed(1);
}

void set_path_settings(int speedW, double rCirc, const char* name, double allowance) {
  // The runs read this pair back with GetPathPointFilter, where a nonzero speedW switches on the
  // corner-rounding offsets.
  SetPathPointFilter(speedW, rCirc);
  SetPathHeaderToolName(name);
  SetPathHeaderKind(kToolpathKindContourMilling);
  SetPathHeaderValue(allowance);
}

// The picked objects' machining contours (reverse picking as asked).
BCnt* pick_pocket_contours(int prompt, int kinds, int reverse, int* status) {
  // The reverse mode is shared by all selections, so it is saved here and restored straight after
  // the pick, before the status is looked at.
  const int saved = ReverseSelectionMode2D();
  SetReverseSelection2D(reverse ? 1 : 0);
  ObjectList2D* picked = nullptr;
  *status = SelectObjects2D(prompt, kinds, &picked);
  SetReverseSelection2D(saved);
  // Null stands for both a cancelled and an empty pick; callers that must tell them apart look for
  // a negative status.
  BCnt* list = *status > 0 ? BuildPickedBCnts(picked, 0) : nullptr;
  FreeSelection2D(&picked);
  return list;
}

bool pick_marked(int prompt, double radius, double* x, double* y) {
  if (PickPointRubber2D(kRubberCircle, prompt, x, y, radius) < 1) return false;
  AddTempPoint2D(*x, *y);
  return true;
}

// The entry points the plunge code asks for; false when a pick was
// cancelled.
bool pick_entry_points(int cutting, double diameter, double rScrew, PocketPoints* p) {
  *p = PocketPoints{};
  // The second pick is not offered when the first is cancelled. Codes 1 and 5 ask for the entry
  // point alone and leave the first point at zero.
  if (cutting == 3)
    return pick_marked(kPromptFirstPoint, diameter / 2, &p->firstX, &p->firstY) &&
           pick_marked(kPromptEntryPoint, diameter / 2, &p->entryX, &p->entryY);
  if (cutting == 1) return pick_marked(kPromptEntryPoint, diameter / 2, &p->entryX, &p->entryY);
  // The circle shown also covers the screw radius: diameter 10 and rScrew 3 give 5 + 3 = 8.
  if (cutting == 5) return pick_marked(kPromptEntryPoint, diameter / 2 + rScrew, &p->entryX, &p->entryY);
  return true;
}

// The strategy's tables read, its dialog, the values kept and the path
// settings made; false when the dialog was cancelled.
template <class Params>
bool pocket_dialog(Params* p, const char* cutterKeys, std::vector<ParamRow> (*table)(Params*),
                   int (*dialog)(Params*, Freza5Record*), PocketWork& w, PocketDerived* d) {
  ParamRowsGet(table(p));
  Freza5Record cutter = pocket_cutter(cutterKeys);
  // A cancelled dialog leaves before anything is stored, so the kept values, the current tool and
  // the path settings stay as they were.
  if (dialog(p, &cutter) < 1) return false;
  // The table is built again from the edited parameters. This step has to precede the derived
  // values, which read the current tool it sets.
  keep_dialog_values(table(p), cutterKeys, &cutter);
  set_path_settings(p->SpeedW, p->RCirc, cutter.Name, p->Allowanse);
  const MillingTool2D& t = DetailMillTool2D();
  *d = DerivePocketValues(p->Mill, p->Cutting, p->RScrew, p->Allowanse, p->Overlap, t.diameter, t.corner_radius);
  // OrCont 0 means one run on all the contours; the callers also use this flag to turn on reverse
  // picking.
  w.whole = p->OrCont == 0;
  ClearDetailEntityIds();
  return true;
}

}  // namespace

int SelectPocketOffset(PocketWork& w) {
  PocketEqwParams p;
  PocketDerived d;
  if (!pocket_dialog(&p, kPocketEqwCutterKeys, PocketEqwTable, OffsetPocketDialog, w, &d)) return 0;
  const MillingTool2D& t = DetailMillTool2D();
  int status = 0;
  // Texts can be picked only when the pocket is split into regions, with the kinds 16 + 64 = 80.
  w.main = pick_pocket_contours(0, w.whole ? kKindContours : kKindContours + kKindTexts, w.whole, &status);
  // Contours already picked may stay in the work when a later step is cancelled, as its destructor
  // frees them.
  if (!w.main) return 0;
  PocketPoints pts;
  if (!pick_entry_points(p.Cutting, t.diameter, p.RScrew, &pts)) return 0;
  double xmin, ymin, xmax, ymax;
  ContourListExtents(w.main, &xmin, &ymin, &xmax, &ymax);
  // The shorter side of the contours' extents limits the number of layers, so the count must wait
  // until the contours are picked.
  w.passCount = PocketPassCount(xmax - xmin, ymax - ymin, d.step);
  // Kept in the work besides the stored settings, because the high-speed levels build their own
  // settings from these two values.
  w.firstDistance = d.effectiveRadius;
  w.step = d.step;
  zor::contour::StoreOffsetSettings(
      {.distance = d.effectiveRadius,
       .step = d.step,
       .mode = zor::contour::Mode::Layers,
       .levels = w.passCount,
       .corners = zor::contour::CornerAngles(p.AngleRolling, p.AngleShaving)});
  PassModuleBInit(1, d.entryKind, d.direction, t.diameter, t.corner_radius, t.length, t.position, d.step,
                  pts.entryX, pts.entryY, pts.firstX, pts.firstY, 0.0, d.entrySize);
  return 1;
}

namespace {

// The limit contours, each turned round; false when the pick was cancelled.
bool pick_limits(PocketWork& w) {
  int status = 0;
  w.limits = pick_pocket_contours(kPromptLimits, kKindContours, 1, &status);
  // Only a negative status is a cancel; picking no limits is accepted and leaves the list empty.
  if (status < 0) return false;
  for (BCnt* c = w.limits; c; c = c->next) {
    UpdateReversedBCnt(c, nullptr, nullptr);
  }
  return true;
}

}  // namespace

int SelectPocketZigzag(PocketWork& w) {
  PocketShadingParams p;
  PocketDerived d;
  if (!pocket_dialog(&p, kPocketShadingCutterKeys, PocketShadingTable, ZigzagPocketDialog, w, &d)) return 0;
  w.out = p.Out;
  // Without hatching the transfer flag must not reach ZigzagPocketFlags. The dialog's values have
  // been kept by now, so the user's Transfer setting survives for the next time.
  if (p.Hatching == 0) p.Transfer = 0;
  const MillingTool2D& t = DetailMillTool2D();
  int status = 0;
  w.main = pick_pocket_contours(kPromptPocket, kKindContours, w.whole, &status);
  // An empty pick is let through here, since limits alone are enough; the pocket is given up below
  // only if both lists are empty.
  if (status < 0) return 0;
  if (p.Cont && !pick_limits(w)) return 0;
  if (!w.main && !w.limits) return 0;
  PocketPoints pts;
  if (!pick_entry_points(p.Cutting, t.diameter, p.RScrew, &pts)) return 0;
  // A large negative allowance could turn the distance negative: diameter 10 with allowance -6
  // gives -1, which is raised to 0.
  w.firstDistance = std::max(d.effectiveRadius, 0.0);
  zor::contour::StoreOffsetSettings(
      {.distance = w.firstDistance,
       .step = w.firstDistance,
       .mode = zor::contour::Mode::Layers,
       .levels = 0,
       .corners = zor::contour::CornerAngles(p.AngleRolling, p.AngleShaving)});
  // Any nonzero Mill turns the hatching the other way round: 30 degrees become 210.
  const double angle = p.AngleShading + (p.Mill != 0 ? 180 : 0);
  PassModuleAInit(ZigzagPocketFlags(p), d.entryKind, ZigzagPocketDirection(p), t.diameter, t.corner_radius,
                  t.length, t.position, angle, pts.entryX, pts.entryY, pts.firstX, pts.firstY, d.step,
                  p.Allowanse, d.entrySize);
  return 1;
}

}  // namespace zor2d
