#pragma once
// File access shared by the library's readers and writers: Windows-style
// paths resolved for this file system, and whole-file replacement.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace utils::detail {

std::filesystem::path native_path(const char* path);
FILE* open_native(const char* path, const char* mode);

// Writes path (Windows-style names resolved) through the platform's file
// replacement. writer returns false on a failure of its own; write errors
// are checked as well. On any failure path is left as it was.
bool replace_file(const char* path, const std::function<bool(FILE*)>& writer);

}  // namespace utils::detail
