// The side panel stacks, their saved state and the docked edit window.
#include <gtest/gtest.h>

#include <string>

#include "platform/program_script.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "shell/side_panels.h"
#include "base/shell_state.h"

namespace {

using zor::shell::panel_stack;
using Names = std::vector<std::string>;

constexpr const char* kKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\Menu3D";

void save_state(const char* value, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, value, 0, REG_BINARY, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::string saved(const char* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char buf[256] = "";
  DWORD size = sizeof buf;
  RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return buf;
}

void forget(const char* subkey, const char* value) {
  HKEY key = nullptr;
  const std::string path = std::string("Software\\Zorva Team\\Zorva-3D\\Version 7.0") + subkey;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, value);
  RegCloseKey(key);
}

class SidePanels : public ::testing::Test {
 protected:
  void SetUp() override {
    forget("\\Menu", "EditWndWidth");
    forget("\\Menu3D", "MenuL");
    forget("\\Menu3D", "MenuR");
    zor::shell::reset_side_panels();
    zor::shell::set_mode(0);
    SortCommandTable();
  }
  void TearDown() override { zor::shell::reset_side_panels(); }
};

TEST_F(SidePanels, TheFixedAndTheTableButtonsAreRegistered) {
  EXPECT_EQ(zor::shell::panel_button_count("MN_MAIN1"), 10);
  EXPECT_EQ(zor::shell::panel_button_count("MN_MILL"), 6);
  EXPECT_EQ(zor::shell::panel_button_count("MN_POINTS"), 7);
  EXPECT_EQ(zor::shell::panel_button_count("MN_2D_MACROS"), 4);
  EXPECT_EQ(zor::shell::panel_button_count("NO_SUCH"), -1);
  EXPECT_EQ(AddPanelButton("NO_SUCH", 1, 1, 0), 0);
}

TEST_F(SidePanels, ASavedPanelThatNoLongerExistsIsLeftOut) {
  save_state("MenuR", "MN_MAIN1\rMN_GONE\rMN_POINTS\r");
  save_state("MenuL", "MN_MILL\rMN_PATH\r");
  RestoreSidePanels(0);
  EXPECT_EQ(panel_stack(0), (Names{"MN_MILL", "MN_PATH"}));
  EXPECT_EQ(panel_stack(1), (Names{"MN_MAIN1", "MN_POINTS"}));
  // The sub-panel's opening button of the main panel is checked.
  EXPECT_EQ(zor::shell::checked_panel_button(1, 0), PanelCommandId("MN_POINTS"));
}

TEST_F(SidePanels, ANewSubPanelReplacesTheOldOneAndTheStateIsSaved) {
  RestoreSidePanels(0);
  OpenSidePanel("MN_LINES", 1, 1);
  OpenSidePanel("MN_CURVES", 1, 1);
  EXPECT_EQ(panel_stack(1), (Names{"MN_MAIN1", "MN_CURVES"}));
  EXPECT_EQ(zor::shell::checked_panel_button(1, 0), PanelCommandId("MN_CURVES"));
  SavePanelState(0);
  EXPECT_EQ(saved("MenuR"), "MN_MAIN1\rMN_CURVES\r");
  // Opening at level 0 pops the whole side first; an empty name opens nothing.
  OpenSidePanel("", 0, 1);
  EXPECT_TRUE(panel_stack(1).empty());
}

// The captions make a sub-panel wider than the panel above it: on the
// right side it keeps to the side's edge and grows into the graphic
// window, so that no caption is cut at the window's edge.
TEST_F(SidePanels, ASubPanelStaysOnItsSidesEdge) {
  plat::screen::set_look(true);
  RestoreSidePanels(0);
  OpenSidePanel("MN_SRFS", 1, 1);
  OpenSidePanel("MN_CRPATH", 1, 0);
  for (int side : {0, 1}) {
    RECT main{}, sub{};
    GetWindowRect(zor::shell::panel_window(side, 0), &main);
    GetWindowRect(zor::shell::panel_window(side, 1), &sub);
    EXPECT_GT(sub.right - sub.left, main.right - main.left) << side;
    EXPECT_EQ(sub.top, main.bottom + 1) << side;
    if (side == 0) EXPECT_EQ(sub.left, main.left);
    else EXPECT_EQ(sub.right, main.right);
  }
  zor::shell::reset_side_panels();
  plat::screen::set_look(false);
}

TEST_F(SidePanels, ACommandButtonIsCheckedWhileItsCommandRuns) {
  RestoreSidePanels(0);
  OpenSidePanel("MN_POINTS", 1, 1);
  zor::shell::press_panel_button(1, 1, 2337);
  MarkPanelButton(1);
  EXPECT_EQ(zor::shell::checked_panel_button(1, 1), 2337u);
  MarkPanelButton(0);
  EXPECT_EQ(zor::shell::checked_panel_button(1, 1), 0u);
  EXPECT_EQ(zor::shell::checked_panel_button(1, 0), PanelCommandId("MN_POINTS"));
  // The button started the command in a thread of its own; it marks the
  // panel buttons through messages this thread answers, and must end before
  // the command table it reads goes away.
  zor::shell::give_input(kInputEsc);
  bool idle = false;
  for (int i = 0; i < 2000 && !idle; ++i) {
    plat::ui::pump_messages();
    idle = zor::shell::wait_commands_idle(10);
  }
  EXPECT_TRUE(idle);
  // An Esc the command ended before taking must not reach the next test's
  // command: the input starts afresh.
  zor::shell::end_command_framework();
  zor::shell::create_input_events();
}

TEST_F(SidePanels, TheDockedEditWindowNarrowsTheGraphicWindow) {
  zor::shell::set_main_client_size(1000, 700);
  zor::shell::set_graphic_rect(1, 30, 998, 600);
  RestoreSidePanels(0);
  HWND editor = reinterpret_cast<HWND>(0x1);
  DockEditWindow(editor);
  int x = 0, y = 0, w = 0, h = 0;
  GetGWRect(&x, &y, &w, &h);
  EXPECT_EQ(w, 1000 - 150 - 2);
  EXPECT_EQ(GetEditWindowWidth(), 150);
  EXPECT_TRUE(panel_stack(1).empty());
  // While docked the right side is neither restored nor saved.
  RestoreSidePanel(0, 1);
  EXPECT_TRUE(panel_stack(1).empty());
  SetEditWindowWidth(200);
  GetGWRect(&x, &y, &w, &h);
  EXPECT_EQ(w, 1000 - 200 - 2);
  UndockEditWindow();
  GetGWRect(&x, &y, &w, &h);
  EXPECT_EQ(w, 1000 - 2);
  EXPECT_EQ(GetEditWindowWidth(), 0);
  EXPECT_EQ(panel_stack(1).front(), "MN_MAIN1");
  DockEditWindow(editor);
  EXPECT_EQ(GetEditWindowWidth(), 200);  // the width is kept in the registry
  UndockEditWindow();
}

}  // namespace
