#pragma once
// The transparent commands of the 3D mode that act on the view and on
// single entities: the hot keys, the entity popup menu, the enquiry table,
// hiding, showing and recolouring, and the integer prompts commands use.
#include <string>

#include "model/obj3d.h"

extern "C" {

// Hot-key codes 1..23; other codes do nothing.
int M_hot_3D(int code);
// The popup menu at device (x, y): *menuMessage 901 (empty space; the grid
// item's flag checked while the grid is on) or 902 (an entity, highlighted
// until the menu ends). Returns 1.
int PopupPick3D(int x, int y, int* menuMessage, int itemFlags[9]);
int PopupEntityCommand_3D(int item);
void PopupCancel3D();
// The enquiry table of an entity; 0 ends an enquiry loop.
int EntityEnquiry_3D(Obj3D* entity);
int EnquiryWithPick();
int HideEntitiesCommand();
int InvertVisibility();
int ChangeColoursCommand();
// The parameter dialog of message `dialog` on *value (from 0 with mode 1)
// until the value lies in [min, max] (error 312 below, 311 above).
int EditIntInRange(int mode, int dialog, int* value, int min, int max);
int AskToolpathNumber(int max, int* flag);

}  // extern "C"

namespace zor::shell {
// The enquiry table's text of an entity (empty for a plane).
std::string enquiry_text(Obj3D* entity);
// The entity the popup menu opened over (null none).
Obj3D* popup_entity();
// The toolpath transformation commands ask for a number with their own dialog.
void set_toolpath_number_mode(bool on);
}  // namespace zor::shell
