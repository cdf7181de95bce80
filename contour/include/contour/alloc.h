#pragma once
// The engine's record allocation. Every record is one zero-filled block, a
// copy of a whole record, or a block its maker fills in whole.
// Tests make allocations fail through plat::fault (Point::allocation) to
// check that failing operations free what they built and leave their out
// references null.
#include <cstddef>

void* ContourCalloc(std::size_t size);
// A block holding a copy of the `size` bytes at source (a whole record);
// it counts as one allocation like ContourCalloc.
void* ContourDup(const void* source, std::size_t size);
// A block the caller fills in whole before reading any of it (a record
// whose every field it sets): it is not cleared first. It counts as one
// allocation like ContourCalloc.
void* ContourAllocFilled(std::size_t size);
void ContourFree(void* p);
// Frees the blocks of a list, from `first` on, each linked to the next by
// the pointer `linkOffset` bytes into it: ContourFree on each in turn.
void ContourFreeLinked(void* first, std::size_t linkOffset);
// Frees a list of blocks linked at `linkOffset`, each after the chain of
// blocks it heads: the pointer `chainOffset` bytes into it, those blocks
// linked at `chainLinkOffset`. ContourFreeLinked on each chain, then
// ContourFree on its head, in turn.
void ContourFreeLinkedChains(void* first, std::size_t linkOffset, std::size_t chainOffset,
                             std::size_t chainLinkOffset);
long ContourLiveBlocks();  // blocks allocated through ContourCalloc and not freed
