#include "utils/ini_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "file_io.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "utils/file_utils.h"
#include "utils/program_path.h"
#include "utils/typed_states.h"

namespace {

struct IniState {
  std::string path;
  // Reading one section.
  FILE* read = nullptr;
  bool end_mark = false;
  bool in_line = false;  // the last piece read ended inside its line
  char line[128];
  // Rewriting one section.
  FILE* source = nullptr;
  std::unique_ptr<plat::FileReplacement> replacement;
  FILE* temp = nullptr;  // the replacement's file
  bool temp_failed = false;
};
IniState& ini() { return utils::session_states().get<IniState>(); }

void close_file(FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

void drop_temp() {
  ini().replacement.reset();
  ini().temp = nullptr;
  ini().temp_failed = false;
}

bool ini_exists() {
  std::error_code ec;
  return !ini().path.empty() && std::filesystem::is_regular_file(utils::detail::native_path(ini().path.c_str()), ec);
}

// The name of a header line ('#' first): up to the first blank, CR or LF.
std::string header_name(const char* line) {
  const char* n = line + 1;
  return std::string(n, std::strcspn(n, " \r\n"));
}

// One whole line with its line end (empty at the end of the file).
std::string read_line(FILE* f) {
  std::string out;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    out += static_cast<char>(c);
    if (c == '\n') break;
  }
  return out;
}

// The next piece of a line as fgets reads it (up to size - 1 bytes, through
// the line end), told whether it ends its line: a zero byte in the piece
// hides that from the text. False at the end of the file.
bool read_piece(FILE* f, char* out, size_t size, bool* ends_line) {
  size_t n = 0;
  int c = 0;
  while (n + 1 < size && (c = std::fgetc(f)) != EOF) {
    out[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  out[n] = '\0';
  *ends_line = n > 0 && out[n - 1] == '\n';
  return n > 0;
}

void put(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), ini().temp) != text.size()) ini().temp_failed = true;
}

}  // namespace

int LocateIniFile() {
  const auto program_folder = utils::detail::native_path(utils::exe_path().c_str()).parent_path();
  ini().path = plat::zorini_file("zorva.ini", program_folder).string();
  return 1;
}

const char* IniFilePath() { return ini().path.c_str(); }

int IniFindSection(const char* name) {
  ini().end_mark = false;
  if (!name || !ini_exists()) return 0;
  close_file(ini().read);
  ini().read = utils::detail::open_native(ini().path.c_str(), "r");
  if (!ini().read) return 0;
  // Whole lines, as a rewrite meets them: the rest of a long header line is
  // no line of the section.
  ini().in_line = false;
  std::string line;
  while (!(line = read_line(ini().read)).empty()) {
    if (line[0] == '#' && header_name(line.c_str()) == name) return 1;
  }
  close_file(ini().read);
  return 0;
}

const char* IniNextLine() {
  if (ini().end_mark || !ini().read) return nullptr;
  bool ends_line = false;
  if (!read_piece(ini().read, ini().line, sizeof ini().line, &ends_line)) return nullptr;
  // Only a line that begins with '#' ends the section, not a later piece of
  // a long line (a rewrite keeps that line in the section).
  const bool line_start = !ini().in_line;
  ini().in_line = !ends_line;
  if (line_start && ini().line[0] == '#') {
    ini().end_mark = true;
    return nullptr;
  }
  return ini().line;
}

void IniClose() { close_file(ini().read); }

int IniBeginSection(const char* name) {
  close_file(ini().read);
  close_file(ini().source);
  drop_temp();
  if (!name || ini().path.empty()) return 0;
  ini().replacement = std::make_unique<plat::FileReplacement>(utils::detail::native_path(ini().path.c_str()));
  ini().temp = ini().replacement->file();
  if (!ini().temp) {
    drop_temp();
    return 0;
  }
  if (ini_exists()) {
    ini().source = utils::detail::open_native(ini().path.c_str(), "rb");
    if (!ini().source) {
      drop_temp();
      return 0;
    }
    std::string line;
    while (!(line = read_line(ini().source)).empty()) {
      if (line[0] == '#') {
        const std::string header = header_name(line.c_str());
        if (header == name) break;
        line = "#" + header + "\n";
      } else if (line.back() != '\n') {
        line += '\n';  // a last line without its end must not swallow the header
      }
      put(line);
    }
  }
  put(std::string("#") + name + "\n");
  return ini().temp_failed ? (drop_temp(), close_file(ini().source), 0) : 1;
}

int IniWriteLine(const char* text) {
  if (!ini().temp) return 0;
  put(std::string(text ? text : "") + "\n");
  return 1;
}

int IniEndSection() {
  if (!ini().temp) return 0;
  put("\n");
  if (ini().source) {
    std::string line;
    while (!(line = read_line(ini().source)).empty() && line[0] != '#') {
    }
    while (!line.empty()) {
      put(line);
      line = read_line(ini().source);
    }
    if (std::ferror(ini().source)) ini().temp_failed = true;
    close_file(ini().source);
  }
  const bool ok = !ini().temp_failed && ini().replacement->commit();
  drop_temp();
  return ok ? 1 : 0;
}
