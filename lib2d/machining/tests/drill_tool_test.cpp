// Drilling tools through the hand-over file: layouts by kind, completion of
// short files, and the database key of a long name.
#include "lib2d/machining/drill_tool.h"

#include "cutter_fixture.h"

namespace {

using cutter_test::CutterFolders;
using zor2d::DrillTool;

class DrillMemory : public CutterFolders {};

TEST_F(DrillMemory, ShortFilesAreCompletedByKind) {
  const struct {
    int kind;
    const char* file;
    double d, tip, length, shank, lmax;
    int number;
  } cases[] = {
      // An older three-value drill: the second value was the edge angle.
      {3, "3\n1\n5\n59\n40\n", 5, 62, 40, 5, 40, 1},
      {11, "11\n1\n5\n59\n40\n", 5, 59, 40, 5, 40, 1},
      {3, "3\n2\n5\n118\n40\n4\n", 5, 118, 40, 4, 40, 2},
      {3, "3\n7\n5\n118\n40\n4\n55\n", 5, 118, 40, 4, 55, 7},
      // Other kinds are read as they stand; missing values stay.
      {20, "20\n3\n8\n30\n", 8, 120, 30, 3, 20, 3},
      {22, "22\n4\n6\n25\n5\n30\n", 6, 120, 25, 5, 30, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(zor2d::WriteCutterHandoverBytes(c.file));
    DrillTool t;
    zor2d::ReadDrillCutterMemory(t, c.kind);
    EXPECT_DOUBLE_EQ(t.Diametr, c.d);
    EXPECT_DOUBLE_EQ(t.Tip, c.tip);
    EXPECT_DOUBLE_EQ(t.Length, c.length);
    EXPECT_DOUBLE_EQ(t.Shank_diametr, c.shank);
    EXPECT_DOUBLE_EQ(t.Length_max, c.lmax);
    EXPECT_EQ(t.Number, c.number);
  }
  // No file: the tool stays.
  zor2d::RemoveCutterHandover();
  DrillTool t;
  t.Diametr = 9;
  zor2d::ReadDrillCutterMemory(t, 3);
  EXPECT_DOUBLE_EQ(t.Diametr, 9);
}

TEST_F(DrillMemory, LayoutsRoundTripAndLongNamesKeep17Characters) {
  DrillTool t;
  t.Diametr = 4.5, t.Tip = 90, t.Length = 33, t.Shank_diametr = 5, t.Length_max = 60, t.Step = 0.7, t.Number = 12;
  const struct {
    int kind;
    const char* text;
  } cases[] = {{3, "3\n12\n4.5\n90\n33\n5\n60\n"},   {11, "11\n12\n4.5\n90\n33\n5\n60\n"},
               {20, "20\n12\n4.5\n33\n0.7\n5\n60\n"}, {21, "21\n12\n4.5\n90\n33\n5\n60\n"},
               {22, "22\n12\n4.5\n33\n5\n60\n"},     {23, "23\n12\n4.5\n33\n5\n60\n"},
               {24, "24\n12\n4.5\n90\n33\n5\n60\n"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(zor2d::WriteDrillCutterMemory(t, c.kind));
    EXPECT_EQ(cutter_test::read_file(zor2d::CutterHandoverPath()), c.text);
    DrillTool back;
    zor2d::ReadDrillCutterMemory(back, c.kind);
    EXPECT_DOUBLE_EQ(back.Diametr, 4.5);
    EXPECT_DOUBLE_EQ(back.Length_max, 60);
  }
  EXPECT_EQ(zor2d::DrillKindCode(-1), 3);
  EXPECT_EQ(zor2d::DrillKindCode(1), 20);
  EXPECT_EQ(zor2d::DrillKindCode(9), 24);
  EXPECT_EQ(zor2d::CutterRecordKey(3, "abcdefghijklmnopqrst"), "03abcdefghijklmnopq");
  // Stored and loaded back under the long name.
  ASSERT_TRUE(zor2d::WriteDrillCutterMemory(t, 3));
  zor2d::OpenCutterDatabase(3);
  EXPECT_EQ(zor2d::StoreCutterInDatabase("abcdefghijklmnopqrst"), 1);
  EXPECT_EQ(stored(3, "abcdefghijklmnopq"), "3\n12\n4.5\n90\n33\n5\n60\n");
}

}  // namespace
