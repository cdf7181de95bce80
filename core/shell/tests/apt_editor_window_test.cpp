// The program editor used as a person uses it: menu choices, keys and
// typed text reach its window while its command loop waits, and the
// drawing in a 200 x 200 graphic window (the XY view of [0, 200]²)
// follows the caret.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../../model/tests/display_fixture.h"
#include "../../toolpath/tests/toolpath_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/ui_driver.h"
#include "shell/apt_editor.h"
#include "shell/command_thread.h"
#include "shell/side_panels.h"
#include "toolpath/apt_editor_text.h"
#include "toolpath/program_lines.h"
#include "utils/param_store.h"
#include "utils/text_buffer.h"

namespace zor::shell {
namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;
using zor::toolpath::AptProgram;

const std::string kApt = "FROM/20,20,0\nGOTO/180,20,0\nGOTO/180,180,0\nGOTO/20,180,0\n";

class AptEditorWindow : public zor::model::test::PickWindowTest {
 protected:
  // The process id and the test's name keep the folders of tests running side by side apart, and
  // remove_all clears what a run with the same id may have left.
  void SetUp() override {
    PickWindowTest::SetUp();
    plat::ui::reset();
    init_command_locks();
    create_input_events();
    set_input_wait_limit(2000);
    folder_ = std::filesystem::temp_directory_path() /
              ("apted_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  // The editor is closed before its folder goes, and the command framework ends before the base
  // fixture takes down the graphic window.
  void TearDown() override {
    if (apt_editor_window()) apt_editor_end();
    std::filesystem::remove_all(folder_);
    end_command_framework(2000);
    PickWindowTest::TearDown();
  }
  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  static void put(const std::string& path, const std::string& bytes) { zor::toolpath::test::put_file(path, bytes); }
  static std::string get(const std::string& path) { return zor::toolpath::test::get_file(path); }
  // Opens the program and runs the editor's loop over the answers queued
  // by answers, then Esc (and "no" to keeping a changed text); the editor
  // stays open for the checks.
  void edit(const std::string& text, const std::function<void()>& answers, bool changed = false, int kind = 0) {
    // Kind 0 is an APT program and gets the extension .apt; any other kind is saved as .m1. A
    // failed ASSERT here returns from edit only, so the calling test goes on.
    put(file(kind == 0 ? "part.apt" : "part.m1"), text);
    ASSERT_TRUE(apt_editor_begin(kind, file(kind == 0 ? "part.apt" : "part.m1").c_str()));
    // All answers are queued before the loop starts, as the loop does not return until it has read
    // Esc or a close command. The count of 0 pending afterwards shows that each answer was taken,
    // so a question that fails to appear is caught here.
    answers();
    leave(changed);
    apt_editor_command_loop();
    EXPECT_EQ(plat::ui::pending(), 0u);
    EXPECT_TRUE(plat::ui::errors().empty()) << plat::ui::errors().front();
  }
  static void menu(int id) { plat::ui::push_menu(id); }
  // A key has false in the second field and its code in the last. Picks in the tests below put
  // true there and the pixel in the next two fields.
  static void key(int code) { plat::ui::push_input({1, false, 0, 0, code}); }
  static void esc() { plat::ui::push_input({-1, false, 0, 0, 27}); }
  // The confirmation is queued after Esc because leaving is what raises the question. Passing true
  // for an unchanged text would leave the answer in the queue and fail the pending check in edit.
  static void leave(bool changed) {
    esc();
    if (changed) confirm(3182);
  }
  static void confirm(int button) { plat::ui::push_dialog(DialogAnswer{"GETCONFIRM", {}, button}); }

  // The program's lines are the text's lines, and the drawing is that of
  // the text interpreted afresh up to the shown line.
  static void expect_in_step() {
    // Both references are to the live editor, so this must run before apt_editor_end.
    const AptProgram& p = *apt_editor_program();
    const utils::TextBuffer& doc = apt_editor_text();
    ASSERT_EQ(p.lineCount, doc.line_count());
    int n = 0;
    for (const auto* l = p.first; l; l = l->next, ++n) {
      std::string line = doc.range(doc.line_start(n), doc.line_end(n));
      EXPECT_EQ(l->text, line) << "line " << n;
    }
    // The fresh program takes over the NC settings, scale among them; without them its points
    // would differ from the editor's after a settings change.
    AptProgram fresh;
    fresh.nc = p.nc;
    zor::toolpath::RecognizeText(fresh, doc.text(), false, p.kindOfProgram);
    auto* stop = fresh.first;
    for (int k = 0; k <= apt_editor_shown_line() && stop; ++k) stop = stop->next;
    zor::toolpath::InterpretUpTo(fresh, stop);
    // Runs of fewer than two points draw nothing.
    auto drawn = [](const zor::toolpath::PathRun* r) {
      while (r && r->entity.points.size() < 2) r = r->next;
      return r;
    };
    // Runs are compared in pairs, by point count and by exact X and Y; Z is not compared.
    const auto* a = drawn(p.firstRun);
    const auto* b = drawn(fresh.firstRun);
    for (; a && b; a = drawn(a->next), b = drawn(b->next)) {
      ASSERT_EQ(a->entity.points.size(), b->entity.points.size());
      for (size_t k = 0; k < a->entity.points.size(); ++k) {
        EXPECT_EQ(a->entity.points[k].x, b->entity.points[k].x);
        EXPECT_EQ(a->entity.points[k].y, b->entity.points[k].y);
      }
    }
    // Both lists must run out together; otherwise one drawing has a run that the other lacks.
    EXPECT_EQ(a == nullptr, b == nullptr);
  }

  std::filesystem::path folder_;
};

TEST_F(AptEditorWindow, KeysAndEditCommandsKeepTheProgramInStepWithTheText) {
  // changed says whether leaving the editor will ask about the text. Only the undo case clears it,
  // because undo brings back the text as it was opened.
  const struct {
    const char* name;
    std::function<void()> answers;
    std::string text;
    bool changed = true;
  } cases[] = {
      {"Enter splits a line",
       [] {
         menu(40256), key(40);
         for (int n = 0; n < 5; ++n) key(39);
         key(13);
       },
       "FROM/20,20,0\nGOTO/\n180,20,0\nGOTO/180,180,0\nGOTO/20,180,0\n"},
      {"Backspace at a line's start joins it to the line before",
       [] { menu(40256), key(40), key(8); },
       "FROM/20,20,0GOTO/180,20,0\nGOTO/180,180,0\nGOTO/20,180,0\n"},
      {"Delete at a line's end joins the next line", [] { menu(40256), key(35), key(46); },
       "FROM/20,20,0GOTO/180,20,0\nGOTO/180,180,0\nGOTO/20,180,0\n"},
      {"a typed line is added and drawn",
       [] {
         // 40257 goes to the end of the text, which is the empty line after the last feed, so the
         // typed line needs no line feed before it.
         menu(40257);
         plat::ui::push_text("GOTO/20,20,0\n");
       },
       kApt + "GOTO/20,20,0\n"},
      {"typing inside the shown line changes it when the caret leaves", [] {
         menu(40256), key(40), key(35);
         plat::ui::push_text("5");
         key(40);
       },
       "FROM/20,20,0\nGOTO/180,20,05\nGOTO/180,180,0\nGOTO/20,180,0\n"},
      {"undo takes an added line back", [] { menu(40256), key(13), menu(40246); }, kApt, false},
      {"copy and paste of the whole text",
       [] { menu(40251), menu(40248), menu(40257), menu(40249); }, kApt + kApt},
      {"cut of the whole text leaves one empty line", [] { menu(40251), menu(40247); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears answers and boxes left by the case before, so that one failing case does not upset
    // the next.
    plat::ui::reset();
    edit(kApt, c.answers, c.changed);
    EXPECT_EQ(apt_editor_text().text(), c.text);
    expect_in_step();
    apt_editor_end();
  }
}

TEST_F(AptEditorWindow, TheDrawingFollowsTheCaretAndMarksTheLastMove) {
  edit(kApt, [] { menu(40257); });
  EXPECT_EQ(apt_editor_shown_line(), 4);
  ASSERT_NE(apt_editor_marker(), nullptr);
  EXPECT_EQ(apt_editor_marker()->colour, 14);
  ASSERT_FALSE(apt_editor_drawn_entities().empty());
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the text
  // after "T:" open.
  EXPECT_EQ(apt_editor_status().rfind("5:1\tT:", 0), 0u) << apt_editor_status();
  // The docked window narrows the graphic window.
  EXPECT_GT(GetEditWindowWidth(), 0);
  // A right click hides the runs drawn from now on.
  SendDlgItemMessageA(apt_editor_window(), kAptEditControl, WM_RBUTTONDOWN, 0, 0);
  EXPECT_NE(apt_editor_status().find("скрыто"), std::string::npos) << apt_editor_status();
  SendDlgItemMessageA(apt_editor_window(), kAptEditControl, WM_RBUTTONDOWN, 0, 0);
  plat::ui::push_menu(40256);
  esc();
  apt_editor_command_loop();
  EXPECT_EQ(apt_editor_shown_line(), 0);
  EXPECT_EQ(apt_editor_marker(), nullptr);
  EXPECT_TRUE(apt_editor_drawn_entities().empty());
  expect_in_step();
  apt_editor_end();
  // The width the docked window took is given back when the editor ends.
  EXPECT_EQ(GetEditWindowWidth(), 0);
}

TEST_F(AptEditorWindow, ManyLinesShowTheProgressBarAndItsCancelStopsTheDrawing) {
  // One FROM line, 700 GOTO lines and the empty line at the end make 702 lines, so the last one is
  // number 701. The remainder by 200 keeps X between 0 and 199, inside the view.
  std::string text = "FROM/0,0,0\n";
  for (int n = 0; n < 700; ++n) text += "GOTO/" + std::to_string(n % 200) + ",10,0\n";
  edit(text, [] {
    menu(40257);
    plat::ui::push_dialog(DialogAnswer{"ZORPBAR", {}, IDCANCEL});
  });
  // Where the cancel takes hold is not fixed, so only a line short of the end is asked for. The
  // drawing must still agree with whichever line was reached.
  EXPECT_LT(apt_editor_shown_line(), 701);
  expect_in_step();
  // No cancel is queued this time, so the same menu choice now runs through to the last line.
  plat::ui::push_menu(40257);
  esc();
  apt_editor_command_loop();
  EXPECT_EQ(apt_editor_shown_line(), 701);
  EXPECT_TRUE(plat::ui::was_shown("ZORPBAR"));
}

TEST_F(AptEditorWindow, NewProgramAndCloseAskAboutAChangedText) {
  // The X makes the text changed, so the new-program command asks first, and cancel leaves text
  // and editor alone. Leaving then asks a second time, which is why edit is told that the text is
  // changed.
  edit(kApt, [] {
    plat::ui::push_text("X");
    menu(40241), confirm(IDCANCEL);  // kept as it is
  }, true);
  EXPECT_EQ(apt_editor_text().text(), "X" + kApt);
  // Answering no empties the text. The new program counts as unchanged, so the Esc that follows
  // raises no question.
  plat::ui::push_menu(40241);
  confirm(3182);  // no: the changes go
  leave(false);
  apt_editor_command_loop();
  EXPECT_EQ(apt_editor_text().text(), "");
  // An empty text still has one line, as in the case above that cuts everything.
  EXPECT_EQ(apt_editor_program()->lineCount, 1);
  EXPECT_TRUE(apt_editor_drawn_entities().empty());
  char title[64] = "";
  GetWindowTextA(apt_editor_window(), title, sizeof title);
  EXPECT_STREQ(title, "untitled");
  // Close with a changed text: yes saves it under a name asked for.
  plat::ui::push_text("GOTO/1,2,3\n");
  // Close ends the loop by itself, so no Esc is queued. The confirmation comes before the file
  // name because the name is asked for only after yes.
  plat::ui::push_menu(40245);
  confirm(IDOK);
  plat::ui::push_file(file("new.apt"));
  apt_editor_command_loop();
  EXPECT_EQ(get(file("new.apt")), "GOTO/1,2,3\n");
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(AptEditorWindow, RecentProgramsOpenFromTheEditorsMenu) {
  put(file("a.apt"), kApt);
  put(file("b.apt"), "FROM/0,0,0\nGOTO/5,5,5\n");
  // Opening a.apt and then b.apt makes a.apt the second most recent program, which is the entry
  // 40322 with the key "&2".
  ASSERT_TRUE(apt_editor_begin(0, file("a.apt").c_str()));
  apt_editor_end();
  ASSERT_TRUE(apt_editor_begin(0, file("b.apt").c_str()));
  HMENU bar = GetMenu(apt_editor_window());
  ASSERT_NE(bar, nullptr);
  char entry[300] = "";
  GetMenuStringA(bar, 40322, entry, sizeof entry, MF_BYCOMMAND);
  EXPECT_EQ(std::string(entry), "&2 " + file("a.apt"));
  plat::ui::push_menu(40322);
  esc();
  apt_editor_command_loop();
  EXPECT_EQ(apt_editor_text().text(), kApt);
  // A program opened from the menu starts with the caret on its first line.
  EXPECT_EQ(apt_editor_shown_line(), 0);
  expect_in_step();
  // An APT program cannot be split.
  EXPECT_EQ(GetMenuState(bar, 40311, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST_F(AptEditorWindow, SettingsChangeTheAxisLengthAndRedrawAScaledNcProgram) {
  // Stored before the editor opens, so that the 25 typed in the dialog is seen to replace a
  // different value.
  ZPRM_Set("Sys/Mill/EditApt/APT/NormLen", ZPRM_DOUBLE, 10.0);
  edit(kApt, [] {
    menu(40309);
    plat::ui::push_dialog(DialogAnswer{"APTEDITPAR", {{3421, FieldValue::Kind::Text, "25", 0}}, IDOK});
  });
  EXPECT_EQ(apt_editor_program()->nc.aptNormLen, 25.0);
  apt_editor_end();

  // The same menu choice, 40309, opens APTEDITPAR for an APT program and MSHPARAMS for an NC
  // program, so the second half runs with kind 1.
  ZPRM_Set("Sys/Mill/EditApt/Scale", ZPRM_DOUBLE, 1.0);
  edit("G0X10Y10Z0\nG1X50Y10F100\nX50Y50\n", [] {
    menu(40257);
    menu(40309);
    plat::ui::push_dialog(DialogAnswer{"MSHPARAMS", {{3216, FieldValue::Kind::Text, "2", 0}}, IDOK});
  }, false, 1);
  EXPECT_EQ(apt_editor_program()->nc.scale, 2.0);
  double max_x = 0;
  for (const auto* run = apt_editor_program()->firstRun; run; run = run->next)
    for (const auto& q : run->entity.points) max_x = std::max(max_x, q.x);
  // The largest X in the text is 50, and the scale of 2 draws it at 100. The text itself is not
  // changed, so leaving asks nothing.
  EXPECT_EQ(max_x, 100.0);
  expect_in_step();
  // Puts the stored scale back to 1 so that tests run later in this process do not start with 2.
  ZPRM_Set("Sys/Mill/EditApt/Scale", ZPRM_DOUBLE, 1.0);
}

TEST_F(AptEditorWindow, APickedMoveTakesTheCaretToItsLine) {
  // Device (x, y) lies over the view point (x, 200 - y): the move from
  // (180, 20) to (180, 180) passes the pixel (180, 100).
  edit(kApt, [] {
    menu(40257);
    menu(40255);
    plat::ui::push_input({1, true, 100, 100, 0});  // nothing there: pick again
    plat::ui::push_input({1, true, 180, 100, 0});
    plat::ui::push_input({1, false, 0, 0, 0});  // the shown move is the one
  });
  EXPECT_EQ(apt_editor_shown_line(), 2);
  EXPECT_EQ(apt_editor_text().line_from_position(apt_editor_text().caret()), 2);
  expect_in_step();
}

TEST_F(AptEditorWindow, APickedArcTakesTheCaretToItsLine) {
  // The arc from (60, 100) to (140, 100) about (100, 100) passes the view
  // point (100, 140) or (100, 60): the pixel (100, 60) or (100, 140). A miss
  // asks again; a hit takes the next click as the confirmation.
  edit("FROM/20,100,0\nGOTO/60,100,0\nARCSLP/XY,CLW,140,100,0,100,100,40\nGOTO/180,100,0\n", [] {
    menu(40257);
    menu(40255);
    plat::ui::push_input({1, true, 100, 60, 0});
    plat::ui::push_input({1, true, 100, 140, 0});
    plat::ui::push_input({1, false, 0, 0, 0});
  });
  EXPECT_EQ(apt_editor_shown_line(), 2);
  expect_in_step();
}

TEST_F(AptEditorWindow, TheWholeProgramGoesToTheModelAndTheDrawingStaysAtTheCaret) {
  edit(kApt, [] { menu(40257), menu(40256), menu(40552); });
  int committed = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) ++committed;
  EXPECT_EQ(committed, 1);  // the square as one polyline
  EXPECT_EQ(apt_editor_shown_line(), 0);
  expect_in_step();
}

TEST_F(AptEditorWindow, AnNcProgramIsSplitIntoPartsAndSavedWithTheLineBeingTyped) {
  edit("G0X10Y10Z0\nG1X50Y10F100\nX50Y50\n", [] {
    // The split comes before the typing, so part.m00 lacks the line X10Y50 that part.m1 has.
    menu(40311);
    plat::ui::push_dialog(DialogAnswer{"MSHDIV", {}, IDOK});
    menu(40257);
    // No line feed is typed, so the caret is still on the line when it is saved. Saving also
    // clears the changed state, and leaving asks nothing.
    plat::ui::push_text("X10Y50");
    menu(40243);
  }, false, 1);
  // The name template starts as the program's name, the extension "m%".
  EXPECT_EQ(get(file("part.m00")), "G0X10Y10Z0\nG1X50Y10F100\nX50Y50\n");
  // The shown line was read again before the NC writer wrote the lines.
  EXPECT_EQ(get(file("part.m1")), "G0X10Y10Z0\nG1X50Y10F100\nX50Y50\nX10Y50\n");
}

TEST_F(AptEditorWindow, FindNextGoesToTheHitAndSaysWhenThereIsNone) {
  edit(kApt, [] {
    menu(40252);
    plat::ui::push_dialog(DialogAnswer{"APTFIND", {{kFindTextControl, FieldValue::Kind::Text, "180,180", 0}}, 1});
  });
  EXPECT_EQ(apt_editor_shown_line(), 2);
  EXPECT_EQ(apt_editor_text().selection_end() - apt_editor_text().selection_start(), 7);
  plat::ui::push_dialog(DialogAnswer{"APTFIND", {{kFindTextControl, FieldValue::Kind::Text, "NOPE", 0}}, 1});
  leave(false);
  apt_editor_command_loop();
  EXPECT_TRUE(plat::ui::was_shown("Текст \"NOPE\" не найден"));
  // A search without a hit leaves the caret and the drawing where they were.
  EXPECT_EQ(apt_editor_shown_line(), 2);
}

}  // namespace
}  // namespace zor::shell
