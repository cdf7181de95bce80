#pragma once
// The utility commands of the 2D machining menu (the command group
// M2D_Utils): union, intersection and difference of contours, cutting
// objects by contours, offsets by a value, by a cutter, by slope, by the
// stored width and fine offsets, hatching a region and the stock blank.
// Results are shown and confirmed (question 82), asked once per command
// run what becomes of the source objects (delete, hide or keep), stored as
// contour entities and recorded in the 2D undo journal.
#include "contour/records.h"
#include "lib2d/export.h"

struct ObjectList2D;
struct ObjectRef2D;

extern "C" {
// The command group (returns 0): sub-code 1 offset (EQDS), 2 hatching, 3 offset by a
// value, 4 offset by a cutter, 5 stock blank, 6 lathe cutter outline, 7
// union, 8 difference, 9 intersection, 10 offset by slope, 11 cut by
// contours, 12 fine offset, 13 sheet layout, 14 offset by stored width.
ZOR2D_API int M2D_Utils(int subCode);
void Zor2DRegisterUtilityEntries();
}

namespace zor2d {

// 3 when the list holds nothing to draw, else 0; colour 15, or 0 to erase.
ZOR2D_API int DrawBCntList(BCnt* list, int erase);
// Stores the contours as contour entities (each head's owner names its
// entity); the number made.
ZOR2D_API int StoreBCntsAsEntities(BCnt* list);
// Clears the selection state (the numbers) of every object of the detail.
ZOR2D_API void ClearDetailEntityIds();

// The commands; each repeats until a selection is cancelled.
ZOR2D_API void CombineContours(int intersection);
ZOR2D_API void SubtractContours();
ZOR2D_API void CutByContours();
ZOR2D_API void WidthOffset();
ZOR2D_API void StockBlank2D();
ZOR2D_API void HatchContours();
// The lathe cutter dialog, a profile picked with the tool's side (question
// 76), and the path of the insert's reference point along it as a contour.
ZOR2D_API void LatheCutterOutline();

// The offset setups: the source contours with the offset parameters set;
// 0 when the user ends. `picked` (value and fine offsets) receives the
// picked objects; `height` (slope offset) the height of the new contours.
ZOR2D_API int EqdsOffsetSetup(BCnt** source);
ZOR2D_API int ValueOffsetSetup(BCnt** source, ObjectList2D** picked);
ZOR2D_API int CutterOffsetSetup(BCnt** source);
ZOR2D_API int SlopeOffsetSetup(BCnt** source, double* height);
ZOR2D_API int FineOffsetSetup(BCnt** source, ObjectList2D** picked);

// Utilities no menu command reaches. CentreLineWidths picks closed contours
// and then centre lines, and draws the widths of each closed contour along
// the first centre line inside it (as lines, not recorded for undo); it
// repeats until a selection ends (0). CreateWidthLines makes those lines
// from the widths a centre line carries (MeasureWidthsAlongBCnt) and draws
// its arcs in the colour. MarkGridCells marks the cells of a grid of nx by
// ny cells of side s from (x0, y0) that the row and column boundary
// segments (hatch segment records) touch; always 0.
ZOR2D_API int CentreLineWidths();
ZOR2D_API void CreateWidthLines(int colour, const BCntElement* chain);
ZOR2D_API int MarkGridCells(double x0, double unusedX, double y0, double unusedY, double s,
                            const BCntElement* rows, const BCntElement* columns, int nx, int ny);

// Two routines no menu command reaches. PickedContourOffsetSetup clears the
// entity numbers and picks one contour, then goes on as
// PickedContourOffsetSetupFrom; 0 when nothing is picked. Between them,
// PickObjectsWithDirection picks objects (lines, arcs, splines, contours)
// one after another with the prompt, each taken as TakePickWithDirection
// says, until nothing is picked: 1, or 0 when nothing is picked at the
// first pick with `first` set, or the negative answer that cancelled.
ZOR2D_API int PickedContourOffsetSetup(BCnt** out);
ZOR2D_API int PickObjectsWithDirection(int prompt, int ask, int first);

// SlideAgainstContour picks the fixed object (prompt 12), the objects to
// move (prompt 470), the gap left at the contact (value 206) and two
// points whose difference is the move; the moved copy of the last contour
// built from the objects becomes a drawing contour. The selection's result
// (0 or below ends it), or 0 when a later step is cancelled.
// TurnAgainstContour picks the fixed and the turned object (prompt 480),
// the pivot and the sense (value 206, +1 counter-clockwise, -1
// clockwise); the turned copy becomes a drawing contour.
ZOR2D_API int SlideAgainstContour();
ZOR2D_API void TurnAgainstContour();

// The steps of those two routines after their single-object pick.
// PickedContourOffsetSetupFrom, for the contour `first` picked: picks the
// contours to offset (reverse picking on), asks the distance (message 230),
// sets the offset parameters (mode 1, the shared corner angles and
// algorithm) and builds the closed contours into out; `first` gets the
// selection state 1. 1, or 0 when a step is cancelled or nothing is picked.
// TakePickWithDirection, for one pick of objects with their directions
// (pick result `pickResult`): a contour or a free element picked plainly
// (1) gets the selection state 1, or with `ask` 1 the sign its direction
// is accepted with (question 77; see AskDirectionAt2D); a member of a
// contour picked as an element is skipped. 0 for the next pick, or the
// answer below 0 that cancelled.
ZOR2D_API int PickedContourOffsetSetupFrom(const ObjectRef2D* first, BCnt** out);
ZOR2D_API int TakePickWithDirection(const ObjectRef2D* pick, int pickResult, int ask);

// The values the dialogs of the utilities keep between runs.
struct UtilitySettings {
  double blankDx = 5, blankDy = 5;
  int blankMethod = 0;
  double hatchAngle = 45, hatchSpacing = 2;
  double taperAngle = 0, taperDepth = 0;
  double eqdsDistance = 1, eqdsSecond = 1;
  int eqdsSide = 0, eqdsCount = 1, eqdsRegions = 0;
  double cutterDiameter = 10, cutterSecond = 0;
  int cutterRegions = 0;
  double offsetValue = 1;
  double pickedOffset = 1;
  double contactGap = 0, contactTurns = 1;
};
ZOR2D_API UtilitySettings& utility_settings();

}  // namespace zor2d
