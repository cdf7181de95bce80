// STL writing and reading.
#include "mesh/stl_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

// Gives each test an empty directory and one hand-built set of meshes. The process id in the name
// keeps test programs running side by side out of each other's files.
class StlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    dir_ = std::filesystem::temp_directory_path() / ("zor_stl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    plat::ui::reset();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Binary mode keeps the \r\n pairs as they stand in the file, which the exact comparisons depend
  // on.
  static std::string text_of(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary, so the file is closed and complete when the statement ends.
  static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  // One mesh of the facets given as corner lists over the points, each
  // facet with the normal given.
  void make(const std::vector<MeshPoint>& points, const std::vector<std::vector<int>>& facets,
            const std::vector<Float3>& normals) {
    // Call make once per test: it sets the mesh pointer without regard to an earlier one. From
    // then on the mesh belongs to meshes_.
    auto* m = new SurfaceMesh();
    m->FacetNormalsOn = 1;
    PointArrayResize(m->Vertices, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) m->Vertices[static_cast<int>(i)] = points[i];
    m->VertexCount = static_cast<int>(points.size());
    ResetObjectVector(&m->Facets, &m->FacetCapacity, static_cast<int>(facets.size()));
    Float3ArrayResize(m->FacetNormals, static_cast<int>(facets.size()));
    for (size_t i = 0; i < facets.size(); ++i) {
      // Sized by the corner list, so despite the type's name a facet may have four corners.
      auto* f = new IntTripleArray(static_cast<int>(facets[i].size()));
      for (size_t k = 0; k < facets[i].size(); ++k) f->a[k] = facets[i][k];
      m->Facets[i] = f;
      m->FacetNormals[static_cast<int>(i)] = normals[i];
    }
    m->FacetCount = static_cast<int>(facets.size());
    meshes_.Meshes = static_cast<SurfaceMesh**>(std::malloc(sizeof(SurfaceMesh*)));
    meshes_.Meshes[0] = m;
    meshes_.MeshCount = 1;
    // The array that may already be there is freed before it is replaced; free accepts null.
    std::free(meshes_.FacetOffsets);
    meshes_.FacetOffsets = static_cast<int*>(std::malloc(2 * sizeof(int)));
    // One entry more than there are meshes: the facets of mesh m run from entry m up to entry m +
    // 1.
    meshes_.FacetOffsets[0] = 0;
    meshes_.FacetOffsets[1] = m->FacetCount;
  }
  std::filesystem::path dir_;
  EntMeshes meshes_;
};

// Points 2 and 3 are not in order round the square; a four-corner facet has to be listed as 0, 1,
// 3, 2 or its sides would cross.
const std::vector<MeshPoint> kSquare = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// Compares the whole file, so a change to line ends, number format or the title line before
// "solid" fails here.
TEST_F(StlFileTest, OneFacetInAsciiAsWritten) {
  make(kSquare, {{0, 1, 2}}, {{0, 0, 1}});
  ASSERT_EQ(WriteMeshesStlAscii(meshes_, path("a.stl").c_str(), "Zorva-STL"), 0);
  EXPECT_EQ(text_of(path("a.stl")),
            "Zorva-STL\r\nsolid\r\nfacet normal 0.000000 0.000000 1.000000\r\nouter loop\r\n"
            "vertex 0.000000 0.000000 0.000000\r\nvertex 1.000000 0.000000 0.000000\r\n"
            "vertex 0.000000 1.000000 0.000000\r\nendloop\r\nendfacet\r\nendsolid\r\n");
}

TEST_F(StlFileTest, ANormalAgainstTheWindingSwapsTheFirstTwoCorners) {
  // Corners 0, 1, 2 run counter-clockwise seen from above, which means a normal of +z. With -z
  // given, the writer keeps the normal and turns the winding to match, so the loop starts at (1,
  // 0, 0).
  make(kSquare, {{0, 1, 2}}, {{0, 0, -1}});
  ASSERT_EQ(WriteMeshesStlAscii(meshes_, path("a.stl").c_str(), "Zorva-STL"), 0);
  const std::string text = text_of(path("a.stl"));
  EXPECT_NE(text.find("outer loop\r\nvertex 1.000000 0.000000 0.000000\r\nvertex 0.000000 0.000000 0.000000\r\n"
                      "vertex 0.000000 1.000000 0.000000\r\n"),
            std::string::npos);
}

TEST_F(StlFileTest, AFourCornerFacetIsAFanOfTwoTriangles) {
  make(kSquare, {{0, 1, 3, 2}}, {{0, 0, 1}});
  ASSERT_EQ(WriteMeshesStlBinary(meshes_, path("b.stl").c_str(), "Zorva3D"), 0);
  // 80 bytes of header and 4 of count, then 50 for each triangle: twelve 4-byte floats and a
  // 2-byte field.
  EXPECT_EQ(std::filesystem::file_size(path("b.stl")), 84u + 50 * 2);
  EntMeshes back;
  ASSERT_EQ(AppendMeshFromStl(back, path("b.stl").c_str()), 0);
  ASSERT_EQ(back.MeshCount, 1);
  EXPECT_EQ(back.FacetOffsets[1], 2);
  // The reader shares no vertices and stores three per triangle. The fan is (0, 1, 3) and (0, 3,
  // 2), so vertex 5 is the last corner of the second triangle, point 2 at (0, 1, 0).
  EXPECT_EQ(back.Meshes[0]->Vertices[5].x, 0);
  EXPECT_EQ(back.Meshes[0]->Vertices[5].y, 1);
}

TEST_F(StlFileTest, NothingToWriteMakesNoFile) {
  // Code 3 covers both cases: no meshes at all, and a mesh whose facet normals are switched off.
  EXPECT_EQ(WriteMeshesStlAscii(meshes_, path("none.stl").c_str(), "Zorva-STL"), 3);
  make(kSquare, {{0, 1, 2}}, {{0, 0, 1}});
  meshes_.Meshes[0]->FacetNormalsOn = 0;
  EXPECT_EQ(WriteMeshesStlBinary(meshes_, path("none.stl").c_str(), "Zorva-STL"), 3);
  EXPECT_FALSE(std::filesystem::exists(path("none.stl")));
}

TEST_F(StlFileTest, TheAsciiFileReadsBackAsWritten) {
  make({{0, 0, 0}, {1.25, 0, 0}, {0, 1, 0.5}, {1, 1, 0.1234567}}, {{0, 1, 2}, {1, 3, 2}}, {{0, 0, 1}, {0, 0, 1}});
  ASSERT_EQ(WriteMeshesStlAscii(meshes_, path("a.stl").c_str(), "Zorva-STL"), 0);
  EntMeshes back;
  ASSERT_EQ(AppendMeshFromStl(back, path("a.stl").c_str()), 0);
  const SurfaceMesh& m = *back.Meshes[0];
  ASSERT_EQ(m.FacetCount, 2);
  EXPECT_EQ(m.TriangulationMode, 3);
  EXPECT_EQ(m.Vertices[1].x, 1.25);
  // The text carries six decimals, so 0.1234567 comes back as 0.123457, while 1.25 survives
  // unchanged. Vertex 4 is the second corner of the second facet, point 3.
  EXPECT_EQ(m.Vertices[4].z, 0.123457);
  EXPECT_EQ(m.FacetNormals[1].z, 1.0f);
  EXPECT_EQ(m.Facets[1]->a[2], 5);
}

TEST_F(StlFileTest, OneFacetAndBlankLinesAreStillAscii) {
  // Unlike the writer's output, this text has no title line before "solid", and its lines end in a
  // bare \n.
  put(path("one.stl"), "solid x\n\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
                       " endloop\nendfacet\n\nendsolid x\n");
  EntMeshes back;
  ASSERT_EQ(AppendMeshFromStl(back, path("one.stl").c_str()), 0);
  EXPECT_EQ(back.Meshes[0]->FacetCount, 1);
}

TEST_F(StlFileTest, ReaderCodesForDamagedFiles) {
  // Valid up to the first vertex, so each case built on it fails at the line it adds, or at the
  // end of the file. The codes tell apart a bad number (4), an unknown word (5), a fourth vertex
  // (6), a file ending inside a facet (2) and no proper facet line (3).
  const std::string head = "name\nsolid\nfacet normal 0 0 1\nouter loop\n";
  const std::vector<std::pair<std::string, int>> cases = {
      {head + "vertex 0 a 0\n", 4},
      {head + "color 1 2 3\n", 5},
      {head + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n", 6},
      {"name\nsolid\nfacet 0 0 1\n", 3},
      {head + "vertex 0 0 0\n", 2},
      {"", 3}};
  for (const auto& [text, code] : cases) {
    put(path("bad.stl"), text);
    EntMeshes back;
    EXPECT_EQ(AppendMeshFromStl(back, path("bad.stl").c_str()), code) << text;
    // A failed read must not leave a half-filled mesh behind.
    EXPECT_EQ(back.MeshCount, 0);
  }
}

TEST_F(StlFileTest, ABinaryCountThatDisagreesWithTheSizeIsNotBelieved) {
  make(kSquare, {{0, 1, 2}}, {{0, 0, 1}});
  ASSERT_EQ(WriteMeshesStlBinary(meshes_, path("b.stl").c_str(), "Zorva3D"), 0);
  std::string bytes = text_of(path("b.stl"));
  bytes[80] = '\xff';  // claims 255 facets
  // The count is little-endian, so with the byte before it now reads 0x7fff = 32767, while the
  // file holds 50 bytes of facet data. The reader has to stop with code 2 and keep no facets.
  bytes[81] = '\x7f';
  put(path("b.stl"), bytes);
  SurfaceMesh m;
  EXPECT_EQ(ReadMeshStlBinary(m, path("b.stl").c_str()), 2);
  EXPECT_EQ(m.FacetCount, 0);
}

}  // namespace
}  // namespace zor::mesh
