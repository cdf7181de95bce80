/*
 * Drives real dialogs without a person: each test queues answers with the driver, opens a dialog,
 * and checks what its procedure saw. Templates are registered as script text first, since a dialog
 * is made from its template name. The answers must be queued before the modal call, which returns
 * once the procedure ends the dialog or throws when the driver has no fitting answer. The
 * procedures copy control values into a state object or static, which the tests read afterwards.
 */
#include "platform/winapi.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace ui = plat::ui;

namespace {

// A path-number dialog: a number field that must lie in 1..99 (a range
// message keeps the dialog open), a check box, a tool list, two pages.
constexpr const char* kTemplates = R"(
library dlgtest
dialog T_PATHNUM 180 90 "Номер траектории"
  control 3387 edit "" at 10 10 60 12
  control 3388 updown "" style 0x2
  control 3386 check "Сохранить"
  control 3390 combo ""
  control 3392 tab ""
  control 3393 trackbar ""
  control 1 defbutton "OK"
  control 2 button "Отмена"
end
)";

// Filled by path_num_proc. The -1 starts differ from valid indexes and positions, where 0 is a
// real value, so a field that was never read shows up.
struct PathNumState {
  int number = 0;
  int keep = 0;
  int tool = -1;
  int page = -1;
  int killfocus = 0;
  int page_changes = 0;
  int track = -1;
};
// Set from the WM_INITDIALOG parameter and used by the later messages, so whoever opens this
// dialog must pass a PathNumState that outlives it.
PathNumState* g_state = nullptr;

INT_PTR path_num_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_state = reinterpret_cast<PathNumState*>(lp);
      // This starting value is what the first test looks for in the record of the dialog as shown.
      SetDlgItemInt(dlg, 3387, 7, FALSE);
      HWND combo = GetDlgItem(dlg, 3390);
      // The order fixes the indexes: the third text, "Резец", is 2, which the first test expects
      // after choosing it by text.
      for (const char* t : {"Фреза", "Сверло", "Резец"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendMessageA(combo, CB_SETCURSEL, 0, 0);
      TCITEMA item{TCIF_TEXT, 0, 0, const_cast<char*>("Общие"), 0, 0, 0};
      SendDlgItemMessageA(dlg, 3392, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      item.pszText = const_cast<char*>("Подача");
      SendDlgItemMessageA(dlg, 3392, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
      // Widens the range beyond the 100 that ControlData starts with, so that position 128 fits.
      SendDlgItemMessageA(dlg, 3393, TBM_SETRANGE, TRUE, MAKELPARAM(0, 256));
      return TRUE;
    }
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGE) ++g_state->page_changes;
      return FALSE;
    case WM_COMMAND:
      // WM_COMMAND carries the notification code in the high word and the control's id in the low
      // word.
      if (HIWORD(wp) == EN_KILLFOCUS && LOWORD(wp) == 3387) ++g_state->killfocus;
      if (LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED) {
        BOOL ok = FALSE;
        UINT n = GetDlgItemInt(dlg, 3387, &ok, FALSE);
        // `ok` is false when the field holds no number. Either way the procedure returns without
        // EndDialog, so a modal run goes on and needs another answer: 500 or 0 gets here, 5 does
        // not.
        if (!ok || n < 1 || n > 99) {
          MessageBoxA(dlg, "Номер вне диапазона 1..99", "Зорва", MB_OK | MB_ICONEXCLAMATION);
          return TRUE;  // stays open
        }
        // The controls are read before EndDialog, while the dialog and its values still exist.
        g_state->number = static_cast<int>(n);
        g_state->keep = static_cast<int>(IsDlgButtonChecked(dlg, 3386));
        g_state->tool = static_cast<int>(SendDlgItemMessageA(dlg, 3390, CB_GETCURSEL, 0, 0));
        g_state->page = static_cast<int>(SendDlgItemMessageA(dlg, 3392, TCM_GETCURSEL, 0, 0));
        g_state->track = static_cast<int>(SendDlgItemMessageA(dlg, 3393, TBM_GETPOS, 0, 0));
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      // Unlike OK, the notification code is not checked, and nothing is copied to the state.
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

class DialogTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the template is there for every test; a script error fails
  // the suite with its first message.
  static void SetUpTestSuite() {
    auto errors = plat::res::add_script(kTemplates, "dialog_test.zrc");
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  // The driver's state is shared by the tests. Resetting on both sides keeps unused answers and
  // recorded errors of one test out of the next.
  void SetUp() override { ui::reset(); }
  void TearDown() override { ui::reset(); }
  HINSTANCE res_ = plat::res::instance("dlgtest");
};

// Each script line sets one control by id, and `press ok` comes last because it makes the
// procedure read them all.
TEST_F(DialogTest, ModalDialogAnsweredByDriverReturnsButtonAndFieldValues) {
  auto script = ui::parse_script(R"(
dialog T_PATHNUM
  text 3387 "12"
  check 3386 1
  select 3390 "Резец"
  tab 3392 1
  pos 3393 128
  press ok
end
)", "test.zui");
  ui::queue_script(script);
  PathNumState st;
  INT_PTR r = DialogBoxParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(st.number, 12);
  EXPECT_EQ(st.keep, 1);
  EXPECT_EQ(st.tool, 2);
  EXPECT_EQ(st.page, 1);
  EXPECT_EQ(st.track, 128);
  // The script moves from page 0 to page 1, so exactly one change is announced; adding the pages
  // must not count.
  EXPECT_EQ(st.page_changes, 1);
  EXPECT_GE(st.killfocus, 1);  // the number field lost the focus as a person leaves it
  // The one queued answer has been used up.
  EXPECT_EQ(ui::pending(), 0u);
  auto shown = ui::last_shown(ui::ShownKind::Dialog);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "T_PATHNUM");
  // The record is taken before the answer is applied, so it holds 7 from WM_INITDIALOG and not the
  // 12 typed later.
  EXPECT_NE(shown->text.find("3387=\"7\""), std::string::npos) << shown->text;  // the values it was shown with
  EXPECT_NE(shown->answer.find("button 1"), std::string::npos);
}

// One answer is used per round: 500 is refused and leaves the dialog open, then 5 is accepted and
// ends it.
TEST_F(DialogTest, DialogThatStaysOpenTakesTheNextAnswer) {
  ui::push_dialog({"T_PATHNUM", {{3387, ui::FieldValue::Kind::Text, "500", 0}}, IDOK});
  ui::push_dialog({"T_PATHNUM", {{3387, ui::FieldValue::Kind::Text, "5", 0}}, IDOK});
  PathNumState st;
  EXPECT_EQ(DialogBoxParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st)), IDOK);
  EXPECT_EQ(st.number, 5);
  EXPECT_TRUE(ui::was_shown("Номер вне диапазона"));  // the range message in between answered itself
}

// With nothing queued, the modal call has to throw instead of waiting forever, and leave no trace
// in the window state.
TEST_F(DialogTest, UnansweredDialogFailsFastDestroysItAndFreesTheOwner) {
  HWND owner = CreateWindowExA(0, WC_STATIC, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PathNumState st;
  try {
    DialogBoxParamA(res_, "T_PATHNUM", owner, path_num_proc, reinterpret_cast<LPARAM>(&st));
    FAIL() << "an unanswered dialog must not return";
  } catch (const ui::UnansweredPrompt& e) {
    EXPECT_NE(std::string(e.what()).find("dialog T_PATHNUM"), std::string::npos) << e.what();
  }
  // A modal dialog disables its owner while it runs, so leaving by an exception must enable it
  // again.
  EXPECT_TRUE(IsWindowEnabled(owner));
  // "#32770" is the system's window class for dialogs; a null title matches any of them.
  EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);  // no dialog left behind
  ASSERT_EQ(ui::errors().size(), 1u);
  // After a wrong value the range message answers itself and the dialog
  // stays open: it needs a next answer, and there is none.
  ui::reset();
  ui::push_dialog({"T_PATHNUM", {{3387, ui::FieldValue::Kind::Text, "0", 0}}, IDOK});
  EXPECT_THROW(DialogBoxParamA(res_, "T_PATHNUM", owner, path_num_proc, reinterpret_cast<LPARAM>(&st)), ui::UnansweredPrompt);
  DestroyWindow(owner);
}

// Each case has a single wrong part: an unknown control, an unknown list text, a disabled control,
// and a button the template lacks. The resets between them clear the failed answer.
TEST_F(DialogTest, AnswersForMissingControlsItemsOrButtonsAreMismatches) {
  PathNumState st;
  ui::push_dialog({"T_PATHNUM", {{4444, ui::FieldValue::Kind::Text, "1", 0}}, IDOK});
  EXPECT_THROW(DialogBoxParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st)), ui::AnswerMismatch);
  ui::reset();
  ui::push_dialog({"T_PATHNUM", {{3390, ui::FieldValue::Kind::SelectText, "Метчик", 0}}, IDOK});
  EXPECT_THROW(DialogBoxParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st)), ui::AnswerMismatch);
  ui::reset();
  // The unary plus turns the lambda into a plain function pointer, as a dialog procedure must be.
  // It disables the check box and leaves the rest to path_num_proc.
  auto disabling = +[](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
    if (msg == WM_INITDIALOG) EnableWindow(GetDlgItem(dlg, 3386), FALSE);
    return path_num_proc(dlg, msg, wp, lp);
  };
  ui::push_dialog({"T_PATHNUM", {{3386, ui::FieldValue::Kind::Check, "", 1}}, IDOK});
  EXPECT_THROW(DialogBoxParamA(res_, "T_PATHNUM", nullptr, disabling, reinterpret_cast<LPARAM>(&st)), ui::AnswerMismatch);
  EXPECT_NE(ui::errors().back().find("disabled"), std::string::npos);
  ui::reset();
  // No fields are given, so button 77 is the sole cause of the mismatch.
  ui::push_dialog({"T_PATHNUM", {}, 77});
  EXPECT_THROW(DialogBoxParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st)), ui::AnswerMismatch);
}

TEST_F(DialogTest, MissingTemplateGivesMinusOneAndInformingDialogAnswersItself) {
  // No state is passed: without a template there is no dialog whose procedure could use it.
  EXPECT_EQ(DialogBoxParamA(nullptr, "NO_SUCH_DIALOG", nullptr, path_num_proc, 0), -1);
  auto errmes = +[](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) {
      SetDlgItemTextA(dlg, 3188, "Ошибка записи");
      return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
      EndDialog(dlg, LOWORD(wp));
      return TRUE;
    }
    return FALSE;
  };
  constexpr UINT kHostStep = WM_APP + 7;
  // Posted before the dialog opens, so it is already in this thread's queue when the modal run
  // starts taking messages.
  PostMessageA(nullptr, kHostStep, 0, 0);  // a thread message of the surrounding loop
  // No answer is queued: a dialog that merely informs is closed with OK by the driver.
  EXPECT_EQ(DialogBoxParamA(nullptr, "ERRMES", nullptr, errmes, 0), IDOK);
  EXPECT_TRUE(ui::was_shown("Ошибка записи"));  // what the error window said is on record
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // the modal run left it for its owner
  EXPECT_EQ(m.message, kHostStep);
}

TEST_F(DialogTest, ModalDialogInAWorkerThreadWhileTheWindowThreadRuns) {
  // Commands open their dialogs in their own thread; the window thread
  // meanwhile serves what they send it.
  HWND main = CreateWindowExA(0, WC_STATIC, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ui::push_dialog({"T_PATHNUM", {{3387, ui::FieldValue::Kind::Text, "33", 0}}, IDOK});
  PathNumState st;
  INT_PTR r = 0;
  std::thread worker([&] {
    r = DialogBoxParamA(res_, "T_PATHNUM", main, path_num_proc, reinterpret_cast<LPARAM>(&st));
    // A send to a window of another thread waits until that thread handles it, so this returns
    // because the loop below is running.
    SetWindowTextA(main, "готово");  // a cross-thread send
    PostMessageA(main, WM_CLOSE, 0, 0);
  });
  MSG m;
  while (IsWindow(main) && GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  // Joining before the loop would deadlock, as the worker's send needs this thread. `r` and `st`
  // are read after the join, when the worker has finished writing them.
  worker.join();
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(st.number, 33);
}

TEST_F(DialogTest, ListViewRowsAreSelectedCheckedAndActivatedAsByAPerson) {
  ASSERT_TRUE(plat::res::add_script(R"(
library dlgtest
dialog T_FILES 200 120 "Файлы"
  control 1030 listview ""
  control 1 defbutton "OK"
end
)", "lv.zrc").empty());
  struct Seen {
    int changed = 0;
    int activated = -1;
    int activated_column = -1;
    int clicked = -1;
    int clicked_column = -1;
    int chosen = -1;
    int checked = -1;
  };
  // Static because a lambda turned into a function pointer cannot capture. It is cleared by hand,
  // since a static keeps its values between runs.
  static Seen seen;
  seen = Seen{};
  auto proc = +[](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
    HWND lv = GetDlgItem(dlg, 1030);
    if (msg == WM_INITDIALOG) {
      SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
      LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<char*>("Программа"), 0, 0, 0, 0};
      SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
      LVCOLUMNA size{LVCF_TEXT | LVCF_WIDTH, 0, 60, const_cast<char*>("Размер"), 0, 1, 0, 0};
      SendMessageA(lv, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&size));
      for (const char* name : {"a.apt", "b.apt", "c.apt"}) {
        LVITEMA it{};
        it.mask = LVIF_TEXT;
        // The index lies past the end, so the row goes last. The real index comes back from the
        // insert, and the second column's text is set with that.
        it.iItem = 99;  // appended
        it.pszText = const_cast<char*>(name);
        int row = static_cast<int>(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
        it.iSubItem = 1;
        it.pszText = const_cast<char*>("12 КБ");
        SendMessageA(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
      }
      return TRUE;
    }
    if (msg == WM_NOTIFY) {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code == LVN_ITEMCHANGED) ++seen.changed;
      // The cast is made for any notification, but iItem and iSubItem are read for the two click
      // codes alone, which carry this structure.
      const auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lp);
      if (hdr->code == NM_DBLCLK) seen.activated = nm->iItem, seen.activated_column = nm->iSubItem;
      if (hdr->code == NM_CLICK) seen.clicked = nm->iItem, seen.clicked_column = nm->iSubItem;
      return FALSE;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
      // Starting from -1 searches from the first row and gives the first selected one.
      seen.chosen = static_cast<int>(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      // The check mark is kept as a state image number from bit 12 up, 1 for clear and 2 for
      // checked: 0x2000 >> 12 is 2, less 1 gives 1.
      seen.checked = static_cast<int>((SendMessageA(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) >> 12) - 1);
      EndDialog(dlg, IDOK);
      return TRUE;
    }
    return FALSE;
  };
  // The steps run in this order: row 0 is checked, row 1 is double-clicked by its text, row 0 is
  // clicked in column 1, and row 2 is selected last.
  ui::queue_script(ui::parse_script(R"(dialog T_FILES
 checkrow 1030 0 1
 activate 1030 "b.apt"
 click 1030 0 1
 select 1030 2
 press ok
end
)", "lv.zui"));
  EXPECT_EQ(DialogBoxParamA(res_, "T_FILES", nullptr, proc, 0), IDOK);
  EXPECT_EQ(seen.activated, 1);
  EXPECT_EQ(seen.activated_column, 0);
  EXPECT_EQ(seen.clicked, 0);
  EXPECT_EQ(seen.clicked_column, 1);
  EXPECT_EQ(seen.chosen, 2);  // the last click decides the selection
  EXPECT_EQ(seen.checked, 1);
  // A lower bound, because one step may announce several item changes.
  EXPECT_GE(seen.changed, 3);
  // The list has rows 0 to 2, so row 7 cannot be selected.
  ui::push_dialog({"T_FILES", {{1030, ui::FieldValue::Kind::Select, "", 7, 0}}, IDOK});
  EXPECT_THROW(DialogBoxParamA(res_, "T_FILES", nullptr, proc, 0), ui::AnswerMismatch);
  // A column the list does not have cannot be clicked.
  ui::queue_script(ui::parse_script("dialog T_FILES\n activate 1030 1 2\n press ok\nend\n", "lv.zui"));
  EXPECT_THROW(DialogBoxParamA(res_, "T_FILES", nullptr, proc, 0), ui::AnswerMismatch);
}

// A modeless dialog has no loop of its own, so the test hands it a key message and then an answer
// directly, without queueing.
TEST_F(DialogTest, ModelessDialogIsAnsweredWithApplyAndTakesItsMessages) {
  PathNumState st;
  HWND dlg = CreateDialogParamA(res_, "T_PATHNUM", nullptr, path_num_proc, reinterpret_cast<LPARAM>(&st));
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_EQ(plat::dialog_template_name(dlg), "T_PATHNUM");
  // Addressed to the number field, as a key goes to the focused control; the dialog has to
  // recognise Esc although the message is not for the dialog window.
  MSG key{GetDlgItem(dlg, 3387), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(dlg, &key));  // Esc cancels
  EXPECT_FALSE(IsWindowVisible(dlg));        // EndDialog hides a modeless dialog
  // This works after the cancel because EndDialog hid the window without destroying it; the
  // controls still take values and OK is handled again.
  plat::apply_dialog_answer(dlg, {"T_PATHNUM", {{3387, ui::FieldValue::Kind::Text, "44", 0}}, IDOK});
  EXPECT_EQ(st.number, 44);
  // The creator has to destroy a modeless dialog, since ending it does not.
  DestroyWindow(dlg);
  EXPECT_EQ(CreateDialogParamA(res_, "NO_SUCH_DIALOG", nullptr, path_num_proc, 0), nullptr);
}

}  // namespace

namespace {

// A picture static names its bitmap by its text, in the template or set
// later, from the library of the dialog; it deletes the pictures it
// loaded itself, and one set from outside stays its owner's.
TEST_F(DialogTest, PictureStaticsLoadTheBitmapTheirTextNames) {
  // The bitmaps are 2 and 3 pixels wide and the one made later is 4, so the width alone tells
  // which picture a control holds. Controls 100 and 101 have the same text, but 101 lacks the
  // style.
  ASSERT_TRUE(plat::res::add_script(R"(
library dlgtest
bitmap PIC_ONE 2 2
  "rr"
  "rr"
end
bitmap PIC_TWO 3 1
  "bbb"
end
dialog T_PICTURE 60 40 "Картинка"
  control 100 static "PIC_ONE" at 4 4 20 20 style 0xE
  control 101 static "PIC_ONE" at 30 4 20 20
end
)", "picture_test.zrc").empty());
  // No dialog procedure is given: the static itself does the loading.
  HWND dlg = CreateDialogParamA(res_, "T_PICTURE", nullptr, nullptr, 0);
  ASSERT_TRUE(dlg);
  auto picture = [&](int id) { return reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dlg, id, STM_GETIMAGE, IMAGE_BITMAP, 0)); };
  ASSERT_TRUE(picture(100));
  EXPECT_EQ(plat::gdi::bitmap_image(picture(100)).width, 2);
  EXPECT_EQ(picture(101), nullptr);  // a text static keeps its text
  SetDlgItemTextA(dlg, 100, "PIC_TWO");
  ASSERT_TRUE(picture(100));
  EXPECT_EQ(plat::gdi::bitmap_image(picture(100)).width, 3);
  SetDlgItemTextA(dlg, 100, "NO_SUCH_PICTURE");
  // A name that is not found clears the picture and does not leave the previous one showing.
  EXPECT_EQ(picture(100), nullptr);
  HBITMAP mine = CreateCompatibleBitmap(nullptr, 4, 4);
  SendDlgItemMessageA(dlg, 100, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(mine));
  DestroyWindow(dlg);
  // Reading the width after the dialog has gone proves the bitmap is still alive, which is why the
  // test deletes it itself.
  EXPECT_EQ(plat::gdi::bitmap_image(mine).width, 4);  // not deleted with the static
  DeleteObject(mine);
}

}  // namespace
