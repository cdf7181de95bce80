#include "shell/main_menu.h"

#include "shell/shell_state.h"

extern "C" {

int EnableCommandMenuItem(unsigned id, int enable) {
  // Menus are not yet kept by the window layer; nothing to change.
  return 0;
}

}  // extern "C"

extern "C" {

int ShowHiddenMenuItems(int flag) {
  // The three hidden test items come back only in the 3D menu; menus are
  // not yet kept by the window layer.
  return 0;
}

}  // extern "C"
