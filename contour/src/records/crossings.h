#pragma once
// Crossings of two elements: segment/segment, segment/arc, arc/arc.
// Codes: 0 none, 1 one point, 2 two points (a touching reported as two equal
// points), 3 overlap along one line or circle (from the first to the second
// point), 4 two arcs of one circle touching at both ends, 5 the same arc.
// Only the result slots named by the code are written.
#include "contour/records.h"

int CrossLines(double ax, double ay, double bx, double by, double cx, double cy, double dx,
               double dy, double* x1, double* y1, double* x2, double* y2);
// CrossLines for a first segment whose length `measured` is Dist(a, b) as
// measured already (a chain's measuring walk takes the same root): the same
// result without taking the root again.
int CrossLinesMeasured(double measured, double ax, double ay, double bx, double by, double cx,
                       double cy, double dx, double dy, double* x1, double* y1, double* x2,
                       double* y2);
int CrossLineArc(double ax, double ay, double bx, double by, double sx, double sy,
                 const BCntElement* arc, double* x1, double* y1, double* x2, double* y2);
int CrossArcArc(double s1x, double s1y, const BCntElement* arc1, double s2x, double s2y,
                const BCntElement* arc2, double* x1, double* y1, double* x2, double* y2);

// Whether the segment a->b and an arc starting at b meet only at b: true
// when CrossLineArc(a, b, b, arc) reports no point, or only points within
// `within` of b. Conservative: false whenever it cannot tell cheaply (the
// line cuts the circle twice, or the segment is shorter than the ninth).
// `length`, if given, receives the segment's length; `measured`, when not
// negative, is that length as Dist(a, b) measured it already.
bool LineMeetsArcOnlyAtJoin(double ax, double ay, double bx, double by,
                            const BCntElement* arc, double within, double* length = nullptr,
                            double measured = -1);
// Whether the segments a->b and b->c meet only at b: true when
// CrossLines(a, b, b, c) reports no point, or only one within `within` of b.
// Conservative: false whenever it cannot tell cheaply (the two nearly on one
// line, or a segment shorter than the ninth). `length` receives the first
// segment's length.
bool LinesMeetOnlyAtJoin(double ax, double ay, double bx, double by, double cx, double cy,
                         double within, double* length);
// Whether CrossLines(a, b, b, c) surely reports no point, without its root:
// both segments longer than the ninth, c runs on from b at most a right
// angle off the direction of a->b, and both short enough beside the ninth
// for no rounding to matter. Conservative: false whenever it cannot tell so.
bool LinesRunOnPastJoin(double ax, double ay, double bx, double by, double cx, double cy);
// Whether an arc from s and the segment from its end to b meet only at that
// join: true when CrossLineArc(join, b, s, arc) reports no point, or only
// points within `within` of the join. Conservative like
// LineMeetsArcOnlyAtJoin, and false too when the arc's start lies on the
// segment. `length`, if given, receives the segment's length (as
// Dist(join, b)) once the test has measured it, and is left as it is when
// the test ends before. `measured`, where not negative, is that length,
// taken before.
bool ArcMeetsLineOnlyAtJoin(double sx, double sy, const BCntElement* arc, double bx, double by,
                            double within, double* length = nullptr, double measured = -1);
