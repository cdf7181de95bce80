#pragma once
// Looking at and pointing into the detail: the properties the core reads
// and writes on 2D objects, the level operations on picked groups, the
// snapping of point input to element points, picking one object under the
// cursor, selection lists with their states and direction marks, the
// viewport exports and the point input of the drafting commands.
#include <cstdint>

#include "lib2d/detail.h"
#include "lib2d/undo2d.h"

// Kind flags as callers pass them: 1 points and circles, 2 lines, 4 arcs,
// 8 splines, 16 contours, 64 texts, 128 dimensions (223 or 0xFFFF: all).
// Pick flags (the form picking uses): the same but 0x20 lets contour
// members be taken as elements, 0x40 texts and 0x80 dimensions.
inline constexpr int kPickMembers2D = 0x20;
inline constexpr int kPickContours2D = 0x10;
inline constexpr int kPickTexts2D = 0x40;
inline constexpr int kPickDimensions2D = 0x80;

// ---- Module state ----
// 0 no reverse state, 1 direction arrows, 2 tick marks.
extern "C" int SetReverseSelection2D(int mode);
int ReverseSelectionMode2D();
// Contour members may be taken as elements while on (initially on).
void SetMemberPicking2D(int on);
int MemberPicking2D();
void SetCurrentSelection2D(ObjectList2D* list);
ObjectList2D* CurrentSelection2D();
// Back to the state at load (tests).
void reset_selection_state2d();

// ---- Properties (the core's order of arguments: object first) ----
extern "C" {
int GetProperty2D(void* object, int property);
void SetProperty2D(void* object, int property, int value);
const char* Get_Zor_path2D();
void* LevelGetGroup(int prompt);
void set_entities_level2D(void* list, int level);
void copy_entities_level2D(void* list, int level);
void LevelDeselectGroup(void* list);
}

// ---- Snapping: cursor pixels in, drawing units out; z := 0 ----
extern "C" {
int zor_point_on_curve(double* x, double* y, double* z);
int zor_center(double* x, double* y, double* z);
int zor_midlpoint(double* x, double* y, double* z);
int zor_find_marker(double* x, double* y, double* z);
int zor_cross_point(double* x, double* y, double* z);
void DeviceToWorld2D(double* x, double* y);
void request_locator_2D(double* x, double* y);
// The nearest grid node within the snap sensitivity (a fraction of a
// step) replaces (x, y), drawing units; 1 when it snapped.
int SnapToGrid2D(double* x, double* y);
}

// ---- Picking one object ----
// 1 found (ref filled), -1 nothing. (x, y) in window pixels.
int LocateObject2D(double x, double y, int pick_flags, int colour_mask, ObjectRef2D* ref);
extern "C" int zor_confirm_object(ObjectRef2D* ref);
extern "C" int confirm_group_list(ObjectList2D** list);
void HighlightObject2D(const ObjectRef2D* ref);
void UnhighlightObject2D(const ObjectRef2D* ref);

// ---- Selection lists ----
int SelectObjects2D(int prompt, int kinds, ObjectList2D** list);
int SelectObjectsWithMembers2D(int prompt, int kinds, ObjectList2D** list);
int CollectPickedObjects2D(int prompt, int pick_types, int kinds7, ObjectList2D** list);
// Kind flags packed into the seven bits of a pick: texts (64) become 32,
// dimensions (128) 64, the bit of 32 dropped.
int PackPickKinds2D(int kinds);
extern "C" int UpdateSelectedGroup(ObjectList2D** list, ObjectList2D* added);
extern "C" int inverse_entity_state(ObjectList2D* node);
void DrawSelectionMark2D(ObjectList2D* node);
void RedrawSelectionMarks2D();
void FreeSelection2D(ObjectList2D** list);
ObjectList2D* ListAllObjects2D(Detail* d);
int ListContours2D(ObjectList2D** list);
// Shows the direction of the picked object with an arrow at its picked
// point and asks the question until it is answered 1 (or, with `anyYes`,
// any answer above 0): 0 turns the arrow round. 1 then, the sign -1 when
// the arrow was accepted as first drawn, changing with every turn (1 for a
// contour member without a direction); below 0 the answer that cancelled.
int AskDirectionAt2D(const ObjectRef2D* pick, int question, bool anyYes, int* sign);
// The same for a member of a contour at its middle, question 76, any
// answer above 0 accepting: 1, or 0 when cancelled.
int AskContourDirection2D(Contour2D* c, Element2D* member, int* sign);
// The side of the picked element: its normal at the picked point, first
// to the right of its direction (side +1), turned round by each answer 0
// to question 76 until one above 0 accepts it (-1 the left side). 1, or
// 0 when cancelled.
int ChooseSide2D(const ObjectRef2D* pick, int* side);
// The direction arrows of the picked contour (or element) in a drawing
// colour; colour 0 erases them.
void ShowContourDirection2D(const ObjectRef2D* pick, int colour);
int CountObjects2D(ObjectList2D** list);
namespace zor2d {
// Widens the box by every listed element, contour, text and dimension
// (the box handed in is kept when the list adds nothing); 1.
int SelectionExtents(const ObjectList2D* list, double* xmin, double* ymin, double* xmax, double* ymax);
}  // namespace zor2d
// The direction marks: an arrow (sign +1 forward, -1 backward) or a tick
// along (dx, dy) at a point, in a drawing colour.
void DrawArrowMark2D(int colour, double x, double y, double dx, double dy, int sign);
void DrawTickMark2D(int colour, double x, double y, double dx, double dy);

// ---- Points ----
extern "C" int pick_point(int prompt, double* x, double* y);
extern "C" int select_point(double x, double y);
int ChooseTempPoint2D(double* x, double* y, double* dx, double* dy);
extern "C" int set_start_point2D(double* x, double* y, double* z);

// ---- Viewport (0 and nothing done while the 2D drawing is not active) ----
extern "C" {
int MoveViewport_2D(double fx, double fy);
int ScaleViewport_2D(double first, double factor);
int RedrawViewport_2D();
int SetCenterScene_2D();
int RotateViewport_2D();
int zor_resize_window_2D();
int MainMenu2D(int code);
}

// The drawing position of the next click, the prompt shown while waiting
// (no snapping); the wait's status (1 a click, below 1 ended).
int ClickedPoint2D(int prompt, double* x, double* y);
// What the point input gives pick_point: the core's point input once it
// registers "PointInput2D" as an entry; until then a plain wait for a
// point (snapped to the grid). 1 a point, 0 or less ended or cancelled.
int PointInput2D(int prompt, double* x, double* y);

// Registers the exports of selection, snapping, the viewport, the 2D
// parameters, the calculator and the help, and wires the journal, hot keys
// and redraw to them (WireSelection2D alone: tests).
void Zor2DRegisterSelectionEntries();
void WireSelection2D();
