/*
 * Keeps the session's program path and derives the parameter file's path from it. A path cut out
 * of a command line by set_exe_path wins; while that is empty, exe_path asks the system for the
 * running executable.
 */
#include "utils/program_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "utils/file_utils.h"
#include "utils/typed_states.h"

namespace utils {
namespace {
struct ExePath {
  std::string path;
};
std::string& set_path() { return utils::session_states().get<ExePath>().path; }
}

void set_exe_path(const char* command_line) {
  if (!command_line) command_line = "";
  // With quotes the path ends at the next quote, so "C:\a b\x.exe" -v keeps its inner space; with
  // no quote left, it ends at the first space.
  if (*command_line == '"') ++command_line;
  std::string path = command_line;
  size_t cut = path.find('"');
  if (cut == std::string::npos) cut = path.find(' ');
  if (cut != std::string::npos) path.resize(cut);
  set_path() = path;
}

std::string exe_path() {
  if (!set_path().empty()) return set_path();
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string exe_path_as_set() { return set_path(); }

std::string param_file_path() {
  // The program path may be Windows-shaped, which only ReplacePathParts
  // takes apart: the variable's folder is used only when it is set.
  const char* folder = std::getenv("ZORPARAM");
  if (!folder || !*folder) return ReplacePathParts(exe_path().c_str(), "zorparam", ".ini");
  return plat::env_named_file("ZORPARAM", "zorparam.ini", {}).string();
}

}  // namespace utils
