// The STL files of a triangulated model chosen in the file dialogs.
#include "shell/mesh_stl_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

int facets(EntMeshes& m) { return m.MeshCount > 0 ? m.FacetOffsets[m.MeshCount] : 0; }

// Two facets read from the file the open dialog names, written back in the
// chosen form to the file the save dialog names; cancelled dialogs do
// nothing and answer 0; a damaged file gives the reader's code.
TEST(MeshStlDialogs, ReadAndWriteTheFilesTheUserNames) {
  plat::ui::reset();
  const auto dir = std::filesystem::temp_directory_path() / ("zor_mesh_stl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.stl").string(), ascii = (dir / "out.stl").string(),
                    binary = (dir / "out_binary.stl").string(), bad = (dir / "bad.stl").string();
  {
    std::ofstream f(in);
    f << "solid two\n";
    for (int k = 0; k < 2; ++k)
      f << " facet normal 0 0 1\n  outer loop\n   vertex 0 0 " << k << "\n   vertex 1 0 " << k << "\n   vertex 0 1 " << k
        << "\n  endloop\n endfacet\n";
    f << "endsolid two\n";
    std::ofstream(bad) << "solid x\n facet normal 0 0 1\n  outer loop\n   vertex a b c\n";
  }
  EntMeshes meshes;
  plat::ui::push_file_cancel();
  EXPECT_EQ(LoadMeshesStl(meshes), 0);
  EXPECT_EQ(facets(meshes), 0);
  plat::ui::push_file(in);
  ASSERT_EQ(LoadMeshesStl(meshes), 0);
  EXPECT_EQ(facets(meshes), 2);
  plat::ui::push_file(bad);
  EXPECT_EQ(LoadMeshesStl(meshes), 4);  // letters in a vertex
  EXPECT_EQ(facets(meshes), 2);

  plat::ui::push_file_cancel();
  EXPECT_EQ(SaveMeshesStl(meshes, 1), 0);
  plat::ui::push_file(binary);
  EXPECT_EQ(SaveMeshesStl(meshes, 1), 0);
  EXPECT_EQ(std::filesystem::file_size(binary), 84u + 50u * 2);
  plat::ui::push_file(ascii);
  EXPECT_EQ(SaveMeshesStl(meshes, 0), 0);
  std::ifstream written(ascii);
  std::string first;
  std::getline(written, first);
  EXPECT_EQ(first, "Zorva3D\r");  // the solid's name heads the file
  EXPECT_EQ(plat::ui::pending(), 0u);
  EntMeshes back;
  plat::ui::push_file(ascii);
  EXPECT_EQ(LoadMeshesStl(back), 0);
  EXPECT_EQ(facets(back), 2);
  std::filesystem::remove_all(dir);
  plat::ui::reset();
}

}  // namespace
}  // namespace zor::mesh
