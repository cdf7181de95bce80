#include "platform/controls.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "platform/window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kThrow = WM_USER + 2;
std::atomic<DWORD> g_handled_on{0};
std::atomic<int> g_ticks{0};

LRESULT test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kAsk:
      g_handled_on = GetCurrentThreadId();
      return static_cast<LRESULT>(wp * 2);
    case kThrow:
      throw plat::ui::UnansweredPrompt("from the window thread");
    case WM_TIMER:
      if (++g_ticks == 3) {
        KillTimer(hwnd, wp);
        PostQuitMessage(7);
      }
      return 0;
    case WM_DESTROY:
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
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "ZorTestWindow", "Зорва", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Runs the message loop until WM_QUIT; returns its exit code.
  int run_loop() {
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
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
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run_loop(), 0);
  worker.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(g_handled_on.load(), window_thread);
  EXPECT_NE(worker_thread, window_thread);
  EXPECT_FALSE(IsWindow(hwnd_));  // WM_CLOSE destroyed it
}

TEST_F(WindowTest, SameThreadSendIsADirectCallAndExceptionsReachTheSender) {
  g_handled_on = 0;
  EXPECT_EQ(SendMessageA(hwnd_, kAsk, 5, 0), 10);
  EXPECT_EQ(g_handled_on.load(), GetCurrentThreadId());
  std::atomic<bool> caught{false};
  std::thread worker([&] {
    try {
      SendMessageA(hwnd_, kThrow, 0, 0);
    } catch (const plat::ui::UnansweredPrompt&) {
      caught = true;
    }
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  });
  run_loop();
  worker.join();
  EXPECT_TRUE(caught);
}

TEST_F(WindowTest, SendToAWindowWhoseThreadEndedDoesNotHang) {
  HWND other = nullptr;
  std::thread owner([&] {
    other = CreateWindowExA(0, "ZorTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  });
  owner.join();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(SendMessageA(other, kAsk, 1, 0), 0);
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x4), kAsk, 1, 0), 0);  // no such window
}

TEST_F(WindowTest, TimersTickInTheLoopUntilKilled) {
  g_ticks = 0;
  ASSERT_NE(SetTimer(hwnd_, 9, 5, nullptr), 0u);
  EXPECT_EQ(run_loop(), 7);
  EXPECT_EQ(g_ticks.load(), 3);
  EXPECT_FALSE(KillTimer(hwnd_, 9));  // already gone
}

TEST_F(WindowTest, ChildControlsKeepTextStateAndIds) {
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
  EXPECT_EQ(GetWindowTextA(edit, buf, 5), 4);  // bounded, never half a letter
  EXPECT_STREQ(buf, "Фр");
  EXPECT_FALSE(IsWindowVisible(check));
  ShowWindow(check, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(check));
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
  static int sizes = 0, paints = 0;
  sizes = paints = 0;
  SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_SIZE) ++sizes;
    if (m == WM_PAINT) {
      ++paints;
      RECT r;
      EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
      ValidateRect(h, nullptr);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }));
  MoveWindow(hwnd_, 10, 10, 300, 200, TRUE);
  EXPECT_EQ(sizes, 1);
  RECT rc;
  GetClientRect(hwnd_, &rc);
  EXPECT_EQ(rc.right, 300);
  InvalidateRect(hwnd_, nullptr, FALSE);
  run_loop();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE));
}

TEST_F(WindowTest, CommonControlsKeepTheirData) {
  HWND status = CreateWindowExA(0, STATUSCLASSNAME, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  int edges[] = {20, 40, -1};
  SendMessageA(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  plat::ui::reset();
  SendMessageA(status, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("Укажите точку"));
  EXPECT_EQ(plat::status_texts(status)[2], "Укажите точку");
  EXPECT_TRUE(plat::ui::was_shown("Укажите точку"));

  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAME, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  TBBUTTON buttons[3] = {{0, 2001, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                         {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
                         {1, 2101, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0}};
  SendMessageA(tb, TB_ADDBUTTONSA, 3, reinterpret_cast<LPARAM>(buttons));
  SendMessageA(tb, TB_CHECKBUTTON, 2101, TRUE);
  SendMessageA(tb, TB_ENABLEBUTTON, 2001, FALSE);
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 2101, 0));
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONENABLED, 2001, 0));
  EXPECT_EQ(SendMessageA(tb, TB_GETSTATE, 4242, 0), -1);
  auto tbs = plat::toolbar_buttons(tb);
  ASSERT_EQ(tbs.size(), 3u);
  EXPECT_EQ(tbs[2].state, TBSTATE_ENABLED | TBSTATE_CHECKED);

  HWND combo = CreateWindowExA(0, WC_COMBOBOX, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Фреза"));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Сверло"));
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Сверло")), 1);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  char buf[32];
  GetWindowTextA(combo, buf, sizeof buf);
  EXPECT_STREQ(buf, "Сверло");
  SendMessageA(combo, CB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);  // the selection follows its item

  HWND pb = CreateWindowExA(0, PROGRESS_CLASS, "", WS_CHILD, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  SendMessageA(pb, PBM_SETRANGE32, 0, 50);
  SendMessageA(pb, PBM_SETPOS, 80, 0);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 50);

  HWND buddy = CreateWindowExA(0, WC_EDIT, "", WS_CHILD, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  HWND ud = CreateWindowExA(0, UPDOWN_CLASS, "", WS_CHILD | 0x2, 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageA(ud, UDM_SETRANGE, 0, MAKELPARAM(10, 1));  // upper 10, lower 1
  SendMessageA(ud, UDM_SETPOS, 0, MAKELPARAM(12, 0));
  EXPECT_EQ(LOWORD(SendMessageA(ud, UDM_GETPOS, 0, 0)), 10);
  GetWindowTextA(buddy, buf, sizeof buf);
  EXPECT_STREQ(buf, "10");

  HWND tips = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, hwnd_, nullptr, nullptr, nullptr);
  TOOLINFOA ti{};
  ti.hwnd = hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(buddy);
  ti.uFlags = TTF_IDISHWND;
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  ASSERT_EQ(plat::tool_tips(tips).size(), 1u);
  EXPECT_TRUE(plat::tool_tips(tips)[0].callback);
}

}  // namespace
