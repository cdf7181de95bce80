#pragma once
// File access shared by the library's readers and writers: Windows-style
// paths resolved for this file system, and whole-file replacement through a
// temporary file that is renamed over the target only after a checked write.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace utils::detail {

std::filesystem::path native_path(const char* path);
FILE* open_native(const char* path, const char* mode);

// Writes path through a temporary file in the same folder. writer returns
// false on a failure of its own; write errors are checked as well. On any
// failure the temporary file is removed and path is left as it was.
bool replace_file(const char* path, const std::function<bool(FILE*)>& writer);

// Puts a finished temporary file in place of target (keeping the target's
// permissions when it exists); false leaves target untouched.
bool install_temp(const std::string& temp, const std::filesystem::path& target);

}  // namespace utils::detail
