// The composition dialog MAKEPROG and the composition loop around it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "shell/file_dialogs.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "base/shell_state.h"
#include "utils/file_utils.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/operation_technology.h"
#include "uvpost/tech_card.h"
#include "uvpost/command_operations.h"
#include "uvpost/composition_requests.h"
#include "uvpost/operation_editing.h"
#include "uvpost/program_file.h"
#include "uvpost/program_settings_dialogs.h"
#include "uvpost/technology_dialogs.h"
#include "uvpost/technology_settings.h"

namespace uvpost {
namespace {

constexpr int kList = 3185;
constexpr int kPostName = 3274;
constexpr int kRewriteButton = 3200;
constexpr int kCaption = 350;
constexpr int kSaveQuestion = 242;
constexpr int kDeleteQuestion = 710;
constexpr int kColumnTitles = 706;
constexpr int kTypeNames = 701;

// The n-th line (from 0) of a message whose lines end with carriage returns.
std::string message_line(int message, int n) {
  const std::string all = get_message(message);
  size_t start = 0;
  // Each pass steps over one carriage return: for "a\rb\rc" and n = 1 the start moves to 2 and the
  // result is "b". Too few lines give an empty string.
  for (int i = 0; i < n; ++i) {
    start = all.find('\r', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For the last line find returns npos; the count is then far past the end and substr clips it to
  // the rest of the text.
  return all.substr(start, all.find('\r', start) - start);
}

void set_caption() {
  char caption[400];
  // The message text itself is the format string and has to contain one %s for the program name.
  std::snprintf(caption, sizeof caption, get_message(kCaption), composition().program_name.c_str());
  // Between two showings there is no dialog handle; the caption is then set by the next
  // WM_INITDIALOG, which calls this again.
  if (composition().dialog) SetWindowTextA(composition().dialog, caption);
}

void set_cell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  // Column 0 inserts the row and the other columns only fill it, so a row's column 0 must be set
  // first and rows must be added in ascending order.
  SendMessageA(list, column == 0 ? LVM_INSERTITEMA : LVM_SETITEMTEXTA, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
}

void add_columns(HWND list) {
  for (int c = 0; c < 6; ++c) {
    std::string title = message_line(kColumnTitles, c);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    // Eight pixels a character with one character to spare, and 200 more for the last column: a
    // title of four characters gets 40 pixels, or 240 in column 5.
    col.cx = 8 * static_cast<int>(title.size() + 1) + (c == 5 ? 200 : 0);
    col.pszText = title.data();
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
}

// Rebuilds the whole list from the operations instead of patching rows, so any command that
// changes the program only has to call this afterwards. The selection survives because it is kept
// in the composition and not in the control.
void refresh(HWND dlg) {
  HWND list = GetDlgItem(dlg, kList);
  const std::vector<OperationRow> rows = BuildOperationRows();
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  char b[32];
  for (size_t i = 0; i < rows.size(); ++i) {
    const OperationRow& r = rows[i];
    const int row = static_cast<int>(i);
    // A row of kind 1 carries no operation data, so it gets fixed marks in all six columns.
    if (r.kind == 1) {
      const char* cells[] = {"  ===", "<->", "===", "==", "===", "================"};
      for (int c = 0; c < 6; ++c) set_cell(list, row, c, cells[c]);
      continue;
    }
    // A zero number leaves the cell blank. The blank format has no conversion, and printf ignores
    // the surplus argument.
    std::snprintf(b, sizeof b, r.number ? " %5d" : "       ", r.number);
    set_cell(list, row, 0, b);
    set_cell(list, row, 1, "");
    set_cell(list, row, 2, r.enabled ? "X" : "");
    // Kinds of operation rows count from 11: kind 11 takes the first line of the type names, kind
    // 13 the third.
    set_cell(list, row, 3, message_line(kTypeNames, r.kind - 11));
    // Only tool numbers from 1 to 999 are shown; others leave the cell blank.
    std::snprintf(b, sizeof b, r.tool >= 1 && r.tool <= 999 ? " %3d" : "       ", r.tool);
    set_cell(list, row, 4, b);
    set_cell(list, row, 5, r.text);
  }
  Composition& c = composition();
  // After a deletion the remembered row can lie past the end, so it is pulled back to the last
  // row. std::clamp needs at least one row here.
  c.selected_row = std::clamp(c.selected_row, 0, static_cast<int>(rows.size()) - 1);
  LVITEMA state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // This makes the control send LVN_ITEMCHANGED, and on_list_notify then stores the same row
  // again, which does no harm.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(c.selected_row), reinterpret_cast<LPARAM>(&state));
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(c.selected_row), 0);
}

// Saves the program and its settings; the modified mark is cleared.
void save_program() {
  if (ProgFileWrite(composition().program_path.c_str()) == 0) ModeStgWrite();
}

// Asks to save a modified program: false when the user cancelled.
bool settle_modified(HWND dlg) {
  if (!program().modified) return true;
  const int answer = zor_confirm_pw(dlg, kSaveQuestion);
  if (answer < 0) return false;
  // An answer of 0 falls through: the changes are not saved, but the caller may go on.
  if (answer == 1) save_program();
  return true;
}

void start_program(const std::string& path) {
  Composition& c = composition();
  c.program_path = path;
  c.program_name = path;
  set_caption();
  program().modified = false;
}

void new_program() {
  std::string path;
  ClearOperations();
  if (NextFreeProgramNumber(current_detail_path(), "p", &path) < 0) return;
  start_program(path);
}

// Reads a saved program chosen by the user; false when the choice was
// cancelled (the list is then empty). The program's postprocessor becomes
// the current one.
bool open_program(int preselect) {
  ClearOperations();
  const int n = ChooseProgramNumber(current_detail_path(), preselect);
  if (n < 1) return false;
  const std::string path = ProgramPath(current_detail_path(), n);
  ProgFileRead(path.c_str());
  // An empty postprocessor name is not stored, so it cannot replace the remembered choice.
  if (!program().current_post.empty()) {
    program().post_known = true;
    store_current_post();
  }
  start_program(path);
  return true;
}

void delete_program(HWND dlg) {
  const int n = ChooseProgramNumber(current_detail_path(), 0);
  if (n < 1) return;
  const std::string path = ProgramPath(current_detail_path(), n);
  if (zor_confirm_pw(dlg, zor_make_message_tmp(kDeleteQuestion, path.c_str())) != 1) return;
  // One program number stands for four files that differ in the first letter of the extension:
  // number 7 removes p07, a07, m07 and t07.
  for (const char* ext : {"p%02d", "a%02d", "m%02d", "t%02d"}) {
    char e[16];
    std::snprintf(e, sizeof e, ext, n);
    DeleteFileByName(ReplacePathParts(current_detail_path().c_str(), nullptr, e).c_str());
  }
}

void save_as(HWND dlg) {
  char file[260];
  // The buffer proposes the current path and brings back the chosen one; a cancelled dialog leaves
  // the path, the name and the caption as they were.
  std::snprintf(file, sizeof file, "%s", composition().program_path.c_str());
  if (!ZorFileSaveDlg_pw(dlg, file, nullptr, 2, 758, 750)) return;
  composition().program_path = composition().program_name = file;
  set_caption();
  ProgFileWrite(file);
}

// Buttons that end the dialog with a request for the composition loop.
bool end_with_code(HWND dlg, int id) {
  int code = 0;
  // The codes are the ones the loop in MakeProgAPT acts on: 1 to 3 it handles itself, the others
  // go to RunCompositionRequest. An id not listed here returns false, and on_command then handles
  // it with the dialog still open.
  switch (id) {
    case 3: code = 9; break;
    case 3187: code = 1; break;
    case 3193: code = 2; break;
    case 1273: code = 4; break;
    case 1326: code = 5; break;
    case 1365: code = 8; break;
    case 3194:
      // True without EndDialog: the button counts as handled, but the dialog stays open because
      // the selected row holds no operation.
      if (OperationOfRow(composition().selected_row) < 0) return true;
      code = 3;
      break;
    default: return false;
  }
  // The loop takes code 0 or a result of 0 or less as the end of the composition, so a request
  // needs both a non-zero code and the result 1.
  composition().code = code;
  EndDialog(dlg, 1);
  return true;
}

// A case that breaks ends in refresh, and one that returns skips it, either because the dialog is
// ending or because nothing in the list has changed. A new case that alters the operations must
// therefore break.
void on_command(HWND dlg, int id) {
  Composition& c = composition();
  if (end_with_code(dlg, id)) return;
  switch (id) {
    case IDOK:
    case IDCANCEL: {
      // Code 0 ends the loop for OK and Cancel alike; it also wipes a request left by an earlier
      // command.
      c.code = 0;
      std::string script;
      // On OK the postprocessor is stored only if its script can be found.
      if (id == IDOK && PostScriptPath(&script, current_post())) store_current_post();
      // Cancelling the save question keeps the dialog open, on OK as well as on Cancel.
      if (!settle_modified(dlg)) return;
      EndDialog(dlg, id == IDOK ? 1 : 0);
      return;
    }
    case 3186: DeleteOperation(OperationOfRow(c.selected_row)); break;
    case 3192: MakeAptForProgram(dlg); break;
    case 3195: save_program(); break;
    case 3196: ClearOperations(); break;
    case 3197: save_as(dlg); break;
    case 3201: {
      // The chooser works on a copy, so backing out leaves the current postprocessor unchanged.
      std::string name = current_post();
      if (ChoosePostprocessor(dlg, &name)) current_post() = name;
      SetDlgItemTextA(dlg, kPostName, current_post().c_str());
      settings().post_name = current_post();
      break;
    }
    case 3202: MakeAptAndPostprocess(dlg); break;
    case 3199: EditCurrentTechnology(dlg); break;
    case 5:
      // The sketch is drawn once the dialog is out of the way.
      if (TechCardOptionsDialog(dlg) == 2) {
        composition().code = 8;
        EndDialog(dlg, 1);
        return;
      }
      break;
    case 3203:
      SortOperationsByTool();
      // Sorting gives the old position another meaning, so it is moved to the end of the list.
      program().current = CountOperations();
      break;
    case 3205:
      if (!settle_modified(dlg)) return;
      // A cancelled choice goes on to refresh too, since open_program has already emptied the
      // list.
      open_program(0);
      SetDlgItemTextA(dlg, kPostName, current_post().c_str());
      break;
    case 3206:
      if (!settle_modified(dlg)) return;
      new_program();
      break;
    case 3208: delete_program(dlg); break;
    case 3189:
      // Result 3 asks for the stock block to be taken from the drawing, which needs this dialog
      // closed; request 9 does it in the loop.
      if (APT_Settings(dlg) == 3) {
        c.code = 9;
        EndDialog(dlg, 1);
        return;
      }
      // The settings dialog may have changed the machine kind, and rewriting is offered for
      // milling only.
      EnableWindow(GetDlgItem(dlg, kRewriteButton), settings().machine_kind == kMilling);
      break;
    case 3191:
      if (!AddCommandOperation(dlg)) return;
      break;
    case 3188: MoveOperation(c.selected_row); break;
    case 3198:
      // Result -1 asks to show the operation's toolpath; request 7 does that after the dialog has
      // closed.
      if (EditOperation(dlg, c.selected_row, 1) == -1) {
        c.code = 7;
        EndDialog(dlg, 1);
        return;
      }
      break;
    case 3204: CopyOperation(c.selected_row); break;
    case 3207: AddToolpathOperations(dlg); break;
    case 3190: TechnologyDialogOfKind(dlg, 0); break;
    case kRewriteButton: AptRewriteDialog(dlg); break;
    default: return;
  }
  refresh(dlg);
}

// Clicks and keys in the operation list.
void on_list_notify(HWND dlg, const NMHDR* hdr) {
  Composition& c = composition();
  if (hdr->code == LVN_ITEMCHANGED) {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(hdr);
    // The commands act on selected_row and do not ask the control, so each selection change must
    // be recorded here. Deselections are ignored, which keeps the last row while the list is
    // refilled.
    if (nm->uNewState & LVIS_SELECTED) c.selected_row = nm->iItem;
    return;
  }
  int changed = 0, edit = 0;
  if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == NM_RCLICK) {
    const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(hdr);
    // A click outside the items reports row -1; it is taken as the row numbered CountOperations().
    const int row = nm->iItem < 0 ? CountOperations() : nm->iItem;
    // A right click works in any column; otherwise single clicks serve columns 1 and 2, and double
    // clicks columns 0, 3, 4 and 5. The two sets must not overlap, because Windows sends NM_CLICK
    // before NM_DBLCLK.
    if (hdr->code == NM_RCLICK) edit = EditOperation(dlg, row, 2);
    else if (hdr->code == NM_CLICK && nm->iSubItem == 1) changed = MoveInsertionPoint(row);
    else if (hdr->code == NM_CLICK && nm->iSubItem == 2) changed = ToggleOperationEnabled(row);
    else if (hdr->code == NM_DBLCLK && nm->iSubItem == 5) changed = RenameOperation(row);
    else if (hdr->code == NM_DBLCLK && nm->iSubItem == 4) changed = EditOperationTool(row);
    else if (hdr->code == NM_DBLCLK && nm->iSubItem == 3) edit = EditOperation(dlg, row, 1);
    else if (hdr->code == NM_DBLCLK && nm->iSubItem == 0) edit = EditOperation(dlg, row, 2);
  } else if (hdr->code == LVN_KEYDOWN) {
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(hdr);
    if (key->wVKey == VK_DELETE) changed = DeleteOperation(OperationOfRow(c.selected_row));
    if (key->wVKey == VK_INSERT) changed = MoveInsertionPoint(c.selected_row);
  }
  if (edit == -1) {
    c.code = 7;
    EndDialog(dlg, 1);
    return;
  }
  if (changed || edit) refresh(dlg);
}

INT_PTR composition_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Composition& c = composition();
  switch (msg) {
    case WM_INITDIALOG:
      // The handle must be set before set_caption, which writes only to an open dialog. Likewise
      // the columns are added before refresh fills their cells.
      c.dialog = dlg;
      SetDialogOrigin(dlg, c.x, c.y, c.x == -1);
      set_caption();
      EnableWindow(GetDlgItem(dlg, kRewriteButton), settings().machine_kind == kMilling);
      SetDlgItemTextA(dlg, kPostName, current_post().c_str());
      add_columns(GetDlgItem(dlg, kList));
      refresh(dlg);
      return TRUE;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr && hdr->idFrom == kList) on_list_notify(dlg, hdr);
      return FALSE;
    }
    case WM_COMMAND:
      on_command(dlg, LOWORD(wp));
      return TRUE;
    case WM_DESTROY:
      // The loop closes and reopens the dialog around each request, so the position is kept for
      // the next showing.
      GetDialogOrigin(dlg, &c.x, &c.y);
      c.dialog = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace
}  // namespace uvpost

using namespace uvpost;

// Mode 1 opens a saved program and any other mode starts a new one under a free number. Returns 0
// if no program was chosen or no number was free, and 1 once the composition has ended.
extern "C" int MakeProgAPT(int mode) {
  Composition& c = composition();
  // A null path becomes an empty string, because a std::string must not be assigned from null.
  current_detail_path() = ZorGetPath() ? ZorGetPath() : "";
  if (mode == 1) {
    int last = 0;
    std::string drive, folder, name, ext;
    SplitPath(c.program_path.c_str(), &drive, &folder, &name, &ext);
    // The last program is proposed again: ".p07" preselects 7, an extension of another form
    // preselects 1, and a path without an extension leaves 0.
    if (!ext.empty() && std::sscanf(ext.c_str(), ".p%d", &last) != 1) last = 1;
    if (!open_program(last)) return 0;
  } else {
    ClearOperations();
    std::string path;
    if (NextFreeProgramNumber(current_detail_path(), "p", &path) < 0) return 0;
    c.program_path = path;
    ModeStgRead();
  }
  c.program_name = c.program_path;
  set_caption();
  // Cleared after the reading or emptying above, so that settle_modified does not ask to save a
  // program nobody has changed yet.
  program().modified = false;
  // The dialog is modal, so work in the graphic window has to wait until it has closed: each pass
  // shows it, carries out the one request it left behind and shows it again.
  for (;;) {
    c.code = 0;
    const INT_PTR r = DialogBoxParamA(GetResInstance(), "MAKEPROG", GethWndGW(), composition_proc, 0);
    // Covers Cancel (0), OK (1 with code 0) and a dialog that could not be created (-1).
    if (r <= 0 || c.code == 0) return 1;
    int result = 0;
    switch (c.code) {
      case 1: result = AddToolpathOperation(GethWndGW()); break;
      case 2: result = AddProcOperation(GethWndGW()); break;
      case 3: result = InsertSubroutineCalls(c.selected_row); break;
      default: result = RunCompositionRequest(c.code); break;
    }
    // Only a negative result ends the composition; 0, for example from a cancelled pick, brings
    // the dialog back.
    if (result < 0) return 1;
  }
}
