#pragma once
// The tabbed parameter dialogs of the 2D operations built from the pages
// the system holds: each loads its pages from the operation's records,
// stores them back after OK, and writes its cutter and strategy tables on
// "save as defaults". 1 after OK, 0 after Cancel.
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/strategy_pages.h"
#include "platform/win_types.h"

namespace zor2d {

int CentreContourMillDialog(CentreContourStrategy* strategy, Freza5Record* cutter);
int Engraving2DDialog(Engraving2dStrategy* strategy, Freza5Record* cutter);
int MarkingDialog(MarkingStrategy* strategy, Freza5Record* cutter);
int SpiderEngravingDialog(SpiderHeights* heights, SpiderFeeds* feeds, Freza5Record* cutter);
// The 3D engraving over the caller's window (the graphic window when null)
// reopens on the page it was last closed on; the second opening starts on
// the cutter page and leaves the remembered page as it was.
int Engraving3DDialog(HWND owner, Engraving3dParams* strategy, Freza5Record* cutter);
int Engraving3DDialogOnFirstPage(Engraving3dParams* strategy, Freza5Record* cutter);
// The cone engraving's cutter ("CONGR_INSTR", the seven rows of
// ConeCutterTable) and strategy; reopens on its last page.
int ConeEngravingDialog(ConeEngravingStrategy* strategy, Freza5Record* cutter);

}  // namespace zor2d
