#pragma once
// The engine's own allocation helpers: copies of whole records, blocks filled
// in whole, and the freeing of linked block lists.
#include "contour/alloc.h"

// A block holding a copy of the `size` bytes at source (a whole record);
// it counts as one allocation like ContourCalloc.
void* ContourDup(const void* source, std::size_t size);
// A block the caller fills in whole before reading any of it (a record
// whose every field it sets): it is not cleared first. It counts as one
// allocation like ContourCalloc.
void* ContourAllocFilled(std::size_t size);
// Frees the blocks of a list, from `first` on: ContourFree on each in turn.
// Knowing their size, the walk reads only the links: a block's own note of
// its size lies ahead of it, in the line before a record that starts on one.
void ContourFreeLinked(void* first, ContourBlockList blocks);
// Frees a list of head blocks, each after the chain of blocks it heads: the
// pointer `chainOffset` bytes into it. ContourFreeLinked on each chain, then
// ContourFree on its head, in turn.
void ContourFreeLinkedChains(void* first, ContourBlockList heads, std::size_t chainOffset,
                             ContourBlockList chain);
