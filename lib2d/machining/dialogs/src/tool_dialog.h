#pragma once
// What the tool dialogs share: the load, store and delete buttons over the
// cutter database, OK that keeps the dialog open on a refused field,
// Cancel, and the remembered screen position. The dialog's tool name
// buffer takes the chosen name.
#include "dialog_field_table.h"
#include "platform/win_types.h"
#include "base/dialog_framework.h"
#include "lib2d/machining/cutter_handover.h"

namespace zor2d {

struct ToolDialogSpec {
  int kind;                 // tool kind of the dialog's records
  int load, store, remove;  // button ids
  FieldSpec fields[8];      // in the order OK reads them
  int field_count;
  int name_id;              // the tool name field
  char* name;               // its buffer (at least 20 characters)
  int name_size;
  zor::shell::DialogPlace* place;
  void (*read_tool)();             // takes the values from "cutter.tmp"
  HandoverText (*tool_text)();     // the values as a tool record
  void (*after_fill)(HWND dlg);    // optional
  void (*after_load)(HWND dlg);    // optional
};

// The messages the dialogs share; FALSE for the others.
INT_PTR ToolDialogProc(const ToolDialogSpec& spec, HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// Shows the values and the name and selects the dialog's tool kind.
void FillToolDialog(const ToolDialogSpec& spec, HWND dlg);
// Reads the fields as OK does, then the name; false at a refused field.
bool ReadToolDialog(const ToolDialogSpec& spec, HWND dlg);

// Load: the user chooses a tool of the current kind; true when
// "cutter.tmp" now holds it (the caller reads it, then calls
// RemoveCutterHandover). A cancelled choice loads nothing.
bool LoadChosenTool(HWND dlg, char* name);

}  // namespace zor2d
