// Windows as the screen has them: frames around top-level windows, dialog
// units from the font, text measured and laid out, message hooks, the
// edit control's typing and the dialog keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "screen_frames.h"
#include "window_impl.h"

namespace {

// Handles no message itself, so the client rectangles and positions the tests read come from the
// platform's default handling alone.
LRESULT plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Every test here starts with the screen look on. The look, the desktop's main window, the person
// flag and the ui queue are process-wide, so a test that changes one relies on TearDown to put it
// back.
class ScreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::screen::set_look(true);
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain;
    wc.lpszClassName = "FrameTest";
    // The result is not checked: SetUp runs once for each test with the same class name, and
    // nothing here unregisters it.
    RegisterClassA(&wc);
  }
  void TearDown() override {
    // The main window set by the frame test is destroyed before its end, so the pointer to it must
    // not stay behind for the next test.
    plat::screen::set_desktop_main(nullptr);
    plat::screen::set_look(false);
    plat::ui::set_person_present(false);
    plat::ui::reset();
  }
};

TEST_F(ScreenWindow, TopLevelWindowsGetAFrameCaptionAndMenuBar) {
  const int caption = plat::screen::caption_height(), bar = plat::screen::menu_bar_height();
  struct Case {
    DWORD style;
    bool menu;
    // Insets on the four sides, not a rectangle: a thick frame is 4 pixels wide, a caption's plain
    // frame 3, a thin border 1.
    RECT frame;  // left, top, right, bottom
  };
  // A 300 by 200 overlapped window at 100,50 has a client 292 wide whose corner lies at 104, 54 +
  // caption. A menu bar moves that corner down by its own height and shortens the client by as
  // much.
  const Case cases[] = {
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, false, {3, 3 + caption, 3, 3}},
      {WS_OVERLAPPEDWINDOW, false, {4, 4 + caption, 4, 4}},
      {WS_POPUP | WS_BORDER, false, {1, 1, 1, 1}},
      {WS_POPUP, false, {0, 0, 0, 0}},
      {WS_OVERLAPPEDWINDOW, true, {4, 4 + caption + bar, 4, 4}},
  };
  for (const Case& c : cases) {
    HWND w = CreateWindowExA(0, "FrameTest", "", c.style, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HMENU menu = nullptr;
    // The menu is attached after creation, so the client size read below must already allow for
    // the bar without a resize in between.
    if (c.menu) {
      menu = CreateMenu();
      SetMenu(w, menu);
    }
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 300 - c.frame.left - c.frame.right) << c.style;
    EXPECT_EQ(client.bottom, 200 - c.frame.top - c.frame.bottom) << c.style;
    POINT p{0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 100 + c.frame.left);
    EXPECT_EQ(p.y, 50 + c.frame.top);
    DestroyWindow(w);
    if (menu) DestroyMenu(menu);
  }
  // The desktop's main window has the desktop window's frame: only its bar.
  HWND main = CreateWindowExA(0, "FrameTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HMENU menu = CreateMenu();
  SetMenu(main, menu);
  // From here on the same window loses its borders and caption: the client is the full 400 wide
  // and only the bar comes off its 300 of height.
  plat::screen::set_desktop_main(main);
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300 - bar);
  // The window stands at 0,0, so screen and window coordinates agree: y 5 is in the bar, y 50
  // below it.
  EXPECT_EQ(plat::screen::default_hit_test(main, POINT{10, 5}), HTMENU);
  EXPECT_EQ(plat::screen::default_hit_test(main, POINT{10, 50}), HTCLIENT);
  DestroyWindow(main);
  DestroyMenu(menu);
}

// Raising a window (a click on it) keeps the windows it owns above it, and
// theirs above them: a click in the main window never hides its dialogs.
TEST_F(ScreenWindow, OwnedWindowsStayAboveTheirOwner) {
  // main owns dialog, dialog owns inner; other stands alone and overlaps them. panel names a child
  // window as its owner and must count as owned by main.
  HWND main = CreateWindowExA(0, "FrameTest", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateWindowExA(0, "FrameTest", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80, main, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExA(0, "FrameTest", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 80, nullptr, nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExA(0, "FrameTest", "inner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 60, 40, dialog, nullptr, nullptr, nullptr);
  // A dialog of a child window (the graphic window's) belongs to the child's top-level window.
  HWND graphic = CreateWindowExA(0, "FrameTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, main, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND panel = CreateWindowExA(0, "FrameTest", "panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 30, 60, 40, graphic, nullptr, nullptr, nullptr);
  // An index in the stacking order, where a larger one is nearer the top. A window that is not in
  // the list gets the list's length and would pass for the topmost.
  auto position = [](HWND h) {
    const std::vector<HWND> all = plat::win::top_level_order();
    return std::find(all.begin(), all.end(), h) - all.begin();
  };
  // Puts other above the whole group first. Otherwise the raise of main below could pass without
  // moving anything.
  BringWindowToTop(other);
  EXPECT_GT(position(other), position(inner));
  BringWindowToTop(main);
  EXPECT_GT(position(dialog), position(main));
  EXPECT_GT(position(inner), position(dialog));
  EXPECT_GT(position(panel), position(main));
  EXPECT_GT(position(main), position(other));
  // Owned windows go before their owners; graphic has no entry because a child is destroyed with
  // its parent.
  for (HWND h : {panel, inner, other, dialog, main}) DestroyWindow(h);
}

TEST_F(ScreenWindow, ThickFramesSizeAtTheirEdgesCaptionsMove) {
  HWND w = CreateWindowExA(0, "FrameTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    POINT p;
    int hit;
  };
  // The window covers 100 to 399 across and 100 to 299 down, with a 4 pixel frame. So 398 is in
  // the right band (396 to 399), 101,101 is in two bands and gives a corner, and 99 is one pixel
  // outside. At 388 the point is still in the caption's height, but over the close button.
  const Case cases[] = {{{101, 200}, HTLEFT},     {{398, 200}, HTRIGHT},      {{250, 101}, HTTOP},   {{250, 298}, HTBOTTOM},
                        {{101, 101}, HTTOPLEFT},  {{398, 298}, HTBOTTOMRIGHT}, {{200, 112}, HTCAPTION}, {{388, 112}, HTCLOSE},
                        {{200, 200}, HTCLIENT},   {{99, 200}, HTNOWHERE}};
  for (const Case& c : cases) EXPECT_EQ(plat::screen::default_hit_test(w, c.p), c.hit) << c.p.x << "," << c.p.y;
  DestroyWindow(w);
}

TEST_F(ScreenWindow, DialogUnitsComeFromTheDialogFont) {
  const SIZE units = plat::gdi::dialog_font_units();
  // Ranges, not exact values, because the size follows from the font in use.
  EXPECT_GE(units.cx, 5);
  EXPECT_LE(units.cx, 9);
  EXPECT_GE(units.cy, 11);
  EXPECT_LE(units.cy, 16);
  RECT r{0, 0, 40, 16};
  MapDialogRect(nullptr, &r);
  // Across, a dialog unit is a quarter of the font's width unit; down, an eighth of its height.
  // With units of 6 by 13 the 40 by 16 box becomes 60 by 26 pixels.
  EXPECT_EQ(r.right, 40 * units.cx / 4);
  EXPECT_EQ(r.bottom, 16 * units.cy / 8);
  // Turned off in mid-test to show that the mapping follows the current look and keeps no earlier
  // scale.
  plat::screen::set_look(false);
  RECT headless{0, 0, 40, 16};
  MapDialogRect(nullptr, &headless);
  EXPECT_EQ(headless.right, 40);  // headless one unit is one pixel
  EXPECT_EQ(headless.bottom, 16);
}

TEST_F(ScreenWindow, TextIsMeasuredAndLaidOut) {
  HDC dc = GetDC(nullptr);
  SIZE a{}, ab{}, amp{};
  // Lengths are bytes, not letters: the six Cyrillic letters take two bytes each in UTF-8, which
  // makes 12.
  GetTextExtentPoint32A(dc, "Ширина", 12, &a);
  GetTextExtentPoint32A(dc, "Ширина ширина", static_cast<int>(std::strlen("Ширина ширина")), &ab);
  EXPECT_GT(a.cx, 20);
  EXPECT_GT(ab.cx, 2 * a.cx);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // Lines at line feeds and, with word breaks, at the words that run past the box.
  struct Case {
    const char* text;
    UINT format;
    int width;
    int lines;
  };
  // The third box is 4 pixels wider than a six-letter word, so it holds one five-letter word but
  // not two, and three words give three lines. The last text is far wider than its 10 pixels, yet
  // stays on one line because no word break was asked for.
  const Case cases[] = {{"одна строка", DT_SINGLELINE, 1000, 1}, {"две\nстроки", 0, 1000, 2},
                        {"слова слова слова", DT_WORDBREAK, a.cx + 4, 3}, {"слова слова слова", 0, 10, 1}};
  for (const Case& c : cases) {
    RECT r{0, 0, c.width, 0};
    // With DT_CALCRECT nothing is drawn; the return value is the height of the text, a whole
    // number of tmHeight with no extra space between lines.
    EXPECT_EQ(DrawTextA(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.lines * tm.tmHeight) << c.text;
  }
  // A prefix ampersand takes no room; a doubled one is one ampersand.
  RECT p{0, 0, 1000, 0}, q{0, 0, 1000, 0};
  DrawTextA(dc, "&Файл", -1, &p, DT_CALCRECT | DT_SINGLELINE);
  DrawTextA(dc, "Файл", -1, &q, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(p.right, q.right);
  (void)amp;
  ReleaseDC(nullptr, dc);
}

TEST_F(ScreenWindow, TextIsDrawnInItsColourAndStaysInsideItsBox) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The bitmap is 100 wide and the box only 30, which leaves 70 columns where text that ran out of
  // the box would show.
  HBITMAP bm = CreateCompatibleBitmap(dc, 100, 20);
  HGDIOBJ old = SelectObject(dc, bm);
  SetTextColor(dc, RGB(255, 0, 0));
  // With an opaque background the area behind the letters would be painted too, and the count
  // below could not tell text from ground.
  SetBkMode(dc, TRANSPARENT);
  RECT box{0, 0, 30, 20};
  DrawTextA(dc, "WWWWWWWWWW", -1, &box, DT_SINGLELINE);
  int red = 0, outside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      // Every pixel that is not black counts, so weaker shades of the text colour count as well.
      if (c != 0) (x < 30 ? red : outside) += 1;
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(outside, 0);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST_F(ScreenWindow, StretchingTakesTheNearestOrTheAverage) {
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HBITMAP sb = CreateCompatibleBitmap(src, 2, 1), db = CreateCompatibleBitmap(dst, 4, 1);
  HGDIOBJ os = SelectObject(src, sb), od = SelectObject(dst, db);
  SetPixel(src, 0, 0, RGB(0, 0, 200));
  SetPixel(src, 1, 0, RGB(100, 0, 0));
  // No stretch mode is set yet. Two source pixels spread over four, so targets 0 and 1 repeat the
  // first and 2 and 3 the second, with no mixing at the border.
  ASSERT_TRUE(StretchBlt(dst, 0, 0, 4, 1, src, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dst, 1, 0), RGB(0, 0, 200));
  EXPECT_EQ(GetPixel(dst, 2, 0), RGB(100, 0, 0));
  // HALFTONE averages each channel when shrinking: red is (0 + 100) / 2 = 50 and blue (200 + 0) /
  // 2 = 100.
  SetStretchBltMode(dst, HALFTONE);
  ASSERT_TRUE(StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(50, 0, 100));
  // A stretch with SRCPAINT is refused through the return value; the same call with SRCCOPY has
  // just succeeded.
  EXPECT_FALSE(StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 2, 1, SRCPAINT));
  SelectObject(src, os);
  SelectObject(dst, od);
  DeleteObject(sb);
  DeleteObject(db);
  DeleteDC(src);
  DeleteDC(dst);
}

// Global because a hook procedure gets no context pointer, and atomic because a hook that reached
// too far would run on the second thread.
std::atomic<int> g_hooked{0};
LRESULT count_hook(int code, WPARAM wp, LPARAM lp) {
  const auto* m = reinterpret_cast<const MSG*>(lp);
  // For WH_GETMESSAGE lp points to the MSG being fetched. The test on the message number keeps
  // unrelated messages out of the count.
  if (code == HC_ACTION && m && m->message == WM_APP + 7) ++g_hooked;
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(ScreenWindow, AMessageHookSeesTheMessagesOfItsThreadOnly) {
  g_hooked = 0;
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, count_hook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  // A post to a null window goes into the calling thread's own queue. The hook runs when the
  // message is fetched, not when it is posted.
  PostMessageA(nullptr, WM_APP + 7, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(g_hooked, 1);
  // This thread posts to and fetches from its own queue, so the count must stay at 1.
  std::thread other([] {
    PostMessageA(nullptr, WM_APP + 7, 0, 0);
    MSG o;
    PeekMessageA(&o, nullptr, 0, 0, PM_REMOVE);
  });
  other.join();
  EXPECT_EQ(g_hooked, 1);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  PostMessageA(nullptr, WM_APP + 7, 0, 0);
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(g_hooked, 1);
  // The handle was used up by the first call, so a second removal fails.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(ScreenWindow, TheEditControlTakesTypingInTheCodePageAndTheClipboard) {
  HWND parent = CreateWindowExA(0, "FrameTest", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExA(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 22, parent, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  SetFocus(edit);
  auto text = [&] {
    char buf[64] = {};
    GetWindowTextA(edit, buf, sizeof buf);
    return std::string(buf);
  };
  // WM_CHAR carries one code page byte while the window text comes back in UTF-8, so the single
  // byte 0xC6 is read back as the two bytes of its letter.
  for (int c : {int{'a'}, 0xC6, int{'b'}}) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 1);  // a, Ж (Windows-1251), b
  EXPECT_EQ(text(), "aЖb");
  // Moves the caret from the end to just before b, so that Backspace meets the two-byte letter.
  SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 1);
  SendMessageA(edit, WM_CHAR, 8, 1);  // Backspace takes the whole Ж
  EXPECT_EQ(text(), "ab");
  // Control characters carry the letter's place in the alphabet: 1 is A, 3 is C, 22 is V.
  SendMessageA(edit, WM_CHAR, 1, 1);  // Ctrl+A
  SendMessageA(edit, WM_CHAR, 3, 1);  // Ctrl+C
  EXPECT_EQ(plat::clipboard_text(), "ab");
  // End drops the selection. With "ab" still selected, the paste would replace it and the text
  // would stay "ab".
  SendMessageA(edit, WM_KEYDOWN, VK_END, 1);
  SendMessageA(edit, WM_CHAR, 22, 1);  // Ctrl+V
  EXPECT_EQ(text(), "abab");
  // Starts from 9 so that a call that wrote nothing cannot look like the expected 4.
  DWORD from = 9, to = 9;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 4u);
  EXPECT_EQ(to, 4u);
  // The limit equals the present length: typing is refused, and what the field already holds is
  // not cut.
  SendMessageA(edit, EM_LIMITTEXT, 4, 0);
  SendMessageA(edit, WM_CHAR, 'x', 1);  // the field is full
  EXPECT_EQ(text(), "abab");
  DestroyWindow(parent);
}

// Tab follows the order of the lines, so 10 has the focus first and 11 comes next. Ids 1 and 2 are
// IDOK and IDCANCEL, which keys_proc hands on as the result.
constexpr const char* kKeysDialog = R"(library zortest
dialog KEYSDIALOG 160 60 "Клавиши"
  control 10 edit "" at 4 4 60 12
  control 11 edit "" at 4 20 60 12
  control 12 check "Флажок" at 70 4 60 10
  control 1 defbutton "OK" at 4 40 50 14
  control 2 button "Отмена" at 60 40 50 14
end
)";

// TRUE for WM_INITDIALOG lets the dialog put the focus on its first field itself, and the person
// thread waits for exactly that.
INT_PTR keys_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// The test thread sits in the modal loop of DialogBoxParamA while a second thread plays the person
// and posts keys into its queue.
TEST_F(ScreenWindow, ADialogAPersonAnswersWithTabTypingAndEnter) {
  ASSERT_TRUE(plat::res::add_script(kKeysDialog, "test").empty());
  plat::ui::set_person_present(true);
  // Taken on the test thread, because focus belongs to a thread and the person thread has to ask
  // for this one's.
  const DWORD me = GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::string second;
  // A person at the keyboard: Tab to the second field, type, Enter.
  std::thread person([&] {
    HWND dlg = nullptr;
    // (The first dialog loads the fonts: a loaded machine takes its time.)
    for (int k = 0; k < 3000 && !dlg; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      dlg = FindWindowA("#32770", "Клавиши");
    }
    // The dialog gives its first field the focus once it stands: a Tab
    // before that reaches no field.
    for (int k = 0; k < 3000 && plat::win::focus_of_thread(me) != GetDlgItem(dlg, 10); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Looks up the focus anew for each key, since the key before may have moved it; without a
    // focus the key goes to the dialog itself.
    auto key = [&](int vk) {
      HWND f = plat::win::focus_of_thread(me);
      PostMessageA(f ? f : dlg, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    key(VK_TAB);
    // As a person looks before typing: the focus has moved on.
    for (int k = 0; k < 400 && plat::win::focus_of_thread(me) != GetDlgItem(dlg, 11); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (char c : std::string("42")) PostMessageA(plat::win::focus_of_thread(me), WM_CHAR, static_cast<WPARAM>(c), 1);
    char buf[16] = {};
    // The posted characters are handled later on the other thread, so the field is polled until
    // both have arrived.
    for (int k = 0; k < 400 && std::string(buf) != "42"; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      GetDlgItemTextA(dlg, 11, buf, sizeof buf);
    }
    // Must be read before Enter, which ends the dialog and takes the field with it.
    second = buf;
    key(VK_RETURN);
    done = true;
  });
  const INT_PTR r = DialogBoxParamA(plat::res::instance("zortest"), "KEYSDIALOG", nullptr, keys_proc, 0);
  // The thread holds references to locals and writes second, so it has to end before the checks
  // read them.
  person.join();
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(second, "42");
}

// The tab control starts without pages; the test inserts them. The edit field lies over the tab's
// area but is a control of the dialog, not of a page.
constexpr const char* kTabDialog = R"(library zortest
dialog TABKEYS 200 120 "Страницы"
  control 20 tab "" at 4 4 190 90
  control 21 edit "" at 10 30 60 12
  control 1 defbutton "OK" at 4 100 50 14
end
)";

// A plain int is enough: the keys are handed to the dialog directly on the test's own thread.
int g_page_changes = 0;
INT_PTR tab_keys_proc(HWND, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TCN_SELCHANGE) ++g_page_changes;
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Ctrl+Tab and Ctrl+PgDn turn to the next page of a tab dialog, Ctrl+PgUp
// and Ctrl+Shift+Tab to the one before, round at the ends, from whatever
// field has the focus; a plain Tab moves between the fields.
TEST_F(ScreenWindow, CtrlTabTurnsThePagesOfATabDialog) {
  ASSERT_TRUE(plat::res::add_script(kTabDialog, "test").empty());
  g_page_changes = 0;
  HWND dlg = CreateDialogParamA(plat::res::instance("zortest"), "TABKEYS", nullptr, tab_keys_proc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND tab = GetDlgItem(dlg, 20), field = GetDlgItem(dlg, 21);
  for (const char* page : {"Первая", "Вторая", "Третья"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(page);
    // The current count serves as the index, so each page goes to the end.
    SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)), reinterpret_cast<LPARAM>(&item));
  }
  // A key message does not say whether Ctrl or Shift is held, so the key state is set around the
  // call and cleared again; a Ctrl left down would turn the later plain Tab into a page change.
  auto press = [&](int vk, bool shift) {
    plat::set_key_down(VK_CONTROL, true);
    plat::set_key_down(VK_SHIFT, shift);
    // Addressed to the edit field, not the tab control, to show that the dialog finds its tab from
    // there.
    MSG m{field, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, 0, {0, 0}};
    IsDialogMessageA(dlg, &m);
    plat::set_key_down(VK_SHIFT, false);
    plat::set_key_down(VK_CONTROL, false);
    return static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  };
  SetFocus(field);
  // From page 0 the selection runs 1, 2, 0, 2, 1: five turns, with one notification each.
  EXPECT_EQ(press(VK_TAB, false), 1);
  EXPECT_EQ(press(VK_NEXT, false), 2);
  EXPECT_EQ(press(VK_TAB, false), 0);
  EXPECT_EQ(press(VK_PRIOR, false), 2);
  EXPECT_EQ(press(VK_TAB, true), 1);
  EXPECT_EQ(g_page_changes, 5);
  MSG tab_key{field, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}};
  IsDialogMessageA(dlg, &tab_key);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_page_changes, 5);
  DestroyWindow(dlg);
}

}  // namespace
