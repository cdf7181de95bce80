#pragma once
// What a command asks of the person in the graphic window: a point (typed
// in the point dialog, clicked, snapped to the grid or to an entity, with
// an offset), one entity, a group of entities through the object pick
// dialog, a rectangle or a line by two clicks. Every wait goes through
// PointWait; the statuses are those of command_thread.h.
#include "base/export.h"
#include "model/ent_list.h"
#include "model/picking.h"

extern "C" {

// ---- Points ----
// The clicked pixel of the graphic window.
int WaitPoint(double* x, double* y);
// A point with the current point and offset types, every type allowed; a
// and b have no effect.
int RequestPoint(int a, int b, int prompt, double* x, double* y, double* z);
// Point type 0 free, 1 an entity's characteristic point, 2 on a curve or
// surface; offset type 0 none, 1 dx dy, 2 polar, 3 dx and angle, 4 dy and
// angle. A null z asks for a 2D point.
int GetPointWithDialog(int* pointType, int pointMask, int* distanceType, int distanceMask, int prompt, double* x,
                       double* y, double* z);
// Grid snap of view coordinates while the grid is on.
void SnapToGrid(double* x, double* y);

// ---- One entity ----
int PickEntity(int prompt, int typeMask, PickResult* result);
int PickEntityNoConfirm(int prompt, int typeMask, PickResult* result);
int PickEntityWithDialog(int prompt, PickResult* result);
int PickEntityMaskWithDialog(int prompt, int typeMask, PickResult* result);
int PickEntityByDialog(int prompt, int* elementTypes, int typeMask, int* colourMask, PickResult* result);
// Opens the object pick dialog (level 0) or lays new settings over it
// (level 1, the old ones kept); a third push gives message 741 and 0.
int PushObjPickDialog(int pickType, int pickTypeMask, int elementTypes, int elementMask, int colourMask,
                      int enterDisabled);
int PopObjPickDialog();
// A selection of another module (the 2D mode's, which collects objects of
// its own) made beside the object pick dialog: Open pushes the dialog
// (what earlier dialogs handed over is dropped; a script's answer for the
// dialog as it opens is applied), Wait gives one input: what the dialog
// handed over first (-3 its pick type or filters changed, -4 its Enter, 0
// its finish button), else a click (1 with the pixel) or another status
// of PointWait; Close pops the dialog.
ZOR3D_API int OpenObjPickInput(int pickType, int pickTypeMask, int elementTypes, int elementMask, int colourMask,
                               int enterDisabled);
ZOR3D_API int WaitObjPickInput(int* x, int* y);
ZOR3D_API int CloseObjPickInput();

// ---- Groups ----
int SelectEntityGroup(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
int SelectEntityGroupAll(EntListNode** list);
int SelectEntityGroupNoConfirm(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
// Accumulating selection: a pick of an entity already selected takes it out.
int SelectEntities(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
// The 3D mode's group pick: *list emptied first, 1 when the user confirmed
// a group; a negative status frees the list again.
int SelectGroup3D(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
int SelectGroup3DAppend(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
int DeselectGroup3D(EntListNode* list);
int zor_select_group_3D(int prompt, int pickTypeMask, int elementMask, EntListNode** list);
int zor_deselect_group_3D(EntListNode* list);

// ---- Two clicks ----
ZOR3D_API int GetWindowRect2Points(double* x1, double* y1, double* x2, double* y2);
int GetLine2Points(double* x1, double* y1, double* x2, double* y2);
int GetModelRect2Points(double* x1, double* y1, double* x2, double* y2);

}  // extern "C"

namespace zor::shell {
// The offset (dx, dy) in the view plane of offset type 1..4 with the two
// distances; false after message 104 (the angle makes the distance
// impossible). Type 0 and unknown types give no offset.
bool point_offset(int type, double d1, double d2, double* dx, double* dy);
// Object pick dialog nesting level (0..2) and the remembered settings of
// the selection functions, back to their state at load (tests).
int obj_pick_level();
void reset_entity_input();
}  // namespace zor::shell
