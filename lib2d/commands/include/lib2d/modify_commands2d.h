#pragma once
// The modify commands of the drawing: lengthening or shortening an element
// at its picked end, the complement of an arc, breaking an element at a
// point, reversing directions, cutting elements back to two boundaries
// and filleting or sharpening contour corners.
#include "lib2d/detail.h"

// The spline element lengthened by d (shortened when negative) at its end
// nearer to (px, py), along its node list and beyond either end of it;
// false with error 308 when the new end would pass the other end.
bool ExtendSplineElement2D(Element2D* e, double px, double py, double d);
// (x, y) moved to the nearest point of the element when that lies within
// reach; param receives a spline's parameter there.
bool NearestPointOnElement2D(const Element2D* e, double reach, double* x, double* y, double* param);
// The arc runs the other way round its circle between the same ends.
void ComplementArc2D(Element2D* e);

void ExtendElementCommand();
void ComplementArcCommand();
void BreakElementCommand();
void ReverseDirectionCommand();
void TrimBetweenCommand();
void ContourFilletCommand();

// Registers the group's commands under the names the groups call.
void Zor2DRegisterModifyCommands();
