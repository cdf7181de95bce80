#pragma once
// The stored rows of the command table and of the panel table.
#include <vector>

#include "shell/command_table.h"

namespace zor::shell {

// The command table rows in their stored order: the rows with a panel
// button first, in the order their buttons are registered, then the others.
std::vector<CommandEntry> stored_command_rows();
extern const MenuPanelEntry kMenuPanelTable[kPanelRows];

}  // namespace zor::shell
