// A binary dump of contour lists for inspecting offset results: each call
// appends one numbered dump to the file (the process's first call starts
// the file afresh). Little-endian, no padding.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "contour/link.h"
#include "engine_context.h"

namespace {

bool PutInt(std::FILE* f, std::int32_t v) {
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
  return std::fwrite(b, 1, 4, f) == 4;
}

bool PutDouble(std::FILE* f, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xff);
  return std::fwrite(b, 1, 8, f) == 8;
}

}  // namespace

int WriteContourDump(const char* path, const BCnt* list, int* number) {
  if (number) *number = 0;
  if (!path) return 1;
  const char* mode = "wb";
  EngineHost& host = gContourEngine.host;
  if (host.dumped) {
    if (std::FILE* probe = std::fopen(path, "rb")) {
      std::fclose(probe);
      mode = "ab";
    }
  }
  // A dump for inspection that each call appends to: no replacement.
  std::FILE* f = std::fopen(path, mode);
  if (!f) return 1;
  host.dumped = true;
  int n = ++host.dumpCount;
  if (number) *number = n;
  int contours = 0;
  for (const BCnt* c = list; c; c = c->next) ++contours;
  int status = 0;
  if (!PutInt(f, n) || !PutInt(f, contours)) status = 2;
  for (const BCnt* c = list; c && !status; c = c->next) {
    int elements = 0;
    for (const BCntElement* e = c->first; e; e = e->next) ++elements;
    // The head's values: extents, then its three contour values.
    const double values[8] = {c->xmin, c->xmax, c->ymin, c->ymax, c->value1, c->value2, 0.0, 0.0};
    bool ok = PutInt(f, elements) && PutInt(f, c->id);
    for (double v : values) ok = ok && PutDouble(f, v);
    if (!ok) {
      status = 3;
      break;
    }
    for (const BCntElement* e = c->first; e; e = e->next) {
      const std::int32_t ints[5] = {e->id, e->codeIn, e->codeOut, e->kind, e->arcDir};
      const double d[10] = {e->x, e->y, e->z, e->cx, e->cy, e->radius,
                            e->param, e->paramIn, e->paramOut, e->cumLength};
      bool eok = true;
      for (std::int32_t v : ints) eok = eok && PutInt(f, v);
      for (double v : d) eok = eok && PutDouble(f, v);
      if (!eok) {
        status = 4;
        break;
      }
    }
  }
  if (std::fclose(f) != 0 && !status) status = 4;
  return status;
}
