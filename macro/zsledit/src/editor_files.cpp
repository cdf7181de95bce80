// The editor's document files, standard input, word lists and settings.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/replace_file.h"
#include "platform/resources.h"
#include "utils/text_buffer.h"

namespace zsledit {
namespace {

namespace fs = std::filesystem;
using namespace utils::edit_msg;

constexpr const char* kSettingsKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\zsledit";
// Counted in bytes of the source text, before carriage returns are dropped, so a piece handed to
// the component can be shorter.
constexpr size_t kPiece = 1024;

// The buffer starts zeroed, so a string that can't be loaded comes back empty. Longer strings are
// cut to 511 characters.
std::string text_of(int id) {
  char buf[512] = {};
  LoadStringA(editor().resources, UINT(id), buf, sizeof buf);
  return buf;
}

// Puts arg in place of the first %s only. The text is joined and not run through printf, so a
// percent sign in a file name stays literal. A string without %s is returned unchanged.
std::string formatted(int id, const std::string& arg) {
  const std::string f = text_of(id);
  std::string out;
  const size_t at = f.find("%s");
  return at == std::string::npos ? f : f.substr(0, at) + arg + f.substr(at + 2);
}

void file_error(const std::string& path) {
  MessageBoxA(editor().main, formatted(2002, path).c_str(), text_of(2003).c_str(), MB_OK | MB_ICONWARNING);
}

// Adds text to the document in pieces, line feeds only.
void add_text(std::string_view text) {
  std::string piece;
  // 3000 bytes go in as 1024, 1024 and 952. Carriage returns are dropped one by one, so a CRLF
  // pair split between two pieces still ends as a single line feed.
  for (size_t i = 0; i < text.size(); i += kPiece) {
    piece.clear();
    for (char c : text.substr(i, kPiece))
      if (c != '\r') piece += c;
    editor().sci(kAddText, piece.size(), piece.c_str());
  }
}


// The file dialog expects pairs of label and pattern, each ended by a null, with one more null
// after the last. The literal's own terminator supplies that last one, so these must stay
// literals: a std::string built from the pointer would stop at the first null.
const char* filter_for(int type) {
  if (type == 1) return "Post processor *.pss\0*.pss\0All files *.*\0*.*\0";
  if (type == 0) return "Zorva scripts *.zsl\0*.zsl;\0All files *.*\0*.*\0";
  return "All files *.*\0*.*\0";
}

bool ends_with_ci(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // The length is compared first because size() - n is unsigned and would wrap for a name shorter
  // than the tail.
  return s.size() >= n && iequals(std::string_view(s).substr(s.size() - n), tail);
}

// Writes the document with CRLF line ends; a backup of the old file first
// when the backup item is checked.
bool write_file(const std::string& path) {
  Editor& e = editor();
  std::string out;
  for (char c : editor().sci.text()) {
    // Relies on the document holding bare line feeds, which add_text ensures for loaded text:
    // "a\nb" is written as "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  plat::ReplaceOptions options;
  const fs::path target = plat::resolve_path(path);
  // The menu's check mark is itself the setting; no field of Editor mirrors it. For part.zsl the
  // backup is named part.bak.
  if (GetMenuState(GetMenu(e.main), 40001, MF_BYCOMMAND) & MF_CHECKED) {
    options.backup = target;
    options.backup.replace_extension("bak");
  }
  // A short write makes the callback return false, which tells replace_file that the new content
  // is incomplete.
  return plat::replace_file(target, [&](std::FILE* f) { return std::fwrite(out.data(), 1, out.size(), f) == out.size(); },
                            options);
}

}  // namespace

void set_word_list_paths() {
  // Both tables are indexed by word_list, so their order must match its values 0, 1 and 2.
  static const char* const kLists[] = {"call2d.api", "call3d.api", "postproc.api"};
  static const char* const kHelp[] = {"call2d.chm", "call3d.chm", "postproc.chm"};
  Editor& e = editor();
  // Sets only the paths. The words in use change when LoadApiWordList runs afterwards.
  e.word_list_path = (plat::program_folder() / kLists[e.word_list]).string();
  e.help_path = (plat::program_folder() / kHelp[e.word_list]).string();
}

void LoadApiWordList() { editor().api.load(editor().word_list_path); }

void apply_extension_rule(const std::string& path) {
  Editor& e = editor();
  // The extension decides both the script type and the word list, ignoring case. A name with
  // another extension leaves both as they were.
  if (ends_with_ci(path, ".zsl")) e.script_type = 0, e.word_list = 1;
  else if (ends_with_ci(path, ".pss")) e.script_type = 1, e.word_list = 2;
}

void read_standard_input() {
  struct stat st {};
  // Other kinds of input, such as a character device like /dev/null, are left unread, and so is a
  // descriptor that fstat can't examine.
  if (isatty(STDIN_FILENO) || fstat(STDIN_FILENO, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode))) return;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  if (!text.empty()) add_text(text);
  close(STDIN_FILENO);
}

// True means the caller may discard the document: it was unchanged, the answer was no, or the save
// succeeded. A failed save or a dismissed save dialog counts as a cancellation, so the text isn't
// lost.
bool ask_to_save() {
  Editor& e = editor();
  if (!e.modified) return true;
  const int answer = MessageBoxA(e.main, formatted(2000, title_name()).c_str(), text_of(2001).c_str(),
                                 MB_YESNOCANCEL | MB_ICONWARNING);
  if (answer == IDCANCEL) return false;
  return answer == IDNO || save();
}

void open_file(const std::string& path) {
  Editor& e = editor();
  const fs::path file = plat::resolve_path(path);
  if (!fs::exists(file)) {
    e.sci(kClearAll);
    e.sci(kSetSavePoint);
    e.sci(kAddText, 0, "");  // the document counts as changed, so the first save makes the file
    e.modified = true;
  } else {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    if (in) all << in.rdbuf();
    e.sci(kClearAll);
    if (!in) file_error(path);
    else add_text(all.str());
    e.sci(kSetSavePoint);
    e.modified = false;
  }
  // Remembers the list in use so that it is loaded again only if the extension picks another.
  // Opening a second .pss file keeps the list already in memory.
  const int choice = e.word_list;
  apply_extension_rule(path);
  if (e.word_list != choice) {
    set_word_list_paths();
    LoadApiWordList();
  }
  e.sci(kEmptyUndoBuffer);
  e.sci(kGotoPos, 0);
  e.path = path;
  update_title();
  update_command_states();
}

bool save() {
  Editor& e = editor();
  // save_as sets the path and calls save again. That second call finds a path, so the two don't
  // recurse further.
  if (!e.path) return save_as();
  // Returning before the save point is set keeps the document marked as modified, and ask_to_save
  // then stops the close or open that wanted the save.
  if (!write_file(*e.path)) {
    file_error(*e.path);
    return false;
  }
  if (e.script_type != -1) apply_extension_rule(*e.path);
  e.sci(kSetUndoCollection, 1);
  e.sci(kSetSavePoint);
  e.modified = false;
  update_title();
  update_command_states();
  return true;
}

bool save_as() {
  Editor& e = editor();
  char path[1024] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = e.main;
  ofn.lpstrFilter = filter_for(e.script_type);
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrDefExt = e.script_type == 1 ? "pss" : e.script_type == 0 ? "zsl" : nullptr;
  if (!GetSaveFileNameA(&ofn)) return false;
  // The dialog is opened without OFN_OVERWRITEPROMPT, so the question about an existing file is
  // asked here.
  if (fs::exists(plat::resolve_path(path)) &&
      MessageBoxA(e.main, formatted(2004, path).c_str(), text_of(2005).c_str(), MB_YESNO | MB_ICONWARNING) == IDNO)
    return false;
  // save writes to e.path, so the new name has to be in place first. If writing fails the old one
  // returns, and the title and the next save still refer to the earlier file.
  const std::optional<std::string> old = e.path;
  e.path = path;
  if (save()) return true;
  e.path = old;
  return false;
}

// ---- Settings --------------------------------------------------------------------

namespace {

// Stored as raw bytes: 4 for each number and 16 for the rectangle. The tables in read_settings and
// write_settings must agree on names and sizes, or the stored set is rejected as a whole.
struct Settings {
  uint32_t flags = 0, show = 0;
  RECT normal{};
  uint32_t toolbar = 1, auto_indent = 1, guides = 1, line_numbers = 1;
};

}  // namespace

void read_settings() {
  Editor& e = editor();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  Settings s;
  const std::pair<const char*, std::pair<void*, DWORD>> values[] = {
      {"flags", {&s.flags, 4}},          {"showCmd", {&s.show, 4}},           {"rcNormal", {&s.normal, 16}},
      {"bToolbarVisible", {&s.toolbar, 4}}, {"bDoAutoIndent", {&s.auto_indent, 4}}, {"bIndentationGuides", {&s.guides, 4}},
      {"bShowLineNumbers", {&s.line_numbers, 4}}};
  bool all = true;
  for (const auto& [name, where] : values) {
    DWORD size = where.second, type = 0;
    // All or nothing: values go into the local s, and the first one that is missing or has another
    // size stops further queries. Nothing has reached the editor by then, so its defaults remain.
    all = all && RegQueryValueExA(key, name, nullptr, &type, static_cast<BYTE*>(where.first), &size) == ERROR_SUCCESS &&
          size == where.second;
  }
  RegCloseKey(key);
  if (!all) return;
  e.toolbar_visible = s.toolbar != 0;
  e.auto_indent = s.auto_indent != 0;
  e.sci(kSetIndentationGuides, s.guides != 0);
  e.sci(kSetMarginWidthN, 0, s.line_numbers ? 30 : 0);
  ShowWindow(e.toolbar, e.toolbar_visible ? SW_SHOW : SW_HIDE);
  update_command_states();
  // A placement beyond the screen's right or bottom edge is not applied.
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  const int icon_w = GetSystemMetrics(SM_CXICON), icon_h = GetSystemMetrics(SM_CYICON);
  // With a 1920 pixel screen and 32 pixel icons, a left edge of 1888 is accepted and 1889 is not.
  // The switches above are already applied, so only the placement is skipped.
  if (s.normal.left > screen_w - icon_w || s.normal.top > screen_h - icon_h) return;
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  p.flags = s.flags;
  p.showCmd = s.show;
  p.rcNormalPosition = s.normal;
  SetWindowPlacement(e.main, &p);
}

// Runs from WM_DESTROY, when the main window and its children still exist and can be asked for
// their state.
void write_settings() {
  Editor& e = editor();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  GetWindowPlacement(e.main, &p);
  Settings s;
  s.flags = p.flags;
  s.show = p.showCmd;
  s.normal = p.rcNormalPosition;
  s.toolbar = e.toolbar_visible;
  s.auto_indent = e.auto_indent;
  // Guides and line numbers have no field in Editor; the component holds their state. A margin
  // width other than 0 means that line numbers are on.
  s.guides = e.sci(kGetIndentationGuides) != 0;
  s.line_numbers = e.sci(kGetMarginWidthN, 0) != 0;
  const std::pair<const char*, std::pair<const void*, DWORD>> values[] = {
      {"flags", {&s.flags, 4}},          {"showCmd", {&s.show, 4}},           {"rcNormal", {&s.normal, 16}},
      {"bToolbarVisible", {&s.toolbar, 4}}, {"bDoAutoIndent", {&s.auto_indent, 4}}, {"bIndentationGuides", {&s.guides, 4}},
      {"bShowLineNumbers", {&s.line_numbers, 4}}};
  for (const auto& [name, what] : values)
    if (RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(what.first), what.second) != ERROR_SUCCESS) break;
  RegCloseKey(key);
}

}  // namespace zsledit
