#pragma once
// The STL files of a triangulated model chosen by the user: the file
// dialog (filters: STL files, all files), then the system's one STL writer
// or reader.
#include "base/export.h"
#include "mesh/ent_meshes.h"

namespace zor::mesh {

// Writes the meshes as binary (binary nonzero) or ASCII STL under the solid
// name "Zorva3D" into the file the user names: 0 when cancelled or
// written, else the writer's code.
ZOR3D_API int SaveMeshesStl(EntMeshes& meshes, int binary);
// Reads the STL file the user chooses as one more mesh: 0 when cancelled or
// read, else the reader's code.
ZOR3D_API int LoadMeshesStl(EntMeshes& meshes);

}  // namespace zor::mesh
