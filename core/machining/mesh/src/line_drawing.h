#pragma once
// Drawing a list of section lines as polyline entities, one per line at
// the line's height, prepended to the entity list (so in the reverse
// order of the lines). A polyline that cannot be made has been reported
// by its maker; its line is passed over.
#include "mesh/zlevel.h"
#include "model/ent_list.h"

namespace zor::mesh {

// Puts the m points at height z into a new polyline at the head of the
// list: 1 when drawn.
int PrependPolyline(EntListNode** list, const Point2Array& pts, int m, double z);
// The same for the first m points in 3D.
int PrependPolyline(EntListNode** list, const PointArray& pts, int m);

template <class Line, class ToPoints>
EntListNode* DrawLineList(Line* list, double tol, int* count, ToPoints toPoints) {
  *count = 0;
  EntListNode* entities = nullptr;
  Point2Array pts;
  for (Line* line = list; line; line = line->Next) {
    int m = 0;
    toPoints(line, tol, &m, &pts);  // the points made so far are drawn
    *count += PrependPolyline(&entities, pts, m, line->Z);
  }
  return entities;
}

}  // namespace zor::mesh
