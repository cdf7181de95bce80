// Message boxes, the file dialog and the typed-text prompt a person
// answers on the screen: dialogs laid out in code, run modally.
#include "screen_dialogs.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "control_screen.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/owner_draw.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "platform/window_input.h"
#include "screen_frames.h"
#include "window_impl.h"

namespace plat::screen {
namespace {

namespace fs = std::filesystem;
using res::ControlKind;

// A dialog template laid out in pixels (converted to dialog units).
struct Builder {
  res::DialogTemplate t;
  // Initialised before the constructor body runs, so dx and dy already have their divisors when
  // the template size is computed.
  SIZE units = gdi::dialog_font_units();
  // Rounds up so that a size does not lose its last fraction of a unit: with units.cx at 7, 80
  // pixels give (320 + 6) / 7 = 46 units, where plain division would give 45.
  int dx(int px) const { return (px * 4 + units.cx - 1) / units.cx; }
  int dy(int px) const { return (px * 8 + units.cy - 1) / units.cy; }
  Builder(const std::string& caption, int width, int height) {
    t.name = "#SCREEN";
    t.caption = caption;
    t.width = dx(width);
    t.height = dy(height);
  }
  void add(ControlKind kind, int id, const std::string& text, int x, int y, int w, int h, DWORD style = 0) {
    res::ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.style = style;
    // The position rounds down while the size rounds up. The last two members carry the width and
    // height, not the right and bottom edges.
    c.box = RECT{x * 4 / units.cx, y * 8 / units.cy, dx(w), dy(h)};
    // Check boxes, radios and group boxes are all windows of the button class; a kind without a
    // case here becomes a static.
    switch (kind) {
      case ControlKind::Button:
      case ControlKind::DefButton:
      case ControlKind::Check:
      case ControlKind::Radio:
      case ControlKind::Group: c.class_name = WC_BUTTON; break;
      case ControlKind::Edit: c.class_name = WC_EDIT; break;
      case ControlKind::List: c.class_name = WC_LISTBOX; break;
      case ControlKind::Combo: c.class_name = WC_COMBOBOX; break;
      default: c.class_name = WC_STATIC; break;
    }
    t.controls.push_back(std::move(c));
  }
};

// Runs a dialog modally with its owner disabled, as DialogBox does.
INT_PTR run_modal(const res::DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init) {
  // EnableWindow tells whether the window was disabled before, so this is true only for an owner
  // that this very call disabled. An owner that was already disabled, as under nested dialogs,
  // stays disabled at the end.
  const bool owner_was_enabled = owner && !EnableWindow(owner, FALSE);
  HWND dlg = win::create_dialog_from(t, nullptr, owner, proc, init, true);
  // Stands when the dialog cannot be created, so callers see a failure as a cancel.
  INT_PTR result = IDCANCEL;
  if (dlg) {
    win::run_person_modal(dlg);
    // The result is kept in the window itself and has to be read before DestroyWindow.
    win::with(dlg, [&](win::Window& w) { result = w.result; });
    if (IsWindow(dlg)) DestroyWindow(dlg);
  }
  if (owner && owner_was_enabled) EnableWindow(owner, TRUE);
  return result;
}

// Centres a dialog over its owner (the desktop when it has none).
void centre(HWND dlg) {
  // The screen rectangle stays in use when there is neither an owner nor a main window.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND owner = GetWindow(dlg, GW_OWNER);
  if (owner) GetWindowRect(owner, &area);
  else if (HWND main = desktop_main()) GetWindowRect(main, &area);
  RECT r{};
  GetWindowRect(dlg, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Half of the spare space goes on each side: over an area from 100 to 900 a dialog 300 wide
  // starts at 100 + (800 - 300) / 2 = 350. The zero size is ignored because of SWP_NOSIZE.
  SetWindowPos(dlg, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

// ---- Message boxes ---------------------------------------------------------------------

constexpr int kIcon = 0x7F01;
constexpr int kText = 0x7F02;

// Lives on the stack of person_message_box. box_proc reaches it through the pointer in DWLP_USER,
// which holds good because run_modal returns only after the dialog has ended.
struct BoxState {
  UINT type;
  std::vector<int> buttons;
};

// Gives both the button captions and the answer written to the UI record; an id outside the list
// shows as a question mark.
const char* button_text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Отмена";
    case IDABORT: return "Прервать";
    case IDRETRY: return "Повтор";
    case IDIGNORE: return "Пропустить";
    case IDYES: return "Да";
    case IDNO: return "Нет";
  }
  return "?";
}

// The icon is a value in one four-bit field of the type, not a set of flags, so the field is
// masked out and compared whole.
HICON icon_of(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return LoadIconA(nullptr, IDI_HAND);
    case MB_ICONEXCLAMATION: return LoadIconA(nullptr, IDI_EXCLAMATION);
    case MB_ICONQUESTION: return LoadIconA(nullptr, IDI_QUESTION);
    case MB_ICONINFORMATION: return LoadIconA(nullptr, IDI_ASTERISK);
    default: return nullptr;
  }
}

INT_PTR box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer; the drawing and command branches rely on that
  // having happened.
  auto* s = reinterpret_cast<BoxState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      // The local was loaded before the pointer was stored, so it is set again here.
      s = reinterpret_cast<BoxState*>(lp);
      centre(dlg);
      // The third-button bit is tested first. An index beyond the last button is cut back below:
      // an OK box asked for its second button gets min(1, 0) = 0. The list must hold at least one
      // button, since size() - 1 would wrap on an empty one.
      const size_t def = (s->type & MB_DEFBUTTON3) ? 2 : (s->type & MB_DEFBUTTON2) ? 1 : 0;
      SetFocus(GetDlgItem(dlg, s->buttons[std::min(def, s->buttons.size() - 1)]));
      // FALSE tells the dialog code that the focus has already been set; TRUE would let it choose
      // a control and undo the choice above.
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (d && d->CtlID == static_cast<UINT>(kIcon)) DrawIcon(d->hDC, d->rcItem.left, d->rcItem.top, icon_of(s->type));
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // Esc arrives as IDCANCEL even when no such button exists, so an id ends the box only if it
      // was offered. A Yes/No box therefore ignores Esc.
      const bool offered = std::find(s->buttons.begin(), s->buttons.end(), id) != s->buttons.end();
      if (offered) EndDialog(dlg, id);
      else if (id == IDCANCEL && s->buttons.size() == 1) EndDialog(dlg, s->buttons.front());  // Esc closes an OK box
      return TRUE;
    }
    default: return FALSE;
  }
}

}  // namespace

// Measures the text first, derives the box size from it, then lays out icon, text and a centred
// button row and blocks until the person answers. Null text or caption is treated as empty.
int person_message_box(HWND owner, const char* text, const char* caption, UINT type) {
  BoxState state{type, ui::offered_buttons(type)};
  const std::string body = text ? text : "";
  // The text's size at most 420 pixels wide.
  HDC dc = GetDC(nullptr);
  // The measurement depends on the selected font, so the font must be in place before DrawTextA
  // computes the wrapped size into tr.
  SelectObject(dc, win::screen_ctl::control_font());
  RECT tr{0, 0, 420, 0};
  DrawTextA(dc, body.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ReleaseDC(nullptr, dc);
  const bool icon = (type & 0xF0) != 0;
  const int bw = 80, bh = 24, gap = 8, pad = 16;
  // There is one gap fewer than there are buttons: two take 2 * 88 - 8 = 168 pixels.
  const int buttons_w = static_cast<int>(state.buttons.size()) * (bw + gap) - gap;
  const int text_left = pad + (icon ? 44 : 0);
  // The widest need wins, with a floor of 220. With an icon, text 200 wide and two buttons, the
  // text needs 60 + 200 + 16 = 276 and the buttons 168 + 32 = 200, so the box is 276 wide.
  const int width = std::max({text_left + static_cast<int>(tr.right) + pad, buttons_w + 2 * pad, 220});
  // An icon keeps the body at least 32 high, so one line of text does not pull the buttons up over
  // it.
  const int body_h = std::max(static_cast<int>(tr.bottom), icon ? 32 : 0);
  const int height = pad + body_h + pad + bh + 12;
  Builder b(caption ? caption : "", width, height);
  if (icon) b.add(ControlKind::Static, kIcon, "", pad, pad, 32, 32, SS_OWNERDRAW);
  // Text shorter than the icon is centred beside it: a height of 15 in a body of 32 moves it down
  // by 8. The few extra pixels of size leave slack around the measured text.
  b.add(ControlKind::Static, kText, body, text_left, pad + std::max(0, (body_h - static_cast<int>(tr.bottom)) / 2), tr.right + 4, tr.bottom + 2, 0x80);
  // In the 276-pixel example the row starts at (276 - 168) / 2 = 54 and the second button at 142.
  int x = (width - buttons_w) / 2;
  for (size_t i = 0; i < state.buttons.size(); ++i, x += bw + gap)
    b.add(i == 0 ? ControlKind::DefButton : ControlKind::Button, state.buttons[i], button_text(state.buttons[i]), x, pad + body_h + pad, bw, bh);
  const auto answer = static_cast<int>(run_modal(b.t, owner, box_proc, reinterpret_cast<LPARAM>(&state)));
  ui::record({ui::ShownKind::MessageBox, caption ? caption : "", body, std::string("person: ") + button_text(answer)});
  return answer;
}

// ---- The typed-text prompt --------------------------------------------------------------

namespace {

constexpr int kPromptEdit = 0x7F10;

// Filled only on OK, so the caller must look at the dialog result before using the text.
struct PromptState {
  std::string text;
};

INT_PTR prompt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<PromptState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      centre(dlg);
      // TRUE leaves the first focus to the dialog code, unlike the other two procedures, which set
      // it themselves.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        // Bounds the answer at 4095 bytes plus the terminator; longer input is cut.
        char buf[4096] = {};
        GetDlgItemTextA(dlg, kPromptEdit, buf, sizeof buf);
        s->text = buf;
        EndDialog(dlg, IDOK);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// An empty answer confirmed with OK comes back as an empty string, which callers can tell from the
// nullopt of a cancel.
std::optional<std::string> person_text(std::string_view prompt) {
  PromptState state;
  Builder b("Ввод", 360, 104);
  b.add(ControlKind::Static, 0xFFFF, std::string(prompt), 12, 10, 336, 18, 0x80);
  b.add(ControlKind::Edit, kPromptEdit, "", 12, 32, 336, 22);
  b.add(ControlKind::DefButton, IDOK, "OK", 184, 66, 80, 24);
  b.add(ControlKind::Button, IDCANCEL, "Отмена", 268, 66, 80, 24);
  if (run_modal(b.t, desktop_main(), prompt_proc, reinterpret_cast<LPARAM>(&state)) != IDOK) return std::nullopt;
  return state.text;
}

// ---- The file dialog -------------------------------------------------------------------------

namespace {

constexpr int kFolderText = 0x7F20;
constexpr int kFileList = 0x7F21;
constexpr int kNameEdit = 0x7F22;
constexpr int kTypeCombo = 0x7F23;

// Shared by the whole file dialog: person_file_dialog fills it, the helpers change folder, filter
// and entries while the dialog runs, and chosen is set just before the dialog ends with IDOK.
struct FileState {
  bool save = false;
  bool folder_mode = false;
  DWORD flags = 0;
  std::string default_ext;
  fs::path folder;
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  // Zero-based index into filters; it stays 0 when there are none, and fill_list then does not use
  // it.
  int filter = 0;
  std::vector<std::string> entries;  // shown in the list: folders as "[name]"
  std::optional<std::string> chosen;
};

// Tries the patterns between semicolons one by one, without regard to case. For "*.bmp; *.jpg" and
// the name A.JPG, the first piece fails and the second, its leading space removed, matches. An
// empty pattern list matches nothing.
bool matches(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // "*.*" has to accept names without a dot too, which fnmatch would refuse.
    if (p == "*.*" || p == "*") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Rebuilds entries and the list box from the current folder. An unreadable folder ends the loop
// through ec and simply shows no contents.
void fill_list(HWND dlg, FileState& s) {
  s.entries.clear();
  std::vector<std::string> folders, files;
  std::error_code ec;
  for (fs::directory_iterator it(s.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names beginning with a dot are left out, folders as well as files.
    if (name.empty() || name[0] == '.') continue;
    // A separate error code, so that one entry that cannot be examined does not end the whole
    // listing through ec.
    std::error_code e2;
    if (it->is_directory(e2)) folders.push_back(name);
    else if (!s.folder_mode && (s.filters.empty() || matches(name, s.filters[static_cast<size_t>(s.filter)].second))) files.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  // The root has no way up, so it gets no parent entry.
  if (s.folder.has_parent_path() && s.folder != s.folder.root_path()) s.entries.push_back("[..]");
  for (auto& f : folders) s.entries.push_back("[" + f + "]");
  for (auto& f : files) s.entries.push_back(f);
  SendDlgItemMessageA(dlg, kFileList, LB_RESETCONTENT, 0, 0);
  // file_proc uses the selected row directly as an index into entries, so the list box must keep
  // exactly this order.
  for (const auto& e : s.entries) SendDlgItemMessageA(dlg, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  SetDlgItemTextA(dlg, kFolderText, s.folder.string().c_str());
}

// Enters a folder of the list or by name; true when it was one.
bool enter(HWND dlg, FileState& s, const std::string& name) {
  fs::path next = name == ".." ? s.folder.parent_path() : fs::path(name).is_absolute() ? fs::path(name) : s.folder / name;
  std::error_code ec;
  // On failure the folder, list and name field are all left as they were, so accept can go on to
  // treat the name as a file.
  if (!fs::is_directory(next, ec)) return false;
  s.folder = fs::weakly_canonical(next, ec);
  fill_list(dlg, s);
  // The entered name must not stay behind: the next OK would try it again inside the new folder.
  // In folder mode an empty name makes that OK choose the folder just entered.
  SetDlgItemTextA(dlg, kNameEdit, "");
  return true;
}

// Handles OK and a double click on a file. It either ends the dialog with chosen set or returns
// with the dialog still open, which happens after entering a folder, on an empty file name, or
// when a check below stops it.
void accept(HWND dlg, FileState& s) {
  char buf[1024] = {};
  GetDlgItemTextA(dlg, kNameEdit, buf, sizeof buf);
  std::string name = buf;
  if (s.folder_mode) {
    if (!name.empty() && enter(dlg, s, name)) return;
    s.chosen = s.folder.string();
    EndDialog(dlg, IDOK);
    return;
  }
  if (name.empty()) return;
  if (enter(dlg, s, name)) return;
  fs::path path = fs::path(plat::to_posix_separators(name)).is_absolute() ? fs::path(plat::to_posix_separators(name)) : s.folder / name;
  // Added before the existence checks so that they look at the final path: with "txt" as default,
  // "report" becomes "report.txt", while "report.dat" is kept.
  if (!s.default_ext.empty() && !path.has_extension()) path += "." + s.default_ext;
  std::error_code ec;
  const bool exists = fs::exists(path, ec);
  if (!s.save && (s.flags & OFN_FILEMUSTEXIST) && !exists) {
    // The file dialog is the owner here, so run_modal disables it while the message is up and
    // enables it afterwards.
    person_message_box(dlg, (path.filename().string() + "\nФайл не найден.").c_str(), "Открыть", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (s.save && exists && (s.flags & OFN_OVERWRITEPROMPT) &&
      person_message_box(dlg, (path.filename().string() + " уже существует.\nЗаменить его?").c_str(), "Сохранить как",
                         MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  s.chosen = path.string();
  EndDialog(dlg, IDOK);
}

INT_PTR file_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<FileState*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      s = reinterpret_cast<FileState*>(lp);
      centre(dlg);
      for (const auto& f : s->filters) SendDlgItemMessageA(dlg, kTypeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
      SendDlgItemMessageA(dlg, kTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(s->filter), 0);
      fill_list(dlg, *s);
      SetFocus(GetDlgItem(dlg, kNameEdit));
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) accept(dlg, *s);
      else if (id == IDCANCEL) EndDialog(dlg, IDCANCEL);
      else if (id == kTypeCombo && code == CBN_SELCHANGE) {
        // With nothing selected the combo box reports a negative index, which becomes 0.
        s->filter = std::max(0, static_cast<int>(SendDlgItemMessageA(dlg, kTypeCombo, CB_GETCURSEL, 0, 0)));
        fill_list(dlg, *s);
      } else if (id == kFileList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        const int i = static_cast<int>(SendDlgItemMessageA(dlg, kFileList, LB_GETCURSEL, 0, 0));
        // Covers both the negative value for no selection and a row beyond the entries.
        if (i < 0 || i >= static_cast<int>(s->entries.size())) return TRUE;
        const std::string& e = s->entries[static_cast<size_t>(i)];
        const bool folder = e.size() > 2 && e.front() == '[' && e.back() == ']';
        // e points into entries, which enter clears through fill_list; substr gives enter a string
        // of its own. The cut turns "[..]" into "..", the name enter takes for the parent. A
        // single click on a folder does nothing.
        if (code == LBN_DBLCLK && folder) enter(dlg, *s, e.substr(1, e.size() - 2));
        else if (!folder) {
          SetDlgItemTextA(dlg, kNameEdit, e.c_str());
          // accept reads the name field, so the name has to be put there first.
          if (code == LBN_DBLCLK) accept(dlg, *s);
        }
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// Reads description and pattern pairs, each string ended by a zero byte and the list by an empty
// string. "Text\0*.txt\0All\0*.*\0" gives two pairs; a description without a pattern is dropped,
// and null gives an empty list.
std::vector<std::pair<std::string, std::string>> filters_of(const char* f) {
  std::vector<std::pair<std::string, std::string>> out;
  while (f && *f) {
    std::string description = f;
    f += description.size() + 1;
    if (!*f) break;
    std::string patterns = f;
    f += patterns.size() + 1;
    out.emplace_back(description, patterns);
  }
  return out;
}

}  // namespace

std::optional<std::string> person_file_dialog(const OPENFILENAMEA& ofn, bool save, bool folder) {
  FileState s;
  s.save = save;
  s.folder_mode = folder;
  s.flags = ofn.Flags;
  s.default_ext = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
  s.filters = filters_of(ofn.lpstrFilter);
  // nFilterIndex counts from 1. With three filters, 2 selects index 1, while 0 gives -1 and is
  // raised to 0, and 9 is lowered to 2.
  s.filter = s.filters.empty() ? 0 : std::clamp(static_cast<int>(ofn.nFilterIndex) - 1, 0, static_cast<int>(s.filters.size()) - 1);
  std::error_code ec;
  std::string initial_name;
  // The file field may name a folder to start in, or a file whose folder is opened and whose name
  // is offered in the edit.
  if (ofn.lpstrFile && *ofn.lpstrFile) {
    fs::path p = plat::resolve_path(ofn.lpstrFile);
    if (fs::is_directory(p, ec)) s.folder = p;
    else {
      s.folder = p.parent_path();
      initial_name = p.filename().string();
    }
  }
  // The initial directory counts only when the file field has given no folder.
  if (s.folder.empty() && ofn.lpstrInitialDir && *ofn.lpstrInitialDir) s.folder = plat::resolve_path(ofn.lpstrInitialDir);
  // A folder that does not exist falls back to the current directory; an initial file name is
  // still kept.
  if (s.folder.empty() || !fs::is_directory(s.folder, ec)) s.folder = fs::current_path(ec);
  // The path must be absolute for the parent and root tests in fill_list to work.
  s.folder = fs::weakly_canonical(fs::absolute(s.folder, ec), ec);
  const std::string title = ofn.lpstrTitle ? ofn.lpstrTitle : folder ? "Выбор папки" : save ? "Сохранить как" : "Открыть";
  Builder b(title, 480, 356);
  b.add(ControlKind::Static, 0xFFFF, "Папка:", 12, 12, 60, 18);
  b.add(ControlKind::Static, kFolderText, "", 72, 12, 396, 18, 0x80);
  b.add(ControlKind::List, kFileList, "", 12, 34, 456, 220);
  b.add(ControlKind::Static, 0xFFFF, folder ? "Папка:" : "Имя файла:", 12, 266, 90, 18);
  b.add(ControlKind::Edit, kNameEdit, initial_name, 104, 264, 276, 22);
  b.add(ControlKind::DefButton, IDOK, folder ? "Выбрать" : save ? "Сохранить" : "Открыть", 388, 263, 80, 24);
  b.add(ControlKind::Static, 0xFFFF, "Тип файлов:", 12, 298, 90, 18);
  b.add(ControlKind::Combo, kTypeCombo, "", 104, 296, 276, 160, 0x3);
  b.add(ControlKind::Button, IDCANCEL, "Отмена", 388, 295, 80, 24);
  const INT_PTR r = run_modal(b.t, ofn.hwndOwner, file_proc, reinterpret_cast<LPARAM>(&s));
  ui::record({ui::ShownKind::FileDialog, title, {}, r == IDOK && s.chosen ? "person: " + *s.chosen : "person: cancel"});
  if (r != IDOK) return std::nullopt;
  return s.chosen;
}

}  // namespace plat::screen

HICON LoadIconA(HINSTANCE instance, const char* name) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  // The handle is the id itself, so nothing is allocated or has to be freed. DrawIcon accepts the
  // same four values; other names, or a module instance, give null.
  return !instance && id >= 32513 && id <= 32516 ? reinterpret_cast<HICON>(const_cast<char*>(name)) : nullptr;
}

// The system's icons drawn by the layer: a coloured disc with its sign.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  const auto id = reinterpret_cast<uintptr_t>(icon);
  // Also turns away the null handle that icon_of gives for a type without a known icon.
  if (!hdc || id < 32513 || id > 32516) return FALSE;
  const COLORREF back = id == 32513 ? RGB(200, 30, 30) : id == 32515 ? RGB(235, 170, 0) : RGB(30, 100, 200);
  const char* glyph = id == 32513 ? "\xC3\x97" : id == 32515 ? "!" : id == 32514 ? "?" : "i";
  HBRUSH b = CreateSolidBrush(back);
  HGDIOBJ ob = SelectObject(hdc, b);
  HGDIOBJ op = SelectObject(hdc, GetStockObject(NULL_PEN));
  Ellipse(hdc, x, y, x + 32, y + 32);
  // The brush must be out of the device context before it can be deleted; the font below follows
  // the same rule.
  SelectObject(hdc, op);
  SelectObject(hdc, ob);
  DeleteObject(b);
  LOGFONTA lf{};
  // A negative height asks for the size of the characters rather than of the whole line cell.
  lf.lfHeight = -22;
  lf.lfWeight = FW_BOLD;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "DejaVu Sans");
  HFONT f = CreateFontIndirectA(&lf);
  HGDIOBJ of = SelectObject(hdc, f);
  const COLORREF old_colour = SetTextColor(hdc, RGB(255, 255, 255));
  const int old_mode = SetBkMode(hdc, TRANSPARENT);
  RECT r{x, y, x + 32, y + 32};
  DrawTextA(hdc, glyph, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SetBkMode(hdc, old_mode);
  SetTextColor(hdc, old_colour);
  SelectObject(hdc, of);
  DeleteObject(f);
  return TRUE;
}
