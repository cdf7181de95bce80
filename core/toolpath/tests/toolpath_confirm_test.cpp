#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath_fixture.h"

namespace zor::toolpath::test {
namespace {

class ToolpathConfirm : public ToolpathFolder {
 protected:
  static void SetUpTestSuite() {
    zor::shell::init_command_locks();
    zor::shell::create_input_events();
  }
};

TEST_F(ToolpathConfirm, AnswerOfTheUserIsTheResult) {
  put(file("body.7"), "Cc\n10 2 30 4 50\n0\n1 2 3 5\n0\n4 5 6 4\n1003\n1003  1 2 3 4\n");
  for (int status : {1, 0, -1}) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
    EXPECT_EQ(ConfirmToolpath3D(file("body.7").c_str(), 261), status);
  }
  // The prompt names the toolpath, the tool and the moves drawn: the first
  // point is where the tool starts, the second ends the one move.
  EXPECT_TRUE(plat::ui::was_shown("Траектория 7: инструмент 4, D=10 R=2, перемещений 1"));
  EXPECT_EQ(confirm_nesting(), 0);
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(ToolpathConfirm, BinaryEmptyAndMissingFiles) {
  put(file("body.1"), std::string("\x01\0\0\0", 4));
  put(file("body.2"), "");
  EXPECT_EQ(ConfirmToolpath3D(file("body.1").c_str(), 261), 0);
  EXPECT_EQ(ConfirmToolpath3D(file("body.2").c_str(), 261), -1);
  EXPECT_EQ(ConfirmToolpath3D(file("body.3").c_str(), 261), 0);
  EXPECT_EQ(error_numbers(), (std::vector<int>{828, 120}));
  EXPECT_EQ(confirm_nesting(), 0);
}

// The right button in the view refuses and so does Esc in the comment,
// both keeping the comment; OK (Enter) in the comment accepts the toolpath
// with the edited comment, as the left button or Enter in the view would.
TEST_F(ToolpathConfirm, AcceptedToolpathTakesTheEditedComment) {
  const std::string rest = "10 2 30 4 50\n0\n1 2 3 5\n";
  put(file("body.1"), "Cold\n" + rest);
  plat::ui::InputAnswer right;
  right.status = 0;
  plat::ui::push_input(right);
  EXPECT_EQ(CommentToolpath3D(file("body.1").c_str(), 261), 0);
  plat::ui::push_dialog({"SETCOMMENT", {{3300, plat::ui::FieldValue::Kind::Text, "roughing"}}, 2});
  EXPECT_EQ(CommentToolpath3D(file("body.1").c_str(), 261), -1);
  EXPECT_EQ(get(file("body.1")), "Cold\n" + rest);
  plat::ui::push_dialog({"SETCOMMENT", {{3300, plat::ui::FieldValue::Kind::Text, "roughing"}}, 1});
  EXPECT_EQ(CommentToolpath3D(file("body.1").c_str(), 261), 1);
  EXPECT_EQ(get(file("body.1")), "C" + std::string("roughing").append(31, ' ') + "\n" + rest);
  plat::ui::InputAnswer enter;
  enter.status = 1;
  plat::ui::push_input(enter);
  EXPECT_EQ(CommentToolpath3D(file("body.1").c_str(), 261), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(plat::ui::errors().empty());
}

// The comment is typed in UTF-8 and kept in the toolpath file in the OEM
// code page: the Cyrillic letters arrive as such, not as the OEM bytes of
// UTF-8 read as Windows-1251. The dialog opens with the file's comment.
TEST_F(ToolpathConfirm, ACyrillicCommentReachesTheFileInTheOemCodePage) {
  const std::string rest = "10 2 30 4 50\n0\n1 2 3 5\n";
  put(file("body.1"), "C" + plat::utf8_to_cp866("Черновая") + "\n" + rest);
  plat::ui::push_dialog({"SETCOMMENT", {{3300, plat::ui::FieldValue::Kind::Text, "Чистовая №2"}}, 1});
  EXPECT_EQ(CommentToolpath3D(file("body.1").c_str(), 261), 1);
  const std::string text = get(file("body.1"));
  EXPECT_EQ(text.substr(0, text.find(' ')), "C" + plat::utf8_to_cp866("Чистовая"));
  EXPECT_NE(text.find(plat::utf8_to_cp866("№2")), std::string::npos);
  EXPECT_TRUE(plat::ui::errors().empty());
}

}  // namespace
}  // namespace zor::toolpath::test
