#pragma once
// Handles of the resource libraries: the numbered strings, dialog
// templates and menus of the 3D core and of the 2D library.
#include "platform/win_types.h"

extern "C" {

HINSTANCE GetResInstance();
HINSTANCE GetResInstance2D();

}  // extern "C"
