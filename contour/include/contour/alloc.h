#pragma once
// The engine's record allocation. Every record is one zero-filled block.
// Tests make allocations fail through plat::fault (Point::allocation) to
// check that failing operations free what they built and leave their out
// references null.
#include <cstddef>

void* ContourCalloc(std::size_t size);
void ContourFree(void* p);
long ContourLiveBlocks();  // blocks allocated through ContourCalloc and not freed
