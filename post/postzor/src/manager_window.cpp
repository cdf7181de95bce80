// The postprocessor manager's window: start-up, the dialog procedure, the
// script and group choices and their registry values, and the shut-down.
#include <algorithm>
#include <cstring>
#include <memory>

#include "manager.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "naming_rules.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "post/post.h"
#include "settings_key.h"
#include "utils/program_path.h"
#include "utils/program_runner.h"
#include "utils/typed_states.h"

namespace postzor {
namespace {

// The session's manager; ResetManager puts a fresh one in its place.
struct HeldManager {
  std::unique_ptr<Manager> manager;
};
// Returned by reference so that manager() can fill an empty holder and ResetManager can replace
// its content.
std::unique_ptr<Manager>& held_manager() { return utils::session_states().get<HeldManager>().manager; }

void add_string(HWND dialog, int id, const std::string& text) {
  SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Gives -1 when nothing is selected.
int selection(HWND dialog, int id) {
  const LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  return sel == CB_ERR ? -1 : static_cast<int>(sel);
}

// The control refuses a position outside its list, so the result also tells whether a stored
// position still exists; RestoreChoice relies on this.
bool select(HWND dialog, int id, int position) {
  return SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0) != CB_ERR;
}

// The pictures of the three check-mark buttons of the file list; a
// missing picture leaves its button as it is.
void show_button_pictures(HWND dialog) {
  const struct {
    int id;
    const char* picture;
  } buttons[] = {{kCheckAllButton, "SELECTALL"}, {kUncheckAllButton, "DESELECTALL"}, {kInvertButton, "INVERSEALL"}};
  for (const auto& b : buttons)
    if (HBITMAP picture = LoadBitmapA(plat::res::instance("postzor"), b.picture))
      if (auto old = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dialog, b.id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture))))
        DeleteObject(old);
}

// Takes each picture off its button before deleting it, so no button is left with a deleted
// bitmap.
void free_button_pictures(HWND dialog) {
  for (int id : {kCheckAllButton, kUncheckAllButton, kInvertButton})
    if (auto picture = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dialog, id, BM_SETIMAGE, IMAGE_BITMAP, 0))) DeleteObject(picture);
}

// The order matters. Groups hold indexes into the scanned scripts, so the folder is scanned before
// the groups are read, and FillGroupChoice needs both.
void init_manager_window(HWND dialog) {
  Manager& m = manager();
  show_button_pictures(dialog);
  m.dialog = dialog;
  SetProgressProc(OnPostProgress);
  SetOutMessProc(OnPostMessage);
  SetEditStrProc(OnPostEditString);
  ScanPostFolder(&m.catalog, PostFolderPath(m.program_file));
  // Paths and comments go into their boxes in the same order, because script_path_at looks up a
  // path by the position chosen in kScriptChoice.
  for (size_t i = 0; i < m.catalog.paths.size(); ++i) {
    add_string(dialog, kScriptPaths, m.catalog.paths[i]);
    add_string(dialog, kScriptChoice, m.catalog.comments[i]);
  }
  for (const char* rule : kRuleTexts) add_string(dialog, kRuleChoice, rule);
  select(dialog, kRuleChoice, 0);
  ReadGroupsIni(&m.catalog, GroupsIniPath());
  FillGroupChoice(dialog);
  m.pane.SetUp(dialog, kFileList, kRuleChoice, kAptFolderField, kProgramFolderField);
}

// The choices are read from the controls, so they are saved before EndDialog. A failed save gives
// a warning but does not keep the window open.
void shut_down(HWND dialog, int id) {
  Manager& m = manager();
  // A batch under way finishes its files first: a program is never left
  // half written (Stop ends it after the current file).
  WaitForBatch();
  // The pane's settings are written only if the choice was saved; one failure is enough for the
  // warning.
  const bool saved = SaveChoice(dialog) && m.pane.SavePaneSettings();
  free_button_pictures(dialog);
  if (!saved) MessageBoxA(dialog, "Unable to save settings in registry!", "Warning 001", MB_OK | MB_ICONWARNING);
  // The id becomes the result of PostManagerMain, and main accepts both ids that lead here as a
  // normal end.
  EndDialog(dialog, id);
}

// Returns true for the ids it knows, even when the notification code calls for no action.
bool on_command(HWND dialog, int id, int code) {
  Manager& m = manager();
  switch (id) {
    case IDCANCEL:
    case kExitButton: shut_down(dialog, id); return true;
    // Only clears the flag. The file being converted is finished, and ConvertOneFile turns down
    // the rows after it.
    case kStopButton: m.pane.SetBusy(false); return true;
    case kRunButton: StartBatch(); return true;
    case kRuleChoice:
      if (code == CBN_SELCHANGE) m.pane.ChangeRule(dialog, kRuleChoice);
      return true;
    case kAptFolderButton: m.pane.ChooseAptFolder(dialog, kAptFolderField, kProgramFolderField); return true;
    case kProgramFolderButton: {
      // The folder is compared before and after, so a dialog closed without a change leaves the
      // same-folder check box alone.
      const std::string before = m.pane.program_folder();
      m.pane.ChooseProgramFolder(dialog, kProgramFolderField, kAptFolderField);
      if (m.pane.program_folder() != before) {
        CheckDlgButton(dialog, kSameFolderCheck, BST_UNCHECKED);
        // CheckDlgButton sends no WM_COMMAND, so the handler for the check box is called directly.
        m.pane.ToggleSameFolder(dialog, kSameFolderCheck, kAptFolderField, kProgramFolderField);
      }
      return true;
    }
    case kCheckAllButton: m.pane.CheckAll(); return true;
    case kUncheckAllButton: m.pane.UncheckAll(); return true;
    case kInvertButton: m.pane.InvertChecks(); return true;
    case kSameFolderCheck: m.pane.ToggleSameFolder(dialog, kSameFolderCheck, kAptFolderField, kProgramFolderField); return true;
    case kEditScriptButton: {
      const int script = selection(dialog, kScriptChoice);
      const int group = selection(dialog, kGroupChoice);
      if (script >= 0 && group >= 0) EditScript(script, group);
      return true;
    }
    case kGroupChoice:
      if (code == CBN_SELCHANGE) FillScriptChoice(dialog);
      return true;
    case kGroupButton:
      // The groups change only while no batch reads the script choice.
      if (!m.pane.busy()) DialogBoxParamA(plat::res::instance("postzor"), "GROUPS_EDITOR", dialog, GroupEditorProc, 0);
      return true;
  }
  return false;
}

}  // namespace

// Creates the manager on first use. The reference is good until ResetManager replaces the object,
// so it must not be kept across that call.
Manager& manager() {
  std::unique_ptr<Manager>& held = held_manager();
  if (!held) held = std::make_unique<Manager>();
  return *held;
}

void ResetManager() {
  // The worker holds a reference to the old manager and must end before that is destroyed. The
  // test avoids creating a manager just to wait on it, since WaitForBatch calls manager().
  if (held_manager()) WaitForBatch();
  held_manager() = std::make_unique<Manager>();
}

// Text beyond 255 characters is cut. The zeroed buffer turns a failed load into an empty string.
std::string LoadResText(int n) {
  char buf[256] = {};
  LoadStringA(plat::res::instance("zorres"), static_cast<UINT>(n), buf, sizeof buf);
  return buf;
}

// The file name is appended directly, so the folder path has to end with a separator.
std::string GroupsIniPath() { return PostFolderPath(manager().program_file) + "groups.ini"; }

// Reads the "Editor" value of the settings key; a missing key, or a missing or empty value, gives
// notepad.exe.
std::string FallbackEditor() {
  HKEY key = nullptr;
  std::string editor = "notepad.exe";
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return editor;
  char buf[260] = {};
  // Registry text need not end with a zero. Holding back one byte of the zeroed buffer keeps the
  // string terminated.
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, "Editor", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS && buf[0])
    editor = buf;
  RegCloseKey(key);
  return editor;
}

// Entry 0 stands for all groups, so group g of the catalog sits at position g + 1. If the saved
// choice cannot be restored, entry 0 and its scripts are shown.
void FillGroupChoice(HWND dialog) {
  const ScriptCatalog& c = manager().catalog;
  SendDlgItemMessageA(dialog, kGroupChoice, CB_RESETCONTENT, 0, 0);
  add_string(dialog, kGroupChoice, kAllGroups);
  for (const auto& name : c.group_names) add_string(dialog, kGroupChoice, name);
  if (!RestoreChoice(dialog)) {
    select(dialog, kGroupChoice, 0);
    FillScriptChoice(dialog);
  }
}

// Fills the comment box and the path box in step, so one position means the same script in both.
void FillScriptChoice(HWND dialog) {
  const ScriptCatalog& c = manager().catalog;
  SendDlgItemMessageA(dialog, kScriptChoice, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageA(dialog, kScriptPaths, CB_RESETCONTENT, 0, 0);
  const int group = selection(dialog, kGroupChoice);
  const auto add = [&](int script) {
    add_string(dialog, kScriptChoice, c.comments[script]);
    add_string(dialog, kScriptPaths, c.paths[script]);
  };
  // Covers entry 0 and also -1, when no group is selected: both list every script.
  if (group <= 0) {
    for (int i = 0; i < static_cast<int>(c.paths.size()); ++i) add(i);
  } else if (group - 1 < static_cast<int>(c.groups.size())) {
    for (int script : c.groups[group - 1]) add(script);
  }
  // With an empty list nothing gets selected, and selection() then returns -1.
  select(dialog, kScriptChoice, 0);
}

// Returns false if either value cannot be read or no longer fits its list, and FillGroupChoice
// then falls back to all groups.
bool RestoreChoice(HWND dialog) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  int post = 0;
  // Must start at zero: SaveChoice writes CurGroup as a single byte, so reading it fills only the
  // lowest byte. A stored 3 is read as 3 because the other bytes are already 0.
  int group = 0;
  DWORD type = 0;
  DWORD post_size = sizeof post;
  DWORD group_size = sizeof group;
  const bool read = RegQueryValueExA(key, "CurPost", nullptr, &type, reinterpret_cast<BYTE*>(&post), &post_size) == ERROR_SUCCESS &&
                    RegQueryValueExA(key, "CurGroup", nullptr, &type, reinterpret_cast<BYTE*>(&group), &group_size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!read || !select(dialog, kGroupChoice, group)) return false;
  // The script list has to match the group before the stored position is applied to it. For entry
  // 0, start-up has already listed all the scripts.
  if (group != 0) FillScriptChoice(dialog);
  return select(dialog, kScriptChoice, post);
}

bool SaveChoice(HWND dialog) {
  // No selection (-1) is stored as position 0.
  const int group = std::max(0, selection(dialog, kGroupChoice));
  const int post = std::max(0, selection(dialog, kScriptChoice));
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const BYTE group_byte = static_cast<BYTE>(group);
  const bool ok = RegSetValueExA(key, "CurGroup", 0, REG_BINARY, &group_byte, 1) == ERROR_SUCCESS &&
                  RegSetValueExA(key, "CurPost", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&post), sizeof post) ==
                      ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Turns a position in the script choice into a catalog index. With group position 2 and script
// position 1 it asks for member 1 of group 1; at group position 0 the script position is already
// the index.
int EditScript(int script_position, int group_position) {
  const ScriptCatalog& c = manager().catalog;
  const int script = group_position < 1 ? script_position : c.member(group_position - 1, script_position);
  // Rejects positions without a script before they are used as an index.
  if (script < 0 || script >= static_cast<int>(c.paths.size())) return 0;
  const std::string path = plat::resolve_path(c.paths[script]).string();
  if (RunProgram(0, "zsledit.exe", "-t", "pss", path)) return 1;
  MessageBoxA(manager().dialog, "zsledit.exe не найден в текущей директории", "Ошибка", MB_OK | MB_ICONERROR);
  return 0;
}

INT_PTR ManagerDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: init_manager_window(dialog); return TRUE;
    case WM_COMMAND: return on_command(dialog, LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      // A check box ticked or cleared changes what Run can do.
      if (hdr && hdr->idFrom == kFileList && hdr->code == LVN_ITEMCHANGED) {
        manager().pane.UpdateRunButton();
        return TRUE;
      }
      if (hdr && hdr->idFrom == kFileList && hdr->code == NM_CUSTOMDRAW) {
        const LRESULT r = manager().pane.customDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lp));
        // A dialog procedure's return value only says that the message was handled. The drawing
        // answer has to go through DWLP_MSGRESULT, or the list would not ask for the row and cell
        // stages.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, r);
        return TRUE;
      }
      return FALSE;
    }
  }
  // Anything not dealt with above may be one of the worker's own messages.
  return HandleBatchMessage(dialog, msg, wp) ? TRUE : FALSE;
}

int PostManagerMain() {
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0};
  if (!InitCommonControlsEx(&icc)) MessageBoxA(nullptr, "0", "Error", MB_OK | MB_ICONWARNING);
  Manager& m = manager();
  // A path set beforehand is kept; the script folder and groups.ini are found from it.
  if (m.program_file.empty()) m.program_file = utils::exe_path();
  try {
    return static_cast<int>(
        DialogBoxParamA(plat::res::instance("postzor"), "POSTZOR", nullptr, ManagerDialogProc, 0));
  } catch (...) {
    // The run ends: a batch under way is stopped after its current file.
    m.pane.SetBusy(false);
    // The worker uses the manager and the window's thread, so it must have ended before the
    // exception travels on to main.
    WaitForBatch();
    throw;
  }
}

}  // namespace postzor
