#pragma once
// The STL format of the whole system: the facets of an EntMeshes written
// as ASCII or binary STL, and STL files read into a new SurfaceMesh. Files
// are written through the platform's file replacement, so a failed write
// leaves nothing (and no older file damaged). Facets of more than three
// vertices are written as fans of triangles; the written winding agrees
// with the stored normal.
#include <cstdio>
#include <string>

#include "base/export.h"
#include "mesh/ent_meshes.h"

namespace zor::mesh {

// Codes of the writers: 0 written, 2 not written (file or write failure),
// 3 nothing to write (no mesh, or facet normals off) or a facet of fewer
// than two vertices.
ZOR3D_API int WriteMeshesStlAscii(EntMeshes& meshes, const char* path, const char* solid_name);
ZOR3D_API int WriteMeshesStlBinary(EntMeshes& meshes, const char* path, const char* solid_name);
ZOR3D_API int WriteMeshStlAsciiFacets(SurfaceMesh& mesh, std::FILE* out);
ZOR3D_API int WriteMeshStlBinaryFacets(SurfaceMesh& mesh, std::FILE* out);

// Codes of the readers: 0 read; 1 out of memory; 2 ASCII: a normal that
// does not read or the file ends inside a facet, binary: the header, the
// count or the size (84 + 50 n bytes) wrong; 3 file not opened (message
// 101), empty (102), or "facet" without "normal"; 4 a vertex coordinate
// that does not read; 5 a line inside the solid whose first word is no
// keyword; 6 a fourth vertex line in a facet.
// A file is read as binary when its size is 84 + 50 n for the count n of
// its header, else as ASCII.
ZOR3D_API int AppendMeshFromStl(EntMeshes& meshes, const char* path);
ZOR3D_API int ReadMeshStl(SurfaceMesh& mesh, const char* path);
ZOR3D_API int ReadMeshStlAscii(SurfaceMesh& mesh, const char* path);
ZOR3D_API int ReadMeshStlBinary(SurfaceMesh& mesh, const char* path);

// The next blank-separated word of line from pos (moved past it), cut to
// 39 characters; empty at the end of the line.
ZOR3D_API std::string NextStlWord(const std::string& line, size_t& pos);
// 0 when word and keyword agree up to the first control character (or
// byte from 128 up) of either, else 1.
ZOR3D_API int StlWordDiffers(const std::string& word, const char* keyword);

}  // namespace zor::mesh
