/*
 * Sizing, copying and freeing of the mesh module's growable arrays and raw blocks. Grow operations
 * carry the old elements over, while most Resize operations drop them; Item32ArrayResize is the
 * exception. Size functions return 0 on success and 1 when memory runs out in the code written out
 * here. What a failure leaves behind differs by type, so callers must know whether the old
 * contents survive.
 */
#include "mesh/mesh_arrays.h"

namespace zor::mesh {

using detail::OnFailure;

// KeepOld asks for the old elements to stay in place when growth fails, in contrast to the Empty
// policy of the number arrays further down.
int PointArrayGrow(PointArray& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::KeepOld); }
int PointArrayResize(PointArray& a, int n) { return detail::ResizeDrop(a, n, true); }
int Point2ArrayGrow(Point2Array& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::KeepOld); }
int Point2ArrayResize(Point2Array& a, int n) { return detail::ResizeDrop(a, n, true); }
int Float3ArrayGrow(Float3Array& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::KeepOld); }
int Float3ArrayResize(Float3Array& a, int n) { return detail::ResizeDrop(a, n, true); }

// ---- Item32Array

Item32Array::Item32Array() {
  data = detail::AllocBlock<Item32>(0);
}

Item32Array::Item32Array(int n) {
  data = detail::AllocBlock<Item32>(n);
  // The count follows the block: it stays 0 when the allocation failed, and a negative n counts as
  // 0.
  count = data ? std::max(n, 0) : 0;
}

Item32Array::Item32Array(const Item32Array& other) : MeshArray<Item32>() {
  detail::FillFrom(*this, other.count, other.data);
}

// Keeps the first min(count, n) records. On failure the array is released, so the old records are
// lost as well.
int Item32ArrayResize(Item32Array& a, int n) {
  if (n < 0) n = 0;
  Item32* block = detail::AllocBlock<Item32>(n);
  if (!block) {
    a.Release();
    return 1;
  }
  const int keep = std::min(a.count, n);
  if (keep > 0) std::memcpy(static_cast<void*>(block), a.data, sizeof(Item32) * static_cast<std::size_t>(keep));
  std::free(a.data);
  a.data = block;
  a.count = n;
  return 0;
}

// ---- IntArray, DoubleArray, FloatArray: failed growth empties the array.

IntArray::IntArray(int n) { detail::ResizeDrop(*this, n, false); }
IntArray::IntArray(int n, const int* src) { detail::FillFrom(*this, n, src); }
IntArray::IntArray(const IntArray& other) : MeshArray<int>() { detail::FillFrom(*this, other.count, other.data); }
int IntArrayGrow(IntArray& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::Empty); }
int IntArrayResize(IntArray& a, int n) { return detail::ResizeDrop(a, n, true); }

DoubleArray::DoubleArray(int n) { detail::ResizeDrop(*this, n, false); }
DoubleArray::DoubleArray(int n, const double* src) { detail::FillFrom(*this, n, src); }
DoubleArray::DoubleArray(const DoubleArray& other) : MeshArray<double>() {
  detail::FillFrom(*this, other.count, other.data);
}
int DoubleArrayGrow(DoubleArray& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::Empty); }
int DoubleArrayResize(DoubleArray& a, int n) { return detail::ResizeDrop(a, n, true); }

FloatArray::FloatArray(int n) { detail::ResizeDrop(*this, n, false); }
FloatArray::FloatArray(int n, const float* src) { detail::FillFrom(*this, n, src); }
FloatArray::FloatArray(const FloatArray& other) : MeshArray<float>() {
  detail::FillFrom(*this, other.count, other.data);
}
int FloatArrayGrow(FloatArray& a, int n) { return detail::GrowKeep(a, n, true, OnFailure::Empty); }
int FloatArrayResize(FloatArray& a, int n) { return detail::ResizeDrop(a, n, true); }

// ---- TaggedPoint2Array

TaggedPoint2Array::TaggedPoint2Array(int n) { detail::ResizeDrop(*this, n, false); }

TaggedPoint2Array& TaggedPoint2Array::operator=(const TaggedPoint2Array& other) {
  if (this == &other) return *this;
  // Equal counts reuse the present block. A failed refill ends the assignment early, and as no
  // status is returned, the caller can see it only in the count.
  if (count != other.count && detail::FillFrom(*this, other.count, other.data) != 0) return *this;
  TaggedPoint2ArrayCopyOverlap(*this, other);
  return *this;
}

int TaggedPoint2ArrayGrow(TaggedPoint2Array& a, int n) {
  // New records are zeroed so that no reader sees uninitialised memory.
  return detail::GrowKeep(a, n, true, OnFailure::KeepOld);
}

int TaggedPoint2ArrayResize(TaggedPoint2Array& a, int n) {
  a.Release();
  return detail::ResizeDrop(a, n, false);
}

// Copies just the common leading part and never resizes, so extra records in a longer target keep
// their values.
void TaggedPoint2ArrayCopyOverlap(TaggedPoint2Array& to, const TaggedPoint2Array& from) {
  const int n = std::min(to.count, from.count);
  if (n > 0) std::memcpy(static_cast<void*>(to.data), from.data, sizeof(TaggedPoint2) * static_cast<std::size_t>(n));
}

// ---- IntTripleArray

namespace {

// Three blocks of n entries, all -1; false (nothing kept) when any fails.
bool AllocTriple(int n, int*& a, int*& b, int*& c) {
  a = detail::AllocBlock<int>(n);
  b = detail::AllocBlock<int>(n);
  c = detail::AllocBlock<int>(n);
  // The three blocks are checked together, since freeing a null pointer does nothing. The caller
  // gets all three or none.
  if (!a || !b || !c) {
    std::free(a);
    std::free(b);
    std::free(c);
    a = b = c = nullptr;
    return false;
  }
  for (int i = 0; i < n; ++i) a[i] = b[i] = c[i] = -1;
  return true;
}

}  // namespace

IntTripleArray::IntTripleArray(int n) { IntTripleArrayResize(*this, n); }

// The assignment reads count and may free the pointers, so the members must already stand for an
// empty table at this point.
IntTripleArray::IntTripleArray(const IntTripleArray& other) { *this = other; }

IntTripleArray& IntTripleArray::operator=(const IntTripleArray& other) {
  if (this == &other) return *this;
  if (count != other.count && IntTripleArrayResize(*this, other.count) != 0) return *this;
  IntTripleArrayCopyOverlap(*this, other);
  return *this;
}

IntTripleArray::~IntTripleArray() { Release(); }

void IntTripleArray::Release() {
  std::free(a);
  std::free(b);
  std::free(c);
  a = b = c = nullptr;
  count = 0;
}

// Allocates before it releases, so a failure leaves the table as it was. Growing from 2 to 4
// entries keeps 0 and 1 and leaves 2 and 3 at -1.
int IntTripleArrayGrow(IntTripleArray& t, int n) {
  if (n < 0) n = 0;
  int *a, *b, *c;
  if (!AllocTriple(n, a, b, c)) return 1;
  const int keep = std::min(t.count, n);
  for (int i = 0; i < keep; ++i) {
    a[i] = t.a[i];
    b[i] = t.b[i];
    c[i] = t.c[i];
  }
  t.Release();
  t.a = a;
  t.b = b;
  t.c = c;
  t.count = n;
  return 0;
}

int IntTripleArrayResize(IntTripleArray& t, int n) {
  // With an unchanged count the old values stay; they are not set back to -1.
  if (n == t.count && t.a) return 0;
  t.Release();
  // A size below 1 counts as success and leaves null pointers.
  if (n < 1) return 0;
  if (!AllocTriple(n, t.a, t.b, t.c)) return 1;
  t.count = n;
  return 0;
}

void IntTripleArrayCopyOverlap(IntTripleArray& to, const IntTripleArray& from) {
  const int n = std::min(to.count, from.count);
  for (int i = 0; i < n; ++i) {
    to.a[i] = from.a[i];
    to.b[i] = from.b[i];
    to.c[i] = from.c[i];
  }
}

// ---- Plain blocks

namespace {

// The old block is freed only once the new one is filled, so on a result of 1 the caller still
// owns its old block. The caller keeps the count itself.
template <class T>
int ReallocBlock(int old_count, int new_count, T** block) {
  if (new_count < 0) new_count = 0;
  T* fresh = detail::AllocBlock<T>(new_count);
  if (!fresh) return 1;
  const int keep = std::min(std::max(old_count, 0), new_count);
  if (keep > 0 && *block) std::memcpy(fresh, *block, sizeof(T) * static_cast<std::size_t>(keep));
  std::free(*block);
  *block = fresh;
  return 0;
}

}  // namespace

int ReallocDoubles(int old_count, int new_count, double** block) { return ReallocBlock(old_count, new_count, block); }
int ReallocInts(int old_count, int new_count, int** block) { return ReallocBlock(old_count, new_count, block); }

// The vector owns the blocks it points to, so they are freed along with it.
void FreeBlockVector(void*** vec, int* count) {
  if (*vec) {
    for (int i = 0; i < *count; ++i) std::free((*vec)[i]);
    std::free(*vec);
  }
  *vec = nullptr;
  *count = 0;
}

int GrowBlockVector(void*** vec, int* count, int n) {
  if (n <= 0) {
    FreeBlockVector(vec, count);
    return 0;
  }
  void** block = detail::AllocBlock<void*>(n);
  if (!block) return 1;
  const int keep = std::min(*count, n);
  // New slots are null, so FreeBlockVector can walk the full count even before they are filled.
  for (int i = 0; i < n; ++i) block[i] = i < keep ? (*vec)[i] : nullptr;
  // Shrinking frees the blocks that drop out: from 5 to 3, those at 3 and 4. This happens only
  // after the new vector exists, so a failure loses nothing.
  for (int i = keep; i < *count; ++i) std::free((*vec)[i]);
  std::free(*vec);
  *vec = block;
  *count = n;
  return 0;
}

}  // namespace zor::mesh
