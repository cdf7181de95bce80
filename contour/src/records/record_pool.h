#pragma once
// The record pool's state and its fast path, for the engine's own record
// makers: taking a block its size class's free list holds is a few loads
// and stores, and the offset of a long contour makes hundreds of thousands
// of records; a call into the allocator for each cost more than the taking.
// Everything else about the pool stays in alloc.cpp.
#include <cstddef>
#include <cstring>

#include "platform/fault_injection.h"
#include "platform/sanitizer.h"
#include "alloc_internal.h"

// Under AddressSanitizer every block goes to the C heap, so that the
// sanitizer still sees each record's lifetime.
#define CONTOUR_POOL (!ZOR_ADDRESS_SANITIZER)

namespace record_pool {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kHeader = 16;  // the block's size class; keeps the block 16-aligned
constexpr int kClasses = 32;
constexpr std::size_t kPooledMax = kClasses * kGrain;
constexpr std::size_t kLine = 64;  // bytes of a cache line

// The class of blocks of `size` bytes (1 to kPooledMax).
constexpr int ClassOfSize(std::size_t size) { return static_cast<int>((size - 1) / kGrain); }

// Whether blocks of class `cls` start on a line and take whole lines: those
// longer, with their header, than two lines.
constexpr bool Lined(int cls) {
  return kHeader + (static_cast<std::size_t>(cls) + 1) * kGrain > 2 * kLine;
}

// The bytes carving a block of class `cls` moves the cursor on by, its
// header with it (less the padding that puts a lined block on a line): the
// blocks carved one after another lie this far apart.
constexpr std::size_t CarvedBytes(int cls) {
  const std::size_t bytes = kHeader + (static_cast<std::size_t>(cls) + 1) * kGrain;
  return Lined(cls) ? (bytes + kLine - 1) / kLine * kLine : bytes;
}

struct FreeBlock {
  FreeBlock* next;
};

struct Chunk;

struct Pool {
  FreeBlock* free[kClasses];
  char* cursor;
  std::size_t left;
  Chunk* chunks;   // the first chunk
  Chunk* current;  // the chunk being carved; null before the first
};

// Constant-initialised and never torn down: records freed by other
// libraries' exit code still find their pool. Like the rest of the
// engine's state the pool serves one thread at a time.
[[gnu::visibility("hidden")]] extern Pool gPool;
[[gnu::visibility("hidden")]] extern long gLive;  // blocks taken and not freed

inline int& ClassOf(void* block) {
  return *reinterpret_cast<int*>(static_cast<char*>(block) - kHeader);
}

// A block of at least `size` bytes that no free list holds (without the
// pool, any block).
[[gnu::visibility("hidden")]] void* TakeFresh(std::size_t size);

// A block of at least `size` bytes; pooled blocks come as they were left.
inline void* Take(std::size_t size) {
#if CONTOUR_POOL
  if (size == 0) size = 1;
  if (size <= kPooledMax) {
    const int cls = ClassOfSize(size);
    if (FreeBlock* f = gPool.free[cls]) {
      // A block lies on the free list of the class it notes.
      gPool.free[cls] = f->next;
      return f;
    }
  }
#endif
  return TakeFresh(size);
}

// ContourAllocFilled, inline.
inline void* AllocFilled(std::size_t size) {
  if (plat::fault::fails(plat::fault::Point::allocation)) return nullptr;
  void* p = Take(size);
  if (p) ++gLive;
  return p;
}

// ContourCalloc, inline: where the size is known at the call, clearing the
// block is a few stores in place rather than a call.
inline void* AllocCleared(std::size_t size) {
  void* p = AllocFilled(size);
  if (p) std::memset(p, 0, size);
  return p;
}

}  // namespace record_pool
