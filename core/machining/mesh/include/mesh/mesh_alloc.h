#pragma once
// Every block and object of the mesh machining is obtained here, so that
// tests can make an allocation fail as an exhausted heap would and a later
// fault injector has one place to hook into.
#include <cstddef>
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

}  // namespace zor::mesh
