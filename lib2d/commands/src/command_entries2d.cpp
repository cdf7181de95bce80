// The entries of the 2D mode's interactive commands in the core's entry
// table.
#include "lib2d/clipboard_text2d.h"
#include "lib2d/colour_command2d.h"
#include "lib2d/command_groups2d.h"
#include "lib2d/dimension_commands2d.h"
#include "lib2d/commands2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/macros2d.h"
#include "lib2d/measure_commands2d.h"
#include "lib2d/file_commands2d.h"
#include "lib2d/point_commands2d.h"
#include "lib2d/point_file_import2d.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/transform_commands2d.h"
#include "lib2d/undo2d.h"
#include "shell/command_handlers.h"

// Fills the core's name-to-function table for the 2D mode and sets the interaction hooks. The
// group dispatchers go in beside the commands they call; a dispatcher looks its command up by name
// only when it runs, so the order of these registrations does not matter to it. The cast to void*
// drops the function's type, so a command named in a group row must keep the int(int) signature
// the dispatcher calls it with.
extern "C" void Zor2DRegisterCommandEntries() {
  ZorRegisterEntry("M_hot_2D", reinterpret_cast<void*>(&M_hot_2D));
  ZorRegisterEntry("PopupEntityEnquiry_2D", reinterpret_cast<void*>(&PopupEntityEnquiry_2D));
  ZorRegisterEntry("PopupEntityFlash_2D", reinterpret_cast<void*>(&PopupEntityFlash_2D));
  ZorRegisterEntry("PopupEntityCommand_2D", reinterpret_cast<void*>(&PopupEntityCommand_2D));
  Zor2DRegisterCommandGroups();
  interaction_hooks2d().recolour_picked = ColorObjectsCommand2D;
  Zor2DRegisterFileCommands();
  Zor2DRegisterPointCommands();
  Zor2DRegisterDrawingCommands();
  Zor2DRegisterPrimitiveCommands();
  Zor2DRegisterModifyCommands();
  Zor2DRegisterTransformCommands();
  Zor2DRegisterDimensionCommands();
  Zor2DRegisterMeasureCommands();
  interaction_hooks2d().measure = ObjectInfoCommand;
  // The lambda takes just the picked reference and drops whatever the called function returns; it
  // captures nothing.
  interaction_hooks2d().enquire_object = [](ObjectRef2D* ref) { ShowObjectInfo2D(ref); };
  interaction_hooks2d().edit_properties = [](ObjectRef2D* ref) { EditObjectProperties2D(ref); };
  Zor2DRegisterClipboardText();
  Zor2DRegisterPrintWindow();
  // The names from here to TextsFromFile2D must equal the command strings of the M2D_Text rows
  // letter for letter. A misspelt one still compiles and shows only when its row is chosen.
  ZorRegisterEntry("NewText2D", reinterpret_cast<void*>(&zor2d::NewText2D));
  ZorRegisterEntry("ChangeTextString2D", reinterpret_cast<void*>(&zor2d::ChangeTextString2D));
  ZorRegisterEntry("MoveText2D", reinterpret_cast<void*>(&zor2d::MoveText2D));
  ZorRegisterEntry("TextToStrokes2D", reinterpret_cast<void*>(&zor2d::TextToStrokes2D));
  ZorRegisterEntry("ChooseCurrentFont2D", reinterpret_cast<void*>(&zor2d::ChooseCurrentFont2D));
  ZorRegisterEntry("ChangeTextFont2D", reinterpret_cast<void*>(&zor2d::ChangeTextFont2D));
  ZorRegisterEntry("TextOperation2D", reinterpret_cast<void*>(&zor2d::TextOperation2D));
  ZorRegisterEntry("TextAlongCurve2D", reinterpret_cast<void*>(&zor2d::TextAlongCurve2D));
  ZorRegisterEntry("TextsFromFile2D", reinterpret_cast<void*>(&zor2d::TextsFromFile2D));
  // Reached through sub-code 5 of M2D_File, not through the text group.
  ZorRegisterEntry("ReadCoordinateTextFile2D", reinterpret_cast<void*>(&zor2d::ReadCoordinateTextFile2D));
  // Has no rows in the group table, so the function itself is registered and RunCommandGroup2D
  // plays no part in its call.
  ZorRegisterEntry("M2D_Macro", reinterpret_cast<void*>(&M2D_Macro));
  // The 3D mode's script menu runs the interpreter, which this library holds.
  ZorRegisterEntry("M3D_Macros", reinterpret_cast<void*>(&ScriptMenu3D));
  ZorRegisterEntry("DoMacrosApt", reinterpret_cast<void*>(&DoMacrosApt));
  ZorRegisterEntry("Set_move_in_array", reinterpret_cast<void*>(&Set_move_in_array));
}
