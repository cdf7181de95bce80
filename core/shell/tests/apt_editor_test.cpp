/*
 * Opens programs in the editor with apt_editor_begin, drives it by direct apt_editor_menu calls
 * instead of its command loop, and compares the files it writes byte for byte. Answers to message
 * boxes and file dialogs are queued before the call that opens them, because that call takes them
 * while it runs. The editor is one shared window, so a test closes it with apt_editor_end before
 * it opens the next program.
 */
#include "shell/apt_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "../../toolpath/tests/toolpath_fixture.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/command_handlers.h"
#include "shell/command_thread.h"

namespace zor::toolpath::test {
namespace {

using zor::shell::apt_editor_begin;
using zor::shell::apt_editor_end;
using zor::shell::apt_editor_menu;

// Four lines, each ended by a line feed. The editor counts five, since an empty line follows the
// last feed.
const std::string kApt = "FROM/0,0,10\nGOTO/10,0,10\nGOTO/10,10,10\nGOTO/0,10,10\n";

class AptEditor : public ToolpathFolder {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
  // A failed ASSERT leaves the test before its own apt_editor_end, so an open window is closed
  // here and does not reach the next test.
  void TearDown() override {
    if (zor::shell::apt_editor_window()) apt_editor_end();
    ToolpathFolder::TearDown();
  }
  static std::string control_text(HWND dlg, int id) {
    char text[256] = "";
    GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
  }
};

TEST_F(AptEditor, ZeroBytesAroundAnAptTextAreKeptOnSaving) {
  // Built from counted strings because a literal would end at its first zero byte.
  const std::string bytes = std::string(3, '\0') + kApt + std::string(5, '\0');
  put(file("part.apt"), bytes);
  ASSERT_TRUE(apt_editor_begin(0, file("part.apt").c_str()));
  HWND window = zor::shell::apt_editor_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(control_text(window, zor::shell::kAptStatusControl), "0:0\tT:0");
  EXPECT_EQ(zor::shell::apt_editor_program()->lineCount, 5);
  // Overwrites the file so that the match below can only come from what the menu command writes,
  // not from the bytes put there at first.
  put(file("part.apt"), "changed on disk");
  EXPECT_EQ(apt_editor_menu(40243), 1);
  EXPECT_EQ(get(file("part.apt")), bytes);
  apt_editor_end();
  EXPECT_EQ(zor::shell::apt_editor_window(), nullptr);
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(AptEditor, TextWithoutLineFeedIsRefused) {
  put(file("one.apt"), "GOTO/1,2,3");
  plat::ui::push_message_box(1);
  EXPECT_FALSE(apt_editor_begin(0, file("one.apt").c_str()));
  EXPECT_TRUE(plat::ui::was_shown("В тексте нет строк программы"));
  EXPECT_EQ(zor::shell::apt_editor_window(), nullptr);
  EXPECT_EQ(AptEditorLoad(0, file("missing.apt").c_str()), 0);
  // The list holds 120 alone: the missing file reports it, while the refused text above showed its
  // box and added no number.
  EXPECT_EQ(error_numbers(), std::vector<int>{120});
}

TEST_F(AptEditor, FindAndReplaceDialogsComeAndGo) {
  put(file("part.apt"), kApt);
  ASSERT_TRUE(apt_editor_begin(0, file("part.apt").c_str()));
  EXPECT_EQ(apt_editor_menu(40254), 1);
  HWND find = zor::shell::apt_editor_find_window();
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(control_text(find, zor::shell::kFindTextControl), "GOTO");
  EXPECT_EQ(control_text(find, zor::shell::kReplaceTextControl), "FROM");
  // Replace all: every GOTO becomes FROM and the lines are recognised again.
  SendMessageA(find, WM_COMMAND, 1025, 0);
  EXPECT_EQ(apt_editor_menu(40252), 1);  // one dialog at a time
  EXPECT_NE(zor::shell::apt_editor_find_window(), find);
  plat::ui::push_file(file("saved.apt"));
  EXPECT_EQ(apt_editor_menu(40244), 1);
  EXPECT_EQ(get(file("saved.apt")), "FROM/0,0,10\nFROM/10,0,10\nFROM/10,10,10\nFROM/0,10,10\n");
  // Stops at the empty line after the last line feed, which has no word to be recognised as FROM.
  for (const ProgramLine* l = zor::shell::apt_editor_program()->first; l && !l->text.empty(); l = l->next)
    EXPECT_EQ(l->kind & kKindMask, kKindFrom) << l->text;
  apt_editor_end();
  EXPECT_EQ(zor::shell::apt_editor_find_window(), nullptr);
}

TEST_F(AptEditor, NcParityTapeIsReadPlainAndWrittenWithParity) {
  // "G1X5\n" with even parity on bit 7: G (0x47, four bits) stays, 1 (0x31,
  // three bits) and X (0x58, three bits) get bit 7.
  const std::string tape = "\x47\xb1\xd8\x35\n";
  // The 5 (0x35, four bits) and the line feed (0x0a, two bits) are even already and stay as they
  // are.
  put(file("tape.m1"), tape);
  ASSERT_TRUE(apt_editor_begin(1, file("tape.m1").c_str()));
  // The text in memory is without bit 7: 0xb1 reads as 0x31, the digit 1. Saving has to set the
  // bit again to give the same tape.
  EXPECT_EQ(zor::shell::apt_editor_program()->first->text, "G1X5");
  EXPECT_EQ(apt_editor_menu(40243), 1);
  EXPECT_EQ(get(file("tape.m1")), tape);
  apt_editor_end();
  // Letters of a code page (odd parity among them) are kept as they are
  // when the user keeps them.
  const std::string comment = "(\xcf\xd0\xce\xc3)\nG1X5\n";
  // 0xd0 has three bits set and 0xce has five, so these bytes do not fit even parity and the
  // editor asks.
  put(file("cyr.m1"), comment);
  plat::ui::push_message_box(IDNO);
  ASSERT_TRUE(apt_editor_begin(1, file("cyr.m1").c_str()));
  EXPECT_EQ(zor::shell::apt_editor_program()->first->text, "(\xcf\xd0\xce\xc3)");
  apt_editor_end();
}

TEST_F(AptEditor, StatisticsBoxAndMenuEntries) {
  put(file("part.apt"), kApt);
  ASSERT_TRUE(apt_editor_begin(0, file("part.apt").c_str()));
  plat::ui::push_message_box(1);
  EXPECT_EQ(apt_editor_menu(40377), 1);
  EXPECT_TRUE(plat::ui::was_shown("Перемещений: 3"));
  apt_editor_end();
  EXPECT_EQ(apt_editor_menu(40377), 0);
  // Items 1 and 2 of the APT menu go to the program composition.
  static int made = -1;
  // The unary plus turns the lambda into a plain function pointer, which the cast needs. It can
  // capture nothing, hence the static variable, which starts at -1 so that a passed 0 shows.
  ZorRegisterEntry("MakeProgAPT", reinterpret_cast<void*>(+[](int mode) { return made = mode, 1; }));
  EXPECT_EQ(AptMenu(2), 1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(AptMenu(1), 1);
  EXPECT_EQ(made, 0);
  ZorRegisterEntry("MakeProgAPT", nullptr);
  plat::ui::push_file_cancel();
  EXPECT_EQ(AptMenu(3), 0);
}

}  // namespace
}  // namespace zor::toolpath::test
