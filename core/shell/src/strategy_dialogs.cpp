// The tabbed dialog "MIL_2B" of the 3D strategies and what each strategy's
// dialog hands over.
#include "shell/strategy_dialogs.h"

#include <cstring>
#include <vector>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "platform/dialog.h"
#include "shell/tab_dialogs.h"
#include "shell/toolpath_menus.h"
#include "strategy_pages.h"
#include "strategy_params.h"
#include "toolpath/path_list.h"
#include "utils/param_store.h"

namespace zor::shell {
namespace {

// Runs the tabbed dialogs of the strategies and delivers what the user entered. An exported
// function picks a constant DialogKind; run_dialog loads the group's stored values over its
// defaults, publishes an OpenDialog through the session state and runs the modal window. The
// window procedures find their data through that pointer alone, so it is set before the window is
// created and put back afterwards. On OK the shown pages are read, the values stored, and the
// hand_over functions fill the caller's structures and the shared settings; on cancel the caller's
// outputs stay untouched.
constexpr int kTabControl = 3315;
constexpr int kStoreDefaults = 3410;
// The cutter page plus at most four strategy pages. It sizes the arrays of OpenDialog, and kCreate
// and kLeave need one function for each of these places.
constexpr int kMaxPages = 5;

struct DialogKind {
  StrategyGroup group;
  int title;
  int page_names;
  std::vector<const char*> pages;  // after the cutter page
};

// The dialog that is open: one at a time, in the command's thread.
struct OpenDialog {
  const DialogKind* kind = nullptr;
  StrategyValues values;
  // The working copy of the cutter, apart from values.tool: put_cutter and take_cutter use this
  // one, and it has to be copied into values.tool before the values are stored.
  CutterRecord cutter;
  TabPage tabs[kMaxPages] = {};
  // Entry 0 stays null because the cutter page has no StrategyPage, so layouts are looked up from
  // index 1 on.
  const StrategyPage* pages[kMaxPages] = {};
  int count = 0;
  int current = 0;
};
// The run's strategy dialogs: the open one, and where each group's dialog
// was left and on which page it opens again.
constexpr int kGroups = 7;
// Both arrays are indexed by the numeric value of StrategyGroup, SrfUV 0 to ZLevel 6, so kGroups
// must grow with that enum. Variants of one strategy share a group and so one position and one
// remembered page.
struct StrategyDialogs {
  OpenDialog* open = nullptr;
  DialogPlace places[kGroups];
  int pages[kGroups] = {};
};
StrategyDialogs& dialogs() { return zor::model::session().state<StrategyDialogs>(); }

OpenDialog*& open_dialog() { return dialogs().open; }

DialogPlace& place_of(StrategyGroup group) { return dialogs().places[static_cast<int>(group)]; }

// Each dialog opens on the page it was left on.
int& page_of(StrategyGroup group) { return dialogs().pages[static_cast<int>(group)]; }

// ---- The cutter page of the 2D library, found by name ----

HWND create_cutter_page(HWND dialog) {
  auto create = entry<HWND(HWND)>("CreateDlgGr3Freza5");
  // Without the entry there is no window, and read_all_pages then leaves the cutter as it was
  // loaded.
  return create ? create(dialog) : nullptr;
}
int leave_cutter_page(HWND page) {
  auto save = entry<int(HWND)>("TabSaveDlgGr3Freza5");
  // 1 means the page may be left, so a missing entry does not hold the user on the tab.
  return save ? save(page) : 1;
}
void put_cutter(const CutterRecord& c) {
  if (auto set = entry<void(const CutterRecord*)>("SetTabParamsGr3Freza5")) set(&c);
}
void take_cutter(CutterRecord& c) {
  if (auto get = entry<void(CutterRecord*)>("GetTabParamsGr3Freza5")) get(&c);
  // Ends the name inside its buffer whatever the entry wrote; a name that fills the buffer loses
  // its last character.
  c.name[sizeof c.name - 1] = '\0';
}

// ---- The strategy's pages ----

INT_PTR page_proc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  // The page's number is stored only at WM_INITDIALOG. Until then this reads 0, which the index >
  // 0 test of the click branch turns away.
  const int index = static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
  OpenDialog* d = open_dialog();
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(page, DWLP_USER, lp);
    const StrategyPage& layout = *d->pages[lp];
    ShowPageValues(page, layout, d->values);
    // Runs after the values are shown, because an update may correct a value and has to set its
    // radio group again.
    if (layout.update) layout.update(page, d->values, d->kind->group == StrategyGroup::ZLevel);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && d && index > 0) {
    const StrategyPage& layout = *d->pages[index];
    // The page's own button goes first. When it is handled, the choices have not changed and need
    // not be read again.
    if (layout.command && layout.command(page, LOWORD(wp), d->values)) return TRUE;
    // Takes over radio buttons and check boxes only, so a click never complains about a number
    // that is still half typed. The update then works from the new choices.
    ReadPageChoices(page, layout, d->values);
    if (layout.update) layout.update(page, d->values, d->kind->group == StrategyGroup::ZLevel);
    return TRUE;
  }
  return FALSE;
}

HWND create_page(int index, HWND dialog) {
  const char* name = open_dialog()->pages[index]->name;
  // The index travels as the lParam of WM_INITDIALOG, where page_proc keeps it for the later
  // messages.
  HWND page = CreateDialogParamA(GetResInstance(), name, dialog, page_proc, index);
  if (page) ZorSetDlgName(page, name);
  return page;
}
int leave_page(int index, HWND page) {
  OpenDialog& d = *open_dialog();
  return ReadPageFields(page, *d.pages[index], d.values) ? 1 : 0;
}

// A TabPage's functions receive just a window, so the page number is built into the function
// itself: leave_nth<2> calls leave_page(2, page).
template <int N>
HWND create_nth(HWND dialog) {
  return create_page(N, dialog);
}
template <int N>
int leave_nth(HWND page) {
  return leave_page(N, page);
}
// Position n serves tab n here and in kLeave, so the two tables must stay in step. Position 0 is
// the cutter page of the 2D library.
constexpr HWND (*kCreate[kMaxPages])(HWND) = {create_cutter_page, create_nth<1>, create_nth<2>, create_nth<3>,
                                               create_nth<4>};
constexpr int (*kLeave[kMaxPages])(HWND) = {leave_cutter_page, leave_nth<1>, leave_nth<2>, leave_nth<3>, leave_nth<4>};

// Every page that was shown gives its values back (the cutter page too).
void read_all_pages(OpenDialog& d) {
  // A tab without a window was not shown and keeps the values loaded from the store. The results
  // of the reads are not tested here; both callers first check the current page with
  // current_page_passes.
  if (d.tabs[0].window) take_cutter(d.cutter);
  for (int n = 1; n < d.count; ++n)
    if (d.tabs[n].window) ReadPageFields(d.tabs[n].window, *d.pages[n], d.values);
}

bool current_page_passes(OpenDialog& d) {
  TabPage& p = d.tabs[d.current];
  // A page without a leave function or without a window has nothing to check and passes.
  return !p.leave || !p.window || p.leave(p.window);
}

INT_PTR dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Fetched for each message, including those Windows sends before WM_INITDIALOG, which is why the
  // pointer must be set before DialogBoxParamA.
  OpenDialog& d = *open_dialog();
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, "MIL_2B");
      place_of(d.kind->group).restore(dlg);
      SetWindowTextA(dlg, get_message(d.kind->title));
      InitTabDlg(dlg, d.tabs, d.count, d.current, d.kind->page_names, kTabControl);
      return TRUE;
    case WM_DESTROY:
      // The position is taken while the window still exists.
      place_of(d.kind->group).keep(dlg);
      DestroyTabWnds(d.tabs, d.count);
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lp);
      if (n && n->idFrom == kTabControl) {
        // A dialog procedure's return value only says that the message was handled; the answer for
        // the tab control has to go through DWLP_MSGRESULT. TabOnNotify also gets the address of
        // d.current, which run_dialog remembers at the end.
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TabOnNotify(dlg, n, d.tabs, &d.current));
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        if (current_page_passes(d)) {
          // The pages are read while their windows exist: WM_DESTROY removes them before
          // DialogBoxParamA returns to run_dialog. If the current page refuses its input, the
          // dialog stays open.
          read_all_pages(d);
          EndDialog(dlg, 1);
        }
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      if (LOWORD(wp) == kStoreDefaults) {
        // The defaults go to the parameter file; the dialog stays open. The
        // cutter alone (re-computation) has no table to store.
        if (d.count > 1 && current_page_passes(d)) {
          read_all_pages(d);
          // The rows hold addresses inside d.values, not copies, so the cutter assigned on the
          // next line is still part of what is written.
          StrategyTable table = MakeStrategyTable(d.kind->group, d.values);
          d.values.tool = d.cutter;
          ZDP_UpdateIni(table.rows.data(), table.count());
        }
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Shows the dialog of kind over the stored values; on OK the values are
// stored and left in values.
bool run_dialog(const DialogKind& kind, StrategyValues& values) {
  OpenDialog d;
  d.kind = &kind;
  // The order matters: defaults first, then the table over these variables, then the stored values
  // on top. The table points into d.values, so d must stay in place until ZDP_Set.
  d.values = StrategyDefaults(kind.group);
  StrategyTable table = MakeStrategyTable(kind.group, d.values);
  ZDP_Get(table.rows.data(), table.count());
  // What the pages would show of stored values they do not offer.
  if (kind.group != StrategyGroup::ZLevel && d.values.BlockType == 2) d.values.BlockType = 0;
  // The same correction as update_surface_uv makes, needed here because that page may not be
  // opened: MillType 0 with PathTactic 2 becomes PathTactic 1.
  if (d.values.MillType == 0 && d.values.PathTactic == 2) d.values.PathTactic = 1;
  d.cutter = d.values.tool;
  d.count = static_cast<int>(kind.pages.size()) + 1;
  for (int n = 0; n < d.count; ++n) {
    d.tabs[n] = {nullptr, kCreate[n], kLeave[n]};
    // Tab n shows name n - 1 of the list, since tab 0 is the cutter page.
    if (n > 0) d.pages[n] = FindStrategyPage(kind.pages[n - 1]);
  }
  // A remembered page beyond this dialog's tabs falls back to the cutter page; with 3 tabs, 2 is
  // kept and 3 becomes 0.
  d.current = page_of(kind.group) < d.count ? page_of(kind.group) : 0;
  put_cutter(d.cutter);
  // Keeps the pointer of a dialog that may already be open, so that one finds its own data again
  // when this one closes.
  OpenDialog* outer = open_dialog();
  open_dialog() = &d;
  const INT_PTR result = DialogBoxParamA(GetResInstance(), "MIL_2B", GethWndGW(), dialog_proc, 0);
  open_dialog() = outer;
  // Remembered on cancel too, as this comes before the result is tested.
  page_of(kind.group) = d.current;
  if (result != 1) return false;
  // The rows point at values.tool and not at d.cutter, so without this copy ZDP_Set would store
  // the old cutter.
  d.values.tool = d.cutter;
  ZDP_Set(table.rows.data(), table.count());
  values = d.values;
  return true;
}

// The dialogs of each strategy: constant tables, made as the library loads
// (their page lists need construction) and only read after.
const DialogKind kCont[2] = {
    {StrategyGroup::Cont, 498, 497, {"TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}},
    {StrategyGroup::Cont, 550, 497, {"TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}},
};
// The variants differ only in their title; sharing the group, they also share their stored values.
const DialogKind kMill2B[3] = {
    {StrategyGroup::Mill2B, 496, 493, {"TAB_STRATEGY", "TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}},
    {StrategyGroup::Mill2B, 586, 493, {"TAB_STRATEGY", "TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}},
    {StrategyGroup::Mill2B, 587, 493, {"TAB_STRATEGY", "TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}},
};
const DialogKind kEquid{StrategyGroup::Equid, 495, 493, {"TAB_STRAT_EQUID", "TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}};
const DialogKind kTrix{StrategyGroup::Trix, 494, 493, {"TAB_STRAT_TRIX", "TAB_PATHPAR", "TAB_CLRJUMP", "TAB_BLOCK"}};
// TAB_BLOCK also serves the mesh dialogs; the group decides whether its third choice is offered.
const DialogKind kZLevel{
    StrategyGroup::ZLevel, 499, 501, {"TAB_RM_LAYER", "TAB_RM_CUTIN", "TAB_RM_CLRJUMP", "TAB_BLOCK"}};
const DialogKind kSrfUV{StrategyGroup::SrfUV, 544, 543, {"TAB_JMPTYPE", "TAB_PATHPARSRFUV"}};
const DialogKind kCntOnSrf[2] = {
    {StrategyGroup::CntOnSrf, 498, 543, {"TAB_JMPTYPE", "TAB_PATHPARSRF"}},
    {StrategyGroup::CntOnSrf, 549, 543, {"TAB_JMPTYPE", "TAB_PATHPARSRF"}},
};
// Has no strategy pages, so its single tab is the cutter. Its group only lends it the window
// position of the Cont dialogs; no table is read or stored.
const DialogKind kRecalc{StrategyGroup::Cont, 549, 543, {}};

// The cutter page into the settings the strategies and the writer read.
void hand_over_cutter(const StrategyValues& v) {
  auto& s = toolpath::path_writer_settings();
  s.D = v.tool.D;
  s.R = v.tool.R;
  s.L = v.tool.L;
  s.taper = v.tool.taper;
  s.cutter_code = v.tool.position;
  // strnlen keeps the copy within the buffer even if the name has no terminator.
  s.cutter_name.assign(v.tool.name, strnlen(v.tool.name, sizeof v.tool.name));
}

// What every mesh dialog hands over besides its own values.
void hand_over_mesh(const StrategyValues& v, StockBlock* block, bool with_step, bool hatch) {
  // Cont has no Step row, so its v.Step is just the default 10; the flag keeps that from
  // overwriting the caller's step. The hatch flag does the same for the angle, which only Trix has
  // among the mesh groups.
  if (with_step) block->step = v.Step;
  block->accuracy = v.Accur;
  if (hatch) block->hatch_angle = v.TrixAngle;
  block->allowance = v.Drad;
  block->block_type = v.BlockType;
  block->hatch_type = v.TrixType;
  block->jump_height_rule = v.ClrJmpMin;
  block->between_boundaries_move = v.BBMove;
  block->rotation_type = v.RotType;
  block->link_type = v.JumpType;
  block->jump_path = v.JumpPath;
  block->polygon_accuracy = v.PolygAccur;
  auto& s = toolpath::path_writer_settings();
  s.clearance = v.Clearance;
  hand_over_cutter(v);
  s.slow_length = v.SlowLen;
  StockBox box;
  // Read, changed and written back, so that the other members of the stored box survive.
  GetStoredStockBox(&box);
  box.auto_size = v.BLK_AutoSize;
  SetStoredStockBox(&box);
  // A key of its own outside the groups, written in addition to the group's "Round" row.
  ZPRM_Set("Sys/Mill3D/bRound", ZPRM_INT, v.Round);
}

void hand_over_surface(const StrategyValues& v, CutterRecord* cutter, SurfaceDialogValues* out, bool uv) {
  *cutter = v.tool;
  out->accuracy = v.Accur;
  out->allowance = v.Drad;
  out->slow_length = v.SlowLen;
  out->slope5d = v.Slope5D;
  out->angle4d = v.Angle4D;
  out->jump[0] = v.AxisJmpIn;
  out->jump[1] = v.NormJmpIn;
  out->jump[2] = v.AxisJmpOut;
  out->jump[3] = v.NormJmpOut;
  // 0 stands for MillType 0 and the two orientations follow as 1 and 2. With MillType 2 and
  // ToolOrient 1 this gives 2, and the rotary mode below gives 0.
  out->orientation_mode = v.MillType == 0 ? 0 : v.ToolOrient + 1;
  // Set for MillType 1 only: Mode4D 0, 1, 2 becomes 1, 2, 3.
  out->rotary_mode = v.MillType == 1 ? v.Mode4D + 1 : 0;
  out->clearance = v.Clearance;
  // The remaining values have no rows in the CntOnSrf group, so its caller's members are left as
  // they are.
  if (!uv) return;
  out->scallop = v.Rough;
  out->jump_height = v.JumpHeight;
  out->end_extension = v.ExtEnd;
  out->inter_pass_feed = v.InterStrFeed;
  out->pattern = v.PathTactic;
  out->loop_shift = v.EqLoopShift;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int Cont3DDialog(int variant, StockBlock* block) {
  StrategyValues v;
  if (!run_dialog(kCont[variant == 1 ? 1 : 0], v)) return 0;
  hand_over_mesh(v, block, false, false);
  return 1;
}

int Mill2BDialog(StockBlock* block, int* aux_lines, int* trix_xy, int variant) {
  StrategyValues v;
  // A variant outside 0 to 2 opens the first dialog, so 5 acts like 0.
  if (!run_dialog(kMill2B[variant >= 0 && variant <= 2 ? variant : 0], v)) return 0;
  hand_over_mesh(v, block, true, false);
  *aux_lines = v.AuxLines;
  *trix_xy = v.TrixXY;
  return 1;
}

int EquidDialog(StockBlock* block) {
  StrategyValues v;
  if (!run_dialog(kEquid, v)) return 0;
  hand_over_mesh(v, block, true, false);
  // Changes a shared setting rather than the block, and only after OK.
  SetToolAxisOutput(v.Cor3D);
  return 1;
}

int TrixDialog(StockBlock* block, int* cnt_path, int* cnt_then_trix) {
  StrategyValues v;
  if (!run_dialog(kTrix, v)) return 0;
  hand_over_mesh(v, block, true, true);
  SetToolAxisOutput(v.Cor3D);
  *cnt_path = v.CntPath;
  *cnt_then_trix = v.CntThenTrix;
  return 1;
}

int ZLevelDialog(ZLevelDialogValues* z) {
  StrategyValues v;
  if (!run_dialog(kZLevel, v)) return 0;
  // Only the cutter goes to the shared settings here; the rest is returned in z, whose initializer
  // below is positional and must follow the member order of ZLevelDialogValues.
  hand_over_cutter(v);
  *z = ZLevelDialogValues{v.RoughType, v.Strip,     v.EntryType, v.PntType,  v.PntNear,      v.RotType,
                          v.TrixAngle, v.TrixType,  v.RadCor,    v.CloseEps, v.BlockType,    v.Zclr,
                          v.ClrJmpMin, v.InversTrix, v.MillByLayers, v.CntPath, v.CntThenTrix, v.DoJump,
                          v.Accur,     v.Drad,      v.CorLen,    v.IOnorm,   v.IOnormLen,    v.IOarc,
                          v.IOarcR,    v.IOarcA,    v.SlpLen};
  // The pages offer three entry types and two point types, but a page that was not opened passes
  // the stored number on unchecked; one out of range becomes 0.
  if (z->entry_type < 0 || z->entry_type > 2) z->entry_type = 0;
  if (z->point_type < 0 || z->point_type > 1) z->point_type = 0;
  return 1;
}

int SrfUVDialog(CutterRecord* cutter, SurfaceDialogValues* values) {
  StrategyValues v;
  if (!run_dialog(kSrfUV, v)) return 0;
  hand_over_surface(v, cutter, values, true);
  return 1;
}

int CntOnSrfDialog(int variant, CutterRecord* cutter, SurfaceDialogValues* values) {
  StrategyValues v;
  if (!run_dialog(kCntOnSrf[variant == 1 ? 1 : 0], v)) return 0;
  hand_over_surface(v, cutter, values, false);
  return 1;
}

int RecalcDialog(CutterRecord* cutter) {
  // No table: the cutter comes in and goes out as it is.
  OpenDialog d;
  d.kind = &kRecalc;
  d.cutter = *cutter;
  // One tab also turns off the store-defaults button, which dialog_proc answers only for more than
  // one.
  d.count = 1;
  d.tabs[0] = {nullptr, kCreate[0], kLeave[0]};
  put_cutter(d.cutter);
  OpenDialog* outer = open_dialog();
  open_dialog() = &d;
  const INT_PTR result = DialogBoxParamA(GetResInstance(), "MIL_2B", GethWndGW(), dialog_proc, 0);
  open_dialog() = outer;
  if (result != 1) return 0;
  *cutter = d.cutter;
  return 1;
}

}  // extern "C"

namespace {

// The strategies of the machining layer find their dialogs by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Cont3DDialog", reinterpret_cast<void*>(&Cont3DDialog)),
     ZorRegisterEntry("Mill2BDialog", reinterpret_cast<void*>(&Mill2BDialog)),
     ZorRegisterEntry("EquidDialog", reinterpret_cast<void*>(&EquidDialog)),
     ZorRegisterEntry("TrixDialog", reinterpret_cast<void*>(&TrixDialog)),
     ZorRegisterEntry("ZLevelDialog", reinterpret_cast<void*>(&ZLevelDialog)),
     ZorRegisterEntry("SrfUVDialog", reinterpret_cast<void*>(&SrfUVDialog)),
     ZorRegisterEntry("CntOnSrfDialog", reinterpret_cast<void*>(&CntOnSrfDialog)),
     ZorRegisterEntry("RecalcDialog", reinterpret_cast<void*>(&RecalcDialog)), true);

}  // namespace
