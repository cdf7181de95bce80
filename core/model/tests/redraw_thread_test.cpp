#include "shell/redraw_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "display_fixture.h"
#include "platform/window.h"
#include "shell/command_thread.h"
#include "shell/rubber_band.h"

namespace zor::model::test {
namespace {

class RedrawThreadTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    zor::shell::init_command_locks();
    zor::shell::set_mouse_bindings({9, 17, 25});
    StartRedrawThread();
  }
  void TearDown() override {
    SetDinamicCursor(nullptr);
    EndViewDrag();
    StopRedrawThread();
    DisplayTest::TearDown();
  }
  void idle() { ASSERT_TRUE(zor::shell::wait_redraw_idle(5000)); }
  ViewWindow window(int view = 0) {
    ViewWindow w;
    GetViewRecord(&w, view);
    return w;
  }
};

constexpr int kZoomKeys = MK_LBUTTON | MK_CONTROL | MK_SHIFT;
constexpr int kPanKeys = MK_LBUTTON | MK_SHIFT;
constexpr int kRotateKeys = MK_LBUTTON | MK_CONTROL;

std::vector<std::vector<int>> g_cursor_calls;
void cursor(int x, int y, int mode) { g_cursor_calls.push_back({x, y, mode}); }

TEST_F(RedrawThreadTest, ActionCodesCombineButtonsAndKeys) {
  EXPECT_EQ(zor::shell::mouse_action_code(MK_LBUTTON), 1);
  EXPECT_EQ(zor::shell::mouse_action_code(MK_MBUTTON), 2);
  EXPECT_EQ(zor::shell::mouse_action_code(MK_MBUTTON | MK_LBUTTON), 3);
  EXPECT_EQ(zor::shell::mouse_action_code(MK_RBUTTON | MK_SHIFT), 20);
  EXPECT_EQ(zor::shell::mouse_action_code(kZoomKeys), 25);
}

TEST_F(RedrawThreadTest, TwoPaintsInARowRepaintTheUnionOnce) {
  EnterDisplay();  // the thread waits while a command draws
  const RECT a{10, 10, 50, 40}, b{30, 5, 80, 20};
  ASSERT_EQ(MouseAction(0, -1, 0, &a), 1);
  ASSERT_EQ(MouseAction(0, -1, 0, &b), 1);
  EXPECT_EQ(DrawReq(), 2);
  const RECT u = zor::shell::repaint_rect();
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 80);
  EXPECT_EQ(u.bottom, 40);
  LeaveDisplay();
  idle();
  EXPECT_EQ(DrawReq(), 0);
}

TEST_F(RedrawThreadTest, MovesWithoutABindingQueueNothingUnlessACursorFollows) {
  EXPECT_EQ(MouseAction(0, 40, 40, nullptr), 0);
  EXPECT_EQ(MouseAction(MK_RBUTTON, 40, 40, nullptr), 0);
  EXPECT_EQ(MouseAction(MK_CONTROL | MK_SHIFT, -2, 120, nullptr), 0);  // wheel with both keys
  g_cursor_calls.clear();
  SetDinamicCursor(cursor);
  EnterDisplay();
  ASSERT_EQ(MouseAction(0, 40, 45, nullptr), 1);
  EXPECT_EQ(DrawReq(), 0);
  EXPECT_EQ(DrawCurReq(), 1);
  LeaveDisplay();
  idle();
  ASSERT_FALSE(g_cursor_calls.empty());
  EXPECT_EQ(g_cursor_calls[0], (std::vector<int>{40, 45, 1}));
}

TEST_F(RedrawThreadTest, DraggingZoomsAndPansStepByStep) {
  const ViewWindow start = window();
  MouseAction(kZoomKeys, 100, 100, nullptr);  // the anchor only
  idle();
  EXPECT_DOUBLE_EQ(window().x1, start.x1);
  EXPECT_EQ(GetDragDrawMode(), 1);
  MouseAction(kZoomKeys, 100, 120, nullptr);  // down: zoom in
  idle();
  EXPECT_NEAR(window().x1, start.x1 + 190 * 0.1 * 0.5, 1e-9);
  EXPECT_NEAR(window().x2, start.x2 - 190 * 0.1 * 0.5, 1e-9);
  EndViewDrag();
  EXPECT_EQ(GetDragDrawMode(), 0);
  idle();
  const ViewWindow zoomed = window();
  MouseAction(kPanKeys, 50, 50, nullptr);
  idle();
  MouseAction(kPanKeys, 70, 40, nullptr);
  idle();
  MouseAction(kPanKeys, 90, 30, nullptr);  // relative to the previous step
  idle();
  const double width = zoomed.x2 - zoomed.x1, height = zoomed.y2 - zoomed.y1;
  EXPECT_NEAR(window().x1, zoomed.x1 - 2 * width * 0.1, 1e-9);
  EXPECT_NEAR(window().y1, zoomed.y1 - 2 * height * 0.05, 1e-9);
  EndViewDrag();
  idle();
}

TEST_F(RedrawThreadTest, RotatingAStandardViewMakesTheArbitraryView) {
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 50, 20}});
  e->state |= kStateVisible;
  e->ext_max[0] = 100, e->ext_max[1] = 50, e->ext_max[2] = 20;
  MouseAction(kRotateKeys, 100, 100, nullptr);
  idle();
  MouseAction(kRotateKeys, 120, 100, nullptr);
  idle();
  EXPECT_EQ(GetCurrentView(), 3);
  // 180 × 20 / 200 = 18 degrees about z, after the XY view's own turn.
  double m[9];
  view_get_matrix(m);
  EXPECT_NEAR(m[0], std::cos(18 * 0.017453292519943295), 1e-9);
  EndViewDrag();
  idle();
}

// A drag turns the view by the whole way from where the button went down,
// whether its moves reach the redraw thread one by one or taken together.
TEST_F(RedrawThreadTest, ADragStartsWhereTheButtonWentDownHoweverItsMovesArrive) {
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 50, 20}});
  e->state |= kStateVisible;
  e->ext_max[0] = 100, e->ext_max[1] = 50, e->ext_max[2] = 20;
  const std::vector<std::vector<int>> deliveries = {{120}, {110, 120}, {105, 110, 115, 120}};
  const int standard = GetCurrentView();
  std::vector<double> turned;
  for (const auto& moves : deliveries) {
    SelectView(standard);
    BeginViewDrag(kRotateKeys, 100, 100);
    for (int x : moves) {
      MouseAction(kRotateKeys, x, 100, nullptr);
      idle();
    }
    double m[9];
    view_get_matrix(m);
    turned.push_back(m[0]);
    EndViewDrag();
    idle();
  }
  // 180 × 20 / 200 = 18 degrees about z, after the XY view's own turn.
  for (double c : turned) EXPECT_NEAR(c, std::cos(18 * 0.017453292519943295), 1e-9);
  // A button without a view binding leaves the next drag's start to its first move.
  SelectView(standard);
  BeginViewDrag(MK_LBUTTON, 100, 100);
  MouseAction(kRotateKeys, 110, 100, nullptr);
  idle();
  double m[9];
  view_get_matrix(m);
  EXPECT_NEAR(m[0], 1, 1e-9);
  EndViewDrag();
  idle();
}

// While the redraw thread is held (a command draws), a drag's last step
// waits; a paint message, and the button coming up, must not take its
// place: the view turns the whole way, then the drag ends and the window
// is painted.
TEST_F(RedrawThreadTest, AWaitingDragStepSurvivesAPaintAndTheButtonComingUp) {
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 50, 20}});
  e->state |= kStateVisible;
  e->ext_max[0] = 100, e->ext_max[1] = 50, e->ext_max[2] = 20;
  const RECT all{0, 0, 200, 200};
  const int standard = GetCurrentView();
  for (const bool button_up : {false, true}) {
    SelectView(standard);
    BeginViewDrag(kRotateKeys, 100, 100);
    MouseAction(kRotateKeys, 105, 100, nullptr);
    idle();
    EnterDisplay();
    MouseAction(kRotateKeys, 110, 100, nullptr);
    MouseAction(kRotateKeys, 120, 100, nullptr);
    if (button_up) EndViewDrag();
    MouseAction(0, -1, 0, &all);
    EXPECT_EQ(GetDragDrawMode(), 1) << "the drag ends after its waiting step";
    LeaveDisplay();
    idle();
    double m[9];
    view_get_matrix(m);
    EXPECT_NEAR(m[0], std::cos(18 * 0.017453292519943295), 1e-9) << (button_up ? "button up" : "paint");
    EXPECT_EQ(GetDragDrawMode(), button_up ? 0 : 1);
    EndViewDrag();
    idle();
    EXPECT_EQ(GetDragDrawMode(), 0);
  }
}

TEST_F(RedrawThreadTest, WheelStepsZoomWithoutStartingADrag) {
  const ViewWindow start = window();
  ASSERT_EQ(MouseAction(0, -2, -20, nullptr), 1);  // the window thread negates the wheel delta
  idle();
  EXPECT_NEAR(window().x1, start.x1 + 190 * 0.1 * 0.5, 1e-9);
  EXPECT_EQ(GetDragDrawMode(), 0);
  // The next button message regenerates nothing.
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 100, 0}});
  zor_display_entity(e);
  GksImage* before = gks_find_image(e->id);
  EndViewDrag();
  const RECT all{0, 0, 200, 200};
  MouseAction(0, -1, 0, &all);
  idle();
  EXPECT_EQ(gks_find_image(e->id), before);
}

// A command's figure on the cursor is taken off while the old picture is
// still there, and drawn at the mouse on the new one: a zoom or a repaint
// leaves no ghost of it.
std::vector<std::pair<int, double>> g_figure_calls;  // mode, view width then
void figure(int, int, int mode) { g_figure_calls.push_back({mode, [] {
                                    ViewWindow w;
                                    GetViewRecord(&w, GetCurrentView());
                                    return w.x2 - w.x1;
                                  }()}); }

TEST_F(RedrawThreadTest, TheFiguresOnTheCursorComeOffBeforeThePictureIsDrawnAgain) {
  SetDinamicCursor(figure);
  ASSERT_EQ(MouseAction(0, 60, 70, nullptr), 1);
  idle();
  const double before = window().x2 - window().x1;
  g_figure_calls.clear();
  ASSERT_EQ(MouseAction(0, -2, -20, nullptr), 1);
  idle();
  ASSERT_GE(g_figure_calls.size(), 2u);
  EXPECT_EQ(g_figure_calls.front(), std::make_pair(2, before));
  EXPECT_EQ(g_figure_calls.back().first, 1);
  EXPECT_NE(g_figure_calls.back().second, before);
  g_figure_calls.clear();
  const RECT all{0, 0, 200, 200};
  MouseAction(0, -1, 0, &all);
  idle();
  ASSERT_GE(g_figure_calls.size(), 2u);
  EXPECT_EQ(g_figure_calls.front().first, 2);
  EXPECT_EQ(g_figure_calls.back().first, 1);
  SetDinamicCursor(nullptr);
  // The rubber band of a window pick is on the picture after the zoom.
  SetRCursor(1, 10, 10);
  MoveRubberBand(60, 60);
  const COLORREF background = picture().at(100, 150);
  ASSERT_NE(picture().at(30, 10), background);
  ASSERT_EQ(MouseAction(0, -2, -20, nullptr), 1);
  idle();
  EXPECT_NE(picture().at(30, 10), background);
  EXPECT_TRUE(zor::shell::rubber_band_visible());
  SetRCursor(0, 0, 0);
}

TEST_F(RedrawThreadTest, WheelWithCtrlRotatesAndWithShiftPans) {
  const ViewWindow start = window();
  ASSERT_EQ(MouseAction(MK_SHIFT, -2, -20, nullptr), 1);
  idle();
  EXPECT_NEAR(window().y1, start.y1 - (start.y2 - start.y1) * 0.1, 1e-9);  // the delta as it comes
  ASSERT_EQ(MouseAction(MK_CONTROL, -2, -20, nullptr), 1);
  idle();
  EXPECT_EQ(GetCurrentView(), 3);
  EXPECT_EQ(MouseAction(MK_CONTROL | MK_LBUTTON, -2, -20, nullptr), 0);  // a button is down
}

TEST_F(RedrawThreadTest, TheRepaintAfterADragRegeneratesFromTheModel) {
  Obj3D* e = make_polyline({{0, 0, 0}, {100, 100, 0}});
  zor_display_entity(e);
  MouseAction(kPanKeys, 50, 50, nullptr);
  idle();
  EndViewDrag();  // invalidates the window: its paint message asks for the repaint
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(window_, &update, FALSE));
  gks_clear_image_cache(0);  // a plain repaint would not bring it back
  const RECT all{0, 0, 200, 200};
  MouseAction(0, -1, 0, &all);
  idle();
  ASSERT_NE(gks_find_image(e->id), nullptr);
  EXPECT_EQ(gks_find_image(e->id)->primitives->count, 2);
}

}  // namespace
}  // namespace zor::model::test
