/*
 * Maps Windows-style paths to files on a case-sensitive file system and finds the program's
 * folder.
 */
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string to_posix_separators(std::string_view path) {
  std::string p(path);
  // Drops a drive letter: "C:\Data\a.txt" becomes "/Data/a.txt", and "C:a.txt" becomes the
  // relative "a.txt".
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p.erase(0, 2);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

fs::path resolve_path(std::string_view path, const fs::path& base) {
  fs::path given(to_posix_separators(path));
  std::error_code ec;
  // A relative path starts at base, or at the current folder when base is empty.
  fs::path start = given.is_absolute() ? fs::path("/") : (base.empty() ? fs::current_path(ec) : base);
  fs::path result = start;
  bool matching = true;  // stop case-folding once a component is missing
  for (const auto& comp : given.relative_path()) {
    const std::string name = comp.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // The parent of "/" is "/" itself, so extra ".." components stay at the root.
      result = result.parent_path();
      continue;
    }
    // The exact spelling wins over a name that differs only in case.
    fs::path exact = result / comp;
    if (!matching || fs::exists(exact, ec)) {
      result = exact;
      continue;
    }
    fs::path found;
    for (fs::directory_iterator it(result, ec), end; !ec && it != end; it.increment(ec)) {
      if (iequals(it->path().filename().string(), name)) {
        found = it->path();
        break;
      }
    }
    if (found.empty()) {
      matching = false;
      // A missing component keeps the spelling given, so the path of a file yet to be created can
      // be resolved too.
      result = exact;
    } else {
      result = found;
    }
  }
  return result.lexically_normal();
}

fs::path program_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Falls back to the current folder when the link cannot be read.
  return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace plat
