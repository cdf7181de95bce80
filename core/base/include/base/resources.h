#pragma once
// Handles of the resource libraries: the numbered strings, dialog
// templates and menus of the 3D core and of the 2D library.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

ZOR3D_API HINSTANCE GetResInstance();
ZOR3D_API HINSTANCE GetResInstance2D();

}  // extern "C"
