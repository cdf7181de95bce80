/*
 * Checks menus, popup choices and accelerators against a small resource script. The script is
 * registered once for the suite, and each test then gets a fresh window whose procedure records
 * the last WM_COMMAND in a global. Nobody clicks here: a test queues an answer in the ui driver
 * before it calls TrackPopupMenu, which takes the answer and either returns the command or sends
 * it to the window. Accelerator tests feed hand-made key messages and set the Ctrl state
 * themselves.
 */
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"

#include <gtest/gtest.h>

namespace ui = plat::ui;

namespace {

// Positions count separators and nested popups too: in the first popup 2001 is at 0, 2002 at 1,
// the separator at 2 and the inner popup at 3. The tests index by these positions, so a new line
// here shifts them.
constexpr const char* kMenus = R"(
library menutest
menu T_MAIN
  popup "Файл"
    item 2001 "Новая"
    item 2002 "Открыть"
    separator
    popup "Последние"
      item 40321 "1"
    end
    separator
    item 2009 "Выход"
  end
  popup "Вид"
    item 2101 "XY" checked
    item 2314 "Section Old" grayed
  end
end
accelerators T_KEYS
  key 0x74 2108
  key 0x5A 40236 ctrl
end
)";

// Keeps its value between calls, so a test sets it to 0 before an action whose command it wants to
// see arrive.
int g_last_command = 0;
LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    g_last_command = LOWORD(w);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class MenuTest : public ::testing::Test {
 protected:
  // An empty result means the script was accepted; the library must be registered before a fixture
  // object looks it up by name.
  static void SetUpTestSuite() { ASSERT_TRUE(plat::res::add_script(kMenus, "menu_test.zrc").empty()); }
  void SetUp() override {
    ui::reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "ZorMenuTest";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "ZorMenuTest", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    ui::reset();
  }
  HWND hwnd_ = nullptr;
  // Initialised as each fixture object is built, which gtest does after SetUpTestSuite, so the
  // script's library is already known.
  HINSTANCE res_ = plat::res::instance("menutest");
};

TEST_F(MenuTest, LoadedMenuIsDataThatCommandsChange) {
  HMENU bar = LoadMenuA(res_, "T_MAIN");
  ASSERT_NE(bar, nullptr);
  SetMenu(hwnd_, bar);
  EXPECT_EQ(GetMenu(hwnd_), bar);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemID(file, 1), 2002u);
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1));  // a popup
  // By command the popups are searched too.
  EXPECT_EQ(CheckMenuItem(bar, 2101, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  // Both calls return the state before the change: 2101 was checked by the script, 2001 was
  // enabled.
  EXPECT_EQ(EnableMenuItem(bar, 2001, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_TRUE(GetMenuState(bar, 2001, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(bar, 9999, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_TRUE(DeleteMenu(bar, 2314, MF_BYCOMMAND));
  // By command the new item goes in front of 2002, inside the popup that holds it. The first popup
  // grows from 6 entries to 7, with 40518 at index 1 and the separator moved from 2 to 3.
  EXPECT_TRUE(InsertMenuA(bar, 2002, MF_BYCOMMAND | MF_STRING, 40518, "Test Button"));
  char buf[32];
  EXPECT_GT(GetMenuStringA(bar, 40518, buf, sizeof buf, MF_BYCOMMAND), 0);
  EXPECT_STREQ(buf, "Test Button");
  auto items = plat::menu_items(bar);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Файл");
  ASSERT_EQ(items[0].items.size(), 7u);
  EXPECT_EQ(items[0].items[1].id, 40518);
  EXPECT_TRUE(items[0].items[0].grayed);
  EXPECT_TRUE(items[0].items[3].separator);
  EXPECT_EQ(items[1].items.size(), 1u);
  EXPECT_FALSE(items[1].items[0].checked);
  EXPECT_EQ(LoadMenuA(res_, "NO_MENU"), nullptr);
  DestroyMenu(bar);
  EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST_F(MenuTest, PopupChoiceComesFromTheDriver) {
  HMENU pop = CreatePopupMenu();
  AppendMenuA(pop, MF_STRING, 40332, "Свойства");
  AppendMenuA(pop, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(pop, MF_STRING | MF_GRAYED, 40333, "Удалить");
  ui::push_menu(40332);
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 20, 0, hwnd_, nullptr), 40332);
  // Without TPM_RETURNCMD the result only tells success, and the command reaches the window as
  // WM_COMMAND.
  ui::push_menu(40332);
  g_last_command = 0;
  EXPECT_TRUE(TrackPopupMenu(pop, TPM_RIGHTBUTTON, 10, 20, 0, hwnd_, nullptr));
  EXPECT_EQ(g_last_command, 40332);
  // An answer of 0 stands for closing the menu without a choice.
  ui::push_menu(0);
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, hwnd_, nullptr), 0);
  ui::push_menu(40333);  // greyed: a person could not choose it
  EXPECT_THROW(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, hwnd_, nullptr), ui::AnswerMismatch);
  // The refused answer was used up by the call above, so the queue is empty and the failure is now
  // a different one.
  EXPECT_THROW(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, hwnd_, nullptr), ui::UnansweredPrompt);
  DestroyMenu(pop);
}

// A popup's item is chosen by its text as well (a key hint after a tab
// aside); a text the menu does not hold is a mismatch.
TEST_F(MenuTest, APopupItemIsChosenByItsText) {
  HMENU pop = CreatePopupMenu();
  AppendMenuA(pop, MF_STRING, 40332, "Скрыть");
  AppendMenuA(pop, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(pop, MF_STRING, 40333, "Удалить\tDel");
  ui::Answer a;
  a.kind = ui::AnswerKind::Menu;
  a.text = "Удалить";
  ui::push(a);
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, hwnd_, nullptr), 40333);
  a.text = "Свойства";
  ui::push(a);
  EXPECT_THROW(TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, hwnd_, nullptr), ui::AnswerMismatch);
  DestroyMenu(pop);
}

// The keys of an accelerator table are named beside their commands in the
// menus on the screen; a command without a key has none.
TEST_F(MenuTest, TheKeysOfTheMainWindowNameTheirCommandsInTheMenus) {
  HACCEL acc = LoadAcceleratorsA(res_, "T_KEYS");
  ASSERT_NE(acc, nullptr);
  plat::set_menu_key_hints(acc);
  EXPECT_EQ(plat::menu_key_hint(2108), "F5");
  EXPECT_EQ(plat::menu_key_hint(40236), "Ctrl+Z");
  EXPECT_EQ(plat::menu_key_hint(2001), "");
  // The hints are shared by the whole process; they are cleared before the table they came from is
  // destroyed.
  plat::set_menu_key_hints(nullptr);
  EXPECT_EQ(plat::menu_key_hint(40236), "");
  DestroyAcceleratorTable(acc);
  // Modifiers are named in the order Ctrl, Shift. A key that is not virtual is a character and
  // keeps its case, and a virtual key without a known name gives an empty string.
  const struct {
    int key;
    bool virt, ctrl, shift, alt;
    const char* name;
  } names[] = {{0x5A, true, true, false, false, "Ctrl+Z"}, {0x2E, true, false, false, false, "Del"},
               {0x74, true, false, true, false, "Shift+F5"}, {0x53, true, true, true, false, "Ctrl+Shift+S"},
               {'a', false, false, false, false, "a"}, {0x13, true, false, false, false, ""}};
  for (const auto& n : names) EXPECT_EQ(plat::key_name(n.key, n.virt, n.ctrl, n.shift, n.alt), n.name) << n.name;
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
  HACCEL acc = LoadAcceleratorsA(res_, "T_KEYS");
  ASSERT_NE(acc, nullptr);
  MSG f5{hwnd_, WM_KEYDOWN, 0x74, 0, 0, {0, 0}};
  g_last_command = 0;
  EXPECT_EQ(TranslateAcceleratorA(hwnd_, acc, &f5), 1);
  EXPECT_EQ(g_last_command, 2108);
  MSG z{hwnd_, WM_KEYDOWN, 0x5A, 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(hwnd_, acc, &z), 0);  // Ctrl is not held
  plat::set_key_down(VK_CONTROL, true);
  EXPECT_EQ(TranslateAcceleratorA(hwnd_, acc, &z), 1);
  EXPECT_EQ(g_last_command, 40236);
  // Key state outlives the test, so a Ctrl left down would change later cases in the same process.
  plat::set_key_down(VK_CONTROL, false);
  DestroyAcceleratorTable(acc);
}

}  // namespace
