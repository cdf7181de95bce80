#pragma once
// The stock of a milling run, defined by the person: a box edited in the
// "EDITBLOCK" panel (mode 0), a prism over picked outline curves (mode 1)
// or the extent of one picked surface or shell (mode 2), with its preview
// in the graphic window while it is edited.
#include "model/ent_list.h"

extern "C" {

// min and max give the starting box and receive the stock box. The result
// lists the box outline (mode 0, a new entity), the outline curves (mode 1,
// new entities) or the picked object (mode 2); the caller frees the list
// and deletes the new entities. Null when the person cancels or something
// fails: then nothing has changed, neither the corners nor the stored
// stock box. An accepted stock is stored as the model's stock box.
EntListNode* DefineStockBlock(double min[3], double max[3], int mode);
// Mode 1 alone (the stored box is left to DefineStockBlock).
EntListNode* BuildStockFromOutlines(double min[3], double max[3]);
// A planar face bounded by a closed curve: a ruled patch over the curve's
// box at the curve's height, trimmed by it. Null on failure.
Obj3D* OutlineFace(Obj3D* curve);

// The stock command (sub-code: the mode): defines the stock from the
// model's extent (or the stored box), keeps it as the model's stock box
// for the strategies and stores the mode in the milling settings.
int StockBlockCommand(int mode);

}  // extern "C"
