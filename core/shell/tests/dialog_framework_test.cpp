/*
 * Tests the bookkeeping behind the dialogs: the table of placed dialogs, remembered window
 * positions, mouse buttons that answer the top dialog, and the slots of modeless dialogs. The
 * tests work on real windows made from one small template with a procedure that handles nothing.
 * The table of placed dialogs is shared by the whole program, so it is emptied before each test,
 * while slot numbers are compared with a starting value.
 */
#include "shell/dialog_framework.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"

namespace {

// FALSE leaves each message to the default dialog handling.
INT_PTR quiet_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class DialogFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    zor::shell::reset_open_dialogs();
    // The template is added once and serves the later tests of this fixture; an empty result from
    // add_script means that the script was accepted.
    static bool added = false;
    if (!added) {
      ASSERT_TRUE(plat::res::add_script("library zorres\ndialog TESTFRAME 60 30\n  control 1 defbutton \"OK\" at 4 4 40 12\nend\n",
                                        "dialog_framework_test")
                      .empty());
      added = true;
    }
  }
  // The caller destroys the window.
  HWND make() { return CreateDialogParamA(nullptr, "TESTFRAME", nullptr, quiet_proc, 0); }
};

TEST_F(DialogFramework, SeventeenthPlacedDialogOverwritesTheFirstEntry) {
  std::vector<HWND> dialogs;
  // The table holds 16 entries: dialog 16 goes to index 0, replaces dialog 0 there and becomes the
  // top, with x = 10 * 16 = 160.
  for (int i = 0; i < 17; ++i) {
    dialogs.push_back(make());
    SetDialogOrigin(dialogs.back(), 10 * i, 5, 0);
  }
  EXPECT_EQ(zor::shell::open_dialog_top(), 0);
  EXPECT_EQ(zor::shell::open_dialog_at(0), dialogs[16]);
  EXPECT_EQ(zor::shell::open_dialog_at(1), dialogs[1]);
  EXPECT_EQ(zor::shell::open_dialog_at(15), dialogs[15]);
  int x = 0, y = 0;
  GetDialogOrigin(dialogs[16], &x, &y);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 5);
  // Reading the origin also takes the entry off; from index 0 the top falls to -1.
  EXPECT_EQ(zor::shell::open_dialog_top(), -1);
  for (HWND d : dialogs) DestroyWindow(d);
}

TEST_F(DialogFramework, PlacesAreRememberedForTheRun) {
  zor::shell::DialogPlace place;
  HWND d = make();
  place.restore(d);  // first time: centred, no remembered place
  place.keep(d);
  EXPECT_NE(place.x, -1);
  HWND e = make();
  place.restore(e);
  // Moved after restore and before keep, so the place kept is 33, 44 and the next dialog must open
  // there.
  SetWindowPos(e, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  place.keep(e);
  HWND f = make();
  place.restore(f);
  RECT r{};
  GetWindowRect(f, &r);
  EXPECT_EQ(r.left, 33);
  EXPECT_EQ(r.top, 44);
  for (HWND w : {d, e, f}) DestroyWindow(w);
}

TEST_F(DialogFramework, MouseAnswersOnlyWhileSwitchedOnAndADialogIsOpen) {
  EXPECT_EQ(MouseAnswerTopDialog(1), 0);  // no dialog open
  HWND d = make();
  SetDialogOrigin(d, 0, 0, 0);
  const struct {
    int on;
    int button;
    int posted;
  } cases[] = {{1, 1, 1}, {1, 2, 1}, {0, 1, 0}, {0, 2, 0}, {1, 3, 0}};
  for (const auto& c : cases) {
    SetMouseAnswersDialogs(c.on);
    // Buttons 1 and 2 are posted while the switch is on; button 3 is not, even then.
    EXPECT_EQ(MouseAnswerTopDialog(c.button), c.posted) << c.on << " " << c.button;
  }
  EXPECT_EQ(SetMouseAnswersDialogs(1), 1);
  DestroyWindow(d);
}

TEST_F(DialogFramework, ModelessTableReusesFreedSlots) {
  ModelessDialog a{"TESTFRAME", nullptr, -1, quiet_proc, nullptr};
  ModelessDialog b{"TESTFRAME", nullptr, -1, quiet_proc, nullptr};
  ModelessDialog c{"TESTFRAME", nullptr, -1, quiet_proc, nullptr};
  ModelessDialog missing{"NO_SUCH_TEMPLATE", nullptr, -1, quiet_proc, nullptr};
  // Slots may already be in use, so the numbers below are relative to this count.
  const int base = zor::shell::modeless_slots();
  // Message 0 opens the dialog and records its window and slot; message 1 closes it and resets
  // both.
  ModelessDialogMessage(0, &a);
  ModelessDialogMessage(0, &b);
  ASSERT_NE(a.window, nullptr);
  EXPECT_EQ(b.slot, a.slot + 1);
  ModelessDialogMessage(1, &a);
  EXPECT_EQ(a.window, nullptr);
  EXPECT_EQ(a.slot, -1);
  ModelessDialogMessage(0, &c);
  // The new dialog takes the slot that the first one freed, so the table stays at base + 2 instead
  // of growing.
  EXPECT_EQ(c.slot, base);
  EXPECT_EQ(zor::shell::modeless_slots(), base + 2);
  ModelessDialogMessage(0, &missing);
  EXPECT_EQ(missing.window, nullptr);
  EXPECT_EQ(missing.slot, -1);
  ModelessDialogMessage(1, &b);
  ModelessDialogMessage(1, &c);
}

}  // namespace
