// Every numbered message the code shows has a text in the resource
// scripts: an empty box tells the person nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/messages.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"
#include "shell/command_handlers.h"
#include "shown_errors.h"

namespace {

// The message numbers passed to the message functions (zor_message,
// get_message, zor_error_message and the model's error_message; an error
// n is text n + 20000), gathered from the product code once. A new
// message number in the code goes into this table with its text.
constexpr int kShownMessages[] = {
    129, 242, 407, 527, 911, 20101, 20103, 20110, 20120, 20201, 20302, 20310, 20502, 20509, 20510, 20602,
    20603, 20650, 20651, 20652, 20756, 20762, 20765, 20801, 20804, 20828, 20996, 314, 537, 20209, 20702, 20102, 20124, 20210};
// The drawing import's errors are the 2D library's: its own table holds them.
constexpr int kShownMessages2D[] = {20771, 20772, 20773, 20774, 20775, 20776, 20777};

TEST(MessageNumbers, EveryMessageTheCodeShowsHasAText) {
  for (int id : kShownMessages) EXPECT_FALSE(plat::get_message(id).empty()) << "message " << id << " has no text";
  for (int id : kShownMessages2D)
    EXPECT_FALSE(plat::get_message(plat::res::table2d(id)).empty()) << "2D message " << id << " has no text";
}

TEST(MessageNumbers, AMissingRecentFileIsNamedInItsError) {
  plat::ui::reset();
  plat::take_reports();
  const std::string path = "/no/such/folder/part.dsw";
  EXPECT_EQ(OpenRecentModel(path.c_str()), 0);
  auto shown = last_error_shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Ошибка 110");
  EXPECT_NE(shown->text.find(path), std::string::npos) << shown->text;
  plat::take_reports();
}

}  // namespace
