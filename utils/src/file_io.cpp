#include "file_io.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/paths.h"

namespace utils::detail {

std::filesystem::path native_path(const char* path) {
  if (!path || !*path) return {};
  return plat::resolve_path(path);
}

FILE* open_native(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  return std::fopen(native_path(path).c_str(), mode);
}

bool install_temp(const std::string& temp, const std::filesystem::path& target) {
  std::error_code ec;
  auto st = std::filesystem::status(target, ec);
  auto perms = ec || !std::filesystem::exists(st) ? std::filesystem::perms(0644) : st.permissions();
  std::filesystem::permissions(temp, perms, ec);
  return std::rename(temp.c_str(), target.c_str()) == 0;
}

bool replace_file(const char* path, const std::function<bool(FILE*)>& writer) {
  if (!path || !*path) return false;
  const std::filesystem::path target = native_path(path);
  std::string temp = target.string() + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  bool ok = writer(f);
  ok = std::fflush(f) == 0 && ok && !std::ferror(f);
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = install_temp(temp, target);
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace utils::detail
