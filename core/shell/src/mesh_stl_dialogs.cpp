/*
 * Asks for a file name and passes it with the meshes to the STL writers or the reader. When the
 * dialog yields no file, they are not called and the result is 0.
 */
#include "shell/mesh_stl_dialogs.h"

#include "mesh/stl_file.h"
#include "shell/file_dialogs.h"

namespace zor::mesh {
namespace {

constexpr int kFilterStl = 763;
constexpr int kFilterAll = 750;

}  // namespace

int SaveMeshesStl(EntMeshes& meshes, int binary) {
  char path[260] = {0};
  if (!ZorFileSaveDlg(path, nullptr, 2, kFilterStl, kFilterAll)) return 0;
  return binary ? WriteMeshesStlBinary(meshes, path, "Zorva3D") : WriteMeshesStlAscii(meshes, path, "Zorva3D");
}

int LoadMeshesStl(EntMeshes& meshes) {
  char path[260] = {0};
  if (!ZorFileOpenDlg(path, nullptr, 1, 2, kFilterStl, kFilterAll)) return 0;
  return AppendMeshFromStl(meshes, path);
}

}  // namespace zor::mesh
