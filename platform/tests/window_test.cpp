/*
 * Checks a Win32-style window layer with GoogleTest: sends between threads, timers, paint and size
 * messages, and the state kept by standard controls. The fixture creates a window on the test's
 * own thread, and its procedure answers there, either called directly by a send or while run_loop
 * pumps messages. A test with worker threads must run the loop before it joins them, because a
 * worker blocked in SendMessageA ends only once the loop has served it. Such loops end when a
 * posted WM_CLOSE destroys the window and WM_DESTROY posts the quit message. The namespace-level
 * counters outlive a test, so a test that depends on a fresh value resets it.
 */
#include "platform/controls.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "platform/window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kThrow = WM_USER + 2;
std::atomic<DWORD> g_handled_on{0};
// Must be zeroed before a timer test: test_proc quits only when the count equals 3, so a count
// that starts at 3 or more would keep the loop running.
std::atomic<int> g_ticks{0};

LRESULT test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kAsk:
      g_handled_on = GetCurrentThreadId();
      // The reply depends on wp (21 gives 42), so a right answer cannot be confused with the 0 of
      // an unhandled message.
      return static_cast<LRESULT>(wp * 2);
    case kThrow:
      // Leaves the procedure by exception while a sender in another thread is waiting, so the
      // layer has to carry it over to that thread.
      throw plat::ui::UnansweredPrompt("from the window thread");
    case WM_TIMER:
      // For WM_TIMER wp is the timer's id. The exit code 7 differs from the 0 of WM_DESTROY, so
      // the test can tell what ended the loop.
      if (++g_ticks == 3) {
        KillTimer(hwnd, wp);
        PostQuitMessage(7);
      }
      return 0;
    case WM_DESTROY:
      // Reached from a posted WM_CLOSE: DefWindowProcA destroys the window, which brings
      // WM_DESTROY here and ends run_loop with 0.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "ZorTestWindow";
    // Runs before each test and nothing unregisters the class, so the result is not checked;
    // creating the window is the real test.
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "ZorTestWindow", "Зорва", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    // Some tests destroy the window themselves. Destroying comes before the draining below, since
    // it posts a WM_QUIT that would otherwise end the next test's loop at once.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Runs the message loop until WM_QUIT; returns its exit code.
  int run_loop() {
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
    // WM_QUIT carries in wParam the value given to PostQuitMessage.
    return static_cast<int>(m.wParam);
  }
  HWND hwnd_ = nullptr;
};

TEST_F(WindowTest, MessageSentFromWorkerIsHandledOnWindowThreadAndResultReturned) {
  const DWORD window_thread = GetCurrentThreadId();
  DWORD worker_thread = 0;
  LRESULT result = 0;
  std::thread worker([&] {
    worker_thread = GetCurrentThreadId();
    result = SendMessageA(hwnd_, kAsk, 21, 0);  // blocks until the loop below handled it
    // Posted rather than sent, so the worker need not wait for the window to be destroyed.
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_loop(), 0);
  // The join also makes the worker's writes to the plain variables result and worker_thread
  // visible here.
  worker.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(g_handled_on.load(), window_thread);
  EXPECT_NE(worker_thread, window_thread);
  EXPECT_FALSE(IsWindow(hwnd_));  // WM_CLOSE destroyed it
}

TEST_F(WindowTest, SameThreadSendIsADirectCallAndExceptionsReachTheSender) {
  // Clears the id left by an earlier test, which may already equal this thread's.
  g_handled_on = 0;
  // No loop is running yet, so the answer 10 can come only from a direct call of test_proc.
  EXPECT_EQ(SendMessageA(hwnd_, kAsk, 5, 0), 10);
  EXPECT_EQ(g_handled_on.load(), GetCurrentThreadId());
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    try {
      SendMessageA(hwnd_, kThrow, 0, 0);
    } catch (const plat::ui::UnansweredPrompt&) {
      caught = true;
    }
    // Posted after the catch, so the loop below runs on until the exception has reached the
    // worker.
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  });
  run_loop();
  worker.join();
  EXPECT_TRUE(caught);
}

constexpr UINT kEcho = WM_USER + 3;

LRESULT echo_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kEcho) return static_cast<LRESULT>(w + 1);
  return DefWindowProcA(h, m, w, l);
}

// Answers kAsk with twice the echo window's reply: w = 3 is echoed as 4 and returned as 8. The
// window to ask comes in l.
LRESULT relay_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Asks the sender's own window back while the sender waits for this answer.
  if (m == kAsk) return 2 * SendMessageA(reinterpret_cast<HWND>(l), kEcho, w, 0);
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, w, l);
}

// Each worker waits for the main window while that window waits for the worker's own. This works
// only if a thread blocked in SendMessageA still serves sends that arrive for its windows.
TEST_F(WindowTest, NestedSendsBetweenThreadsDoNotDeadlock) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = echo_proc;
  wc.lpszClassName = "ZorEcho";
  RegisterClassA(&wc);
  // Replaces test_proc for this one window, so relay_proc must post the quit message itself or
  // run_loop would not return.
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(relay_proc));
  constexpr int kWorkers = 4, kRounds = 200;
  std::atomic<int> wrong{0}, finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([&] {
      // Created inside the worker so that this thread owns it and has to answer kEcho. The right
      // answers, 2 * (i + 1), start at 2, so a failed send returning 0 counts as wrong.
      HWND mine = CreateWindowExA(0, "ZorEcho", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      for (int i = 0; i < kRounds; ++i)
        if (SendMessageA(hwnd_, kAsk, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(mine)) != 2 * (i + 1)) ++wrong;
      DestroyWindow(mine);
      // The atomic increment lets exactly one worker, the last, see the full count. Closing
      // earlier would destroy the window while others still send to it.
      if (++finished == kWorkers) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    });
  }
  run_loop();
  for (auto& w : workers) w.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(finished.load(), kWorkers);
}

TEST_F(WindowTest, SendToAWindowWhoseThreadEndedDoesNotHang) {
  HWND other = nullptr;
  std::thread owner([&] {
    other = CreateWindowExA(0, "ZorTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  });
  owner.join();
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(IsWindow(other));  // its windows went with the thread
  // test_proc would have answered 2, so 0 shows that the message reached no procedure.
  EXPECT_EQ(SendMessageA(other, kAsk, 1, 0), 0);
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x4), kAsk, 1, 0), 0);  // no such window
}

TEST_F(WindowTest, TimersTickInTheLoopUntilKilled) {
  g_ticks = 0;
  // Timer 9 with a period of 5 ms; test_proc kills it by the id it receives in wp.
  ASSERT_NE(SetTimer(hwnd_, 9, 5, nullptr), 0u);
  EXPECT_EQ(run_loop(), 7);
  EXPECT_EQ(g_ticks.load(), 3);
  EXPECT_FALSE(KillTimer(hwnd_, 9));  // already gone
}

TEST_F(WindowTest, ChildControlsKeepTextStateAndIds) {
  // For a child window the menu argument carries the control id, which GetDlgCtrlID returns.
  HWND edit = CreateWindowExA(0, WC_EDIT, "1.5", WS_CHILD | WS_VISIBLE, 0, 0, 50, 12, hwnd_, reinterpret_cast<HMENU>(3387), nullptr, nullptr);
  HWND check = CreateWindowExA(0, WC_BUTTON, "Флаг", WS_CHILD | BS_AUTOCHECKBOX, 0, 20, 50, 12, hwnd_, reinterpret_cast<HMENU>(3386), nullptr, nullptr);
  ASSERT_TRUE(edit && check);
  EXPECT_EQ(GetParent(edit), hwnd_);
  EXPECT_EQ(GetDlgCtrlID(check), 3386);
  char buf[32];
  EXPECT_EQ(GetWindowTextA(edit, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "1.5");
  SetWindowTextA(edit, "Фреза");
  EXPECT_EQ(GetWindowTextLengthA(edit), 10);  // bytes of UTF-8
  // A size of 5 leaves four bytes beside the terminator, which is two Cyrillic letters of two
  // bytes each.
  EXPECT_EQ(GetWindowTextA(edit, buf, 5), 4);  // bounded, never half a letter
  EXPECT_STREQ(buf, "Фр");
  EXPECT_FALSE(IsWindowVisible(check));
  ShowWindow(check, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(check));
  // EnableWindow returns whether the window was disabled before, hence FALSE here.
  EXPECT_FALSE(EnableWindow(check, FALSE));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(check));
  EXPECT_TRUE(GetWindowLongA(check, GWL_STYLE) & WS_DISABLED);
  SendMessageA(check, BM_CLICK, 0, 0);  // a disabled box does not toggle
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), 0);
  EnableWindow(check, TRUE);
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), 1);
  DestroyWindow(hwnd_);
  EXPECT_FALSE(IsWindow(edit));  // children go with their parent
}

TEST_F(WindowTest, MoveSendsSizeAndInvalidatedWindowGetsPaint) {
  // Static because a lambda that becomes a plain function pointer cannot capture locals. They are
  // reset on the next line since they keep their values if the test is repeated in one process.
  static int sizes = 0, paints = 0;
  sizes = paints = 0;
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SIZE) ++sizes;
    if (m == WM_PAINT) {
      ++paints;
      RECT r;
      EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
      // Clears the update region; while it stays, the window still counts as needing paint and the
      // last check of this test would fail.
      ValidateRect(h, nullptr);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }));
  MoveWindow(hwnd_, 10, 10, 300, 200, TRUE);
  EXPECT_EQ(sizes, 1);
  WINDOWPLACEMENT wp{};
  ASSERT_TRUE(GetWindowPlacement(hwnd_, &wp));
  // Left edge 10 plus width 300.
  EXPECT_EQ(wp.rcNormalPosition.right, 310);
  wp.rcNormalPosition = RECT{20, 20, 420, 320};
  wp.showCmd = SW_SHOWNORMAL;
  SetWindowPlacement(hwnd_, &wp);
  EXPECT_EQ(sizes, 2);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // The rectangle from 20 to 420 is 400 wide, and the client area is expected to have the same
  // width, with nothing taken off for a frame.
  EXPECT_EQ(rc.right, 400);
  InvalidateRect(hwnd_, nullptr, FALSE);
  run_loop();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE));
}

TEST_F(WindowTest, CommonControlsKeepTheirData) {
  HWND status = CreateStatusWindowA(0x54000103, "Готово", hwnd_, 2);
  EXPECT_EQ(plat::status_texts(status).at(0), "Готово");
  // Right edges of the three parts; -1 extends the last one to the window's border.
  int edges[] = {20, 40, -1};
  SendMessageA(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  plat::ui::reset();
  SendMessageA(status, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("Укажите точку"));
  EXPECT_EQ(plat::status_texts(status)[2], "Укажите точку");
  EXPECT_TRUE(plat::ui::was_shown("Укажите точку"));

  InitCommonControls();
  // Each entry starts with image index, command id, state and style. The messages below address
  // buttons by command id, while toolbar_buttons is indexed by position, separator included.
  TBBUTTON buttons[3] = {{0, 2001, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                         {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
                         {1, 2101, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0}};
  HWND tb = CreateToolbarEx(hwnd_, 0x56000341, 5, 28, nullptr, 111, buttons, 3, 0, 0, 16, 16, sizeof(TBBUTTON));
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(GetDlgCtrlID(tb), 5);
  EXPECT_EQ(plat::toolbar_bitmap(tb).id, 111u);
  EXPECT_EQ(plat::toolbar_bitmap(tb).width, 16);
  SendMessageA(tb, TB_CHECKBUTTON, 2101, TRUE);
  SendMessageA(tb, TB_ENABLEBUTTON, 2001, FALSE);
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 2101, 0));
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONENABLED, 2001, 0));
  // No button has the id 4242, and -1 cannot be mistaken for a set of state bits.
  EXPECT_EQ(SendMessageA(tb, TB_GETSTATE, 4242, 0), -1);
  auto tbs = plat::toolbar_buttons(tb);
  ASSERT_EQ(tbs.size(), 3u);
  EXPECT_EQ(tbs[2].state, TBSTATE_ENABLED | TBSTATE_CHECKED);

  HWND combo = CreateWindowExA(0, WC_COMBOBOX, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Фреза"));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Сверло"));
  // A start index of -1 searches from the first item; the result is a zero-based position.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Сверло")), 1);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  char buf[32];
  GetWindowTextA(combo, buf, sizeof buf);
  EXPECT_STREQ(buf, "Сверло");
  // Item 1 is selected, so deleting item 0 moves the selection to index 0.
  SendMessageA(combo, CB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);  // the selection follows its item

  HWND pb = CreateWindowExA(0, PROGRESS_CLASS, "", WS_CHILD, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  SendMessageA(pb, PBM_SETRANGE32, 0, 50);
  // Past the upper end of 50, so the position is held at 50.
  SendMessageA(pb, PBM_SETPOS, 80, 0);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 50);

  HWND buddy = CreateWindowExA(0, WC_EDIT, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  HWND ud = CreateWindowExA(0, UPDOWN_CLASS, "", WS_CHILD | 0x2, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageA(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 1));  // upper 10, lower 1
  // 12 lies above the upper limit, so both the position and the buddy's text become 10.
  SendMessageA(ud, UDM_SETPOS, 0, MAKELPARAM(12, 0));
  // The low word holds the position; the high word of this reply is an error flag.
  EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 10);
  GetWindowTextA(buddy, buf, sizeof buf);
  EXPECT_STREQ(buf, "10");

  HWND lv = CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(4), nullptr, nullptr);
  LVITEMA row{};
  row.mask = LVIF_TEXT | LVIF_PARAM;
  row.pszText = const_cast<char*>("Траектория 1");
  row.lParam = 77;
  EXPECT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)), 0);
  // Reuses the row structure for another cell: item 0 stays, and only the column and the text
  // change.
  row.iSubItem = 2;
  row.pszText = const_cast<char*>("Фреза");
  SendMessageA(lv, LVM_SETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&row));
  char cell[32];
  LVITEMA get{};
  get.iSubItem = 2;
  get.pszText = cell;
  get.cchTextMax = sizeof cell;
  EXPECT_EQ(SendMessageA(lv, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&get)), 10);
  EXPECT_STREQ(cell, "Фреза");
  ASSERT_EQ(plat::list_view_rows(lv).size(), 1u);
  EXPECT_EQ(plat::list_view_rows(lv)[0].param, 77);
  EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);

  HWND tips = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  TOOLINFOA ti{};
  ti.hwnd = hwnd_;
  // With TTF_IDISHWND the tool id is itself a window handle, here the edit control's.
  ti.uId = reinterpret_cast<UINT_PTR>(buddy);
  ti.uFlags = TTF_IDISHWND;
  // This marker stands in place of a text and means that the owner is asked for it when needed,
  // which the callback flag below must show.
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  ASSERT_EQ(plat::tool_tips(tips).size(), 1u);
  EXPECT_TRUE(plat::tool_tips(tips)[0].callback);
}

}  // namespace
