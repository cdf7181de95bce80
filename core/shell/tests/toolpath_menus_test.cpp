#include "shell/toolpath_menus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../toolpath/tests/toolpath_fixture.h"
#include "base/entry_table.h"
#include "shell/command_handlers.h"
#include "shell/command_thread.h"
#include "toolpath/path_list.h"
#include "toolpath/toolpath_display.h"
#include "utils/program_path.h"

namespace zor::toolpath::test {
namespace {

using FV = plat::ui::FieldValue;
namespace fs = std::filesystem;

const std::string kPath = "10 2 30 4 50\n0\n1 2 3 5\n0\n4 5 6 4\n";

int g_runs = 0;
int three_points() {
  ++g_runs;
  AddPathPoint(0, 0, 10, 0, 0, 1, 0);
  AddPathPoint(10, 0, 10, 0, 0, 1, 1);
  AddPathPoint(10, 10, 10, 0, 0, 1, 1);
  return 1;
}
int abandoned() {
  ++g_runs;
  AddPathPoint(0, 0, 10, 0, 0, 1, 0);
  throw PathRunAbandoned();
}

class ToolpathMenus : public ToolpathFolder {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
  void SetUp() override {
    ToolpathFolder::SetUp();
    g_runs = 0;
    ZorRegisterEntry("MillSrfUV", reinterpret_cast<void*>(three_points));
  }
  void TearDown() override {
    ZorRegisterEntry("MillSrfUV", nullptr);
    ToolpathFolder::TearDown();
  }
  static void answer(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
  static void choose(int row) { plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", row}}, 1}); }
  static void cancel_choice() { plat::ui::push_dialog({"GETLIST", {}, 2}); }
  static void comment(const char* text) {
    plat::ui::push_dialog({"SETCOMMENT", {{3300, FV::Kind::Text, text}}, 1});
  }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }
};

TEST_F(ToolpathMenus, StrategyRunsIntoAConfirmedToolpath) {
  // Case 3 has no strategy: nothing is made or asked.
  EXPECT_EQ(Path3DMenu(3), 0);
  EXPECT_TRUE(fs::is_empty(folder_));
  // A refusal (the right button in the view) leaves no file, so the next
  // run takes the same number; so does Esc in the comment.
  answer(0);
  EXPECT_EQ(Path3DMenu(5), 0);
  EXPECT_FALSE(exists("body.1"));
  plat::ui::push_dialog({"SETCOMMENT", {{3300, FV::Kind::Text, "refused"}}, 2});
  EXPECT_EQ(Path3DMenu(5), 0);
  EXPECT_FALSE(exists("body.1"));
  // OK (or Enter) in the comment accepts, and the status line says so past
  // the command's end.
  comment("finish");
  EXPECT_EQ(Path3DMenu(5), 1);
  EXPECT_TRUE(plat::ui::was_shown("Траектория 1 принята"));
  EXPECT_EQ(g_runs, 3);
  EXPECT_EQ(get(file("body.1")).substr(0, 7), "Cfinish");
  EXPECT_EQ(path_node_count(), 0);
  EXPECT_EQ(path_display_size(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(ToolpathMenus, StrategyIsNotRunWithoutAFreeNumber) {
  for (int n = 1; n <= 999; ++n) put(file("body." + std::to_string(n)), "C999\n");
  EXPECT_EQ(Path3DMenu(5), 0);
  EXPECT_EQ(g_runs, 0);
  EXPECT_EQ(get(file("body.999")), "C999\n");
  EXPECT_EQ(error_numbers(), std::vector<int>{603});
}

TEST_F(ToolpathMenus, AbandonedRunWritesAndAsksNothing) {
  ZorRegisterEntry("MillSrfUV", reinterpret_cast<void*>(abandoned));
  EXPECT_EQ(Path3DMenu(5), 0);
  EXPECT_EQ(g_runs, 1);
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(path_node_count(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ToolpathMenus, MissingStrategiesAndToolsSayTheyAreNotAvailable) {
  const struct {
    int (*handler)(int);
    int item;
    const char* entry;
  } cases[] = {{Path3DMenu, 1, "MillCntOnSrf1"}, {Path3DMenu, 12, "MillZLevel"}, {Path5xMenu, 3, "Mill5xTwoLines"},
               {RunPostTool, 2, "POSTPAR_infc_new"}};
  for (const auto& c : cases) {
    plat::ui::reset();
    // The panel's commands that the system has are taken away for this.
    void* kept = zor::shell::find_entry(c.entry);
    ZorRegisterEntry(c.entry, nullptr);
    EXPECT_EQ(c.handler(c.item), 0) << c.entry;
    ZorRegisterEntry(c.entry, kept);
    ASSERT_EQ(error_numbers(), std::vector<int>{996}) << c.entry;
    EXPECT_NE(errors_shown()[0].text.find(c.entry), std::string::npos) << errors_shown()[0].text;
  }
  EXPECT_TRUE(fs::is_empty(folder_));
  plat::ui::reset();
  EXPECT_EQ(Path5xMenu(12), 1);
  EXPECT_TRUE(plat::ui::was_shown("N_12"));
  EXPECT_EQ(Path5xMenu(16), 0);
}

// The header of the written toolpath follows the menu case: kind 3 for
// Z-level milling, 4 when the strategy set a tool orientation, else 2; the
// tool-axis record only for hatch and equidistant finishing with the
// output switched on.
int g_orientation = 0;
int stub_strategy() {
  zor::toolpath::path_writer_settings().four_axis = g_orientation;
  return three_points();
}
int stub_strategy_arg(int) { return stub_strategy(); }

TEST_F(ToolpathMenus, HeaderFollowsTheMenuCase) {
  const struct {
    int menu_case;
    const char* entry;
    bool argument;
    int orientation;
    int axis_output;
    int kind;
    bool axis_record;
  } cases[] = {
      {12, "MillZLevel", false, 0, 1, 3, false}, {5, "MillSrfUV", false, 1, 0, 4, false},
      {5, "MillSrfUV", false, 0, 1, 2, false},   {11, "MillCont3D", false, 0, 1, 2, false},
      {4, "MillEquidTrix", true, 0, 1, 2, true}, {6, "MillEquidTrix", true, 0, 1, 2, true},
      {6, "MillEquidTrix", true, 0, 0, 2, false},
  };
  for (const auto& c : cases) {
    void* kept = zor::shell::find_entry(c.entry);
    ZorRegisterEntry(c.entry, c.argument ? reinterpret_cast<void*>(stub_strategy_arg)
                                         : reinterpret_cast<void*>(stub_strategy));
    g_orientation = c.orientation;
    SetToolAxisOutput(c.axis_output);
    comment("kept");
    ASSERT_EQ(Path3DMenu(c.menu_case), 1) << c.menu_case;
    ZorRegisterEntry(c.entry, kept);
    const std::string text = get(file("body.1"));
    EXPECT_NE(text.find("1005\n1005  " + std::to_string(c.kind) + "\n"), std::string::npos) << c.menu_case << text;
    EXPECT_EQ(text.find("\n2000\n") != std::string::npos, c.axis_record) << c.menu_case;
    fs::remove(file("body.1"));
  }
  SetToolAxisOutput(0);
  zor::toolpath::path_writer_settings().four_axis = 0;
}

// The postprocessor manager is started by its own name (no ".exe" looked
// for first) and headless, as the host runs.
TEST_F(ToolpathMenus, ThePostprocessorManagerStartsHeadless) {
  const fs::path programs = folder_ / "bin";
  fs::create_directories(programs);
  const fs::path args = folder_ / "args.txt";
  {
    std::ofstream script(programs / "postzor");
    // Written aside and renamed, so the test never reads a half-written line.
    script << "#!/bin/sh\necho \"$@\" > '" << args.string() << ".part' && mv '" << args.string() << ".part' '"
           << args.string() << "'\n";
  }
  fs::permissions(programs / "postzor", fs::perms::owner_all);
  const std::string kept = utils::exe_path_as_set();
  const std::string exe = (programs / "zor").string();
  utils::set_exe_path(exe.c_str());
  EXPECT_EQ(RunPostTool(1), 1);
  for (int i = 0; i < 3000 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(args);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "--headless");
  utils::set_exe_path(kept.c_str());
  fs::remove_all(programs);
  fs::remove(args);
}

TEST_F(ToolpathMenus, DeletingAsksForEachToolpath) {
  put(file("body.1"), "Cone\n" + kPath);
  put(file("body.2"), "Ctwo\n" + kPath);
  choose(0);
  answer(0);  // kept
  choose(1);
  answer(1);  // deleted
  choose(0);
  answer(-1);  // Esc ends
  EXPECT_EQ(PathMenu(3), 1);
  EXPECT_TRUE(exists("body.1"));
  EXPECT_FALSE(exists("body.2"));
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ToolpathMenus, MergedToolpathTakesTheFirstToolAndTheEditedHeight) {
  put(file("body.1"), "Cone\n" + kPath);
  put(file("body.2"), "Ctwo\n" + kPath);
  choose(0);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, "80"}}, 1});
  choose(1);
  choose(0);
  cancel_choice();
  comment("merged");
  EXPECT_EQ(PathMenu(2), 1);
  const std::string merged = get(file("body.3"));
  EXPECT_EQ(merged.substr(0, 7), "Cmerged");
  EXPECT_NE(merged.find("80"), std::string::npos);
  // Both copies of toolpath 1 and the one of toolpath 2 are there, each
  // between an approach and a retract at the edited height.
  size_t count = 0;
  for (size_t at = 0; (at = merged.find("\n0 0 0 0\n", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 3u) << merged;
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(plat::ui::errors().empty());
  // A refused merge leaves nothing behind.
  choose(0);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, "80"}}, 1});
  cancel_choice();
  answer(0);
  EXPECT_EQ(MergeToolpaths(), 1);
  EXPECT_FALSE(exists("body.4"));
}

}  // namespace
}  // namespace zor::toolpath::test
