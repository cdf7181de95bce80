#pragma once
// Point text: plain text files of points. The writer puts groups (the
// point count, then one point per line); the reader takes one point per
// line in any notation ("1,2,3", "X=5 Y=6"), a line without two numbers
// ending a group.
#include <cstdio>
#include <vector>

#include "base/export.h"
#include "model/entity_data.h"

extern "C" {

// 1 when the file was written. Entities without points are left out.
ZOR3D_API int TextWriteEntities(std::FILE* out, EntListNode* selection);
ZOR3D_API int TextPutSurfaceLines(std::FILE* out, const SurfaceData* s);

}  // extern "C"

namespace zor::model {

// The numbers of one line: every character outside "1234567890.-+eE"
// counts as a blank; up to three numbers are read. Returns their count.
ZOR3D_API int read_point_line(const char* line, double xyz[3]);

// The groups of points of a whole text (lines of any length, LF or CR LF):
// a point needs two or three numbers, a line with fewer ends the group.
ZOR3D_API std::vector<std::vector<Point3d>> read_point_groups(std::FILE* in);

}  // namespace zor::model
