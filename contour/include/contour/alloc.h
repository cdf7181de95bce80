#pragma once
#include "contour/export.h"
// The engine's record allocation. Every record is one zero-filled block, a
// copy of a whole record, or a block its maker fills in whole.
// Tests make allocations fail through plat::fault (Point::allocation) to
// check that failing operations free what they built and leave their out
// references null.
#include <cstddef>

CONTOUR_API void* ContourCalloc(std::size_t size);
CONTOUR_API void ContourFree(void* p);
// How the blocks of a list lie: each was taken for the same `size` bytes,
// and holds the pointer to the next `link` bytes into it.
struct ContourBlockList {
  std::size_t size;
  std::size_t link;
};
CONTOUR_API long ContourLiveBlocks();  // blocks allocated through ContourCalloc and not freed
