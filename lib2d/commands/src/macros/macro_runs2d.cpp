// The Macros command group and the machining-macro run: the scripts of the
// folder ZSL2 beside the program folder, listed with the description of
// their first line, run, created, edited and deleted.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/list_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "lib2d/macros2d.h"
#include "platform/paths.h"
#include "platform/ui_driver.h"
#include "shell/param_dialogs.h"
#include "shell/text_editor_dialog.h"
#include "utils/file_utils.h"
#include "utils/program_runner.h"
#include "zsl/zsl.h"
#include "lib2d/messages2d.h"

namespace fs = std::filesystem;

namespace zor2d {
namespace {

constexpr int kListTitle = 414, kListColumn = 412, kListRow = 413, kNewName = 524, kDeleteScript = 525;
constexpr size_t kNameLength = 8;
constexpr const char* kScriptEditor = "zsledit.exe";

// The list's chosen script name (its first 8 characters, blanks dropped);
// empty when the list was cancelled or is empty.
std::string choose_script() {
  std::vector<std::string> rows = MacroList2D();
  std::vector<char*> pointers;
  for (std::string& r : rows) pointers.push_back(r.data());
  ListDialogState state;
  const int chosen = get_list2d(kListTitle, kListColumn, static_cast<int>(pointers.size()), pointers.data(), &state);
  if (chosen < 1 || chosen > static_cast<int>(rows.size())) return {};
  std::string name = rows[static_cast<size_t>(chosen - 1)].substr(0, kNameLength);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

int run_script(const std::string& path) {
  RegisterMacroFunctions();
  return DoMacro(path.c_str());
}

// The script editor program, or the built-in text editor when the
// program cannot be started. A run without a person at the screen edits
// in the built-in editor too: the UI driver answers the system's own
// dialogs, never another program's window, which would wait for ever.
int edit_script(const std::string& path) {
  if (plat::ui::person_present() && RunProgram(0, kScriptEditor, "-2d", "-t", "zsl", path)) return 1;
  return TextEditorDialog(path.c_str());
}

int new_script() {
  char name[256] = {};
  if (edit_params2d(1, kNewName, name) < 1) return 0;
  const std::string path = MacroScriptPath2D(name);
  if (path.empty()) return 0;
  return edit_script(path);
}

int delete_scripts() {
  for (;;) {
    const std::string name = choose_script();
    if (name.empty()) return 0;
    const int answer = message_wait2d(kDeleteScript, name.c_str());
    if (answer < 0) return 0;
    if (answer == 1) DeleteFileByName(MacroScriptPath2D(name).c_str());
  }
}

}  // namespace

std::string ScriptFolderOf(const std::string& program_folder, const std::string& folder) {
  const size_t last = program_folder.find_last_not_of("\\/");
  if (last == std::string::npos) return folder + "/";
  const size_t sep = program_folder.find_last_of("\\/", last);
  const char separator = sep == std::string::npos ? '/' : program_folder[sep];
  const std::string parent = sep == std::string::npos ? std::string() : program_folder.substr(0, sep + 1);
  return parent + folder + separator;
}

std::string MacroFolderOf(const std::string& program_folder) { return ScriptFolderOf(program_folder, "ZSL2"); }

std::string MacroFolder2D() { return MacroFolderOf(plat::program_folder().string()); }

std::string MacroScriptPath2D(const std::string& name) {
  // Only the name part: a folder or an extension typed with it is dropped.
  std::string plain = name;
  if (const size_t sep = plain.find_last_of("\\/"); sep != std::string::npos) plain.erase(0, sep + 1);
  plain = plain.substr(0, kNameLength);
  if (const size_t dot = plain.find('.'); dot != std::string::npos) plain.erase(dot);
  if (plain.empty() || plain.find(' ') != std::string::npos) return {};
  return MacroFolder2D() + plain + ".zsl";
}

std::string MacroDescription2D(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char line[99] = {};
  if (!in || !in.getline(line, sizeof line - 1)) {
    if (!in.gcount()) return {};
    in.clear();
  }
  std::string first(line);
  while (!first.empty() && (first.back() == '\r' || first.back() == '\n')) first.pop_back();
  if (first.compare(0, 3, "REM") != 0) return {};
  return first.substr(3);
}

std::vector<std::string> MacroList2D() {
  std::vector<std::string> rows;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(MacroFolder2D(), ec)) {
    if (e.path().extension() != ".zsl" || !e.is_regular_file(ec)) continue;
    std::string name = e.path().filename().string();
    name.erase(name.find('.'));
    char row[kMessageSize];
    std::snprintf(row, sizeof row, get_message2d(kListRow), name.c_str(), MacroDescription2D(e.path().string()).c_str());
    rows.emplace_back(row);
  }
  return rows;
}

}  // namespace zor2d

extern "C" int M2D_Macro(int sub_code) {
  using namespace zor2d;
  switch (sub_code) {
    case 1: {
      const std::string name = choose_script();
      return name.empty() ? 0 : run_script(MacroScriptPath2D(name));
    }
    case 2: return new_script();
    case 3: {
      const std::string name = choose_script();
      return name.empty() ? 0 : edit_script(MacroScriptPath2D(name));
    }
    case 4: return delete_scripts();
    default: return 0;
  }
}

extern "C" int DoMacrosApt(const char* name, const char* path, const char* parameters, const char* start_point) {
  using namespace zor2d;
  const std::string script = MacroScriptPath2D(name ? name : "");
  std::error_code ec;
  if (script.empty() || !fs::is_regular_file(script, ec)) return -1;
  SetMacroAptParameters2D(path, parameters, start_point);
  run_script(script);
  SetMacroAptParameters2D("", "", "");
  return 0;
}
