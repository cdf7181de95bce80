#include "utils/program_path.h"

#include <filesystem>
#include <system_error>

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

std::string param_file_path() { return ReplacePathParts(exe_path().c_str(), "zorparam", ".ini"); }

}  // namespace utils
