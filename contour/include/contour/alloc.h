#pragma once
// The engine's record allocation. Every record is one zero-filled block.
// Tests can make an allocation fail to check that failing operations free
// what they built and leave their out references null.
#include <cstddef>

void* ContourCalloc(std::size_t size);
void ContourFree(void* p);

// After `count` further successful allocations, every allocation fails until
// the hook is reset with a negative count.
void ContourFailAllocationsAfter(long count);
long ContourLiveBlocks();  // blocks allocated through ContourCalloc and not freed
