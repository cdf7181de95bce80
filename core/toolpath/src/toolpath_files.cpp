/*
 * Opens and closes files by resolved path, builds a file's text in memory before writing it out,
 * and provides two C entry points. Each entry point first asks find_entry for an implementation of
 * the same name and hands the call over if there is one. Otherwise it answers with fixed values or
 * with what the toolpath's own header yields.
 */
#include "toolpath/toolpath_files.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "shell/command_handlers.h"
#include "toolpath/path_records.h"
#include "utils/file_utils.h"

namespace zor::toolpath {

std::FILE* open_file(const char* path, const char* mode) {
  if (path == nullptr || *path == '\0') return nullptr;
  return std::fopen(plat::resolve_path(path).c_str(), mode);
}

bool close_checked(std::FILE* file) {
  if (file == nullptr) return false;
  bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

bool replace_file_with(const char* path, const std::function<bool(std::FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return false;
  bool ok = write(memory);
  // The memory stream settles buffer and size on closing, so the close must come before the text
  // is built; a failed close also keeps the target file from being written.
  if (std::fclose(memory) != 0) ok = false;
  std::string text = ok ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return ok && utils::write_text_file(path, text);
}

}  // namespace zor::toolpath

extern "C" {

int Get_heights(double* h1, double* h2, double* h3, double* h4) {
  using Fn = int (*)(double*, double*, double*, double*);
  if (auto fn = reinterpret_cast<Fn>(zor::shell::find_entry("Get_heights"))) return fn(h1, h2, h3, h4);
  *h1 = *h2 = *h3 = *h4 = 0.0;
  return 0;
}

int Toolpath_params(const char* path, int* kind, double* D, double* R, double* L, double* taper, int* code) {
  // uvpost's scan: kind, value, start height, the tool line's D, R, L,
  // taper (t6) and t7, tool code, moves, running time, cycle mode; quick.
  using Fn = int (*)(const char*, int*, double*, double*, double*, double*, double*, double*, double*, int*,
                     int*, double*, int*, int);
  if (auto fn = reinterpret_cast<Fn>(zor::shell::find_entry("Toolpath_params"))) {
    double value = 0, start = 0, t7 = 0, time = 0;
    int moves = 0, cycle = 0;
    return fn(path, kind, &value, &start, D, R, L, taper, &t7, code, &moves, &time, &cycle, 0);
  }
  // Without the technology library: an unknown kind, the tool line as read.
  *kind = -100;
  *D = *R = *L = *taper = 0.0;
  *code = 0;
  std::FILE* f = zor::toolpath::open_file(path, "r");
  if (f == nullptr) return 0;
  double height = 0.0;
  int result = 0;
  if (std::fgetc(f) == 'C') {
    std::rewind(f);
    ResetPathFrame();
    // The header reader starts at the first byte, hence the rewind after peeking at it. Kind stays
    // -100 even when the header is read; only the tool values and the code are filled in.
    result = ReadPathHeaderBasic(f, D, R, L, code, &height, taper) > 0 ? 1 : 0;
    EndPathFrame();
  }
  std::fclose(f);
  return result;
}

}  // extern "C"
