// The tabbed dialogs of offset and zigzag pocketing.
#include <string>
#include <vector>

#include "lib2d/machining/cutter_page.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "lib2d/machining/plunge_page.h"
#include "lib2d/machining/pocket_pages.h"
#include "lib2d/machining/processing_page.h"
#include "base/shell_state.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

constexpr int kTabNames = 631;
constexpr int kOffsetCaption = 1026, kZigzagCaption = 1027;

// The order follows PlungePagePicture: 2 * kind + variant for the first four, then the one picture
// of the third kind. A Cutting value of 3 shows EQW_CUT_INCL_A, and both 4 and 5 show the last
// entry.
const char* const kEqwPictures[5] = {"EQW_CUT_VERT_H", "EQW_CUT_VERT_A", "EQW_CUT_INCL_H", "EQW_CUT_INCL_A",
                                     "EQW_CUT_SCREW"};
const char* const kShPictures[5] = {"SH_CUT_VERT_H", "SH_CUT_VERT_A", "SH_CUT_INCL_H", "SH_CUT_INCL_A", "SH_CUT_SCREW"};

// The records of the dialog that is open.
struct PocketRun {
  // Set for offset pocketing only; the zigzag dialog leaves it null and sets shading instead, so
  // each callback must use the pointer of its own dialog.
  PocketEqwParams* eqw = nullptr;
  PocketShadingParams* shading = nullptr;
  Freza5Record* cutter = nullptr;
};
PocketRun& run() {
  return session_context2d().parts.get<PocketRun>();
}


// Fills the values of all five pages in one go, before any page window exists, because a page is
// created only when its tab is shown.
void load_eqw() {
  PocketEqwParams& p = *run().eqw;
  SetTabParamsGr3Freza5(run().cutter);
  SetTabParamsEqwStr(p);
  SetTabParamsEqwPar(p);
  // The plunge page is shared with the zigzag dialog, so code, radius and picture set are loaded
  // anew at each opening; otherwise the other dialog's pictures would remain.
  SetTabParamsEqwCut(p.Cutting, p.RScrew, kEqwPictures);
  SetTabParamsParobrc();
}
// Mirrors load_eqw page by page. A page that was never opened simply hands back what was loaded,
// so its record fields come through unchanged.
void store_eqw() {
  PocketEqwParams& p = *run().eqw;
  GetTabParamsGr3Freza5(run().cutter);
  GetTabParamsEqwStr(&p);
  GetTabParamsEqwPar(&p);
  GetTabParamsEqwCut(&p.Cutting, &p.RScrew);
  GetTabParamsParobrc();
}
// Cutter and strategy go out as two tables. The cutter has a prefix of its own, which keeps this
// operation's default cutter apart from that of zigzag pocketing.
void defaults_eqw() {
  ParamRowsUpdateIni(Freza5Table("Sys/2D/PocketEqw/Freza5/", run().cutter));
  ParamRowsUpdateIni(PocketEqwTable(run().eqw));
}

void load_shading() {
  PocketShadingParams& p = *run().shading;
  SetTabParamsGr3Freza5(run().cutter);
  SetTabParamsShStr(p);
  SetTabParamsShPar(p);
  // Same page and same coding as for offset pocketing, but with the zigzag pictures.
  SetTabParamsEqwCut(p.Cutting, p.RScrew, kShPictures);
  SetTabParamsParobrc();
}
void store_shading() {
  PocketShadingParams& p = *run().shading;
  GetTabParamsGr3Freza5(run().cutter);
  GetTabParamsShStr(&p);
  GetTabParamsShPar(&p);
  GetTabParamsEqwCut(&p.Cutting, &p.RScrew);
  GetTabParamsParobrc();
}
void defaults_shading() {
  ParamRowsUpdateIni(Freza5Table("Sys/2D/PocketShading/Freza5/", run().cutter));
  ParamRowsUpdateIni(PocketShadingTable(run().shading));
}

// The position in the array is the tab index and must agree with the order of names in the tab
// name message. The check function also moves the window's fields into the page values.
const OperationPage kEqwPages[] = {{CreateDlgGr3Freza5, TabSaveDlgGr3Freza5},
                                   {CreateDlgEqwStr, TabSaveDlgEqwStr},
                                   {CreateDlgEqwPar, TabSaveDlgEqwPar},
                                   {CreateDlgEqwCut, TabSaveDlgEqwCut},
                                   {CreateDlgParobrc, TabSaveDlgParobrc}};
const OperationPage kShadingPages[] = {{CreateDlgGr3Freza5, TabSaveDlgGr3Freza5},
                                       {CreateDlgShStr, TabSaveDlgShStr},
                                       {CreateDlgShPar, TabSaveDlgShPar},
                                       {CreateDlgEqwCut, TabSaveDlgEqwCut},
                                       {CreateDlgParobrc, TabSaveDlgParobrc}};

OperationTabSpec pocket_spec(int caption, const OperationPage* pages, void (*load)(), void (*store)(),
                             void (*defaults)()) {
  OperationTabSpec s;
  s.caption = caption;
  s.tab_names = kTabNames;
  // Has to equal the length of both page arrays; a larger count would let the frame index past
  // their end.
  s.page_count = 5;
  s.pages = pages;
  s.start_at_first = false;
  s.load = load;
  s.store = store;
  s.write_defaults = defaults;
  return s;
}

}  // namespace

int OffsetPocketDialog(PocketEqwParams* strategy, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&OffsetPocketDialog>();
  // Matched by position with PocketRun: offset record, zigzag record, cutter. It is set before the
  // run because load dereferences it.
  run() = {strategy, nullptr, cutter};
  const OperationTabSpec spec = pocket_spec(kOffsetCaption, kEqwPages, load_eqw, store_eqw, defaults_eqw);
  const int r = RunOperationTabDialog(spec, state, GethWndGW());
  // Clears the borrowed pointers; a callback started without a dialog would then meet null and not
  // a stale record.
  run() = {};
  return r;
}

int ZigzagPocketDialog(PocketShadingParams* strategy, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&ZigzagPocketDialog>();
  // The offset record stays null here, so only the shading callbacks may be given to this dialog.
  run() = {nullptr, strategy, cutter};
  const OperationTabSpec spec = pocket_spec(kZigzagCaption, kShadingPages, load_shading, store_shading, defaults_shading);
  const int r = RunOperationTabDialog(spec, state, GethWndGW());
  run() = {};
  return r;
}

}  // namespace zor2d
