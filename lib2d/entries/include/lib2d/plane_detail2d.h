#pragma once
// The 2D commands that the 3D mode runs on the drawing of its current work
// plane, and the 2D mode's redraw and machining-contour exchange with the
// core.
struct BCnt;
struct Obj3D;

// Makes the current work plane's drawing the current detail (3D mode
// only): 1, or 0 in a 2D mode or without a current plane.
int enter_plane_detail();
// Gives the drawing back: what the journal recorded as created becomes
// twins of the plane, the twins are drawn, deleted objects are freed and
// no detail is current. The detail, or null when none was entered.
void* leave_plane_detail();
// Converts a created element (free of contours) or contour of an undo
// record into twins of the entered plane.
struct ObjectRef2D;
void convert_created_object(ObjectRef2D* record);

extern "C" {
// Makes the detail current and draws it in the graphic window.
void Draw_2D(void* detail);
// The machining contours of the detail's contours (through contours) and
// the machining points of its visible markers (returned and through
// points); the contours stay in the detail.
BCnt* all_2D_to_BCnts_and_free(void* detail, BCnt** contours, BCnt** points);
// The 3D mode's equidistant contours on its current work plane.
int M2D_3DMill(int);
}

void Zor2DRegisterPlaneEntries();
