#pragma once
// The level combo box, and owner-drawn combo boxes of colours: item i
// shows colour name i (the lines of message 138) over the swatch of
// palette entry colour_of_item(i).
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Fills the combo with the colour names and selects item selection.
ZOR3D_API int InitColorList(HWND dialog, int combo, int selection);
// The selected item (0 when none).
ZOR3D_API int GetColorList(HWND dialog, int combo);
// Fills the combo with the level numbers 1 .. the highest level ("%-d")
// and selects the given level.
ZOR3D_API int InitLevelList(HWND dialog, int combo, int level);
// Draws an item of combo when the draw-item record belongs to control;
// 1 when it did.
ZOR3D_API int DrawColorItem(int combo, int control, const void* draw_item);

}  // extern "C"

namespace zor::shell {
// Palette entry shown by item i (0..15).
int colour_of_item(int item);
}  // namespace zor::shell
