// The transformation panels driven through the UI driver: the copy number
// dialog, the factors of repeated scalings, the alignment by point pairs,
// one undo step per pass; and the toolpath records through a list.
#include "modelling/transform_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_fixture.h"
#include "../../model/tests/model_fixture.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/transform_list.h"
#include "model/undo.h"
#include "base/shell_state.h"

namespace {

using namespace zor::model;

// Queues picks, answers and dialog results, runs a panel operation through M3D_Trans, and checks
// the points, messages and undo steps it leaves. Queued answers are used up in order, so they must
// follow the order of the operation's questions, and the last one has to end its loop. The later
// fixtures send toolpath text through the shared transform list and compare what is written, first
// record by record and then as whole passes over files. That list and transform_state() outlive a
// single operation, so tests reset them before use.
class TransformPanels : public modelling_test::GroupSelectionTest {
 protected:
  static void edit(const char* value) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
  }
  // Accepts the dialog with the value it already shows. After a copy number out of range this
  // answers the dialog that comes up again with the corrected number.
  static void keep() { plat::ui::push_dialog({"EDITSTR_BOX", {}, 1}); }
  // Result 2 is a cancelled dialog, which ends an operation that would otherwise ask for its next
  // pass.
  static void cancel() { plat::ui::push_dialog({"EDITSTR_BOX", {}, 2}); }
  static Obj3D* point(double x, double y) { return shown(Obj3D_CreatePoint(x, y, 0)); }
  // The x (or y) of the model's points, in list order.
  static std::vector<double> coords(int k) {
    std::vector<double> out;
    for (Obj3D* e : of_type(model_list(), kTypePoint)) out.push_back(k == 0 ? PointOf(e)->point.x : PointOf(e)->point.y);
    // The values come back ascending, whatever the order in the model. x and y are sorted
    // separately, so equal indexes in coords(0) and coords(1) need not belong to the same point.
    std::sort(out.begin(), out.end());
    return out;
  }
  void SetUp() override {
    GroupSelectionTest::SetUp();
    // Clearing comes after the base set-up, so the undo count starts from nothing, and the panel's
    // remembered values do not pass from one test to the next.
    Undo_Clear();
    zor::modelling::transform_state() = {};
  }
};

TEST_F(TransformPanels, CopyNumberAboveTheMaximumIsCut) {
  selection = {point(10, 10)};
  edit("1 0 0"), edit("300"), keep(), cancel();
  M3D_Trans(1);
  EXPECT_TRUE(plat::ui::was_shown("Значение больше допустимого: 256"));
  EXPECT_EQ(of_type(model_list(), kTypePoint).size(), 257u) << "256 copies and the point";
  // Copy k is moved k times by (1, 0, 0), so the last of the 256 lands on 10 + 256 = 266.
  EXPECT_EQ(coords(0).back(), 10 + 256);
}

TEST_F(TransformPanels, CopyNumberBelowZeroMovesInPlace) {
  selection = {point(10, 10)};
  edit("1 0 0"), edit("-1"), keep(), cancel();
  M3D_Trans(1);
  EXPECT_TRUE(plat::ui::was_shown("Значение меньше допустимого: 0"));
  EXPECT_EQ(coords(0), std::vector<double>{11}) << "copy number 0 moves the point";
}

TEST_F(TransformPanels, MirroringMakesAtMostOneCopy) {
  const double a[3] = {50, 0, 0}, b[3] = {50, 100, 0};
  shown(Obj3D_CreateLine(a, b));
  selection = {point(40, 10)};
  // The click picks the line x = 50 as the mirror and the 1 confirms it. The point at 40 then
  // lands on 2 * 50 - 40 = 60.
  click(50, 50), input(1), edit("2"), keep();
  input(-1);
  M3D_Trans(8);
  EXPECT_TRUE(plat::ui::was_shown("Значение больше допустимого: 1"));
  EXPECT_EQ(coords(0), (std::vector<double>{40, 60}));
}

TEST_F(TransformPanels, UniformScalingFactorsGrowByTheirSize) {
  // About (10, 10) by -2 three times: -2, -4, -8.
  selection = {point(12, 10)};
  click(10, 10), edit("-2"), edit("3"), cancel();
  M3D_Trans(9);
  // The point lies 2 from the centre: 10 - 4 = 6, 10 - 8 = 2 and 10 - 16 = -6, together with the
  // original at 12. Every factor stays negative, so all copies fall on the far side.
  EXPECT_EQ(coords(0), (std::vector<double>{-6, 2, 6, 12}));
}

TEST_F(TransformPanels, ScalingAlongADirectionKeepsTheSign) {
  // Along (1, 1) from (10, 10) by -2 three times: -2, 4, -8.
  selection = {point(12, 12)};
  click(10, 10), click(20, 20), edit("-2"), edit("3"), cancel();
  M3D_Trans(13);
  // With the offset 2 the factors give 10 - 4 = 6, 10 + 8 = 18 and 10 - 16 = -6; the original
  // stays at 12. Here the sign alternates, as in true powers of -2.
  const std::vector<double> want = {-6, 6, 12, 18};
  const std::vector<double> got = coords(0);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9);
  const std::vector<double> y = coords(1);
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(y[k], got[k], 1e-9) << "the copies stay on the direction";
}

TEST_F(TransformPanels, ThreeCopiesAreOneUndoStep) {
  selection = {point(10, 10)};
  // Taken after the point is made, so that only the steps of the operation itself are counted.
  const int before = Undo_Current();
  edit("5 0 0"), edit("3"), cancel();
  M3D_Trans(1);
  EXPECT_EQ(coords(0), (std::vector<double>{10, 15, 20, 25}));
  EXPECT_EQ(Undo_Current(), before + 1);
  Undo_Undo();
  EXPECT_EQ(coords(0), std::vector<double>{10});
}

// A (10, 10), (11, 10) onto B (15, 15), (15, 16): +90 degrees about Z
// through A1, then (5, 5); with B2 (15, 17) and scaling also a factor 2.
TEST_F(TransformPanels, PlanarAlignmentTurnsThenMoves) {
  selection = {point(12, 10)};
  // Copy number 0 moves the point itself. Its offset (2, 0) from A1 turns to (0, 2), giving (10,
  // 12), and the move by (5, 5) ends at (15, 17).
  click(10, 10), click(11, 10), click(15, 15), click(15, 16), edit("0"), input(-1);
  M3D_Trans(3);
  ASSERT_EQ(coords(0).size(), 1u);
  EXPECT_NEAR(coords(0)[0], 15, 1e-9);
  EXPECT_NEAR(coords(1)[0], 17, 1e-9);
}

TEST_F(TransformPanels, PlanarAlignmentWithScaling) {
  selection = {point(12, 10)};
  // The target pair is 2 apart and the source pair 1, hence the factor 2: the offset (2, 0)
  // becomes (0, 4), and (10, 14) moves to (15, 19).
  click(10, 10), click(11, 10), click(15, 15), click(15, 17), edit("0"), input(-1);
  M3D_Trans(5);
  ASSERT_EQ(coords(0).size(), 1u);
  EXPECT_NEAR(coords(0)[0], 15, 1e-9);
  EXPECT_NEAR(coords(1)[0], 19, 1e-9);
}

TEST_F(TransformPanels, NonUniformScalingLeavesWhatCannotFollowIt) {
  Obj3D* revolved = shown(test::make_surface(kSurfRevolution));
  Obj3D* swept = shown(test::make_surface(kSurfSweep));
  selection = {revolved, swept};
  click(0, 0), edit("2"), edit("0"), cancel();
  M3D_Trans(10);
  EXPECT_TRUE(plat::ui::was_shown("Некоторые объекты нельзя масштабировать неравномерно"));
  std::vector<int> kinds;
  for (Obj3D* e : of_type(model_list(), kTypeSurface)) kinds.push_back(SurfaceOf(e)->kind);
  // Sorted by the value of the kind, so the expected list must follow the order of those constants
  // and not the order of the selection.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<int>{kSurfSweep, kSurfBezierGrid})) << "the revolved one became a net";
}

TEST(ThreePairTurns, AntiparallelTurnsHalfRound) {
  // The first directions are (1, 0, 0) and (-1, 0, 0). Their cross product is zero and gives no
  // axis, so this case needs an axis found in another way.
  const Point3d a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, b[3] = {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
  Point3d r1, r2;
  double a1 = 0, a2 = 0;
  ASSERT_EQ(ThreePairTurns(a, b, &r1, &a1, &r2, &a2), 1);
  EXPECT_NEAR(a1, 180, 1e-9);
  // Three points on one line span no plane, so the second turn would be undefined.
  const Point3d line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(ThreePairTurns(line, b, &r1, &a1, &r2, &a2), 0) << "collinear sources";
}

class ToolpathRecords : public zor::model::test::ModelTest {
 protected:
  // A folder of each test's own: the tests may run side by side.
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               (std::string("zor_records_") + testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    ModelTest::SetUp();
    std::filesystem::create_directories(dir_);
    // The tolerance governs how finely a circle is broken into points, so it is fixed here for the
    // circle test.
    set_global_tolerance(0.05);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ModelTest::TearDown();
  }
  std::string run(const std::string& text) {
    const std::string in = (dir_ / "in.1").string(), out = (dir_ / "out.tmp").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the toolpath is read.
    std::ofstream(in) << text;
    EXPECT_EQ(WriteTransformedToolpath(in.c_str(), out.c_str()), 1);
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(ToolpathRecords, HeightPointsMarkersAndTechnologyRecords) {
  XfList_Clear();
  XfList_AddTranslation(0, 0, 10);
  const std::string out = run(
      "C test\n10 5 50 1 25\n1003\n1003  1 2 3 4\n0\n1 2 3 1\n-1\n1 2 3 2\n1\n1 2 3 0\n0 0 2\n"
      "7\n100\n705\n2000\n0\n0.30000000000000004 0 0 1\n");
  EXPECT_EQ(out,
            "C" + std::string(39, ' ') + "\n10 5 50 1 35 0 0\n1003\n1003  1 2 3 4\n0\n1 2 13 1\n"
            "-1\n1 2 13 2\n1\n1 2 13 0\n0 0 1\n7\n100\n705\n2000\n0\n0.30000000000000004 0 10 1\n");
  XfList_Clear();
}

TEST_F(ToolpathRecords, FullCirclesFollowOrLeaveTheirPlane) {
  XfList_Clear();
  XfList_AddRotation(0, 0, 0, 0, 0, 1, 90);
  EXPECT_NE(run("C\n10 5 50 1 25\n0\n5 0 0 1\n1020\n1020 5 0 0 1\n").find("1020\n1020 5 0 0 1\n"), std::string::npos)
      << "the centre turned with the list";
  XfList_Clear();
  XfList_AddMirror(1, 0, 0, 0);
  // Mirrored in the plane x = 0, the centre (2, 2) goes to (-2, 2), the radius 5 stays and the
  // last number changes from 1 to -1.
  EXPECT_NE(run("C\n10 5 50 1 25\n0\n7 2 0 1\n1020\n1020 5 2 2 1\n").find("1020\n1020 5 -2 2 -1\n"), std::string::npos)
      << "a mirror turns the sense";
  XfList_Clear();
  // A quarter turn about x stands the circle upright. A 1020 record gives its centre by x and y
  // only, so points have to take its place.
  XfList_AddRotation(0, 0, 0, 1, 0, 0, 90);
  const std::string laid = run("C\n10 5 50 1 25\n0\n5 0 0 1\n1020\n1020 5 0 0 1\n");
  EXPECT_EQ(laid.find("1020"), std::string::npos);
  EXPECT_GT(std::count(laid.begin(), laid.end(), '\n'), 40) << "points within the tolerance";
  XfList_Clear();
}

}  // namespace

namespace {

using namespace zor::model;

// A toolpath of the model m.dsw in a folder of its own, moved, refused or
// merged through the toolpath passes, each confirmation answered.
class ToolpathPasses : public modelling_test::CommandTest {
 protected:
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               (std::string("zor_passes_") + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string source_ = (dir_ / "m.1").string();
  const std::string text_ = "Cpass\n10 5 50 1 25\n0\n1 2 3 0\n0\n4 5 6 0\n";
  void SetUp() override {
    CommandTest::SetUp();
    // Removes what an interrupted earlier run may have left, since one test counts the files in
    // this folder.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(source_) << text_;
    // Makes m.dsw the current model, to which m.1 and the merged m.2 belong by name.
    ZorSetPath((dir_ / "m.dsw").string().c_str());
    zor::modelling::transform_state() = {};
    zor::modelling::transform_state().toolpath_mode = 1;
  }
  void TearDown() override {
    XfList_Clear();
    ZorSetPath("");
    std::filesystem::remove_all(dir_);
    CommandTest::TearDown();
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(ToolpathPasses, RefusedMoveLeavesTheFileAsItWas) {
  XfList_Clear();
  XfList_AddTranslation(0, 0, 10);
  // Each answer is queued just before the call that asks for it: 0 refuses the move, and the 1
  // further down accepts it.
  input(0);
  EXPECT_EQ(TransformToolpath(source_.c_str(), 1, 0), 0);
  EXPECT_EQ(read(source_), text_);
  input(1);
  EXPECT_EQ(TransformToolpath(source_.c_str(), 1, 0), 1);
  EXPECT_NE(read(source_).find("10 5 50 1 35 0 0\n"), std::string::npos);
  // A default-constructed iterator marks the end, so the distance is the number of entries, and
  // the toolpath must be the only one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator{}), 1)
      << "no temporary left beside the toolpath";
}

TEST_F(ToolpathPasses, ThreeMergedCopiesAreConfirmedOnce) {
  zor::modelling::transform_state().merge_copies = 1;
  // One answer serves all three passes, as only the first is to ask.
  input(1);
  for (int i = 1; i <= 3; ++i) {
    XfList_Clear();
    XfList_AddTranslation(0, 0, 10 * i);
    ASSERT_EQ(TransformToolpath(source_.c_str(), i, 3), 1) << i;
  }
  const std::string merged = read(dir_ / "m.2");
  // The third copy is raised by 30, so the merged header carries 25 + 30 = 55, the highest of the
  // three, and the last point has z 6 + 30 = 36.
  EXPECT_NE(merged.find("\n10 5 50 1 55\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("\n4 5 36 0\n"), std::string::npos) << "the third copy";
  EXPECT_EQ(read(source_), text_);
}

}  // namespace
