// The colour command: picked objects take the default colour of their
// kind, a circle keeps its own, and ending stores the panel's colours.
#include "lib2d/base_point_bar2d.h"
#include "lib2d/colour_command2d.h"
#include "drafting_fixture.h"

namespace {

class ColourCommand : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    reset_colour_state();
    reset_base_point_bars2d();
  }
  void TearDown() override {
    reset_colour_state();
    reset_base_point_bars2d();
    DraftingTest::TearDown();
  }
};

TEST_F(ColourCommand, PickedObjectsTakeTheirKindsColourButACircleKeepsItsOwn) {
  Element2D* l = line(10, 10, 100, 10);
  Element2D* c = circle(50, 80, 10);
  l->colour = 3, c->colour = 3;
  ZorSetLineColor(5);
  ZorSetArcColor(6);
  push_click(50, 10);
  push_click(60, 80);
  push_status(0);
  push_status(-1);
  ColorObjectsCommand2D();
  // The panel opens with its one colour for all (12: each new object the
  // next colour of the cycle), so the line is the first of the cycle.
  EXPECT_EQ(l->colour, 0);
  EXPECT_EQ(c->colour, 3);
  int32_t settings[7];
  get_colour_settings(settings);
  for (int32_t s : settings) EXPECT_EQ(s, 12);
}

TEST_F(ColourCommand, EndingAtOnceStoresThePanelsColours) {
  ZorSetTextColor(9);
  push_status(-1);
  ColorObjectsCommand2D();
  int32_t settings[7];
  get_colour_settings(settings);
  EXPECT_EQ(settings[0], 12) << "the panel's one colour for all";
}

}  // namespace
