// The two picking routines no menu command reaches, driven by clicks on a
// small view: objects picked with their directions, and the offset set-up
// from picked contours.
#include "../../view/tests/selection_fixture.h"
#include "cutter_fixture.h"
#include <cmath>

#include "contour/records.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/contour_utilities.h"

namespace {

class DirectionPicksTest : public SelectionTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    SelectionTest::TearDown();
  }
  static void pick_at(double x, double y) {
    push_click(x, y);
    push_status(1);
  }
  static Contour2D* square(double x0, double y0, double s) { return rectangle(x0, y0, s, s); }
  static Contour2D* rectangle(double x0, double y0, double w, double h) {
    Contour2D* c = new_contour();
    const double x[] = {x0, x0 + w, x0 + w, x0, x0}, y[] = {y0, y0, y0 + h, y0 + h, y0};
    for (int i = 0; i < 4; ++i) add_contour_element(c, create_line(x[i], y[i], x[i + 1], y[i + 1]));
    return c;
  }
};

// Each pick takes the sign its arrow is accepted with, until a pick finds
// nothing; nothing at the very first pick ends with 0 only when asked to.
TEST_F(DirectionPicksTest, PicksUntilNothingIsPicked) {
  Element2D* a = create_line(20, 50, 120, 50);
  Element2D* b = create_line(20, 100, 120, 100);
  pick_at(70, 50);
  push_status(1);  // the arrow as drawn
  pick_at(70, 100);
  push_status(0);  // turned round, then accepted
  push_status(1);
  push_status(0);  // nothing more
  EXPECT_EQ(zor2d::PickObjectsWithDirection(0, 1, 1), 1);
  EXPECT_EQ(a->selected, -1);
  EXPECT_EQ(b->selected, 1);
  push_status(0);
  EXPECT_EQ(zor2d::PickObjectsWithDirection(0, 1, 1), 0) << "nothing at the first pick";
  push_status(0);
  EXPECT_EQ(zor2d::PickObjectsWithDirection(0, 1, 0), 1);
  pick_at(70, 50);
  push_status(-1);
  EXPECT_EQ(zor2d::PickObjectsWithDirection(0, 1, 0), -1) << "the question cancelled";
  push_status(-1);
  EXPECT_EQ(zor2d::PickObjectsWithDirection(0, 0, 0), -1) << "the pick cancelled";
}

// One contour picked first, the contours to offset picked, the distance
// asked: the closed contours come back built with the offset set up, and
// the first contour is marked.
TEST_F(DirectionPicksTest, OffsetSetupFromPickedContours) {
  Contour2D* first = square(10, 10, 40);
  square(100, 10, 40);
  pick_at(30, 10);
  push_click(120, 10);
  push_status(0);
  cutter_test::answer("EDITSTR_BOX", IDOK, {cutter_test::text(1003, "-3")});
  BCnt* out = nullptr;
  ASSERT_EQ(zor2d::PickedContourOffsetSetup(&out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->next, nullptr);
  EXPECT_TRUE(out->closed);
  EXPECT_EQ(first->selected, 1);
  EXPECT_EQ(zor2d::utility_settings().pickedOffset, -3);
  FreeBCntList(&out);
  push_status(0);
  EXPECT_EQ(zor2d::PickedContourOffsetSetup(&out), 0) << "nothing picked first";
  EXPECT_EQ(out, nullptr);
}

// The square over a bar is moved down onto it, less the gap; the copy
// becomes a new contour and the square stays.
TEST_F(DirectionPicksTest, SlideAgainstContourMovesACopyToTheContact) {
  rectangle(10, 10, 140, 10);
  Contour2D* box = square(60, 60, 20);
  pick_at(100, 20);   // the fixed bar
  push_click(70, 60);  // the square
  push_status(0);
  cutter_test::answer("EDITSTR_BOX", IDOK, {cutter_test::text(1003, "5")});
  push_click(100, 100);
  push_click(100, 0);
  EXPECT_EQ(zor2d::SlideAgainstContour(), 1);
  Contour2D* made = current_detail()->last_contour;
  ASSERT_NE(made, box);
  ASSERT_NE(made, nullptr);
  const Element2D* first = made->first->element;
  EXPECT_NEAR(first->start->y, 25, 1e-9) << "40 down, less the gap of 5";
  EXPECT_NEAR(first->start->x, 60, 1e-9);
  EXPECT_EQ(box->first->element->start->y, 60);
  push_status(-1);
  push_status(-1);
  EXPECT_EQ(zor2d::SlideAgainstContour(), -1) << "the selection cancelled";
}

// A thin arm turned about its corner up onto a bar above it: its far
// upper corner comes to rest on the bar.
TEST_F(DirectionPicksTest, TurnAgainstContourTurnsACopyToTheContact) {
  rectangle(0, 60, 200, 10);
  Contour2D* arm = rectangle(100, 40, 40, 1);
  pick_at(50, 60);
  pick_at(120, 40);
  push_click(100, 40);
  cutter_test::answer("EDITSTR_BOX", IDOK, {cutter_test::text(1003, "1")});
  zor2d::TurnAgainstContour();
  Contour2D* made = current_detail()->last_contour;
  ASSERT_NE(made, arm);
  double top = -1e9;
  for (const ContourLink* l = made->first; l; l = l->next) top = std::fmax(top, l->element->end->y);
  EXPECT_NEAR(top, 60, 1e-6);
  const double far = std::hypot(40, 1);
  EXPECT_NEAR(made->first->next->element->end->x, 100 + std::sqrt(far * far - 400), 1e-6);
}

}  // namespace
