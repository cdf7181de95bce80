#pragma once
// The load, store and delete buttons that every tool dialog offers over
// the cutter database. The dialog's tool name buffer takes the chosen name.
#include "platform/win_types.h"
#include "zor2d/machining/cutter_handover.h"

namespace zor2d {

// Load: the user chooses a tool of the current kind; true when
// "cutter.tmp" now holds it (the caller reads it, then calls
// RemoveCutterHandover). A cancelled choice loads nothing.
bool LoadChosenTool(HWND dlg, char* name);
// Store: the tool goes into the database under name; "cutter.tmp" is removed.
void StoreTool(const HandoverText& tool, const char* name);
// Delete: the user chooses a tool of the current kind, which is deleted.
void DeleteChosenTool(HWND dlg, char* name);

}  // namespace zor2d
