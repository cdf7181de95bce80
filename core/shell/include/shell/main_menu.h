#pragma once
// The main menu: loaded from the resource tables, pruned by the module
// mask, with the recent-files list.
extern "C" {

// Enables (1) or greys (0) the item of a command in the main menu; 0 when
// the menu has no such item.
int EnableCommandMenuItem(unsigned id, int enable);
int PushLastFileMenu(const char* path);

}  // extern "C"
