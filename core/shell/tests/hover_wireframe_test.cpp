// The hover highlight of the wireframe display: while a command picks, the
// entity under the cursor (found by the screen images) is drawn in the
// hover colour, the one before in its own again; the pick's end takes the
// mark away.
#include <gtest/gtest.h>

#include "../../model/tests/display_fixture.h"
#include "model/selection.h"
#include "shell/hover_highlight.h"
#include "shell/redraw_thread.h"

namespace zor::model::test {
namespace {

class WireHover : public PickWindowTest {
 protected:
  void TearDown() override {
    SetPickMode(0);
    PickWindowTest::TearDown();
  }
  Obj3D* line(double y) {
    Obj3D* e = make_polyline({{10, y, 0}, {190, y, 0}});
    Obj3D_SetType(e, kTypeLine);
    return e;
  }
  static bool hovered(const Obj3D* e) { return (e->state & kStateHover) != 0; }
};

TEST_F(WireHover, TheEntityUnderTheCursorIsMarkedWhileACommandPicks) {
  Obj3D* upper = line(150);
  Obj3D* lower = line(50);
  draw({upper, lower});
  // Device y = 200 - view y: the upper line lies at pixel row 50.
  const COLORREF upper_own = picture().at(100, 50), lower_own = picture().at(100, 150);
  // No pick: no tracking.
  EXPECT_EQ(zor::shell::dinamic_cursor(), nullptr);
  SetPickMode(1);
  ASSERT_EQ(zor::shell::dinamic_cursor(), &HoverTrackWire);
  HoverTrackWire(100, 50, 1);
  EXPECT_TRUE(hovered(upper));
  EXPECT_FALSE(hovered(lower));
  EXPECT_NE(picture().at(100, 50), upper_own);
  // The next one: the first is drawn in its own colour again.
  HoverTrackWire(100, 150, 1);
  EXPECT_FALSE(hovered(upper));
  EXPECT_TRUE(hovered(lower));
  EXPECT_EQ(picture().at(100, 50), upper_own);
  EXPECT_NE(picture().at(100, 150), lower_own);
  // Other callback codes change nothing; empty space takes the mark away.
  HoverTrackWire(100, 50, 2);
  EXPECT_TRUE(hovered(lower));
  HoverTrackWire(100, 100, 1);
  EXPECT_FALSE(hovered(lower));
  EXPECT_EQ(picture().at(100, 150), lower_own);
  // The pick ends: the mark goes with the tracking.
  HoverTrackWire(100, 150, 1);
  SetPickMode(0);
  EXPECT_EQ(zor::shell::dinamic_cursor(), nullptr);
  EXPECT_FALSE(hovered(lower));
  EXPECT_EQ(picture().at(100, 150), lower_own);
}

}  // namespace
}  // namespace zor::model::test
