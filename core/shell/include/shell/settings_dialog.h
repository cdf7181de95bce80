#pragma once
// The settings command (40307): the tabbed dialog "SETTINGS" with the pages
// of mouse bindings, display, folders and modules. The pages change copies
// of the settings; OK writes the copies back to their owners.
#include "platform/win_types.h"

extern "C" {

// 1 when confirmed and stored, 0 when cancelled.
int SettingsCommand(int sub_code);

}  // extern "C"

namespace zor::shell {

// The four mouse bindings: bit 1 left, 2 middle, 4 right, 8 Ctrl, 16 Shift.
struct MouseSettings {
  int rotate = 9;
  int move = 17;
  int zoom = 25;
  int popup = 20;
};
// The bindings read back from a page: the popup binding never keeps the
// left button; false when two of them are equal.
bool accept_bindings(MouseSettings* m);
// A click on box (0 Shift, 1 Ctrl, 2 left, 3 middle, 4 right) of a binding
// already inverted; keeps the binding valid: one of Shift, Ctrl and middle
// and one of the three buttons.
int keep_binding_valid(int code, int clicked_box);

}  // namespace zor::shell
