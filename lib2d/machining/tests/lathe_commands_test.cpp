// The turning commands' rules: the hole of lathe drilling, the drill's
// cutter record, the reference-point shifts and insert positions of the
// cutter, and the roughing defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "contour/records.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/binary_toolpath_display.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/toolpath_confirm.h"

namespace {

using namespace zor2d;

// The first tests call the turning rules directly and compare the results with values worked out
// by hand. The tests on the BinaryToolpathCopy fixture go through files: they write a toolpath
// record by record between CreateBinaryToolpath and CloseBinaryToolpath, run an operation on it
// and mostly read the result back between OpenBinaryToolpath and CloseBinaryReader. The record
// calls name no file, so they depend on the create or open call before them. The contour builder
// and lathe_tool() are state shared by the whole process.
LatheDrillStrategy hole(int app_ret) {
  LatheDrillStrategy s;
  s.AppRet = app_ret, s.H_Begin = 0, s.H_Depth = -20, s.H_Out = 2, s.X_Begin = 100, s.Y_Begin = 7;
  return s;
}

TEST(LatheDrilling, TheHoleRunsTheWayItsApproachGoes) {
  double p1[2], p2[2];
  // The sign of the run-out comes from AppRet, not from the depth: with 0 the end is 100 - 20 - 2
  // = 78, with 1 it is 100 - 20 + 2 = 82.
  ASSERT_TRUE(LatheDrillPoints(hole(0), p1, p2));
  EXPECT_DOUBLE_EQ(p1[0], 100);
  EXPECT_DOUBLE_EQ(p1[1], 7);
  EXPECT_DOUBLE_EQ(p2[0], 78) << "the depth and the run-out towards smaller x";
  EXPECT_DOUBLE_EQ(p2[1], 7);
  // The depth points against the approach, so the call returns false, yet p2 has been filled in: a
  // caller must test the result before using the points.
  EXPECT_FALSE(LatheDrillPoints(hole(1), p1, p2)) << "a hole towards smaller x with the approach from the left";
  EXPECT_DOUBLE_EQ(p2[0], 82);
  LatheDrillStrategy right = hole(1);
  right.H_Depth = 20;
  EXPECT_TRUE(LatheDrillPoints(right, p1, p2));
  EXPECT_DOUBLE_EQ(p2[0], 122);
}

TEST(LatheDrilling, TheDrillsEdgesComeFromItsPointAngle) {
  DrillTool tool;
  tool.Tip = 118, tool.Diametr = 8, tool.Number = 4, tool.Type = 1;
  const LatheTool t = LatheDrillCutter(tool, hole(1));
  // Each side gets half of what the point angle leaves of 180 degrees: (180 - 118) / 2 = 31. The
  // diameter 8 comes back as S.
  EXPECT_DOUBLE_EQ(t.A1, 31);
  EXPECT_DOUBLE_EQ(t.A2, 31);
  EXPECT_EQ(t.Side, 1);
  EXPECT_EQ(t.Group, 2);
  EXPECT_EQ(t.Shape, 0);
  EXPECT_DOUBLE_EQ(t.R, 0);
  EXPECT_DOUBLE_EQ(t.S, 8);
  EXPECT_EQ(t.Number, 4);
  EXPECT_EQ(t.Type, 1);
}

struct ShiftCase {
  int shape, side, group;
  double dx, dy;
};

TEST(LatheCutter, ReferencePointShiftsAndInsertPositions) {
  // Shape 2 shifts by R = 0.4 with signs set by side and group, shape 0 hands back the tool's own
  // Dx and Dy, and shape 1 has no shift.
  const ShiftCase cases[] = {
      {2, 1, 0, 0.4, -0.4}, {2, 0, 1, -0.4, 0.4}, {2, 2, 2, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 1.5, -2.5},
  };
  for (const ShiftCase& c : cases) {
    LatheTool t;
    t.Shape = c.shape, t.Side = c.side, t.Group = c.group, t.R = 0.4, t.Dx = 1.5, t.Dy = -2.5;
    double dx = 0, dy = 0;
    LatheTipShifts(t, &dx, &dy);
    EXPECT_DOUBLE_EQ(dx, c.dx) << c.shape << " " << c.side << " " << c.group;
    EXPECT_DOUBLE_EQ(dy, c.dy) << c.shape << " " << c.side << " " << c.group;
  }
  // The rows hold group, side and the case expected. Both inputs count: group 2 gives 2, 3 or 0
  // for the sides 0, 1 and 2.
  const int positions[][3] = {{0, 0, 0}, {1, 2, 1}, {2, 0, 2}, {2, 1, 3}, {2, 2, 0}, {3, 0, 0}};
  for (const auto& p : positions) {
    LatheTool t;
    t.Group = p[0], t.Side = p[1];
    EXPECT_EQ(LatheInsertCase(t), p[2]) << p[0] << " " << p[1];
  }
}

TEST(LatheRoughing, DefaultDirectionsFollowTheTool) {
  struct Case {
    int type, side, group, r5, r6;
  } cases[] = {
      {5, 0, 0, 2, 3},  // grooving: always rotated
      {0, 1, 2, 2, 1},  // beside the profile
      {1, 1, 2, 3, 1},  {0, 2, 1, 9, 2},  // side 2: only the second direction
      {1, 0, 0, 0, 2},  {2, 1, 1, 3, 1},  {0, 1, 0, 1, 3},
  };
  for (const Case& c : cases) {
    LatheTool t;
    t.Type = c.type, t.Side = c.side, t.Group = c.group;
    // The start values show what the call leaves alone: r5 stays 9 in the row with side 2, and r3
    // and r7 keep their 7 unless the type is 5, which sets them to 0.
    int r3 = 7, r5 = 9, r6 = 9, r7 = 7;
    LatheRoughDefaults(t, &r3, &r5, &r6, &r7);
    EXPECT_EQ(r5, c.r5) << c.type << " " << c.side << " " << c.group;
    EXPECT_EQ(r6, c.r6) << c.type << " " << c.side << " " << c.group;
    EXPECT_EQ(r3, c.type == 5 ? 0 : 7);
    EXPECT_EQ(r7, c.type == 5 ? 0 : 7);
  }
}

TEST(LatheContour, TheApproachAndRetractFrameThePartsElements) {
  PathElementChain chain(4);
  // The fields are kind, arc_mark, id, x, y, cx, cy and radius: the arc in element 2 ends at (12,
  // 3), 2 away from its centre (10, 3). The ids start as 7, so one left unmarked would show.
  chain[0] = {0, 0, 7, 0, 1, 0, 0, 0};
  chain[1] = {1, 1, 7, 10, 1, 0, 0, 0};
  chain[2] = {2, -1, 7, 12, 3, 10, 3, 2};
  chain[3] = {1, 0, 7, 20, 3, 0, 0, 0};
  const double start[2] = {-5, 10}, end[2] = {25, 10};
  PathElementChain framed = chain;
  MarkLathePath(framed, start, end);
  // The new start at (-5, 10) turns the part's own start from kind 0 into a line of kind 1, the
  // approach move, with id 3. The part's other elements get id 2, and the retract added at the end
  // gets id 3.
  const int ids[] = {0, 3, 2, 2, 2, 3}, kinds[] = {0, 1, 1, 2, 1, 1}, marks[] = {0, 0, 0, -1, 0, 0};
  ASSERT_EQ(framed.size(), 6u);
  for (size_t i = 0; i < framed.size(); ++i) {
    EXPECT_EQ(framed[i].id, ids[i]) << i;
    EXPECT_EQ(framed[i].kind, kinds[i]) << i;
    EXPECT_EQ(framed[i].arc_mark, marks[i]) << i;
  }
  EXPECT_EQ(framed[0].x, -5);
  EXPECT_EQ(framed[5].x, 25);
  // Without end points nothing is added: the chain keeps its 4 elements and its own start, and is
  // just marked.
  MarkLathePath(chain, nullptr, nullptr);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[0].id, 0);
  EXPECT_EQ(chain[0].kind, 0);
  EXPECT_EQ(chain[3].id, 2);
}

TEST(BinaryToolpathDisplay, StepsByMoveCode) {
  EXPECT_EQ(AnimationSteps(1, 25, 5), 10) << "25 x 4 / 5 = 20 steps, at most 10";
  EXPECT_EQ(AnimationSteps(2, 25, 5), 10);
  EXPECT_EQ(AnimationSteps(0, 12, 5), 3);
  EXPECT_EQ(AnimationSteps(4, 25, 5), 1);
  EXPECT_EQ(AnimationSteps(9, 12, 5), 3) << "an unknown code counts as 0";
  EXPECT_TRUE(ArcDrawnStraight(0.05, 1, 10)) << "an angle step of 0.005";
  // A half turn of radius 10 is 31.4 long and gets the full 10 steps; its angle step of 31.4 / 10
  // / 10 = 0.314 is too wide for a straight line.
  EXPECT_FALSE(ArcDrawnStraight(M_PI * 10, AnimationSteps(1, M_PI * 10, 5), 10));
  EXPECT_EQ(MoveCodeColour(3), 11);
  EXPECT_EQ(MoveCodeColour(-1), 0);
}

// A roughing toolpath moved and mirrored: every record comes along,
// transformed, so that the copy can be recomputed; mirrored arcs turn the
// other way.
class BinaryToolpathCopy : public ::testing::Test {
 protected:
  // The tests name their files without a directory, so each runs inside a fresh one. The process
  // id in its name keeps test programs that run side by side apart.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("lathe_copy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old working directory comes back first, so that the one removed is no longer in use and
    // the next SetUp starts from a valid path.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

// A start, a line and a quarter arc of radius 5, from (20, 5) about (20, 10) to (25, 10).
PathElementChain sample_chain() {
  PathElementChain c(3);
  c[0] = {0, 0, 0, 10, 5, 0, 0, 0};
  c[1] = {1, 0, 2, 20, 5, 0, 0, 0};
  c[2] = {2, 1, 2, 25, 10, 20, 10, 5};
  return c;
}

TEST_F(BinaryToolpathCopy, MoveAndMirrorKeepEveryRecord) {
  ASSERT_EQ(CreateBinaryToolpath("part.3", kBinaryKindLatheRoughing, 0), kBinaryOk);
  LatheTool t;
  t.Number = 3;
  ASSERT_EQ(WriteLatheCutterRecord(t), kBinaryOk);
  const double r31[5] = {1, 2, 3, 4, 5};
  const int w31[4] = {0, 2, 3, 1};
  ASSERT_EQ(WriteBinaryRecord31(r31, w31), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord41(30, 40), kBinaryOk);
  ASSERT_EQ(WriteBinaryContourRecord(0, 0, 0, sample_chain()), kBinaryOk);
  ASSERT_EQ(WriteBinaryContourRecord(0, 1, 0, sample_chain()), kBinaryOk);
  ASSERT_EQ(WriteBinaryElementChain(1, sample_chain()), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);

  // The expected values are the arc's end, its centre and the point of record 41. Moved by (5,
  // -5), (25, 10) becomes (30, 5) and (30, 40) becomes (35, 35). Mirrored in the x axis, y changes
  // sign and the arc mark goes from 1 to -1.
  const struct {
    bool mirror;
    double x0, y0, x1, y1;  // the shift, or the mirror line
    double ex, ey, cx, cy, sx, sy;
    int mark;
  } cases[] = {
      {false, 5, -5, 0, 0, 30, 5, 25, 5, 35, 35, 1},
      {true, 0, 0, 10, 0, 25, -10, 20, -10, 30, -40, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mirror ? "mirror" : "move");
    // Both cases end in the same work file; without the removal, a copy that wrote nothing would
    // leave the records of the case before it to be read.
    std::filesystem::remove(kWorkToolpath);
    ASSERT_EQ(k.mirror ? MirrorBinaryToolpath("part.3", k.x0, k.y0, k.x1, k.y1)
                       : TranslateBinaryToolpath("part.3", k.x0, k.y0),
              1);
    ASSERT_EQ(OpenBinaryToolpath(kWorkToolpath), kBinaryOk);
    BinaryToolpathSummary s;
    ASSERT_EQ(ReadBinaryToolpath(&s), kBinaryOk);
    EXPECT_EQ(s.kind, kBinaryKindLatheRoughing);
    EXPECT_EQ(s.flag0_contours, 1);
    EXPECT_EQ(s.flag1_contours, 1);
    LatheTool got;
    ASSERT_EQ(ReadLatheCutterRecord(&got), kBinaryOk);
    EXPECT_EQ(got.Number, 3);
    double r[5];
    int w[4];
    ASSERT_EQ(ReadBinaryRecord31(r, w), kBinaryOk);
    EXPECT_EQ(w[1], 2);
    double sx = 0, sy = 0;
    ASSERT_EQ(ReadBinaryRecord41(&sx, &sy), kBinaryOk);
    EXPECT_DOUBLE_EQ(sx, k.sx);
    EXPECT_DOUBLE_EQ(sy, k.sy);
    PathElementChain chain, stock;
    int w1 = 0, w2 = 0;
    ASSERT_EQ(ReadBinaryElementChain(1, &chain), kBinaryOk);
    ASSERT_EQ(ReadBinaryContourRecord(1, 1, &w1, &w2, &stock), kBinaryOk);
    CloseBinaryReader();
    for (const PathElementChain* c : {&chain, &stock}) {
      ASSERT_EQ(c->size(), 3u);
      EXPECT_DOUBLE_EQ((*c)[2].x, k.ex);
      EXPECT_DOUBLE_EQ((*c)[2].y, k.ey);
      EXPECT_DOUBLE_EQ((*c)[2].cx, k.cx);
      EXPECT_DOUBLE_EQ((*c)[2].cy, k.cy);
      EXPECT_EQ((*c)[2].arc_mark, k.mark);
      EXPECT_EQ((*c)[1].id, 2);
    }
  }
  EXPECT_EQ(TranslateBinaryToolpath("no such file", 1, 1), 0);
}

PathElementChain polyline(std::initializer_list<std::pair<double, double>> points) {
  PathElementChain c;
  for (const auto& p : points) {
    PathElement e;
    e.kind = c.empty() ? 0 : 1, e.x = p.first, e.y = p.second;
    c.push_back(e);
  }
  return c;
}

// A stored roughing toolpath run again from its own records, without its
// dialogs and picks: the same passes over its stored part and stock.
TEST_F(BinaryToolpathCopy, RoughingRunsAgainFromItsRecords) {
  ASSERT_EQ(CreateBinaryToolpath("part.7", kBinaryKindLatheRoughing, 0), kBinaryOk);
  LatheTool t;
  t.Number = 4, t.Group = 0;
  ASSERT_EQ(WriteLatheCutterRecord(t), kBinaryOk);
  // Pass angle 0, depth 1, lift-off 90, allowance 0.005, overrun 0.5; end
  // option 0, first direction 1 (along x, from the left), following 0.
  const double r31[5] = {0, 1, 90, 0.005, 0.5};
  const int w31[4] = {0, 1, 3, 0};
  ASSERT_EQ(WriteBinaryRecord31(r31, w31), kBinaryOk);
  ASSERT_EQ(WriteBinaryRecord41(-2, 6), kBinaryOk);
  // The part lies at y = 0 up to x = 4, where a face rises to y = 2, and runs on to x = 10. The
  // stock reaches up to y = 4.
  ASSERT_EQ(WriteBinaryContourRecord(0, 0, 0, polyline({{0, 0}, {4, 0}, {4, 2}, {10, 2}})), kBinaryOk);
  ASSERT_EQ(WriteBinaryContourRecord(0, 1, 0, polyline({{0, 0}, {0, 4}, {10, 4}, {10, 2}})), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);

  EXPECT_EQ(LatheRoughingRun(nullptr, true, true, true), 0) << "no stored toolpath to take the contours from";
  EXPECT_EQ(LatheRoughingRun("no such file", true, true, true), 0);
  ASSERT_EQ(LatheRoughingRun("part.7", true, true, true), 1);
  // The run has put the stored cutter into the shared lathe_tool().
  EXPECT_EQ(lathe_tool().Number, 4);
  ASSERT_EQ(OpenBinaryToolpath(kWorkToolpath), kBinaryOk);
  BinaryToolpathSummary s;
  ASSERT_EQ(ReadBinaryToolpath(&s), kBinaryOk);
  EXPECT_EQ(s.kind, kBinaryKindLatheRoughing);
  double r[5];
  int w[4];
  ASSERT_EQ(ReadBinaryRecord31(r, w), kBinaryOk);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(w[1], 1);
  PathElementChain chain;
  ASSERT_EQ(ReadBinaryElementChain(1, &chain), kBinaryOk);
  CloseBinaryReader();
  // Five passes 0.798 apart below 3.999: two over the whole stock, three
  // up to the step's face.
  std::vector<std::pair<double, double>> cuts;
  for (size_t i = 1; i < chain.size(); ++i)
    if (chain[i].id == 2) cuts.push_back({chain[i].y, chain[i].x});
  // The heights are 3.999 less 1 to 5 times 0.798, down to 3.999 - 3.99 = 0.009. Passes above the
  // step's top at y = 2 end at 10 + 0.5 overrun = 10.5; those below stop the allowance short of
  // the face, at 4 - 0.005 = 3.995.
  const std::pair<double, double> want[] = {{3.201, 10.5}, {2.403, 10.5}, {1.605, 3.995}, {0.807, 3.995},
                                            {0.009, 3.995}};
  ASSERT_EQ(cuts.size(), std::size(want));
  for (size_t i = 0; i < cuts.size(); ++i) {
    EXPECT_NEAR(cuts[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(cuts[i].second, want[i].second, 1e-9) << i;
  }
}

// The builder's first contour copied as a chain of its own: ids, kinds and
// points, arc data of arcs only, up to the start of the next contour.
TEST_F(BinaryToolpathCopy, TheBuildersFirstContourIsCopiedUpToTheNextStart) {
  PathElementChain stored = sample_chain();
  stored[1].cx = 7, stored[1].radius = 3;  // left over on a line: not copied
  ASSERT_EQ(CreateBinaryToolpath("part.8", kBinaryKindLatheContour, 0), kBinaryOk);
  ASSERT_EQ(WriteLatheCutterRecord(LatheTool{}), kBinaryOk);
  ASSERT_EQ(WriteBinaryElementChain(1, stored), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
  // The builder may hold contours of an earlier test; it is emptied so that the contour read next
  // is its first.
  FreeBCntBuilder();
  int kind = 0;
  BCnt* contour = ReadBinaryToolpathContour("part.8", &kind);
  ASSERT_NE(contour, nullptr);
  BCntElement* last = LastElement(contour->first);
  // The extra element is of kind 0. The copy has to stop in front of it, so 3 elements come back
  // and not 4.
  ASSERT_EQ(AddBCntElement(&last, 9, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0, 0), 0);  // the next contour's start
  BCntElement* copy = nullptr;
  ASSERT_EQ(CopyFirstContourChain(&copy), 1);
  // The values are taken out before anything is freed. The copy is a list of its own and is freed
  // apart from the builder.
  const PathElementChain got = PathChainFromBCnt(copy);
  FreeBCntElements(&copy);
  FreeBCntBuilder();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].id, 2);
  EXPECT_EQ(got[1].cx, 0);
  EXPECT_EQ(got[1].radius, 0);
  EXPECT_EQ(got[2], sample_chain()[2]);
  EXPECT_EQ(got[0].x, 10);
}

TEST_F(BinaryToolpathCopy, KindsValuesAndComment) {
  ASSERT_EQ(CreateBinaryToolpath("part.5", kBinaryKindLatheContour, 0), kBinaryOk);
  LatheTool t;
  t.Number = 7, t.S = 6, t.R = 0.8;
  ASSERT_EQ(WriteLatheCutterRecord(t), kBinaryOk);
  // This record carries the switch: with its first value 1, ReadBinaryLatheValues gives the kind
  // as -16, while GetToolpathFileKind still gives 16.
  ASSERT_EQ(WriteBinaryRecord34(1, 0), kBinaryOk);
  ASSERT_EQ(WriteBinaryElementChain(1, sample_chain()), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), kBinaryOk);
  int kind = 0;
  EXPECT_EQ(GetToolpathFileKind("part.5", &kind), 1);
  EXPECT_EQ(kind, 16);
  EXPECT_EQ(ReadBinaryLatheValues("part.5", &kind), 1);
  EXPECT_EQ(kind, -16) << "a finishing path with its switch set";
  // A text toolpath whose first feed move is at feed index 2.
  {
    std::FILE* f = std::fopen("part.6", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("C comment\n  6.0000000e+00   0.0000000e+00   6.0000000e+01   1\n"
               "    0\n  0.0 0.0 1000.0   2\n    0\n  1.0 0.0 0.0   1\n", f);
    std::fclose(f);
  }
  // Set to 9 so that the 0 expected for a text toolpath must come from the call.
  kind = 9;
  EXPECT_EQ(GetToolpathFileKind("part.6", &kind), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(GetToolpathFileKind("no such file", &kind), 0);
  const std::string text(100, 'x');
  EXPECT_EQ(WriteBinaryToolpathComment("part.5", text.c_str()), 1);
  ASSERT_EQ(OpenBinaryToolpath("part.5"), kBinaryOk);
  char comment[100];
  int length = sizeof comment;
  ASSERT_EQ(ReadBinaryComment(&length, comment), kBinaryOk);
  CloseBinaryReader();
  EXPECT_EQ(std::string(comment, 80), std::string(80, 'x'));
  EXPECT_NE(comment[80], 'x') << "only the first 80 characters are stored";
}

}  // namespace
