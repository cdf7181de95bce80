// agen_main: the program file's operations as APT statements, written
// whole into the APT file or not at all.
#include <cmath>
#include <cstdio>
#include <string>

#include "agen/agen.h"
#include "arc_statement.h"
#include "shell/command_handlers.h"
#include "base/messages.h"
#include "toolpath_to_apt.h"
#include "utils/file_utils.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace agen {
namespace {

constexpr int kProgramUnreadable = 906;
constexpr int kToolpathUnreadable = 905;
constexpr int kAptNotWritten = 907;

// The composition's program, settings and detail path are the caller's:
// reading the program file for generation must leave them as they were.
struct CompositionGuard {
  uvpost::MachiningProgram program = uvpost::program();
  uvpost::TechnologySettings settings = uvpost::settings();
  std::string detail = uvpost::current_detail_path();
  ~CompositionGuard() {
    uvpost::program() = std::move(program);
    uvpost::settings() = std::move(settings);
    uvpost::current_detail_path() = std::move(detail);
  }
};

std::string toolpath_path(const std::string& program_path, int number) {
  std::string drive, folder, name, ext;
  SplitPath(program_path.c_str(), &drive, &folder, &name, &ext);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), ("." + std::to_string(number)).c_str());
}

// The text of a command operation's block (OP_CMD: from byte 0; OP_INC:
// after the 16-bit dialect index).
std::string block_text(const uvpost::ProgOperation& op, size_t offset) {
  const char* bytes = reinterpret_cast<const char*>(op.params.data());
  std::string s;
  for (size_t i = offset; i < sizeof op.params && bytes[i]; ++i) s.push_back(bytes[i]);
  return s;
}

bool command_statements(const uvpost::ProgOperation& op, std::string* out, std::string* why) {
  const auto& p = op.params;
  switch (op.type) {
    case uvpost::OP_STOP:
      *out += static_cast<int>(p[26]) == 1 ? "OPSTOP\n" : "STOP\n";
      return true;
    case uvpost::OP_ROT:
      *out += "ROTATE/ " + apt_number(p[27]) + ", " + apt_number(p[28]) + ", " + apt_number(p[29]) + ", " +
              std::to_string(static_cast<int>(p[26])) + "\n";
      return true;
    case uvpost::OP_ORG:
      *out += "ORIGIN/ " + apt_number(p[36]) + ", " + apt_number(p[37]) + ", " + apt_number(p[38]) + ", " +
              std::to_string(static_cast<int>(p[26])) + "\n";
      return true;
    case uvpost::OP_CMD:
      *out += block_text(op, 0) + "\n";
      return true;
    case uvpost::OP_INC: {
      std::string text;
      const std::string path = block_text(op, 2);
      if (!utils::read_text_file(path.c_str(), text)) {
        *why = path;
        return false;
      }
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("FINI", 0) == 0) break;
        if (!line.empty()) *out += line + "\n";
        start = end + 1;
      }
      return true;
    }
    default:
      return true;
  }
}

// The technology statements that open a toolpath operation.
void technology_statements(const uvpost::ProgOperation& op, int* last_tool, ToolpathContext* ctx, std::string* out) {
  const auto& p = op.params;
  const int tool = static_cast<int>(p[17]);
  if (tool > 0 && tool != *last_tool) {
    *out += "TOOLNO/ " + std::to_string(tool) + "\n";
    *last_tool = tool;
    // The tool change leaves the tool where the machine changes tools.
    ctx->at_known = false;
  }
  if (p[9] > 0) *out += "SPINDL/ " + apt_number(p[9]) + ", CLW\n";
  *out += static_cast<int>(p[10]) ? "COOLNT/ ON\n" : "COOLNT/ OFF\n";
}

// Number of the toolpath an operation names (subroutines pack it).
int operation_toolpath(const uvpost::ProgOperation& op) {
  if (op.type == uvpost::OP_PROC || op.type == uvpost::OP_CALL || op.type == uvpost::OP_CALL_CYCL)
    return static_cast<int>(std::floor(op.number / 256.0));
  return op.number;
}

// A call's moves are the subroutine's moved by the call point less the
// subroutine's reference point (none: the origin).
void call_shift(const uvpost::ProgOperation& call, ToolpathContext* ctx) {
  ctx->dx = ctx->dy = 0;
  if (call.type != uvpost::OP_CALL && call.type != uvpost::OP_CALL_CYCL) return;
  double rx = 0, ry = 0;
  for (const uvpost::ProgOperation& op : uvpost::program().operations)
    if (op.type == uvpost::OP_PROC && op.number == call.number) {
      if (static_cast<int>(op.params[26]) != 1) rx = op.params[23], ry = op.params[24];
      break;
    }
  ctx->dx = call.params[23] - rx;
  ctx->dy = call.params[24] - ry;
}

// The operations whose moves keep to the safe height between cuts: 3-axis
// milling. A turning, wire or 5-axis toolpath has heights of its own.
bool guarded(const uvpost::ProgOperation& op) {
  if (uvpost::settings().machine_kind != uvpost::kMilling) return false;
  switch (op.type) {
    case uvpost::OP_2D:
    case uvpost::OP_3D:
    case uvpost::OP_CYCL:
    case uvpost::OP_CALL:
    case uvpost::OP_CALL_CYCL: return true;
    default: return false;
  }
}

bool generate(const std::string& program_path, std::string* apt) {
  CompositionGuard guard;
  uvpost::current_detail_path() = program_path;
  uvpost::ModeStgRead();
  if (!uvpost::ProgFileRead(program_path.c_str())) {
    zor_error_message(kProgramUnreadable, program_path.c_str());
    return false;
  }
  // No program from technology that is not finite, out of range or a
  // value the settings file could not give.
  if (!uvpost::TechnologyAllowsProgram()) return false;
  ToolpathContext ctx;
  int last_tool = -1;
  // An untitled program is named by its file.
  const std::string title = uvpost::program().title;
  std::string name, ext;
  SplitPath(program_path.c_str(), nullptr, nullptr, &name, &ext);
  *apt = "PARTNO/ " + (title.empty() ? name + ext : title) + "\n";
  for (const uvpost::ProgOperation& op : uvpost::program().operations) {
    // A subroutine is machined where it is called.
    if (!op.flag || op.type == uvpost::OP_PROC) continue;
    std::string why;
    if (!op.name.empty()) *apt += "REMARK/ " + op.name + "\n";
    if (!uvpost::IsToolpathOperation(op.type)) {
      // A command may move the tool or its frame.
      if (op.type != uvpost::OP_STOP) ctx.at_known = false;
      if (!command_statements(op, apt, &why)) {
        zor_error_message(kToolpathUnreadable, why.c_str(), "не открывается");
        return false;
      }
      continue;
    }
    technology_statements(op, &last_tool, &ctx, apt);
    ctx.op = &op;
    ctx.guarded = guarded(op);
    call_shift(op, &ctx);
    const std::string path = toolpath_path(program_path, operation_toolpath(op));
    if (!AppendToolpath(path, &ctx, apt, &why)) {
      zor_error_message(kToolpathUnreadable, path.c_str(), why.c_str());
      return false;
    }
  }
  *apt += "FINI\n";
  return true;
}

}  // namespace
}  // namespace agen

extern "C" {

int agen_main(const char* program_path, HWND) {
  if (!program_path || !*program_path) return 0;
  const std::string apt_path = uvpost::ProgramOutputNames(program_path);
  std::string apt;
  if (agen::generate(program_path, &apt)) {
    if (utils::write_text_file(apt_path.c_str(), apt)) return 1;
    zor_error_message(agen::kAptNotWritten, apt_path.c_str());
  }
  // An APT file left from an earlier run would pass for this program's.
  DeleteFileByName(apt_path.c_str());
  return 0;
}

int AgenRegisterEntries() {
  ZorRegisterEntry("agen_main", reinterpret_cast<void*>(&agen_main));
  return 1;
}

}  // extern "C"
