#pragma once
// The main menu: loaded from the resource tables, pruned by the module
// mask, with the recent-files list.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Loads menu name, sets it on the main window (destroying the menu it
// replaces), fills the recent files, prunes it by the module mask and, in
// the 2D-only mode, enables the 2D file commands.
void LoadMainMenu(const char* name);
int RemoveMenuCommand(unsigned id);
int InsertMenuCommand(unsigned before_id, unsigned id, const char* text);
// Deletes empty pop-up menus and separators that lead, trail or double.
void PruneMenuBar();
void ApplyModuleMaskToMenu();
void InsertStlMenu();
void Enable2DOnlyMenu();
void InitLastFileMenu();
// Puts path on top of the recent-files list; 0 in the 2D drafting mode.
ZOR3D_API int PushLastFileMenu(const char* path);
// Enables (1) or greys (0) the item of a command in the main menu; 0 when
// the menu has no such item.
int EnableCommandMenuItem(unsigned id, int enable);

}  // extern "C"

namespace zor::shell {
// The command a key of the main window runs in the mode: in the 2D-only
// mode the keys of the model's new, open and save run the drawing's, whose
// items the menu holds (and shows the keys beside).
unsigned key_command_of_mode(unsigned id);
}  // namespace zor::shell
