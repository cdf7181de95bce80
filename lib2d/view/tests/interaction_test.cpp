/*
 * Runs the interactive commands of the 2D library against queued dialogs, clicks and answers, then
 * checks the settings, lists and drawing they leave. Dialog scripts name a template, the field
 * values to enter and the closing button, 1 for OK and 2 for Cancel. Scripts and answers are used
 * up in order, so they have to be queued before the command that reads them. Grid, tolerance,
 * strategies and the parameter store outlive a single call, which is why tests that change them
 * put them back at the end.
 */
#include <cmath>
#include <string>

#include "shown_errors.h"
#include "lib2d/commands2d.h"
#include "lib2d/param2d.h"
#include "lib2d/settings2d.h"
#include "base/dialog_framework.h"
#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "selection_fixture.h"
#include "shell/context_help.h"
#include "utils/dialog_fields.h"
#include "utils/param_store.h"
#include "lib2d/messages2d.h"

namespace {

using Interaction = SelectionTest;

// Title, text and answer of an entry are joined with spaces before the search, so the fragment may
// stand in any of the three, or run across two of them.
bool status_shown(const std::string& fragment) {
  for (const auto& s : plat::ui::shown())
    if ((s.title + " " + s.text + " " + s.answer).find(fragment) != std::string::npos) return true;
  return false;
}

TEST_F(Interaction, TheParameterDialogSetsGridToleranceAndColours) {
  using plat::ui::FieldValue;
  // Two scripts are needed for one command: the negative grid step is refused with an error, the
  // dialog opens again and takes the second script. With only the first one queued there would be
  // no valid input to finish on.
  plat::ui::push_dialog({"PARAM2D", {{1021, FieldValue::Kind::Text, "-5"}}, 1});  // refused: 766
  plat::ui::push_dialog({"PARAM2D",
                         {{1021, FieldValue::Kind::Text, "20"},
                          {1014, FieldValue::Kind::Text, "0.001"},
                          {1031, FieldValue::Kind::Select, "", 3}},
                         1});
  EXPECT_EQ(M_hot_2D(15), 0);
  EXPECT_TRUE(error_was_shown(766));
  double sx, sy, snap;
  GetGrid2D(&sx, &sy, &snap);
  EXPECT_EQ(sx, 20);
  EXPECT_EQ(get_Zor_epsilon_2d(), 0.001);
  EXPECT_EQ(params2d().colours[1], 3) << "the line colour";
  double stored = 0;
  EXPECT_EQ(ZPRM_Get("Sys/2D/Zor2dparam/GridDx", ZPRM_DOUBLE, &stored), 1);
  EXPECT_EQ(stored, 20);
  EXPECT_EQ(detail_changed(), 1);
  // Closed with 2, so the 30 typed here must reach neither the grid nor its stored value; the step
  // stays at the 20 set above.
  plat::ui::push_dialog({"PARAM2D", {{1021, FieldValue::Kind::Text, "30"}}, 2});
  EXPECT_EQ(Param2dDialog(), 0);
  GetGrid2D(&sx, &sy, &snap);
  EXPECT_EQ(sx, 20) << "Cancel changes nothing";
  // The tolerance is shared state. Left at 0.001 it would carry over into whatever runs next.
  set_Zor_epsilon_2d(0.01);
}

TEST_F(Interaction, ParametersAreLoadedFromTheStore) {
  ZPRM_Set("Sys/2D/Zor2dparam/GridDx", ZPRM_DOUBLE, 7.5);
  ZPRM_Set("Sys/2D/Zor2dparam/Epsi", ZPRM_DOUBLE, 0.05);
  ZPRM_Set("Sys/2D/EDM4D/Strateg/Z2", ZPRM_DOUBLE, 42.0);
  ZPRM_Set("Sys/2D/EDM2D/Strateg/Clock", ZPRM_INT, 0);
  EXPECT_EQ(GetParam2dfromIni(), 1);
  double sx, sy, snap;
  EXPECT_EQ(GetGrid2D(&sx, &sy, &snap), 0);
  EXPECT_EQ(sx, 7.5);
  // No snap value was put into the store, so 0.5 shows what loading leaves when an entry is
  // absent.
  EXPECT_EQ(snap, 0.5);
  EXPECT_EQ(get_Zor_epsilon_2d(), 0.05);
  EXPECT_EQ(edm4d_strategy().z2, 42);
  EXPECT_EQ(edm2d_strategy().clock, 0);
  // Store and structures both have to be reset: clearing the store alone would leave 7.5, 42 and
  // the other loaded values in memory.
  ZPRM_reset();
  params2d() = Params2D{};
  edm2d_strategy() = EdmStrategy2D{};
  edm4d_strategy() = EdmStrategy2D{};
  set_Zor_epsilon_2d(0.01);
}

// Handles no message: FALSE leaves each one to the default dialog processing, so the tests see the
// controls as the template makes them.
INT_PTR quiet_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(Interaction, HelpOfAControlShowsItsTopic) {
  HWND dlg = ZorCreateDialog(GetResInstance2D(), "PARAM2D", nullptr, quiet_proc);
  ASSERT_NE(dlg, nullptr);
  HELPINFO info{};
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = 1014;
  info.hItemHandle = GetDlgItem(dlg, 1014);
  EXPECT_EQ(ShowHelpPic2d(&info), 1);
  EXPECT_TRUE(status_shown("topic 10002"));
  EXPECT_EQ(ShowDialogHelpCore(&info), 1) << "the core hands the request on";
  // The same request with another context type, which is no longer that of a window control, must
  // be turned down even though control and handle are still valid.
  info.iContextType = 2;
  EXPECT_EQ(ShowHelpPic2d(&info), 0) << "only controls of windows";
  DestroyWindow(dlg);
}

TEST_F(Interaction, ComboFromMessageLines) {
  HWND dlg = ZorCreateDialog(GetResInstance2D(), "PARAM2D", nullptr, quiet_proc);
  ASSERT_NE(dlg, nullptr);
  FillComboFromMessage(dlg, 1030, 1, msg2d(627));  // two lines of the 2D library's table
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, 1030), CB_GETCOUNT, 0, 0), 2);
  // An unknown message number has to be reported and must leave the combo empty, not holding a
  // blank or partial row.
  FillComboFromMessage(dlg, 1031, 0, 9999);
  EXPECT_TRUE(error_was_shown(762));
  EXPECT_TRUE(plat::ui::was_shown("9999")) << "the error names the missing message";
  EXPECT_EQ(SendMessageA(GetDlgItem(dlg, 1031), CB_GETCOUNT, 0, 0), 0);
  DestroyWindow(dlg);
}

TEST_F(Interaction, ConfirmingHighlightsAndPutsTheColourBack) {
  Element2D* e = line(0, 0, 10, 0);
  // A colour of its own makes the check meaningful: highlighting may change it while the question
  // is open, and it must be 5 again afterwards.
  e->colour = 5;
  ObjectRef2D ref{kKindElement, e, e, 0, 0, 0, 0};
  push_status(1);
  EXPECT_EQ(zor_confirm_object(&ref), 1);
  EXPECT_EQ(e->colour, 5);
  Element2D* f = line(0, 5, 10, 5);
  f->colour = 6;
  ObjectList2D* list = Undo_newRecord(nullptr);
  list->ref->kind = kKindElement, list->ref->object = e;
  // The record filled next is the one returned, so the list variable has to take each return
  // value.
  list = Undo_newRecord(list);
  list->ref->kind = kKindElement, list->ref->object = f;
  // Refusing must restore the colours just as accepting does, and for both members of the group.
  push_status(0);
  EXPECT_EQ(confirm_group_list(&list), 0);
  EXPECT_EQ(e->colour, 5);
  EXPECT_EQ(f->colour, 6);
  Undo_freeStep(&list);
  ObjectList2D* none = nullptr;
  EXPECT_EQ(confirm_group_list(&none), 0);
}

TEST_F(Interaction, SelectPointWarnsOutsideTheWindow) {
  // The warning does not end the command: the point is still asked about, so the queued 1 becomes
  // the result.
  push_status(1);
  EXPECT_EQ(select_point(500, 500), 1);
  EXPECT_TRUE(error_was_shown(307));
  EXPECT_EQ(CurrentHighlightShape2D().kind, 0) << "the shape is erased";
  // Clears what was shown so far; otherwise the warning from the first half would still be found
  // by the last check.
  plat::ui::reset();
  push_status(0);
  EXPECT_EQ(select_point(50, 50), 0);
  EXPECT_FALSE(error_was_shown(307));
}

TEST_F(Interaction, ContourDirectionAlternatesWithEachReversal) {
  Element2D* m = line(0, 0, 10, 0);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, m));
  struct Case {
    std::vector<int> answers;
    int result, sign;
  };
  // The direction starts at -1, a 0 reverses it and asks again, a 1 accepts it. Answers 0, 0, 1
  // thus go -1, 1, -1. A -1 breaks off with result 0 and writes nothing.
  const Case cases[] = {{{1}, 1, -1}, {{0, 1}, 1, 1}, {{0, 0, 1}, 1, -1}, {{0, -1}, 0, 7}};
  for (const Case& k : cases) {
    for (int a : k.answers) push_status(a);
    // 7 is neither direction, so a variable left untouched can be told from one that was set.
    int sign = 7;
    EXPECT_EQ(AskContourDirection2D(c, m, &sign), k.result);
    EXPECT_EQ(sign, k.sign) << k.answers.size() << " answers";
  }
}

TEST_F(Interaction, ListsOfAllObjectsAndContours) {
  Element2D* a = line(0, 0, 10, 0);
  Element2D* member = line(0, 5, 10, 5);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  new_contour();  // no members: not listed as a contour
  ObjectList2D* all = ListAllObjects2D(d_);
  // Scanned contours, free elements, texts, dimensions; each at the head.
  ASSERT_EQ(count(all), 3);
  // Elements are scanned after the contours and go in at the head, which puts a at 0 and the
  // contour at 2.
  EXPECT_EQ(object_at(all, 0), a);
  EXPECT_EQ(all->ref->kind, kKindElement);
  EXPECT_EQ(object_at(all, 2), c);
  Undo_freeStep(&all);
  ObjectList2D* contours = nullptr;
  EXPECT_EQ(ListContours2D(&contours), 1);
  ASSERT_EQ(count(contours), 1);
  EXPECT_EQ(contours->ref->sub_object, member);
  // The reference point is the middle of the member: from (0, 5) to (10, 5) that is (5, 5).
  EXPECT_EQ(contours->ref->x, 5);
  EXPECT_EQ(contours->ref->y, 5);
  Undo_freeStep(&contours);
}

TEST_F(Interaction, LevelCommandsPickMoveAndRelease) {
  Element2D* a = line(20, 50, 120, 50);
  // One unit off the line is near enough to pick it; the 0 that follows ends the picking with the
  // line in the group.
  push_click(70, 51);
  push_status(0);
  void* group = LevelGetGroup(0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(a->selected, 1);
  set_entities_level2D(group, 4);
  EXPECT_EQ(a->level, 4);
  LevelDeselectGroup(group);
  EXPECT_EQ(a->selected, 0);
  push_status(-1);
  EXPECT_EQ(LevelGetGroup(0), nullptr) << "nothing picked";
}

TEST_F(Interaction, PreviewsDrawWhatThePointsMake) {
  AddTempPoint2D(10, 10);
  AddTempPoint2D(100, 10);
  EXPECT_EQ(segments_drawn([] { DrawTempBezier2D(15); }), 1) << "two points: the line";
  AddTempPoint2D(190, 10);
  EXPECT_EQ(segments_drawn([] { DrawTempBezier2D(15); }), 1) << "three collinear points: the line from first to third";
  EXPECT_EQ(DrawTempPolylineTo2D(50, 50, 2), 2) << "stops at the count";
  // Three points give two segments between them, and the one from the last point to the cursor
  // makes three. With the limit of 2 above, drawing stops before that last one.
  EXPECT_EQ(DrawTempPolylineTo2D(50, 50, 10), 3);
  // Drops the three temporary points, so the next part really starts with a single one.
  EndCommand2D();
  AddTempPoint2D(10, 10);
  EXPECT_EQ(DrawTempPolylineTo2D(50, 50, 10), 1) << "a single point: the rubber band to the cursor";
  EndCommand2D();
}

}  // namespace

namespace {

TEST_F(Interaction, TheTestEntryMakesLinesBetweenPickedPoints) {
  const int before = count_elements();
  push_click(10, 10);
  push_click(100, 50);
  // Two clicks make one line; the -1 then ends the command instead of asking for a third point.
  push_status(-1);
  EXPECT_EQ(MainMenu2D(2), 1);
  EXPECT_EQ(count_elements(), before + 1);
  Element2D* e = last_element();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, kElemLine);
  EXPECT_EQ(e->end->x, 100);
  EXPECT_EQ(TempPointCount2D(), 0) << "the points go with the command";
}

TEST_F(Interaction, PickPointSnapsToTheGridAndStartPointsHaveNoHeight) {
  zor_set_grid_param(10, 10, 0.5, 1);
  // Rounds to the nearest grid point on each axis: 12 goes down to 10 and 38 up to 40. The height
  // starts at 5 to show that it is overwritten with 0.
  push_click(12, 38);
  double x = 0, y = 0, z = 5;
  EXPECT_EQ(set_start_point2D(&x, &y, &z), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(z, 0);
  push_status(-1);
  EXPECT_EQ(pick_point(0, &x, &y), -1);
  zor_set_grid_param(10, 10, 0.5, 0);
}

}  // namespace
