#pragma once
// DXF drawings into model items: the entities of the ENTITIES section and
// of every block they insert, placed in the model's coordinates.
#include <string>

#include "model_items.h"

namespace trans {

enum class DxfResult { Read, Unreadable, Empty };

// Read: items hold the drawing's points, lines, polylines and curves.
// Unreadable: the text is no DXF drawing (no group pairs, or no ENTITIES
// section). Empty: nothing the model can hold.
DxfResult read_dxf_items(const std::string& text, ModelItems& items);

}  // namespace trans
