#include "base/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "base/error_window.h"
#include "model/gdi_layer.h"
#include "model/views.h"
#include "base/shell_state.h"
#include "shell/status_bar.h"

namespace {

using plat::ui::Shown;
using plat::ui::ShownKind;

class Messages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto errors = plat::res::add_script(
        "library zorres\n"
        "string 99001 \"Шаг %%d\"\n"
        "string 99002 \"Точка %d из %s\"\n"
        "string 119003 \"Файл %s не записан\"\n",
        "messages_test");
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  void SetUp() override {
    plat::ui::reset();
    CreateStatusBar(nullptr);
  }
};

TEST(ShellResources, LoadWithoutErrors) {
  auto errors = plat::res::load_errors();
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(Messages, ErrorShowsStringPlus20000UnderTitle61) {
  EXPECT_EQ(zor_error_message(201), 0);
  auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Ошибка 201");
  EXPECT_EQ(shown[0].text, plat::get_message(20201));
  EXPECT_FALSE(shown[0].text.empty());
  // The error is announced by a beep.
  EXPECT_TRUE(plat::ui::last_shown(ShownKind::Beep).has_value());
}

TEST_F(Messages, ErrorFormatsItsArguments) {
  zor_error_message(99003, "a.txt");
  auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Файл a.txt не записан");
  EXPECT_EQ(shown[0].title, "Ошибка 99003");
}

// The kernel formats its assertion report itself and hands the whole text
// over as the one argument of string 425.
TEST_F(Messages, KernelAssertionNumberShowsString425) {
  zor_error_message(-19575, "Assertion: zero ptr\n in file curve.cpp, line 12\nTerminate?");
  auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Assertion: zero ptr\n in file curve.cpp, line 12\nTerminate?");
}

TEST_F(Messages, PreparedMessageStandsForNegativeIds) {
  EXPECT_EQ(zor_make_message_tmp(99002, 3, "пяти"), -1);
  EXPECT_STREQ(get_message(-1), "Точка 3 из пяти");
  // An error with -1 is string 19999, not the prepared text.
  zor_error_message(-1);
  auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, plat::get_message(19999));
  EXPECT_NE(shown[0].text, "Точка 3 из пяти");
  // Below -20000 the error shows the prepared text.
  zor_error_message(-20001);
  EXPECT_EQ(errors_shown().back().text, "Точка 3 из пяти");
}

TEST_F(Messages, PreparedMessageCanFormatItself) {
  zor_make_message_tmp(99001);
  EXPECT_STREQ(get_message(-1), "Шаг %d");
  zor_make_message_tmp(-1, 7);
  EXPECT_STREQ(get_message(-1), "Шаг 7");
}

TEST_F(Messages, BuffersAreBoundedAndKeepCharactersWhole) {
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "Ж";  // 400 bytes
  ASSERT_TRUE(plat::res::add_script("library zorres\nstring 99010 \"" + long_text + "\"\n", "long").empty());
  const char* m = get_message(99010);
  EXPECT_EQ(std::string(m).size(), 254u);  // 127 whole characters
  EXPECT_EQ(std::string(m), long_text.substr(0, 254));

  zor_make_message_tmp(99010);
  EXPECT_EQ(std::string(get_message(-1)).size(), 254u);

  std::string ascii(600, 'x');
  zor_message(-1);  // prepared: 254 bytes
  _SB_Message(ascii.c_str());
  EXPECT_EQ(zor::shell::status_pane_text(zor::shell::kMessagePane).size(), 255u);
}

TEST_F(Messages, MessageBufferBelongsToTheThread) {
  const char* mine = get_message(20201);
  std::string theirs;
  std::thread([&] { theirs = get_message(20302); }).join();
  EXPECT_EQ(std::string(mine), plat::get_message(20201));
  EXPECT_EQ(theirs, plat::get_message(20302));
}

TEST_F(Messages, StatusRingCyclesThroughFiveSlots) {
  for (int i = 1; i <= 6; ++i) zor_message(99002, i, "шести");
  EXPECT_EQ(zor::shell::status_pane_text(8), "Точка 6 из шести");
  // Stepping back shows 5, 4, 3, 2, then the slot of message 1, which
  // message 6 overwrote.
  std::vector<std::string> back;
  for (int i = 0; i < 6; ++i) {
    _SB_Message(nullptr);
    back.push_back(zor::shell::status_pane_text(8));
  }
  EXPECT_EQ(back[0], "Точка 5 из шести");
  EXPECT_EQ(back[3], "Точка 2 из шести");
  EXPECT_EQ(back[4], "Точка 6 из шести");
  EXPECT_EQ(back[5], "Точка 5 из шести");
}

TEST_F(Messages, NestedPromptComesBackWhenWithdrawn) {
  zor_message(144);
  _SB_Message("вложенный запрос");
  _SB_Message(nullptr);
  EXPECT_EQ(zor::shell::status_pane_text(8), plat::get_message(144));
  zor_clear_textwindow();
  EXPECT_EQ(zor::shell::status_pane_text(8), "");
}

TEST_F(Messages, YesNoCancelQuestion) {
  const struct {
    int button;
    int result;
  } cases[] = {{IDYES, 1}, {IDNO, 0}, {IDCANCEL, -1}};
  for (const auto& c : cases) {
    plat::ui::push_message_box(c.button);
    EXPECT_EQ(zor_message_wait(99002, 1, "двух"), c.result);
    auto box = plat::ui::last_shown(ShownKind::MessageBox);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "Zorva-3D");
    EXPECT_EQ(box->text, "Точка 1 из двух");
  }
  // Unanswered, the question fails fast instead of waiting for a person.
  EXPECT_THROW(zor_message_wait(99002, 1, "двух"), plat::ui::UnansweredPrompt);
}

TEST_F(Messages, ModelessErrorDoesNotBlockAndClosesOnInput) {
  zor_error_message_nowait(201);
  EXPECT_TRUE(zor::shell::error_window_open());
  auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].answer, "ERRMES modeless");
}

TEST_F(Messages, StatusBarParts) {
  EXPECT_EQ(zor::shell::status_pane_text(0), "X:");
  EXPECT_EQ(zor::shell::status_pane_text(2), "Y:");
  EXPECT_EQ(zor::shell::status_pane_text(4), plat::get_message(351));
  EXPECT_EQ(zor::shell::status_pane_text(5), "0");
  EXPECT_EQ(zor::shell::status_pane_text(7), "Полигоны: 4");
  const struct {
    int plane;
    const char* first;
    const char* second;
  } axes[] = {{0, "X:", "Y:"}, {1, "X:", "Z:"}, {2, "Y:", "Z:"}, {5, "X:", "Y:"}, {-1, "X:", "Y:"}};
  for (const auto& a : axes) {
    StatusBarSetAxes(a.plane);
    EXPECT_EQ(zor::shell::status_pane_text(0), a.first) << a.plane;
    EXPECT_EQ(zor::shell::status_pane_text(2), a.second) << a.plane;
  }
  StatusBarShowDepth(12.5);
  EXPECT_EQ(zor::shell::status_pane_text(5), "12.5");
  StatusBarShowNumber(2);
  EXPECT_EQ(zor::shell::status_pane_text(7), "Полигоны: 2");
  int edges[zor::shell::kStatusPanes];
  zor::shell::status_pane_edges(8, edges);
  EXPECT_EQ(edges[0], 16);
  EXPECT_EQ(edges[7], 328);
  EXPECT_EQ(edges[8], -1);
  // A label wider than its two cells widens its pane (with room for the
  // border) and moves the panes after it; a narrow one keeps the cells.
  const int texts[zor::shell::kStatusPanes] = {10, 0, 0, 0, 60, 0, 0, 0, 0};
  zor::shell::status_pane_edges(8, edges, texts);
  EXPECT_EQ(edges[0], 18);
  EXPECT_EQ(edges[3], 194);
  EXPECT_EQ(edges[4], 194 + 68);
  EXPECT_EQ(edges[5], 194 + 68 + 56);
  EXPECT_EQ(edges[8], -1);
}

// Without a conversion of its own the 3D mode shows the point of the
// view's plane under the cursor: device (x, y) of a 200-pixel window over
// [0, 200]² lies over the view point (x, 200 - y).
TEST_F(Messages, TheCursorShowsThePointOfTheViewPlaneUnderIt) {
  zor::shell::set_graphic_size(200, 200);
  double rx = 0, ry = 0;
  gs_reset(&rx, &ry);
  SetView(0);
  gks_set_window(0, 200, 0, 200);
  StatusBarShowCursor(10, 20);
  EXPECT_EQ(zor::shell::status_pane_text(1), " 10.00");
  EXPECT_EQ(zor::shell::status_pane_text(3), " 180.00");
  // A conversion set (a test's) takes its place.
  zor::shell::set_cursor_converter(0, [](int x, int y, double* u, double* v) {
    *u = x * 0.5;
    *v = -y * 0.25;
    return true;
  });
  StatusBarShowCursor(10, 20);
  EXPECT_EQ(zor::shell::status_pane_text(1), " 5.00");
  EXPECT_EQ(zor::shell::status_pane_text(3), "-5.00");
  zor::shell::set_cursor_converter(0, nullptr);
  SetView(0);
}

// In the arbitrary view the cursor's ray meets the work plane: the point
// found lies on the plane at the work depth and is seen under the cursor.
TEST_F(Messages, InTheArbitraryViewTheCursorIsOnTheWorkPlane) {
  zor::shell::set_graphic_size(200, 200);
  double rx = 0, ry = 0;
  gs_reset(&rx, &ry);
  view_default();
  SetView(3);
  gks_set_window(-100, 100, -100, 100);
  SetWorkDepth(5);
  double u = 0, v = 0;
  int plane = -1;
  ASSERT_TRUE(zor::shell::cursor_on_view_plane(60, 150, &u, &v, &plane));
  EXPECT_EQ(plane, 0);
  double a = 0, b = 0;
  ModelToView2(u, v, 5, &a, &b);
  gks_world_to_device(&a, &b);
  EXPECT_NEAR(a, 60, 1e-6);
  EXPECT_NEAR(b, 150, 1e-6);
  StatusBarShowCursor(60, 150);
  EXPECT_EQ(zor::shell::status_pane_text(0), "X:");
  EXPECT_EQ(zor::shell::status_pane_text(2), "Y:");
  SetWorkDepth(0);
  SetView(0);
}

}  // namespace
