// The drilling command: the dialog, then the drill positions picked in the
// drawing (markers, circles through the radius filter), picked by hand or
// taken from a stored toolpath.
#include "lib2d/machining/drilling_command.h"

#include <cstdio>
#include <cstdlib>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/machining/drill_tool_page.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/marking_command.h"
#include "lib2d/machining/param_store_access.h"
#include "lib2d/machining/strategy_pages.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kPromptBase = 43, kPromptObjects = 466, kQuestionMore = 78;
constexpr int kMarkers = 1, kContours = 16;
constexpr int kFormRefused = 821;

// The drill of the last dialog: its name goes into the toolpath.
DrillTool& current_drill() {
  return detail_context2d().parts.get<DrillTool>();
}

// The drill's number, point angle, diameter and length as the detail's
// drilling tool (saved with the detail).
void set_detail_drill(const DrillTool& t) {
  ToolParams2D& d = settings2d().tools;
  d.drill_i = t.Number;
  d.drill_d[0] = t.Tip, d.drill_d[1] = t.Diametr, d.drill_d[2] = t.Length;
}

// One run over picked markers and circles; the toolpath is open from the
// first list on, and a run that does not end with it kept removes it.
struct DrillRun {
  DrillStrategy s;
  double x = 0, y = 0;
  int kind = 1;  // the filter panel's kind
  bool open = false;
  int pointsMode = 1;
  ~DrillRun() {
    if (!open) return;
    CloseTextToolpath();
    std::remove(kWorkToolpath);
  }
};

// The positions picked with the filter panel beside the picking (circles
// only); 0 nothing picked.
int pick_positions(DrillRun& r, ObjectList2D** list) {
  const int mask = (r.s.MarkerPoint ? kMarkers : 0) + (r.s.CirclePoint ? kContours : 0);
  if (r.s.CirclePoint) ShowCircleFilterPanel(&r.s.R, &r.s.Rmin, &r.s.Rmax, &r.kind);
  const int picked = SelectObjects2D(kPromptObjects, mask, list);
  if (r.s.CirclePoint) ReadCircleFilterPanel(&r.s.R, &r.s.Rmin, &r.s.Rmax, &r.kind);
  CloseCircleFilterPanel();
  if (picked >= 1 && *list) return 1;
  FreeSelection2D(list);
  return 0;
}

// 1 the toolpath was written, 0 nothing written (or a failure).
int pick_and_drill(DrillRun& r) {
  if (pick_point(kPromptBase, &r.x, &r.y) < 1) return 0;
  AddTempPoint2D(r.x, r.y);
  for (;;) {
    ObjectList2D* list = nullptr;
    if (pick_positions(r, &list) == 0) break;
    if (!r.open) {
      if (!CreateDrillingToolpath(current_drill().Name, kToolpathKindDrillingOfContour)) {
        FreeSelection2D(&list);
        return 0;
      }
      r.open = true;
    }
    const int written = EngraveMarkingList(r.s.AddType, r.s.Color != 0, 0.0, &r.x, &r.y, list, &r.pointsMode);
    FreeSelection2D(&list);
    if (written != 1 || TextToolpathWriteFailed()) return 0;
    if (get_alternative_u2d(kQuestionMore, 0, 1, 1) <= 0) break;
  }
  if (!r.open) return 0;
  r.open = false;
  if (CloseTextToolpath() != 0) {
    std::remove(kWorkToolpath);
    return 0;
  }
  return 1;
}

}  // namespace

const char* DrillName2D() { return current_drill().Name; }

bool CreateDrillingToolpath(const char* name, int kind) {
  int error = 0;
  if (!CreateTextToolpath(kWorkToolpath, &error) || error) return false;
  const ToolParams2D& d = settings2d().tools;
  WriteToolpathStart(d.drill_d[1], 0.0, d.drill_d[2], d.drill_i);
  WriteToolpathHeader();
  WriteToolpathToolName(name);
  if (kind) WriteToolpathKind(kind);
  return !TextToolpathWriteFailed();
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int DrillingCommand(int argument) {
  DrillRun r;
  DrillTool& tool = current_drill();
  ParamRowsGet(DrillStrategyTable(&r.s));
  ParamRowsGet(DrillToolTable(&tool));
  if (argument == 1) r.s.HandPoint = 1, r.s.Drill = 0;
  if (argument == 2) r.s.HandPoint = 0, r.s.Drill = 1;
  if (DrillingDialog(&tool, &r.s) == 0) return 0;
  ParamRowsSet(DrillToolTable(&tool));
  ParamRowsSet(DrillStrategyTable(&r.s));
  set_detail_drill(tool);
  if (r.s.HandPoint) return DrillAtPickedPoints();
  if (r.s.Drill) return DrillToolpathPoints();
  r.kind = r.s.PointCircType == 0 ? 1 : 0;
  const int result = pick_and_drill(r);
  if (result != 1) return result;
  // The radii left in the panel are kept; its kind starts again from the
  // stored choice next time.
  set_detail_changed(1);
  ParamRowsSet(DrillStrategyTable(&r.s));
  return 1;
}

int DrillToolpathPoints() {
  set_detail_changed(1);
  char path[260] = {};
  int status = 0, tool = 0, kind = 0;
  if (Prefrace(path, &status, &tool) == 0) return 0;
  GetToolpathFileKind(path, &kind);
  if (std::abs(kind) > 15 && std::abs(kind) <= 20) {
    error_message2d(kFormRefused);
    return 0;
  }
  if (!CreateDrillingToolpath(current_drill().Name, 0)) return 0;
  WriteToolpathMark900();
  DrillAtToolpathPoints(path);
  if (CloseTextToolpath() != 0) {
    std::remove(kWorkToolpath);
    return 0;
  }
  return 1;
}

}  // extern "C"

void Zor2DRegisterDrilling() {
  ZorRegisterEntry("DrillingCommand", reinterpret_cast<void*>(&DrillingCommand));
  ZorRegisterEntry("DrillToolpathPoints", reinterpret_cast<void*>(&DrillToolpathPoints));
  ZorRegisterEntry("DrillAtPickedPoints", reinterpret_cast<void*>(&DrillAtPickedPoints));
  ZorRegisterEntry("EngraveAtPickedPoints", reinterpret_cast<void*>(&EngraveAtPickedPoints));
}
