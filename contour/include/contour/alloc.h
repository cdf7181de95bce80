#pragma once
#include "contour/export.h"
// The engine's record allocation. Every record is one zero-filled block, a
// copy of a whole record, or a block its maker fills in whole.
// Tests make allocations fail through plat::fault (Point::allocation) to
// check that failing operations free what they built and leave their out
// references null.
#include <cstddef>

CONTOUR_API void* ContourCalloc(std::size_t size);
// A block holding a copy of the `size` bytes at source (a whole record);
// it counts as one allocation like ContourCalloc.
CONTOUR_API void* ContourDup(const void* source, std::size_t size);
// A block the caller fills in whole before reading any of it (a record
// whose every field it sets): it is not cleared first. It counts as one
// allocation like ContourCalloc.
CONTOUR_API void* ContourAllocFilled(std::size_t size);
CONTOUR_API void ContourFree(void* p);
// How the blocks of a list lie: each was taken for the same `size` bytes,
// and holds the pointer to the next `link` bytes into it.
struct ContourBlockList {
  std::size_t size;
  std::size_t link;
};
// Frees the blocks of a list, from `first` on: ContourFree on each in turn.
// Knowing their size, the walk reads only the links: a block's own note of
// its size lies ahead of it, in the line before a record that starts on one.
CONTOUR_API void ContourFreeLinked(void* first, ContourBlockList blocks);
// Frees a list of head blocks, each after the chain of blocks it heads: the
// pointer `chainOffset` bytes into it. ContourFreeLinked on each chain, then
// ContourFree on its head, in turn.
CONTOUR_API void ContourFreeLinkedChains(void* first, ContourBlockList heads, std::size_t chainOffset,
                             ContourBlockList chain);
CONTOUR_API long ContourLiveBlocks();  // blocks allocated through ContourCalloc and not freed
