/*
 * Drives the settings dialog with scripted answers and checks what it leaves in the registry; the
 * mouse binding rules and the recent file list are tested by direct calls. A dialog test queues
 * its answers first, because SettingsCommand takes them while it runs, and then compares the
 * result and the stored values. The registry, the answer queue and the page shown last outlive a
 * single call, so a test sets up the values it depends on.
 */
#include "shell/settings_dialog.h"

#include <gtest/gtest.h>

#include "../src/recent_files.h"
#include "../src/registry_values.h"
#include "model/levels.h"
#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;
using zor::shell::read_registry_int;

FieldValue check(int id, int state) { return {id, FieldValue::Kind::Check, "", state}; }
// The page number travels in the state member. Tests list this entry before the fields of that
// page.
FieldValue tab(int page) { return {3315, FieldValue::Kind::Tab, "", page}; }

DialogAnswer settings(std::vector<FieldValue> fields, int button = IDOK) {
  DialogAnswer a;
  a.name = "SETTINGS";
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

// A binding code is a sum of bits: 1 left, 2 middle, 4 right button, 8 Ctrl, 16 Shift. So 17 is
// Shift + left and 25 is Ctrl + Shift + left.
TEST(MouseBindings, GroupsStayValidAndEqualBindingsAreRefused) {
  const struct {
    int code;
    // The number of a check box, not a bit of the code. Only the group of that box is repaired:
    // code 3 with box 3 stays 3 although it holds no modifier.
    int clicked;
    int valid;
  } clicks[] = {
      {1, 0, 9},    // Shift unchecked last: Ctrl
      {1, 1, 17},   // Ctrl unchecked last: Shift
      {16, 2, 18},  // left unchecked last: middle
      {16, 4, 17},  // right unchecked last: left
      {8 + 4, 4, 12},
      {3, 3, 3},
  };
  for (const auto& c : clicks) EXPECT_EQ(zor::shell::keep_binding_valid(c.code, c.clicked), c.valid) << c.code;

  const struct {
    zor::shell::MouseSettings in;
    bool ok;
    int popup;
  } sets[] = {
      {{9, 17, 25, 20}, true, 20},
      {{9, 9, 25, 20}, false, 20},
      {{9, 17, 25, 21}, true, 20},   // the popup binding loses the left button
      {{9, 17, 20, 21}, false, 20},  // ... and may then equal another
  };
  for (const auto& s : sets) {
    zor::shell::MouseSettings m = s.in;
    // The argument is changed even when the set is refused, hence the copy. In the last row 21
    // loses bit 1, becomes 20 and then equals the third binding.
    EXPECT_EQ(zor::shell::accept_bindings(&m), s.ok);
    EXPECT_EQ(m.popup, s.popup);
  }
}

class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    for (const char* name : {"CTLROT", "CTLMOV", "CTLSCL", "CTLPOPMENU"}) zor::shell::write_registry_int(nullptr, name, 0);
    // Four different bindings, so that OK has nothing to refuse until a test changes one of them.
    zor::shell::write_registry_int(nullptr, "CTLROT", 9);
    zor::shell::write_registry_int(nullptr, "CTLMOV", 17);
    zor::shell::write_registry_int(nullptr, "CTLSCL", 25);
    zor::shell::write_registry_int(nullptr, "CTLPOPMENU", 20);
  }
};

TEST_F(SettingsDialog, EqualBindingsRefuseOkAndCancelStoresNothing) {
  // Move becomes Ctrl + left, as rotate is: OK keeps the dialog open.
  plat::ui::push_dialog(settings({tab(0), check(3209, 0), check(3210, 1)}));
  // Move would become 17 - 16 + 8 = 9, the rotate code. The refused OK leaves the dialog waiting,
  // so it takes this answer too; an empty queue afterwards shows that both were used.
  plat::ui::push_dialog(settings({}, IDCANCEL));
  EXPECT_EQ(SettingsCommand(0), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_EQ(read_registry_int(nullptr, "CTLMOV").value_or(0), 17);
}

TEST_F(SettingsDialog, PopupBindingLosesTheLeftButton) {
  // Checking the left button turns 20 into 21; bit 1 is dropped again, so OK succeeds.
  plat::ui::push_dialog(settings({tab(0), check(3216, 1)}));
  EXPECT_EQ(SettingsCommand(0), 1);
  EXPECT_EQ(read_registry_int(nullptr, "CTLPOPMENU").value_or(0), 20);
  EXPECT_EQ(read_registry_int(nullptr, "CTLROT").value_or(0), 9);
}

TEST_F(SettingsDialog, LevelsOutsideTheirRangeKeepThePage) {
  const struct {
    const char* typed;
    const char* error;
    int stored;
  } cases[] = {{"0", "Ошибка 766", 1}, {"20001", "Ошибка 767", 10000}, {"40", nullptr, 40}};
  for (const auto& c : cases) {
    plat::ui::reset();
    plat::ui::push_dialog(settings({tab(1), {3369, FieldValue::Kind::Text, c.typed, 0}}));
    // An error keeps the dialog open, so a second OK has to end it. It types nothing, yet a limit
    // is stored: 1 after "0" and 10000 after "20001".
    if (c.error) plat::ui::push_dialog(settings({}));
    EXPECT_EQ(SettingsCommand(0), 1) << c.typed;
    EXPECT_EQ(GetDefLevelsNumber(), c.stored) << c.typed;
    auto err = last_error_shown();
    if (c.error) {
      ASSERT_TRUE(err);
      EXPECT_EQ(err->title, c.error);
    } else {
      EXPECT_FALSE(err);
    }
  }
  // The dialog opens again on the page shown last.
  plat::ui::reset();
  // There is no tab() here: the levels field is reached because page 1 from the cases above is
  // remembered.
  plat::ui::push_dialog(settings({{3369, FieldValue::Kind::Text, "16", 0}}));
  EXPECT_EQ(SettingsCommand(0), 1);
  EXPECT_EQ(GetDefLevelsNumber(), 16);
}

TEST_F(SettingsDialog, ModulesAreStoredOnlyAfterYes) {
  // With the low eight bits set, the one bit that box 3425 clears can be told apart: 255 & ~64 is
  // 191.
  zor::shell::write_registry_int("\\Sys", "Moduls", 255);
  plat::ui::push_dialog(settings({tab(3), check(3425, 0)}));
  // Answering No still ends the command with 1; just the module mask keeps its old value.
  plat::ui::push_message_box(IDNO);
  EXPECT_EQ(SettingsCommand(0), 1);
  EXPECT_EQ(read_registry_int("\\Sys", "Moduls").value_or(0), 255);
  plat::ui::push_dialog(settings({tab(3), check(3425, 0)}));
  plat::ui::push_message_box(IDYES);
  EXPECT_EQ(SettingsCommand(0), 1);
  EXPECT_EQ(read_registry_int("\\Sys", "Moduls").value_or(0), 255 & ~64);
}

TEST(RecentFiles, PushMovesDropsAndLoadsAtMostNine) {
  const char* key = "\\TestRecent";
  zor::shell::clear_recent_files();
  zor::shell::write_registry_int(key, "FilesNumber", 0);
  zor::shell::load_recent_files(key);
  // The newest file goes to the front, so pushing 9 down to 1 leaves file i at entry i.
  for (int i = 9; i >= 1; --i) zor::shell::push_recent_file("/m/" + std::to_string(i) + ".dsw");
  ASSERT_EQ(zor::shell::recent_file_count(), 9);
  const struct {
    std::string push;
    std::vector<std::string> top;  // entries 1.. after the push
    std::string ninth;
  } steps[] = {
      {"/m/4.dsw", {"/m/4.dsw", "/m/1.dsw", "/m/2.dsw", "/m/3.dsw", "/m/5.dsw"}, "/m/9.dsw"},
      {"/m/10.dsw", {"/m/10.dsw", "/m/4.dsw", "/m/1.dsw"}, "/m/8.dsw"},
  };
  for (const auto& s : steps) {
    // Pushing the known file 4 moves it up and keeps 9 in last place; pushing the new file 10
    // drops 9, so 8 becomes the ninth.
    zor::shell::push_recent_file(s.push);
    EXPECT_EQ(zor::shell::recent_file_count(), 9);
    for (size_t i = 0; i < s.top.size(); ++i) EXPECT_EQ(zor::shell::recent_file(static_cast<int>(i) + 1).value_or(""), s.top[i]);
    EXPECT_EQ(zor::shell::recent_file(9).value_or(""), s.ninth);
    EXPECT_FALSE(zor::shell::recent_file(10));
    EXPECT_FALSE(zor::shell::recent_file(0));
  }
  // A stored count of 12 loads nine entries.
  zor::shell::write_registry_int(key, "FilesNumber", 12);
  char extra[260] = "/m/extra.dsw";
  for (int n = 10; n <= 12; ++n)
    zor::shell::write_registry_bytes(key, ("LastFile" + std::to_string(n)).c_str(), extra, sizeof extra);
  zor::shell::load_recent_files(key);
  EXPECT_EQ(zor::shell::recent_file_count(), 9);
  // Reading file 10 back after the load shows that the pushes had also been written under the key.
  EXPECT_EQ(zor::shell::recent_file(1).value_or(""), "/m/10.dsw");
  zor::shell::clear_recent_files();
}

}  // namespace
