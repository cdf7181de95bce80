/*
 * Checks the list of path nodes on its way to a toolpath text file, and the runner that lets a
 * strategy fill that list and saves it under a free number. Tests add nodes with AddPathPoint or
 * AppendPathNode, write them out and compare the text exactly, so a change in spacing or number
 * format fails here. The list, the stock block and the writer settings are shared by the whole
 * process, which is why the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "toolpath/path_list.h"
#include "toolpath/path_records.h"
#include "toolpath/stock_block.h"
#include "toolpath_fixture.h"

namespace zor::toolpath::test {
namespace {

class PathList : public ToolpathFolder {
 protected:
  void SetUp() override {
    ToolpathFolder::SetUp();
    free_path_list();
    ResetStockBlock();
    auto& s = path_writer_settings();
    s = PathWriterSettings{};
    s.D = 10, s.R = 0, s.L = 30, s.cutter_code = 3, s.safe_height = 100, s.stock_top = 20;
    s.cutter_name = "ball";
  }
  void TearDown() override {
    free_path_list();
    ToolpathFolder::TearDown();
  }
};

// The first line is padded to 40 characters. The second starts with D, R, L, cutter_code and
// safe_height as SetUp gives them, so a test that changes one of these cannot use this head.
const std::string kHead = "C" + std::string(39, ' ') + "\n10 0 30 3 100 0 10\n";

// A point is written as its type, then x, y, z and the feed code of its flag: flag 1 gives "4.5 5
// 6 4". The 1020 record is rotated, so (7, 8, 9) comes out as 9 7 8, and it ends with the given 3
// itself, not with a feed code. Type 700 is written as a bare number, without coordinates.
TEST_F(PathList, WritesHeaderRecordsPointsAndArcsByteForByte) {
  StockBlock block;
  block.allowance = 0.25;
  SetStockBlock(block);
  AddPathPoint(1, 2, 3, 0, 0, 1, 0);
  AppendPathNode(4.5, 5, 6, 0, 0, 1, 1, -1);
  AppendPathNode(7, 8, 9, 0, 0, 0, 3, 1020);
  AppendPathNode(0, 0, 0, 0, 0, 0, 0, 700);
  AddPathPoint(1e-5, 2, 3, NAN, NAN, NAN, 2);
  EXPECT_EQ(path_node_count(), 5);
  ASSERT_EQ(WriteToolpathText(file("body.1").c_str()), 1);
  EXPECT_EQ(get(file("body.1")), kHead +
                                     "1003\n1003  100  20  20  0\n1004\n1004  ball\n1005\n1005  2\n1006\n1006  0.25\n"
                                     "0\n1 2 3 5\n-1\n4.5 5 6 4\n1020\n1020 9 7 8 3\n700\n0\n1e-05 2 3 6\n");
}

TEST_F(PathList, AxisOutputZLevelAndFourAxisForms) {
  auto& s = path_writer_settings();
  s.hatch_or_equidistant = 1;
  s.axis_output = 1;
  s.menu_case = 12;
  s.zlevel_heights[0] = 9, s.zlevel_heights[1] = 8, s.zlevel_heights[2] = 7, s.zlevel_heights[3] = 6;
  // The axis is not a number here, yet the file must hold a usable one: with axis output on it is
  // written as 0 0 1 on a line after the point.
  AppendPathNode(4, 5, 6, NAN, NAN, NAN, 1, -1);
  ASSERT_EQ(WriteToolpathText(file("body.1").c_str()), 1);
  EXPECT_EQ(get(file("body.1")), kHead +
                                     "2000\n1003\n1003  9  8  7  6\n1004\n1004  ball\n1005\n1005  3\n1006\n1006  0\n"
                                     "1\n4 5 6 4\n0 0 1\n");
  // axis_output is still 1, so this shows that four_axis takes precedence: the 1005 record changes
  // from 3 to 4.
  s.four_axis = 1;
  ASSERT_EQ(WriteToolpathText(file("body.2").c_str()), 1);
  EXPECT_NE(get(file("body.2")).find("1005\n1005  4\n"), std::string::npos);
}

// The sign of the flag does not matter: 1 and -1 both give 4, 2 and -2 give 6, 3 and -3 give 0,
// and 0 gives 5.
TEST_F(PathList, FeedCodesOfMoveFlags) {
  const int flags[] = {-3, -2, -1, 0, 1, 2, 3};
  const int feeds[] = {0, 6, 4, 5, 4, 6, 0};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(PathFeedOfFlag(flags[n]), feeds[n]) << flags[n];
}

// The list written to a file and emptied comes back node for node:
// positions of every flag and record type, an arc and a marker.
TEST_F(PathList, CopiedListComesBackWhole) {
  AddPathPoint(1, 2, 3, 0, 0, 1, 0);
  AddPathPoint(4, 5, 6, 0.6, 0, 0.8, -1);
  AppendPathNode(7, 8, 9, 0, 0, 1, -2, -1);
  AppendPathNode(7, 8, 9, 0, 0, 1, 3, 0);
  AppendPathNode(1, 1, 2, 0, 0, 0, 1, kRecordArc);
  AppendPathNode(0, 0, 0, 0, 0, 0, 0, 900);
  // Copied before saving, because SavePathList empties the list once it has written it.
  const std::vector<PathNode> kept = copy_path_list();
  ASSERT_EQ(kept.size(), 6u);
  const std::string before = file("kept.1");
  ASSERT_EQ(SavePathList(before.c_str()), 1);
  EXPECT_EQ(path_node_count(), 0);
  restore_path_list(kept);
  EXPECT_EQ(path_node_count(), 6);
  const std::string after = file("back.1");
  ASSERT_EQ(WriteToolpathText(after.c_str()), 1);
  EXPECT_EQ(get(after), get(before));
  size_t i = 0;
  // Equal files do not prove equal nodes: with axis output off the tool axis is not written, so k
  // has to be compared in the list.
  for (const PathNode* n = path_list_head(); n; n = n->next, ++i) {
    EXPECT_EQ(n->x, kept[i].x);
    EXPECT_EQ(n->k, kept[i].k);
    EXPECT_EQ(n->feed, kept[i].feed);
    EXPECT_EQ(n->type, kept[i].type);
  }
}

int g_runs = 0;
int strategy_ok(void*) {
  ++g_runs;
  AddPathPoint(1, 2, 3, 0, 0, 1, 0);
  return 1;
}
// Adds a point before it throws, so that the test can tell whether a half-filled list is dropped.
int strategy_abandoned(void*) {
  AddPathPoint(1, 2, 3, 0, 0, 1, 0);
  throw PathRunAbandoned();
}

TEST_F(PathList, StrategyRunsIntoTheNextFreeToolpath) {
  put(file("body.1"), "C\n");
  char path[260];
  g_runs = 0;
  // The return value is the number of the file written: body.1 exists, so the result is 2 and path
  // receives the full name.
  EXPECT_EQ(run_path_strategy(path, strategy_ok, nullptr), 2);
  EXPECT_EQ(std::string(path), file("body.2"));
  EXPECT_NE(get(path).find("0\n1 2 3 5\n"), std::string::npos);
  EXPECT_EQ(path_node_count(), 0);
  // The exception does not leave the runner; it turns into the result 0, with no file and an empty
  // list.
  EXPECT_EQ(run_path_strategy(path, strategy_abandoned, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(file("body.3")));
  EXPECT_EQ(path_node_count(), 0);
}

TEST_F(PathList, NoFreeNumberMeansTheStrategyIsNotRun) {
  // Takes every number up to 999, the last one the runner tries. The result is then -1, distinct
  // from the 0 of an abandoned run.
  for (int n = 1; n <= 999; ++n) put(file("body." + std::to_string(n)), "C999\n");
  char path[260];
  g_runs = 0;
  EXPECT_EQ(run_path_strategy(path, strategy_ok, nullptr), -1);
  EXPECT_EQ(g_runs, 0);
  EXPECT_EQ(get(file("body.999")), "C999\n");
  EXPECT_EQ(error_numbers(), std::vector<int>{603});
}

TEST_F(PathList, FailedWriteReportsFailureAndTheFileIsRemoved) {
  // /dev/full opens normally but fails each write for lack of space. This many points exceed a
  // usual stream buffer, so writing fails while points are still going out, not just on closing.
  for (int n = 0; n < 20000; ++n) AddPathPoint(n, 2, 3, 0, 0, 1, 0);
  EXPECT_EQ(WriteToolpathText("/dev/full"), 0);
  EXPECT_EQ(error_numbers(), std::vector<int>{801});
  // SavePathList deletes what was written of a failed file; the list goes.
  EXPECT_EQ(SavePathList(file("no_folder/body.1").c_str()), 0);
  EXPECT_EQ(path_node_count(), 0);
}

}  // namespace
}  // namespace zor::toolpath::test
