#pragma once
// The segments of a piece item in order, as the distance searches and the
// proofs that spare them walk it (not installed).
#include "contour/stretches.h"

// fn(e, sx, sy, ex, ey, startPos, endPos) for element e's stretch from (sx,
// sy) to (ex, ey), in order, nothing copied; stops (false) when fn is false.
template <typename Fn>
bool ForPieceStretches(const PieceItem* it, Fn fn) {
  double sx = it->startX, sy = it->startY;
  double sp = it->startPos;
  for (const BCntElement* e = it->firstElement; e; e = e->next) {
    const bool last = e == it->lastElement;
    const double ex = last ? it->endX : e->x, ey = last ? it->endY : e->y;
    const double startPos = e == it->firstElement ? it->startPos : sp;
    const double endPos = last ? it->endPos : e->cumLength;
    if (e == it->firstElement && e->prev == nullptr && !last) {
      // A piece that begins at a contour's start point: the first element
      // holds only that point.
    } else if (!fn(e, sx, sy, ex, ey, startPos, endPos)) {
      return false;
    }
    sx = ex;
    sy = ey;
    sp = endPos;
    if (last) break;
  }
  return true;
}
