#pragma once
// The DXF writers: an ENTITIES section of POINT, LINE and 3D POLYLINE
// entities (splines sampled, surfaces and shells by their display lines),
// or of 3DFACE entities tiling surfaces on their parameter grid. Lines end
// with CR LF; every file ends with its section end and EOF.
#include <cstdio>

#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// 1 when the file was written; 0 when the user stopped it (error 702).
// Entities without points (planes) are left out.
ZOR3D_API int DxfWriteEntities(std::FILE* out, EntListNode* selection);
// The same with only the surfaces and the shells' surfaces, as faces.
ZOR3D_API int DxfWriteFaces(std::FILE* out, EntListNode* selection);
ZOR3D_API int DxfPutSurfaceLines(std::FILE* out, const SurfaceData* s);
// 1, or 0 when the user stopped it (error 702).
ZOR3D_API int DxfPutSurfaceFaces(std::FILE* out, const SurfaceData* s);

}  // extern "C"
