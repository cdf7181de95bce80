#include "utils/program_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "utils/file_utils.h"

namespace utils {
namespace {
std::string g_exe_path;
}

void set_exe_path(const char* command_line) {
  if (!command_line) command_line = "";
  if (*command_line == '"') ++command_line;
  std::string path = command_line;
  size_t cut = path.find('"');
  if (cut == std::string::npos) cut = path.find(' ');
  if (cut != std::string::npos) path.resize(cut);
  g_exe_path = path;
}

std::string exe_path() {
  if (!g_exe_path.empty()) return g_exe_path;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string exe_path_as_set() { return g_exe_path; }

std::string param_file_path() {
  // The program path may be Windows-shaped, which only ReplacePathParts
  // takes apart: the variable's folder is used only when it is set.
  const char* folder = std::getenv("ZORPARAM");
  if (!folder || !*folder) return ReplacePathParts(exe_path().c_str(), "zorparam", ".ini");
  return plat::env_named_file("ZORPARAM", "zorparam.ini", {}).string();
}

}  // namespace utils
