#pragma once
#include "fiveaxis/contour5x.h"
#include "fiveaxis/picks5x.h"
#include "model/ent_list.h"
// The picks that define the tool axis by one of the five rules: axis
// lines, a second curve with its linking lines, a point, a frame of lines
// with two law graphs, or a frame surface with its three directions and
// two law graphs.

namespace zor::fiveaxis {

// What the picks hold: picked groups un-highlighted and copies deleted
// when it goes.
struct AxisPicks5x {
  CurveCopy5x second, law1, law2;
  EntListNode* axis_group = nullptr;
  EntListNode* sync_group = nullptr;
  Obj3D* second_entity = nullptr;  // the curve and the point as picked in the model
  Obj3D* point_entity = nullptr;
  AxisPicks5x() = default;
  AxisPicks5x(const AxisPicks5x&) = delete;
  AxisPicks5x& operator=(const AxisPicks5x&) = delete;
  ~AxisPicks5x();
};

// The picks of the rule into in (prompts 2200 to 2208); where a rule's
// input is not given the axis falls back to the vertical one and message
// no_axes_message of the dialog library is shown. False for Esc.
bool pick_axis_rule_5x(int rule, AxisPicks5x& picks, ContourInput5x& in, int no_axes_message);

}  // namespace zor::fiveaxis
