// The tabbed parameter dialogs of the operations: every page shown and
// read gives back the records as they came.
#include "lib2d/machining/operation_instances.h"

#include <gtest/gtest.h>

#include <functional>

#include "cutter_fixture.h"
#include "lib2d/machining/cutter_page.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

class OperationInstances : public CutterFolders {};

TEST_F(OperationInstances, EveryPageShownAndReadKeepsTheRecords) {
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  CentreContourStrategy centre;
  centre.EntryType = 1;
  Engraving2dStrategy engraving;
  engraving.AddType = 2;
  MarkingStrategy marking;
  marking.Num = 12;
  SpiderHeights heights;
  heights.Depth = 2, heights.Sloy = 1;
  SpiderFeeds feeds;
  feeds.OptFdr = feeds.OptPath = 1;
  Engraving3dParams e3 = DefaultEngraving3dParams();
  ConeEngravingStrategy cone;
  cone.RType = 1, cone.Filling = 0.4;
  struct Case {
    const char* name;
    int pages;
    std::function<int()> open;
    std::function<std::vector<std::string>()> values;
  } cases[] = {
      {"centre", 3, [&] { return CentreContourMillDialog(&centre, &cutter); },
       [&] { return values_of(CentreContourTable(&centre)); }},
      {"engraving 2D", 3, [&] { return Engraving2DDialog(&engraving, &cutter); },
       [&] { return values_of(Engraving2dTable(&engraving)); }},
      {"marking", 3, [&] { return MarkingDialog(&marking, &cutter); }, [&] { return values_of(MarkingTable(&marking)); }},
      {"spider", 3, [&] { return SpiderEngravingDialog(&heights, &feeds, &cutter); },
       [&] { return values_of(SpiderTable(&heights, &feeds)); }},
      {"cone", 2, [&] { return ConeEngravingDialog(&cone, &cutter); },
       [&] { return values_of(ConeEngravingTable(&cone)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = c.values();
    const auto cutter_before = values_of(Freza5Table("k/", &cutter));
    std::vector<FieldValue> tabs;
    for (int i = 1; i < c.pages; ++i) tabs.push_back(tab(i));
    answer("GR3_TAB", IDOK, tabs);
    ASSERT_EQ(c.open(), 1);
    EXPECT_EQ(c.values(), before);
    EXPECT_EQ(values_of(Freza5Table("k/", &cutter)), cutter_before);
    answer("GR3_TAB", IDCANCEL);
    EXPECT_EQ(c.open(), 0);
  }
  // The 3D engraving reopens on its last page.
  answer("GR3_TAB", IDOK, {tab(3)});
  ASSERT_EQ(Engraving3DDialog(nullptr, &e3, &cutter), 1);
  answer("GR3_TAB", IDCANCEL, {check(1077, 1)});
  EXPECT_EQ(Engraving3DDialog(nullptr, &e3, &cutter), 0);
}

TEST_F(OperationInstances, Engraving3DWithoutOwnerOpensOnTheCutterPageAndKeepsTheRememberedPage) {
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  Engraving3dParams e3 = DefaultEngraving3dParams();
  // Closed on the finishing page (the fourth).
  answer("GR3_TAB", IDOK, {tab(3)});
  ASSERT_EQ(Engraving3DDialog(nullptr, &e3, &cutter), 1);
  // The opening without an owner starts on the cutter page, whose field
  // answers without a tab change, and stores it on OK.
  answer("GR3_TAB", IDOK, {text(1056, "31.5")});
  ASSERT_EQ(Engraving3DDialogOnFirstPage(&e3, &cutter), 1);
  EXPECT_EQ(cutter.Length, 31.5);
  // Cancel there stores nothing.
  answer("GR3_TAB", IDCANCEL, {text(1056, "12")});
  EXPECT_EQ(Engraving3DDialogOnFirstPage(&e3, &cutter), 0);
  EXPECT_EQ(cutter.Length, 31.5);
  // The remembered page is still the finishing page: its fields answer.
  answer("GR3_TAB", IDOK, {check(1077, 1), text(1067, "0.25")});
  ASSERT_EQ(Engraving3DDialog(GethWndGW(), &e3, &cutter), 1);
  EXPECT_EQ(e3.Finishing, 1);
  EXPECT_EQ(e3.DP, 0.25);
}

TEST_F(OperationInstances, ConeEngravingKeepsSevenCutterRowsAndItsLastPage) {
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::ConeEngraving);
  const auto rows = ConeCutterTable(&cutter);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].key, "Sys/2D/Congrave/FrezaSf/Diametr");
  EXPECT_EQ(rows[6].key, "Sys/2D/Congrave/FrezaSf/Name");
  EXPECT_EQ(cutter.Diametr, 6.0);
  EXPECT_EQ(cutter.Length_max, 20.0);
  EXPECT_EQ(cutter.Type, 2);
  EXPECT_STREQ(cutter.Name, "default");
  ConeEngravingStrategy cone;
  // The strategy page's check refuses a filling above 1: OK stays open.
  answer("GR3_TAB", IDOK, {tab(1), check(1256, 1), text(1249, "2")});
  answer("GR3_TAB", IDOK, {text(1249, "0.5")});
  ASSERT_EQ(ConeEngravingDialog(&cone, &cutter), 1);
  EXPECT_EQ(cone.RType, 1);
  EXPECT_EQ(cone.Filling, 0.5);
  // Reopens on the strategy page: its fields answer without a tab change.
  answer("GR3_TAB", IDOK, {text(1251, "0.3")});
  ASSERT_EQ(ConeEngravingDialog(&cone, &cutter), 1);
  EXPECT_EQ(cone.Step, 0.3);
}

}  // namespace
