#pragma once
// The command table: every command of the system, 3D or 2D, is one row
// mapping its id (menu item, toolbar button, side-panel button, popup
// item) to a handler and the handler's sub-code. The command threads
// dispatch through it; menus, toolbar and panels are built and pruned from
// it; tool tips take their texts from it. The module mask hides the
// commands of whole modules from menus and panels.
#include <cstddef>

#include "base/resources.h"
#include "platform/win_types.h"

extern "C" {

using CommandHandler = int (*)(int sub_code);

struct CommandEntry {
  unsigned id;
  CommandHandler handler;
  int sub_code;
  int tip_message;  // 0 none
  int tip_line;     // 1-based line of the tip message
  const char* panel;  // side panel that shows a button for the command; "" none
  int strip;        // bitmap strip of the panel button; 0 none
  int image;        // 1-based image in the strip
  unsigned module_mask;
};

struct MenuPanelEntry {
  unsigned id;
  const char* panel;
  int level;  // 0 main panel of a side, 1 sub-panel
  int tip_message;
  int tip_line;
  int side;   // 1 right, 0 left
};

// Runs command id: 1 when the id is a row of the command table (its
// handler is called with the row's sub-code) or of the panel table (the
// panel opens); 0 otherwise.
int DispatchCommand(unsigned id);
// Registers the panel buttons, then sorts the command table by id.
void SortCommandTable();
// A panel button for each row that names a panel and whose module mask
// meets the user's, in the stored order (strip, image index from 0).
void RegisterTableButtons();
// Address of the table and its size in bytes.
CommandEntry* GetCommandTable(size_t* size_bytes);
const MenuPanelEntry* GetMenuPanelTable(size_t* count);

// Tool-tip text of a command or panel id into buffer (size bytes); 1 when
// found, 0 when the buffer was set to "**".
int GetCommandTipText(char* buffer, int size, unsigned id);
// 1 for a panel id; for a command, 1 when its module mask meets the user's.
int IsCommandEnabled(unsigned id);
int IsPanelCommand(unsigned id);
unsigned PanelCommandId(const char* panel);

void GetModuleMask(unsigned* mask);
void SetModuleMask(unsigned mask);
unsigned ReadModuleMask();
void InitModuleMask();

}  // extern "C"

namespace zor::shell {

inline constexpr size_t kCommandRows = 562;
inline constexpr size_t kPanelRows = 35;

// The row of id after sorting, or null.
const CommandEntry* find_command(unsigned id);
bool command_table_sorted();
// Back to the stored (unsorted) order, as at load.
void reset_command_table();

// Opens a side panel (name, level, side); the side panels install theirs.
using PanelOpener = void (*)(const char* panel, int level, int side);
void set_panel_opener(PanelOpener fn);

}  // namespace zor::shell
