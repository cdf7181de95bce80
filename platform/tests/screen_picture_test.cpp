// The windows as the screen shows them, drawn without a display and
// compared with golden pictures (ZOR_UPDATE_GOLDEN=1 writes them afresh).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"
#include "screen_dialogs.h"
#include "screen_frames.h"
#include "screen_menus.h"
#include "window_impl.h"

namespace fs = std::filesystem;

namespace {

// Handles what waits in this thread's queue, painting included, and returns when it is empty
// instead of blocking. The limit of 1000 messages ends the loop even if a window keeps asking to
// be painted again.
void pump() {
  MSG m;
  for (int k = 0; k < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++k) DispatchMessageA(&m);
}

// Compares a picture with its golden file; a difference leaves the picture
// beside the test for a look.
void expect_golden(const plat::gdi::Image& picture, const std::string& name) {
  // An ASSERT in this helper leaves the helper alone; the test that called it goes on and still
  // destroys its windows.
  ASSERT_GT(picture.width, 0) << name;
  const fs::path golden = fs::path(ZOR_SCREEN_GOLDEN) / (name + ".png");
  // Any value of the variable counts, even 0. The picture is written and not compared, so such a
  // run proves nothing about the drawing.
  if (std::getenv("ZOR_UPDATE_GOLDEN")) {
    std::string why;
    ASSERT_TRUE(plat::gdi::write_png(picture, golden, &why)) << why;
    return;
  }
  plat::gdi::Image want;
  std::string why;
  ASSERT_TRUE(plat::gdi::read_png(golden, want, &why)) << golden << ": " << why;
  // The comparison is exact, with no tolerance: one pixel of another colour fails the test.
  if (want == picture) return;
  const fs::path got = fs::current_path() / (name + ".got.png");
  plat::gdi::write_png(picture, got);
  // Pixels are counted only for pictures of equal size, since the loop uses one index for both.
  // With different sizes the message says 0 pixels, and the sizes in it show the difference.
  int differ = 0;
  if (want.width == picture.width && want.height == picture.height)
    for (size_t i = 0; i < want.pixels.size(); ++i) differ += want.pixels[i] != picture.pixels[i];
  ADD_FAILURE() << name << " differs from " << golden << " (" << picture.width << "x" << picture.height << " against " << want.width
                << "x" << want.height << ", " << differ << " pixels); see " << got;
}

// TRUE for WM_INITDIALOG lets the dialog set its first focus; FALSE leaves the other messages to
// the default handling.
INT_PTR quiet_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// Switches the screen look on before a test creates its windows and restores the shared state
// afterwards, so that the order of the tests does not show in the pictures.
class ScreenPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::screen::set_look(true);
    plat::ui::reset();
  }
  void TearDown() override {
    // The tests destroy the window they made the main one, so the handle is cleared before the
    // next test starts.
    plat::screen::set_desktop_main(nullptr);
    plat::screen::set_look(false);
    plat::ui::set_person_present(false);
    plat::ui::reset();
  }
};

// A dialog with one control of each kind to be drawn. The test below fills them by these ids, so
// an id changed here must change there too. The height of 60 of combo 17 includes its drop-down
// list.
constexpr const char* kEveryControl = R"(library zortest
dialog SCREENCONTROLS 260 176 "Все элементы"
  control 10 group "Группа" at 4 2 120 56
  control 11 check "Флажок" at 10 14 100 10
  control 12 radio "Первый" at 10 28 100 10 style 0x20000
  control 13 radio "Второй" at 10 42 100 10
  control 14 static "Текст подписи" at 130 6 80 10
  control 15 edit "Поле ввода" at 130 18 80 12
  control 16 updown "" at 212 18 10 12
  control 17 combo "" at 130 34 80 60 style 0x3
  control 18 list "" at 4 62 80 40
  control 19 progress "" at 90 62 80 10
  control 20 trackbar "" at 90 76 80 16
  control 21 tab "" at 176 62 80 40
  control 22 listview "" at 4 106 252 48
  control 1 defbutton "OK" at 150 158 50 14
  control 2 button "Отмена" at 206 158 50 14
end
)";

TEST_F(ScreenPicture, EveryControlClassPaintsItself) {
  ASSERT_TRUE(plat::res::add_script(kEveryControl, "test").empty());
  HWND dlg = CreateDialogParamA(plat::res::instance("zortest"), "SCREENCONTROLS", nullptr, quiet_proc, 0);
  ASSERT_TRUE(dlg);
  CheckDlgButton(dlg, 11, BST_CHECKED);
  CheckDlgButton(dlg, 13, BST_CHECKED);
  // The range goes first, because a position is held within the range in force.
  SendDlgItemMessageA(dlg, 16, UDM_SETRANGE32, 0, 10);
  SendDlgItemMessageA(dlg, 16, UDM_SETPOS32, 0, 3);
  for (const char* s : {"Фреза", "Сверло", "Резец"}) SendDlgItemMessageA(dlg, 17, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Indices count from 0: this selects "Сверло", and the 2 sent to the list below selects "Уровень
  // 3".
  SendDlgItemMessageA(dlg, 17, CB_SETCURSEL, 1, 0);
  for (const char* s : {"Уровень 1", "Уровень 2", "Уровень 3", "Уровень 4"}) SendDlgItemMessageA(dlg, 18, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageA(dlg, 18, LB_SETCURSEL, 2, 0);
  SendDlgItemMessageA(dlg, 19, PBM_SETPOS, 60, 0);
  // The lower end of the range is in the low word and the upper in the high word, so position 7
  // stands at seven tenths of the track.
  SendDlgItemMessageA(dlg, 20, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendDlgItemMessageA(dlg, 20, TBM_SETPOS, TRUE, 7);
  for (const char* s : {"Один", "Два"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(s);
    // Index 9 lies past the end, so a tab is added after those already there and the order of the
    // texts is kept. The columns below are inserted the same way.
    SendDlgItemMessageA(dlg, 21, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  HWND lv = GetDlgItem(dlg, 22);
  // Must come before the check mark is set below, as this style gives the rows their check boxes.
  SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  for (const char* c : {"Номер", "Имя"}) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 120;
    col.pszText = const_cast<char*>(c);
    SendMessageA(lv, LVM_INSERTCOLUMNA, 9, reinterpret_cast<LPARAM>(&col));
  }
  for (int i = 0; i < 3; ++i) {
    // The item takes a pointer to writable text, hence the named strings. They live until
    // SendMessageA has returned, which is as long as the call needs them.
    std::string n = std::to_string(i + 1), name = "Траектория " + n;
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = n.data();
    SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
    // The same structure now names the second column. The row comes from wParam, so row 0 reads
    // "1" and "Траектория 1".
    it.iSubItem = 1;
    it.pszText = name.data();
    SendMessageA(lv, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  LVITEMA sel{};
  // stateMask names the bits to change and state their new values; row 1 is selected and its other
  // bits stay as they are.
  sel.state = sel.stateMask = LVIS_SELECTED;
  SendMessageA(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  LVITEMA checked{};
  // With check boxes on, state image 1 is an empty box and 2 a checked one.
  checked.state = INDEXTOSTATEIMAGEMASK(2);
  checked.stateMask = LVIS_STATEIMAGEMASK;
  SendMessageA(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&checked));
  // Puts the focus in a known place, since the focused control may be drawn differently.
  SetFocus(GetDlgItem(dlg, 15));
  pump();
  expect_golden(plat::screen::window_picture(dlg), "every_control");
  DestroyWindow(dlg);
}

LRESULT plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(ScreenPicture, StatusBarAndToolbarOfAMainWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "PictureMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "PictureMain", "Окно", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 140, nullptr, nullptr, nullptr, nullptr);
  plat::screen::set_desktop_main(main);
  TBBUTTON b[4] = {};
  // The first four fields are the picture index, the command, the state and the style. The last
  // button has state 0, without TBSTATE_ENABLED, so the picture holds an enabled, a checked and a
  // disabled button.
  b[0] = {0, 100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
  b[1] = {0, 0, 0, TBSTYLE_SEP, {}, 0, 0};
  b[2] = {1, 101, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, 0};
  b[3] = {2, 102, 0, TBSTYLE_BUTTON, {}, 0, 0};
  HWND tb = CreateToolbarEx(main, WS_CHILD | WS_VISIBLE, 5, 3, nullptr, 0, b, 4, 0, 0, 16, 16, sizeof(TBBUTTON));
  SendMessageA(tb, TB_AUTOSIZE, 0, 0);
  HWND sb = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", main, 2);
  // Right edges of the parts in client coordinates, not widths: the second part runs from 60 to
  // 160, and -1 stretches the last to the end of the bar.
  int edges[3] = {60, 160, -1};
  SendMessageA(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  // The part's number and the flag for its drawing share wParam, so part 0 loses its border and
  // the other two keep theirs.
  SendMessageA(sb, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("X:"));
  SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("12.50"));
  SendMessageA(sb, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("Укажите точку"));
  RECT c{};
  GetClientRect(main, &c);
  // The window procedure does not lay out its children, so the test puts the bar into the bottom
  // 22 pixels itself.
  MoveWindow(sb, 0, c.bottom - 22, c.right, 22, TRUE);
  pump();
  expect_golden(plat::screen::desktop_picture(), "status_and_toolbar");
  DestroyWindow(main);
}

TEST_F(ScreenPicture, DialogsOfEachKind) {
  // A modal dialog's template, a modeless companion and a child page.
  const struct {
    const char* name;
    const char* golden;
  } cases[] = {{"NEWPATHNUM", "dialog_modal"}, {"GETPNTDLG", "dialog_modeless"}, {"EMPTYMENU", "dialog_child"}};
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "PictureHolder";
  RegisterClassA(&wc);
  for (const auto& c : cases) {
    // Owner of the first two dialogs and parent of the child page. Destroying it at the end of the
    // round takes the dialog along in each case.
    HWND holder = CreateWindowExA(0, "PictureHolder", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr, nullptr, nullptr);
    HWND dlg = CreateDialogParamA(nullptr, c.name, holder, quiet_proc, 0);
    ASSERT_TRUE(dlg) << c.name;
    // A child page is given a button and a size of its own here, so that there is something to see
    // in the picture.
    if (GetWindowLongA(dlg, GWL_STYLE) & WS_CHILD) {
      CreateWindowExA(0, WC_BUTTON, "Кнопка панели", WS_CHILD | WS_VISIBLE, 2, 2, 110, 24, dlg, reinterpret_cast<HMENU>(7), nullptr, nullptr);
      MoveWindow(dlg, 10, 10, 130, 40, TRUE);
    }
    pump();
    // A child page is pictured through the holder it lies in; the other two are top-level windows
    // and are pictured themselves.
    expect_golden(plat::screen::window_picture((GetWindowLongA(dlg, GWL_STYLE) & WS_CHILD) ? holder : dlg), c.golden);
    DestroyWindow(holder);
  }
}

// Runs a modal screen (a menu, a box) in this thread while another thread
// takes the desktop's picture once it is painted and then presses key.
template <class Modal>
plat::gdi::Image picture_while(Modal modal, int key) {
  // Written by the other thread and read here after the join, so it needs no lock. The flag done
  // is read while both threads run and is therefore atomic.
  plat::gdi::Image shot;
  std::atomic<bool> done{false};
  // Taken before the thread starts, because inside it the same call would give the other thread's
  // id.
  const DWORD me = GetCurrentThreadId();
  std::thread taker([&] {
    HWND target = nullptr;
    // Looks every 10 ms, for about 4 seconds at most, for a visible top-level window of the
    // calling thread other than the main one. That is the menu or box which modal has opened.
    for (int k = 0; k < 400 && !target; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (HWND w : plat::win::top_level_order())
        if (GetWindowThreadProcessId(w, nullptr) == me && IsWindowVisible(w) && w != plat::screen::desktop_main()) target = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first paint
    shot = plat::screen::desktop_picture();
    // The key is repeated every 50 ms until modal has returned, at most 100 times, so one press
    // that comes too early does not leave the test hanging.
    for (int k = 0; k < 100 && !done; ++k) {
      HWND to = plat::win::focus_of_thread(me);
      // Posted and not sent, so this thread does not wait for the one running modal. The window
      // with the focus gets the key, or the one found above if there is none.
      PostMessageA(to ? to : target, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // Blocks until the key ends it. The flag is set next to stop the key presses, and the join must
  // follow before the thread object goes out of scope.
  modal();
  done = true;
  taker.join();
  return shot;
}

TEST_F(ScreenPicture, TheMenuBarWithAnOpenPopup) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "PictureMenuMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "PictureMenuMain", "Зорва", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 420, nullptr, nullptr, nullptr, nullptr);
  plat::screen::set_desktop_main(main);
  HMENU menu = LoadMenuA(nullptr, "ZORVA-3D");
  ASSERT_TRUE(menu);
  SetMenu(main, menu);
  SetFocus(main);
  pump();
  // Opens the first title of the bar; Escape then closes the menu, which lets the call return.
  const auto shot = picture_while([&] { plat::screen::track_menu_bar(main, 0, true); }, VK_ESCAPE);
  expect_golden(shot, "menu_popup");
  DestroyWindow(main);
  DestroyMenu(menu);
}

TEST_F(ScreenPicture, AMessageBoxWithItsButtonsAndIcon) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "PictureBoxMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "PictureBoxMain", "Зорва", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 480, 260, nullptr, nullptr, nullptr, nullptr);
  plat::screen::set_desktop_main(main);
  // Stays in force beyond this test unless it is undone, which TearDown does.
  plat::ui::set_person_present(true);
  int answer = 0;
  const auto shot = picture_while(
      [&] { answer = MessageBoxA(main, "Модель изменена.\nСохранить изменения?", "Зорва", MB_YESNOCANCEL | MB_ICONQUESTION); },
      VK_RETURN);
  EXPECT_EQ(answer, IDYES);  // Enter presses the first button
  expect_golden(shot, "message_box");
  DestroyWindow(main);
}

// The tool-tip control: the pointer rests on a tool, and after the pause
// its text shows below the pointer.
TEST_F(ScreenPicture, AToolTipBelowThePointer) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain;
  wc.lpszClassName = "PictureTipMain";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "PictureTipMain", "Подсказки", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 260, 120, nullptr, nullptr, nullptr, nullptr);
  plat::screen::set_desktop_main(main);
  HWND tool = CreateWindowExA(0, WC_BUTTON, "Ввод", WS_CHILD | WS_VISIBLE, 10, 10, 60, 24, main, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  HWND tips = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, main, nullptr, nullptr, nullptr);
  // An array and not a literal, because lpszText points to writable characters.
  char text[] = "Ввести выбранные объекты";
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  // Makes uId a window handle instead of a number, so the tool is the button itself and needs no
  // rectangle.
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = main;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  ti.lpszText = text;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  RECT r{};
  GetWindowRect(tool, &r);
  // The cursor and the message below must name the same place: (20, 12) inside the button is the
  // button's corner on the screen plus 20 and 12. lParam holds the first form and pt the second.
  SetCursorPos(r.left + 20, r.top + 12);
  MSG move{tool, WM_MOUSEMOVE, 0, MAKELPARAM(20, 12), 0, {r.left + 20, r.top + 12}};
  // The control learns of pointer moves from the messages relayed to it, so it is handed one
  // directly, without real input.
  SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  // Sending the timer message takes the place of waiting, so the test needs no sleep and does not
  // depend on the clock.
  SendMessageA(tips, WM_TIMER, 0x7E01, 0);  // the pause is over
  pump();
  expect_golden(plat::screen::desktop_picture(), "tool_tip");
  DestroyWindow(tips);
  DestroyWindow(main);
}

}  // namespace
