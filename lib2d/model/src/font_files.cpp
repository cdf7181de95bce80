// Where the stroke fonts lie: the folder FONTS beside the program folder,
// each font a file of its upper-case name with the extension ".zkf"; a
// name's letter case does not matter.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "font_data.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "platform/paths.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kFontMissing = 522;
constexpr size_t kNameRoom = 260;

struct FolderState {
  std::mutex mutex;
  std::string folder;  // empty: FONTS beside the program folder
};
FolderState& folder_state() {
  return session_context2d().parts.get<FolderState>();
}

// The name part of a path (after its last separator, before its extension).
std::string name_part(const char* name) {
  std::string s(name ? name : "");
  const size_t slash = s.find_last_of("\\/:");
  if (slash != std::string::npos) s = s.substr(slash + 1);
  const size_t dot = s.find_last_of('.');
  if (dot != std::string::npos) s = s.substr(0, dot);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string font_path(const std::string& upper_name) {
  const std::filesystem::path file = plat::resolve_path(upper_name + ".zkf", fonts_folder());
  return file.string();
}

// The file opens and starts with a known version.
bool usable_font_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char v[2] = {0, 0};
  const bool read = std::fread(v, 1, 2, f) == 2;
  std::fclose(f);
  const int version = static_cast<int16_t>(v[0] | v[1] << 8);
  return read && version >= 4 && version <= 6;
}

void copy_name(char* name, const std::string& path) {
  std::strncpy(name, path.c_str(), kNameRoom - 1);
  name[kNameRoom - 1] = '\0';
}

}  // namespace

std::string fonts_folder() {
  FolderState& s = folder_state();
  std::lock_guard lock(s.mutex);
  if (!s.folder.empty()) return s.folder;
  return (plat::program_folder().parent_path() / "FONTS").string();
}

void set_fonts_folder(const std::string& folder) {
  FolderState& s = folder_state();
  std::lock_guard lock(s.mutex);
  s.folder = folder;
}

void resolve_font_path(char* name) {
  if (!name || current_font_is_truetype()) return;
  const std::string upper = name_part(name);
  const std::string path = font_path(upper);
  copy_name(name, path);
  for (FontEntry* f = first_font(); f; f = f->next)
    if (!f->truetype && path == f->name) return;
  if (usable_font_file(path)) return;
  error_message2d(kFontMissing, upper.c_str());
  copy_name(name, font_path("STANDART"));
}

std::string stroke_font_path(const std::string& name) {
  char path[kNameRoom];
  copy_name(path, name);
  resolve_font_path(path);
  return path;
}

int font_file_exists(char* name) {
  if (!name) return 0;
  if (current_font_is_truetype()) return truetype_face_exists(name);
  const std::string path = font_path(name_part(name));
  copy_name(name, path);
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? 1 : 0;
}
