// STL export of model entities.
#include "mesh/stl_export.h"

#include "mesh/stl_file.h"
#include "model/eval_services.h"

using namespace zor::mesh;

// A null selection writes nothing yet returns 1. Otherwise 1 means written and 0 a failure, the
// reverse of the codes of the functions it calls.
extern "C" int WriteStlFile(EntListNode* selection, const char* path) {
  if (!selection) return 1;
  EntMeshes meshes;
  const double tolerance = zor::model::global_tolerance();
  if (meshes.TriangulateEntities(1, selection, 2, 2, 0, tolerance, tolerance, 0) != 0) return 0;
  return WriteMeshesStlAscii(meshes, path, "Zorva-STL") == 0 ? 1 : 0;
}
