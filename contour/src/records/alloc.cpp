#include "contour/alloc.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "chain_ahead.h"
#include "platform/fault_injection.h"
#include "record_pool.h"
#include "alloc_internal.h"

// Blocks of up to kPooledMax bytes come from free lists per 16-byte size
// class, carved out of large chunks the engine keeps for its lifetime: an
// operation on long contours builds and drops hundreds of thousands of small
// records, and taking each from the C heap costs far more than the geometry
// (fresh pages on every call once the heap has been trimmed).

using namespace record_pool;

struct record_pool::Chunk {
  Chunk* next;  // the chunk taken up after this one: every chunk stays reachable
};

namespace record_pool {

// The allocator's own state, process-wide as the C heap's is: the records
// it hands out outlive any one operation and any reset of the engine.
long gLive = 0;
Pool gPool{};

}  // namespace record_pool

namespace {

#if CONTOUR_POOL

constexpr std::size_t kChunkBytes = std::size_t{1} << 21;
constexpr int kHeapClass = -1;  // a block taken from the C heap directly

// A chunk of kChunkBytes aligned to its size. Where the system backs such
// chunks with huge pages, first touching a chunk costs one page fault rather
// than hundreds: long contours fill many chunks in one call.
Chunk* NewChunk() {
  void* p = nullptr;
  if (posix_memalign(&p, kChunkBytes, kChunkBytes) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
  madvise(p, kChunkBytes, MADV_HUGEPAGE);
#endif
  return static_cast<Chunk*>(p);
}

// The padding that puts the block after the cursor on a line. A block
// longer than two lines starts on a line and takes whole lines (Lined): the
// fields a walk along a chain reads lie in the first 64 bytes of an element
// record, so that the walk touches one line per element rather than the two
// a block astride a line boundary would take.
std::size_t PadToLine(const char* cursor) {
  return (kLine - (reinterpret_cast<std::uintptr_t>(cursor) + kHeader) % kLine) % kLine;
}

// The block of class `cls` carved from the current chunk, its class set;
// null where the chunk has too little left (or none is taken up yet).
inline void* CarveHere(int cls) {
  const std::size_t bytes = CarvedBytes(cls);
  const bool lined = Lined(cls);
  const std::size_t pad = lined ? PadToLine(gPool.cursor) : 0;
  if (gPool.left < bytes + pad) return nullptr;
  void* block = gPool.cursor + pad + kHeader;
  gPool.cursor += pad + bytes;
  gPool.left -= pad + bytes;
  ClassOf(block) = cls;
  return block;
}

// Carving once the current chunk runs out: the next chunk, taken up (and
// made where none is kept), serves any pooled size.
[[gnu::noinline]] void* CarveFromNextChunk(int cls) {
  Chunk* chunk = gPool.current ? gPool.current->next : gPool.chunks;
  if (!chunk) {
    chunk = NewChunk();
    if (!chunk) return nullptr;
    chunk->next = nullptr;
    (gPool.current ? gPool.current->next : gPool.chunks) = chunk;
  }
  gPool.current = chunk;
  gPool.cursor = reinterpret_cast<char*>(chunk) + kHeader;
  gPool.left = kChunkBytes - kHeader;
  return CarveHere(cls);
}

// A block too long for the pool, from the C heap.
[[gnu::noinline]] void* TakeFromHeap(std::size_t size) {
  auto* raw = static_cast<char*>(std::calloc(1, kHeader + size));
  if (!raw) return nullptr;
  *reinterpret_cast<int*>(raw) = kHeapClass;
  return raw + kHeader;
}

// The class of the blocks taken for `size` bytes.
int ClassForSize(std::size_t size) {
  if (size == 0) size = 1;
  return size <= kPooledMax ? ClassOfSize(size) : kHeapClass;
}

// Releases a block of class `cls`, the class it notes.
void ReleaseAs(void* p, int cls) {
  assert(ClassOf(p) == cls);
  if (cls == kHeapClass) {
    std::free(static_cast<char*>(p) - kHeader);
    return;
  }
  auto* f = static_cast<FreeBlock*>(p);
  f->next = gPool.free[cls];
  gPool.free[cls] = f;
}

void Release(void* p) { ReleaseAs(p, ClassOf(p)); }

// The bytes between blocks of class `cls` carved one after the other (none
// for blocks from the C heap).
std::size_t CarvedStride(int cls) { return cls == kHeapClass ? 0 : CarvedBytes(cls); }

// With every block free, carving starts again at the first chunk: the free
// lists hold blocks in the order earlier operations dropped them, scattered
// over all chunks, and a chain built from them would jump between pages at
// every element.
void Rewind() {
  for (FreeBlock*& f : gPool.free) f = nullptr;
  gPool.current = nullptr;
  gPool.cursor = nullptr;
  gPool.left = 0;
}

#else

int ClassForSize(std::size_t) { return 0; }
void ReleaseAs(void* p, int) { std::free(p); }
std::size_t CarvedStride(int) { return 0; }
void Release(void* p) { std::free(p); }
void Rewind() {}

#endif

}  // namespace

#if CONTOUR_POOL
// Carved from the current chunk, or taken from the C heap where too long
// for the pool (`size` is 1 or more). Out of line, so that taking a freed
// block (the commoner case while an operation runs) needs no registers
// saved; carving from the current chunk saves none either, as taking up a
// chunk and the C heap are out of line in turn.
void* record_pool::TakeFresh(std::size_t size) {
  if (size > kPooledMax) return TakeFromHeap(size);
  const int cls = ClassOfSize(size);
  if (void* block = CarveHere(cls)) return block;
  return CarveFromNextChunk(cls);
}
#else
void* record_pool::TakeFresh(std::size_t size) { return std::malloc(size ? size : 1); }
#endif

void* ContourCalloc(std::size_t size) { return AllocCleared(size); }

void* ContourDup(const void* source, std::size_t size) {
  if (plat::fault::fails(plat::fault::Point::allocation)) return nullptr;
  // Every byte is copied over, so the block is not cleared first.
  void* p = Take(size);
  if (!p) return nullptr;
  ++gLive;
  std::memcpy(p, source, size);
  return p;
}

void* ContourAllocFilled(std::size_t size) { return AllocFilled(size); }

void ContourFree(void* p) {
  if (!p) return;
  --gLive;
  Release(p);
  if (gLive == 0) Rewind();
}

namespace {

// The record's link `offset` bytes into block p, read as bytes: the record
// is no void*.
void* LinkAt(void* p, std::size_t offset) {
  void* link;
  std::memcpy(&link, static_cast<char*>(p) + offset, sizeof link);
  return link;
}

// Releases a list of blocks; the number released.
long ReleaseLinked(void* first, ContourBlockList blocks) {
  const int cls = ClassForSize(blocks.size);
  const std::size_t stride = CarvedStride(cls);
  long freed = 0;
  for (void* p = first; p; ++freed) {
    void* next = LinkAt(p, blocks.link);
    chain_ahead::Touch(p, stride);
    ReleaseAs(p, cls);
    p = next;
  }
  return freed;
}

// The blocks still to free are live, so the count cannot come to zero
// before the last of them: settling it once at the end, rewinding where it
// comes to zero, is ContourFree's work on each in turn.
void SettleFreed(long freed) {
  gLive -= freed;
  if (freed && gLive == 0) Rewind();
}

}  // namespace

void ContourFreeLinked(void* first, ContourBlockList blocks) {
  SettleFreed(ReleaseLinked(first, blocks));
}

void ContourFreeLinkedChains(void* first, ContourBlockList heads, std::size_t chainOffset,
                             ContourBlockList chain) {
  const int cls = ClassForSize(heads.size);
  long freed = 0;
  for (void* p = first; p; ++freed) {
    freed += ReleaseLinked(LinkAt(p, chainOffset), chain);
    void* next = LinkAt(p, heads.link);
    ReleaseAs(p, cls);
    p = next;
  }
  SettleFreed(freed);
}

long ContourLiveBlocks() { return gLive; }
