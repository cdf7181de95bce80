#pragma once
// A view of 200 x 150 pixels over the world window (0, 0)-(200, 150), one
// drawing unit a pixel (pixel y grows downwards: y = 150 - py), a pick
// aperture of 5 units, the selection wired as the library wires it, and
// the command framework's input events so that the UI driver answers the
// waits for input.
#include "lib2d/group_list2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/temp_previews2d.h"
#include "shell/command_thread.h"
#include "view_fixture.h"

class SelectionTest : public ViewTest {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
  void SetUp() override {
    ViewTest::SetUp();
    reset_selection_state2d();
    reset_temp_points2d();
    reset_temp_previews2d();
    reset_pick_state2d();
    height_filter2d() = HeightFilter2D{};
    zor::shell::set_graphic_size(200, 150);
    canvas(200, 150, 0, 0, 200, 150);
    d_->window[0] = 0, d_->window[1] = 0, d_->window[2] = 200, d_->window[3] = 150;
    WireSelection2D();
  }
  void TearDown() override {
    reset_temp_points2d();
    reset_selection_state2d();
    zor::shell::set_graphic_size(0, 0);
    ViewTest::TearDown();
  }
  // Pixels of a drawing point.
  static double px(double x) { return x; }
  static double py(double y) { return 150 - y; }

  static int count(ObjectList2D* l) { return CountObjects2D(&l); }
  static void* object_at(ObjectList2D* l, int i) {
    for (; l && i > 0; --i) l = l->next;
    return l && l->ref ? l->ref->object : nullptr;
  }
  static void push_click(double x, double y) {
    plat::ui::InputAnswer a;
    a.status = 1, a.has_point = true, a.x = static_cast<int>(x), a.y = static_cast<int>(150 - y);
    plat::ui::push_input(a);
  }
  static void push_status(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
};
