/*
 * Resolves the paths callers pass in for this file system and opens or replaces files there; a
 * null or empty path gives an empty path, a null stream or false.
 */
#include "file_io.h"

#include "platform/paths.h"
#include "platform/replace_file.h"

namespace utils::detail {

std::filesystem::path native_path(const char* path) {
  if (!path || !*path) return {};
  return plat::resolve_path(path);
}

FILE* open_native(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  return std::fopen(native_path(path).c_str(), mode);
}

bool replace_file(const char* path, const std::function<bool(FILE*)>& writer) {
  if (!path || !*path) return false;
  return plat::replace_file(native_path(path), writer);
}

}  // namespace utils::detail
