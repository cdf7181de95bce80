/*
 * Drives the manager window through its controls and queued dialog answers, then checks which APT
 * files were converted, where the bars stood and what was written to disk. A batch test lays out
 * scripts and APT files, opens the window, puts a fake in place of the manager's converter, checks
 * rows and presses Run. The fake runs on the batch's worker thread, so what it records is read
 * only once the batch has ended. The modal test goes through PostManagerMain, with queued answers
 * in place of direct messages.
 */
#include <atomic>
#include <cstdarg>
#include <mutex>

#include "postzor_fixture.h"
#include "script_catalog.h"

namespace {

using namespace postzor;
namespace fs = std::filesystem;
using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

constexpr const char* kApt = "PARTNO/ T\nRAPID\nGOTO/ 0, 0, 20\nFEDRAT/ 200\nGOTO/ 10, 5, -1\nFINI\n";

int post_message(const char* prefix, int code, ...) {
  va_list args;
  va_start(args, code);
  const int r = OnPostMessage(prefix, code, args);
  va_end(args);
  return r;
}

struct ManagerTest : PostzorTest {
  // Held by the worker while it appends to the two vectors below; the tests read them without it,
  // once the batch is over.
  std::mutex lock;
  std::vector<std::string> converted;  // APT files in the order the batch took them
  std::vector<int> totals;             // the total bar after each file
  void scripts() {
    write(dir / "post" / "mill.pss", "REM Mill\n");
    write(dir / "post" / "lathe.pss", "REM Lathe\n");
  }
  void apt_files(int n) {
    for (int i = 0; i < n; ++i) write(dir / "work" / ("f" + std::to_string(i) + ".A01"), kApt);
  }
  // A converter that reports as the engine does and writes the program;
  // on_file runs after each file in the worker.
  void fake_engine(std::function<void(int)> on_file = {}) {
    manager().convert = [this, on_file](const char* apt, const char* nc, const char*) {
      // 0.96 is the last fraction that moves the total bar; 1.0 lies above it and closes the file,
      // so the next file counts from a new base.
      for (double f : {0.25, 0.5, 0.96, 1.0}) OnPostProgress(f);
      write(nc, "N10 M30\n");
      int n;
      {
        std::lock_guard<std::mutex> g(lock);
        converted.push_back(fs::path(apt).filename().string());
        // Sampled here in the worker because the bar is back at 0 when the batch has ended.
        totals.push_back(bar(kTotalBar));
        n = static_cast<int>(converted.size());
      }
      // Called after the lock is released, so a callback may send messages to the window or take
      // the lock itself without a deadlock.
      if (on_file) on_file(n);
      return 0;
    };
  }
};

TEST_F(ManagerTest, TheTotalBarMovesByAQuarterPerFileOfFour) {
  scripts();
  apt_files(4);
  open();
  fake_engine();
  manager().pane.CheckAll();
  press(kRunButton);
  WaitForBatch();
  EXPECT_EQ(converted, (std::vector<std::string>{"f0.A01", "f1.A01", "f2.A01", "f3.A01"}));
  // Four files share 100 points, 25 each, and the bar follows a file up to 0.96 of its share: 24
  // points a file, so 96 after the last.
  EXPECT_EQ(totals, (std::vector<int>{24, 48, 72, 96}));
  EXPECT_EQ(bar(kTotalBar), 0);
  EXPECT_EQ(bar(kFileBar), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRunButton)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kStopButton)));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(manager().pane.colour(i, 3), 0u) << "converted: black";
    EXPECT_TRUE(manager().pane.isMarked(i)) << "rows keep their checks";
  }
}

TEST(BatchProgress, FractionsAndTheFileBar) {
  BatchProgress p;
  BarPositions at = AdvanceProgress(&p, 0.5, 2);
  EXPECT_EQ(at.file, 50);
  EXPECT_EQ(at.total, 25);
  at = AdvanceProgress(&p, 0.96, 2);
  EXPECT_EQ(at.file, 96) << "exactly 0.96 still moves the bars";
  EXPECT_EQ(at.total, 48);
  at = AdvanceProgress(&p, 0.961, 2);
  // 0.961 is past the limit and ends the file: the file bar fills, -1 gives no new place for the
  // total bar, and base takes over the 48 reached so far.
  EXPECT_EQ(at.file, 100);
  EXPECT_EQ(at.total, -1);
  EXPECT_EQ(p.base, 48);
  at = AdvanceProgress(&p, 0.1, 2);
  EXPECT_EQ(at.file, 10) << "the next file starts over";
  // Base 48 plus a tenth of this file's 50 points gives 53.
  EXPECT_EQ(at.total, 53);
  // No row checked at the reset: no division by zero.
  BatchProgress none;
  at = AdvanceProgress(&none, 0.5, 0);
  EXPECT_EQ(at.total, 50);
}

TEST_F(ManagerTest, StopDuringTheSecondOfFiveFinishesThatFileOnly) {
  scripts();
  apt_files(5);
  open();
  fake_engine([this](int n) {
    // n counts from 1, so 2 means f1.A01. The press comes from the worker after that file's
    // program is written, and the request takes effect before f2.A01 is begun.
    if (n == 2) press(kStopButton);  // the window's Stop, while file 2 runs
  });
  manager().pane.CheckAll();
  press(kRunButton);
  WaitForBatch();
  EXPECT_EQ(converted.size(), 2u);
  EXPECT_TRUE(fs::exists(dir / "work" / "f1.msh"));
  EXPECT_FALSE(fs::exists(dir / "work" / "f2.msh"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRunButton)));
  EXPECT_EQ(bar(kTotalBar), 0);
}

TEST_F(ManagerTest, NothingCheckedOrNoScriptConvertsNothing) {
  apt_files(2);
  open();
  fake_engine();
  // The first run has no row checked, the second has rows but no script. Waiting after both lets a
  // batch that did start finish, so it would show in converted.
  press(kRunButton);
  WaitForBatch();
  manager().pane.CheckAll();
  press(kRunButton);  // no script listed
  WaitForBatch();
  EXPECT_TRUE(converted.empty());
}

TEST_F(ManagerTest, EngineMessagesAndStringInput) {
  open();
  SendDlgItemMessageA(dialog, kTotalBar, PBM_SETPOS, 40, 0);
  post_message("prefix", -5, "x");
  EXPECT_EQ(bar(kTotalBar), 40) << "a negative code leaves the bars";
  EXPECT_TRUE(plat::ui::was_shown("prefix"));
  post_message(nullptr, 11, "part.A01");
  EXPECT_EQ(bar(kTotalBar), 0);
  EXPECT_TRUE(plat::ui::was_shown("part.A01"));
  char answer[256] = "untouched";
  plat::ui::push_dialog(DialogAnswer{"EDITSTR_BOX", {FieldValue{1003, FieldValue::Kind::Text, "T12", 0, 0}}, IDOK});
  EXPECT_EQ(OnPostEditString("Инструмент", answer), 1);
  EXPECT_STREQ(answer, "T12");
  // The typed text differs from the buffer's, so a copy made in spite of Cancel would be seen.
  plat::ui::push_dialog(DialogAnswer{"EDITSTR_BOX", {FieldValue{1003, FieldValue::Kind::Text, "T13", 0, 0}}, IDCANCEL});
  EXPECT_EQ(OnPostEditString("Инструмент", answer), 0);
  EXPECT_STREQ(answer, "T12");
}

TEST_F(ManagerTest, GroupsChooseTheScriptsAndTheEditorWritesThem) {
  scripts();
  write(dir / "post" / "groups.ini", "[groupNames]\r\nТокарные=0\r\n[groups]\r\nlathe.pss=0\r\n");
  open();
  // "Все" stands first and is not in groups.ini, so group g of the file is entry g + 1 of this
  // list.
  EXPECT_EQ(items(kGroupChoice), (std::vector<std::string>{"Все", "Токарные"}));
  EXPECT_EQ(items(kScriptChoice), (std::vector<std::string>{"Lathe", "Mill"}));
  SendDlgItemMessageA(dialog, kGroupChoice, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends no notification, so the test sends the CBN_SELCHANGE that a user's choice
  // would cause.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGroupChoice, CBN_SELCHANGE), 0);
  EXPECT_EQ(items(kScriptChoice), (std::vector<std::string>{"Lathe"}));
  EXPECT_EQ(items(kScriptPaths), (std::vector<std::string>{path("post") + "/lathe.pss"}));

  // A new group with mill in it; OK keeps it and writes groups.ini.
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR",
                                     {FieldValue{3286, FieldValue::Kind::Text, "Фрезерные", 0, 0}},
                                     3285});
  // Row 1 of list 3281 is mill.pss, since the scripts are in the order lathe 0, mill 1; button
  // 3283 puts it into the new group.
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {FieldValue{3281, FieldValue::Kind::Select, "", 1, 0}}, 3283});
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, IDOK});
  press(kGroupButton);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_EQ(read(dir / "post" / "groups.ini"),
            "[groupNames]\r\nТокарные=0\r\nФрезерные=1\r\n[groups]\r\nlathe.pss=0\r\nmill.pss=1\r\n");
  EXPECT_EQ(items(kGroupChoice), (std::vector<std::string>{"Все", "Токарные", "Фрезерные"}));
  EXPECT_EQ(selection(kGroupChoice), 2);
  EXPECT_EQ(items(kScriptChoice), (std::vector<std::string>{"Mill"}));

  // Cancel keeps nothing; "Все" can never be made.
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {FieldValue{3286, FieldValue::Kind::Text, "Все", 0, 0}}, 3285});
  EXPECT_THROW(press(kGroupButton), plat::ui::AnswerMismatch) << "the create button is disabled";
  plat::ui::reset();
  // Button 3287 deletes a group after a message box, answered here with OK; the Cancel that
  // follows must leave the catalog with both groups.
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, 3287});
  plat::ui::push_message_box(IDOK);
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, IDCANCEL});
  press(kGroupButton);
  EXPECT_EQ(manager().catalog.group_names.size(), 2u);
}

// The editor's buttons act on a valid selection only: with no group there
// is nothing to delete or fill, an empty group has no member to take out.
TEST_F(ManagerTest, TheGroupEditorOffersOnlyWhatItsSelectionAllows) {
  const struct {
    const char* groups_ini;  // null: no groups.ini
    int button;
    bool enabled;
  } cases[] = {
      {nullptr, 3287, false},
      {nullptr, 3283, false},
      {nullptr, 3284, false},
      {"[groupNames]\r\nG=0\r\n", 3284, false},
      {"[groupNames]\r\nG=0\r\n", 3283, true},
      {"[groupNames]\r\nG=0\r\n[groups]\r\nlathe.pss=0\r\n", 3284, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.groups_ini ? c.groups_ini : "no groups.ini") << " button " << c.button);
    scripts();
    fs::remove(dir / "post" / "groups.ini");
    if (c.groups_ini) write(dir / "post" / "groups.ini", c.groups_ini);
    ResetManager();
    manager().program_file = path("bin/postzor");
    open();
    plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, c.button});
    // An enabled button leaves the editor open, so a Cancel answer is needed to end it; a disabled
    // one throws at the first answer.
    if (c.enabled) {
      plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, IDCANCEL});
      press(kGroupButton);
      EXPECT_EQ(plat::ui::pending(), 0u);
    } else {
      EXPECT_THROW(press(kGroupButton), plat::ui::AnswerMismatch);
    }
    plat::ui::reset();
    DestroyWindow(dialog);
    dialog = nullptr;
  }
}

// A program name emptied by hand names no file: that row is not converted,
// the others are.
TEST_F(ManagerTest, AnEmptyProgramNameIsNotConverted) {
  scripts();
  apt_files(2);
  open();
  fake_engine();
  manager().pane.StartRename(0, 3);
  ASSERT_NE(manager().pane.rename_field(), nullptr);
  SetWindowTextA(manager().pane.rename_field(), "");
  SendMessageA(manager().pane.rename_field(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(manager().pane.entries()[0].program_name, "");
  manager().pane.CheckAll();
  press(kRunButton);
  WaitForBatch();
  EXPECT_EQ(converted, (std::vector<std::string>{"f1.A01"}));
  EXPECT_FALSE(ConvertSingleFile(0));
}

// While a batch runs the list and the groups stay as the worker reads them:
// renaming, rule changes, the group editor and a second run wait.
TEST_F(ManagerTest, EditingWaitsWhileABatchRuns) {
  scripts();
  apt_files(2);
  open();
  std::atomic<bool> inside{false}, release{false};
  // Holds the first file inside the converter until release is set. It captures the test's locals
  // by reference, so the batch must end before the test returns.
  manager().convert = [&](const char*, const char* nc, const char*) {
    inside = true;
    while (!release) Sleep(1);
    write(nc, "N10 M30\n");
    return 0;
  };
  manager().pane.CheckAll();
  press(kRunButton);
  // The worker talks to the window while it starts a file: pump meanwhile.
  while (!inside) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  manager().pane.StartRename(0, 3);
  EXPECT_EQ(manager().pane.rename_field(), nullptr);
  SendDlgItemMessageA(dialog, kRuleChoice, CB_SETCURSEL, 2, 0);
  manager().pane.ChangeRule(dialog, kRuleChoice);
  EXPECT_EQ(manager().pane.rule(), 1);
  EXPECT_FALSE(manager().pane.SetAptFolder(dialog, kAptFolderField, path("nc")));
  plat::ui::push_dialog(DialogAnswer{"GROUPS_EDITOR", {}, IDCANCEL});
  press(kGroupButton);
  EXPECT_EQ(plat::ui::pending(), 1u) << "the group editor did not open";
  plat::ui::reset();
  EXPECT_FALSE(ConvertSingleFile(1));
  // Must come before WaitForBatch, or the worker would never leave the converter. It stays true,
  // so the second file passes straight through.
  release = true;
  WaitForBatch();
  EXPECT_TRUE(fs::exists(dir / "work" / "f0.msh"));
  EXPECT_TRUE(fs::exists(dir / "work" / "f1.msh"));
}

TEST_F(ManagerTest, ClosingSavesTheChoiceAndARestartRestoresIt) {
  scripts();
  write(dir / "post" / "groups.ini", "[groupNames]\r\nG=0\r\n[groups]\r\nlathe.pss=0\r\nmill.pss=0\r\n");
  open();
  SendDlgItemMessageA(dialog, kGroupChoice, CB_SETCURSEL, 1, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kGroupChoice, CBN_SELCHANGE), 0);
  // No notification is sent for this choice, so Exit has to read it from the control.
  SendDlgItemMessageA(dialog, kScriptChoice, CB_SETCURSEL, 1, 0);
  press(kExitButton);
  EXPECT_FALSE(plat::ui::was_shown("Unable to save settings"));
  DestroyWindow(dialog);
  dialog = nullptr;
  // A fresh manager stands for the restart: the choice can come back only from the saved settings.
  ResetManager();
  manager().program_file = path("bin/postzor");
  open();
  EXPECT_EQ(selection(kGroupChoice), 1);
  EXPECT_EQ(selection(kScriptChoice), 1);
}

TEST_F(ManagerTest, TheWholeWindowRunsModallyAndWaitsForItsBatch) {
  scripts();
  apt_files(3);
  fake_engine();
  // The last number is the row, the one before it the check: rows 0 and 2 are checked, so f1.A01
  // is left out.
  plat::ui::push_dialog(DialogAnswer{"POSTZOR",
                                     {FieldValue{kFileList, FieldValue::Kind::CheckRow, "", 1, 0},
                                      FieldValue{kFileList, FieldValue::Kind::CheckRow, "", 1, 2}},
                                     kRunButton});
  plat::ui::push_dialog(DialogAnswer{"POSTZOR", {}, kExitButton});
  // Exit is pressed right after Run and nothing here waits, so both files are found converted only
  // if PostManagerMain returns after the batch.
  EXPECT_EQ(PostManagerMain(), kExitButton);
  EXPECT_EQ(converted, (std::vector<std::string>{"f0.A01", "f2.A01"}));
}

}  // namespace
