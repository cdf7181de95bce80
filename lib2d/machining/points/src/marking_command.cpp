// Marking of picked objects: the dialog, the base point, the pick lists
// engraved one after another into one toolpath.
#include "lib2d/machining/marking_command.h"

#include <cstdio>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/detail.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/drilling_command.h"
#include "lib2d/machining/engraving.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/operation_instances.h"
#include "lib2d/machining/strategy_pages.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/object_ops2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Engraves picked drawing objects into one work toolpath, or hands over to point-by-point
// engraving when the dialog leaves PointType at 0. After the base point, pick lists are engraved
// in turn until a pick comes back empty or the question for more is declined. MarkingRun carries
// the open file and the tool position from list to list, so each list starts where the previous
// one ended.
constexpr int kPromptBase = 699, kPromptObjects = 466, kQuestionMore = 78;
constexpr int kObjectKinds = 95;
constexpr int kWrongKind = 302;
constexpr int kReverseTicks = 2;
constexpr double kMarkingThreshold = 20.0;
constexpr const char* kEngravingCutterKeys = "Sys/2D/Engraving2D/Freza5/";

// One command run: the toolpath is open from the first list on; a run
// that does not end with the toolpath kept removes it.
struct MarkingRun {
  Engraving2dStrategy s;
  double x = 0, y = 0;  // the base point, then the tool's position
  bool open = false;
  bool hadPoints = false;  // a list of points only was engraved
  int pointsMode = 0;
  bool drillMarkWritten = false;
  ~MarkingRun() {
    if (!open) return;
    CloseTextToolpath();
    std::remove(kWorkToolpath);
  }
  // Clears `open` first, so the destructor does not close and remove the file a second time; a
  // failed close deletes it and gives 0.
  int keep() {
    open = false;
    return CloseTextToolpath() == 0 ? 1 : (std::remove(kWorkToolpath), 0);
  }
};

// The objects of one pick; 0 nothing picked, -1 a list refused, 1 a list.
int pick_list(MarkingRun& r, ObjectList2D** list) {
  if (r.s.AddType == 2) SetReverseSelection2D(kReverseTicks);
  const int picked = SelectObjects2D(kPromptObjects, kObjectKinds, list);
  SetReverseSelection2D(0);
  if (picked < 1 || !*list) {
    FreeSelection2D(list);
    return 0;
  }
  // Once a list of points alone has gone in, later lists must be points alone too. The opposite
  // order, contours first and points after, is accepted.
  if (r.hadPoints && !PointsOnlyList(*list)) {
    error_message2d(kWrongKind);
    FreeSelection2D(list);
    return -1;
  }
  return 1;
}

// The list engraved into the toolpath (opened before the first list).
bool engrave_list(MarkingRun& r, const Freza5Record& cutter, ObjectList2D* list) {
  if (!r.open) {
    if (!CreateMarkingToolpath(cutter)) return false;
    r.open = true;
  }
  if (r.s.AddType == 2)
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->object) reverse_object(n->ref);
  const bool points = PointsOnlyList(list);
  r.hadPoints = r.hadPoints || points;
  // The mode is raised for the first points list of the run only; later lists pass on whatever the
  // engraving left in it.
  if (points && !r.drillMarkWritten) r.pointsMode = 1, r.drillMarkWritten = true;
  return EngraveMarkingList(r.s.AddType, r.s.Color != 0, kMarkingThreshold, &r.x, &r.y, list, &r.pointsMode) == 1 &&
         !TextToolpathWriteFailed();
}

int pick_and_engrave(MarkingRun& r, const Freza5Record& cutter) {
  if (pick_point(kPromptBase, &r.x, &r.y) < 1) return 0;
  AddTempPoint2D(r.x, r.y);
  for (;;) {
    ObjectList2D* list = nullptr;
    const int picked = pick_list(r, &list);
    if (picked < 0) continue;
    if (picked == 0) return r.open ? r.keep() : 0;
    const bool written = engrave_list(r, cutter, list);
    FreeSelection2D(&list);
    // The run is still open here, so its destructor removes the partly written file.
    if (!written) return 0;
    if (get_alternative_u2d(kQuestionMore, 0, 1, 1) < 1) return r.keep();
  }
}

}  // namespace

// Entries without an object are skipped rather than counted against the list; a null list gives
// false.
bool PointsOnlyList(const ObjectList2D* list) {
  for (const ObjectList2D* n = list; n; n = n->next) {
    if (!n->ref || !n->ref->object) continue;
    if (n->ref->kind != kKindElement || static_cast<const Element2D*>(n->ref->object)->type != kElemMarker)
      return false;
  }
  return list != nullptr;
}

int EngraveMarkingList(int addType, bool byColour, double threshold, double* x, double* y, ObjectList2D* list,
                       int* pointsMode) {
  // Without colours the loop starts at 11 and so runs once; with them it makes twelve passes.
  for (int colour = byColour ? 0 : 11; colour <= 11; ++colour) {
    ClearDetailEntityIds();
    for (ObjectList2D* n = list; n; n = n->next) {
      if (!n->ref || !n->ref->object) continue;
      const ObjectFields2D f = object_fields2d(n->ref->kind, n->ref->object);
      // Every pass hands over the whole list, so these flags are what sets the passes apart: an
      // object of colour 3 gets 1 in pass 3 and 0 in the other eleven.
      if (f.selected) *f.selected = !byColour || (f.colour && *f.colour == colour) ? 1 : 0;
    }
    if (EngraveObjects(addType, 0, threshold, x, y, list, pointsMode) != 1) return 0;
  }
  return 1;
}

}  // namespace zor2d

using namespace zor2d;

extern "C" int Engraving2dCommand(int argument) {
  MarkingRun r;
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  ParamRowsGet(Engraving2dTable(&r.s));
  ParamRowsGet(Freza5Table(kEngravingCutterKeys, &cutter));
  // The argument replaces the stored choice, but the dialog can still change it, so the branch
  // below tests the field and not the argument.
  r.s.PointType = argument == 1 ? 0 : 1;
  if (Engraving2DDialog(&r.s, &cutter) < 1) return 0;
  ParamRowsSet(Engraving2dTable(&r.s));
  ParamRowsSet(Freza5Table(kEngravingCutterKeys, &cutter));
  SetMillToolFromCutter2D(cutter);
  set_detail_changed(1);
  // The hand-picked engraving reads its cutter back from the same keys, so the cutter has to be
  // stored before this call.
  if (r.s.PointType == 0) {
    return EngraveAtPickedPoints();
  }
  const int result = pick_and_engrave(r, cutter);
  RedrawDetail();
  return result;
}
