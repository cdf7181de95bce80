/*
 * Opens the tabbed dialogs of contour milling, engraving, marking and spider operations on records
 * owned by the caller, and returns 1 only when a dialog ends with OK. An entry function puts its
 * record pointers into the session's Run, describes its pages and callbacks in an OperationTabSpec
 * and calls RunOperationTabDialog. The callbacks are lambdas without captures, passed as plain
 * function pointers, so Run is their only route to the records. Load copies records into the page
 * values before the window appears, and store copies them back on OK or when defaults are saved.
 * Run is emptied once the dialog returns.
 */
#include "lib2d/machining/operation_instances.h"

#include <vector>

#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/engraving_pages.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "lib2d/machining/processing_page.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

constexpr int kThreeTabs = 626, kSpiderTabs = 634, kEngraving3dTabs = 863, kPocketTabs = 631;
constexpr int kConeCaption = 1026;

// The records of the dialog that is open.
struct Run {
  Freza5Record* cutter = nullptr;
  // Held without its type: strategy<T>() must be called with the same T that the entry function
  // stored here.
  void* strategy = nullptr;
  // Used by the spider dialog alone, whose values are split over two records; null for the others.
  void* second = nullptr;
  // Key prefix under which write_cutter saves the cutter, so that operations can keep separate
  // default cutters.
  const char* cutter_keys = nullptr;
};
Run& run() {
  return session_context2d().parts.get<Run>();
}
template <class T>
T& strategy() {
  // The cast checks nothing, and outside an open dialog the pointer is null, so only the callbacks
  // of a running dialog may come here.
  return *static_cast<T*>(run().strategy);
}

void write_cutter() { ParamRowsUpdateIni(Freza5Table(run().cutter_keys, run().cutter)); }

const OperationPage kCutter{CreateDlgGr3Freza5, TabSaveDlgGr3Freza5};
const OperationPage kProcessing{CreateDlgParobrc, TabSaveDlgParobrc};

// Cutter page, one strategy page, processing page; opened on the cutter page.
int run_three(int caption, OperationPage strategy_page, void (*load)(), void (*store)(), void (*defaults)(),
              OperationTabState& state) {
  // A local array is enough: the dialog is modal, so the spec and its pages are used only while
  // this call lasts.
  const OperationPage pages[] = {kCutter, strategy_page, kProcessing};
  OperationTabSpec s;
  s.caption = caption;
  s.tab_names = kThreeTabs;
  s.page_count = 3;
  s.pages = pages;
  s.load = load;
  s.store = store;
  s.write_defaults = defaults;
  const int r = RunOperationTabDialog(s, state, GethWndGW());
  // The records belong to the caller and may be gone after the return, so no pointer to them stays
  // in the session.
  run() = {};
  return r;
}

}  // namespace

int CentreContourMillDialog(CentreContourStrategy* p, Freza5Record* cutter) {
  // The function's own address is the key of the kept state, which gives this operation a state
  // apart from the other dialogs.
  OperationTabState& state = kept_tab_state<&CentreContourMillDialog>();
  // Must come before run_three, because load runs inside that call and reads these pointers at
  // once.
  run() = {cutter, p, nullptr, kMillContCentCutterKeys};
  return run_three(
      1022, {CreateDlgObrcon1, TabSaveDlgObrcon1},
      [] {
        SetTabParamsGr3Freza5(run().cutter);
        SetTabParamsObrcon1(strategy<CentreContourStrategy>());
        // The processing page takes no record from Run; its values are loaded and stored by its
        // own pair of functions.
        SetTabParamsParobrc();
      },
      [] {
        GetTabParamsGr3Freza5(run().cutter);
        GetTabParamsObrcon1(&strategy<CentreContourStrategy>());
        GetTabParamsParobrc();
      },
      [] {
        // The frame calls store just before this, so the records already hold what the pages show
        // when they are written out.
        write_cutter();
        ParamRowsUpdateIni(CentreContourTable(&strategy<CentreContourStrategy>()));
      },
      state);
}

int Engraving2DDialog(Engraving2dStrategy* p, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&Engraving2DDialog>();
  run() = {cutter, p, nullptr, "Sys/2D/Engraving2D/Freza5/"};
  return run_three(
      1025, {CreateDlgGr2Str, TabSaveDlgGr2Str},
      [] {
        SetTabParamsGr3Freza5(run().cutter);
        SetTabParamsGr2Str(strategy<Engraving2dStrategy>());
        SetTabParamsParobrc();
      },
      [] {
        GetTabParamsGr3Freza5(run().cutter);
        GetTabParamsGr2Str(&strategy<Engraving2dStrategy>());
        GetTabParamsParobrc();
      },
      [] {
        write_cutter();
        ParamRowsUpdateIni(Engraving2dTable(&strategy<Engraving2dStrategy>()));
      },
      state);
}

int MarkingDialog(MarkingStrategy* p, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&MarkingDialog>();
  run() = {cutter, p, nullptr, "Sys/2D/Marking/Freza5/"};
  return run_three(
      633, {CreateDlgMrkStr, TabSaveDlgMrkStr},
      [] {
        SetTabParamsGr3Freza5(run().cutter);
        SetTabParamsMrkStr(strategy<MarkingStrategy>());
        SetTabParamsParobrc();
      },
      [] {
        GetTabParamsGr3Freza5(run().cutter);
        GetTabParamsMrkStr(&strategy<MarkingStrategy>());
        GetTabParamsParobrc();
      },
      [] {
        write_cutter();
        ParamRowsUpdateIni(MarkingTable(&strategy<MarkingStrategy>()));
      },
      state);
}

int SpiderEngravingDialog(SpiderHeights* heights, SpiderFeeds* feeds, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&SpiderEngravingDialog>();
  // Heights travel as the strategy and feeds as the second record; the casts in the callbacks
  // below rely on this order.
  run() = {cutter, heights, feeds, "Sys/2D/Spider/Freza5/"};
  const OperationPage pages[] = {kCutter, {CreateDlgSpParam, TabSaveDlgSpParam}, {CreateDlgSpFeed, TabSaveDlgSpFeed}};
  OperationTabSpec s;
  s.caption = 632;
  s.tab_names = kSpiderTabs;
  s.page_count = 3;
  s.pages = pages;
  s.load = [] {
    SetTabParamsGr3Freza5(run().cutter);
    SetTabParamsSpParam(strategy<SpiderHeights>());
    SetTabParamsSpFeed(*static_cast<SpiderFeeds*>(run().second));
  };
  s.store = [] {
    GetTabParamsGr3Freza5(run().cutter);
    GetTabParamsSpParam(&strategy<SpiderHeights>());
    GetTabParamsSpFeed(static_cast<SpiderFeeds*>(run().second));
  };
  s.write_defaults = [] {
    write_cutter();
    // One table covers both records, so heights and feeds are saved together.
    ParamRowsUpdateIni(SpiderTable(&strategy<SpiderHeights>(), static_cast<SpiderFeeds*>(run().second)));
  };
  const int r = RunOperationTabDialog(s, state, GethWndGW());
  run() = {};
  return r;
}

namespace {

// Both openings of the 3D engraving share one instance: the page it was
// last closed on.
struct Engraving3dTab {
  OperationTabState state;
};
// The state has its own holder type instead of a function address as key, since two entry
// functions have to reach the same one.
OperationTabState& engraving3d_state() { return session_context2d().parts.get<Engraving3dTab>().state; }

int run_engraving3d(HWND owner, bool start_at_first, Engraving3dParams* p, Freza5Record* cutter) {
  run() = {cutter, p, nullptr, kEngraving3dCutterKeys};
  const OperationPage pages[] = {kCutter, {CreatePassPage, ReadPassPage}, {CreateMillPage, ReadMillPage},
                                 {CreateDlgGr3Rev, TabSaveDlgGr3Rev}};
  OperationTabSpec s;
  s.caption = 1021;
  s.tab_names = kEngraving3dTabs;
  s.page_count = 4;
  s.pages = pages;
  // When true, the dialog opens on the cutter page and the remembered page index is put back
  // afterwards, so such a run does not change where the other opening starts.
  s.start_at_first = start_at_first;
  s.load = [] {
    Engraving3dParams& e = strategy<Engraving3dParams>();
    SetTabParamsGr3Freza5(run().cutter);
    LoadPassPageFrom(e);
    LoadMillPageFrom(e);
    // The values are matched by position, so this order has to follow the fields of
    // EngravingFinish; a swap between fields of like type would compile unnoticed.
    SetTabParamsGr3Rev({e.Inclin, e.Finishing, e.UsePrevGeom, e.DP, e.PP});
  };
  s.store = [] {
    Engraving3dParams& e = strategy<Engraving3dParams>();
    GetTabParamsGr3Freza5(run().cutter);
    ApplyPassPageTo(&e);
    ApplyMillPageTo(&e);
    EngravingFinish f;
    GetTabParamsGr3Rev(&f);
    // Copied field by field because the finishing values are only a part of Engraving3dParams; the
    // rest was filled by the pass and mill pages above.
    e.Inclin = f.Inclin, e.Finishing = f.Finishing, e.UsePrevGeom = f.UsePrevGeom, e.DP = f.DP, e.PP = f.PP;
  };
  s.write_defaults = [] {
    write_cutter();
    ParamRowsUpdateIni(Engraving3dStrategyTable(&strategy<Engraving3dParams>()));
  };
  // A null owner falls back to the main window, which is how the first-page opening calls it.
  const int r = RunOperationTabDialog(s, engraving3d_state(), owner ? owner : GethWndGW());
  run() = {};
  return r;
}

}  // namespace

int Engraving3DDialog(HWND owner, Engraving3dParams* p, Freza5Record* cutter) {
  return run_engraving3d(owner, false, p, cutter);
}

int Engraving3DDialogOnFirstPage(Engraving3dParams* p, Freza5Record* cutter) {
  return run_engraving3d(nullptr, true, p, cutter);
}

int ConeEngravingDialog(ConeEngravingStrategy* p, Freza5Record* cutter) {
  // Reopens on the page that was shown last; the first two names of the
  // pocketing tabs ("tool", "strategy") name its two pages.
  OperationTabState& state = kept_tab_state<&ConeEngravingDialog>();
  run() = {cutter, p, nullptr, kConeCutterKeys};
  // The cutter page has its own creation function here but shares the check, load and store of the
  // common cutter page.
  const OperationPage pages[] = {{CreateDlgCongrFreza5, TabSaveDlgGr3Freza5}, {CreateDlgCongrStr, TabSaveDlgCongrStr}};
  OperationTabSpec s;
  s.caption = kConeCaption;
  s.tab_names = kPocketTabs;
  s.page_count = 2;
  s.pages = pages;
  s.start_at_first = false;
  s.load = [] {
    SetTabParamsGr3Freza5(run().cutter);
    SetTabParamsCongrStr(strategy<ConeEngravingStrategy>());
  };
  s.store = [] {
    GetTabParamsGr3Freza5(run().cutter);
    GetTabParamsCongrStr(&strategy<ConeEngravingStrategy>());
  };
  s.write_defaults = [] {
    // The cone cutter is saved through its own table, not through write_cutter, so a change to the
    // common cutter rows does not reach it by that way.
    ParamRowsUpdateIni(ConeCutterTable(run().cutter));
    ParamRowsUpdateIni(ConeEngravingTable(&strategy<ConeEngravingStrategy>()));
  };
  const int r = RunOperationTabDialog(s, state, GethWndGW());
  run() = {};
  return r;
}

}  // namespace zor2d
