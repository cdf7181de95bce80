// Command operations: their names and blocks.
#include "uvpost/command_operations.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "uvpost/operation_list.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

constexpr double kAngleLimit = 1.1920928955078125e-07;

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
  ParamBlock b{};
  char* bytes = reinterpret_cast<char*>(b.data());
  std::memcpy(bytes + offset, text.data(), std::min(text.size(), max));
  return b;
}

}  // namespace

CommandValues& command_values() { return context().command_values; }

std::string RotationName(double a, double b, double c, int number) {
  std::string name;
  if (std::fabs(a) > kAngleLimit) name += format_real("A%lg ", a);
  if (std::fabs(b) > kAngleLimit) name += format_real("B%lg ", b);
  if (std::fabs(c) > kAngleLimit) name += format_real("C%lg ", c);
  if (number > 0) name += "/" + std::to_string(number) + "/";
  return name;
}

std::string InclusionName(int dialect, const std::string& file) {
  if (dialect < 0 || dialect >= static_cast<int>(std::size(kDialects))) return {};
  char b[400];
  std::snprintf(b, sizeof b, kDialects[dialect], file.c_str());
  return b;
}

int MakeCommandOperation(const CommandValues& v, const std::string& name) {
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

}  // namespace uvpost
