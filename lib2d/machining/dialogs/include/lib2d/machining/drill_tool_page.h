#pragma once
// The drilling tool page "DRILL_INSTR": six kinds of drilling tool (drill,
// tap, countersink, reamer, boring tool, centre drill), each with its own
// remembered values, the tool's sizes, an outline of the tool drawn from
// them, and the exchange with the tool database.
#include <utility>
#include <vector>

#include "lib2d/machining/drill_tool.h"
#include "lib2d/machining/param_store_access.h"
#include "lib2d/machining/strategy_pages.h"
#include "platform/win_types.h"

namespace zor2d {

// The page's tool and the six kinds' remembered tools.
struct DrillPageState {
  DrillTool tool;
  DrillTool slots[6];
};
DrillPageState& DrillPage();
void ResetDrillPage();

// "Sys/2D/Drill/Instr/" (10 rows).
std::vector<ParamRow> DrillToolTable(DrillTool* t);

// The outline of the tool: polylines (x across the axis, y up from the tip)
// of the shank, the body and the tip, in that order, the ones a kind draws;
// cross is set when the sizes make no tool (the control shows two
// diagonals).
struct DrillOutline {
  bool cross = false;
  std::vector<std::vector<std::pair<double, double>>> parts;
};
DrillOutline DrillToolOutline(const DrillTool& t, int kind_index);
void DrawDrillPicture(HWND control);
// Shows and hides the point angle (1373, 1055) and the step (1375, 1060)
// by the kind.
void ShowDrillKindFields(HWND page);

HWND CreateDlgDrillInstr(HWND parent);
// Keeps the page's tool in its kind's slot, then reads the fields: 0 at a
// refused field (the page must stay), else 1.
int TabSaveDlgDrillInstr(HWND page);
void SetTabParamsDrillInstr(const DrillTool& t);
void GetTabParamsDrillInstr(DrillTool* t);

// Tool page, strategy page, processing page. 1 after OK.
int DrillingDialog(DrillTool* tool, DrillStrategy* strategy);

}  // namespace zor2d
