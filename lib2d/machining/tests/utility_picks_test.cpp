// The utilities as their picks are answered: the steps after the
// single-object pick of the direction picking and of the offset set-up
// from picked contours, and the tolerances a cancelled hatching leaves.
#include "contour/records.h"
#include "contour/tolerances.h"
#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/contour_utilities.h"
#include "shell/command_thread.h"

namespace {

class UtilityPicksTest : public DetailTest {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
  static void push_status(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
};

// The sign a direction is taken with: accepted at once -1, after one
// reversal +1; other answers ask again; a cancel is returned and leaves the
// state.
TEST_F(UtilityPicksTest, TheStateFollowsTheAcceptedArrow) {
  Element2D* e = create_line(0, 0, 10, 0);
  ObjectRef2D pick{kKindElement, e, e, 0, 5, 0, 0.5};
  struct Case {
    std::vector<int> answers;
    int result, state;
  };
  const Case cases[] = {{{1}, 0, -1}, {{0, 1}, 0, 1}, {{2, 0, 0, 1}, 0, -1}, {{0, -1}, -1, 7}};
  for (const Case& k : cases) {
    e->selected = 7;
    for (int a : k.answers) push_status(a);
    EXPECT_EQ(zor2d::TakePickWithDirection(&pick, 1, 1), k.result);
    EXPECT_EQ(e->selected, k.state) << k.answers.size() << " answers";
  }
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// Without the question the state becomes 1; a pick that is not plain, or a
// member of a contour taken as an element, is passed over.
TEST_F(UtilityPicksTest, PicksWithoutTheQuestionAndPicksPassedOver) {
  Element2D* free = create_line(0, 0, 10, 0);
  ObjectRef2D pick{kKindElement, free, free, 0, 5, 0, 0.5};
  EXPECT_EQ(zor2d::TakePickWithDirection(&pick, 1, 0), 0);
  EXPECT_EQ(free->selected, 1);
  free->selected = 0;
  EXPECT_EQ(zor2d::TakePickWithDirection(&pick, 2, 1), 0);
  EXPECT_EQ(free->selected, 0);
  Element2D* member = create_line(0, 5, 10, 5);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  ObjectRef2D asElement{kKindElement, member, member, 0, 5, 5, 0.5};
  EXPECT_EQ(zor2d::TakePickWithDirection(&asElement, 1, 0), 0);
  EXPECT_EQ(member->selected, 0);
  ObjectRef2D asContour{kKindContour, c, member, 0, 5, 5, 0.5};
  push_status(1);
  EXPECT_EQ(zor2d::TakePickWithDirection(&asContour, 1, 1), 0);
  EXPECT_EQ(c->selected, -1);
}

// Nothing picked after the first contour, or the distance cancelled: 0,
// no contours, and the first contour's state as it was.
TEST_F(UtilityPicksTest, TheOffsetSetupEndsWhenNothingIsPicked) {
  Element2D* member = create_line(0, 5, 10, 5);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  ObjectRef2D first{kKindContour, c, member, 0, 5, 5, 0.5};
  BCnt* out = reinterpret_cast<BCnt*>(&first);
  push_status(0);
  EXPECT_EQ(zor2d::PickedContourOffsetSetupFrom(&first, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(c->selected, 0);
  push_status(-1);
  EXPECT_EQ(zor2d::PickedContourOffsetSetupFrom(&first, &out), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// The hatching works under its own engine tolerances and gives the
// caller's back when it is cancelled.
TEST_F(UtilityPicksTest, ACancelledHatchingRestoresTheTolerances) {
  SetEngineTolerances(0.003, 0.007);
  const double epsilon = get_Zor_epsilon_2d();
  push_status(-1);
  zor2d::HatchContours();
  double accuracy = 0, far = 0;
  GetEngineTolerances(&accuracy, &far);
  EXPECT_EQ(accuracy, 0.003);
  EXPECT_EQ(far, 0.007);
  EXPECT_EQ(get_Zor_epsilon_2d(), epsilon);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
