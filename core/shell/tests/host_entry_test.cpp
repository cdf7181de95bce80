/*
 * Runs the host's window procedure, start-up and commands on real window messages and checks what
 * they leave in menus, bars and status texts. Most tests set mode, mask or path, call open() to
 * create the main window and then post commands. The handlers registered with ZorRegisterEntry run
 * on command threads while pump_until keeps the window thread's messages moving, and atomics carry
 * their results back. TearDown closes the window and waits for running commands before it resets
 * the shared state.
 */
#include "shell/host_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/menu.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "platform/window.h"
#include "shell/command_handlers.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "base/error_window.h"
#include "utils/param_store.h"
#include "shell/main_menu.h"
#include "../src/neighbour_services.h"
#include "../src/recent_files.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "shell/status_bar.h"
#include "shell/toolbar.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/obj3d.h"
#include "model/undo.h"

namespace {

using namespace std::chrono_literals;

// Both window classes end in ZorMP; its first argument tells them apart, 1 for the main window and
// 0 for the graphic window.
LRESULT main_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return ZorMP(1, h, m, w, l); }
LRESULT graphic_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return ZorMP(0, h, m, w, l); }

// Runs the window thread's loop until pred holds or the time is up.
template <class Pred>
bool pump_until(Pred pred, std::chrono::milliseconds limit = 3000ms) {
  // The steady clock keeps the limit right even if the system time is changed during a test.
  auto end = std::chrono::steady_clock::now() + limit;
  MSG m{};
  while (std::chrono::steady_clock::now() < end) {
    // The queue is emptied before pred is asked, so pred sees the effect of the messages already
    // posted.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message is taken out and dropped; otherwise the closing of one test's window could
      // end a later loop.
      if (m.message == WM_QUIT) continue;
      DispatchMessageA(&m);
    }
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  // One last look catches a condition that came true during the final sleep. With a pred that
  // returns false the function just pumps for the whole limit, which the tests use as a pause.
  return pred();
}

// Collects the ids depth first, each entry before its submenu. Entries with id 0 are left out, but
// their submenus are still searched.
std::vector<int> menu_ids(const std::vector<plat::MenuEntry>& items) {
  std::vector<int> ids;
  for (const auto& e : items) {
    if (e.id) ids.push_back(e.id);
    auto sub = menu_ids(e.items);
    ids.insert(ids.end(), sub.begin(), sub.end());
  }
  return ids;
}

bool menu_has(HMENU menu, int id) {
  auto ids = menu_ids(plat::menu_items(menu));
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// 99 is a status that no test expects, so a handler that never ran cannot pass for one that did.
std::atomic<int> g_status{99};
std::atomic<int> g_point_x{0};
std::atomic<bool> g_waiting{false};

// Stands in for a command that asks for one point. g_status is written after g_waiting has fallen,
// so tests wait for running_commands() to reach 0 before they read it.
int waiting_points(int) {
  int x = 0, y = 0, s = 0;
  g_waiting = true;
  PointWait(&x, &y, &s);
  g_waiting = false;
  g_point_x = x;
  g_status = s;
  return 0;
}

// Gives each test a fresh shell. The window is not created in SetUp, because start-up reads the
// mode, mask and path, which a test may want to set first.
class HostEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    // Each case starts from empty settings and no recent files, whatever
    // the cases run before it in this process stored.
    plat::registry::use_file({});
    zor::shell::clear_recent_files();
    zor::shell::reset_state();
    zor::shell::reset_command_table();
    SetModuleMask(255);
    // The window classes stay registered for the whole process, and registering the same name
    // twice fails, so this is done once.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = main_proc;
      wc.lpszClassName = "Zorva-3D";
      RegisterClassA(&wc);
      wc.lpfnWndProc = graphic_proc;
      wc.lpszClassName = GetClassNameGW();
      RegisterClassA(&wc);
      registered = true;
    }
    g_status = 99;
    g_waiting = false;
  }
  // The order matters: the window goes first, then the loop runs until the commands have ended,
  // and only then is the state they use reset. A test may have closed the window itself, hence the
  // IsWindow check.
  void TearDown() override {
    if (main_ && IsWindow(main_)) DestroyWindow(main_);
    pump_until([] { return zor::shell::running_commands() == 0; });
    EndAllProc();
    zor::shell::reset_state();
    SetModuleMask(255);
  }
  void open(int width = 1024, int height = 768) {
    main_ = CreateWindowExA(0, "Zorva-3D", "Зорва", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    // This gives the window its first size, which sets off the start-up command.
    MoveWindow(main_, 0, 0, width, height, TRUE);
    // The start-up command of the first size runs first.
    pump_until([] { return false; }, 20ms);
    // The pause before this lets the start-up command begin. Without it the count could still be 0
    // and the wait would end at once.
    pump_until([] { return zor::shell::running_commands() == 0; });
  }
  HWND main_ = nullptr;
};

TEST(HostPaths, ExePathFromTheHostsCommandLine) {
  const struct {
    const char* line;
    const char* path;
  } cases[] = {
      {"\"C:\\Program Files\\Zorva 7\\zor.exe\" -x model.zor", "C:\\Program Files\\Zorva 7\\zor.exe"},
      {"\"/opt/zor va/bin/zor\" --headless --script a b.zui", "/opt/zor va/bin/zor"},
      {"/opt/zorva/bin/zor --headless", "/opt/zorva/bin/zor"},
      {"\"/opt/zorva/zor\"", "/opt/zorva/zor"},
      {"zor", "zor"},
      {"", ""},
  };
  // A quoted path runs to its closing quote and may hold spaces; an unquoted one ends at the first
  // space. An empty line gives an empty path.
  for (const auto& c : cases) {
    ZorSetExePath(c.line);
    EXPECT_STREQ(ZorGetExePath(), c.path) << c.line;
  }
  ZorSetExePath("\"/opt/zor va/bin/zor\" x");
  char ini[zor::shell::kPathSize];
  ZorGetIniPath(ini);
  // The program's name is replaced by zorparam.ini and the folder is kept, including the space in
  // it.
  EXPECT_STREQ(ini, "/opt/zor va/bin/zorparam.ini");
  // A path longer than the buffer is cut, never overrun.
  std::string long_line(1000, 'a');
  ZorSetExePath(long_line.c_str());
  // One byte of the buffer goes to the closing zero, so of the 1000 characters kPathSize - 1
  // remain.
  EXPECT_EQ(std::string(ZorGetExePath()).size(), static_cast<size_t>(zor::shell::kPathSize - 1));
}

TEST(HostPaths, CommandLineAndModelPath) {
  // The result counts the closing zero: seven characters and one more make 8.
  EXPECT_EQ(ZorSetCmdLinePath("abc def"), 8);
  EXPECT_STREQ(ZorGetCmdLinePath(), "abc def");
  zor::shell::reset_state();
  // The blanks at the end are cut from the stored path.
  ZorSetPath("/tmp/part.zor  ");
  EXPECT_STREQ(ZorGetPath(), "/tmp/part.zor");
  EXPECT_EQ(IsMode2D(), 0);
  ZorSetPath("");
  EXPECT_EQ(std::filesystem::path(ZorGetPath()).filename(), "UNTITLED");
  EXPECT_TRUE(std::filesystem::path(ZorGetPath()).is_absolute());
  // The ending is recognised whatever its case, but the name keeps the spelling it was given.
  ZorSetPath("plate.Det");
  EXPECT_EQ(IsMode2D(), 2);
  EXPECT_EQ(std::filesystem::path(ZorGetPath()).filename(), "plate.Det");
  zor::shell::reset_state();
  EXPECT_EQ(ZorMaskSet(0x00FF), 0xFF00);
  int a = 0;
  EXPECT_EQ(ZorGetMaxVal(1, 2, 3, 3), 1);
  EXPECT_EQ(ZorGetMinVal(1, 2, 3, a), 0);
}

TEST_F(HostEntry, StartUpBuildsTheWindowsInOrder) {
  open();
  HWND gw = GethWndGW();
  ASSERT_NE(gw, nullptr);
  EXPECT_EQ(GethWnd(), main_);
  EXPECT_EQ(GetParent(gw), main_);
  EXPECT_EQ(GetDlgCtrlID(gw), 1);
  // Masking first lets the window have further style bits without failing the test.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(gw, GWL_STYLE)) & 0x56000000u, 0x56000000u);
  EXPECT_TRUE(zor::shell::command_table_sorted());

  // Toolbar of the 3D mode: 28 buttons among 37 entries.
  HWND tb = GetToolbarWnd();
  ASSERT_NE(tb, nullptr);
  auto buttons = plat::toolbar_buttons(tb);
  EXPECT_EQ(buttons.size(), 37u);
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 2101, 0));  // view 0
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONENABLED, 40236, 0));  // Undo disabled
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 40591, 0));  // wireframe display

  // Status bar with its panes.
  HWND sb = GetStatusBarWnd();
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(GetDlgCtrlID(sb), 2);
  auto texts = plat::status_texts(sb);
  // Stops the test here if there are too few panes, since texts[7] is read below.
  ASSERT_GE(texts.size(), 8u);
  EXPECT_EQ(texts[0], "X:");
  EXPECT_EQ(texts[7], "Полигоны: 4");

  // The menu of the 3D mode without the hidden test items.
  HMENU menu = GetMainMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenu(main_), menu);
  EXPECT_TRUE(menu_has(menu, 2306));
  EXPECT_FALSE(menu_has(menu, 2314));
  EXPECT_FALSE(menu_has(menu, 40518));

  // Layout: the graphic window fills the client area between toolbar and status bar.
  int x = 0, y = 0, w = 0, h = 0;
  GetGWRect(&x, &y, &w, &h);
  EXPECT_EQ(x, 1);
  EXPECT_GT(y, 1);
  RECT client{};
  GetClientRect(main_, &client);
  // The window starts at x = 1 and is 2 narrower than the client area, which leaves a margin of
  // one pixel on each side.
  EXPECT_EQ(w, client.right - 2);
  // It must be strictly less, because the status bar takes its share below the graphic window.
  EXPECT_LT(h, client.bottom - y);
}

TEST_F(HostEntry, ToolbarTipsAndButtonsOfARunningCommand) {
  open();
  // A toolbar asks its parent for a tip through WM_NOTIFY. The test sends that request itself and
  // reads the answer from lpszText.
  NMTTDISPINFOA info{};
  info.hdr.code = TTN_NEEDTEXTA;
  info.hdr.idFrom = 40310;
  info.hdr.hwndFrom = GetToolbarWnd();
  SendMessageA(main_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(info.lpszText, zor::shell::toolbar_tip_line(3).c_str());
  EXPECT_FALSE(zor::shell::toolbar_tip_line(3).empty());
  // A line number without a tip gives an empty text.
  EXPECT_TRUE(zor::shell::toolbar_tip_line(40).empty());

  // While an ordinary command runs, the file and NC commands are greyed,
  // and its own button is checked.
  ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(&waiting_points));
  zor::shell::set_mode(1);
  HWND tb = GetToolbarWnd();
  // The command is posted, not sent, so it is started from the pumped loop as it would be by a
  // user's click.
  PostMessageA(main_, WM_COMMAND, 40016, 0);  // hot key 16: transparent
  ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONCHECKED, 40016, 0));
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONENABLED, 40310, 0));  // a transparent command greys nothing
  // The right click ends the point input with status 0, waiting_points returns, and the command is
  // over.
  SendMessageA(GethWndGW(), WM_RBUTTONDOWN, 0, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONCHECKED, 40016, 0));

  PostMessageA(main_, WM_COMMAND, 40297, 0);  // hot key 20: an ordinary command
  ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
  // Unlike the transparent command above, this one greys the button while it runs, and the menu
  // item with it.
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONENABLED, 40310, 0));
  EXPECT_FALSE(SendMessageA(tb, TB_ISBUTTONENABLED, 2202, 0));
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONENABLED, 2001, 0));  // kept in the 2D drafting mode
  EXPECT_TRUE(GetMenuState(GetMainMenu(), 40310, MF_BYCOMMAND) & MF_GRAYED);
  SendMessageA(GethWndGW(), WM_RBUTTONDOWN, 0, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  EXPECT_TRUE(SendMessageA(tb, TB_ISBUTTONENABLED, 40310, 0));
  EXPECT_FALSE(GetMenuState(GetMainMenu(), 40310, MF_BYCOMMAND) & MF_GRAYED);
  // The entry is withdrawn so that no later test runs this handler.
  ZorRegisterEntry("M_hot_2D", nullptr);
}

// Floods the status pane from a command thread; the last text carries the number 1999.
int many_messages(int) {
  for (int i = 0; i < 2000; ++i) zor_message(353, i);
  return 0;
}

TEST_F(HostEntry, StatusTextsOfCommandThreadsReachTheStatusWindow) {
  ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(&many_messages));
  // The mode is set before open(), so the window starts with the menu and toolbar that belong to
  // it.
  zor::shell::set_mode(2);
  open();
  PostMessageA(main_, WM_COMMAND, 40071, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  pump_until([] { return false; }, 20ms);
  // The end of the command cleared the message pane; the owner-drawn
  // pane points at the text shown.
  auto shown = [] {
    // For an owner-drawn pane SB_GETTEXTA returns the value the pane was set with, here the
    // address of the text, so no buffer is passed.
    return std::string(reinterpret_cast<const char*>(SendMessageA(GetStatusBarWnd(), SB_GETTEXTA, 8, 0)));
  };
  EXPECT_EQ(zor::shell::status_pane_text(8), "");
  _SB_Message(nullptr);  // the last progress text comes back
  EXPECT_EQ(zor::shell::status_pane_text(8), "Полигоны: 1999");
  EXPECT_EQ(shown(), "Полигоны: 1999");
  ZorRegisterEntry("M2D_Points", nullptr);
}

TEST_F(HostEntry, HiddenBarsCountNothingInTheLayout) {
  open(800, 600);
  ShowWindow(GetToolbarWnd(), SW_HIDE);
  ShowWindow(GetStatusBarWnd(), SW_HIDE);
  // Placing the window again after the bars are hidden makes the layout be worked out without
  // them.
  MoveWindow(main_, 0, 0, 800, 600, TRUE);
  int x = 0, y = 0, w = 0, h = 0;
  GetGWRect(&x, &y, &w, &h);
  int cw = 0, ch = 0;
  GetMainClientSize(&cw, &ch);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(w, cw - 2);
  // With both bars gone only the one-pixel margins remain, so height and width are each 2 less
  // than the client area.
  EXPECT_EQ(h, ch - 2);
  GetGWSize(&w, &h);
  EXPECT_EQ(h, ch - 2);
}

TEST_F(HostEntry, ModuleMaskZeroLeavesNoCommandInTheMenu) {
  // The mask has to be set before open(), because the menu is pruned while the window is being
  // created.
  SetModuleMask(0);
  open();
  // Only the placeholder of the empty recent-files list, no command, is left.
  auto ids = menu_ids(plat::menu_items(GetMainMenu()));
  for (int id : ids) EXPECT_EQ(zor::shell::find_command(static_cast<unsigned>(id)), nullptr) << id;
}

TEST_F(HostEntry, ModuleMaskPrunesTheMenuByModule) {
  // The mask is a set of bits: 2 & 4 is 0, so the item of module 4 disappears, while 2306 and 2101
  // stay.
  SetModuleMask(2);
  open();
  HMENU menu = GetMainMenu();
  EXPECT_TRUE(menu_has(menu, 2306));
  EXPECT_FALSE(menu_has(menu, 40021));  // 3D toolpaths: module 4
  EXPECT_FALSE(menu_has(menu, 40017));  // toolpath store: any machining
  EXPECT_TRUE(menu_has(menu, 2101));
}

TEST_F(HostEntry, FirstSizeOpensTheNamedModelOnce) {
  // A model file of one point, in the old form (no header sections).
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zor_startup_model.dsw";
  {
    // The stream closes at the end of this block, so the whole file is written before start-up
    // reads it.
    std::ofstream out(file);
    out << "Startup\n0\n0 10 0 10\n0 10 0 10\n0 10 0 10\n0 10 0 10\n1 0 0.01\n5 5 16\n0\n1\n";
    out << "1 0 1\n1 0 0\n0 0 0 0 0 0\n1 2 3\n";
  }
  auto points = [] {
    int n = 0;
    // type is a set of bits, so the point bit is tested rather than compared for equality.
    for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e)) n += (e->type & kTypePoint) ? 1 : 0;
    return n;
  };
  // Whatever the cases run before left in the model is not this run's.
  ClearModel();
  ZorSetPath(file.string().c_str());
  open();
  // Both conditions are needed: the count of commands is also 0 before the load has begun.
  ASSERT_TRUE(pump_until([&] { return zor::shell::running_commands() == 0 && points() > 0; }));
  plat::ui::reset();
  // A second size must not load the model again. The pause after it gives a wrongly started load
  // time to show itself.
  MoveWindow(main_, 0, 0, 800, 600, TRUE);
  pump_until([] { return false; }, 50ms);
  EXPECT_EQ(points(), 1);
  EXPECT_FALSE(last_error_shown());
  std::filesystem::remove(file);
}

TEST_F(HostEntry, AMissingNamedModelIsReportedWithItsPath) {
  const std::string path = (std::filesystem::temp_directory_path() / "zor_no_such_model.dsw").string();
  // A file left by an earlier run would make the load succeed, so it is removed first.
  std::filesystem::remove(path);
  ZorSetPath(path.c_str());
  open();
  ASSERT_TRUE(pump_until([] { return last_error_shown().has_value(); }));
  const auto shown = last_error_shown();
  EXPECT_NE(shown->title.find("110"), std::string::npos) << shown->title;
  EXPECT_NE(shown->text.find(path), std::string::npos) << shown->text;
  // The failed load must not create the file it was looking for.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HostEntry, EmptyModelPathOpensNothing) {
  open();
  // Nothing can be awaited here, so the test pumps for a while and then checks that neither a
  // command nor an error has appeared.
  pump_until([] { return false; }, 50ms);
  EXPECT_EQ(zor::shell::running_commands(), 0);
  EXPECT_FALSE(last_error_shown());
}

TEST_F(HostEntry, ClicksAndKeysReachTheWaitingCommand) {
  ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(&waiting_points));
  zor::shell::set_mode(2);
  open();
  HWND gw = GethWndGW();
  // Each row is one way to end a point input: left click and Enter give 1, right click 0, Esc -1,
  // and Undo -5. Clicks go to the graphic window, keys and commands to the main one.
  struct {
    UINT msg;
    WPARAM wp;
    bool to_main;
    int status;
  } cases[] = {
      {WM_LBUTTONDOWN, 0, false, 1}, {WM_RBUTTONDOWN, 0, false, 0}, {WM_CHAR, 27, true, -1}, {WM_CHAR, 13, true, 1},
      {WM_COMMAND, 40236, true, -5},
  };
  for (const auto& c : cases) {
    // Every row starts the command anew, since one input ends it.
    PostMessageA(main_, WM_COMMAND, 40071, 0);
    ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
    SendMessageA(c.to_main ? main_ : gw, c.msg, c.wp, MAKELPARAM(30, 40));
    ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
    EXPECT_EQ(g_status, c.status) << c.msg << " " << c.wp;
  }
  // Each run overwrites this value, so the 30 comes from the last row: PointWait hands over a
  // position even when Undo ends the wait.
  EXPECT_EQ(g_point_x, 30);
  // Shift with the left button drives the view and gives no input.
  PostMessageA(main_, WM_COMMAND, 40071, 0);
  ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
  SendMessageA(gw, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(1, 1));
  pump_until([] { return false; }, 30ms);
  // The command must still be waiting; the right click below then ends it.
  EXPECT_TRUE(g_waiting);
  SendMessageA(gw, WM_RBUTTONDOWN, 0, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  ZorRegisterEntry("M2D_Points", nullptr);
}

// The message call returns without waiting, so the command goes on to its point input while the
// error window is still open.
int error_then_wait(int sub) {
  zor_error_message_nowait(201);
  return waiting_points(sub);
}

TEST_F(HostEntry, ModelessErrorWindowClosesWhenInputIsGiven) {
  ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(&error_then_wait));
  zor::shell::set_mode(2);
  open();
  PostMessageA(main_, WM_COMMAND, 40071, 0);
  // Waits for both the input and the window, as they come from the command thread and the window
  // thread.
  ASSERT_TRUE(pump_until([] { return g_waiting.load() && zor::shell::error_window_handle(); }));
  HWND err = zor::shell::error_window_handle();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(plat::dialog_template_name(err), "ERRMES");
  char caption[64];
  GetWindowTextA(err, caption, sizeof caption);
  EXPECT_STREQ(caption, "Ошибка 201");
  char text[128];
  GetDlgItemTextA(err, 3188, text, sizeof text);
  // The text of error 201 is message 20201, that is 20000 + 201.
  EXPECT_STREQ(text, plat::get_message(20201).c_str());
  SendMessageA(GethWndGW(), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
  // The click ends the command and also closes the window, without anyone pressing a button in it.
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0 && !zor::shell::error_window_handle(); }));
  EXPECT_FALSE(IsWindow(err));
  EXPECT_EQ(g_status, 1);
  ZorRegisterEntry("M2D_Points", nullptr);
}

TEST_F(HostEntry, UndoWithoutACommandStartsTheUndoCommand) {
  open();
  static std::atomic<int> hot{0};
  // The plus sign turns the lambda into a plain function pointer, which is what can be cast to
  // void*. That works only without captures, so the variable is static.
  ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(+[](int code) { return hot = code; }));
  zor::shell::set_mode(2);
  // The same id ends a waiting input with -5; with no command running it starts the hot command
  // with code 21.
  SendMessageA(main_, WM_COMMAND, 40236, 0);
  ASSERT_TRUE(pump_until([] { return hot == 21; }));
  ZorRegisterEntry("M_hot_2D", nullptr);
}

// A plain right click opens the pop-up when no command runs, as on any
// desktop; while a command waits for input it stays the end of that input.
TEST_F(HostEntry, APlainRightClickOpensThePopupWhenNoCommandWaits) {
  open();
  static std::atomic<int> chosen{0};
  // The variable is static and keeps its value if the test is repeated in one process, so it is
  // cleared by hand.
  chosen = 0;
  ZorRegisterEntry("PopupEntityEnquiry_2D", reinterpret_cast<void*>(+[](int, int, int* message, int*) {
    *message = 903;
    return 1;
  }));
  ZorRegisterEntry("PopupEntityCommand_2D", reinterpret_cast<void*>(+[](int n) { return chosen = n; }));
  ZorRegisterEntry("M2D_Points", reinterpret_cast<void*>(&waiting_points));
  zor::shell::set_mode(2);
  // The menu's answer is queued before the click, because the pop-up asks for it while
  // SendMessageA is still running.
  plat::ui::push_menu(40333);
  SendMessageA(GethWndGW(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  ASSERT_TRUE(pump_until([] { return chosen != 0 && zor::shell::running_commands() == 0; }));
  // The handler gets the item's place in the pop-up, counted from 1: 40333 gives 2, and 40334
  // gives 3 in the Shift test.
  EXPECT_EQ(chosen, 2);
  PostMessageA(main_, WM_COMMAND, 40071, 0);
  ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
  // No menu answer is queued this time: the click must end the input with status 0 and open
  // nothing.
  SendMessageA(GethWndGW(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  EXPECT_EQ(g_status, 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_TRUE(plat::ui::errors().empty());
  ZorRegisterEntry("PopupEntityEnquiry_2D", nullptr);
  ZorRegisterEntry("PopupEntityCommand_2D", nullptr);
  ZorRegisterEntry("M2D_Points", nullptr);
}

// The undo and redo items and buttons follow the 3D journal, also when a
// view command (the transparent deletion, undo, redo) changed it.
TEST_F(HostEntry, UndoAndRedoAreEnabledExactlyWhenThereIsSomethingToUndoOrRedo) {
  open();
  HWND tb = GetToolbarWnd();
  // True only if the toolbar button and the menu item agree that the command is available, so a
  // false result needs just one of them off.
  auto enabled = [tb](unsigned id) {
    return SendMessageA(tb, TB_ISBUTTONENABLED, id, 0) != 0 && !(GetMenuState(GetMainMenu(), id, MF_BYCOMMAND) & MF_GRAYED);
  };
  EXPECT_FALSE(enabled(40236));
  EXPECT_FALSE(enabled(40590));
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_Commit(line);
  // The deletion is called directly, without a command, and must still enter the journal and
  // switch the buttons.
  ASSERT_EQ(DeleteEntity3D(line), 1);
  EXPECT_TRUE(enabled(40236));
  EXPECT_FALSE(enabled(40590));
  PostMessageA(main_, WM_COMMAND, 40236, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  pump_until([] { return false; }, 20ms);
  // The only journal step has been undone, so nothing is left to undo and the same step can now be
  // redone.
  EXPECT_FALSE(enabled(40236));
  EXPECT_TRUE(enabled(40590));
  PostMessageA(main_, WM_COMMAND, 40590, 0);
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  pump_until([] { return false; }, 20ms);
  EXPECT_TRUE(enabled(40236));
  EXPECT_FALSE(enabled(40590));
  // Empties the journal and brings the buttons into line, so that the deleted line does not carry
  // over to other tests.
  Undo_Clear();
  Undo_UpdateButtons();
}

TEST_F(HostEntry, PopupMenuOnShiftRightClick) {
  open();
  static std::atomic<int> chosen{0};
  ZorRegisterEntry("PopupEntityEnquiry_2D", reinterpret_cast<void*>(+[](int, int, int* message, int* flags) {
    *message = 902;
    flags[1] = 2;  // "Сведения об объекте" greyed
    return 1;
  }));
  ZorRegisterEntry("PopupEntityCommand_2D", reinterpret_cast<void*>(+[](int n) { return chosen = n; }));
  zor::shell::set_mode(2);
  // Shift is set in the key state as well as in the message, so both sources tell the window the
  // same.
  plat::set_key_down(VK_SHIFT, true);
  plat::ui::push_menu(40334);  // third item: "Свойства..."
  SendMessageA(GethWndGW(), WM_RBUTTONDOWN, MK_SHIFT, MAKELPARAM(5, 5));
  // SendMessageA returns only when the click has been handled, so the key can be released here and
  // does not stay down for later tests.
  plat::set_key_down(VK_SHIFT, false);
  ASSERT_TRUE(pump_until([] { return chosen != 0 && zor::shell::running_commands() == 0; }));
  EXPECT_EQ(chosen, 3);
  auto menu = plat::ui::last_shown(plat::ui::ShownKind::Menu);
  ASSERT_TRUE(menu);
  EXPECT_NE(menu->text.find("Свойства"), std::string::npos);
  ZorRegisterEntry("PopupEntityEnquiry_2D", nullptr);
  ZorRegisterEntry("PopupEntityCommand_2D", nullptr);
}

TEST_F(HostEntry, HiddenTestItemsComeBackOnRequest) {
  open();
  HMENU menu = GetMainMenu();
  // The items are put back into the menu already in use, so the handle taken above stays good.
  ShowHiddenMenuItems(1);
  EXPECT_TRUE(menu_has(menu, 2314));
  EXPECT_TRUE(menu_has(menu, 40518));
  EXPECT_TRUE(menu_has(menu, 2312));
  char text[32];
  GetMenuStringA(menu, 40518, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Test Button");
  ShowHiddenMenuItems(0);
  EXPECT_FALSE(menu_has(menu, 2314));
}

TEST_F(HostEntry, TwoDOnlyModeMenuAndToolbar) {
  // The .det ending alone selects the 2D mode, so the test does not call set_mode.
  ZorSetPath("/tmp/plate.det");
  open();
  HMENU menu = GetMainMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(GetMenuState(menu, 40291, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, 40288, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(menu, 40068, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(plat::toolbar_buttons(GetToolbarWnd()).size(), 29u);
  // Ctrl+S (the key of the model's save) saves the drawing here, and the
  // drawing's item shows the key.
  HACCEL keys = LoadAcceleratorsA(plat::res::instance("zor"), "ZORKEYS");
  plat::set_menu_key_hints(keys);
  EXPECT_EQ(plat::menu_key_hint(40289), "Ctrl+S");
  static std::atomic<int> file_command{0};
  ZorRegisterEntry("M2D_File", reinterpret_cast<void*>(+[](int n) { return file_command = n; }));
  // The 1 in the high word marks a WM_COMMAND that comes from an accelerator key rather than from
  // a menu.
  SendMessageA(main_, WM_COMMAND, MAKEWPARAM(2004, 1), 0);
  ASSERT_TRUE(pump_until([] { return file_command != 0 && zor::shell::running_commands() == 0; }));
  EXPECT_EQ(file_command, 7);
  ZorRegisterEntry("M2D_File", nullptr);
  // The hints belong to the whole process and must be dropped before their table is destroyed.
  plat::set_menu_key_hints(nullptr);
  DestroyAcceleratorTable(keys);
}

TEST_F(HostEntry, RecentFilesFillTheMenuAndPersist) {
  open();
  EXPECT_NE(GetMenuState(GetMainMenu(), 40331, MF_BYCOMMAND), static_cast<UINT>(-1));  // "no files"
  EXPECT_EQ(PushLastFileMenu("/tmp/a.zor"), 1);
  EXPECT_EQ(PushLastFileMenu("/tmp/b.zor"), 1);
  // A path that is already listed moves to the front instead of appearing twice, so a comes before
  // b and there is no third item.
  EXPECT_EQ(PushLastFileMenu("/tmp/a.zor"), 1);
  char text[64];
  GetMenuStringA(GetMainMenu(), 40321, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 /tmp/a.zor");
  GetMenuStringA(GetMainMenu(), 40322, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 /tmp/b.zor");
  // GetMenuState returns -1 for an item that does not exist.
  EXPECT_EQ(GetMenuState(GetMainMenu(), 40323, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(GetMainMenu(), 40331, MF_BYCOMMAND), static_cast<UINT>(-1));
  for (int i = 0; i < 12; ++i) PushLastFileMenu(("/tmp/f" + std::to_string(i) + ".zor").c_str());
  // The next start reads the list back from the registry: nine entries.
  DestroyWindow(main_);
  // The list in memory is emptied, so the entries checked below can come only from the registry.
  zor::shell::clear_recent_files();
  open();
  GetMenuStringA(GetMainMenu(), 40321, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 /tmp/f11.zor");
  GetMenuStringA(GetMainMenu(), 40329, text, sizeof text, MF_BYCOMMAND);
  // The newest of the twelve is f11, so the ninth entry is f3; f0 to f2 and the two older files
  // have dropped out.
  EXPECT_STREQ(text, "&9 /tmp/f3.zor");
  zor::shell::set_mode(1);
  // In mode 1 the list neither takes a path nor opens one; both calls return 0.
  EXPECT_EQ(PushLastFileMenu("/tmp/c.zor"), 0);
  EXPECT_EQ(OpenLastFileCommand(1), 0);
}

TEST_F(HostEntry, StlMenuWhenTheProgramFolderHasStl) {
  auto dir = std::filesystem::temp_directory_path() / "zor_shell_stl";
  std::filesystem::create_directories(dir / "stl");
  // The path is quoted because the temporary folder may have spaces in its name.
  ZorSetExePath(("\"" + (dir / "zor").string() + "\" --headless").c_str());
  open();
  char text[16];
  // Positions count from 0, so this is the fourth item of the menu bar.
  GetMenuStringA(GetMainMenu(), 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "STL");
  std::filesystem::remove_all(dir);
}

TEST_F(HostEntry, StartUpReadsTheParameterFileOfTheProgramFolder) {
  auto dir = std::filesystem::temp_directory_path() / "zor_shell_params";
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "zorparam.ini");
    f << "2\nSys/Main/PntColor 0 3\nSys/Main/Tolerance 1 0.0025\n";
  }
  // Clears the parameter store, so the values read below must come from the file written above.
  ZPRM_reset();
  ZorSetExePath(("\"" + (dir / "zor").string() + "\"").c_str());
  open();
  double tolerance = 0;
  ZorGetTolerance(&tolerance);
  EXPECT_DOUBLE_EQ(tolerance, 0.0025);
  int colour = 0;
  EXPECT_EQ(ZPRM_Get("Sys/Main/PntColor", ZPRM_INT, &colour), 1);
  EXPECT_EQ(colour, 3);
  ZPRM_reset();
  std::filesystem::remove_all(dir);
}

TEST_F(HostEntry, CancelTransparentCommandWaitsForItsEnd) {
  static std::atomic<int> got{99};
  ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(+[](int code) {
    // Other codes return at once, so only the command under test waits for input.
    if (code != 11) return 0;
    int x, y, s;
    g_waiting = true;
    PointWait(&x, &y, &s);
    g_waiting = false;
    got = s;
    return 0;
  }));
  zor::shell::set_mode(2);
  open();
  PostMessageA(main_, WM_COMMAND, 2105, 0);
  ASSERT_TRUE(pump_until([] { return g_waiting.load(); }));
  // The call blocks until the command has ended, so it gets its own thread while this one keeps
  // the messages moving.
  std::thread canceller([] { CancelTransparentCommand(); });
  ASSERT_TRUE(pump_until([] { return zor::shell::running_commands() == 0; }));
  canceller.join();
  // Cancelling gives the waiting input its own status, -2, distinct from the -1 of Esc.
  EXPECT_EQ(got, -2);
  ZorRegisterEntry("M_hot_2D", nullptr);
}

TEST(HostPaths, BackColorChoosesTheStartMode) {
  const struct {
    unsigned mask;
    const char* path;
    int mode;
  } cases[] = {{255, "/tmp/a.zor", 0}, {1, "/tmp/a.zor", 2}, {0x7C & ~4u, "/tmp/a.zor", 2}, {1, "/tmp/a.dsw", 0}, {4, "/tmp/a.zor", 0}};
  // For a .zor path the bit 4 decides: masks 255 and 4 have it and give mode 0, while 1 and 0x78
  // lack it and give 2. A .dsw path gives 0 even with mask 1.
  for (const auto& c : cases) {
    zor::shell::reset_state();
    SetModuleMask(c.mask);
    ZorSetPath(c.path);
    CommandEntry* table = nullptr;
    size_t bytes = 0;
    ZorSetBackColor(0, &table, &bytes);
    EXPECT_EQ(IsMode2D(), c.mode) << c.mask << " " << c.path;
    EXPECT_NE(table, nullptr);
    // The size comes back in bytes, not rows.
    EXPECT_EQ(bytes, zor::shell::kCommandRows * sizeof(CommandEntry));
  }
  SetModuleMask(255);
  zor::shell::reset_state();
}

TEST(PopupBinding, LeftButtonBitIsDropped) {
  // 21 is 16 + 4 + 1, and without the lowest bit 20 remains; 4 does not have that bit and passes
  // unchanged.
  zor::shell::set_popup_binding(21);
  EXPECT_EQ(zor::shell::popup_binding(), 20);
  zor::shell::set_popup_binding(4);
  EXPECT_EQ(zor::shell::popup_binding(), 4);
  zor::shell::set_popup_binding(20);
}

TEST_F(HostEntry, CloseEndsTheLoop) {
  open();
  SendMessageA(main_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main_));
  // The queue is read directly here, because pump_until would throw away the quit message that the
  // test looks for.
  MSG m{};
  bool quit = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) quit |= m.message == WM_QUIT;
  EXPECT_TRUE(quit);
}

TEST(ModelFile, WritefAndReadf) {
  plat::ui::reset();
  auto path = std::filesystem::temp_directory_path() / "zor_shell_modelfile.txt";
  FILE* f = std::fopen(path.c_str(), "w+");
  ASSERT_TRUE(f);
  SetModelFile(f);
  EXPECT_EQ(Writef(":HEADER %d\n", 7), 1);
  EXPECT_EQ(Writef("second line\n"), 1);
  // A stream opened for both writing and reading must be repositioned between the two.
  std::rewind(f);
  char line[8];
  // The buffer holds seven characters and the closing zero, so the line comes in two pieces, and
  // only the second ends with the newline.
  EXPECT_EQ(Readf(line, sizeof line), 1);
  EXPECT_STREQ(line, ":HEADER");
  EXPECT_EQ(Readf(line, sizeof line), 1);
  EXPECT_STREQ(line, " 7\n");
  char big[64];
  EXPECT_EQ(Readf(big, sizeof big), 1);
  EXPECT_STREQ(big, "second line\n");
  // At the end of the file the result is 0.
  EXPECT_EQ(Readf(big, sizeof big), 0);
  // The file is detached before it is closed, so the shell does not keep a closed stream.
  SetModelFile(nullptr);
  std::fclose(f);
  std::filesystem::remove(path);
  // Trace lines go to track.txt in the current folder.
  std::filesystem::remove("track.txt");
  // Lines are appended to the file, which is why an old one had to be removed first.
  TrackLine("first");
  TrackLine("second");
  std::ifstream track("track.txt");
  std::string all((std::istreambuf_iterator<char>(track)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "first\nsecond\n");
  std::filesystem::remove("track.txt");
  // No file open: the write fails with error 801.
  EXPECT_EQ(Writef("x"), 0);
  auto shown = last_error_shown();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Ошибка 801");
}

}  // namespace
