// The 2D undo journal, the view commands of the hot keys and the popup.
#include "platform/fault_injection.h"
#include <gtest/gtest.h>

#include "lib2d/commands2d.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/undo2d.h"
#include "view_fixture.h"

namespace {

// Drives the 2D undo journal both through its record calls and through the hot key codes and popup
// commands that end up in it. A step is opened, objects are recorded as created or deleted, and
// closing the step applies the removals and advances the position; undo and redo then move that
// position. A removed object stays in the detail's list with its level inverted, until the journal
// is freed or a new command overwrites the undone steps. The journal, view, settings and hooks are
// global, so the fixture puts the hooks and the journal back around the tests.
class UndoJournal : public ViewTest {
 protected:
  // The canvas comes after the base set-up, which resets the view. A 200 by 200 world on 200 by
  // 200 pixels gives one unit per pixel, with y turned over, so world (100, 50) lands on pixel
  // (100, 150).
  void SetUp() override {
    ViewTest::SetUp();
    interaction_hooks2d() = InteractionHooks2D{};
    canvas(200, 200, 0, 0, 200, 200);
  }
  void TearDown() override {
    // The journal can own objects deleted for undo, so it is freed while the base fixture's detail
    // is still up.
    Undo_freeJournal();
    interaction_hooks2d() = InteractionHooks2D{};
    ViewTest::TearDown();
  }
  static Element2D* line(double x1, double y1, double x2, double y2) {
    Element2D* e = new_element(kElemLine, nullptr, create_point(x1, y1), create_point(x2, y2));
    // The colour must be positive, because hiding is checked as the inverted value: 11 becomes ~11
    // = -12. The line is not recorded in the journal; the caller does that.
    e->colour = 11;
    return e;
  }
  static int elements() {
    int n = 0;
    // Walks the whole list whatever the level, so a line that is removed but kept for undo still
    // counts. The tests use this to tell a removed object from a freed one.
    for (Element2D* e = current_detail()->first_element; e; e = e->next) ++n;
    return n;
  }
  // A command that creates one line in its own step.
  static Element2D* command_creating_line(double y) {
    Undo_beginStep();
    Element2D* e = line(0, y, 100, y);
    // The record refers to the object, so the line has to exist before it is recorded.
    Undo_createE(e);
    Undo_closeStep();
    return e;
  }
};

TEST_F(UndoJournal, CreateAndDeleteInOneStepCancelsTheRecordAndFreesTheObject) {
  // Counted before the line exists, so the comparison at the end covers the line as well as the
  // step and its record.
  const int64_t blocks = live_blocks2d();
  Undo_beginStep();
  Element2D* e = line(0, 50, 100, 50);
  Undo_createE(e);
  Undo_deleteE(e);
  // The line is gone before the step is closed: a creation and a deletion within one step leave
  // nothing to undo.
  EXPECT_EQ(elements(), 0);
  Undo_closeStep();
  UndoJournal2D& j = undo_journal2d();
  ASSERT_EQ(j.position, 1);
  // The step exists but holds only a cancelled record; undoing it changes nothing.
  EXPECT_EQ(j.steps[0]->ref->object, nullptr);
  // Code 21 is undo. It has to step over a record whose object is null and still move the position
  // from 1 to 0.
  M_hot_2D(21);
  EXPECT_EQ(j.position, 0);
  EXPECT_EQ(elements(), 0);
  Undo_freeJournal();
  EXPECT_EQ(live_blocks2d(), blocks);
}

TEST_F(UndoJournal, DeleteThenCreateTheSameObjectInOneStepLeavesNoRecord) {
  Element2D* e = line(0, 50, 100, 50);
  Undo_beginStep();
  Undo_deleteE(e);
  Undo_createE(e);
  Undo_closeStep();
  EXPECT_GT(e->level, 0);
  EXPECT_EQ(undo_journal2d().steps[0]->ref->object, nullptr);
  // A single record with a null object shows that the creation cancelled the deletion's record
  // instead of adding a second one.
  EXPECT_EQ(undo_journal2d().steps[0]->next, nullptr);
}

TEST_F(UndoJournal, UndoingAContourDeleteRestoresItsMembersWithTheirLevel) {
  Element2D* a = line(0, 0, 100, 0);
  Element2D* b = line(100, 0, 100, 100);
  a->level = b->level = 3;
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, a));
  ASSERT_TRUE(add_contour_element(c, b));
  // The contour's own level is read, not assumed. Removal stores ~level, which inverts back
  // exactly: 3 becomes -4, and ~(-4) is 3 again.
  const int32_t level = c->level;
  Undo_beginStep();
  Undo_deleteC(c);
  EXPECT_EQ(c->level, level) << "a removal takes effect only at the close";
  Undo_closeStep();
  EXPECT_EQ(c->level, ~level);
  M_hot_2D(21);
  EXPECT_EQ(c->level, level);
  EXPECT_EQ(a->level, 3);
  EXPECT_EQ(b->level, 3);
  int px, py;
  // World (100, 50) is the middle of the second line, so the pixel shows that undo also redrew the
  // contour, in the contour's colour.
  WorldToPixel2D(100, 50, &px, &py);
  EXPECT_EQ(image().at(px, py), PaletteColour2D(ModelColourToDraw2D(c->colour)));
  // Code 23 is redo: the contour is removed again and the position returns to 1.
  M_hot_2D(23);
  EXPECT_EQ(c->level, ~level);
  EXPECT_EQ(undo_journal2d().position, 1);
}

TEST_F(UndoJournal, ANewCommandAfterTwoUndosFreesWhatTheyCreated) {
  command_creating_line(10);
  command_creating_line(20);
  command_creating_line(30);
  EXPECT_EQ(elements(), 3);
  M_hot_2D(21);
  M_hot_2D(21);
  EXPECT_EQ(elements(), 3) << "undone objects stay for redo";
  // Two undos leave position 1 and end 3. Closing a new step there drops the two undone steps with
  // their lines, so 3 + 1 - 2 = 2 lines remain and the end moves back to 2.
  command_creating_line(40);
  EXPECT_EQ(elements(), 2);
  UndoJournal2D& j = undo_journal2d();
  EXPECT_EQ(j.position, 2);
  EXPECT_EQ(j.end, 2);
}

TEST_F(UndoJournal, TheButtonsFollowPositionAndEnd) {
  // Undo is on when the position is above 0, redo when the position is below the end. With
  // position 1 of 3, both are on.
  struct Case {
    int position, end, undo, redo;
  } cases[] = {{0, 3, 0, 1}, {0, 0, 0, 0}, {2, 2, 1, 0}, {1, 3, 1, 1}};
  for (const Case& c : cases) {
    undo_journal2d().position = c.position;
    undo_journal2d().end = c.end;
    int undo = -1, redo = -1;
    UndoButtonStates2D(&undo, &redo);
    EXPECT_EQ(undo, c.undo) << c.position << "/" << c.end;
    EXPECT_EQ(redo, c.redo) << c.position << "/" << c.end;
  }
  // The numbers were set with no steps behind them, so they go back to zero before TearDown frees
  // the journal.
  undo_journal2d().position = undo_journal2d().end = 0;
}

TEST_F(UndoJournal, WhenTheJournalCannotGrowTheStepIsReportedAndFreedUnapplied) {
  Element2D* keep = line(0, 50, 100, 50);
  Element2D* made = line(0, 60, 100, 60);
  // Taken after both lines are made, so a difference at the end could only come from the step
  // itself.
  const int64_t blocks = live_blocks2d();
  Undo_beginStep();
  Undo_deleteE(keep);
  Undo_createE(made);
  // Armed only after the records are made, so the failure falls on the close. A count of 0 lets no
  // allocation through first.
  plat::fault::fail_after(plat::fault::Point::allocation, 0);  // the first growth of the step array
  Undo_closeStep();
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_TRUE(error_was_shown(201));
  EXPECT_EQ(undo_journal2d().position, 0);
  EXPECT_GT(keep->level, 0) << "the removal did not happen";
  EXPECT_GT(made->level, 0) << "what was made stays in the detail";
  EXPECT_EQ(live_blocks2d(), blocks) << "the step's records were freed";
  Undo_freeJournal();
  // Freeing the journal must not take either line along, since the failed step never reached it.
  EXPECT_EQ(elements(), 2);
}

TEST_F(UndoJournal, FreeingTheJournalFreesObjectsDeletedForUndo) {
  Element2D* e = line(0, 50, 100, 50);
  Undo_beginStep();
  Undo_deleteE(e);
  Undo_closeStep();
  // Still in the list after the close, because the journal keeps the removed line for undo.
  // Freeing the journal then frees the line too.
  EXPECT_EQ(elements(), 1);
  Undo_freeJournal();
  EXPECT_EQ(elements(), 0);
  EXPECT_EQ(undo_journal2d().steps, nullptr);
}

TEST_F(UndoJournal, DeleteHotKeyAndTakeBackRestoreStepByStep) {
  // The hook's lambda captures nothing, so the lines and the counter it uses must be static. The
  // counter is set to 0 separately because a static initialiser runs only once per process.
  static Element2D* lines[2];
  lines[0] = line(0, 10, 100, 10);
  lines[1] = line(0, 20, 100, 20);
  static int call = 0;
  call = 0;
  // Delete the first, then the second, take back twice, then end.
  interaction_hooks2d().select_objects = [](int prompt, int kinds, ObjectList2D** list) {
    EXPECT_EQ(prompt, 461);
    EXPECT_EQ(kinds, 0xFFFF);
    ++call;
    if (call <= 2) {
      *list = Undo_newRecord(nullptr);
      (*list)->ref->kind = kKindElement;
      (*list)->ref->object = lines[call - 1];
      return 1;
    }
    // Calls 1 and 2 pick a line, calls 3 and 4 return -5 to take back one deletion at a time, and
    // call 5 returns 0 to end the command. That leaves position 0 and end 2: both deletions are
    // undone but can be redone.
    return call <= 4 ? -5 : 0;
  };
  M_hot_2D(19);
  EXPECT_GT(lines[0]->level, 0);
  EXPECT_GT(lines[1]->level, 0);
  EXPECT_EQ(undo_journal2d().position, 0);
  EXPECT_EQ(undo_journal2d().end, 2);
}

TEST_F(UndoJournal, AutoscaleOfOneMarkerKeepsTheSizeCentredOnIt) {
  DetailPoint* p = create_point(500, 300);
  // Both ends are the same point, so the extent is zero and no scale can be derived from it. The
  // size stays 200 by 200 and the window moves to xmin 400, ymin 200.
  new_element(kElemMarker, nullptr, p, p)->colour = 11;
  const double w = view2d().width, h = view2d().height;
  M_hot_2D(8);
  EXPECT_DOUBLE_EQ(view2d().width, w);
  EXPECT_DOUBLE_EQ(view2d().height, h);
  EXPECT_DOUBLE_EQ(view2d().xmin + view2d().width / 2, 500);
  EXPECT_DOUBLE_EQ(view2d().ymin + view2d().height / 2, 300);
}

TEST_F(UndoJournal, AutoscaleOfAnEmptyDetailChangesNothing) {
  const View2D before = view2d();
  EXPECT_EQ(AutoScale2D(), 0);
  EXPECT_DOUBLE_EQ(view2d().xmin, before.xmin);
  EXPECT_DOUBLE_EQ(view2d().width, before.width);
  // The extra box alone is enough.
  SetExtraExtents2D(0, 0, 100, 50);
  EXPECT_EQ(AutoScale2D(), 1);
  // The box is set back to zeros after scaling; the check below still sees the fitted view, whose
  // left edge lies 5 units outside the box.
  SetExtraExtents2D(0, 0, 0, 0);
  EXPECT_NEAR(view2d().xmin, -5, 1e-9);
}

TEST_F(UndoJournal, ZoomOutTwiceThenPreviousViewSwapsBack) {
  const double w0 = view2d().width;
  // Code 10 doubles the width, 200 to 400 to 800. Code 9 swaps the current view with the previous
  // one, so using it twice ends at 800 again.
  M_hot_2D(10);
  M_hot_2D(10);
  EXPECT_DOUBLE_EQ(view2d().width, 4 * w0);
  M_hot_2D(9);
  EXPECT_DOUBLE_EQ(view2d().width, 2 * w0);
  M_hot_2D(9);
  EXPECT_DOUBLE_EQ(view2d().width, 4 * w0);
  M_hot_2D(4);
  M_hot_2D(24);
  EXPECT_DOUBLE_EQ(view2d().width, 4 * w0);
}

TEST_F(UndoJournal, APopupOnEmptySpaceWithTheGridOnGivesMenu903AndTheGridBit) {
  settings2d().grid_on = 1;
  int menu = 0;
  int state[2] = {0, 0};
  EXPECT_EQ(PopupEntityEnquiry_2D(100, 100, &menu, state), 1);
  EXPECT_EQ(menu, 903);
  EXPECT_EQ(state[1] & 1, 1);
  // Only an item number is passed, so its meaning comes from the menu chosen by the enquiry before
  // it. Item 2 of menu 903 toggles the grid.
  PopupEntityCommand_2D(2);
  EXPECT_EQ(settings2d().grid_on, 0);
}

TEST_F(UndoJournal, APopupOnAnObjectHighlightsItAndHidesIt) {
  Element2D* e = line(50, 100, 150, 100);
  const int32_t colour = e->colour;
  int menu = 0, state[2] = {0, 0};
  int px, py;
  WorldToPixel2D(100, 100, &px, &py);
  PopupEntityEnquiry_2D(px, py, &menu, state);
  ASSERT_EQ(menu, 902);
  // The enquiry itself paints the highlight, before a command is chosen.
  EXPECT_EQ(image().at(px, py), PaletteColour2D(14));
  PopupEntityCommand_2D(1);
  EXPECT_EQ(e->colour, ~colour);
  ShowHiddenObjects2D();
  EXPECT_EQ(e->colour, colour);
}

}  // namespace

#include "shell/command_handlers.h"

// Declared by hand with C linkage; the name and signature must match the definition, or the test
// does not link or call it properly.
extern "C" int Zor2DRegisterEntries();

namespace {

TEST_F(UndoJournal, TheCoresHotKeysAndUndoButtonReachTheJournalThroughItsEntryTable) {
  zor::shell::set_mode(2);
  // As the host does right after loading the library.
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  ASSERT_NE(zor::shell::find_entry("M_hot_2D"), nullptr);
  ASSERT_NE(zor::shell::find_entry("SetUndoButton2D"), nullptr);
  ASSERT_NE(zor::shell::find_entry("PopupEntityEnquiry_2D"), nullptr);
  ASSERT_NE(zor::shell::find_entry("ZorCreLin2D"), nullptr);
  Element2D* e = command_creating_line(10);
  HotKeyCommand(21);
  // Undoing a creation inverts the level and keeps the object, which is why the pointer can still
  // be read here and redo can bring it back.
  EXPECT_LT(e->level, 0);
  HotKeyCommand(23);
  EXPECT_GT(e->level, 0);
  // The creation export the core calls.
  auto cre = reinterpret_cast<Element2D* (*)(double, double, double, double)>(zor::shell::find_entry("ZorCreLin2D"));
  // The compiler cannot check the signature given in the cast; it has to agree with the exported
  // function.
  ASSERT_NE(cre(0, 0, 5, 5), nullptr);
}

}  // namespace

namespace {

TEST_F(UndoJournal, AnAbandonedStepLeavesNoRecordsBehind) {
  Element2D* e = line(0, 50, 100, 50);
  const int64_t blocks = live_blocks2d();
  Undo_beginStep();
  Undo_deleteE(e);
  // Opening a step while another is open discards the first with its records, and its deletion is
  // never applied.
  Undo_beginStep();  // the command started over
  EXPECT_EQ(live_blocks2d(), blocks);
  EXPECT_GT(e->level, 0);
  Undo_createE(e);
  // The step is still open here, so freeing the journal has to release the current step as well as
  // the closed ones.
  Undo_freeJournal();
  EXPECT_EQ(live_blocks2d(), blocks);
  EXPECT_EQ(undo_journal2d().current, nullptr);
}

}  // namespace

#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace {

// The items of a pop-up menu message as the core builds its menu: one per
// line, "-" a separator.
std::vector<std::string> popup_labels(int message) {
  std::vector<std::string> items;
  const std::string text = plat::get_message(message);
  // The bound includes the text's size so that an empty last line still counts; the end is marked
  // by size + 1. "A\r-\rB" starts at 0, 2 and 4, gives A and B, and stops at 6. An empty text
  // gives one empty item.
  for (size_t from = 0; from <= text.size();) {
    const size_t cr = text.find('\r', from);
    std::string line = text.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
    // Separators are dropped because they take no command number: item i of the result is command
    // i + 1.
    if (line != "-") items.push_back(line);
    from = cr == std::string::npos ? text.size() + 1 : cr + 1;
  }
  return items;
}

using FV = plat::ui::FieldValue;

// Each row of the object pop-up does what its label reads.
TEST_F(UndoJournal, EachRowOfTheObjectPopupDoesWhatItsLabelSays) {
  zor::shell::set_mode(2);
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  // The answer is queued before the command runs, since the dialog opens inside it; the check runs
  // afterwards and gets the colour the line had before.
  struct Row {
    const char* label;
    std::function<void()> answer;
    std::function<void(Element2D*, int32_t)> check;
  };
  // The order matters, as a row's index gives its command number. In the properties row, choice 2
  // in the level list ends as level 3, while choice 5 in the colour list ends as colour 5.
  const std::vector<Row> rows = {
      {"Скрыть", [] {}, [](Element2D* e, int32_t colour) { EXPECT_EQ(e->colour, ~colour); }},
      {"Сведения об объекте", [] { plat::ui::push_dialog({"SHOWMES", {}, 1}); },
       [](Element2D*, int32_t) { EXPECT_TRUE(plat::ui::was_shown("Отрезок")); }},
      {"Свойства...",
       [] { plat::ui::push_dialog({"EPROPERTY1", {{3253, FV::Kind::Select, "", 2}, {3265, FV::Kind::Select, "", 5}}, 1}); },
       [](Element2D* e, int32_t) {
         EXPECT_EQ(e->level, 3);
         EXPECT_EQ(e->colour, 5);
       }},
      {"Удалить", [] {},
       [](Element2D* e, int32_t) {
         // One undo step of its own, which brings the line back.
         EXPECT_LT(e->level, 0);
         int undo = 0, redo = 0;
         UndoButtonStates2D(&undo, &redo);
         EXPECT_EQ(undo, 1);
         Undo_undo();
         EXPECT_GT(e->level, 0);
       }},
  };
  const std::vector<std::string> labels = popup_labels(902);
  // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(labels.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    plat::ui::reset();
    EXPECT_EQ(labels[i], rows[i].label);
    // A line of its own for each row, away from the earlier rows' lines.
    const double y = 40 + 30.0 * static_cast<double>(i);
    // The four lines lie at y = 40, 70, 100 and 130, and the popup is opened at the middle of the
    // current one.
    Element2D* e = line(50, y, 150, y);
    const int32_t colour = e->colour;
    int px = 0, py = 0;
    WorldToPixel2D(100, y, &px, &py);
    int menu = 0, state[2] = {0, 0};
    PopupEntityEnquiry_2D(px, py, &menu, state);
    ASSERT_EQ(menu, 902);
    rows[i].answer();
    PopupEntityCommand_2D(static_cast<int>(i) + 1);
    rows[i].check(e, colour);
    EXPECT_TRUE(plat::ui::errors().empty());
    // A queued answer left over would mean that the command never opened its dialog.
    EXPECT_EQ(plat::ui::pending(), 0u);
  }
}

// Each row of the pop-up over empty space does what its label reads. The
// one line of the drawing is hidden whenever the menu opens (a shown line
// would be the object under the cursor).
TEST_F(UndoJournal, EachRowOfTheEmptySpacePopupDoesWhatItsLabelSays) {
  zor::shell::set_mode(2);
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  Element2D* hidden = line(0, 150, 100, 150);
  ObjectRef2D ref{kKindElement, hidden, nullptr, 0, 0, 0, 0};
  HideObject2D(&ref);
  struct Row {
    const char* label;
    std::function<void()> check;
  };
  double width = 0;
  // The last two rows expect the same result because the only line is hidden before each command:
  // showing hidden objects and inverting visibility both make it visible.
  const std::vector<Row> rows = {
      {"Обновить изображение", [] {}},
      {"Сетка", [] { EXPECT_EQ(settings2d().grid_on, 1); }},
      {"Уменьшить", [&] { EXPECT_DOUBLE_EQ(view2d().width, 2 * width); }},
      {"Показать скрытые", [&] { EXPECT_GT(hidden->colour, 0); }},
      {"Инвертировать видимость", [&] { EXPECT_GT(hidden->colour, 0); }},
  };
  const std::vector<std::string> labels = popup_labels(903);
  ASSERT_EQ(labels.size(), rows.size());
  settings2d().grid_on = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(labels[i], rows[i].label);
    // Row 4 leaves the line shown, so it is hidden again for row 5; after the other rows it is
    // still hidden and the call is skipped.
    if (hidden->colour > 0) HideObject2D(&ref);
    ASSERT_LT(hidden->colour, 0);
    // The zoom row's check holds this variable by reference, so it must be refreshed before the
    // command changes the view.
    width = view2d().width;
    int menu = 0, state[2] = {0, 0};
    PopupEntityEnquiry_2D(100, 100, &menu, state);
    ASSERT_EQ(menu, 903);
    PopupEntityCommand_2D(static_cast<int>(i) + 1);
    rows[i].check();
    EXPECT_TRUE(plat::ui::errors().empty());
  }
}

}  // namespace
