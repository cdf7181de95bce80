#pragma once
// The tabbed parameter dialogs of the 3D strategies ("MIL_2B"): the cutter
// page first, then the strategy's pages. Each keeps its values under its
// own group below "Sys/Mill3D/", shows them when it opens, stores them on
// OK and hands them over; 3410 writes them to the program folder's
// parameter file and leaves the dialog open. 1 on OK, 0 on Cancel (the
// caller's variables and the store are then untouched).
#include "toolpath/stock_block.h"
#include "toolpath/strategy_records.h"

extern "C" {

// The mesh dialogs write step, accuracy, hatch angle, allowance, block
// mode, hatch type and the jump, move and direction switches into the
// block, the cutter and the clearance into the writer's settings, the
// slow length, the automatic block size and "Sys/Mill3D/bRound".
int Cont3DDialog(int variant, StockBlock* block);
int Mill2BDialog(StockBlock* block, int* aux_lines, int* trix_xy, int variant);
int EquidDialog(StockBlock* block);
int TrixDialog(StockBlock* block, int* cnt_path, int* cnt_then_trix);
int ZLevelDialog(ZLevelDialogValues* values);
int SrfUVDialog(CutterRecord* cutter, SurfaceDialogValues* values);
int CntOnSrfDialog(int variant, CutterRecord* cutter, SurfaceDialogValues* values);
// The cutter page alone.
int RecalcDialog(CutterRecord* cutter);

}  // extern "C"
