// Technology carried over the program, subroutine calls at picked points
// and the macro cycle of an operation run again.
#include "uvpost/operation_technology.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "utils/file_utils.h"
#include "uvpost/macro_cycles.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_dialogs.h"
#include "uvpost/technology_dialogs.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"

namespace uvpost {
namespace {

constexpr double kChangeLimit = 0.01;
constexpr int kEditingTechnology = 617;
constexpr int kNotOfKind = 822;
constexpr int kPickCallPoint = 27;
constexpr int kAcceptCall = 166;
constexpr int kCallName = 68;

std::vector<ProgOperation>& ops() { return program().operations; }

bool carries_block(int type) { return type != OP_CMD && type != OP_INC; }

int as_int(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; }
int16_t as_short(double v) { return static_cast<int16_t>(as_int(v)); }

// Writes `value` into element k of the block when it differs from the old
// value by more than the limit.
void carry(ParamBlock& block, const ParamBlock& old, int k, double value) {
  // Compares with the edited operation's old value, not with the block's own. An unchanged
  // parameter therefore leaves differing values in other operations alone: 100.005 against an old
  // 100 is not carried, 100.02 is.
  if (std::fabs(value - old[static_cast<size_t>(k)]) > kChangeLimit) block[static_cast<size_t>(k)] = value;
}

void carry_heights(ProgOperation& op, const ParamBlock& old) {
  const TechnologySettings& s = settings();
  ParamBlock& b = op.params;
  if (op.type == OP_LATH && s.machine_kind == kTurning) {
    for (int k = 0; k < 4; ++k) carry(b, old, 5 + k, s.lathe_heights[k]);
    return;
  }
  // Turning operations on other machines and drilling operations keep their heights, and so does
  // each operation when the machine is not a mill.
  if (op.type == OP_LATH || op.type == OP_CYCL || s.machine_kind != kMilling) return;
  carry(b, old, 5, s.height_safe);
  carry(b, old, 6, s.height_begin);
  // A 3D operation has no working height of its own to keep.
  if (op.type == OP_3D || s.height_work > -99999.0) carry(b, old, 7, s.height_work);
  carry(b, old, 8, s.height_slice);
  carry(b, old, 35, s.height_max);
  carry(b, old, 30, s.mill_params_2);
  carry(b, old, 31, static_cast<double>(s.mill_params_2_int));
}

// Tool and corrections follow only where the operation had the edited
// operation's tool; the tool number itself goes last.
void carry_tool(ProgOperation& op, const ParamBlock& old) {
  const ParamBlock& v = operation_values();
  if (as_int(op.params[kToolNumber]) != as_int(old[kToolNumber])) return;
  for (int k : {kRadiusSide, kRadiusRegister, kLengthMode, kLengthRegister, kToolNumber})
    if (as_short(v[static_cast<size_t>(k)]) != as_short(old[static_cast<size_t>(k)]))
      op.params[static_cast<size_t>(k)] = v[static_cast<size_t>(k)];
}

// Where the picking of call points stands.
struct CallPicking {
  int tool = -1, length_mode = -1, length_register = -1;  // of the insertion-point operation
  int kind = 0, toolpath_tool = 0;                        // of the subroutine's toolpath
  std::string path;
  int index = 0;
  double ref_x = 0, ref_y = 0;
  bool has_reference = false;
  int calls = 0;
};

// The call point: picked, or (0, 0) for a subroutine without reference
// point. Below 1 when the user ended the picking.
int pick_call_point(const CallPicking& c, double* x, double* y) {
  *x = *y = 0;
  // Without a reference point there is nothing to measure a shift from, so the call takes (0, 0)
  // unasked.
  if (!c.has_reference) return 1;
  double z = 0;
  return PickProgramPoint(kPickCallPoint, x, y, &z, true);
}

// The length correction of the calls, settled at the first call.
bool settle_length_correction(CallPicking& c) {
  ParamBlock& v = operation_values();
  // Later calls reuse what the first one settled. With the tool change check off, correction is
  // mode 2, register -1. With it on and a different tool, the dialog proposes the toolpath's tool
  // as register; with the same tool, the insertion-point operation's correction is kept.
  if (c.calls == 0) {
    if (settings().tool_change_check == 0) {
      c.length_mode = 2, c.length_register = -1;
    } else if (c.toolpath_tool != c.tool) {
      int reg = c.toolpath_tool, mode = c.length_mode;
      if (!LengthCorrectionDialog(composition().dialog, &reg, &mode)) return false;
      c.length_mode = mode, c.length_register = reg;
    }
  }
  v[kLengthMode] = c.length_mode;
  v[kLengthRegister] = c.length_register;
  return true;
}

// The drilling cycle of a call of a drilling subroutine; false when
// cancelled.
bool ask_call_cycle() {
  ParamBlock& v = operation_values();
  int index = 1, level = as_int(v[34]);
  if (!DrillCycleDialogForCalls(composition().dialog, &index, &level)) return false;
  // A false result means the choice needs no number or values of its own, so the cycle is settled;
  // otherwise both are asked for next.
  if (!StoreDrillChoice(v.data(), index, level)) return true;
  int number = as_int(v[kCycleCode]);
  double values[8] = {};
  if (!CycleValuesDialog(composition().dialog, &number, values)) return false;
  v[kCycleCode] = number;
  for (int k = 0; k < 8; ++k) v[static_cast<size_t>(kCycleValues + k)] = values[k];
  return true;
}

// One call at (x, y): 1 made, 0 cancelled.
int add_call(CallPicking& c, const ProgOperation& sub, double x, double y) {
  // The -1 sets a refused length correction apart from a cancelled cycle or name:
  // InsertSubroutineCalls then returns 1 instead of 0.
  if (!settle_length_correction(c)) return -1;
  if (c.kind == kToolpathCycle && !ask_call_cycle()) return 0;
  ParamBlock& v = operation_values();
  // SnapshotParams takes slots 30 and 31 from the working values, so the current mill parameters
  // of a 2D call have to be put there first.
  if (c.kind == kToolpath2D) v[30] = settings().mill_params_2, v[31] = settings().mill_params_2_int;
  char name[256] = "";
  if (!zor_edit_params(0, kCallName, name)) return 0;
  v[23] = x, v[24] = y;
  ProgOperation& op = AddOperation(SnapshotParams());
  op.type = c.kind == kToolpathCycle ? OP_CALL_CYCL : OP_CALL;
  op.name = std::string(name).substr(0, 79);
  // The call carries the subroutine's packed number, toolpath and index together, which ties the
  // two. AddOperation moves the insertion point on, so calls stay in the order they were picked.
  op.number = sub.number;
  ++c.calls;
  return 1;
}

}  // namespace

std::string ToolpathPathByNumber(int number, int limit) {
  // Numbers outside 1 to limit are pulled to the nearest end, so 0 asks for ".1". The limit must
  // be at least 1, as std::clamp requires ordered bounds.
  const int n = std::clamp(number, 1, limit);
  return ReplacePathParts(current_detail_path().c_str(), nullptr, ("." + std::to_string(n)).c_str());
}

// Expects the settings to have been loaded from the block passed as `old` and then edited;
// otherwise differences that were never entered would spread. The edited operation gets its
// changes in the same loop, without a separate store. Disabled operations and text blocks are
// passed over.
void PropagateChangedTechnology(const ParamBlock& old) {
  const TechnologySettings& s = settings();
  const ParamBlock& v = operation_values();
  for (ProgOperation& op : ops()) {
    if (!carries_block(op.type) || op.flag == 0) continue;
    ParamBlock& b = op.params;
    const double feeds[] = {s.feed_first, s.feed_safe, s.feed_plunge, s.feed_reduced, s.feed_work};
    for (int k = 0; k < 5; ++k) carry(b, old, k, feeds[k]);
    carry(b, old, 39, s.feed_7);
    carry(b, old, 40, s.feed_6);
    carry_heights(op, old);
    carry(b, old, kSpindle, s.spindle_speed);
    // The coolant mode is a whole number, so it is compared exactly, without the change limit.
    if (s.coolant_mode != as_short(old[kCoolant])) b[kCoolant] = s.coolant_mode;
    for (int k = 0; k < 3; ++k) {
      carry(b, old, 11 + k, s.operation_point[k]);
      carry(b, old, 14 + k, s.mill_params[k]);
    }
    carry(b, old, 22, v[22]);
    carry(b, old, 25, v[25]);
    carry_tool(op, old);
  }
  program().modified = true;
}

void EditCurrentTechnology(HWND owner) {
  if (CountOperations() == 0) return;
  // With the insertion point behind the last operation there is nothing under it to edit, so it
  // steps back onto the last one and stays there.
  if (InsertionIndex() == CountOperations()) program().current = CountOperations() - 1;
  const ProgOperation& op = ops()[static_cast<size_t>(InsertionIndex())];
  if (!carries_block(op.type)) return;
  // Has to be a copy: the propagation rewrites this operation's own block while still comparing
  // the other operations with the old values.
  const ParamBlock old = op.params;
  LoadOperationParams(op);
  zor_message(kEditingTechnology);
  if (TechnologyDialogOfKind(owner, 1)) PropagateChangedTechnology(old);
}

int InsertSubroutineCalls(int row) {
  CallPicking c;
  if (CountOperations() > 0) {
    const int at = InsertionIndex();
    // The tool and length correction at the insertion point must be read before the subroutine is
    // loaded further down, because that load overwrites the same working values.
    LoadOperationParams(ops()[static_cast<size_t>(at < CountOperations() ? at : CountOperations() - 1)]);
    const ParamBlock& v = operation_values();
    c.tool = as_int(v[kToolNumber]), c.length_mode = as_int(v[kLengthMode]);
    c.length_register = as_int(v[kLengthRegister]);
  }
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  // Held by value, since add_call inserts operations into the list while this one is still in use.
  const ProgOperation sub = ops()[static_cast<size_t>(index)];
  if (sub.type != OP_PROC) {
    zor_error_message(kNotOfKind, "PROC");
    return 0;
  }
  LoadOperationParams(sub);
  // Taken as unsigned so that division and remainder cannot turn negative: 1282 gives toolpath 5
  // and index 2.
  const int packed = static_cast<uint16_t>(sub.number);
  c.path = ToolpathPathByNumber(packed / 256, 999);
  c.index = packed % 256;
  double value = 0, start = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
  int moves = 0, cycle = 0;
  Toolpath_params(c.path.c_str(), &c.kind, &value, &start, &t1, &t2, &t3, &t6, &t7, &c.toolpath_tool, &moves, &time,
                  &cycle, 0);
  c.has_reference = as_int(sub.params[kCycleCode]) != 1;
  c.ref_x = sub.params[23], c.ref_y = sub.params[24];
  // Repeats until the picking ends or a call is declined; without a reference point one call is
  // enough. With the reference at (10, 5), a pick at (30, 25) is confirmed as a shift of (20, 20).
  // Calls already made stay in the list, also when a later one is cancelled and 0 is returned.
  for (;;) {
    if (!c.has_reference && c.calls > 0) return 1;
    double x = 0, y = 0;
    if (pick_call_point(c, &x, &y) < 1) return 1;
    if (!ConfirmSubroutine(kAcceptCall, c.path, c.index, x - c.ref_x, y - c.ref_y)) return 1;
    const int r = add_call(c, sub, x, y);
    if (r < 0) return 1;
    if (r == 0) return 0;
  }
}

int RunMacroOperation(int row) {
  if (CountOperations() + 1 < 2) return 0;
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  const ProgOperation& op = ops()[static_cast<size_t>(index)];
  if (op.type == OP_MACRO) {
    // The cycle file is the program path with the operation's number as extension, so number 7
    // ends in ".7".
    const std::string path =
        ReplacePathParts(composition().program_path.c_str(), nullptr, ("." + std::to_string(op.number)).c_str());
    // The operation's values are loaded before the macro variables are filled and the file is run,
    // so the settings of whatever was loaded earlier are replaced first.
    LoadOperationParams(op);
    FillMacroVariables();
    RunCycleFile(path.c_str());
  }
  return 1;
}

}  // namespace uvpost
