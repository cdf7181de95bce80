// The operation list: insertion point, parameter transfer, toolpaths made
// operations, sorting by tool and the composition rows.
#include "uvpost/operation_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "modelling/curve_equal_points.h"
#include "shell/param_dialogs.h"
#include "toolpath/toolpath_store.h"
#include "uvpost/rewrite_progress.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// A toolpath numbered above this cannot be packed with a subroutine index
// into the 16-bit number of OP_PROC, OP_CALL and OP_CALL_CYCL.
constexpr int kMaxSubroutineToolpath = 127;
constexpr int kSubroutineTooHigh = 908;
constexpr int kPickReferencePoint = 26;
constexpr int kAddingToolpaths = 129;
constexpr int kAcceptSubroutine = 166;
constexpr int kMarkColour = 15, kMarkKind = 1;

std::vector<ProgOperation>& ops() { return program().operations; }

void mark_modified() { program().modified = true; }

// CMD and INC keep raw text in the bytes of their block. Reading its slots as numbers would give
// nonsense, and storing a snapshot there would destroy the text.
bool carries_block(int type) { return type != OP_CMD && type != OP_INC; }

bool is_loose(int type) { return type == OP_PROC || type == OP_CMD || type == OP_INC; }

int as_int(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; }

}  // namespace

// Slots not set here are zero. Side 2 with register -1 is the pair OperationFromToolpath also
// writes for a toolpath whose comp is 0.
ParamBlock StartOperationValues() {
  ParamBlock b{};
  b[kRadiusSide] = 2, b[kRadiusRegister] = -1, b[kLengthMode] = 2, b[kLengthRegister] = -1;
  b[22] = 0.01, b[47] = 1;
  return b;
}

ParamBlock& operation_values() { return context().operation_values; }

int& use_toolpath_technology() { return context().use_toolpath_technology; }

int CountOperations() { return static_cast<int>(ops().size()); }

// The stored index is clamped on reading, so a value left over from a longer list does no harm. A
// result equal to the operation count means behind the last operation.
int InsertionIndex() { return std::clamp(program().current, 0, CountOperations()); }

// The caller sets type, number and name on the returned reference. It points into the vector, so
// it must not be used after a further insertion or deletion.
ProgOperation& AddOperation(const ParamBlock& params) {
  const int at = InsertionIndex();
  ProgOperation op;
  op.params = params;
  op.flag = 1;
  ops().insert(ops().begin() + at, op);
  program().current = at + 1;  // the insertion point stays on its operation
  mark_modified();
  return ops()[static_cast<size_t>(at)];
}

int DeleteOperation(int index) {
  if (index < 0 || index >= CountOperations()) return 0;
  ops().erase(ops().begin() + index);
  // Deleting in front of the insertion point shifts the rest down by one: with the point at 3,
  // deleting operation 1 makes it 2. Deleting operation 3 itself leaves it at 3, now before the
  // next operation.
  if (program().current > index) --program().current;
  mark_modified();
  return 1;
}

void ClearOperations() {
  ops().clear();
  program().current = 0;
  mark_modified();
}

// Walks the run of subroutines at the head of the list and returns the first free index, from 1
// up. It also moves the insertion point to that gap, so AddOperation must follow directly. With
// indices 1, 2, 4 the walk stops at the third operation, returns 3 and the new subroutine lands
// between 2 and 4.
int NextProcIndex() {
  int count = 1;
  int at = 0;
  for (; at < CountOperations(); ++at) {
    const ProgOperation& op = ops()[static_cast<size_t>(at)];
    if (op.type != OP_PROC) break;
    const int index = static_cast<int>(std::fmod(static_cast<double>(op.number), 256.0) + 0.1);
    if (index > count) break;
    ++count;
  }
  program().current = at;
  return count;
}

ParamBlock SnapshotParams() {
  const TechnologySettings& s = settings();
  // Starts from the working values and lays the current settings over them, so slots without a
  // setting come from operation_values. The mill heights go into slots 5 to 8; a turning operation
  // needs them replaced by its lathe heights afterwards, as both callers that can have one do.
  ParamBlock b = operation_values();
  b[0] = s.feed_first, b[1] = s.feed_safe, b[2] = s.feed_plunge, b[3] = s.feed_reduced, b[4] = s.feed_work;
  b[5] = s.height_safe, b[6] = s.height_begin, b[7] = s.height_work, b[8] = s.height_slice;
  b[kSpindle] = s.spindle_speed;
  b[kCoolant] = s.coolant_mode;
  for (int k = 0; k < 3; ++k) b[11 + k] = s.operation_point[k], b[14 + k] = s.mill_params[k];
  b[35] = s.height_max;
  b[39] = s.feed_7, b[40] = s.feed_6;
  b[48] = b[49] = 0;
  return b;
}

void LoadOperationParams(const ProgOperation& op) {
  // Text blocks and types outside -4 to 27 are left alone, so the settings of the previously
  // loaded operation stay in force.
  if (!carries_block(op.type) || op.type < -4 || op.type > 27) return;
  TechnologySettings& s = settings();
  const ParamBlock& b = op.params;
  ParamBlock& v = operation_values();
  s.feed_first = b[0], s.feed_safe = b[1], s.feed_plunge = b[2], s.feed_reduced = b[3], s.feed_work = b[4];
  // Slots 5 to 8 of a turning operation go to the lathe heights, which leaves the mill heights as
  // they were. StoreOperationParams makes the same distinction on the way back.
  double* heights = op.type == OP_LATH ? s.lathe_heights : nullptr;
  if (heights) {
    for (int k = 0; k < 4; ++k) heights[k] = b[5 + k];
  } else {
    s.height_safe = b[5], s.height_begin = b[6], s.height_work = b[7], s.height_slice = b[8];
  }
  s.spindle_speed = b[kSpindle];
  s.coolant_mode = static_cast<int16_t>(as_int(b[kCoolant]));
  for (int k = 0; k < 3; ++k) s.operation_point[k] = b[11 + k], s.mill_params[k] = b[14 + k];
  s.height_max = b[35];
  s.feed_7 = b[39], s.feed_6 = b[40];
  for (int k = 17; k <= 34; ++k) v[static_cast<size_t>(k)] = b[static_cast<size_t>(k)];
  for (int k = 41; k <= 47; ++k) v[static_cast<size_t>(k)] = b[static_cast<size_t>(k)];
  if (op.type == OP_ROT || op.type == OP_ORG)
    for (int k = 0; k < 3; ++k) v[kCommandPoint + k] = b[kCommandPoint + k];
  // Slots 30 and 31 change meaning with the type. They are copied into the working values for each
  // loaded type, but are the second mill parameters for a 2D operation or a call; edit_command
  // uses slot 30 for its check value.
  if (op.type == OP_2D || op.type == OP_CALL) s.mill_params_2 = b[30], s.mill_params_2_int = as_int(b[31]);
}

void StoreOperationParams(ProgOperation& op) {
  if (!carries_block(op.type)) return;
  // The old block is needed after the snapshot has replaced it: the command point in the working
  // values is loaded for rotations and origins alone, so other types must get their own point
  // back.
  const ParamBlock keep = op.params;
  op.params = SnapshotParams();
  if (op.type == OP_LATH)
    for (int k = 0; k < 4; ++k) op.params[5 + k] = settings().lathe_heights[k];
  if (op.type != OP_ROT && op.type != OP_ORG)
    for (int k = 0; k < 3; ++k) op.params[kCommandPoint + k] = keep[kCommandPoint + k];
  if (op.type == OP_2D || op.type == OP_CALL)
    op.params[30] = settings().mill_params_2, op.params[31] = settings().mill_params_2_int;
  mark_modified();
}

// On failure *comment keeps its old content. Trailing spaces and line ends are cut, so a blank
// comment becomes an empty string.
bool GetToolpathComment(const char* path, std::string* comment) {
  char text[256];
  if (!ReadToolpathComment(path, text, sizeof text)) return false;
  std::string s = text;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  *comment = s;
  return true;
}

bool OperationFromToolpath(const char* path, int kind, int number, double h1, double h2, int tool, int comp,
                           const std::string& name) {
  TechnologySettings& s = settings();
  ParamBlock& v = operation_values();
  // The tool is compared with the one in the working values. At the end of the list that number is
  // reset to -1, so with the tool change check on, a tool numbered 0 or higher counts as a change
  // there.
  if (InsertionIndex() == CountOperations()) v[kToolNumber] = -1;
  const bool tool_change = s.tool_change_check != 0 && tool != as_int(v[kToolNumber]);
  int16_t type = 0;
  switch (kind) {
    case kToolpath2D:
    case kToolpathCycle:
      // A height below -99999 stands for no working height, which a 3D toolpath leaves behind. A
      // 2D or drilling path needs one, so the message is shown and the begin height is used
      // instead.
      if (s.height_work < -99999.0) {
        zor_error_message(823);
        s.height_work = s.height_begin;
      }
      if (use_toolpath_technology() == 1)
        ToolpathTechnologyRead(path, &s.height_safe, &s.height_begin, &s.height_work, &s.height_slice, &s.feed_safe,
                               &s.feed_plunge, &s.feed_reduced, &s.feed_work, &s.feed_6, &s.feed_7, &s.spindle_speed);
      // Corrections take their default registers: radius on the side the
      // toolpath's marker gives, length at a tool change.
      v[kRadiusSide] = comp == 0 ? 2 : (comp == 3 ? 1 : 0);
      // The radius register is the tool number plus a fixed offset: tool 5 with an offset of 20
      // gives register 25. Without correction it is -1.
      v[kRadiusRegister] = comp == 0 ? -1 : tool + s.settings_switches[0];
      v[kLengthMode] = tool_change ? 0 : 2;
      v[kLengthRegister] = tool_change ? tool : -1;
      // Code 81 with the standard marker is what drilling_dialog reads back as choice 1.
      if (kind == kToolpathCycle) v[kCycleCode] = 81, v[kCycleValues] = -1000001.0;
      type = kind == kToolpath2D ? OP_2D : OP_CYCL;
      break;
    case kToolpath3D:
    case kToolpath5D:
      if (kind == kToolpath3D && use_toolpath_technology() == 1) {
        ToolpathTechnologyRead(path, &s.height_safe, &s.height_begin, &s.height_work, &s.height_slice, &s.feed_safe,
                               &s.feed_plunge, &s.feed_reduced, &s.feed_work, &s.feed_6, &s.feed_7, &s.spindle_speed);
        // The toolpath's own heights must follow the technology read, which fills the same fields
        // and would otherwise overwrite them.
        s.height_max = s.height_safe = h1;
        s.height_begin = h2;
        s.height_work = kNoWorkHeight;
        s.height_slice = 0;
      }
      v[kLengthMode] = tool_change ? 0 : 2;
      v[kLengthRegister] = tool_change ? tool : -1;
      type = kind == kToolpath3D ? OP_3D : OP_5D;
      break;
    case kToolpathPunch:
    case kToolpathPunch + 1:
      s.coolant_mode = kind == kToolpathPunch + 1 ? 1 : 0;
      s.height_slice = h1;
      type = OP_PUNCH;
      break;
    case kToolpathApt:
      type = OP_MACRO;
      break;
    case kToolpathLatheContour:
    case kToolpathLatheRoughing:
    case kToolpathBinaryCycle:
      // A turning toolpath: no cycle; the radius side of a finishing path
      // as a fraction, the other paths without radius correction.
      v[kCycleCode] = -2;
      if (kind != kToolpathLatheContour) v[kRadiusRegister] = -1;
      // Code 0 makes technology_dialog open the drilling dialog with `on` set, while the -2 of the
      // other turning paths skips it. The cleared slots keep values of an earlier operation out of
      // this cycle.
      if (kind == kToolpathBinaryCycle) {
        v[kCycleCode] = 0;
        for (int k = 27; k <= 34; ++k) v[static_cast<size_t>(k)] = 0;
      }
      v[kLengthMode] = tool_change ? 0 : 2;
      v[kLengthRegister] = tool_change ? tool : -1;
      v[kRadiusSide] = comp;
      type = OP_LATH;
      break;
    default:
      return false;
  }
  // Set after tool_change has been worked out, since that compares the new tool with the number
  // still held here.
  v[kToolNumber] = tool;
  ParamBlock block = SnapshotParams();
  // A turning operation carries the lathe's heights.
  if (type == OP_LATH)
    for (int k = 0; k < 4; ++k) block[static_cast<size_t>(5 + k)] = s.lathe_heights[k];
  ProgOperation& op = AddOperation(block);
  op.type = type;
  op.number = static_cast<int16_t>(number);
  op.name = name.substr(0, 79);
  return true;
}

namespace {

// Chooses a toolpath of the current model: its number, path, kind and
// values; 0 when cancelled or unreadable.
int choose_toolpath(std::string* path, int* kind, double* h1, double* h2, int* tool, int* comp) {
  char buffer[260] = "";
  const int number = zor_get_toolpath_number(buffer);
  if (number < 1) return 0;
  *path = buffer;
  double t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
  int moves = 0, cycle = 0;
  if (!Toolpath_params(buffer, kind, h1, h2, &t1, &t2, &t3, &t6, &t7, tool, &moves, &time, &cycle, 1)) return 0;
  *comp = 0;
  return number;
}

// The operation's name: the toolpath's comment, edited by the user.
bool ask_name(const std::string& path, std::string* name) {
  // A toolpath whose comment cannot be read stops here, so the operation is not added.
  // AddToolpathOperations differs: it goes on with an empty name.
  if (!GetToolpathComment(path.c_str(), name)) return false;
  char text[256];
  std::snprintf(text, sizeof text, "%s", name->c_str());
  if (!zor_edit_params(0, 68, text)) return false;
  *name = text;
  return true;
}

}  // namespace

// A result of 1 or more is a picked point, 0 means none given, and AddProcOperation takes a
// negative one as cancelled. In 2D *z is not written, so the caller has to initialise it.
int PickProgramPoint(int prompt, double* x, double* y, double* z, bool mark) {
  if (!IsMode2D()) return zor_get_knot_3d(prompt, x, y, z);
  auto pick = zor::shell::entry<int(int, double*, double*)>("pick_point");
  if (!pick) return zor::shell::command_unavailable("pick_point") - 1;
  const int r = pick(prompt, x, y);
  if (r >= 1 && mark) zor::shell::call_if_registered<int, int, double, double>("gr_point", kMarkColour, kMarkKind, *x, *y);
  return r;
}

bool ConfirmSubroutine(int question, const std::string& path, int index, double dx, double dy) {
  if (!IsMode2D()) return true;
  auto confirm = zor::shell::entry<int(int, const char*, int, double, double)>("Confirm_sub");
  if (!confirm) return zor::shell::command_unavailable("Confirm_sub") != 0;
  return confirm(question, path.c_str(), index, dx, dy) > 0;
}

int AddToolpathOperation(HWND) {
  std::string path, name;
  int kind = 0, tool = 0, comp = 0;
  double h1 = 0, h2 = 0;
  const int number = choose_toolpath(&path, &kind, &h1, &h2, &tool, &comp);
  if (number < 1 || !ask_name(path, &name)) return 0;
  OperationFromToolpath(path.c_str(), kind, number, h1, h2, tool, comp, name);
  return 1;
}

int AddToolpathOperations(HWND) {
  int count = 0;
  char** list = zor_get_toolpath_n(&count);
  if (!list) return count < 0 ? 0 : 1;
  const RewriteProgress& progress = rewrite_progress();
  progress.begin(kAddingToolpaths);
  for (int i = 0; i < count; ++i) {
    const char* path = list[i];
    if (!path || !std::filesystem::exists(path)) continue;
    progress.step(static_cast<double>(i) / count);
    int kind = 0, tool = 0, moves = 0, cycle = 0;
    double h1 = 0, h2 = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
    if (!Toolpath_params(path, &kind, &h1, &h2, &t1, &t2, &t3, &t6, &t7, &tool, &moves, &time, &cycle, 1)) continue;
    std::string comment;
    if (!GetToolpathComment(path, &comment)) comment.clear();
    const std::string ext = std::filesystem::path(path).extension().string();
    int number = 0;
    // The toolpath number is its file extension: ".12" gives 12, and an extension without digits
    // leaves 0.
    std::sscanf(ext.c_str(), ".%d", &number);
    // A punching toolpath with a height is punched with the stripper.
    if (kind == kToolpathPunch && h1 > 0) kind = kToolpathPunch + 1;
    OperationFromToolpath(path, kind, number, h1, h2, tool, 0, comment);
  }
  progress.end();
  // Skipped toolpaths use continue rather than return, so the loop always reaches the end of the
  // progress display and the release of the list.
  zor_free_toolpath_n(count, list);
  return 1;
}

int AddProcOperation(HWND) {
  std::string path, name;
  int kind = 0, tool = 0, comp = 0;
  double h1 = 0, h2 = 0;
  const int number = choose_toolpath(&path, &kind, &h1, &h2, &tool, &comp);
  if (number < 1) return 0;
  // Number and index share a signed 16-bit field: 127 * 256 + 255 is 32767, its largest value, and
  // toolpath 128 would overflow it.
  if (number > kMaxSubroutineToolpath) {
    zor_error_message(kSubroutineTooHigh, number);
    return 0;
  }
  if (kind == 16 || kind == 17 || kind == kToolpathBinaryCycle) return 0;
  if (!ask_name(path, &name)) return 0;
  // The reference point: the calls move the subroutine by their point less
  // this one. None given: the subroutine keeps its coordinates.
  double x = 0, y = 0, z = 0;
  const int picked = PickProgramPoint(kPickReferencePoint, &x, &y, &z, true);
  if (picked < 0) return 0;
  if (picked == 0) x = y = 0;
  ParamBlock& v = operation_values();
  // Code 1 marks a subroutine without reference point. InsertSubroutineCalls tests for it and then
  // makes a single call at (0, 0).
  v[kCycleCode] = picked == 0 ? 1 : 0;
  v[23] = x, v[24] = y;
  v[kRadiusSide] = 2, v[kRadiusRegister] = -1, v[kLengthMode] = 2, v[kLengthRegister] = -1;
  v[kToolNumber] = tool;
  const int index = NextProcIndex();
  if (ConfirmSubroutine(kAcceptSubroutine, path, index, 0, 0)) {
    ProgOperation& op = AddOperation(SnapshotParams());
    op.type = OP_PROC;
    // Toolpath 5 with index 2 is stored as 1282; dividing by 256 gives back 5 and the remainder is
    // 2.
    op.number = static_cast<int16_t>(number * 256 + index);
    op.name = name.substr(0, 79);
  }
  // NextProcIndex has moved the insertion point to the head of the list, so it is put at the end
  // even when the subroutine was declined.
  program().current = CountOperations();
  return 1;
}

// The insertion row takes one place among the rows, so rows behind it are one ahead of their
// operation. With three operations and the insertion point at 1, rows 0, 2 and 3 are operations 0,
// 1 and 2, and row 1 gives -1.
int OperationOfRow(int row) {
  const int at = InsertionIndex();
  if (row < 0 || row == at || row > CountOperations()) return -1;
  return row < at ? row : row - 1;
}

int MoveOperation(int row) {
  const int index = OperationOfRow(row);
  if (index < 0 || CountOperations() < 2) return 0;
  const int at = InsertionIndex();
  // The insertion point passing an operation changes no program.
  if (index == at) {
    ++program().current;
    return 1;
  }
  ProgOperation op = ops()[static_cast<size_t>(index)];
  ops().erase(ops().begin() + index);
  // Removing an operation in front of the insertion point shifts the point down by one. Moving
  // operation 1 to point 3 inserts at 2; moving operation 4 to point 1 inserts at 1. Either way
  // the point ends up just behind the moved operation.
  const int target = index < at ? at - 1 : at;
  ops().insert(ops().begin() + target, std::move(op));
  program().current = target + 1;
  mark_modified();
  return 1;
}

int CopyOperation(int row) {
  const int index = OperationOfRow(row);
  if (index < 0) return 0;
  if (index == InsertionIndex()) {
    ++program().current;
    return 1;
  }
  // Copied by value because AddOperation inserts into the same vector, which may move its elements
  // and leave a reference dangling.
  const ProgOperation copy = ops()[static_cast<size_t>(index)];
  ProgOperation& op = AddOperation(copy.params);
  // Replaces the whole new operation, including the flag AddOperation set to 1, so the copy of a
  // disabled operation stays disabled.
  op = copy;
  return 1;
}

// Groups operations by tool in order of first appearance and keeps the order inside a group. Tools
// 1, 2, 1, PROC, 2 become 1, 1, 2, 2, PROC: loose operations are not gathered, but later
// operations can move ahead of them.
void SortOperationsByTool() {
  std::vector<ProgOperation> old = std::move(ops());
  std::vector<bool> taken(old.size(), false);
  std::vector<ProgOperation> sorted;
  for (size_t i = 0; i < old.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    sorted.push_back(old[i]);
    if (is_loose(old[i].type)) continue;
    const int tool = as_int(old[i].params[kToolNumber]);
    for (size_t j = i + 1; j < old.size(); ++j)
      if (!taken[j] && !is_loose(old[j].type) && as_int(old[j].params[kToolNumber]) == tool) {
        taken[j] = true;
        sorted.push_back(old[j]);
      }
  }
  ops() = std::move(sorted);
  program().current = 0;
  mark_modified();
}

// Two pairs of types share a row kind: 19 and 20 both give 29, and 22 and 23 both give 31.
int RowKind(int type) { return type + 10 - (type > 19 ? 1 : 0) - (type > 22 ? 1 : 0); }

std::vector<OperationRow> BuildOperationRows() {
  std::vector<OperationRow> rows;
  const int at = InsertionIndex();
  // Runs one step past the last operation so that the insertion row can also come last; the result
  // has one row more than there are operations.
  for (int i = 0; i <= CountOperations(); ++i) {
    if (i == at) rows.push_back(OperationRow{});
    if (i == CountOperations()) break;
    const ProgOperation& op = ops()[static_cast<size_t>(i)];
    OperationRow r;
    const bool packed = op.type == OP_PROC || op.type == OP_CALL || op.type == OP_CALL_CYCL;
    r.number = packed ? op.number & 0xFF : op.number;
    r.enabled = op.flag == 1;
    r.tool = carries_block(op.type) && op.type != OP_STOP && op.type != OP_ROT && op.type != OP_ORG
                 ? as_int(op.params[kToolNumber])
                 : -1;
    r.kind = RowKind(op.type);
    r.text = op.name;
    rows.push_back(r);
  }
  // Building the rows also changes the settings: they take the values of the operation behind the
  // insertion point, or of the last one when the point is at the end.
  if (at < CountOperations())
    LoadOperationParams(ops()[static_cast<size_t>(at)]);
  else if (CountOperations() > 0)
    LoadOperationParams(ops().back());
  return rows;
}

}  // namespace uvpost
