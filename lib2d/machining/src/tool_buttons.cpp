#include "tool_buttons.h"

#include "zor2d/machining/cutter_database.h"

namespace zor2d {

bool LoadChosenTool(HWND dlg, char* name) {
  // Only a choice loads: Cancel must leave the dialog's tool as it is.
  if (ChooseCutterName(dlg, name) != 1) return false;
  if (LoadCutterFromDatabase(name) == 1) return true;
  RemoveCutterHandover();
  return false;
}

void StoreTool(const HandoverText& tool, const char* name) {
  if (WriteCutterHandover(tool)) StoreCutterInDatabase(name);
  RemoveCutterHandover();
}

void DeleteChosenTool(HWND dlg, char* name) {
  if (ChooseCutterName(dlg, name) == 1) DeleteCutterFromDatabase(name);
}

}  // namespace zor2d
