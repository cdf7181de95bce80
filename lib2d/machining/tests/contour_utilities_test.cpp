// The contour utilities: their dialogs, the source question, storing
// results, the width offset's distance and the stock blank.
#include <cmath>

#include "contour/records.h"
#include "contour_utility_run.h"
#include "cutter_fixture.h"
#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/undo2d.h"
#include "test_util.h"

namespace {

using cutter_test::answer;
using cutter_test::check;
using cutter_test::dialog_fields_shown;
using cutter_test::text;

class ContourUtilitiesTest : public DetailTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    DetailTest::TearDown();
  }
  static int Dialogs(const char* name) {
    int n = 0;
    for (const auto& s : plat::ui::shown()) n += s.kind == plat::ui::ShownKind::Dialog && s.title == name;
    return n;
  }
};

TEST_F(ContourUtilitiesTest, BlankDialogKeepsEqualMarginsEqual) {
  double dx = 3, dy = 3;
  int method = 0;
  answer("ZAG2D", IDOK, {text(1037, "4")});  // the dy field is disabled
  ASSERT_EQ(zor2d::BlankDialog(&dx, &dy, &method), 1);
  EXPECT_EQ(dx, 4);
  EXPECT_EQ(dy, 4);
  // Unequal margins: the check box set by hand makes dy follow dx.
  dx = 2, dy = 5;
  answer("ZAG2D", IDOK, {text(1038, "6"), check(1222, 1), check(1206, 1)});
  ASSERT_EQ(zor2d::BlankDialog(&dx, &dy, &method), 1);
  EXPECT_EQ(dy, 2);
  EXPECT_EQ(method, 1);
  answer("ZAG2D", IDOK, {text(1038, "6")});
  dy = 5;
  ASSERT_EQ(zor2d::BlankDialog(&dx, &dy, &method), 1);
  EXPECT_EQ(dy, 6);
  // A refused size keeps the dialog open on it; Cancel changes nothing.
  answer("ZAG2D", IDOK, {text(1037, "-1")});
  answer("ZAG2D", IDCANCEL);
  EXPECT_EQ(zor2d::BlankDialog(&dx, &dy, &method), 0);
  EXPECT_EQ(dx, 2);
}

TEST_F(ContourUtilitiesTest, RefusedFieldsKeepTheOtherDialogsOpen) {
  double a = 45, s = 2;
  answer("STRIH", IDOK, {text(1103, "-3")});
  answer("STRIH", IDOK, {text(1102, "30"), text(1103, "0.5")});
  ASSERT_EQ(zor2d::HatchDialog(&a, &s), 1);
  EXPECT_EQ(a, 30);
  EXPECT_EQ(s, 0.5);
  double angle = 0, depth = 0;
  answer("UCLON", IDOK, {text(1286, "10"), text(1287, "-5")});
  ASSERT_EQ(zor2d::TaperDialog(&angle, &depth), 1);
  EXPECT_EQ(depth, -5);
  double d = 10, second = 0;
  int regions = 1;
  answer("FREZ", IDOK, {text(1104, "-1")});
  answer("FREZ", IDCANCEL);
  EXPECT_EQ(zor2d::CutterOffsetDialog(&d, &second, &regions), 0);
  EXPECT_EQ(d, 10);
}

TEST_F(ContourUtilitiesTest, EqdsSideTwoGivesNoRegionsAndSetsTheSharedAngles) {
  double d = 1, s = 1;
  int side = 0, count = 1, regions = 1;
  answer("EQDS", IDOK, {check(1072, 1), text(1068, "170"), check(1222, 1)});
  ASSERT_EQ(zor2d::OffsetContourDialog(&d, &s, &side, &count, &regions), 1);
  EXPECT_EQ(side, 2);
  EXPECT_EQ(regions, 0);
  EXPECT_EQ(zor2d::shared_offset_settings().rollingAngle, 170);
  EXPECT_EQ(zor2d::shared_offset_settings().algorithm, 1);
  answer("EQDS", IDOK, {text(1069, "200")});  // above 180: refused, the dialog stays
  answer("EQDS", IDCANCEL);
  EXPECT_EQ(zor2d::OffsetContourDialog(&d, &s, &side, &count, &regions), 0);
  EXPECT_EQ(zor2d::shared_offset_settings().cuttingAngle, 0);
  zor2d::shared_offset_settings() = zor2d::SharedOffsetSettings{};
}

// The source question is asked at the first stored result of a run only;
// the result becomes a contour entity in one undo step with the height.
TEST_F(ContourUtilitiesTest, SourceQuestionOncePerRunAndStoredResults) {
  Contour2D* source = new_contour();
  add_contour_element(source, create_line_nodraw(0, 0, 5, 0));
  ObjectRef2D ref{kKindContour, source, nullptr, 0, 0, 0, 0};
  ObjectList2D node{nullptr, &ref, 0};
  ObjectList2D* sources[1] = {&node};
  zor2d::UtilityRun run;
  const double height = 7.5;
  run.height = &height;
  answer("GET_ALT4", IDOK, {check(3081, 1)});  // keep the sources
  for (int k = 0; k < 2; ++k) {
    BCnt* result = MakeRect(k * 20, 0, k * 20 + 10, 10);
    run.store(result, sources, 1);
    ASSERT_NE(result->owner, nullptr);
    EXPECT_EQ(static_cast<Contour2D*>(result->owner)->height, 7.5);
    FreeBCntList(&result);
  }
  EXPECT_EQ(Dialogs("GET_ALT4"), 1);
  EXPECT_EQ(run.answer, 3);
  EXPECT_EQ(contour_member_count(d_->last_contour), 4);
  for (ContourLink* l = d_->last_contour->first; l; l = l->next)
    EXPECT_EQ(l->element->colour, d_->first_element->colour);
  EXPECT_EQ(get_Zor_epsilon_2d(), 0.01);
  Undo_undo();
  EXPECT_EQ(d_->last_contour->next, nullptr);
  Undo_freeJournal();
}

TEST_F(ContourUtilitiesTest, NothingToDrawAndTheWidthOffsetDistance) {
  BCnt* empty = MakeContour(MakePolyline({{1, 1}}));
  EXPECT_EQ(zor2d::DrawBCntList(empty, 0), 3);
  EXPECT_EQ(zor2d::DrawBCntList(nullptr, 0), 3);
  EXPECT_EQ(zor2d::StoreBCntsAsEntities(nullptr), 0);
  FreeBCntList(&empty);
  Contour2D c{};
  EXPECT_EQ(zor2d::WidthOffsetDistance(&c), 0.1);
  c.second = 3;
  EXPECT_EQ(zor2d::WidthOffsetDistance(&c), 1.5);
}

TEST_F(ContourUtilitiesTest, StockBlankAroundTheExtentsOrTheSmallestTurn) {
  BCnt* list = MakeRect(0, 0, 10, 4);
  double x[4], y[4];
  ASSERT_TRUE(zor2d::StockBlankCorners(list, 2, 1, 0, x, y));
  EXPECT_EQ(x[0], -2);
  EXPECT_EQ(x[1], 12);  // width 10 + 2 dx
  EXPECT_EQ(y[0], -1);
  EXPECT_EQ(y[2], 5);   // height 4 + 2 dy
  FreeBCntList(&list);
  // A square turned by 30 degrees: its own box is the smallest.
  BCntElement* chain = MakePolyline({{0, 0}, {std::cos(M_PI / 6) * 4, std::sin(M_PI / 6) * 4},
                                     {std::cos(M_PI / 6) * 4 - std::sin(M_PI / 6) * 4,
                                      std::sin(M_PI / 6) * 4 + std::cos(M_PI / 6) * 4},
                                     {-std::sin(M_PI / 6) * 4, std::cos(M_PI / 6) * 4}, {0, 0}});
  list = MakeContour(chain);
  ASSERT_TRUE(zor2d::StockBlankCorners(list, 0, 0, 1, x, y));
  EXPECT_NEAR(std::hypot(x[1] - x[0], y[1] - y[0]), 4, 1e-9);
  EXPECT_NEAR(std::hypot(x[2] - x[1], y[2] - y[1]), 4, 1e-9);
  FreeBCntList(&list);
}

}  // namespace

namespace {

TEST_F(ContourUtilitiesTest, GridCellsTouchedByBoundarySegments) {
  BCntElement* columns = nullptr;
  AddBCntElement(&columns, 0, 0, 0, 1.5, 0.2, 0, 1.5, 2.5, 0, 0, 0, 0, 0);  // x 1.5, y 0.2 .. 2.5
  BCntElement* rows = nullptr;
  AddBCntElement(&rows, 0, 0, 0, 0.5, 1.0, 0, 3.5, 1.0, 0, 0, 0, 0, 0);  // y 1, x 0.5 .. 3.5
  const auto counts = zor2d::GridCellCounts(0, 0, 1, rows, columns, 4, 4);
  auto at = [&](int col, int row) { return static_cast<int>(counts[row * 4 + col]); };
  for (int r = 0; r <= 2; ++r) {
    EXPECT_GE(at(0, r), 1) << r;
    EXPECT_GE(at(1, r), 1) << r;
  }
  EXPECT_EQ(at(1, 1), 2);  // the column's and the row's
  EXPECT_EQ(at(2, 0), 1);  // below the row
  EXPECT_EQ(at(3, 1), 0);  // the row stops before column 3
  EXPECT_EQ(at(0, 3), 0);
  EXPECT_EQ(zor2d::MarkGridCells(0, 0, 0, 0, 1, rows, columns, 2, 4), 0);
  FreeBCntElements(&columns);
  FreeBCntElements(&rows);
}

}  // namespace

namespace {

// The group first unselects every object; a sub-code it does not list
// runs nothing more, the sheet layout starts from its dialog,
// and 10 is the slope offset.
TEST_F(ContourUtilitiesTest, GroupClearsTheSelectionAndRunsOnlyItsSubCodes) {
  Element2D* e = line(0, 0, 10, 0);
  for (int sub : {15, 0}) {
    e->selected = 1;
    EXPECT_EQ(M2D_Utils(sub), 0) << sub;
    EXPECT_EQ(e->selected, 0) << sub;
  }
  EXPECT_TRUE(plat::ui::shown().empty());
  answer("RASKLAD", IDCANCEL);
  M2D_Utils(13);
  EXPECT_TRUE(plat::ui::was_shown("RASKLAD"));
  // The lathe cutter outline starts from its dialog.
  answer("LATHECUT", IDCANCEL);
  EXPECT_EQ(M2D_Utils(6), 0);
  EXPECT_EQ(Dialogs("LATHECUT"), 1);
  // The slope offset starts from its angle and depth.
  answer("UCLON", IDCANCEL);
  EXPECT_EQ(M2D_Utils(10), 0);
  EXPECT_EQ(Dialogs("UCLON"), 1);
}

}  // namespace
