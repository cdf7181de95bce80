// The hot keys, the enquiry table and the integer prompts of the 3D mode,
// answered through the UI driver.
#include <gtest/gtest.h>

#include <functional>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/entity_settings.h"
#include "model/levels.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/views.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "shell/entity_commands.h"
#include "shell/entity_input.h"
#include "input_fixture.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

// Gives each test an empty model, fresh levels and a cleared settings store on top of the input
// fixture, whose own setup runs first and teardown last.
class EntityCommands : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    SetView(0);  // the grid follows only outside the arbitrary view
    ClearModel();
    InitLevel();
    zor::model::reset_services_store();
  }
  void TearDown() override {
    ClearModel();
    InputTest::TearDown();
  }
  // Answer for the text prompt: button 1 accepts, 2 cancels.
  static DialogAnswer edit(const char* text, int button = 1) {
    return DialogAnswer{"EDITSTR_BOX", {{1003, FieldValue::Kind::Text, text, 0}}, button};
  }
};

TEST_F(EntityCommands, RoundingGoesToTheNearestToleranceStep) {
  zor::model::param_set_double("Sys/Main/Tolerance", 0.05);
  // 2.6 steps of 0.05 are 0.13 and go up to 0.15; 2.4 steps are 0.12 and go down to 0.10. Negative
  // values mirror this, so -0.13 becomes -0.15.
  EXPECT_NEAR(RoundToTolerance(2.6 * 0.05), 0.15, 1e-12);
  EXPECT_NEAR(RoundToTolerance(2.4 * 0.05), 0.10, 1e-12);
  EXPECT_NEAR(RoundToTolerance(-2.6 * 0.05), -0.15, 1e-12);
  EXPECT_NEAR(RoundToTolerance(10.0), 10.0, 1e-12);
  // A tolerance of 0 leaves no step to round to, and the value comes back as it was.
  zor::model::param_set_double("Sys/Main/Tolerance", 0.0);
  EXPECT_NEAR(RoundToTolerance(1.25), 1.25, 1e-12);
}

TEST_F(EntityCommands, EnquiryOfALineShowsLengthAndAngles) {
  zor::model::param_set_double("Sys/Main/Tolerance", 0.05);
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_Commit(line);
  const std::string t = zor::shell::enquiry_text(line);
  for (const char* cell : {"Отрезок", "Длина", "10", "Углы с осями", "Слой"}) EXPECT_NE(t.find(cell), std::string::npos) << cell << " in " << t;
  // Direction (1, 0, 0): angles 0, 90 and 90 degrees.
  EXPECT_NE(t.find("\t0\t90\t90"), std::string::npos) << t;
}

TEST_F(EntityCommands, EnquiryOfASplineShowsItsLength) {
  zor::model::param_set_double("Sys/Main/Tolerance", 0.01);
  // Two straight spans along x with unevenly spaced inner points: 12 long.
  const double pts[] = {0, 0, 0, 1, 0, 0, 5, 0, 0, 6, 0, 0, 7, 0, 0, 11, 0, 0, 12, 0, 0};
  Obj3D* spline = Obj3D_PolylineFromPoints(pts, 7);
  // The points are entered as a polyline and then reinterpreted as a spline; x = 6 is the joint
  // shared by the two spans.
  Obj3D_SetType(spline, kTypeSpline);
  Obj3D_Commit(spline);
  const std::string t = zor::shell::enquiry_text(spline);
  // The \r directly after 12 makes sure that the cell ends there, so a length such as 12.01 would
  // fail.
  EXPECT_NE(t.find("Длина\t12\r"), std::string::npos) << t;
}

TEST_F(EntityCommands, IntegerPromptsKeepToTheirRange) {
  int value = 7;
  // Mode 1 starts from 0, whatever the value holds; 12 is above the range.
  plat::ui::push_dialog(edit("12"));
  plat::ui::push_dialog(edit("4"));
  // One call takes both answers: 12 is refused with an error and the prompt comes back for 4. The
  // value is written when an answer is accepted.
  EXPECT_EQ(EditIntInRange(1, 151, &value, 1, 10), 1);
  EXPECT_EQ(value, 4);
  auto dialogs = plat::ui::shown();
  bool started_at_zero = false;
  // Looks for a prompt that showed a 0, although the variable held 7.
  for (const auto& s : dialogs)
    if (s.title == "EDITSTR_BOX" && s.text.find("0") != std::string::npos) started_at_zero = true;
  EXPECT_TRUE(started_at_zero);
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 311");
  // Cancelled: the value stays.
  plat::ui::push_dialog(edit("5", 2));
  EXPECT_EQ(EditIntInRange(0, 151, &value, 1, 10), 0);
  EXPECT_EQ(value, 4);
}

// Runs codes 1 to 23 in an order that matters, because the cases share one point, one view state
// and one undo history. For example, the second 5 switches the grid back, the first 16 hides the
// point that 6 has just shown, and 23 takes out again what 21 restored.
TEST_F(EntityCommands, EveryHotKeyReachesItsAction) {
  Obj3D* point = Obj3D_CreatePoint(1, 2, 3);
  Obj3D_Commit(point);
  auto visible = [&] { return (point->state & kStateVisible) != 0; };
  // Reads the window of whichever view is current at the time of the call, so the zoom cases can
  // compare widths.
  auto window = [] {
    ViewWindow w{};
    GetViewRecord(&w, GetCurrentView());
    return w;
  };
  // Ends a command that waits for a pick; the case then checks that its prompt was shown.
  auto esc = [] { plat::ui::push_input({-1, false, 0, 0, 27}); };
  auto none = [] {};
  // Filled by a case's answers step just before the hot key runs, and read by its check
  // afterwards.
  ViewWindow before_zoom{}, before_back{};
  double grid_dx = 0, grid_dy = 0, grid_s = 0;
  int grid_on = 0;
  double matrix[9] = {};
  const struct {
    int code;
    std::function<void()> answers;
    std::function<bool()> done;
  } cases[] = {
      {1, none, [] { return GetCurrentView() == 0; }},
      {5, [&] { GetGridParams(&grid_dx, &grid_dy, &grid_s, &grid_on); },
       [&] {
         int on = 0;
         GetGridParams(&grid_dx, &grid_dy, &grid_s, &on);
         return on != grid_on;
       }},
      {5, none, [&] {
         int on = 0;
         GetGridParams(&grid_dx, &grid_dy, &grid_s, &on);
         return on == grid_on;
       }},
      {10, [&] {
         // A known width of 190, so code 10 has to widen the window beyond 285. Code 8 must then
         // narrow it, and code 9 must make it wider than 190 again.
         SetViewWindow(0, 190, 0, 170, 0);
         before_zoom = window();
       },
       [&] { return window().x2 - window().x1 > 1.5 * (before_zoom.x2 - before_zoom.x1); }},
      {8, [&] { before_back = window(); }, [&] { return window().x2 - window().x1 < before_back.x2 - before_back.x1; }},
      {9, none, [&] { return window().x2 - window().x1 > before_zoom.x2 - before_zoom.x1; }},
      {11, none, [] { return plat::ui::pending() == 0; }},
      {2, none, [] { return GetCurrentView() == 1; }},
      {3, none, [] { return GetCurrentView() == 2; }},
      {20, [&] { view_identity(); }, [&] {
         view_get_matrix(matrix);
         // The matrix was set to identity just before, so a first element other than 1 shows that
         // the view was turned.
         return matrix[0] != 1.0;
       }},
      {4, none, [] { return GetCurrentView() == 3; }},
      {6, [&] { point->state &= ~kStateVisible; }, visible},
      {16, none, [&] { return !visible(); }},
      {16, none, visible},
      {7, esc, [] { return plat::ui::was_shown("Укажите два угла"); }},
      {12, esc, [] { return plat::ui::was_shown("Укажите объект"); }},
      {13, esc, [] { return plat::ui::was_shown("Укажите объект"); }},
      {14, [] { plat::ui::push_dialog(DialogAnswer{"EDITSTR_BOX", {{1003, FieldValue::Kind::Text, "-7.5", 0}}, 1}); },
       [] { return GetWorkDepth() == -7.5; }},
      {15, [] { plat::ui::push_dialog(DialogAnswer{"PARAMDLG", {}, 2}); }, [] { return plat::ui::pending() == 0; }},
      {17, esc, [] { return plat::ui::was_shown("SETCOLOR"); }},
      {18, [] { plat::ui::push_dialog(DialogAnswer{"LEVELS", {}, 2}); }, [] { return plat::ui::pending() == 0; }},
      {19, [] {
         // The pick far from the point finds nothing and the Esc ends the command, so the point
         // survives for the undo cases that follow.
         plat::ui::push_input({1, true, 5000, 5000, 0});  // nothing there
         plat::ui::push_input({-1, false, 0, 0, 27});
       },
       [] { return plat::ui::was_shown("Укажите удаляемые"); }},
      {21, [&] {
         // Prepares a deletion in a step of its own: the point is unlinked and recorded as
         // removed, and code 21 must bring back the very same object.
         Undo_NewStep();
         Obj3D_Unlink(point);
         Undo_RemoveEntity(point);
       },
       [&] { return EntityList_FindById(Obj3D_GetFirst(), point->id) == point; }},
      {23, none, [&] { return EntityList_FindById(Obj3D_GetFirst(), point->id) == nullptr; }},
      {22, none, [] { return last_error_shown() && last_error_shown()->title == "Ошибка 996"; }},
  };
  for (const auto& c : cases) {
    // Clears the queue and the record of shown texts first, so that each check sees what its own
    // hot key showed.
    plat::ui::reset();
    c.answers();
    M_hot_3D(c.code);
    EXPECT_TRUE(c.done()) << "hot key " << c.code;
    // An answer left over would mean that the command did not ask for it.
    EXPECT_EQ(plat::ui::pending(), 0u) << "hot key " << c.code;
  }
  // Code 23 left the point out of the model; this puts it back before the teardown clears
  // everything.
  Undo_Undo();
  // Codes on either side of 1 to 23 do nothing and return 0.
  EXPECT_EQ(M_hot_3D(0), 0);
  EXPECT_EQ(M_hot_3D(24), 0);
}

TEST_F(EntityCommands, PopupOverEmptySpaceChecksTheGridItem) {
  double dx = 0, dy = 0, s = 0;
  int on = 0;
  GetGridParams(&dx, &dy, &s, &on);
  // Switches the grid on and keeps its steps, so that the check mark and the later switch to off
  // are both certain.
  SetGridParams(dx, dy, s, 1);
  int message = 0, flags[9] = {};
  EXPECT_EQ(PopupPick3D(5000, 5000, &message, flags), 1);
  EXPECT_EQ(message, 901);
  // Bit 0 of the flag marks the grid item as checked, matching the grid switched on above.
  EXPECT_EQ(flags[1] & 1, 1);
  EXPECT_EQ(zor::shell::popup_entity(), nullptr);
  // Command 2 is the grid item: chosen with no entity under the popup, it turns the grid off.
  PopupEntityCommand_3D(2);
  GetGridParams(&dx, &dy, &s, &on);
  EXPECT_EQ(on, 0);
}

}  // namespace
