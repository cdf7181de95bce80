/*
 * Checks the table that ties command ids to handlers, menu panels, tool tips and module masks.
 * Sorting reorders the table in place, so the fixture restores the stored order before each test,
 * and the tests that look up command rows sort first. The module mask, the mode, the panel opener
 * and the registered entries are shared by the whole process; what a test changes there is set
 * back by the test or by TearDown. Dispatch is checked by registering small lambdas as handlers
 * and looking at what they receive.
 */
#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"
#include "shell/command_handlers.h"
#include "base/resources.h"
#include "base/shell_state.h"

namespace {

// Returns a copy of the rows, so a copy taken before SortCommandTable keeps the old order. The
// table reports its size in bytes, which is divided by the size of a row to get the end.
std::vector<CommandEntry> rows() {
  size_t bytes = 0;
  CommandEntry* t = GetCommandTable(&bytes);
  return {t, t + bytes / sizeof(CommandEntry)};
}

class CommandTable : public ::testing::Test {
 protected:
  void SetUp() override {
    zor::shell::reset_command_table();
    SetModuleMask(255);
    plat::ui::reset();
  }
  // A test may leave a narrower mask or the 2D mode behind, also when it stops at a failed ASSERT,
  // so both are set back here.
  void TearDown() override {
    SetModuleMask(255);
    zor::shell::set_mode(0);
  }
};

TEST_F(CommandTable, HoldsEveryRowOnceAndSortsById) {
  auto stored = rows();
  ASSERT_EQ(stored.size(), zor::shell::kCommandRows);
  // insert gives false for an id that is already in the set, which is how a duplicate shows.
  std::set<unsigned> ids;
  for (const auto& r : stored) EXPECT_TRUE(ids.insert(r.id).second) << "duplicate id " << r.id;
  // Stored in the order of the panel buttons: the first row is a panel button.
  EXPECT_STREQ(stored.front().panel, "MN_POINTS");
  // If the stored order were already by id, the checks after SortCommandTable would pass without
  // any sorting.
  EXPECT_FALSE(std::is_sorted(stored.begin(), stored.end(), [](auto& a, auto& b) { return a.id < b.id; }));

  SortCommandTable();
  auto sorted = rows();
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.id < b.id; }));
  EXPECT_EQ(sorted.front().id, 101u);
  EXPECT_EQ(sorted.back().id, 40630u);
  // Uses the ids collected before sorting, so a row lost or damaged by the sort is found.
  for (unsigned id : ids) {
    const CommandEntry* e = zor::shell::find_command(id);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(e->id, id);
  }
  // Ids next to both ends (100 and 40631), ids in gaps such as 102, and the extreme values: a
  // search that runs past an end or returns the nearest row would fail here.
  for (unsigned id : {0u, 1u, 100u, 102u, 2000u, 2100u, 3065u, 40631u, 65535u, 0xFFFFFFFFu})
    EXPECT_EQ(zor::shell::find_command(id), nullptr) << id;
}

// The text of a menu item anywhere in the menu.
std::string item_text(const std::vector<plat::MenuEntry>& items, int id) {
  // Searches depth first, going into an entry's own items before the next entry. An empty result
  // means not found, so a submenu without the id does not stop the search.
  for (const auto& e : items) {
    if (e.id == id) return e.text;
    if (std::string t = item_text(e.items, id); !t.empty()) return t;
  }
  return {};
}

// Line n (from 1) of a message whose lines are separated by carriage returns.
std::string message_line(int message, int n) {
  // The loop has no body because getline does the work in its condition. With n = 0 nothing is
  // read and the line is empty.
  std::istringstream in(plat::get_message(message));
  std::string line;
  for (int i = 0; i < n && std::getline(in, line, '\r'); ++i) {
  }
  return line;
}

// The toolpath menus say what their rows run: the item's text is the
// row's tool tip line, and the rows run the command the text names
// (40043 and 40221 join toolpaths, 40579 hands them to the simulator).
// The 3D playback and the 2D showing of several toolpaths share one tip
// line, which names what both do.
TEST_F(CommandTable, ToolpathMenuItemsNameTheCommandsTheyRun) {
  SortCommandTable();
  const struct {
    const char* menu;
    unsigned id;
    int sub_code;
    const char* text;
    const char* tip;  // when it differs from the text
  } cases[] = {
      {"ZORVA-3D", 40017, 1, "Показать траекторию", nullptr},
      {"ZORVA-3D", 40043, 2, "Объединить траектории", nullptr},
      {"ZORVA-3D", 40020, 3, "Удалить траекторию", nullptr},
      {"ZORVA-3D", 40019, 4, "Комментарий траектории", nullptr},
      {"ZORVA-3D", 40018, 5, "Проигрывание траектории", "Просмотр траекторий"},
      {"ZORVA-3D", 40579, 6, "Моделирование обработки", nullptr},
      {"ZORVA-2D", 40220, 1, "Показать траекторию", nullptr},
      {"ZORVA-2D", 40221, 2, "Объединить траектории", nullptr},
      {"ZORVA-2D", 40224, 5, "Показать несколько траекторий", "Просмотр траекторий"},
      {"ZORVA-2D", 40371, 6, "Время обработки", nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<plat::MenuEntry> items = plat::menu_items(LoadMenuA(GetResInstance(), c.menu));
    const CommandEntry* row = zor::shell::find_command(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->sub_code, c.sub_code) << c.id;
    EXPECT_EQ(item_text(items, static_cast<int>(c.id)), c.text) << c.id;
    // A null tip means that the tool tip line must equal the menu text.
    EXPECT_EQ(message_line(row->tip_message, row->tip_line), c.tip ? c.tip : c.text) << c.id;
  }
}

TEST_F(CommandTable, RowsCarryTheirSubCodesMasksAndPanels) {
  SortCommandTable();
  // A mask is a set of bits: 0x7C is bits 2 to 6, and 0xFFFF shares a bit with each mask from 1 to
  // 255. The rows with an empty panel name have strip 0 here, though two of them still have an
  // image number.
  const struct {
    unsigned id;
    int sub;
    unsigned mask;
    const char* panel;
    int strip;
    int image;
  } cases[] = {
      {2306, 1, 2, "MN_LINES", 10, 1},     {40613, 9, 2, "MN_LINES", 10, 9},  {2105, 11, 0xFFFF, "", 0, 0},
      {40258, 1, 0xFFFF, "MN_PLANES", 12, 1}, {40375, 15, 0x7C, "MN_2D_APT", 30, 3}, {40320, 2, 2, "MN_PLANES", 12, 2},
      {40225, 1, 0x40, "", 0, 1},           {40312, 8, 8, "", 0, 8},           {40554, 1, 2, "", 0, 0},
      {40515, 99, 1, "", 0, 0},             {101, 1, 0xFFFF, "", 0, 0},        {40310, 1, 0x7C, "", 0, 0},
      {40627, 11, 4, "", 0, 0},             {40174, 1, 1, "MN_2D_MACROS", 28, 1},
  };
  for (const auto& c : cases) {
    const CommandEntry* e = zor::shell::find_command(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->sub_code, c.sub) << c.id;
    EXPECT_EQ(e->module_mask, c.mask) << c.id;
    EXPECT_STREQ(e->panel, c.panel) << c.id;
    EXPECT_EQ(e->strip, c.strip) << c.id;
    EXPECT_EQ(e->image, c.image) << c.id;
  }
}

TEST_F(CommandTable, ModuleMaskHidesCommandRows) {
  SortCommandTable();
  EXPECT_TRUE(IsCommandEnabled(2306));
  EXPECT_TRUE(IsCommandEnabled(40071));
  // Row 2306 has the mask 2, so it shares a bit with the new module mask and stays, while 40071
  // shares none and goes.
  SetModuleMask(2);
  EXPECT_TRUE(IsCommandEnabled(2306));
  EXPECT_FALSE(IsCommandEnabled(40071));
  EXPECT_TRUE(IsCommandEnabled(2101));
  SetModuleMask(0);
  // With no bit set there is nothing to share, so even the rows with 0xFFFF are disabled.
  for (const auto& r : rows()) EXPECT_FALSE(IsCommandEnabled(r.id)) << r.id;
  // Panel ids stay enabled.
  size_t panels = 0;
  const MenuPanelEntry* p = GetMenuPanelTable(&panels);
  ASSERT_EQ(panels, zor::shell::kPanelRows);
  for (size_t i = 0; i < panels; ++i) EXPECT_TRUE(IsCommandEnabled(p[i].id)) << p[i].id;
  EXPECT_FALSE(IsCommandEnabled(12345));
}

TEST_F(CommandTable, TipTexts) {
  SortCommandTable();
  char buf[256];
  // Cuts off one line for each step from 1 to n - 1, then keeps what stands before the next
  // carriage return. For n = 1 nothing is cut.
  auto line = [](int message, int n) {
    std::string t = plat::get_message(message);
    for (int i = 1; i < n; ++i) t = t.substr(t.find('\r') + 1);
    return t.substr(0, t.find('\r'));
  };
  const struct {
    unsigned id;
    int message;
    int line;
  } cases[] = {{2337, 801, 1}, {40608, 801, 7}, {40310, 62, 4}, {40317, 810, 2}, {40362, 804, 15},
               {3065, 105, 2},  {40280, 800, 8}, {3158, 831, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetCommandTipText(buf, sizeof buf, c.id), 1) << c.id;
    EXPECT_EQ(std::string(buf), line(c.message, c.line)) << c.id;
    EXPECT_FALSE(std::string(buf).empty()) << c.id;
  }
  // Every tip the tables name has its text.
  for (const auto& r : rows()) {
    // A message number of 0 means that the row names no tip.
    if (!r.tip_message) continue;
    EXPECT_EQ(GetCommandTipText(buf, sizeof buf, r.id), 1) << r.id;
    // Only rows with a line number from 1 up must give a text; for the others just the return
    // value is checked.
    if (r.tip_line >= 1) {
      EXPECT_STRNE(buf, "") << r.id << " line " << r.tip_line << " of " << r.tip_message;
    }
  }
  size_t panels = 0;
  const MenuPanelEntry* p = GetMenuPanelTable(&panels);
  for (size_t i = 0; i < panels; ++i) {
    EXPECT_EQ(GetCommandTipText(buf, sizeof buf, p[i].id), 1) << p[i].id;
    EXPECT_STRNE(buf, "") << p[i].id;
  }
  // For 2101 the call returns 0 but still fills the buffer, with "**", so a caller has to look at
  // the return value.
  EXPECT_EQ(GetCommandTipText(buf, sizeof buf, 2101), 0);
  EXPECT_STREQ(buf, "**");
  EXPECT_EQ(GetCommandTipText(buf, sizeof buf, 9), 0);
  // A short buffer is filled, never overrun.
  char small[5];
  // Five bytes hold four characters and the closing zero; the call still returns 1 for a text that
  // is cut.
  EXPECT_EQ(GetCommandTipText(small, sizeof small, 2337), 1);
  EXPECT_LE(std::string(small).size(), 4u);
}

TEST_F(CommandTable, PanelLookups) {
  EXPECT_TRUE(IsPanelCommand(3074));
  EXPECT_FALSE(IsPanelCommand(2306));
  EXPECT_EQ(PanelCommandId("MN_2D_PUNCH"), 40581u);
  // Names are compared with upper and lower case kept apart.
  EXPECT_EQ(PanelCommandId("mn_2d_punch"), 0u);
  // Row 40174 names this panel as the place of its button, but no command opens the panel by that
  // name, so the lookup gives 0.
  EXPECT_EQ(PanelCommandId("MN_2D_MACROS"), 0u);
  EXPECT_EQ(PanelCommandId(nullptr), 0u);
}

TEST_F(CommandTable, DispatchReachesHandlersAndPanels) {
  SortCommandTable();
  // Static because the handler has to be a lambda without captures to become a plain function
  // pointer. It is cleared because a static keeps its contents if the test runs again.
  static std::vector<int> calls;
  calls.clear();
  ZorRegisterEntry("M2D_Arcs", reinterpret_cast<void*>(+[](int sub) {
    calls.push_back(sub);
    return 1;
  }));
  // Row 40102 carries the sub code 9, and that is the argument the handler receives.
  EXPECT_EQ(DispatchCommand(40102), 1);
  EXPECT_EQ(calls, std::vector<int>{9});
  ZorRegisterEntry("M2D_Arcs", nullptr);

  static std::vector<std::string> opened;
  opened.clear();
  zor::shell::set_panel_opener([](const char* name, int level, int side) {
    opened.push_back(std::string(name) + " " + std::to_string(level) + " " + std::to_string(side));
  });
  // 3063 is a panel id, so the opener gets the panel's name with level 0 and side 0 and no handler
  // is called.
  EXPECT_EQ(DispatchCommand(3063), 1);
  EXPECT_EQ(opened, std::vector<std::string>{"MN_MILL 0 0"});
  zor::shell::set_panel_opener(nullptr);

  // An id in neither table returns 0 and shows no message, unlike a known command whose handler is
  // missing, which the next test covers.
  EXPECT_EQ(DispatchCommand(102), 0);
  EXPECT_TRUE(plat::ui::shown().empty());
}

TEST_F(CommandTable, CommandsOfMissingSubsystemsSayTheyAreNotAvailable) {
  SortCommandTable();
  const struct {
    unsigned id;
    const char* handler;
    const char* dialog;  // asked before the missing part is reached
  } cases[] = {{40030, "BoundaryFromCurveOnSurface", nullptr},
               {40071, "M2D_Points", nullptr},
               {40310, "DncSend", nullptr}};
  // Every 3D panel operation is built now: one is taken out of the entry
  // table for the length of the test to stand for a missing one.
  void* const ball_boundary = zor::shell::find_entry("BoundaryFromCurveOnSurface");
  ZorRegisterEntry("BoundaryFromCurveOnSurface", nullptr);
  for (const auto& c : cases) {
    // Clears the boxes shown before, so the error read below belongs to this command.
    plat::ui::reset();
    if (c.dialog) plat::ui::push_dialog({c.dialog, {}, 1});
    // Returns 1 although nothing could be run: the command is known, and the user is told by a
    // message that names the handler.
    EXPECT_EQ(DispatchCommand(c.id), 1);
    auto shown = last_error_shown();
    ASSERT_TRUE(shown) << c.id;
    EXPECT_NE(shown->text.find(c.handler), std::string::npos) << shown->text;
    EXPECT_EQ(shown->title, "Ошибка 996");
  }
  // Puts the saved pointer back, since the entry table outlives this test.
  ZorRegisterEntry("BoundaryFromCurveOnSurface", ball_boundary);
  // A hot key goes to the 3D or the 2D side by the mode.
  static int hot2d = 0;
  ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(+[](int code) { return hot2d = code; }));
  zor::shell::set_mode(2);
  // Row 2105 has the sub code 11. In mode 2 it goes to M_hot_2D, which stores the code it gets.
  DispatchCommand(2105);
  EXPECT_EQ(hot2d, 11);
  ZorRegisterEntry("M_hot_2D", nullptr);
}

}  // namespace
