#pragma once
// Every block and object of the mesh machining is obtained here, so that
// tests can make an allocation fail as an exhausted heap would and a later
// fault injector has one place to hook into.
#include <cstddef>
#include <cstdlib>
#include <new>
#include "base/export.h"

namespace zor::mesh {

// malloc that also fails when a test asked for it; null on failure.
ZOR3D_API void* MeshAlloc(std::size_t bytes);
// True when the next allocation is to fail (consumes that failure).
bool MeshAllocFails();

// new that reports failure as null instead of throwing.
template <class T, class... Args>
T* MeshNew(Args&&... args) {
  if (MeshAllocFails()) return nullptr;
  return new (std::nothrow) T(static_cast<Args&&>(args)...);
}

// A table of `rows` rows of `cols` values, each row a block of its own (rows
// and table released with std::free); null, with nothing kept, on failure.
template <class T>
T** MeshAllocRows(int rows, int cols) {
  auto** r = static_cast<T**>(MeshAlloc(sizeof(T*) * static_cast<std::size_t>(rows)));
  if (!r) return nullptr;
  for (int i = 0; i < rows; ++i) r[i] = nullptr;
  for (int i = 0; i < rows; ++i) {
    r[i] = static_cast<T*>(MeshAlloc(sizeof(T) * static_cast<std::size_t>(cols)));
    if (!r[i]) {
      for (int k = 0; k < i; ++k) std::free(r[k]);
      std::free(r);
      return nullptr;
    }
  }
  return r;
}

}  // namespace zor::mesh
