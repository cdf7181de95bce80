#pragma once
// The 2D session's model state, shared by the sources of the detail model:
// which detail is current and edited, the chain of blocks, the lookup
// cursors and the font list. A part of the session's context.
#include "lib2d/detail.h"
#include "point_index.h"

struct ModelState2D {
  Detail* current = nullptr;
  Detail* edited = nullptr;  // the detail the 2D mode edits
  Detail* chain_first = nullptr;
  Detail* chain_last = nullptr;
  // lookup cursors
  PointIndex2D point_index;  // of one detail's point table
  DetailPoint* point_id_cursor = nullptr;
  DetailPoint* last_appended = nullptr;
  Element2D* element_cursor = nullptr;
  Element2D* spline_cursor = nullptr;
  bool spline_cursor_started = false;
  // contour building
  DetailPoint* preferred_start = nullptr;
  int prepended_last = 0;
  // fonts
  FontEntry* fonts = nullptr;
  int font_truetype = 0;
};

ModelState2D& model2d();

// Drops the point index when it is d's: d's list is freed or moved.
void forget_point_index(const Detail* d);
