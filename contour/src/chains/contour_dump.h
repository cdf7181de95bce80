#pragma once
#include <cstdio>

#include "contour/records.h"

// Raw dump of contour lists: a 104-byte head record followed by 136-byte
// element records, contour after contour (little-endian, links written as
// continuation marks). References into other objects are not restored.
void WriteContourList(std::FILE* stream, const BCnt* list);
// 0 at the end of the data, 1 out of memory, kContourDumpCorrupt when the
// data ends inside a record or holds impossible values; out is then empty.
inline constexpr int kContourDumpCorrupt = 3;
int ReadContourList(std::FILE* stream, BCnt** out);
