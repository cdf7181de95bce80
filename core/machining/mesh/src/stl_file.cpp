// STL files: the ASCII and binary writers of an EntMeshes and the readers
// of both forms into a new SurfaceMesh.
#include "mesh/stl_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/messages.h"
#include "mesh/mesh_alloc.h"
#include "platform/replace_file.h"

namespace zor::mesh {
namespace {

constexpr int kErrCannotOpen = 101;
constexpr int kErrEmptyFile = 102;
constexpr int kErrNotWritten = 124;
constexpr size_t kMaxWord = 39;

// One triangle as written: normal and three corners.
struct Triangle {
  Float3 normal;
  MeshPoint p[3];
};

MeshPoint sub(const MeshPoint& a, const MeshPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double l1(const MeshPoint& a) { return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z); }

// The corners in the order that agrees with the normal: the cross product
// of the shortest edge and the next one against the normal; against it,
// the first two corners swap.
Triangle oriented(const Float3& n, const MeshPoint& p0, const MeshPoint& p1, const MeshPoint& p2) {
  const MeshPoint e[3] = {sub(p1, p0), sub(p2, p1), sub(p0, p2)};
  int s = 0;
  if (l1(e[1]) < l1(e[s])) s = 1;
  if (l1(e[2]) < l1(e[s])) s = 2;
  const MeshPoint& a = e[s];
  const MeshPoint& b = e[(s + 1) % 3];
  const double cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
  const double dot = cx * n.x + cy * n.y + cz * n.z;
  if (dot >= 0) return {n, {p0, p1, p2}};
  return {n, {p1, p0, p2}};
}

// The triangles of facet i (a fan for more than three corners); false for
// a facet of fewer than two corners or a corner index outside the mesh.
bool facet_triangles(const SurfaceMesh& m, int i, std::vector<Triangle>& out) {
  out.clear();
  const IntTripleArray* f = m.Facets ? m.Facets[i] : nullptr;
  if (!f || f->count < 2) return false;
  std::vector<MeshPoint> p;
  for (int k = 0; k < f->count; ++k) {
    const int v = f->a[k];
    if (v >= 0 && v < m.Vertices.count)
      p.push_back(m.Vertices[v]);
    else if (v < 0 && -v < m.ExtraVertices.count)
      p.push_back(m.ExtraVertices[-v]);
    else
      return false;
  }
  const Float3 n = i < m.FacetNormals.count ? m.FacetNormals[i] : Float3{0, 0, 0};
  if (p.size() == 2) {
    out.push_back({n, {p[0], p[1], p[1]}});
    return true;
  }
  for (size_t k = 1; k + 1 < p.size(); ++k) out.push_back(oriented(n, p[0], p[k], p[k + 1]));
  return true;
}

bool can_write(EntMeshes& meshes) {
  return meshes.MeshCount >= 1 && meshes.Meshes && meshes.Meshes[0] && meshes.Meshes[0]->FacetNormalsOn;
}

// Writes path through the file replacement; the code of the writing.
int write_stl(const char* path, const std::function<int(std::FILE*)>& body) {
  int code = 0;
  const bool ok = plat::replace_file(path ? path : "", [&](std::FILE* f) {
    code = body(f);
    return code == 0;
  });
  if (!ok && code == 0) code = 2;
  if (code != 0) zor_error_message(kErrNotWritten);
  return code;
}

// ---- Reading ----

// The lines of a text file, LF or CR LF.
class LineSource {
 public:
  explicit LineSource(std::FILE* f) : f_(f) {}
  bool next(std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return c != EOF || !line.empty();
  }

 private:
  std::FILE* f_;
};

// A number of a word read as "%lg" does; false when the word is none.
bool read_number(const std::string& word, double& out) { return std::sscanf(word.c_str(), "%lg", &out) == 1; }

// Reads three numbers of the line from pos into v; a number missing keeps
// its value. 0, or the code of a word that is not a number.
int read_triple(const std::string& line, size_t& pos, double v[3], int bad) {
  for (int k = 0; k < 3; ++k) {
    const std::string w = NextStlWord(line, pos);
    if (w.empty()) return 0;
    if (!read_number(w, v[k])) return bad;
  }
  return 0;
}

// One facet of the ASCII form: -1 complete, else the reader's code.
int read_ascii_facet(LineSource& in, double normal[3], MeshPoint p[3]) {
  std::string line;
  int vertices = 0;
  double last[3] = {0, 0, 0};
  while (in.next(line)) {
    size_t pos = 0;
    const std::string w = NextStlWord(line, pos);
    if (!StlWordDiffers(w, "endloop") || !StlWordDiffers(w, "outer") || !StlWordDiffers(w, "solid")) continue;
    if (!StlWordDiffers(w, "endfacet")) return -1;
    if (!StlWordDiffers(w, "end")) return 0;
    if (!StlWordDiffers(w, "facet")) {
      if (StlWordDiffers(NextStlWord(line, pos), "normal")) return 3;
      if (read_triple(line, pos, normal, 2)) return 2;
      continue;
    }
    if (StlWordDiffers(w, "vertex")) return 5;
    if (vertices == 3) return 6;
    if (const int r = read_triple(line, pos, last, 4)) return r;
    p[vertices++] = {last[0], last[1], last[2]};
  }
  return 2;
}

// Room for n facets (three vertices each); false when out of memory.
bool size_mesh(SurfaceMesh& m, int n) {
  if (ResetObjectVector(&m.Facets, &m.FacetCapacity, n) != 0) return false;
  if (Float3ArrayResize(m.FacetNormals, n) != 0 && n > 0) return false;
  if (PointArrayResize(m.Vertices, 3 * n) != 0 && n > 0) return false;
  m.FacetCount = 0;
  m.VertexCount = 0;
  return true;
}

bool store_facet(SurfaceMesh& m, const float normal[3], const MeshPoint p[3]) {
  if (m.FacetCount >= m.FacetCapacity || m.VertexCount + 3 > m.Vertices.count) return false;
  auto* f = MeshNew<IntTripleArray>(3);
  if (!f || f->count != 3) {
    delete f;
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    f->a[k] = m.VertexCount;
    m.Vertices[m.VertexCount++] = p[k];
  }
  m.FacetNormals[m.FacetCount] = {normal[0], normal[1], normal[2]};
  m.Facets[m.FacetCount++] = f;
  return true;
}

long file_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long n = std::ftell(f);
  std::rewind(f);
  return n;
}

// The facet count of a binary header; false when the file is shorter.
bool binary_count(std::FILE* f, uint32_t& count) {
  unsigned char head[84];
  if (std::fread(head, 1, sizeof head, f) != sizeof head) return false;
  std::memcpy(&count, head + 80, 4);
  return true;
}

// Opens an STL file and reads the facet count of a binary header; binary
// is set when the file's size is that of the counted facets. Null
// (message 101) when the file cannot be opened.
std::FILE* open_stl(const char* path, long& size, uint32_t& count, bool& binary) {
  std::FILE* f = std::fopen(path ? path : "", "rb");
  if (!f) {
    zor_error_message(kErrCannotOpen);
    return nullptr;
  }
  size = file_size(f);
  count = 0;
  binary = binary_count(f, count) && size == 84 + 50 * static_cast<long>(count);
  return f;
}

}  // namespace

std::string NextStlWord(const std::string& line, size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::string word;
  while (pos < line.size() && line[pos] != ' ') {
    if (word.size() < kMaxWord) word += line[pos];
    ++pos;
  }
  return word;
}

int StlWordDiffers(const std::string& word, const char* keyword) {
  const size_t n = std::strlen(keyword);
  for (size_t i = 0;; ++i) {
    const auto a = static_cast<signed char>(i < word.size() ? word[i] : '\0');
    const auto b = static_cast<signed char>(i < n ? keyword[i] : '\0');
    if (a < 32 || b < 32) return 0;
    if (a != b) return 1;
  }
}

int WriteMeshStlAsciiFacets(SurfaceMesh& mesh, std::FILE* out) {
  std::vector<Triangle> t;
  for (int i = 0; i < mesh.FacetCount; ++i) {
    if (!facet_triangles(mesh, i, t)) return 3;
    for (const Triangle& tr : t) {
      if (std::fprintf(out, "facet normal %-8.6f %-8.6f %-8.6f\r\nouter loop\r\n", double(tr.normal.x),
                       double(tr.normal.y), double(tr.normal.z)) < 1)
        return 2;
      for (const MeshPoint& p : tr.p)
        if (std::fprintf(out, "vertex %-8.6f %-8.6f %-8.6f\r\n", p.x, p.y, p.z) < 1) return 2;
      if (std::fprintf(out, "endloop\r\nendfacet\r\n") < 1) return 2;
    }
  }
  return 0;
}

int WriteMeshStlBinaryFacets(SurfaceMesh& mesh, std::FILE* out) {
  std::vector<Triangle> t;
  for (int i = 0; i < mesh.FacetCount; ++i) {
    if (!facet_triangles(mesh, i, t)) return 3;
    for (const Triangle& tr : t) {
      float v[12] = {tr.normal.x, tr.normal.y, tr.normal.z};
      for (int k = 0; k < 3; ++k) {
        v[3 + 3 * k] = static_cast<float>(tr.p[k].x);
        v[4 + 3 * k] = static_cast<float>(tr.p[k].y);
        v[5 + 3 * k] = static_cast<float>(tr.p[k].z);
      }
      unsigned char record[50] = {0};
      std::memcpy(record, v, sizeof v);
      if (std::fwrite(record, 1, sizeof record, out) != sizeof record) return 2;
    }
  }
  return 0;
}

int WriteMeshesStlAscii(EntMeshes& meshes, const char* path, const char* solid_name) {
  if (!can_write(meshes)) return 3;
  return write_stl(path, [&](std::FILE* f) {
    if (std::fprintf(f, "%s\r\nsolid\r\n", solid_name ? solid_name : "") < 1) return 2;
    for (int i = 0; i < meshes.MeshCount; ++i)
      if (meshes.Meshes[i])
        if (const int r = WriteMeshStlAsciiFacets(*meshes.Meshes[i], f)) return r;
    return std::fprintf(f, "endsolid\r\n") < 1 ? 2 : 0;
  });
}

int WriteMeshesStlBinary(EntMeshes& meshes, const char* path, const char* solid_name) {
  if (!can_write(meshes)) return 3;
  // The count in the header is that of the triangles written.
  uint32_t count = 0;
  std::vector<Triangle> t;
  for (int i = 0; i < meshes.MeshCount; ++i)
    for (int k = 0; meshes.Meshes[i] && k < meshes.Meshes[i]->FacetCount; ++k)
      if (facet_triangles(*meshes.Meshes[i], k, t)) count += static_cast<uint32_t>(t.size());
  return write_stl(path, [&](std::FILE* f) {
    unsigned char head[84] = {0};
    const std::string name = solid_name ? solid_name : "";
    std::memcpy(head, name.c_str(), std::min<size_t>(name.size() + 1, 80));
    std::memcpy(head + 80, &count, 4);
    if (std::fwrite(head, 1, sizeof head, f) != sizeof head) return 2;
    for (int i = 0; i < meshes.MeshCount; ++i)
      if (meshes.Meshes[i])
        if (const int r = WriteMeshStlBinaryFacets(*meshes.Meshes[i], f)) return r;
    return 0;
  });
}

int ReadMeshStlAscii(SurfaceMesh& mesh, const char* path) {
  std::FILE* f = std::fopen(path ? path : "", "rb");
  if (!f) {
    zor_error_message(kErrCannotOpen);
    return 3;
  }
  LineSource in(f);
  std::string line;
  if (!in.next(line)) {
    std::fclose(f);
    zor_error_message(kErrEmptyFile);
    return 3;
  }
  // The tables are sized by the facets the file announces; blank lines do
  // not end the count, as they do not end the reading.
  int count = 0;
  while (in.next(line)) {
    size_t pos = 0;
    const std::string w = NextStlWord(line, pos);
    if (!w.empty() && !StlWordDiffers(w, "endfacet")) ++count;
  }
  if (!size_mesh(mesh, count)) {
    std::fclose(f);
    return 1;
  }
  std::rewind(f);
  in.next(line);
  double normal[3] = {0, 0, 0};
  MeshPoint p[3] = {};
  int r;
  while ((r = read_ascii_facet(in, normal, p)) == -1) {
    const float n[3] = {float(normal[0]), float(normal[1]), float(normal[2])};
    if (!store_facet(mesh, n, p)) {
      r = 1;
      break;
    }
  }
  std::fclose(f);
  return r;
}

int ReadMeshStlBinary(SurfaceMesh& mesh, const char* path) {
  long size;
  uint32_t count;
  bool binary;
  std::FILE* f = open_stl(path, size, count, binary);
  if (!f) return 3;
  if (!binary) {
    std::fclose(f);
    return 2;
  }
  if (!size_mesh(mesh, static_cast<int>(count))) {
    std::fclose(f);
    return 1;
  }
  unsigned char record[50];
  int r = 0;
  for (uint32_t i = 0; i < count && std::fread(record, 1, sizeof record, f) == sizeof record; ++i) {
    float v[12];
    std::memcpy(v, record, sizeof v);
    const MeshPoint p[3] = {{v[3], v[4], v[5]}, {v[6], v[7], v[8]}, {v[9], v[10], v[11]}};
    if (!store_facet(mesh, v, p)) {
      r = 1;
      break;
    }
  }
  std::fclose(f);
  return r;
}

int ReadMeshStl(SurfaceMesh& mesh, const char* path) {
  long size;
  uint32_t count;
  bool binary;
  std::FILE* f = open_stl(path, size, count, binary);
  if (!f) return 3;
  std::fclose(f);
  if (size == 0) {
    zor_error_message(kErrEmptyFile);
    return 3;
  }
  return binary ? ReadMeshStlBinary(mesh, path) : ReadMeshStlAscii(mesh, path);
}

int AppendMeshFromStl(EntMeshes& meshes, const char* path) {
  auto** slots = static_cast<SurfaceMesh**>(MeshAlloc(sizeof(SurfaceMesh*) * static_cast<size_t>(meshes.MeshCount + 1)));
  auto* offsets = static_cast<int*>(MeshAlloc(sizeof(int) * static_cast<size_t>(meshes.MeshCount + 2)));
  SurfaceMesh* mesh = slots && offsets ? MeshNew<SurfaceMesh>() : nullptr;
  if (!mesh) {
    std::free(slots);
    std::free(offsets);
    return 1;
  }
  std::copy(meshes.Meshes, meshes.Meshes + meshes.MeshCount, slots);
  if (meshes.FacetOffsets)
    std::copy(meshes.FacetOffsets, meshes.FacetOffsets + meshes.MeshCount + 1, offsets);
  else
    std::fill(offsets, offsets + meshes.MeshCount + 1, 0);
  mesh->Index = meshes.MeshCount;
  mesh->TriangulationMode = 3;
  mesh->FacetNormalsOn = 1;
  mesh->VertexNormalsOn = 0;
  const int r = ReadMeshStl(*mesh, path);
  if (r != 0) {
    // A file that did not read adds nothing.
    delete mesh;
    std::free(slots);
    std::free(offsets);
    return r;
  }
  slots[meshes.MeshCount] = mesh;
  std::free(meshes.Meshes);
  std::free(meshes.FacetOffsets);
  meshes.Meshes = slots;
  meshes.FacetOffsets = offsets;
  ++meshes.MeshCount;
  offsets[meshes.MeshCount] = offsets[meshes.MeshCount - 1] + mesh->FacetCount;
  return 0;
}

}  // namespace zor::mesh
