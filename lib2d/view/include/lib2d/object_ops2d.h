#pragma once
// The state fields of any referenced 2D object, and drawing and erasing
// it by its kind (plain or bit-inverted as in creation records).
#include <cstdint>

struct ObjectFields2D {
  int32_t* level = nullptr;
  int32_t* colour = nullptr;
  int32_t* selected = nullptr;
};

// Null fields for a kind that is none of the four.
ObjectFields2D object_fields2d(int32_t kind, void* object);
void draw_object2d(int32_t kind, void* object);
// A contour erased whole redraws what other contours hold of its members;
// otherwise only its members are erased.
void erase_object2d(int32_t kind, void* object, bool contour_whole);
