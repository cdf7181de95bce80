// The small dialogs of the 2D machining operations.
#include "lib2d/machining/operation_dialogs.h"

#include <gtest/gtest.h>

#include "base/entry_table.h"
#include "cutter_fixture.h"

namespace {

using namespace cutter_test;
using zor2d::DrillTool;
using zor2d::LatheDrillStrategy;

class OperationDialogs : public CutterFolders {};

TEST_F(OperationDialogs, ToolpathDrawingShowsTheSecondValueInverted) {
  double v1 = 3, v2 = 2.5;
  int s[4] = {1, 0, 1, 0};
  answer("TPDRAW", IDOK, {text(1228, "4"), check(1148, 1)});
  ASSERT_EQ(ToolpathDrawDialog(&v1, &v2, &s[0], &s[1], &s[2], &s[3]), 1);
  EXPECT_NE(dialog_fields_shown("TPDRAW", 0).find("-2.5"), std::string::npos) << dialog_fields_shown("TPDRAW", 0);
  EXPECT_EQ(v2, -4);
  EXPECT_EQ(v1, 3);
  EXPECT_EQ(s[1], 1);
  // A refused field keeps the dialog; Cancel changes nothing.
  answer("TPDRAW", IDOK, {text(1227, "-1")});
  answer("TPDRAW", IDCANCEL);
  EXPECT_EQ(ToolpathDrawDialog(&v1, &v2, &s[0], &s[1], &s[2], &s[3]), 0);
  EXPECT_EQ(v1, 3);
}

TEST_F(OperationDialogs, JoiningModeAndLatheContour) {
  int mode = 3;
  answer("PROHOD", IDCANCEL, {check(165, 1)});
  EXPECT_EQ(ProhodDialog(&mode), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_NE(dialog_fields_shown("PROHOD", 0).find("167"), std::string::npos) << dialog_fields_shown("PROHOD", 0);
  answer("PROHOD", IDOK, {check(166, 1)});
  EXPECT_EQ(ProhodDialog(&mode), 1);
  EXPECT_EQ(mode, 2);

  int flag = 0, c4 = 1, c2 = 0;
  double value = 0.5;
  answer("LATHECONT", IDOK, {check(1230, 1), text(1203, "1.5"), check(1202, 1)});
  ASSERT_EQ(LatheContourDialog(&flag, &c4, &c2, &value), 1);
  EXPECT_EQ(c2, 1);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(c4, 1);
}

// A pick closes the dialog, takes the point and opens it again with the
// copy as it stands; Cancel after a pick leaves the records.
TEST_F(OperationDialogs, LatheDrillPicksAndCancel) {
  static double picked = 50;
  ZorRegisterEntry("PickCoordinateX", reinterpret_cast<void*>(+[](int, double* x) {
                     *x = picked;
                     return 1;
                   }));
  DrillTool tool;
  LatheDrillStrategy strategy;
  strategy.X_Begin = 20;
  answer("LTH_DRILL", 1368);
  answer("LTH_DRILL", IDOK);
  ASSERT_EQ(LatheDrillDialog(&tool, &strategy), 1);
  EXPECT_EQ(strategy.H_Safe, 30);

  answer("LTH_DRILL", 1372);
  answer("LTH_DRILL", IDCANCEL);
  EXPECT_EQ(LatheDrillDialog(&tool, &strategy), 0);
  EXPECT_EQ(strategy.H_Depth, 0) << "the records stay as they were";

  // A point angle below its range shows the limit and keeps the dialog.
  answer("LTH_DRILL", IDOK, {text(1055, "0.05")});
  answer("LTH_DRILL", IDOK, {text(1060, "1000")});
  ASSERT_EQ(LatheDrillDialog(&tool, &strategy), 1);
  EXPECT_EQ(tool.Tip, 0.1) << "the field showed its limit, which the next OK took";
  EXPECT_EQ(tool.Number, 1000);
  ZorRegisterEntry("PickCoordinateX", nullptr);
}

TEST_F(OperationDialogs, MoveKind) {
  int kind = -1;
  EXPECT_EQ(SetMoveKind(2), 1);
  EXPECT_EQ(GetMoveKind(&kind), 1);
  EXPECT_EQ(kind, 2);
}

}  // namespace
