/*
 * Runs dialogs described by a ToolDialogSpec: messages are routed here, while fields, button ids
 * and callbacks come from the spec passed along with each message. Values travel to and from the
 * cutter database through a handover that the spec's callbacks read or build, and the button
 * handlers remove it after use. OK and store share one reading routine, so both refuse the same
 * input.
 */
#include "tool_dialog.h"

#include "platform/dialog.h"
#include "lib2d/machining/cutter_database.h"

namespace zor2d {

void FillToolDialog(const ToolDialogSpec& s, HWND dlg) {
  ShowFields(dlg, s.fields, s.field_count);
  ShowName(dlg, s.name_id, s.name);
  if (s.after_fill) s.after_fill(dlg);
  OpenCutterDatabase(s.kind);
}

bool ReadToolDialog(const ToolDialogSpec& s, HWND dlg) {
  if (!ReadFields(dlg, s.fields, s.field_count)) return false;
  // Reached only when the fields were accepted, so a refusal leaves the name buffer as it was.
  ReadName(dlg, s.name_id, s.name, s.name_size);
  return true;
}

namespace {

void load(const ToolDialogSpec& s, HWND dlg) {
  if (LoadChosenTool(dlg, s.name)) {
    s.read_tool();
    // Must follow read_tool(), which takes its values from the handover.
    RemoveCutterHandover();
    FillToolDialog(s, dlg);
  }
  if (s.after_load) s.after_load(dlg);
}

void store(const ToolDialogSpec& s, HWND dlg) {
  if (!ReadToolDialog(s, dlg)) return;
  if (WriteCutterHandover(s.tool_text())) StoreCutterInDatabase(s.name);
  RemoveCutterHandover();
}

void remove(const ToolDialogSpec& s, HWND dlg) {
  if (ChooseCutterName(dlg, s.name) == 1) DeleteCutterFromDatabase(s.name);
  // Shown after a cancelled choice too, because the chooser works directly on the dialog's name
  // buffer.
  ShowName(dlg, s.name_id, s.name);
}

}  // namespace

bool LoadChosenTool(HWND dlg, char* name) {
  // Only a choice loads: Cancel must leave the dialog's tool as it is.
  if (ChooseCutterName(dlg, name) != 1) return false;
  if (LoadCutterFromDatabase(name) == 1) return true;
  RemoveCutterHandover();
  return false;
}

INT_PTR ToolDialogProc(const ToolDialogSpec& s, HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      s.place->restore(dlg);
      FillToolDialog(s, dlg);
      return TRUE;
    case WM_DESTROY: s.place->keep(dlg); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == s.load) load(s, dlg);
      else if (id == s.store) store(s, dlg);
      else if (id == s.remove) remove(s, dlg);
      else if (id == IDOK) {
        // A refused field keeps the dialog open on it: closing would lose the input.
        if (ReadToolDialog(s, dlg)) EndDialog(dlg, 1);
      } else if (id == IDCANCEL) EndDialog(dlg, 0);
      else return FALSE;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace zor2d
