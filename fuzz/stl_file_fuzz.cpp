// STL files, ASCII or binary: a file that reads is written back in both
// forms, and each reads again with the same number of facets.
#include "fuzz_support.h"

#include "mesh/stl_file.h"

namespace {

std::string g_input, g_ascii, g_binary;

// FacetOffsets holds running totals, so the entry at MeshCount counts the facets of all meshes
// together: offsets 0, 12, 20 with two meshes give 20. With no mesh the array is not touched and
// the count is 0.
int facets(zor::mesh::EntMeshes& m) { return m.MeshCount > 0 ? m.FacetOffsets[m.MeshCount] : 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_input = (zor::fuzz::scratch() / "input.stl").string();
  g_ascii = (zor::fuzz::scratch() / "ascii.stl").string();
  g_binary = (zor::fuzz::scratch() / "binary.stl").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zor::mesh;
  zor::fuzz::put("input.stl", data, size);
  EntMeshes read;
  if (AppendMeshFromStl(read, g_input.c_str()) == 0 && facets(read) > 0) {
    zor::fuzz::expect(WriteMeshesStlAscii(read, g_ascii.c_str(), "Zorva-STL") == 0, "ASCII STL not written");
    zor::fuzz::expect(WriteMeshesStlBinary(read, g_binary.c_str(), "Zorva-STL") == 0, "binary STL not written");
    // Each form is read into its own empty set, so that its total can be held directly against the
    // input's; coordinates are not compared.
    EntMeshes ascii, binary;
    zor::fuzz::expect(AppendMeshFromStl(ascii, g_ascii.c_str()) == 0, "written ASCII STL does not read");
    zor::fuzz::expect(AppendMeshFromStl(binary, g_binary.c_str()) == 0, "written binary STL does not read");
    zor::fuzz::expect(facets(ascii) == facets(read) && facets(binary) == facets(read), "facet count changed");
  }
  zor::fuzz::forget_shown();
  return 0;
}
