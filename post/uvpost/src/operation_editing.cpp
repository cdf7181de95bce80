// Editing one operation of the composition list: its technology, its
// command, its name, its tool, its enabled mark and the insertion point.
#include "uvpost/operation_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/param_dialogs.h"
#include "uvpost/command_operations.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_dialogs.h"
#include "uvpost/technology_dialogs.h"
#include "uvpost/technology_settings.h"

namespace uvpost {
namespace {

// Marks a standard cycle in the first cycle value. drilling_dialog compares that value strictly
// with kNoCycleValues: below it means a standard cycle, above it a cycle with its own values, and
// exactly on it no choice, so this constant must stay the lower of the two.
constexpr double kStandardCycle = -1000001.0;
constexpr double kNoCycleValues = -1000000.0;
constexpr int kNameMessage = 68, kToolMessage = 536, kTextMessage = 219;

std::vector<ProgOperation>& ops() { return program().operations; }

// Clamps before the cast because converting a double outside the int range is undefined; NaN and
// infinities give 0. Truncation is towards zero, so 3.9 becomes 3 and -3.9 becomes -3.
int as_int(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; }

bool is_toolpath_type(int t) {
  return t == OP_2D || t == OP_3D || t == OP_CYCL || t == OP_PROC || t == OP_CALL || t == OP_CALL_CYCL ||
         t == OP_LATH || t == OP_5D || t == OP_4D || t == OP_PUNCH;
}

// The first dialog of a toolpath operation by its type and the machine
// kind: -1 when the operation is only to be shown, 0 a cancelled drilling
// choice of a turning operation.
int technology_dialog(HWND owner, ProgOperation& op, int mode) {
  const int kind = settings().machine_kind, t = op.type;
  ParamBlock& v = operation_values();
  if (t == OP_LATH) {
    if (mode == 2) return -1;
    // A code below -1, such as the -2 OperationFromToolpath gives a turning contour, ends after
    // the first dialog. Code 0 enters the drilling dialog with `on` set, and 0 is stored again if
    // `on` is still set afterwards.
    const int code = as_int(v[kCycleCode]);
    LatheParamsDialog(owner, code >= -1 ? 2 : 1);
    if (code < -1) return 1;
    int on = code == 0 ? 1 : 0, cycle = code;
    double values[8];
    for (int k = 0; k < 8; ++k) values[k] = v[static_cast<size_t>(kCycleValues + k)];
    if (!LatheDrillDialog(composition().dialog, &on, &settings().mill_params[2], &cycle, values)) return 0;
    v[kCycleCode] = on ? 0 : cycle;
    for (int k = 0; k < 8; ++k) v[static_cast<size_t>(kCycleValues + k)] = values[k];
    return 1;
  }
  if (t == OP_CALL_CYCL) return 1;
  // In mode 2 subroutines and their calls still get a dialog. A drilling call has already returned
  // 1 above, so EditOperation goes on to its cycle dialog in that mode too.
  if (mode == 2 && t != OP_CALL && t != OP_PROC) return -1;
  if (t == OP_4D || ((t == OP_2D || t == OP_PROC || t == OP_CALL) && kind == kWireEdm)) EdmParamsDialog(owner, 1);
  else if (t == OP_PUNCH) PunchParamsDialog(owner, 1);
  else if ((t == OP_2D || t == OP_PROC) && kind == kCutting) CutParamsDialog(owner, 1);
  else if (t != OP_CYCL) APT_Params(owner, 1);
  return 1;
}

// The drilling cycle of a drilling operation or call; false when cancelled.
bool drilling_dialog() {
  ParamBlock& v = operation_values();
  const int code = as_int(v[kCycleCode]);
  // Codes 0 and 1 give index 0 whatever the cycle values hold. Code 83 with the standard marker
  // gives 3, and a first value above kNoCycleValues gives 10, the choice with its own number and
  // values.
  int index = 0;
  if (code != 0 && code != 1)
    index = v[kCycleValues] < kNoCycleValues ? code - 80 : (v[kCycleValues] > kNoCycleValues ? 10 : 0);
  int level = as_int(v[34]);
  if (!DrillParamsDialog(composition().dialog, 1, &index, &level)) return false;
  v[34] = level;
  if (index >= 1 && index <= 9) {
    v[kCycleCode] = 80 + index, v[kCycleValues] = kStandardCycle;
  } else if (index == 10) {
    // The standard marker has to go before the values are edited; left in place, it would make the
    // cycle read back as a standard one.
    if (v[kCycleValues] < kNoCycleValues) v[kCycleValues] = 0;
    int number = as_int(v[kCycleCode]);
    double values[8];
    for (int k = 0; k < 8; ++k) values[k] = v[static_cast<size_t>(kCycleValues + k)];
    if (!CycleValuesDialog(composition().dialog, &number, values)) return false;
    v[kCycleCode] = number;
    for (int k = 0; k < 8; ++k) v[static_cast<size_t>(kCycleValues + k)] = values[k];
  } else {
    v[kCycleCode] = 1;
  }
  return true;
}

int edit_command(HWND owner, ProgOperation& op, int index) {
  ParamBlock& v = operation_values();
  LoadOperationParams(op);
  CommandValues c = command_values();
  c.kind = op.type == OP_ROT ? 1 : (op.type == OP_ORG ? 2 : 0);
  c.a = v[27], c.b = v[28], c.c = v[29];
  // Both fields start from the same slot; the write-back takes stop_kind for a stop and number for
  // a rotation or origin.
  c.number = c.stop_kind = as_int(v[kCycleCode]);
  c.check = as_int(v[30]);
  const int r = CommandDialog(owner, &c, true);
  if (op.type == OP_STOP ? r != 1 : r < 1) return 0;
  if (op.type == OP_ROT) v[27] = c.a, v[28] = c.b, v[29] = c.c;
  v[kCycleCode] = op.type == OP_STOP ? c.stop_kind : c.number;
  v[30] = c.check;
  StoreOperationParams(op);
  if (op.type != OP_STOP) composition().command_operation = index;
  return 1;
}

int edit_inclusion(HWND owner, ProgOperation& op) {
  CommandValues c = command_values();
  c.kind = 4;
  // An inclusion holds no numbers in its block: the first two bytes are the dialect and the file
  // name follows as zero-ended text. This is why carries_block keeps such operations out of the
  // parameter transfer.
  const char* bytes = reinterpret_cast<const char*>(op.params.data());
  int16_t dialect = 0;
  std::memcpy(&dialect, bytes, sizeof dialect);
  c.dialect = dialect;
  c.file.assign(bytes + 2, strnlen(bytes + 2, sizeof op.params - 2));
  if (CommandDialog(owner, &c, true) != 1) return 1;
  // Clearing first removes the tail of a longer old name and supplies the closing zero. The name
  // may fill the block less three bytes: two for the dialect, one for that zero.
  op.params.fill(0);
  char* out = reinterpret_cast<char*>(op.params.data());
  dialect = static_cast<int16_t>(c.dialect);
  std::memcpy(out, &dialect, sizeof dialect);
  std::memcpy(out + 2, c.file.data(), std::min(c.file.size(), sizeof op.params - 3));
  program().modified = true;
  return 1;
}

int edit_text(ProgOperation& op) {
  char text[256] = "";
  const char* bytes = reinterpret_cast<const char*>(op.params.data());
  std::memcpy(text, bytes, strnlen(bytes, 126));
  if (zor_edit_params(0, kTextMessage, text) != 1) return 0;
  op.params.fill(0);
  std::memcpy(op.params.data(), text, std::min(std::strlen(text), sizeof op.params - 1));
  // The command text doubles as the operation's name, cut to 79 characters, and so appears in the
  // list row.
  op.name = std::string(text).substr(0, 79);
  program().modified = true;
  return 1;
}

}  // namespace

int EditOperation(HWND owner, int row, int mode) {
  const int index = OperationOfRow(row);
  if (CountOperations() < 1 || index < 0) return 0;
  composition().shown_operation = index;
  ProgOperation& op = ops()[static_cast<size_t>(index)];
  // The dialogs work on the settings and the working values, not on the operation. Its block is
  // rewritten after the last dialog is accepted, so cancelling the drilling dialog leaves the
  // block as it was.
  if (is_toolpath_type(op.type)) {
    LoadOperationParams(op);
    const int first = technology_dialog(owner, op, mode);
    if (first <= 0) return first;
    if ((op.type == OP_CYCL || op.type == OP_CALL_CYCL) && !drilling_dialog()) return 0;
    StoreOperationParams(op);
    return 1;
  }
  switch (op.type) {
    case OP_CMD: return edit_text(op);
    case OP_ROT: case OP_ORG: case OP_STOP: return edit_command(owner, op, index);
    case OP_INC: return edit_inclusion(owner, op);
    case OP_MACRO:
      if (mode == 2) return -1;
      LoadOperationParams(op);
      TechnologyDialogOfKind(owner, 1);
      StoreOperationParams(op);
      return 0;
    default: return 1;
  }
}

int RenameOperation(int row) {
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  ProgOperation& op = ops()[static_cast<size_t>(index)];
  char name[256];
  std::snprintf(name, sizeof name, "%s", op.name.c_str());
  if (zor_edit_params(0, kNameMessage, name) != 1) return 0;
  op.name = std::string(name).substr(0, 79);
  program().modified = true;
  return 1;
}

int EditOperationTool(int row) {
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  ProgOperation& op = ops()[static_cast<size_t>(index)];
  const int t = op.type, kind = settings().machine_kind;
  const bool has_tool = t == OP_2D || t == OP_3D || t == OP_CYCL || t == OP_5D || t == OP_CALL ||
                        t == OP_CALL_CYCL || t == OP_LATH || t == OP_PUNCH || (t == OP_MACRO && kind != kPunching) ||
                        (t == OP_PROC && kind == kPunching);
  const int tool = as_int(op.params[kToolNumber]);
  // A stored number from 0 to 1000 may be edited, but the new one must lie in 1 to 999. A stored
  // -1 is refused.
  if (!has_tool || tool < 0 || tool > 1000) return 0;
  int value = tool;
  if (zor_edit_params(0, kToolMessage, &value) != 1 || value < 1 || value > 999) return 0;
  op.params[kToolNumber] = value;
  program().modified = true;
  return 1;
}

int ToggleOperationEnabled(int row) {
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  ProgOperation& op = ops()[static_cast<size_t>(index)];
  op.flag = op.flag == 1 ? 0 : 1;
  program().modified = true;
  return 1;
}

int MoveInsertionPoint(int row) {
  if (row < 0 || row > CountOperations() || row == InsertionIndex()) return 0;
  // The insertion row takes the clicked row's place; a subroutine run
  // keeps the calls behind it.
  int at = row;
  while (at + 1 < CountOperations() && ops()[static_cast<size_t>(at)].type == OP_PROC) ++at;
  // With operations A, PROC, PROC, B and a click on row 1, the loop stops at 3 and the insertion
  // point stands in front of B.
  program().current = at;
  if (at < CountOperations()) LoadOperationParams(ops()[static_cast<size_t>(at)]);
  return 1;
}

}  // namespace uvpost
