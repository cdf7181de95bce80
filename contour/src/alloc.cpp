#include "contour/alloc.h"

#include <cstdlib>

namespace {
long gFailAfter = -1;
long gLive = 0;
}  // namespace

void* ContourCalloc(std::size_t size) {
  if (gFailAfter == 0) return nullptr;
  if (gFailAfter > 0) --gFailAfter;
  void* p = std::calloc(1, size);
  if (p) ++gLive;
  return p;
}

void ContourFree(void* p) {
  if (!p) return;
  --gLive;
  std::free(p);
}

void ContourFailAllocationsAfter(long count) { gFailAfter = count; }

long ContourLiveBlocks() { return gLive; }
