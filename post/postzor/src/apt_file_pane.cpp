/*
 * Keeps a list of the APT files in one folder, each paired with the name of the NC program made
 * from it, and lets the user check, rename, edit and convert them. SetUp has to run first: it
 * attaches the list, loads the settings, scans the folder into entries_ and draws the rows. A row
 * number is also the index into entries_, so the list is emptied and refilled whenever the entries
 * change. Check marks live in the list and are copied back to the entries before a refill that
 * should keep them. Two window procedures turn clicks, menu commands and keys into calls on the
 * pane. While the busy flag is set, folders, rule and names stay fixed.
 */
#include "apt_file_pane.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "naming_rules.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "settings_key.h"
#include "utils/program_runner.h"

namespace postzor {
namespace {

namespace fs = std::filesystem;

// Index of the last entry in kColumns, counted from 0. Renaming and the third popup menu belong to
// this column.
constexpr int kProgramColumn = 3;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_WANTRETURN = 0x1000;

// A list heading and its width as a percentage; the four widths add up to 99.34.
struct Column {
  const char* title;
  double percent;
};
constexpr Column kColumns[] = {{"Apt-файл", 25}, {"Дата", 24.75}, {"Комментарий", 25}, {"Упр. программа", 24.59}};

// Menu items of FILELISTMENU.
enum MenuId {
  kEditApt = 40239,
  kCheckRow = 40314,
  kUncheckRow = 40315,
  kConvertRow = 40316,
  kCheckAll = 40317,
  kUncheckAll = 40318,
  kInvert = 40319,
  kRunChecked = 40320,
  kAptFolderMenu = 40321,
  kProgramFolderMenu = 40322,
  kRenameProgram = 40325,
  kEditProgram = 40326,
};

// An empty folder gives an empty path. Otherwise "" and "a.apt" would join to "/a.apt", a file in
// the root.
std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() ? std::string() : folder + "/" + name;
}

// The error_code overload makes a path that cannot be examined count as missing instead of
// throwing.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(plat::resolve_path(path), ec);
}

std::string current_folder() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

// The reads of the settings are all or nothing.
bool read_value(HKEY key, const char* name, void* data, DWORD size) {
  DWORD type = 0;
  // size goes in as the room in data. A stored value that needs more makes the query fail, so the
  // buffer is not overrun.
  return RegQueryValueExA(key, name, nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
}

}  // namespace

// Runs the conversion of one row from the list menu (the batch's own code).
bool ConvertSingleFile(int row);
// Declared here because the popup command for the checked rows starts the batch.
void StartBatch();

std::string FormatFileTime(fs::file_time_type time) {
  // The file clock may count from another epoch than the system clock, so the time is taken as a
  // distance from now on one clock and added to now on the other. The tiny gap between the two
  // now() calls hardly matters for a display in minutes.
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      time - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm tm{};
  // Falls back to UTC if the local time cannot be worked out.
  if (!localtime_r(&t, &tm)) gmtime_r(&t, &tm);
  char buf[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions: 5 March 2024, 9:07 gives
  // "05.03.2024  09:07".
  std::snprintf(buf, sizeof buf, "%02d.%02d.%d  %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min);
  return buf;
}

// Stands in front of the list's own window procedure. The pane is found through the window's user
// data; without it the message gets default handling. Handled messages still go on to the previous
// procedure.
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* pane = reinterpret_cast<AptFilePane*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!pane) return DefWindowProcA(hwnd, msg, wp, lp);
  // The cast to short keeps the sign: -1 arrives as 0xFFFF and would otherwise read as 65535. This
  // happens for points left of or above the origin.
  const int x = static_cast<short>(LOWORD(lp));
  const int y = static_cast<short>(HIWORD(lp));
  switch (msg) {
    case WM_CONTEXTMENU: {
      // This message carries screen coordinates, unlike the mouse button messages, and
      // ShowListMenu expects client ones.
      POINT pt{x, y};
      ScreenToClient(hwnd, &pt);
      pane->ShowListMenu(pt.x, pt.y);
      break;
    }
    case WM_LBUTTONDOWN: pane->clickAt(x, y); break;
    case WM_LBUTTONUP: pane->UpdateRunButton(); break;
    case WM_LBUTTONDBLCLK:
      if (pane->clickAt(x, y) && pane->clickedColumn() == kProgramColumn) pane->StartRename(pane->clickedRow(), kProgramColumn);
      break;
    // Menu choices arrive here because ShowListMenu names the list as the owner of the popup.
    case WM_COMMAND: pane->OnMenuCommand(LOWORD(wp)); break;
  }
  return CallWindowProcA(pane->list_proc_, hwnd, msg, wp, lp);
}

// Enter and loss of focus keep the typed name, Escape drops it. After EndRename the field is
// normally destroyed, so these branches return without passing the message on.
LRESULT RenameEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* pane = reinterpret_cast<AptFilePane*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!pane) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    if (wp == VK_ESCAPE) pane->discard_rename_ = true;
    pane->EndRename(!pane->discard_rename_);
    return 0;
  }
  if (msg == WM_KILLFOCUS) {
    pane->EndRename(!pane->discard_rename_);
    return 0;
  }
  return CallWindowProcA(pane->rename_proc_, hwnd, msg, wp, lp);
}

AptFilePane::~AptFilePane() {
  // A menu that is not attached to a window is not freed by the system. Destroying it frees its
  // submenus too.
  if (menu_) DestroyMenu(menu_);
}

void AptFilePane::SetUp(HWND dialog, int list_id, int rule_id, int apt_field, int program_field) {
  dialog_ = dialog;
  apt_field_ = apt_field;
  program_field_ = program_field;
  CheckListView::attach(GetDlgItem(dialog, list_id), list_id);
  for (int i = 0; i < 4; ++i) insertColumn(i, kColumns[i].title, kColumns[i].percent);
  const bool read = LoadPaneSettings();
  // Both folders fall back together, even if just one of them is empty.
  if (!read || apt_folder_.empty() || program_folder_.empty()) apt_folder_ = program_folder_ = current_folder();
  // Rules count from 1 to kRuleCount, while the combo box selection further down counts from 0.
  if (!read || rule_ <= 0 || rule_ > kRuleCount) rule_ = 1;
  if (!read) same_folder_ = false;
  entries_.clear();
  deleteAllItems();
  if (ScanAptFolder() > 0) Fill(true);
  ShowFolder(dialog, apt_field, apt_folder_);
  ShowFolder(dialog, program_field, program_folder_);
  SendDlgItemMessageA(dialog, rule_id, CB_SETCURSEL, static_cast<WPARAM>(rule_ - 1), 0);
  // SetBusy enables the run button regardless of marks, so UpdateRunButton has to follow to grey
  // it when no row is checked.
  SetBusy(false, kRunButton, kStopButton);
  UpdateRunButton();
  CheckDlgButton(dialog, 3223, same_folder_ ? BST_CHECKED : BST_UNCHECKED);
  // The previous procedure is kept because ListViewProc hands every message on to it once the pane
  // is known.
  list_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListViewProc)));
  menu_ = LoadMenuA(plat::res::instance("postzor"), "FILELISTMENU");
}

// Reads into locals and assigns the members after all four values were read, so a failure leaves
// the pane as it was.
bool AptFilePane::LoadPaneSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  int rule = 0;
  BYTE flag[4] = {};
  char apt[260] = {};
  char program[260] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even if the
  // stored text has no terminator.
  const bool ok = read_value(key, "Rule", &rule, sizeof rule) && read_value(key, "AptMshFlag", flag, sizeof flag) &&
                  read_value(key, "AptDirectory", apt, sizeof apt - 1) &&
                  read_value(key, "MshDirectory", program, sizeof program - 1);
  RegCloseKey(key);
  if (!ok) return false;
  rule_ = rule;
  same_folder_ = flag[0] != 0;
  apt_folder_ = apt;
  program_folder_ = program;
  return true;
}

// Stops at the first value that fails; those written before it stay in the registry. Names and
// sizes must match what LoadPaneSettings reads.
bool AptFilePane::SavePaneSettings() const {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const int rule = rule_;
  const BYTE flag[4] = {static_cast<BYTE>(same_folder_ ? 1 : 0), 0, 0, 0};
  bool ok = RegSetValueExA(key, "Rule", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&rule), sizeof rule) == ERROR_SUCCESS;
  ok = ok && RegSetValueExA(key, "AptMshFlag", 0, REG_BINARY, flag, sizeof flag) == ERROR_SUCCESS;
  // REG_SZ data includes the terminating zero, hence size() + 1.
  ok = ok && RegSetValueExA(key, "AptDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(apt_folder_.c_str()),
                            static_cast<DWORD>(apt_folder_.size() + 1)) == ERROR_SUCCESS;
  ok = ok && RegSetValueExA(key, "MshDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(program_folder_.c_str()),
                            static_cast<DWORD>(program_folder_.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Appends to entries_ without clearing it, so callers empty it first. A folder that cannot be
// opened gives 0.
int AptFilePane::ScanAptFolder() {
  std::error_code ec;
  const fs::path folder = plat::resolve_path(apt_folder_);
  std::vector<fs::directory_entry> found;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    // "*.a*": an extension that begins with a or A; folders are not files to convert.
    const std::string ext = e.path().extension().string();
    // The extension includes its dot, so the letter is at index 1: "part.APT" and "part.a1" pass,
    // "part.txt" and "part." do not.
    if (ext.size() >= 2 && (ext[1] == 'a' || ext[1] == 'A') && e.is_regular_file(ec)) found.push_back(e);
  }
  // Directory iteration has no fixed order; sorting gives the rows a repeatable one.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  for (const auto& e : found) {
    AptFileEntry entry;
    entry.apt_name = e.path().filename().string();
    entry.apt_time = e.last_write_time(ec);
    // A first name by rule 1. Fill(true) then replaces it with the name by the chosen rule.
    ApplyNamingRule(&entry.program_name, entry.apt_name, 1);
    entries_.push_back(std::move(entry));
  }
  return static_cast<int>(found.size());
}

// With apply_rule the program names are worked out anew, which also overwrites names typed in
// place. Rows are inserted, not updated, so the list must be empty beforehand.
void AptFilePane::Fill(bool apply_rule) {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    if (apply_rule) ApplyNamingRule(&entries_[i].program_name, entries_[i].apt_name, rule_);
    FillRow(i);
  }
}

void AptFilePane::FillRow(int row) {
  const AptFileEntry& e = entries_[row];
  insertItem(row, e.apt_name);
  setSubItemText(row, 1, FormatFileTime(e.apt_time));
  setSubItemText(row, kProgramColumn, e.program_name);
  setMarked(row, e.checked);
  setColour(row, kProgramColumn, ProgramCellColour(e));
}

// No regular file gives grey; an APT file strictly newer than its program gives red, as COLORREF
// keeps red in the low byte. An APT file of 10:05 with a program of 10:00 is red. Equal times, or
// a program time that cannot be read, give 0.
COLORREF AptFilePane::ProgramCellColour(const AptFileEntry& e) const {
  const std::string path = join(program_folder_, e.program_name);
  std::error_code ec;
  const fs::path native = plat::resolve_path(path);
  if (path.empty() || e.program_name.empty() || !fs::is_regular_file(native, ec)) return kMissingProgram;
  const auto program_time = fs::last_write_time(native, ec);
  return !ec && e.apt_time > program_time ? kOlderProgram : 0;
}

void AptFilePane::RecolourProgramCell(int row) {
  if (row < 0 || row >= static_cast<int>(entries_.size())) return;
  setColour(row, kProgramColumn, ProgramCellColour(entries_[row]));
}

std::string AptFilePane::AptPath(int row) const {
  return row >= 0 && row < static_cast<int>(entries_.size()) ? join(apt_folder_, entries_[row].apt_name) : std::string();
}

// An empty program name yields the folder with a slash at its end, which file_exists rejects
// because it is not a regular file.
std::string AptFilePane::ProgramPath(int row) const {
  return row >= 0 && row < static_cast<int>(entries_.size()) ? join(program_folder_, entries_[row].program_name)
                                                              : std::string();
}

// Has to run before deleteAllItems, since the marks are lost with the rows.
void AptFilePane::KeepChecks() {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) entries_[i].checked = isMarked(i);
}

void AptFilePane::ShowFolder(HWND dialog, int field, const std::string& folder) const {
  SetDlgItemTextA(dialog, field, folder.c_str());
}

bool AptFilePane::SetAptFolder(HWND dialog, int field, const std::string& folder) {
  // The batch reads the entries while it runs: they change only when idle.
  if (busy() || folder == apt_folder_) return false;
  // The marks go with the old entries, as they belong to files of the old folder.
  entries_.clear();
  deleteAllItems();
  apt_folder_ = folder;
  if (ScanAptFolder() > 0) Fill(true);
  UpdateRunButton();
  ShowFolder(dialog, field, apt_folder_);
  return true;
}

// The APT files stay the same, so marks and program names are kept, typed ones included. The
// refill is needed for the colours, which depend on the programs found in the new folder. Returns
// false if nothing was changed.
bool AptFilePane::SetProgramFolder(HWND dialog, int field, const std::string& folder) {
  if (busy() || folder == program_folder_) return false;
  KeepChecks();
  program_folder_ = folder;
  deleteAllItems();
  Fill(false);
  ShowFolder(dialog, field, program_folder_);
  return true;
}

void AptFilePane::ChooseAptFolder(HWND dialog, int apt_field, int program_field) {
  char chosen[MAX_PATH] = {};
  const std::string start = apt_folder_.empty() ? current_folder() : apt_folder_;
  // Cancelling the dialog leaves both folders as they are.
  if (!BrowseForFolderA(dialog, "Каталог с Арт-файлами", start.c_str(), chosen, sizeof chosen)) return;
  SetAptFolder(dialog, apt_field, chosen);
  // With the common folder option on, the program folder follows the APT folder.
  if (same_folder_) SetProgramFolder(dialog, program_field, chosen);
}

void AptFilePane::ChooseProgramFolder(HWND dialog, int program_field, int) {
  char chosen[MAX_PATH] = {};
  const std::string start = program_folder_.empty() ? current_folder() : program_folder_;
  if (!BrowseForFolderA(dialog, "Каталог с машинными программами", start.c_str(), chosen, sizeof chosen)) return;
  SetProgramFolder(dialog, program_field, chosen);
}

// Switching on brings the program folder to the APT folder; switching off moves neither.
void AptFilePane::ToggleSameFolder(HWND dialog, int check_id, int, int program_field) {
  const bool on = IsDlgButtonChecked(dialog, check_id) == BST_CHECKED;
  if (on && apt_folder_ != program_folder_) SetProgramFolder(dialog, program_field, apt_folder_);
  same_folder_ = on;
}

void AptFilePane::ChangeRule(HWND dialog, int rule_id) {
  // The selection counts from 0 and rules from 1. With nothing selected the message returns -1,
  // which becomes 0 and is refused by the range check.
  const int rule = static_cast<int>(SendDlgItemMessageA(dialog, rule_id, CB_GETCURSEL, 0, 0)) + 1;
  if (busy() || rule == rule_ || rule < 1 || rule > kRuleCount) return;
  KeepChecks();
  rule_ = rule;
  deleteAllItems();
  Fill(true);
}

void AptFilePane::CheckAll() {
  markAll();
  UpdateRunButton();
}

void AptFilePane::UncheckAll() {
  unmarkAll();
  UpdateRunButton();
}

void AptFilePane::InvertChecks() {
  invertMarks();
  UpdateRunButton();
}

// Does nothing during a batch, when SetBusy has the run button greyed.
void AptFilePane::UpdateRunButton() {
  if (dialog_ && !busy()) EnableWindow(GetDlgItem(dialog_, kRunButton), countMarked() > 0);
}

// The flag is atomic because the batch may look at it from another thread. With the default ids of
// 0 the flag changes and the buttons do not.
void AptFilePane::SetBusy(bool on, int run_id, int stop_id) {
  busy_.store(on ? 1 : 0);
  if (!dialog_ || !run_id || !stop_id) return;
  EnableWindow(GetDlgItem(dialog_, run_id), !on);
  EnableWindow(GetDlgItem(dialog_, stop_id), on);
}

void AptFilePane::ShowListMenu(int x, int y) {
  // A second try, in case SetUp could not load the menu.
  if (!menu_) menu_ = LoadMenuA(plat::res::instance("postzor"), "FILELISTMENU");
  if (!menu_) return;
  // Popup 0 is for a file name cell, 2 for a program cell and 1 for a click outside the rows. The
  // date and comment columns have no menu.
  int popup = 1;
  if (clickAt(x, y)) {
    if (clickedColumn() == 0)
      popup = 0;
    else if (clickedColumn() == kProgramColumn)
      popup = 2;
    else
      return;
  } else {
    SetFocus(nullptr);  // commits a running in-place edit
  }
  HMENU menu = GetSubMenu(menu_, popup);
  const int rows = itemCount();
  const int checked = countMarked();
  // The ids are looked up by command, so an id that the chosen popup lacks has no effect.
  const auto enable = [menu](int id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(kCheckAll, rows > 0 && checked < rows);
  enable(kInvert, rows > 0);
  // One batch at a time: running the checked rows waits for the running one.
  enable(kRunChecked, checked > 0 && !busy());
  enable(kUncheckAll, checked > 0);
  // The clicked row is remembered by clickAt; a negative value means that no row was hit, and the
  // row commands are left alone.
  if (clickedRow() >= 0) {
    enable(kCheckRow, !isMarked(clickedRow()));
    enable(kUncheckRow, isMarked(clickedRow()));
    enable(kConvertRow, !busy());
    enable(kRenameProgram, !busy());
    enable(kEditProgram, file_exists(ProgramPath(clickedRow())));
  }
  POINT pt{x, y};
  ClientToScreen(window_, &pt);
  // The choice comes back as WM_COMMAND to the list and from there to OnMenuCommand, which takes
  // its row from the same remembered click.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, window_, nullptr);
}

void AptFilePane::OnMenuCommand(int id) {
  const int row = clickedRow();
  switch (id) {
    case kEditApt: ReportEditResult(EditListedFile(row, 0)); break;
    case kEditProgram: ReportEditResult(EditListedFile(row, kProgramColumn)); break;
    case kCheckRow:
      if (row >= 0 && !isMarked(row)) setMarked(row, true);
      UpdateRunButton();
      break;
    case kUncheckRow:
      if (row >= 0 && isMarked(row)) setMarked(row, false);
      UpdateRunButton();
      break;
    case kConvertRow:
      if (row >= 0) ConvertSingleFile(row);
      break;
    case kCheckAll: CheckAll(); break;
    case kUncheckAll: UncheckAll(); break;
    case kInvert: InvertChecks(); break;
    case kRunChecked: StartBatch(); break;
    case kAptFolderMenu: ChooseAptFolder(dialog_, apt_field_, program_field_); break;
    case kProgramFolderMenu: ChooseProgramFolder(dialog_, program_field_, apt_field_); break;
    case kRenameProgram:
      if (clickedColumn() == kProgramColumn) StartRename(row, kProgramColumn);
      break;
  }
}

void AptFilePane::StartRename(int row, int column) {
  if (busy() || row < 0 || row >= static_cast<int>(entries_.size()) || column != kProgramColumn) return;
  // An edit still open on another cell is closed without keeping its text.
  if (rename_field_) EndRename(false);
  rename_row_ = row;
  discard_rename_ = false;
  RECT cell{};
  // The message reads its input from the same rectangle: top holds the column and left the kind of
  // area, where 0 means the whole cell.
  cell.top = column;
  SendMessageA(window_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  rename_field_ = CreateWindowExA(0, WC_EDIT, subItemText(row, column).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_MULTILINE | ES_WANTRETURN,
                                  cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, window_, nullptr,
                                  nullptr, nullptr);
  if (!rename_field_) return;
  // The user data is set before the procedure is swapped, because RenameEditProc finds the pane
  // through it.
  SetWindowLongPtrA(rename_field_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  rename_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(rename_field_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RenameEditProc)));
  ShowWindow(rename_field_, SW_SHOW);
  SetFocus(rename_field_);
  // A start of -1 clears the selection, so typing does not replace the whole name.
  SendMessageA(rename_field_, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

void AptFilePane::EndRename(bool keep) {
  HWND field = rename_field_;
  if (!field) return;
  // Cleared before the window is destroyed: destroying a focused field sends WM_KILLFOCUS, which
  // calls this method again. The second call then finds no field and returns.
  rename_field_ = nullptr;
  if (keep && rename_row_ >= 0 && rename_row_ < static_cast<int>(entries_.size())) {
    // Takes up to 259 bytes; a longer text is cut.
    char text[260] = {};
    GetWindowTextA(field, text, sizeof text);
    // A program is written into the program folder: a name may not lead
    // out of it.
    const std::string name = text;
    // "sub/a.msh" and ".." are refused, and the row then keeps its former name.
    if (name.find_first_of("/\\") == std::string::npos && name != "." && name != "..") {
      setSubItemText(rename_row_, kProgramColumn, name);
      entries_[rename_row_].program_name = name;
      if (!name.empty()) RecolourProgramCell(rename_row_);
    }
  }
  rename_row_ = -1;
  DestroyWindow(field);
}

// Column 0 opens the APT file and the program column the NC program. kNotFound means that the
// folder is set but the file is absent; kCannotEdit covers a bad row or column, an empty folder,
// and both editors failing to start.
EditResult AptFilePane::EditListedFile(int row, int column) {
  if (row < 0 || row >= static_cast<int>(entries_.size()) || (column != 0 && column != kProgramColumn))
    return EditResult::kCannotEdit;
  const std::string& folder = column == 0 ? apt_folder_ : program_folder_;
  const std::string& name = column == 0 ? entries_[row].apt_name : entries_[row].program_name;
  if (folder.empty()) return EditResult::kCannotEdit;
  const std::string path = join(folder, name);
  if (name.empty() || !file_exists(path)) return EditResult::kNotFound;
  const std::string native = plat::resolve_path(path).string();
  if (RunProgram(0, "zsledit.exe", native)) return EditResult::kStarted;
  // Tried when the first editor did not start.
  if (RunProgram(0, FallbackEditor().c_str(), native)) return EditResult::kStarted;
  return EditResult::kCannotEdit;
}

// A successful start shows no message.
void AptFilePane::ReportEditResult(EditResult result) const {
  if (result == EditResult::kNotFound)
    MessageBoxA(dialog_, "Редактируемый файл не найден", "Ошибка 001", MB_OK | MB_ICONERROR);
  else if (result == EditResult::kCannotEdit)
    MessageBoxA(dialog_, "Невозможно редактировать файл", "Ошибка 002", MB_OK | MB_ICONERROR);
}

// The folder of the first path decides. If it is already the APT folder, SetAptFolder does nothing
// and the marks set earlier remain.
void AptFilePane::DropFiles(const std::vector<std::string>& paths) {
  if (paths.empty() || busy()) return;
  const fs::path first = plat::resolve_path(paths.front());
  SetAptFolder(dialog_, apt_field_, first.parent_path().string());
  if (same_folder_) SetProgramFolder(dialog_, program_field_, apt_folder_);
  for (const auto& p : paths) {
    const std::string name = plat::resolve_path(p).filename().string();
    // Dropped files from other folders, or with names the scan did not list, match no entry and
    // are passed over.
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
      if (entries_[i].apt_name == name && plat::resolve_path(p).parent_path() == first.parent_path()) setMarked(i, true);
  }
  UpdateRunButton();
}

}  // namespace postzor
