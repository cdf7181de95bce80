#include "mesh/mesh_alloc.h"

#include <cstdlib>

#include "platform/fault_injection.h"

namespace zor::mesh {

bool MeshAllocFails() { return plat::fault::fails(plat::fault::Point::allocation); }

void* MeshAlloc(std::size_t bytes) {
  if (MeshAllocFails()) return nullptr;
  // A block of 0 bytes is still a block (an empty pass list owns one).
  return std::malloc(bytes ? bytes : 1);
}

}  // namespace zor::mesh
