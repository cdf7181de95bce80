// Finds the folder of the NC sender, where the port settings file lives.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zvcnccom/port_settings.h"

namespace fs = std::filesystem;

extern "C" {
char application_path[256] = {};
}

namespace {

constexpr const char* kSenderName = "ncsend";

std::string program_path() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// The calling program's path as its command line names it.
std::string command_line_program() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(in, first, '\0');
  return first;
}

// The folders searched for a file, in the system's order: the calling
// program's folder, the current folder, then PATH.
std::vector<fs::path> search_folders() {
  std::vector<fs::path> folders;
  const std::string exe = program_path();
  if (!exe.empty()) folders.push_back(fs::path(exe).parent_path());
  std::error_code ec;
  folders.push_back(fs::current_path(ec));
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
      const size_t end = all.find(':', start);
      const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!dir.empty()) folders.emplace_back(dir);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return folders;
}

void store(const std::string& folder) {
  std::strncpy(application_path, folder.c_str(), sizeof application_path - 1);
  application_path[sizeof application_path - 1] = '\0';
}

}  // namespace

extern "C" int GetApplicationPath() {
  for (const auto& folder : search_folders()) {
    std::error_code ec;
    const fs::path candidate = folder / kSenderName;
    if (fs::is_regular_file(candidate, ec) && candidate.string().size() < sizeof application_path) {
      store(candidate.parent_path().string());
      return 1;
    }
  }
  const std::string program = command_line_program();
  const size_t slash = program.rfind('/');
  store(slash == std::string::npos ? std::string() : program.substr(0, slash));
  return 0;
}
