#pragma once
// The point at a position along a chain of one line, read without the walk
// of the general search (not installed): most pieces of an offset are one
// line, and each cut of one finds a point on it once or twice.
#include <cmath>

#include "contour/records.h"
#include "geom_util.h"
#include "point_relations_internal.h"

// Whether `chain` is one line: a start and one line element.
inline bool IsOneLine(const BCntElement* chain) {
  const BCntElement* e = chain->next;
  return e && !e->next && e->arcDir == 0;
}

// PointAtLengthFrom's point at `s` along `chain`, which IsOneLine, by the
// same tests and the same expressions: the start within tolAccuracy of the
// start, the end within it of the end (or where the line is no longer than
// it), else the point on the line. The element that search names is always
// chain->next.
inline void PointAtLengthOnLine(const BCntElement* chain, double s, double* x, double* y) {
  const double ta = cgeom::T().tolAccuracy;
  const BCntElement* e = chain->next;
  if (s < ta) {
    *x = chain->x;
    *y = chain->y;
    return;
  }
  const BCntElement* p = e->prev ? e->prev : chain;
  const double seg = e->cumLength - p->cumLength;
  if (!(s > e->cumLength - ta) && std::fabs(seg) > ta && std::fabs(e->cumLength - s) > ta) {
    const double along = s - p->cumLength;
    *x = p->x + (e->x - p->x) * along / seg;
    *y = p->y + (e->y - p->y) * along / seg;
    return;
  }
  *x = e->x;
  *y = e->y;
}
