#pragma once
// The machine parameters and stock block dialogs of the technology
// settings.
#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

// "DNCSTANOK": 1 confirmed (values written back), 0 cancelled.
int MachineDialog(HWND owner, double* dx, double* dy, int* draw, int* base);
// "ZAG": 0 cancelled, 1 confirmed, 2 confirmed with the request to take
// the block from the drawing; on 1 and 2 the values are written back.
int StockBlockDialog(HWND owner, double origin[3], int* shown, int* origin_mode, int* kind_index,
                     double size[3]);

// The exports: DNCSTANOK over the machine parameters of the registry, and
// ZAG over the stock block of the settings.
UVPOST_API int S_Params(HWND parent);
UVPOST_API int SetBlock(HWND parent);

}  // namespace uvpost
