#pragma once
// The stock block panel "EDITBLOCK": the six limits of a block (xmin, ymin,
// zmin, xmax, ymax, zmax), edited in place while the command waits, with
// locks, values the command fixed, growth and reset.

extern "C" {

// block, locks and fixed are the caller's arrays of six; result receives
// the button's code (1 OK, 2 apply/grow/reset, 3 button 4, 0 Cancel). They
// must live until the panel is closed.
void EditBlockPanelOpen(double block[6], int locks[6], const int fixed[6], int* result);
// Reads the six fields and the growth into the block: 1, or 0 when a field
// does not read or a minimum exceeds its maximum.
int EditBlockPanelRead();
void EditBlockPanelClose();

}  // extern "C"
