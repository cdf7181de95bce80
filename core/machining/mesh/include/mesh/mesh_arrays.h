#pragma once
// The owning arrays of the mesh machining. Each holds a count and one
// malloc'd block. Two size operations differ on purpose: Grow keeps the
// first elements, Resize drops them (and does nothing when the count stays,
// so scratch arrays can be "resized" before every facet for free). What a
// failed allocation leaves behind differs per class and callers rely on it:
// Point2/Point3/Float3/Tagged grow keep the old block, Int/Double/Float
// grow and Item32 resize leave an empty array. Every operation returns 0,
// or 1 when out of memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/export.h"
#include "mesh/mesh_alloc.h"
#include "mesh/mesh_point.h"

namespace zor::mesh {

template <class T>
class MeshArray {
 public:
  MeshArray() = default;
  virtual ~MeshArray() { std::free(data); }
  MeshArray(const MeshArray&) = delete;
  MeshArray& operator=(const MeshArray&) = delete;

  T& operator[](int i) { return data[i]; }
  const T& operator[](int i) const { return data[i]; }
  void Release() {
    std::free(data);
    data = nullptr;
    count = 0;
  }

  int count = 0;
  T* data = nullptr;
};

namespace detail {

template <class T>
T* AllocBlock(int n) {
  return static_cast<T*>(MeshAlloc(sizeof(T) * static_cast<std::size_t>(n > 0 ? n : 0)));
}

template <class T>
void Zero(T* p, int n) {
  if (n > 0) std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<std::size_t>(n));
}

enum class OnFailure { KeepOld, Empty };

// n <= 0 empties; else a new block with the first min(old, n) elements.
template <class T>
int GrowKeep(MeshArray<T>& a, int n, bool zero_new, OnFailure on_failure) {
  if (n <= 0) {
    a.Release();
    return 0;
  }
  T* block = AllocBlock<T>(n);
  if (!block) {
    if (on_failure == OnFailure::Empty) a.Release();
    return 1;
  }
  const int keep = std::min(a.count, n);
  if (keep > 0) std::memcpy(static_cast<void*>(block), a.data, sizeof(T) * static_cast<std::size_t>(keep));
  if (zero_new) Zero(block + keep, n - keep);
  std::free(a.data);
  a.data = block;
  a.count = n;
  return 0;
}

// Same count: nothing happens. Otherwise a fresh block (or empty for n < 1).
template <class T>
int ResizeDrop(MeshArray<T>& a, int n, bool zero) {
  if (n == a.count) return 0;
  a.Release();
  if (n < 1) return 0;
  T* block = AllocBlock<T>(n);
  if (!block) return 1;
  if (zero) Zero(block, n);
  a.data = block;
  a.count = n;
  return 0;
}

// Fills an empty array with n elements copied from src (or zeroed when src
// is null); count 0 when the block cannot be had.
template <class T>
int FillFrom(MeshArray<T>& a, int n, const T* src) {
  a.Release();
  if (n < 1) return 0;
  T* block = AllocBlock<T>(n);
  if (!block) return 1;
  if (src)
    std::memcpy(static_cast<void*>(block), src, sizeof(T) * static_cast<std::size_t>(n));
  else
    Zero(block, n);
  a.data = block;
  a.count = n;
  return 0;
}

}  // namespace detail

class PointArray : public MeshArray<MeshPoint> {
 public:
  PointArray() = default;
  explicit PointArray(int n) { detail::ResizeDrop(*this, n, true); }
};
int PointArrayGrow(PointArray& a, int n);
ZOR3D_API int PointArrayResize(PointArray& a, int n);

class Point2Array : public MeshArray<Point2> {};
int Point2ArrayGrow(Point2Array& a, int n);
ZOR3D_API int Point2ArrayResize(Point2Array& a, int n);

class Float3Array : public MeshArray<Float3> {};
int Float3ArrayGrow(Float3Array& a, int n);
ZOR3D_API int Float3ArrayResize(Float3Array& a, int n);

class Item32Array : public MeshArray<Item32> {
 public:
  // Item32ArrayEmpty: count 0 and a block of 0 bytes.
  Item32Array();
  // Item32ArrayInit: n elements, not initialised; negative taken as 0.
  explicit Item32Array(int n);
  // Item32ArrayCopy.
  Item32Array(const Item32Array& other);
};
// Always reallocates (also to 0); negative taken as 0. On failure the old
// block is freed and the array left empty.
int Item32ArrayResize(Item32Array& a, int n);

class IntArray : public MeshArray<int> {
 public:
  IntArray() = default;
  // IntArrayInit: n entries, not initialised (n < 1 empty).
  explicit IntArray(int n);
  // IntArrayFromData: n entries copied from src when given.
  IntArray(int n, const int* src);
  // IntArrayCopy.
  IntArray(const IntArray& other);
};
int IntArrayGrow(IntArray& a, int n);
ZOR3D_API int IntArrayResize(IntArray& a, int n);

class DoubleArray : public MeshArray<double> {
 public:
  DoubleArray() = default;
  explicit DoubleArray(int n);
  DoubleArray(int n, const double* src);
  DoubleArray(const DoubleArray& other);
};
int DoubleArrayGrow(DoubleArray& a, int n);
int DoubleArrayResize(DoubleArray& a, int n);

class FloatArray : public MeshArray<float> {
 public:
  FloatArray() = default;
  explicit FloatArray(int n);
  FloatArray(int n, const float* src);
  FloatArray(const FloatArray& other);
};
int FloatArrayGrow(FloatArray& a, int n);
int FloatArrayResize(FloatArray& a, int n);

class TaggedPoint2Array : public MeshArray<TaggedPoint2> {
 public:
  TaggedPoint2Array() = default;
  explicit TaggedPoint2Array(int n);
  // Reallocates to the source's count when the counts differ, then copies.
  TaggedPoint2Array& operator=(const TaggedPoint2Array& other);
};
int TaggedPoint2ArrayGrow(TaggedPoint2Array& a, int n);
// Always frees and reallocates; contents not kept.
int TaggedPoint2ArrayResize(TaggedPoint2Array& a, int n);
// Copies min(target count, source count) records into the target.
void TaggedPoint2ArrayCopyOverlap(TaggedPoint2Array& to, const TaggedPoint2Array& from);

// Three parallel index arrays of one count (a facet: vertices, neighbours,
// neighbour edges); empty entries hold -1.
class ZOR3D_API IntTripleArray {
 public:
  IntTripleArray() = default;
  // n entries of -1; count 0 unless all three blocks were obtained.
  explicit IntTripleArray(int n);
  IntTripleArray(const IntTripleArray& other);
  // Resizes when the counts differ, then copies. A failed resize leaves an
  // empty array.
  IntTripleArray& operator=(const IntTripleArray& other);
  virtual ~IntTripleArray();

  void Release();

  int count = 0;
  int* a = nullptr;
  int* b = nullptr;
  int* c = nullptr;
};
int IntTripleArrayGrow(IntTripleArray& t, int n);
int IntTripleArrayResize(IntTripleArray& t, int n);
void IntTripleArrayCopyOverlap(IntTripleArray& to, const IntTripleArray& from);

// Plain block reallocation: min(old, new) elements kept; on failure the old
// block stays and the result is 1.
int ReallocDoubles(int old_count, int new_count, double** block);
int ReallocInts(int old_count, int new_count, int** block);

// ---- Vectors of pointers: the vector and its count are reset to null and
// 0 whenever they are emptied.

// Vectors of malloc'd blocks.
void FreeBlockVector(void*** vec, int* count);
// Frees the blocks beyond n, keeps the first min(old, n) slots, nulls new
// ones; n <= 0 frees everything. Failure keeps the old vector.
int GrowBlockVector(void*** vec, int* count, int n);

namespace detail {

template <class T>
void FreePtrVector(T*** vec, int* count) {
  if (*vec) {
    for (int i = 0; i < *count; ++i) delete (*vec)[i];
    std::free(*vec);
  }
  *vec = nullptr;
  *count = 0;
}

template <class T>
int ResetPtrVector(T*** vec, int* count, int n) {
  FreePtrVector(vec, count);
  if (n < 1) return 0;
  T** block = AllocBlock<T*>(n);
  if (!block) return 1;
  for (int i = 0; i < n; ++i) block[i] = nullptr;
  *vec = block;
  *count = n;
  return 0;
}

template <class T>
int GrowPtrVector(T*** vec, int* count, int n) {
  if (n <= 0) {
    FreePtrVector(vec, count);
    return 0;
  }
  T** block = AllocBlock<T*>(n);
  if (!block) return 1;
  const int keep = std::min(*count, n);
  for (int i = 0; i < n; ++i) block[i] = i < keep ? (*vec)[i] : nullptr;
  for (int i = keep; i < *count; ++i) delete (*vec)[i];
  std::free(*vec);
  *vec = block;
  *count = n;
  return 0;
}

}  // namespace detail

// Vectors of facets, deleted through their virtual destructor.
inline void FreeObjectVector(IntTripleArray*** vec, int* count) { detail::FreePtrVector(vec, count); }
inline int ResetObjectVector(IntTripleArray*** vec, int* count, int n) { return detail::ResetPtrVector(vec, count, n); }
inline int GrowObjectVector(IntTripleArray*** vec, int* count, int n) { return detail::GrowPtrVector(vec, count, n); }

}  // namespace zor::mesh
