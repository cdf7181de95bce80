// The 3D mode's script menu: the scripts of the folder ZSL3 beside the
// program folder, listed with the description of their first line, run,
// created, edited and deleted.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/entry_table.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/macros2d.h"
#include "platform/paths.h"
#include "platform/ui_driver.h"
#include "shell/param_dialogs.h"
#include "shell/text_editor_dialog.h"
#include "utils/file_utils.h"
#include "utils/program_runner.h"
#include "zsl/zsl.h"
#include "zsldlg/zsldlg.h"
#include "lib2d/messages2d.h"

namespace fs = std::filesystem;

namespace zor2d {
namespace {

constexpr int kListTitle = 414, kListColumn = 412, kNewName = 524, kDeleteScript = 525;
constexpr const char* kScriptEditor = "zsledit.exe";
constexpr const char* kNoDescription = "     ";
constexpr std::streamsize kFirstLineLimit = 98;

// The list starts from the row chosen last, while the program runs.
ListDialogState& list_state() {
  return session_context2d().parts.get<ListDialogState>();
}

// The chosen script's name (the row up to its carriage return); empty when
// the list was closed without a choice.
std::string choose_script() {
  std::vector<std::string> rows = ScriptList3D();
  std::vector<char*> pointers;
  for (std::string& r : rows) pointers.push_back(r.data());
  const int chosen =
      get_list2d(kListTitle, kListColumn, static_cast<int>(pointers.size()), pointers.data(), &list_state());
  if (chosen < 1 || chosen > static_cast<int>(rows.size())) return {};
  const std::string& row = rows[static_cast<size_t>(chosen - 1)];
  return row.substr(0, row.find('\r'));
}

int run_script(const std::string& path) {
  RegisterMacroHost();
  RegisterDlgFunc(GethWndGW());
  // The core's functions for scripts, when a library offers them.
  if (auto f = zor::shell::entry<void()>("RegisterZslFunctions")) f();
  return DoMacro(path.c_str());
}

// The script editor program with the path as one argument, or the
// built-in text editor when it cannot be started (and in a run without a
// person, whose UI driver answers only the system's own dialogs).
int edit_script(const std::string& path) {
  if (plat::ui::person_present() && RunProgram(0, kScriptEditor, "-3d", "-t", "zsl", path)) return 1;
  return TextEditorDialog(path.c_str());
}

int edit_by_name() {
  char name[256] = {};
  if (edit_params2d(1, kNewName, name) < 1) return 0;
  const std::string path = ScriptPath3D(name);
  return path.empty() ? 0 : edit_script(path);
}

int delete_scripts() {
  for (;;) {
    const std::string name = choose_script();
    if (name.empty()) return 0;
    const int answer = message_wait2d(kDeleteScript, name.c_str());
    if (answer < 0) return 0;
    if (answer == 1) DeleteFileByName(ScriptPath3D(name).c_str());
  }
}

}  // namespace

std::string ScriptFolder3D() { return ScriptFolderOf(plat::program_folder().string(), "ZSL3"); }

std::string ScriptPath3D(const std::string& name) {
  std::string plain = name;
  if (const size_t sep = plain.find_last_of("\\/"); sep != std::string::npos) plain.erase(0, sep + 1);
  if (const size_t dot = plain.find('.'); dot != std::string::npos) plain.erase(dot);
  if (plain.empty()) return {};
  return ScriptFolder3D() + plain + ".zsl";
}

std::string ScriptDescription3D(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char line[kFirstLineLimit + 1] = {};
  if (!in) return kNoDescription;
  in.getline(line, kFirstLineLimit);
  std::string first(line);
  while (!first.empty() && (first.back() == '\r' || first.back() == '\n')) first.pop_back();
  if (first.compare(0, 3, "REM") != 0) return kNoDescription;
  return first.substr(3);
}

std::vector<std::string> ScriptList3D() {
  std::vector<std::string> rows;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(ScriptFolder3D(), ec)) {
    if (e.path().extension() != ".zsl" || !e.is_regular_file(ec)) continue;
    std::string name = e.path().filename().string();
    name.erase(name.find('.'));
    rows.push_back(name + "\r " + ScriptDescription3D(e.path().string()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace zor2d

extern "C" int ScriptMenu3D(int sub_code) {
  using namespace zor2d;
  switch (sub_code) {
    case 1: {
      const std::string name = choose_script();
      return name.empty() ? 0 : run_script(ScriptPath3D(name));
    }
    case 2: return edit_by_name();
    case 3: {
      const std::string name = choose_script();
      return name.empty() ? 0 : edit_script(ScriptPath3D(name));
    }
    case 4: return delete_scripts();
    default: return 0;
  }
}
