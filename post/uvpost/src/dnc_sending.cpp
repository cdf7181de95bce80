// The DNC dialog and its queue: one file converted into an NC program and
// handed to the transfer runner with the chosen machine port.
#include "uvpost/dnc_sending.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "base/text_extent.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "shell/file_dialogs.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_store.h"
#include "utils/dialog_fields.h"
#include "utils/file_utils.h"
#include "utils/program_runner.h"
#include "utils/registry.h"
#include "uvpost/machine_dialogs.h"
#include "uvpost/make_program.h"
#include "uvpost/postprocessing.h"
#include "zvcnccom/port_settings.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

// The transfer runner, in the program folder: started with the port and
// the NC file.
constexpr const char* kRunner = "dncrun";

constexpr int kList = 3185;
constexpr int kPostBox = 3217;
constexpr int kPortBox = 3255;
constexpr int kColumnTitles = 703;
constexpr int kKindLabels = 704;
constexpr int kAllFilesFilter = 750;
constexpr int kAptFilter = 751;
constexpr int kNcFilter = 762;
constexpr int kNoPort = 117;
constexpr int kRunnerMissing = 110;
constexpr int kNcNotWritten = 16;
constexpr const char* kDncKey = "\\DNC";
constexpr int kMaxPorts = 256;
constexpr int kScrollBarWidth = 16;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_CENTER = 2;

// The action and kind a showing of the dialog hands back.
struct DialogOutcome {
  // 0 ends DncSend; 1 makes it choose a file of the given kind and show the dialog again. The kind
  // has a meaning only with action 1.
  int action = 0;
  int kind = 0;
};

// The lines of a numbered message, separated by carriage returns.
std::vector<std::string> message_lines(int id) {
  std::vector<std::string> lines;
  char line[256];
  // Lines are counted from 1, and the first one that cannot be read ends the list.
  for (int n = 1; GetMessageLine(id, n, line, sizeof line); ++n) lines.emplace_back(line);
  return lines;
}

std::string combo_text(HWND dlg, int id) {
  // With a list entry selected its text is taken; with none (CB_ERR) the text typed into the box
  // is read instead.
  const LRESULT sel = SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0);
  char buf[256] = {};
  if (sel != CB_ERR) {
    const LRESULT len = SendDlgItemMessageA(dlg, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. An entry of 256
    // characters or more gives an empty text.
    if (len >= 0 && len < static_cast<LRESULT>(sizeof buf))
      SendDlgItemMessageA(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
  } else {
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
  }
  return buf;
}

// The postprocessor box's text becomes the current postprocessor.
void take_post_choice(HWND dlg) {
  current_post() = combo_text(dlg, kPostBox);
  store_current_post();
}

// The port is kept nowhere but in the dialog's box, so without an open dialog there is none.
// Callers take any value of 0 or less as no port.
int chosen_port(HWND dlg) { return dlg ? DncPortNumber(combo_text(dlg, kPortBox)) : -1; }

size_t text_chars(const std::string& s) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), that is, characters: the
  // pair D0 9F counts once. Plain size() would make columns with non-Latin titles too wide.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void insert_column(HWND list, int index, const std::string& title, int format, int width) {
  LVCOLUMNA col{};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<char*>(title.c_str());
  col.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

void fill_columns(HWND list) {
  const std::vector<std::string> titles = message_lines(kColumnTitles);
  RECT client{};
  GetClientRect(list, &client);
  int used = 0;
  for (int i = 0; i < 4; ++i) {
    // A message with fewer than four lines leaves the remaining titles empty; the columns still
    // have to exist, because fill_rows writes to all four.
    const std::string title = i < static_cast<int>(titles.size()) ? titles[i] : std::string();
    int width = static_cast<int>(text_chars(title) + 1) * zor::shell::char_width();
    // The last column takes what the others leave, less the scroll bar: in a 500 pixel list with
    // 200 used it gets 284. A narrow list gives 0 and not a negative width.
    if (i == 3) width = std::max(0, static_cast<int>(client.right - client.left) - used - kScrollBarWidth);
    insert_column(list, i, title, i < 3 ? LVCFMT_CENTER : LVCFMT_LEFT, width);
    used += width;
  }
}

void set_cell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  // Column 0 creates the row and the other columns fill it, so column 0 has to come first for each
  // row.
  if (column == 0)
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  else
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void select_row(HWND list, int row) {
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Redraws the whole list from the queue; the handlers call it after a change instead of patching
// single rows.
void fill_rows(HWND dlg) {
  DncState& st = dnc_state();
  HWND list = GetDlgItem(dlg, kList);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // Has to run before the loop, because it blanks the last slot that the loop then draws.
  st.queue.list();
  const std::vector<std::string> labels = message_lines(kKindLabels);
  for (int row = 0; row < st.queue.count; ++row) {
    const DncQueueEntry& e = st.queue.entries[row];
    if (e.kind == kDncEmptyRow) {
      set_cell(list, row, 0, "  ===  ");
      set_cell(list, row, 1, "<->");
      set_cell(list, row, 2, "==");
      set_cell(list, row, 3, "================");
      continue;
    }
    // The label of kind k is line k + 1 of the message, counted from 0, so kind 0 takes the second
    // line. A missing line gives an empty label.
    std::string label = e.kind + 1 < static_cast<int>(labels.size()) ? labels[e.kind + 1] : std::string();
    if (label.size() > 9) label.resize(9);
    set_cell(list, row, 0, e.name);
    set_cell(list, row, 1, " ");
    set_cell(list, row, 2, label);
    set_cell(list, row, 3, e.status);
  }
  // The remembered row may have gone with a removed file. The upper bound relies on a count of at
  // least 1, which remove and clear both keep.
  st.selected_row = std::clamp(st.selected_row, 0, st.queue.count - 1);
  select_row(list, st.selected_row);
  // With the focus in the list, the Delete and Insert keys reach on_list_notify.
  SetFocus(list);
}

void fill_post_box(HWND dlg) {
  SendDlgItemMessageA(dlg, kPostBox, CB_RESETCONTENT, 0, 0);
  int selected = 1;
  int index = 0;
  for (const auto& script : ListPostScripts()) {
    const std::string name = script.stem().string();
    SendDlgItemMessageA(dlg, kPostBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The counter equals the entry's position only while the box keeps the order of insertion, so
    // the box must not have the CBS_SORT style.
    if (name == current_post()) selected = index;
    ++index;
  }
  SendDlgItemMessageA(dlg, kPostBox, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void fill_port_box(HWND dlg) {
  SendDlgItemMessageA(dlg, kPortBox, CB_RESETCONTENT, 0, 0);
  int ports[kMaxPorts] = {};
  int count = 0;
  GetActivePortsDll(ports, kMaxPorts, &count);
  int remembered = 0;
  // The port stored at the last OK is selected again if it is still among the active ones;
  // otherwise the first port is.
  const bool known = RegReadValue("PortNum", kDncKey, sizeof remembered, &remembered) != 0;
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    const std::string text = DncPortText(ports[i]);
    SendDlgItemMessageA(dlg, kPortBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (known && ports[i] == remembered) selected = i;
  }
  if (count > 0) SendDlgItemMessageA(dlg, kPortBox, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void add_port(HWND dlg) {
  const int port = AddNewPortDll(dlg);
  if (port < 0) return;
  const std::string text = DncPortText(port);
  // CB_ADDSTRING returns the position the text was given, so the new port is selected wherever the
  // box placed it.
  const LRESULT at = SendDlgItemMessageA(dlg, kPortBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessageA(dlg, kPortBox, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void edit_or_delete_port(HWND dlg, bool remove) {
  const int port = chosen_port(dlg);
  // Catches a text that names no port (-1) as well as one without a usable number (0).
  if (port <= 0) {
    zor_error_message(kNoPort);
    return;
  }
  if (!remove) {
    EditPortDll(dlg, port);
    return;
  }
  // The port goes first and its text afterwards, so the box no longer offers it; the number was
  // read above, while the entry was still selected.
  DeletePortDll(port);
  const LRESULT sel = SendDlgItemMessageA(dlg, kPortBox, CB_GETCURSEL, 0, 0);
  if (sel != CB_ERR) SendDlgItemMessageA(dlg, kPortBox, CB_DELETESTRING, static_cast<WPARAM>(sel), 0);
}

// The program settings and technology dialogs belong to the program
// composition; they are reached through the entry table.
void open_technology_dialog(HWND dlg, int id) {
  if (id == 3189) {
    if (auto f = zor::shell::entry<int(HWND)>("APT_Settings"))
      f(dlg);
    else
      zor::shell::command_unavailable("APT_Settings");
  } else if (auto f = zor::shell::entry<int(HWND, int)>("APT_Params")) {
    f(dlg, 0);
  } else {
    zor::shell::command_unavailable("APT_Params");
  }
}

// OK, Cancel and the three file buttons all leave through here, so the chosen postprocessor is
// kept even on Cancel. The outcome goes into DncDialog's local variable, which lives until the
// dialog has returned.
void close_dialog(HWND dlg, int result, DialogOutcome* out, int action, int kind) {
  take_post_choice(dlg);
  out->action = action;
  out->kind = kind;
  EndDialog(dlg, result);
}

bool on_command(HWND dlg, int id, DialogOutcome* out) {
  DncState& st = dnc_state();
  switch (id) {
    case IDOK: {
      const int port = chosen_port(dlg);
      // The port is remembered on OK only; fill_port_box reads it back at the next showing.
      if (port > 0) RegWriteValue("PortNum", kDncKey, sizeof port, &port);
      close_dialog(dlg, 1, out, 0, 0);
      return true;
    }
    case IDCANCEL: close_dialog(dlg, 0, out, 0, 0); return true;
    case 3189:
    case 3190: open_technology_dialog(dlg, id); return true;
    case 3191: S_Params(dlg); return true;
    case 3192: SetBlock(dlg); return true;
    case 3212:
    case 3213:
    // The kind comes from the button's id: 3212 gives 0, 3213 gives 1 and 3214 gives 2. The three
    // ids must stay consecutive and in the order of the kinds.
    case 3214: close_dialog(dlg, 1, out, 1, id - 3212); return true;
    case 3215:
    case 3216:
      // Taken before sending, because the conversion uses the current postprocessor. The dialog
      // stays open meanwhile, since SendQueuedFile reads the port from it.
      take_post_choice(dlg);
      SendAllQueued();
      return true;
    case 3218:
      // The removal is refused for the current row and for a row outside the queue; the list is
      // then left as it is.
      if (st.queue.remove(st.selected_row)) fill_rows(dlg);
      return true;
    case 3219:
      st.queue.clear();
      fill_rows(dlg);
      return true;
    case 3235: edit_or_delete_port(dlg, true); return true;
    case 3236: edit_or_delete_port(dlg, false); return true;
    case 3237: add_port(dlg); return true;
  }
  return false;
}

void on_list_notify(HWND dlg, const NMHDR* hdr) {
  DncState& st = dnc_state();
  if (hdr->code == NM_CLICK) {
    const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
    if (a->iSubItem == 1 && st.queue.select(a->iItem)) fill_rows(dlg);
  } else if (hdr->code == LVN_ITEMCHANGED) {
    const auto* v = reinterpret_cast<const NMLISTVIEW*>(hdr);
    // The buttons and keys act on selected_row, so it follows the selection here. Deselections are
    // ignored, which keeps the row while the list is refilled.
    if (v->iItem >= 0 && (v->uNewState & LVIS_SELECTED)) st.selected_row = v->iItem;
  } else if (hdr->code == LVN_KEYDOWN) {
    const auto* k = reinterpret_cast<const NMLVKEYDOWN*>(hdr);
    if (k->wVKey == VK_DELETE) {
      if (st.queue.remove(st.selected_row)) fill_rows(dlg);
    } else if (k->wVKey == VK_INSERT) {
      if (st.queue.select(st.selected_row)) fill_rows(dlg);
    }
  }
}

INT_PTR dnc_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DncState& st = dnc_state();
  // Null until WM_INITDIALOG has stored the pointer; only the WM_COMMAND branch uses it.
  auto* out = reinterpret_cast<DialogOutcome*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Stored before anything else, so that commands arriving from now on find the caller's
      // DialogOutcome.
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      st.dialog = dlg;
      SetDialogOrigin(dlg, st.x, st.y, st.x < 0);
      fill_columns(GetDlgItem(dlg, kList));
      fill_rows(dlg);
      fill_post_box(dlg);
      fill_port_box(dlg);
      // FALSE because fill_rows has already set the focus to the list; TRUE would let Windows move
      // it to the first control.
      return FALSE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->idFrom == kList) on_list_notify(dlg, hdr);
      return TRUE;
    }
    case WM_COMMAND:
      return on_command(dlg, LOWORD(wp), out) ? TRUE : FALSE;
    case WM_DESTROY:
      GetDialogOrigin(dlg, &st.x, &st.y);
      // From here on chosen_port gives -1, so nothing can be sent until the dialog is shown again.
      st.dialog = nullptr;
      return FALSE;
  }
  return FALSE;
}

// The NC file beside an APT file: the extension "msh".
std::string nc_path_of(const std::string& apt) {
  std::string drive, folder, name, ext;
  SplitPath(apt.c_str(), &drive, &folder, &name, &ext);
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), "msh");
}

std::filesystem::path native(const std::string& path) { return plat::resolve_path(path); }

// A postprocessing that failed leaves an older NC file, or none: that one
// is never sent in its place.
bool fresh_nc_file(const std::string& apt, const std::string& nc) {
  std::error_code ec;
  // The error_code form does not throw; a missing NC file sets the error and counts as not fresh.
  const auto nc_time = std::filesystem::last_write_time(native(nc), ec);
  if (ec) return false;
  const auto apt_time = std::filesystem::last_write_time(native(apt), ec);
  // Equal times count as fresh, since a short conversion can finish within one step of the file
  // clock. If the APT file's time cannot be read, the existing NC file is accepted.
  return ec || nc_time >= apt_time;
}

int start_runner(const std::vector<std::string>& args) { return RunProgram(0, kRunner, args); }

}  // namespace

// Prepares the queue for drawing: the last slot is blanked and made current, so the chosen files
// occupy slots 0 to count - 2.
void DncQueue::list() {
  for (int i = 0; i < count; ++i)
    if (i == count - 1) entries[i] = DncQueueEntry{};
  current = count - 1;
}

bool DncQueue::select(int row) {
  // Choosing the row that is already current returns false, which spares the caller a redraw.
  if (row < 0 || row >= count || row == current) return false;
  current = row;
  return true;
}

bool DncQueue::remove(int row) {
  // At least one slot always remains, and the current one cannot be removed.
  if (count < 2 || row < 0 || row >= count || row == current) return false;
  for (int i = row; i + 1 < count; ++i) entries[i] = entries[i + 1];
  --count;
  // Keeps current on the same entry after the shift: with 3 slots and current 2, removing row 0
  // leaves 2 slots and current 1.
  if (row < current) --current;
  return true;
}

// Only the counters are reset; the old contents of slot 0 are blanked by list() when the rows are
// next drawn.
void DncQueue::clear() {
  count = 1;
  current = 0;
}

DncState StartDncState() {
  DncState s;
  // SendQueuedFile starts the transfer through this member and not by a direct call, so the state
  // decides which runner is used.
  s.start_runner = start_runner;
  return s;
}

DncState& dnc_state() { return context().dnc; }

// Serial and parallel ports share one number range, with parallel ports shifted by 1000: "COM3"
// gives 3 and "LPT2" gives 1002. "COM" without digits gives 0 and other texts give -1. The
// comparison is case-sensitive.
int DncPortNumber(const std::string& text) {
  const auto number = [&](size_t from) {
    int n = 0;
    return std::sscanf(text.c_str() + from, "%d", &n) == 1 ? n : 0;
  };
  if (text.compare(0, 3, "COM") == 0) return number(3);
  if (text.compare(0, 3, "LPT") == 0) return 1000 + number(3);
  return -1;
}

std::string DncPortText(int port) {
  char buf[32];
  // The reverse of DncPortNumber: 1002 becomes "LPT2" and 3 becomes "COM3". The two must change
  // together, because the box keeps only the text and the number is parsed back from it.
  if (port > 1000)
    std::snprintf(buf, sizeof buf, "LPT%-d", port - 1000);
  else
    std::snprintf(buf, sizeof buf, "COM%-d", port);
  return buf;
}

int DncDialog(int* action, int* kind) {
  DialogOutcome out;
  // The call returns only after EndDialog, so passing the address of a local variable is valid.
  const INT_PTR r = DialogBoxParamA(plat::res::instance("zorres"), "DNCDLG", GethWndGW(), dnc_proc,
                                    reinterpret_cast<LPARAM>(&out));
  if (action) *action = out.action;
  if (kind) *kind = out.kind;
  // Cancel (0) and a dialog that could not be created (-1) both give 0, which ends the loop in
  // DncSend.
  return r == 1 ? 1 : 0;
}

int ChooseFileToSend(int kind) {
  DncQueue& q = dnc_state().queue;
  // The queue takes one file at a time: a count above 1 means that a file is waiting beside the
  // blank slot, and it must be removed first.
  if (q.count > 1) return 0;
  char path[zor::shell::kPathSize] = {};
  if (kind == kDncToolpath) {
    if (IsMode2D()) {
      auto prefrace = zor::shell::entry<int(char*, int*, int*)>("Prefrace");
      if (!prefrace) return zor::shell::command_unavailable("Prefrace");
      int status = 0, tool = 0;
      if (prefrace(path, &status, &tool) < 1) return 0;
    } else {
      // In the 3D mode the toolpath is chosen by number and then confirmed; declining either step
      // queues nothing.
      if (zor_get_toolpath_number(path) < 1) return 0;
      if (ConfirmToolpath3D(path, 0) < 1) return 0;
    }
  } else {
    // APT files and NC programs get their own filter besides the one for all files; other kinds
    // get only the latter.
    const int filter = kind == kDncApt ? kAptFilter : kNcFilter;
    const int ok = kind == kDncApt || kind == kDncProgram
                       ? ZorFileOpenDlg_pw(GethWndGW(), path, nullptr, 1, 2, filter, kAllFilesFilter)
                       : ZorFileOpenDlg_pw(GethWndGW(), path, nullptr, 1, 1, kAllFilesFilter, 0);
    if (!ok) return 0;
  }
  // The count is 1 here, so slot 0 is the blank one and may be overwritten. Raising both counters
  // moves the blank slot to index 1, where list() clears it at the next drawing.
  DncQueueEntry& e = q.entries[0];
  e.kind = kind;
  e.path = path;
  std::string drive, folder, name, ext;
  SplitPath(path, &drive, &folder, &name, &ext);
  e.name = name + ext;
  e.status = "...";
  ++q.count;
  ++q.current;
  return 1;
}

// A file enters at the stage its kind names and goes through the rest: toolpath to APT, APT to NC
// program, NC program to the runner. Returns 0 after any failure, which stops SendAllQueued.
int SendQueuedFile(const std::string& path, int kind) {
  std::string apt = path;
  std::string nc;
  if (kind == kDncToolpath) {
    char made[zor::shell::kPathSize] = {};
    if (!MakeProgAPT_by_toolpath(path.c_str(), made, sizeof made)) return 0;
    apt = made;
    // From here the toolpath is treated like an APT file, so the next branch converts it.
    kind = kDncApt;
  }
  if (kind == kDncApt) {
    nc = nc_path_of(apt);
    DoPostproc(apt.c_str(), nc.c_str(), GetCurrentPost());
    // Success is judged by the file times and not by a result of DoPostproc.
    if (!fresh_nc_file(apt, nc)) {
      zor_error_message(kNcNotWritten, nc.c_str());
      return 0;
    }
  } else if (kind == kDncProgram) {
    nc = path;
  } else {
    // Other kinds count as done, because a 0 here would stop the whole queue.
    return 1;
  }
  // The port is looked up after the conversion, so the NC file is written even when no port is
  // chosen.
  const int port = chosen_port(dnc_state().dialog);
  if (port <= 0) {
    zor_error_message(kNoPort);
    return 0;
  }
  char port_text[16];
  std::snprintf(port_text, sizeof port_text, "%-d", port);
  if (!dnc_state().start_runner({port_text, nc})) {
    zor_error_message(kRunnerMissing, kRunner);
    return 0;
  }
  return 1;
}

int SendAllQueued() {
  DncQueue& q = dnc_state().queue;
  // Files go out in queue order, and the first failure leaves the later ones unsent. The result is
  // 1 in either case; SendQueuedFile has reported its own errors by then.
  for (int i = 0; i < q.count; ++i)
    if (!SendQueuedFile(q.entries[i].path, q.entries[i].kind)) break;
  return 1;
}

}  // namespace uvpost

using namespace uvpost;

extern "C" int DncSend() {
  DncState& st = dnc_state();
  // The flag lives in the state, so the application path is determined once and not at each call.
  if (!st.application_path_known) {
    GetApplicationPath();
    st.application_path_known = true;
  }
  // The dialog is closed while a file is chosen, because a toolpath may have to be picked in the
  // graphic window, and is then shown again with the queue as it stands.
  for (;;) {
    int action = 0;
    int kind = 0;
    if (!DncDialog(&action, &kind) || action == 0) return 1;
    // The result is not needed: after a cancelled choice the dialog returns with the queue
    // unchanged.
    ChooseFileToSend(kind);
  }
}
