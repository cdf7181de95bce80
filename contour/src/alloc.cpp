/*
 * Allocates zeroed heap blocks and counts those not yet freed.
 */
#include "contour/alloc.h"

#include <cstdlib>

#include "platform/fault_injection.h"

namespace {
long gLive = 0;
}  // namespace

void* ContourCalloc(std::size_t size) {
  if (plat::fault::fails(plat::fault::Point::allocation)) return nullptr;
  void* p = std::calloc(1, size);
  if (p) ++gLive;
  return p;
}

void ContourFree(void* p) {
  // Failed allocations were never counted, so null must skip the decrement.
  if (!p) return;
  --gLive;
  std::free(p);
}

long ContourLiveBlocks() { return gLive; }
