#pragma once
// Clean-up of contour lists: restarting closed contours at a corner and
// thinning, collapsing straight runs, removing spikes, smoothing wiggles,
// sorting open from closed contours, remembering a contour's sense, and
// mapping a point onto a contour derived by element ids.
#include "contour/records.h"

// a - b folded into [-pi, pi].
double NormalizeAngleDiff(double a, double b);
// Remembers the side of a point at distance d left of the contour's start.
void MarkContourSide(BCnt* contour, double d);
// Reverses the contour when that point now lies on the other side.
void RestoreContourSide(BCnt* contour);
// Overwrites every element's id (0 free, 1 fixed) and param. 0, or 1 when a
// restart failed.
int RestartAtCorner(BCnt* list, double angleLimit, double deviationLimit);
void CollapseStraightRuns(BCnt* list, double tolerance);
void RemoveSpikes(BCnt* list, double angleLimit, double distanceLimit);
// Replaces runs of small turns (within the turn limit, no longer than the
// length limit) whose points lie within the deviation limit of their chord
// by that chord. 0, or 1 when out of memory.
int SmoothContourWiggles(BCnt* list, double turnLimit, double deviationLimit,
                         double lengthLimit);
// Both out lists come out in reverse input order; the input list ends null.
void SplitOpenClosed(BCnt** list, BCnt** open, BCnt** closed);
void MapPointToDerived(double x, double y, int mode, BCnt* source, BCnt* derived,
                       double* position, BCntElement** element, BCnt** sourceContour,
                       double* derivedPosition, BCntElement** derivedElement,
                       BCnt** derivedContour);
