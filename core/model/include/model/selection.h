#pragma once
// The pick state of the graphic window (mode, type and colour masks),
// selections of entities by a single pick, a window, a line through two
// points or all at once, the highlight-and-ask confirmations, and the
// snaps with which the point input turns a click into a model point.
#include "model/ent_list.h"
#include "model/obj3d.h"
#include "model/picking.h"

extern "C" {

// ---- Pick state (under the display lock) ----
// 0 no pick, 1 one entity, 2 a group; returns the previous mode.
int SetPickMode(int mode);
int GetPickMode();
// Entity type bits the pick accepts (65535 all); colour bit c accepts
// colour index c.
void SetPickEntMask(int mask);
int GetPickEntMask();
void SetPickColorMask(int mask);
int GetPickColorMask();
// Element types of the object pick dialog (bit 0 points, 1 lines, polylines
// and chains, 2 curves, 3 surfaces, 4 shells) as entity type bits.
int ElemTypeToMask(int elementTypeBits);
void SetPickElemType(int elementTypeBits);

// ---- Shaded display ----
// One hit of the OpenGL selection: {number of names, minimum depth,
// maximum depth, name}; the name is the entity id, with 0x10000000 for a
// point and 0x20000000 for a curve, line, polyline or point chain.
struct GlHit {
  unsigned names;
  unsigned min_depth;
  unsigned max_depth;
  unsigned name;
};
// The hit a pick takes: the nearest point, else the nearest curve, else the
// nearest of all; the earlier hit on a tie. 0 for a single hit.
int GlChooseHit(const GlHit* hits, int count);

// ---- Selections ----
enum PickType { kPickSingle = 1, kPickWindow = 2, kPickLine = 3, kPickAll = 4 };
// Collects the pickable entities of the element types and colours into
// *list (nodes at the head): 1 single at (x1, y1), 2 touching the device
// rectangle, 3 crossed by the segment, in order along it, 4 all shown on
// levels that are on. 0 only when a single pick found nothing.
int SelectEntitiesInArea(int pickType, int elementTypeBits, int colourMask, double x1, double y1, double x2,
                         double y2, EntListNode** list);
// Merges picks into a selection: an entity picked again leaves it. The
// pick nodes are taken over. Returns the change of the selection's length.
int ToggleSelection(EntListNode** selection, EntListNode* picks);
// Unmarks, redraws and frees the list; the head is cleared.
void DeselectEntList(EntListNode** head);

// ---- Confirmations: the entities are highlighted while the question is asked ----
int ConfirmEntity(Obj3D* entity);
int ConfirmEntityMsg(Obj3D* entity, int question);
int ConfirmPickedEntity(PickResult* pick);
int ConfirmEntList(EntListNode* list, int question);
int ConfirmSelection(EntListNode** head);

// ---- Markers: point entities on the pending list that cannot be picked ----
// The current marker of the point input (colour 14, dotted).
Obj3D* ShowTempMarker(double x, double y, double z);
// A marker for modelling commands (colour 13, dotted); null when no memory.
Obj3D* CreateMarkerPoint(double x, double y, double z);

// ---- Point input ----
// Device pixels to view coordinates of the current view, in place.
void ScreenToModel(double* x, double* y);
// In: device x, y; out: the model point. 1, or 0 after error 301.
int SnapToEntityPoint(double* x, double* y, double* z);
int SnapToCurveOrSurface(double* x, double* y, double* z);
// In: view coordinates x, y; out: the model point (at the work depth when
// useDepth is 1).
void ViewPointToModel(double* x, double* y, double* z, int useDepth);

}  // extern "C"

namespace zor::model {
// Told of every change of the pick mode (old, new), under the display
// lock: the shaded display's hover highlight starts and ends with a pick.
using PickModeListener = void (*)(int old_mode, int new_mode);
void set_pick_mode_listener(PickModeListener listener);
// True when the colour mask has the bit of the colour index (modulo 32).
bool colour_in_pick_mask(int colour, int mask);
}  // namespace zor::model
