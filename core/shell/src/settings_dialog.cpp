/*
 * Runs the modal settings dialog and its four tab pages: mouse bindings, display, folders and
 * modules. SettingsCommand takes one snapshot of the current settings from the registry and their
 * owning modules, copies it and opens the dialog, whose pages change only the working copy. A
 * page's leave function moves its fields into that copy, or returns 0 when a value is refused.
 * Only when the dialog ends with 1 does store write the copy back; it compares the two snapshots
 * to skip pen, marker, panel, module and cursor work where nothing changed.
 */
#include "shell/settings_dialog.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "model/gdi_layer.h"
#include "model/levels.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "platform/file_dialog.h"
#include "platform/ui_driver.h"
#include "registry_values.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "shell/context_help.h"
#include "shell/cursor_size.h"
#include "base/dialog_framework.h"
#include "shell/host_entry.h"
#include "base/messages.h"
#include "shell/redraw_thread.h"
#include "base/shell_state.h"
#include "shell/tab_dialogs.h"
#include "utils/dialog_fields.h"
#include "utils/registry.h"
#include "model/session.h"

namespace zor::shell {

// The entity popup binding the window entry compares (kept beside the
// window entry's other neighbour services, whose header clashes with the
// level table's).
void set_popup_binding(int code);

namespace {

constexpr int kTabControl = 3315;
constexpr int kTabTitles = 730;
constexpr int kTitle = 731;
constexpr int kBrowseTitle = 732;
constexpr int kModulesQuestion = 567;
constexpr int kPages = 4;

// Boxes of each binding group: Shift, Ctrl, left, middle, right.
constexpr int kBindingBoxes[4][5] = {
    {3204, 3205, 3201, 3202, 3203}, {3209, 3210, 3206, 3207, 3208}, {3214, 3215, 3211, 3212, 3213}, {3219, 3220, 3216, 3217, 3218}};
// Bits in the column order of kBindingBoxes, so one index serves both tables: Shift with the left
// button is 16 + 1 = 17, Ctrl with the middle button 8 + 2 = 10.
constexpr int kBoxBits[5] = {16, 8, 1, 2, 4};

constexpr int kMenuSize[] = {3310, 3311};
// In the radio lists the position is what gets stored, not the id: here 3325 stands for 1 and 3323
// for 2. Sorting the ids would change the saved values.
constexpr int kLineWidth[] = {3322, 3325, 3323, 3324};
constexpr int kMarkerSize[] = {3333, 3334, 3335};
constexpr int kScheme[] = {3326, 3327, 3328};
constexpr int kCursorSize[] = {3329, 3330, 3331, 3332};
constexpr int kLevels = 3369;
constexpr int kMinLevels = 1;
constexpr int kMaxLevels = 10000;

constexpr int kAptField = 3345, kAptBrowse = 3346, kNcField = 3347, kNcBrowse = 3348;
// The position is the bit number in the module mask. The ids are not in ascending order: bit 2
// belongs to 3422 and bit 3 to 3421.
constexpr int kModuleBoxes[7] = {3419, 3420, 3422, 3421, 3423, 3424, 3425};

// The copies the pages change; refreshed at every opening.
struct Values {
  MouseSettings mouse;
  int menu_size = 1, line_width = 0, marker_size = 0, scheme = 0, cursor_size = 0, levels = 16;
  std::string apt, nc;
  unsigned modules = 255;
};

// Kept in the session state, so the last page and the dialog's place outlive one opening, while
// both value sets are overwritten by SettingsCommand each time.
struct Settings {
  Values now;     // what the pages show and change
  Values before;  // what the owners hold
  TabPage pages[kPages] = {};
  int page = 0;   // the page shown last, for the process
  DialogPlace place;
};

Settings& S() { return zor::model::session().state<Settings>(); }

Values read_values() {
  Values v;
  v.mouse.rotate = read_registry_int(nullptr, "CTLROT").value_or(v.mouse.rotate);
  v.mouse.move = read_registry_int(nullptr, "CTLMOV").value_or(v.mouse.move);
  v.mouse.zoom = read_registry_int(nullptr, "CTLSCL").value_or(v.mouse.zoom);
  v.mouse.popup = read_registry_int(nullptr, "CTLPOPMENU").value_or(v.mouse.popup);
  // Folds whatever is stored into the two sizes the radio group can show: 2 and above become 2,
  // the rest and a missing value become 1.
  v.menu_size = read_registry_int("\\Menu", "MenuSize").value_or(1) >= 2 ? 2 : 1;
  v.line_width = GksGetPenWidth();
  v.marker_size = GetMrkSize();
  v.scheme = read_registry_int("\\GKS", "ColorScheme").value_or(0);
  v.cursor_size = GetCursorSize();
  v.levels = GetDefLevelsNumber();
  char buf[kPathSize] = "";
  ZorGetDirectory(0, sizeof buf, buf);
  v.apt = buf;
  // Emptied again so that the first folder cannot turn up as the second if the call leaves the
  // buffer untouched.
  buf[0] = '\0';
  ZorGetDirectory(1, sizeof buf, buf);
  v.nc = buf;
  v.modules = ReadModuleMask();
  return v;
}

// The group order rotate, move, zoom, popup is the row order of kBindingBoxes, and sctl_leave
// fills its structure in the same order. The group must be 0 to 3.
int* binding(Values& v, int group) {
  int* all[4] = {&v.mouse.rotate, &v.mouse.move, &v.mouse.zoom, &v.mouse.popup};
  return all[group];
}

// ---- Mouse bindings page ----

void show_binding(HWND page, int group, int code) {
  for (int b = 0; b < 5; ++b) CheckDlgButton(page, kBindingBoxes[group][b], (code & kBoxBits[b]) ? 1 : 0);
}

// The inverse of show_binding: with Ctrl and the right button ticked it returns 8 + 4 = 12.
int read_binding(HWND page, int group) {
  int code = 0;
  for (int b = 0; b < 5; ++b)
    if (IsDlgButtonChecked(page, kBindingBoxes[group][b])) code |= kBoxBits[b];
  return code;
}

INT_PTR sctl_proc(HWND page, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (int g = 0; g < 4; ++g) show_binding(page, g, *binding(S().now, g));
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
  for (int g = 0; g < 4; ++g)
    for (int b = 0; b < 5; ++b)
      if (LOWORD(wp) == kBindingBoxes[g][b]) {
        // The box has already toggled when the click arrives, so the whole group is read back,
        // corrected and shown again. The working copy is left alone until sctl_leave.
        show_binding(page, g, keep_binding_valid(read_binding(page, g), b));
        return TRUE;
      }
  return FALSE;
}

// The bindings are checked as a set, on a local copy, so a refused page leaves the working copy as
// it was. What is stored is the copy as accept_bindings adjusted it.
int sctl_leave(HWND page) {
  MouseSettings m{read_binding(page, 0), read_binding(page, 1), read_binding(page, 2), read_binding(page, 3)};
  if (!accept_bindings(&m)) return 0;
  S().now.mouse = m;
  return 1;
}

// ---- Display page ----

struct RadioGroup {
  // Ties a list of buttons to the member of Values it edits, so that view_proc can fill and read
  // every group with one loop.
  const int* ids;
  int n;
  int Values::*value;
  int offset;  // value of the first button
};

// Menu sizes count from 1, hence the offset: its second button has index 1 and stores 2. The other
// groups store the index itself.
const RadioGroup kRadioGroups[] = {
    {kMenuSize, 2, &Values::menu_size, 1},     {kLineWidth, 4, &Values::line_width, 0}, {kMarkerSize, 3, &Values::marker_size, 0},
    {kScheme, 3, &Values::scheme, 0},          {kCursorSize, 4, &Values::cursor_size, 0},
};

INT_PTR view_proc(HWND page, UINT msg, WPARAM wp, LPARAM) {
  Values& v = S().now;
  if (msg == WM_INITDIALOG) {
    // A value outside the group ticks the nearest end button, such as the third for a scheme of 7,
    // but the working copy keeps the 7 until a button is clicked.
    for (const auto& g : kRadioGroups) CheckRadioGroup(page, g.ids, g.n, std::clamp(v.*g.value - g.offset, 0, g.n - 1));
    SetDlgItemIntText(page, kLevels, v.levels);
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
  // A click on a radio button stores its value at once.
  for (const auto& g : kRadioGroups) {
    int index = 0;
    if (SetRadioGroupValue(page, LOWORD(wp), g.ids, g.n, &index)) {
      v.*g.value = index + g.offset;
      return TRUE;
    }
  }
  return FALSE;
}

// The level count is the only display value taken on leaving, as the radios store themselves on
// each click. A number outside 1 to 10000 returns 0 and keeps the old count.
int view_leave(HWND page) {
  int n = 0;
  if (!GetDlgItemIntRange(page, kLevels, &n, kMinLevels, kMaxLevels)) return 0;
  S().now.levels = n;
  return 1;
}

// ---- Folders page ----

std::string field(HWND page, int id) {
  char buf[kPathSize] = "";
  GetDlgItemTextA(page, id, buf, sizeof buf);
  return buf;
}

// The folder browser: the person's choice of a folder, or nothing.
void browse(HWND page, int id) {
  std::string title = get_message(kBrowseTitle);
  if (title.empty()) title = "Select dir";
  // Stays without a value when the browser is cancelled; the field and the working copy are then
  // left unchanged.
  std::optional<std::string> chosen;
  if (plat::ui::person_answers()) {
    // A person chooses in the folder browser.
    char folder[kPathSize] = "";
    if (BrowseForFolderA(page, title.c_str(), field(page, id).c_str(), folder, sizeof folder)) chosen = folder;
  } else {
    chosen = plat::ui::take_file(title, false);
  }
  if (chosen) {
    // Cut to what field() can read back, so that the edit field and the working copy hold the same
    // text.
    std::string path = chosen->substr(0, kPathSize - 1);
    SetDlgItemTextA(page, id, path.c_str());
    (id == kAptField ? S().now.apt : S().now.nc) = path;
  }
}

INT_PTR dirs_proc(HWND page, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemTextA(page, kAptField, S().now.apt.c_str());
    SetDlgItemTextA(page, kNcField, S().now.nc.c_str());
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == kAptBrowse || LOWORD(wp) == kNcBrowse)) {
    browse(page, LOWORD(wp) == kAptBrowse ? kAptField : kNcField);
    return TRUE;
  }
  return FALSE;
}

// Reads both fields again because text typed by hand reaches the working copy nowhere else. An
// empty folder is accepted too.
int dirs_leave(HWND page) {
  S().now.apt = field(page, kAptField);
  S().now.nc = field(page, kNcField);
  return 1;
}

// ---- Modules page ----

INT_PTR modules_proc(HWND page, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (int bit = 0; bit < 7; ++bit) CheckDlgButton(page, kModuleBoxes[bit], (S().now.modules >> bit) & 1u);
    return TRUE;
  }
  return FALSE;
}

int modules_leave(HWND page) {
  // Only bits 0 to 6 have boxes; higher bits keep the value ReadModuleMask gave. From 255,
  // clearing the third box gives 251, with bit 7 still set.
  unsigned& m = S().now.modules;
  for (int bit = 0; bit < 7; ++bit) {
    if (IsDlgButtonChecked(page, kModuleBoxes[bit]))
      m |= 1u << bit;
    else
      m &= ~(1u << bit);
  }
  return 1;
}

HWND create_sctl(HWND d) { return ZorCreateDialog(GetResInstance(), "TAB_SET_SCTL", d, sctl_proc); }
HWND create_view(HWND d) { return ZorCreateDialog(GetResInstance(), "TAB_SET_VIEW", d, view_proc); }
HWND create_dirs(HWND d) { return ZorCreateDialog(GetResInstance(), "TAB_SET_DIRS", d, dirs_proc); }
HWND create_modules(HWND d) { return ZorCreateDialog(GetResInstance(), "TAB_SET_MODULS", d, modules_proc); }

// ---- The tabbed dialog ----

INT_PTR settings_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Settings& s = S();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      s.place.restore(dlg);
      SetWindowTextA(dlg, get_message(kTitle));
      // The page windows start as null and are made through the create functions, so the array
      // must be complete before InitTabDlg gets it.
      s.pages[0] = {nullptr, create_sctl, sctl_leave};
      s.pages[1] = {nullptr, create_view, view_leave};
      s.pages[2] = {nullptr, create_dirs, dirs_leave};
      s.pages[3] = {nullptr, create_modules, modules_leave};
      InitTabDlg(dlg, s.pages, kPages, s.page, kTabTitles, kTabControl);
      return TRUE;
    case WM_DESTROY:
      DestroyTabWnds(s.pages, kPages);
      s.place.keep(dlg);
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lp);
      if (n && n->idFrom == kTabControl) {
        // A dialog procedure hands back the result of a notification through DWLP_MSGRESULT; its
        // own TRUE only says that the message was handled.
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TabOnNotify(dlg, n, s.pages, &s.page));
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] {
            // OK asks only the page now shown. A page that has no window or no leave function
            // counts as accepted.
            TabPage& p = s.pages[s.page];
            return !p.leave || !p.window || p.leave(p.window);
          }))
        return TRUE;
      break;
  }
  return FALSE;
}

// Pens are freed and made again under the display lock.
template <class Change>
void remake_pens(Change change) {
  // The change runs between freeing and making, so the new pens pick up the new width or scheme.
  // It must return normally, since LeaveDisplay comes only after it.
  EnterDisplay();
  gks_free_pens();
  change();
  gks_init_pens();
  LeaveDisplay();
}

// Writes the confirmed copies back to their owners, in the order the
// owners depend on each other.
void store(const Values& v, const Values& old) {
  ZorSetDirectory(0, v.apt.c_str());
  ZorSetDirectory(1, v.nc.c_str());
  SetDefLevelsNumber(v.levels);
  // Levels are only ever added here: with a highest level of 16, a count of 20 calls AddLevel,
  // while a count of 10 changes just the default.
  if (v.levels > GetMaxLevel()) AddLevel(v.levels, 0, nullptr);
  write_registry_int(nullptr, "CTLROT", v.mouse.rotate);
  write_registry_int(nullptr, "CTLMOV", v.mouse.move);
  write_registry_int(nullptr, "CTLSCL", v.mouse.zoom);
  write_registry_int(nullptr, "CTLPOPMENU", v.mouse.popup);
  // Follows the four registry writes, so that the bindings read back are the new ones.
  ReadMouseBindings();
  set_popup_binding(v.mouse.popup);
  if (v.line_width != old.line_width) remake_pens([&] { gks_set_pen_width(v.line_width); });
  if (v.marker_size != old.marker_size) gks_set_marker_size(v.marker_size);
  if (v.menu_size != old.menu_size) {
    write_registry_int("\\Menu", "MenuSize", v.menu_size);
    if (HWND main = GethWnd()) PostMessageA(main, kMsgPanels, 2, 0);
  }
  if (v.scheme != old.scheme) remake_pens([&] { gks_set_color_scheme(v.scheme); });
  // The question comes up only for a changed mask, and any answer but 1 leaves the stored mask
  // alone.
  if (v.modules != old.modules && zor_message_wait(kModulesQuestion) == 1)
    write_registry_int("\\Sys", "Moduls", static_cast<int>(v.modules));
  if (v.cursor_size != old.cursor_size) SetCursorSize(v.cursor_size);
  const bool look = v.line_width != old.line_width || v.marker_size != old.marker_size || v.scheme != old.scheme;
  if (look)
    if (HWND main = GethWnd()) {
      int w = 0, h = 0;
      GetMainClientSize(&w, &h);
      // The unchanged client size is sent as a size message to make the main window lay itself out
      // again with the new look.
      SendMessageA(main, WM_SIZE, 0, MAKELPARAM(static_cast<unsigned>(w), static_cast<unsigned>(h)));
      InvalidateRect(main, nullptr, TRUE);
    }
}

}  // namespace

// The left-button bit is removed from the popup binding before the four are compared pairwise, so
// a rotate of 18 and a popup of 19 clash: 19 becomes 18. The caller's structure keeps that change
// even when the result is false.
bool accept_bindings(MouseSettings* m) {
  m->popup &= ~1;
  const int b[4] = {m->rotate, m->move, m->zoom, m->popup};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (b[i] == b[j]) return false;
  return true;
}

// A binding needs a modifier or the middle button, and at least one mouse button. The replacement
// avoids the box just cleared: unticking Shift in 17 leaves 1 and gives Ctrl, 9; unticking left in
// 17 leaves 16 and gives the middle button, 18.
int keep_binding_valid(int code, int clicked_box) {
  if (!(code & (16 | 8 | 2))) code |= clicked_box == 0 ? 8 : 16;
  if (!(code & (1 | 2 | 4))) code |= clicked_box == 2 ? 2 : 1;
  return code;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int SettingsCommand(int) {
  Settings& s = S();
  s.before = read_values();
  // Both copies start out equal, so each difference store finds was made in the dialog. On any
  // result but 1 the working copy is simply dropped.
  s.now = s.before;
  if (ZorDialogBox(GetResInstance(), "SETTINGS", GethWndGW(), settings_proc) != 1) return 0;
  store(s.now, s.before);
  return 1;
}

}  // extern "C"
