// The command groups: which command each sub-code reaches, with which
// argument, and what the groups do around it.
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/entry_table.h"
#include "lib2d/command_groups2d.h"
#include "lib2d/settings2d.h"
#include "shown_errors.h"

namespace {

// Checks how a group name and sub-code are turned into a command call with an argument. The
// fixture puts one shared recorder in the entry table under the command names, the tests call
// groups through that table, and the recorded calls and return values are compared. Dialog answers
// are queued before the command that reads them. Since the entry table and the call list outlive a
// test, SetUp empties the list and TearDown takes the recorders out.
struct Call {
  std::string command;
  int argument;
};
std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

class Groups : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    calls().clear();
    Zor2DRegisterCommandGroups();
  }
  void TearDown() override {
    // A name may be listed twice, as several rows share a command; clearing it again changes
    // nothing.
    for (const std::string& n : registered_) ZorRegisterEntry(n.c_str(), nullptr);
    SelectionTest::TearDown();
  }
  // Registers a recorder under every command name of every group.
  void record_all() {
    for (const CommandGroup2D& g : command_groups2d())
      for (const GroupRow2D& r : g.rows) record(r.command);
  }
  void record(const char* name) {
    // The plus sign turns the lambda into a plain function pointer, which the table needs; it can
    // therefore capture nothing and reads the name from a static.
    ZorRegisterEntry(name, reinterpret_cast<void*>(+[](int a) {
                       calls().push_back({current_name(), a});
                       return 7;
                     }));
    registered_.emplace_back(name);
  }
  // The recorder cannot know its own name: the test calls one row at a
  // time and checks the argument against the row's command looked up.
  static std::string current_name() { return current_; }
  static inline std::string current_;
  std::vector<std::string> registered_;
};

TEST_F(Groups, EverySubCodeReachesItsCommandWithItsArgument) {
  struct Case {
    const char* group;
    int sub_code;
    const char* command;
    int argument;
  };
  // The argument belongs to the row, not to the sub-code: M2D_Punch 1 passes 3 and 6 passes 5, and
  // IntersectionPoints2D gets 1 from one group and 0 from another.
  const Case cases[] = {
      {"M2D_Points", 9, "IntersectionPoints2D", 1},  {"M2D_Modify", 4, "IntersectionPoints2D", 0},
      {"M2D_Lines", 6, "ParallelOrConcentric2D", 0}, {"M2D_Arcs", 10, "ParallelOrConcentric2D", 0},
      {"M2D_Arcs", 5, "ArcOnObjects2D", 1},          {"M2D_Text", 2, "TextParamsDialog", 0},
      {"M2D_Text", 14, "NewText2D", 1},              {"M2D_Text", 3, "NewText2D", 0},
      {"M2D_Prim", 11, "EditPickedObject2D", 0},     {"M2D_Trans", 7, "TransformObjects2D", 3},
      {"M2D_Measure", 2, "MeasureObject2D", 0},      {"M2D_Dim", 4, "LinearDimension2D", 0},
      {"M2D_Dim", 2, "LinearDimension2D", 1},        {"M2D_Punch", 1, "PunchCommand", 3},
      {"M2D_Punch", 6, "PunchCommand", 5},           {"M2D_File", 1, "FileOpen2D", 0},
      {"M2D_File", 9, "RenameDetail2D", 0},          {"M2D_Import", 2, "ImportDxf2D", 0},
      {"M2D_Export", 4, "ExportDrawing2D", 4},
      {"M2D_Curves", 8, "SplineToArcContour", 0},    {"M2D_Contours", 6, "ContourToSpline", 0},
  };
  record_all();
  for (const Case& c : cases) {
    calls().clear();
    current_ = c.command;
    // The recorder returns 7, so a 7 here shows that the group hands back its command's result.
    EXPECT_EQ(zor::shell::call_entry(c.group, c.sub_code), 7) << c.group << " " << c.sub_code;
    ASSERT_EQ(calls().size(), 1u) << c.group << " " << c.sub_code;
    EXPECT_EQ(calls()[0].argument, c.argument) << c.group << " " << c.sub_code;
    const GroupRow2D* row = FindGroupRow2D(*FindCommandGroup2D(c.group), c.sub_code);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->command, c.command) << c.group << " " << c.sub_code;
  }
}

TEST_F(Groups, AnUnlistedSubCodeRunsNothingButEndsTheCommand) {
  record_all();
  AddTempPoint2D(1, 1);
  for (const auto& [group, sub] : {std::pair{"M2D_Points", 11}, {"M2D_File", 8}, {"M2D_Dim", 13}})
    EXPECT_EQ(zor::shell::call_entry(group, sub), 0) << group << " " << sub;
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(FirstTempPoint2D(), nullptr) << "M2D_Points erases the temporary points";
}

TEST_F(Groups, ACommandNobodyRegisteredShowsErrorNamingIt) {
  // The contour fillet taken out of the table for the test, as a part of
  // the system that is not there would be.
  void* fillet = zor::shell::find_entry("InsertArcsInContour2D");
  ZorRegisterEntry("InsertArcsInContour2D", nullptr);
  EXPECT_EQ(zor::shell::call_entry("M2D_Modify", 8), 0);
  EXPECT_TRUE(plat::ui::was_shown("InsertArcsInContour2D"));
  // Put back by hand, because this name is not in registered_ and TearDown would not restore it.
  ZorRegisterEntry("InsertArcsInContour2D", fillet);
}

TEST_F(Groups, RenameCutsTheNameTo39Characters) {
  const std::string long_name(45, 'x');
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, long_name}}, 1});
  // Zeroed first, so that the 1 found below comes from the rename.
  set_detail_changed(0);
  EXPECT_EQ(zor::shell::call_entry("M2D_File", 9), 1);
  EXPECT_EQ(settings2d().header_name, std::string(39, 'x'));
  EXPECT_EQ(detail_changed(), 1);
  plat::ui::push_dialog({"EDITSTR_BOX", {}, 2});
  EXPECT_EQ(RenameDetail2D(0), 0);
  EXPECT_EQ(settings2d().header_name, std::string(39, 'x')) << "Cancel keeps the name";
}

std::vector<int> lead_results, lead_kinds;
int scripted_lead(int kind, const double*, int) {
  lead_kinds.push_back(kind);
  // An exhausted script answers -1, which ends the command's loop instead of letting it run on.
  const int r = lead_results.empty() ? -1 : lead_results.front();
  if (!lead_results.empty()) lead_results.erase(lead_results.begin());
  return r;
}

TEST_F(Groups, LeadElementsRepeatTheKindWithoutTheDialogUntilMinusOne) {
  ZorRegisterEntry("LeadElementCommand", reinterpret_cast<void*>(&scripted_lead));
  registered_.emplace_back("LeadElementCommand");
  // The 5 repeats the kind without asking, the 0 opens the second dialog, and the -1 ends: three
  // calls for two dialogs. The second dialog sets no field, yet the kind stays 2.
  lead_results = {5, 0, -1};
  lead_kinds.clear();
  plat::ui::push_dialog({"PDOTH", {{1141, plat::ui::FieldValue::Kind::Check, "", 1}}, 1});
  plat::ui::push_dialog({"PDOTH", {}, 1});  // after the 0
  EXPECT_EQ(zor::shell::call_entry("M2D_InOut", 1), 0);
  EXPECT_EQ(lead_kinds, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(plat::ui::pending(), 0u);
  plat::ui::push_dialog({"PDOTH", {}, 2});
  EXPECT_EQ(M2D_InOut(1), 0) << "Cancel ends";
  // Still three calls, so the cancelled dialog started no lead element.
  EXPECT_EQ(lead_kinds.size(), 3u);
}

}  // namespace
