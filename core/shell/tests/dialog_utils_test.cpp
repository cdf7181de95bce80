/*
 * Tests the path number prompt, the conversion between trackbar positions and fractions, and the
 * lookup of help topics. The prompt is answered from the driver's queue. The other two need live
 * controls, so their checks run inside a dialog procedure during WM_INITDIALOG, on templates added
 * by the test; the procedure then closes the dialog at once, and the test looks at what it
 * returned or collected.
 */
#include "shell/dialog_utils.h"

#include "shell/context_help.h"

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

// Fills the number field and the check box together, also for answers that end in Cancel.
DialogAnswer path_number(const char* text, int check, int button) {
  DialogAnswer a;
  a.name = "NEWPATHNUM";
  a.fields = {{3387, FieldValue::Kind::Text, text, 0}, {3386, FieldValue::Kind::Check, "", check}};
  a.button = button;
  return a;
}

TEST(NewPathNumber, OkWritesBackCancelKeeps) {
  plat::ui::reset();
  int number = 3, flag = 0;
  plat::ui::push_dialog(path_number("12", 1, IDOK));
  EXPECT_EQ(NewPathNumber(&number, 999, &flag), 1);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(flag, 1);
  // 40 and an unchecked box are entered but cancelled, so the number stays 12 and the flag 1.
  plat::ui::push_dialog(path_number("40", 0, IDCANCEL));
  EXPECT_EQ(NewPathNumber(&number, 999, &flag), 0);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(flag, 1);
}

TEST(NewPathNumber, OutOfRangeStaysOpen) {
  plat::ui::reset();
  int number = 1, flag = 0;
  // One call uses both answers: 1200 is above 999, so the prompt reports the limit and stays open
  // until 7 is accepted.
  plat::ui::push_dialog(path_number("1200", 0, IDOK));
  plat::ui::push_dialog(path_number("7", 0, IDOK));
  EXPECT_EQ(NewPathNumber(&number, 999, &flag), 1);
  EXPECT_EQ(number, 7);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 767");
  EXPECT_NE(err->text.find("999"), std::string::npos);
}

INT_PTR trackbar_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  const struct {
    double value;
    int reversed;
    double back;
  } cases[] = {{0.25, 0, 0.25}, {0.25, 1, 0.25}, {-3, 0, 0.0}, {7, 0, 1.0}, {0.5, 1, 0.5}};
  // Written and read back with the same direction, a fraction returns unchanged; values outside
  // 0..1 are cut to the nearer end.
  for (const auto& c : cases) {
    SetTrackbarFraction(dlg, 50, c.value, c.reversed);
    EXPECT_DOUBLE_EQ(GetTrackbarFraction(dlg, 50, c.reversed), c.back) << c.value << " " << c.reversed;
  }
  SetTrackbarFraction(dlg, 50, 0.25, 1);
  // The trackbar has 256 steps and runs backwards here: (1 - 0.25) * 256 = 192. A round trip alone
  // would not notice a direction ignored on both sides.
  EXPECT_EQ(SendDlgItemMessageA(dlg, 50, TBM_GETPOS, 0, 0), 192);
  SetControlParent(dlg);
  EXPECT_TRUE(GetWindowLongPtrA(dlg, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // Ends the dialog with 1, the value the test expects from DialogBoxParamA.
  EndDialog(dlg, 1);
  return TRUE;
}

TEST(TrackbarFraction, ClampsAndReverses) {
  plat::ui::reset();
  ASSERT_TRUE(plat::res::add_script("library zorres\ndialog TESTTRACK 100 40\n  control 50 trackbar \"\" at 4 4 80 12\nend\n", "t").empty());
  EXPECT_EQ(DialogBoxParamA(nullptr, "TESTTRACK", nullptr, trackbar_proc, 0), 1);
}

}  // namespace

namespace {

INT_PTR help_proc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg != WM_INITDIALOG) return FALSE;
  // The test passes its result vector as the dialog's creation parameter.
  auto* results = reinterpret_cast<std::vector<int>*>(lp);
  HELPINFO h{sizeof(HELPINFO), HELPINFO_WINDOW, 3182, GetDlgItem(dlg, 3182), 0, {0, 0}};
  results->push_back(ShowHelpPic_3D(&h));
  // The same control, but reported as a menu item: no help is shown and the result is 0.
  h.iContextType = HELPINFO_MENUITEM;
  results->push_back(ShowHelpPic_3D(&h));
  EndDialog(dlg, 1);
  return TRUE;
}

TEST(ContextHelp, TableRowsByTemplateName) {
  const unsigned* levels = zor::shell::help_pairs("LEVELS");
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels[0], 2u);
  EXPECT_EQ(levels[1], 10104u);
  // Control id and topic alternate, so eight pairs fill entries 0 to 15 and a 0 in place of an id
  // ends the row.
  EXPECT_EQ(levels[15], 10111u);
  EXPECT_EQ(levels[16], 0u);
  EXPECT_NE(zor::shell::help_pairs("ABOUT"), nullptr);
  // Names are matched with their case.
  EXPECT_EQ(zor::shell::help_pairs("levels"), nullptr);
  EXPECT_EQ(zor::shell::help_pairs("NOSUCH"), nullptr);
  EXPECT_EQ(ShowHelpPic_3D(nullptr), 0);

  plat::ui::reset();
  // The template must be called GETCONFIRM, since the help row is chosen by template name; control
  // 3182 then leads to topic 10178.
  ASSERT_TRUE(plat::res::add_script("library zorres\ndialog GETCONFIRM 100 40\n  control 3182 check \"x\" at 4 4 80 12\n"
                                    "  control 2 button \"Отмена\" at 4 20 40 12\nend\n",
                                    "help").empty());
  std::vector<int> results;
  DialogBoxParamA(nullptr, "GETCONFIRM", nullptr, help_proc, reinterpret_cast<LPARAM>(&results));
  EXPECT_EQ(results, (std::vector<int>{1, 0}));
  EXPECT_TRUE(plat::ui::was_shown("topic 10178"));
}

}  // namespace
