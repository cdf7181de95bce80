#pragma once
// Moving, rotating, scaling, mirroring and stretching the objects of the
// drawing, in place or as copies, each application one undo step; and the
// object-level transforms the script functions use.
#include "lib2d/detail.h"
#include "lib2d/undo2d.h"

// The object of the reference copied through the current transform (kind
// and pointer; none for an unknown kind or a failed copy).
ObjectRef2D CopyObjectThroughTransform2D(const ObjectRef2D& source);

// Applies a selection `count` times: before copy i (1 .. count) `set`
// sets the current transform for it (stage 0; while it answers true for
// stage 1, 2 ... the copy is transformed again by what it sets); count 0 or less replaces the objects
// (each copy takes over the state, level and colour of its source, and the
// selection then holds the copies). One undo step; Esc stops the copying,
// and what was copied until then is still recorded. False on Esc.
using TransformSetter2D = bool (*)(int i, int stage, const void* data);
bool ApplyTransformCopies2D(ObjectList2D* selection, int count, TransformSetter2D set, const void* data);

// The script functions' in-place transform of one reference (contours,
// elements and texts): 1 rotate about (x1, y1) by value radians, 2 move
// by (x2, y2), 3 scale about (x1, y1) by value, 4 mirror about the line
// through the two points. Not recorded for undo: the source is forgotten
// by the journal first and then freed.
void transform_object_ref(ObjectRef2D* ref, int kind, double x1, double y1, double x2, double y2, double value);
// A copy of the source's object in place (move by 0, 0) into target.
void duplicate_object_ref(const ObjectRef2D* source, ObjectRef2D* target);

void RotateCopiesCommand();
void MoveCopiesCommand();
void ScaleCopiesCommand();
void MirrorCommand();
void StretchToLineCommand();
// Mode 1 move, 2 move and rotate, 3 move, rotate and scale by point pairs.
void MoveByPointsCommand(int mode);
// Copies (or the objects themselves) moved, or turned about a centre, to
// each point the person drags them to; one undo step per placement.
void MoveByDragCommand();
void RotateByDragCommand();
// The selection moved so that its extents meet a picked point or
// rectangle on the sides the alignment dialog names.
void AlignToBoxCommand();
// The dragged selection drawn in colour 13 moved (or turned) to the
// cursor at (x, y): the drag commands' figure. 0 when nothing is dragged.
int DrawDragPreview2D(double x, double y);

// Back to the values at load (tests).
void reset_transform_commands2d();
void reset_drag_align2d();
void Zor2DRegisterTransformCommands();
