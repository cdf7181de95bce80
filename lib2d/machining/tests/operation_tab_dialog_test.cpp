// The tabbed frame of the 2D operation dialogs.
#include "lib2d/machining/operation_tab_dialog.h"

#include <gtest/gtest.h>

#include "cutter_fixture.h"
#include "lib2d/machining/plunge_page.h"
#include "lib2d/machining/processing_page.h"

namespace {

using namespace cutter_test;
using zor2d::OperationPage;
using zor2d::OperationTabSpec;
using zor2d::OperationTabState;

// Runs the tabbed frame with scripted answers and counts how often it calls its load, store and
// write-defaults callbacks. The callbacks do nothing else, so the counters show the frame's
// decisions, while the values typed into a page show up in the shared PlungePage() record. The
// remembered tab lives in an OperationTabState that a test passes to several runs in a row.
// Counters and page records are global, so SetUp clears them for each test.
int g_loads = 0, g_stores = 0, g_defaults = 0;

// Two page kinds alternate, so indices 0, 2 and 4 show the same page; each create function must
// stay paired with the save function of its own kind.
const OperationPage kPages[] = {{zor2d::CreateDlgEqwCut, zor2d::TabSaveDlgEqwCut},
                                {zor2d::CreateDlgParobrc, zor2d::TabSaveDlgParobrc},
                                {zor2d::CreateDlgEqwCut, zor2d::TabSaveDlgEqwCut},
                                {zor2d::CreateDlgParobrc, zor2d::TabSaveDlgParobrc},
                                {zor2d::CreateDlgEqwCut, zor2d::TabSaveDlgEqwCut}};

OperationTabSpec spec(bool start_at_first) {
  OperationTabSpec s;
  s.tab_names = 626;  // three names for five pages
  s.page_count = 5;
  s.pages = kPages;
  s.start_at_first = start_at_first;
  s.load = [] { ++g_loads; };
  s.store = [] { ++g_stores; };
  s.write_defaults = [] { ++g_defaults; };
  return s;
}

class OperationTabs : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    g_loads = g_stores = g_defaults = 0;
    zor2d::PlungePage() = {};
    zor2d::ProcessingPage() = {};
  }
};

TEST_F(OperationTabs, NamesBeyondTheTextRepeatTheLastOne) {
  const char* names = "Инструмент\rСтратегия\rОбработка";
  EXPECT_EQ(zor2d::OperationTabName(names, 0), "Инструмент");
  // Index 2 is the last real name; 3 and 4 fall back to it.
  EXPECT_EQ(zor2d::OperationTabName(names, 2), "Обработка");
  EXPECT_EQ(zor2d::OperationTabName(names, 3), "Обработка");
  EXPECT_EQ(zor2d::OperationTabName(names, 4), "Обработка");
  EXPECT_EQ(zor2d::OperationTabName("", 0), "");
  EXPECT_EQ(zor2d::OperationTabName("one", 3), "one");
}

// A refused field keeps the dialog open on it; once accepted, OK stores.
TEST_F(OperationTabs, ARefusedFieldKeepsTheDialog) {
  OperationTabState state;
  answer("GR3_TAB", IDOK, {check(1105, 1), text(1107, "-1")});
  // Only the radius is typed again: the dialog is still the same one, so the box checked in the
  // first answer stays checked.
  answer("GR3_TAB", IDOK, {text(1107, "4")});
  EXPECT_EQ(zor2d::RunOperationTabDialog(spec(false), state, nullptr), 1);
  EXPECT_EQ(g_loads, 1);
  // OK was pressed twice, but the refused press did not store.
  EXPECT_EQ(g_stores, 1);
  EXPECT_EQ(zor2d::PlungePage().radius, 4);
  EXPECT_EQ(state.page, nullptr) << "the page goes with the dialog";
}

TEST_F(OperationTabs, TabsChangeAndTheLastPageIsKeptOrNot) {
  OperationTabState state;
  // The tab change comes after the typing, so page 0 is read on leaving it even though the dialog
  // is then cancelled.
  answer("GR3_TAB", IDCANCEL, {check(1105, 1), text(1107, "3"), tab(3)});
  EXPECT_EQ(zor2d::RunOperationTabDialog(spec(false), state, nullptr), 0);
  EXPECT_EQ(state.current, 3);
  EXPECT_EQ(g_stores, 0) << "Cancel stores nothing";
  EXPECT_EQ(zor2d::PlungePage().radius, 3) << "leaving the page read it";
  // The page-0 instances open on the first page and keep the index.
  answer("GR3_TAB", IDCANCEL);
  EXPECT_EQ(zor2d::RunOperationTabDialog(spec(true), state, nullptr), 0);
  EXPECT_EQ(state.current, 3);
}

TEST_F(OperationTabs, SaveAsDefaultsStoresEveryPageAndStaysOpen) {
  OperationTabState state;
  answer("GR3_TAB", 3, {check(1105, 1), text(1107, "2")});
  answer("GR3_TAB", IDCANCEL);
  // The result is 0 because Cancel closed the dialog, although the defaults were already written
  // by button 3.
  EXPECT_EQ(zor2d::RunOperationTabDialog(spec(true), state, nullptr), 0);
  EXPECT_EQ(g_stores, 1);
  EXPECT_EQ(g_defaults, 1);
  // A refused field writes nothing.
  answer("GR3_TAB", 3, {check(1105, 1), text(1107, "-2")});
  answer("GR3_TAB", IDCANCEL);
  EXPECT_EQ(zor2d::RunOperationTabDialog(spec(true), state, nullptr), 0);
  // The counter runs on from the first dialog, so 1 means that the refused attempt added nothing.
  EXPECT_EQ(g_defaults, 1);
}

}  // namespace
