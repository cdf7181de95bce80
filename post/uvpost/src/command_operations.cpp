// Command operations: their names and blocks.
#include "uvpost/command_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/param_dialogs.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_dialogs.h"
#include "uvpost/operation_list.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// The single-precision epsilon, 2^-23: an angle no larger than this in magnitude counts as zero
// and is left out of a rotation's name.
constexpr double kAngleLimit = 1.1920928955078125e-07;
constexpr int kNameMessage = 68;

// The CAM systems whose APT or CL output an inclusion names.
const char* const kDialects[] = {"Zorva-3D APT %s",  "CATIA APT %s",  "PRO/E NCL %s", "EUCLID APT %s",
                                 "PowerMill CUT %s", "Cimatron TP %s", "PRO/E NCL %s", "Unigraphics CLS %s"};

std::string format_real(const char* format, double v) {
  char b[64];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// A text block: the bytes at offset, NUL-terminated within the block.
ParamBlock text_block(size_t offset, const std::string& text, size_t max) {
  // The zeroed block supplies the terminating NUL, so offset + max must stay below the block's
  // size in bytes.
  ParamBlock b{};
  char* bytes = reinterpret_cast<char*>(b.data());
  std::memcpy(bytes + offset, text.data(), std::min(text.size(), max));
  return b;
}

}  // namespace

CommandValues& command_values() { return context().command_values; }

// Angles 90, 0 and -45.5 with number 2 give "A90 C-45.5 /2/"; three zero angles with number 0 give
// an empty name.
std::string RotationName(double a, double b, double c, int number) {
  std::string name;
  if (std::fabs(a) > kAngleLimit) name += format_real("A%lg ", a);
  if (std::fabs(b) > kAngleLimit) name += format_real("B%lg ", b);
  if (std::fabs(c) > kAngleLimit) name += format_real("C%lg ", c);
  if (number > 0) name += "/" + std::to_string(number) + "/";
  return name;
}

std::string InclusionName(int dialect, const std::string& file) {
  // The table entry is used as a format string, so the index is checked first and each entry must
  // hold exactly one %s.
  if (dialect < 0 || dialect >= static_cast<int>(std::size(kDialects))) return {};
  char b[400];
  std::snprintf(b, sizeof b, kDialects[dialect], file.c_str());
  return b;
}

int MakeCommandOperation(const CommandValues& v, const std::string& name) {
  // Kinds 0 to 2 write into the shared parameter values and then snapshot all of them; kinds 3 and
  // 4 build their own block and leave the shared values alone.
  ParamBlock& values = operation_values();
  ParamBlock block;
  int16_t type;
  switch (v.kind) {
    case 0:
      values[kCycleCode] = v.stop_kind;
      values[30] = v.check;
      block = SnapshotParams();
      type = OP_STOP;
      break;
    case 1:
    case 2:
      values[kCycleCode] = v.number;
      values[30] = v.check;
      if (v.kind == 1) values[27] = v.a, values[28] = v.b, values[29] = v.c;
      block = SnapshotParams();  // with the command point
      type = v.kind == 1 ? OP_ROT : OP_ORG;
      break;
    case 3:
      block = text_block(0, v.text, 255);
      type = OP_CMD;
      break;
    case 4: {
      // The text starts at byte 2 because the first two bytes hold the dialect as a 16-bit number,
      // copied in just below.
      block = text_block(2, v.file, 257);
      const int16_t dialect = static_cast<int16_t>(v.dialect);
      std::memcpy(block.data(), &dialect, sizeof dialect);
      type = OP_INC;
      break;
    }
    default:
      return 0;
  }
  ProgOperation& op = AddOperation(block);
  op.type = type;
  op.number = 0;
  op.name = name.substr(0, 79);
  return 1;
}

// The start point holds until a rotation or origin replaces it, and the last one up to the
// insertion index wins. With origin x = 10 at index 1, a rotation x = 20 at index 3 and insertion
// index 2, the result is x = 10.
void LastCommandPoint(double point[3]) {
  const TechnologySettings& s = settings();
  for (int k = 0; k < 3; ++k) point[k] = s.start_point[k];
  const auto& ops = program().operations;
  // An insertion index at the end of the list is held to the last operation; an empty list gives
  // -1 and the loop does not run.
  const int last = std::min(InsertionIndex(), CountOperations() - 1);
  for (int i = 0; i <= last; ++i) {
    const ProgOperation& op = ops[static_cast<size_t>(i)];
    if (op.type == OP_ROT || op.type == OP_ORG)
      for (int k = 0; k < 3; ++k) point[k] = op.params[static_cast<size_t>(kCommandPoint + k)];
  }
}

int AddCommandOperation(HWND owner) {
  CommandValues& v = command_values();
  double point[3];
  LastCommandPoint(point);
  const int r = NewCommandDialog(owner, &v, point);
  if (r == 0) return 0;
  std::string name;
  // Result 1 asks for the name; other non-zero results take the proposed one, except that an
  // inclusion is always asked about.
  bool ask = r == 1;
  int flag = 0;
  switch (v.kind) {
    case 1: name = RotationName(v.a, v.b, v.c, v.number); break;
    case 3: name = v.text; break;
    case 4: name = InclusionName(v.dialect, v.file), ask = true; break;
    default: flag = 1; break;
  }
  if (ask) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", name.c_str());
    // The buffer carries the proposed name in and the edited name out; leaving the edit box in
    // another way adds nothing.
    if (zor_edit_params(flag, kNameMessage, text) != 1) return 0;
    name = text;
  }
  if (!MakeCommandOperation(v, name)) return 0;
  // Remembered for pick_command_point, which the composition loop runs later on request 4. The
  // index relies on AddOperation having moved the insertion point just past the new operation.
  if (v.kind == 1 || v.kind == 2) composition().command_operation = InsertionIndex() - 1;
  return 1;
}

}  // namespace uvpost
