/*
 * Drives the APT file pane through its dialog and checks both the pane's own state and what the
 * list control shows. Files are written before open(), so the first listing already holds them;
 * after that the tests call pane methods or send window messages. A rule is chosen in two steps,
 * the combo box selection and then ChangeRule, because CB_SETCURSEL sends the parent no
 * notification. Menu answers are queued with push_menu before the menu is asked for, and pending()
 * tells whether a popup used one up.
 */
#include "apt_file_pane.h"

#include <chrono>

#include "platform/controls.h"
#include "platform/menu.h"
#include "postzor_fixture.h"

namespace {

using namespace postzor;
namespace fs = std::filesystem;

struct PaneTest : PostzorTest {
  AptFilePane& pane() { return manager().pane; }
  // Reads the rows back from the control, so a test that uses it also notices a pane whose entries
  // changed without the list being refreshed.
  std::vector<plat::ListViewRow> rows() const { return plat::list_view_rows(GetDlgItem(dialog, kFileList)); }
  // A click at the middle of a cell, in the list's client coordinates.
  POINT cell(int row, int column) const {
    RECT r{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: top holds the column, and
    // left, zero here, asks for the whole cell.
    r.top = column;
    SendMessageA(GetDlgItem(dialog, kFileList), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Moves the file's write time back by whole hours, so a comparison of dates does not depend on
  // how fast the test writes its files.
  void age(const fs::path& p, int hours) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(hours));
  }
};

TEST_F(PaneTest, AFreshStartListsTheCurrentFoldersAptFiles) {
  write(dir / "work" / "a.A01", "FINI\n");
  write(dir / "work" / "b.apt", "FINI\n");
  write(dir / "work" / "c.txt", "x");
  // A folder whose extension also begins with "a"; the count of two rows below shows that it is
  // not listed.
  fs::create_directories(dir / "work" / "d.adir");
  open();
  EXPECT_EQ(items(kGroupChoice), (std::vector<std::string>{"Все"}));
  EXPECT_TRUE(items(kScriptChoice).empty());
  EXPECT_EQ(items(kRuleChoice)[selection(kRuleChoice)], "*.* -> *.msh");
  EXPECT_EQ(pane().apt_folder(), fs::current_path().string());
  EXPECT_EQ(pane().program_folder(), fs::current_path().string());
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].texts[0], "a.A01");
  EXPECT_EQ(r[0].texts[3], "a.msh");
  EXPECT_EQ(r[1].texts[3], "b.msh");
  // The date is that of the test run, so only the length of the text is compared with a sample of
  // the format.
  EXPECT_EQ(r[0].texts[1].size(), std::string("14.12.2026  13:37").size()) << r[0].texts[1];
  EXPECT_EQ(plat::list_view_columns(GetDlgItem(dialog, kFileList)),
            (std::vector<std::string>{"Apt-файл", "Дата", "Комментарий", "Упр. программа"}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kRunButton))) << "nothing checked";
}

TEST_F(PaneTest, ProgramCellsShowWhetherTheProgramIsMissingOlderOrCurrent) {
  write(dir / "work" / "a.A01", "FINI\n");
  write(dir / "work" / "b.A01", "FINI\n");
  write(dir / "work" / "c.A01", "FINI\n");
  write(dir / "work" / "b.msh", "old");
  // Two hours back makes b.msh older than b.A01, although it was written after it. c.msh keeps its
  // fresh time and counts as current, and a.A01 has no program at all.
  age(dir / "work" / "b.msh", 2);
  write(dir / "work" / "c.msh", "new");
  open();
  EXPECT_EQ(pane().colour(0, 3), kMissingProgram);
  EXPECT_EQ(pane().colour(1, 3), kOlderProgram);
  EXPECT_EQ(pane().colour(2, 3), 0u);
  // The row being converted keeps the default colour.
  NMLVCUSTOMDRAW draw{};
  // The drawing stage for a single cell; item 1 with subitem 3 is the program cell of b.A01, the
  // older one.
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  draw.nmcd.dwItemSpec = 1;
  draw.iSubItem = 3;
  draw.clrText = 0x123456;
  EXPECT_EQ(pane().customDraw(&draw), CDRF_DODEFAULT);
  EXPECT_EQ(draw.clrText, kOlderProgram);
  SendMessageA(GetDlgItem(dialog, kFileList), LVM_SETHOTITEM, 1, 0);
  // The field still holds the colour from the first call, so it is set back; finding 0x123456
  // afterwards proves that this call left it alone.
  draw.clrText = 0x123456;
  pane().customDraw(&draw);
  EXPECT_EQ(draw.clrText, 0x123456u);
}

TEST_F(PaneTest, RuleAndFolderChangesKeepOrDropTheChecks) {
  write(dir / "work" / "x.A01", "FINI\n");
  write(dir / "work" / "y.APT", "FINI\n");
  write(dir / "nc" / "z.A03", "FINI\n");
  open();
  pane().setMarked(1, true);
  // Position 1 in the choice is rule 2, which follows the APT extension: A01 gives m01, and APT
  // gives mPT.
  SendDlgItemMessageA(dialog, kRuleChoice, CB_SETCURSEL, 1, 0);
  pane().ChangeRule(dialog, kRuleChoice);
  EXPECT_EQ(rows()[0].texts[3], "x.m01");
  EXPECT_EQ(rows()[1].texts[3], "y.mPT");
  EXPECT_TRUE(pane().isMarked(1));
  EXPECT_TRUE(pane().SetProgramFolder(dialog, kProgramFolderField, path("nc")));
  EXPECT_TRUE(pane().isMarked(1)) << "a new program folder keeps the checks";
  // The program is now looked for in the nc folder, which holds no x.m01.
  EXPECT_EQ(pane().colour(0, 3), kMissingProgram);
  EXPECT_FALSE(pane().SetProgramFolder(dialog, kProgramFolderField, path("nc"))) << "the same folder changes nothing";
  EXPECT_TRUE(pane().SetAptFolder(dialog, kAptFolderField, path("nc")));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_FALSE(pane().isMarked(0)) << "a new APT folder drops the checks";
  // Rule 2 outlives the change of folder, so z.A03 gets m03.
  EXPECT_EQ(rows()[0].texts[3], "z.m03");
}

// Dropped files: the first one's folder becomes the APT folder and only
// dropped files listed there are checked; files that have no row (another
// folder, another extension) change nothing.
TEST_F(PaneTest, DroppedFilesCheckOnlyTheirListedRows) {
  write(dir / "work" / "w.A01", "FINI\n");
  write(dir / "nc" / "y.A01", "FINI\n");
  write(dir / "nc" / "z.A03", "FINI\n");
  write(dir / "nc" / "x.txt", "x");
  open();
  // An empty drop has no first file to take a folder from, so the APT folder stays.
  pane().DropFiles({});
  EXPECT_EQ(pane().apt_folder(), fs::current_path().string());
  // One path for each case: a listed file, a wrong extension, a file from another folder and one
  // that does not exist. y.A01 is listed but was not dropped, so it must stay unchecked.
  pane().DropFiles({path("nc/z.A03"), path("nc/x.txt"), path("work/w.A01"), path("nc/gone.A01")});
  EXPECT_EQ(pane().apt_folder(), path("nc"));
  ASSERT_EQ(rows().size(), 2u);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(pane().isMarked(i), pane().entries()[i].apt_name == "z.A03") << pane().entries()[i].apt_name;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRunButton)));
}

TEST_F(PaneTest, RenamingInPlaceTakesEnterAndDropsEsc) {
  write(dir / "work" / "a.A01", "FINI\n");
  open();
  pane().StartRename(0, 3);
  ASSERT_NE(pane().rename_field(), nullptr);
  SetWindowTextA(pane().rename_field(), "OTHER.nc");
  // Esc closes the field and throws the typed text away, so the entry keeps the name the rule gave
  // it.
  SendMessageA(pane().rename_field(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(pane().rename_field(), nullptr);
  EXPECT_EQ(pane().entries()[0].program_name, "a.msh");
  pane().StartRename(0, 3);
  SetWindowTextA(pane().rename_field(), "NEW.MSH");
  SendMessageA(pane().rename_field(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(pane().entries()[0].program_name, "NEW.MSH");
  EXPECT_EQ(rows()[0].texts[3], "NEW.MSH");
  // A name changed by hand keeps its base under a new rule.
  SendDlgItemMessageA(dialog, kRuleChoice, CB_SETCURSEL, 2, 0);
  // Position 2 is rule 3, and only the text behind the last dot is replaced: NEW.MSH becomes
  // NEW.nc.
  pane().ChangeRule(dialog, kRuleChoice);
  EXPECT_EQ(pane().entries()[0].program_name, "NEW.nc");
  // A name may not lead out of the program folder.
  pane().StartRename(0, 3);
  SetWindowTextA(pane().rename_field(), "../outside.nc");
  // Here the edit ends by losing the focus instead of by a key, and the entry still keeps its
  // former name.
  SendMessageA(pane().rename_field(), WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(pane().entries()[0].program_name, "NEW.nc");
}

TEST_F(PaneTest, TheListMenuFollowsTheClickedColumn) {
  write(dir / "work" / "a.A01", "FINI\n");
  write(dir / "work" / "b.A01", "FINI\n");
  open();
  HWND list = GetDlgItem(dialog, kFileList);
  const POINT date = cell(0, 1);
  plat::ui::push_menu(40314);
  pane().ShowListMenu(date.x, date.y);
  // The queued answer is still there because no popup came to take it; it is cleared next so that
  // it cannot answer the following menu.
  EXPECT_EQ(plat::ui::pending(), 1u) << "no popup for the date column";
  plat::ui::reset();
  const POINT name = cell(1, 0);
  plat::ui::push_menu(40314);  // "Выбрать"
  pane().ShowListMenu(name.x, name.y);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(pane().isMarked(1));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kRunButton)));
  // Off the rows: the list menu; everything checked greys "Выбрать все".
  plat::ui::push_menu(40317);
  pane().ShowListMenu(5, 300);
  EXPECT_EQ(pane().countMarked(), 2);
  // An answer the menu cannot take raises AnswerMismatch, which is how the test sees that the
  // entry is greyed.
  plat::ui::push_menu(40317);
  EXPECT_THROW(pane().ShowListMenu(5, 300), plat::ui::AnswerMismatch) << "every row is checked";
  (void)list;
}

TEST_F(PaneTest, EditingAListedFileNeedsTheFile) {
  write(dir / "work" / "a.A01", "FINI\n");
  open();
  // Column 3 stands for the program file, which has not been made yet, while column 1 holds a date
  // and names no file to edit.
  EXPECT_EQ(pane().EditListedFile(0, 3), EditResult::kNotFound) << "a.msh does not exist";
  EXPECT_EQ(pane().EditListedFile(0, 1), EditResult::kCannotEdit);
  pane().ReportEditResult(EditResult::kNotFound);
  EXPECT_TRUE(plat::ui::was_shown("Редактируемый файл не найден"));
}

TEST_F(PaneTest, SettingsAreReadAllOrNothing) {
  write(dir / "nc" / "z.A03", "FINI\n");
  open();
  // Position 3 is rule 4, the iso extension, so the saved rule differs from the default rule 1.
  SendDlgItemMessageA(dialog, kRuleChoice, CB_SETCURSEL, 3, 0);
  pane().ChangeRule(dialog, kRuleChoice);
  pane().SetAptFolder(dialog, kAptFolderField, path("nc"));
  ASSERT_TRUE(pane().SavePaneSettings());
  DestroyWindow(dialog);
  dialog = nullptr;
  // With the manager reset, the rule and folder found after the next open() must come from the
  // saved settings and not from memory.
  ResetManager();
  manager().program_file = path("bin/postzor");
  open();
  EXPECT_EQ(pane().rule(), 4);
  EXPECT_EQ(pane().apt_folder(), path("nc"));
  EXPECT_EQ(pane().entries()[0].program_name, "z.iso");
  // One value missing: the defaults, all of them.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // The saved rule and APT folder are still in the key, yet losing this one value must bring back
  // rule 1 and the current folder.
  RegDeleteValueA(key, "MshDirectory");
  RegCloseKey(key);
  DestroyWindow(dialog);
  dialog = nullptr;
  ResetManager();
  manager().program_file = path("bin/postzor");
  open();
  EXPECT_EQ(pane().rule(), 1);
  EXPECT_EQ(pane().apt_folder(), fs::current_path().string());
}

}  // namespace
