// The DATABASE dialog: which cutter database is current, and new, copied
// and deleted database files.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "platform/dialog.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "base/shell_state.h"
#include "utils/file_utils.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kList = 1439, kNew = 1176, kCopy = 1177, kDelete = 1178;

// working is the name picked in the dialog, without folder or extension; it becomes the current
// database only when ChooseCutterDatabase sees OK.
struct DatabaseDialog {
  std::string working;
  zor::shell::DialogPlace place;
};

DatabaseDialog& G() {
  return session_context2d().parts.get<DatabaseDialog>();
}

// The empty name is turned away first, and the error code keeps the file check from throwing, so a
// failed check counts as no database.
bool database_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(CutterDatabaseFile(name), ec);
}

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for negative values other than EOF, which a plain char
  // can give for letters beyond ASCII.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Names of the database files, in the order the folder search gives them.
std::vector<std::string> database_names() {
  std::vector<std::string> names;
  const std::string pattern = (CutterDatabaseFolder() / "*.dbc").string();
  char found[256] = {};
  while (FindFileNext(pattern.c_str(), found, sizeof found)) {
    std::string n = found;
    // Cut at the first dot, so "MILL.OLD.dbc" is listed as "MILL".
    names.push_back(n.substr(0, n.find('.')));
  }
  FindFileClose();
  return names;
}

// Settles on the working name if its file exists, else on CUTTER, else on the first file found.
// With no files at all the name stays CUTTER.
void fill_list(HWND dlg) {
  DatabaseDialog& g = G();
  if (!database_exists(g.working)) g.working = "CUTTER";
  SendDlgItemMessageA(dlg, kList, CB_RESETCONTENT, 0, 0);
  const auto names = database_names();
  for (const auto& n : names) SendDlgItemMessageA(dlg, kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  if (!database_exists(g.working) && !names.empty()) g.working = names.front();
  g.working = upper(g.working);
  SetDlgItemTextA(dlg, kList, g.working.c_str());
  // Names match without regard to letter case, as the files do.
  for (size_t i = 0; i < names.size(); ++i)
    if (upper(names[i]) == g.working) SendDlgItemMessageA(dlg, kList, CB_SETCURSEL, i, 0);
}

void read_selection(HWND dlg) {
  char text[257] = {};
  const LRESULT sel = SendDlgItemMessageA(dlg, kList, CB_GETCURSEL, 0, 0);
  if (sel != CB_ERR)
    SendDlgItemMessageA(dlg, kList, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
  else
    GetDlgItemTextA(dlg, kList, text, sizeof text);
  G().working = text;
}

// The new name typed by the user; false when cancelled.
bool ask_name(std::string* target) {
  char name[256] = {};
  if (edit_params2d(0, kNewDatabaseName, name) != 1 || !*name) return false;
  *target = name;
  return true;
}

// Asks only when the file exists; a new name passes at once.
bool may_replace(const std::string& name) {
  return !database_exists(name) || get_alternative2d(kAskReplace, 0, 1, 1) == 1;
}

void new_database() {
  std::string target;
  if (ask_name(&target) && may_replace(target)) CreateCutterDatabase(target.c_str());
}

// The check for copying onto itself compares the files and not the spellings, so it also catches a
// target typed in another letter case where the file system ignores case. It comes before the
// question about replacing, which would make no sense for the source itself.
void copy_database() {
  const auto source = CutterDatabaseFile(G().working);
  std::string target;
  if (!ask_name(&target)) return;
  const auto destination = CutterDatabaseFile(target);
  std::error_code ec;
  // Copying a file onto itself would empty it before reading it.
  if (std::filesystem::exists(destination, ec) && std::filesystem::equivalent(source, destination, ec)) {
    error_message2d(kCopyOntoItself, target.c_str());
    return;
  }
  if (may_replace(target)) CopyFileOver(destination.string().c_str(), source.string().c_str());
}

void delete_database() {
  if (get_alternative2d(kAskReplace, 0, 1, 1) != 1) return;
  const auto source = CutterDatabaseFile(G().working);
  // The database is moved here rather than erased, and the extension keeps it out of the "*.dbc"
  // list.
  const auto deleted = CutterDatabaseFolder() / "deleted.dbk";
  std::error_code ec;
  // Without a source nothing is renamed, and the earlier deleted.dbk survives.
  if (!std::filesystem::is_regular_file(source, ec)) return;
  // rename replaces an earlier deleted database in one step.
  std::filesystem::rename(source, deleted, ec);
}

INT_PTR database_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      G().place.restore(dlg);
      fill_list(dlg);
      return TRUE;
    case WM_DESTROY: G().place.keep(dlg); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        // The selection is read first because copying and deleting work on G().working; fill_list
        // then replaces that name if its file has gone, for instance after kDelete.
        case kNew: read_selection(dlg); new_database(); fill_list(dlg); return TRUE;
        case kCopy: read_selection(dlg); copy_database(); fill_list(dlg); return TRUE;
        case kDelete: read_selection(dlg); delete_database(); fill_list(dlg); return TRUE;
        case IDOK: read_selection(dlg); EndDialog(dlg, 1); return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Cancel leaves the current database name as it was, but files created, copied or deleted
// meanwhile stay so: those buttons act on the disk at once.
int ChooseCutterDatabase() {
  G().working = CutterDatabaseName();
  const INT_PTR r = ZorDialogBox(GetResInstance2D(), "DATABASE", GethWndGW(), database_proc);
  if (r != 1) return 0;
  SetCutterDatabaseName(G().working);
  return 1;
}

}  // namespace zor2d
