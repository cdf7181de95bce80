// Updating single entries of a parameter file through a line buffer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "file_io.h"
#include "param_file.h"
#include "platform/fault_injection.h"
#include "utils/ui_hooks.h"

namespace utils::detail {

// The first line holds the number of lines that follow. The buffer is emptied before anything can
// fail, so no result but Loaded leaves lines in it.
LoadStatus load_ini_lines(const char* path, IniLineBuffer* buffer) {
  buffer->count = 0;
  buffer->lines.clear();
  FILE* f = open_native(path, "r");
  if (!f) return LoadStatus::Missing;
  char line[1024];
  if (!std::fgets(line, sizeof line, f)) {
    std::fclose(f);
    return LoadStatus::Missing;
  }
  // Text without a number counts as 0, and a negative count is raised to 0 because reserve would
  // take it as a huge size.
  const int n = std::max(0, std::atoi(line));
  try {
    if (plat::fault::fails(plat::fault::Point::allocation)) throw std::bad_alloc();
    buffer->lines.reserve(n);
    // The size is tested before reading, so nothing past the counted lines is consumed. A file
    // with fewer lines simply ends the loop.
    while (static_cast<int>(buffer->lines.size()) < n && std::fgets(line, sizeof line, f)) {
      line[std::strcspn(line, "\r\n")] = 0;
      buffer->lines.emplace_back(line);
    }
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    buffer->lines.clear();
    utils::show_error(nullptr, 201);
    return LoadStatus::NoMemory;
  }
  std::fclose(f);
  // The count is what was really read: a header of 10 above 7 lines gives 7.
  buffer->count = static_cast<int>(buffer->lines.size());
  return LoadStatus::Loaded;
}

namespace {

int update_line(IniLineBuffer* buffer, const char* name, int type, int i, double d, const char* s) {
  if (!buffer || !name || type < ZPRM_INT || type > ZPRM_TEXT) return 0;
  // What the store refuses would break the file's lines here.
  if (!*name || std::strpbrk(name, " \t\r\n")) {
    utils::show_error(nullptr, 912);
    return 0;
  }
  // A line break inside the value would make one entry two lines, and the count line would no
  // longer fit.
  if (type == ZPRM_TEXT && s && std::strpbrk(s, "\r\n")) {
    utils::show_error(nullptr, 1312);
    return 0;
  }
  std::string line;
  try {
    line = format_param_line(name, type, i, d, s);
  } catch (const std::bad_alloc&) {
    utils::show_error(nullptr, 201);
    return 0;
  }
  // Including the blank keeps "len" (key 4) from matching a line that begins with "length". The
  // type is not compared, so an update may also change an entry's type.
  const size_t key = std::strlen(name) + 1;  // the name and the blank after it
  for (int k = 0; k < buffer->count; ++k) {
    std::string& old = buffer->lines[k];
    if (old.compare(0, key, line, 0, key) == 0) {
      old.swap(line);
      return 1;
    }
  }
  // Growing may fail; the lines already held stay as they are, so a later
  // save never writes a shortened file because of it.
  try {
    if (plat::fault::fails(plat::fault::Point::allocation)) throw std::bad_alloc();
    // Only the first count lines are valid; any beyond them go before the new line is added at
    // that index.
    buffer->lines.resize(buffer->count);
    buffer->lines.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    utils::show_error(nullptr, 201);
    return 0;
  }
  ++buffer->count;
  return 1;
}

}  // namespace
}  // namespace utils::detail

int ZPRM_LoadIni(const char* path, IniLineBuffer* buffer) {
  if (!buffer) return 0;
  return utils::detail::load_ini_lines(path, buffer) == utils::detail::LoadStatus::Loaded ? 1 : 0;
}

// A whole number is also accepted for a ZPRM_DOUBLE entry and converted; the other overloads take
// their own type only.
int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, int value) {
  if (type == ZPRM_DOUBLE) return utils::detail::update_line(buffer, name, type, 0, value, nullptr);
  if (type != ZPRM_INT) return 0;
  return utils::detail::update_line(buffer, name, type, value, 0.0, nullptr);
}

int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, double value) {
  if (type != ZPRM_DOUBLE) return 0;
  return utils::detail::update_line(buffer, name, type, 0, value, nullptr);
}

int ZPRM_UpdateIniPar(IniLineBuffer* buffer, const char* name, int type, const char* value) {
  if (type != ZPRM_TEXT) return 0;
  return utils::detail::update_line(buffer, name, type, 0, 0.0, value);
}

int ZPRM_SaveIni(const char* path, IniLineBuffer* buffer, int free_after) {
  if (!buffer) return 0;
  // The count is written as the first line, so the list is brought to exactly that length first.
  buffer->lines.resize(buffer->count);
  // Sorting reorders the caller's buffer itself, so an index into lines taken before a save no
  // longer holds.
  std::sort(buffer->lines.begin(), buffer->lines.end());
  bool ok = utils::detail::replace_file(path, [buffer](FILE* f) {
    std::fprintf(f, "%d\n", buffer->count);
    for (const auto& l : buffer->lines) {
      std::fputs(l.c_str(), f);
      std::fputc('\n', f);
    }
    return true;
  });
  // A failed save keeps the lines even when free_after is set, so the caller can try again.
  if (!ok) return 0;
  if (free_after) ZPRM_FreeIni(buffer);
  return 1;
}

void ZPRM_FreeIni(IniLineBuffer* buffer) {
  if (!buffer) return;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<std::string>().swap(buffer->lines);
  buffer->count = 0;
}
