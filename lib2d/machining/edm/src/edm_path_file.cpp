// The wire EDM path list written as the work file "path.tmp" in the text
// toolpath form: the pass modules' file writer makes the file and its
// start lines; the moves follow with the compensation markers (700 first
// switch on, 701 or 702 with alternating passes, 800 off) and the stop
// marker 750.
#include <cstdio>

#include "contour/primitives.h"
#include "lib2d/machining/edm_passes.h"
#include "passes/path_tmp_writer.h"

namespace zor2d {
namespace {

bool PointLine(std::FILE* f, int head, double x, double y, int feed) {
  return std::fprintf(f, "%5d\n", head) > 0 &&
         std::fprintf(f, "%15.7e %15.7e %15.7e %3d\n", x, y, 0.0, feed) > 0;
}

bool Marker(std::FILE* f, int code) { return std::fprintf(f, "%5d\n", code) > 0; }

bool IsSwitch(int code) { return code == kEdmCutSwitch || code == kEdmAirSwitch; }

int WriteMoves(std::FILE* f, const EdmContext& ctx, const BCnt* path) {
  const BCntElement* first = path->first;
  bool firstSwitch = true, switched = false;
  if (IsSwitch(first->id)) {
    if (!Marker(f, 700)) return 1;
    switched = true;
    firstSwitch = false;
  }
  if (!PointLine(f, 0, first->x, first->y, 0)) return 1;
  int feed = 1;
  for (const BCntElement* e = first->next; e; e = e->next) {
    if (IsSwitch(e->id)) {
      const int marker = switched ? 800 : firstSwitch ? 700 : ctx.change ? 702 : 701;
      if (!Marker(f, marker)) return 1;
      if (!switched) firstSwitch = false;
      switched = !switched;
    }
    if (e->id == kEdmCut || e->id == kEdmCutSwitch) feed = 1;
    if (e->id == kEdmAir || e->id == kEdmAirSwitch) feed = 2;
    if (e->arcDir != 0 && e->prev) {
      double mx, my;
      ArcMidpoint(e->prev->x, e->prev->y, e, &mx, &my);
      if (!PointLine(f, -1, mx, my, feed)) return 1;
    }
    if (!PointLine(f, 0, e->x, e->y, feed)) return 1;
    if (e->id == kEdmStop && !Marker(f, 750)) return 1;
  }
  return 0;
}

}  // namespace

int WriteEdmPathFileTo(const char* fileName, const EdmContext& ctx, const BCnt* path, double t1,
                       double t2, double t3) {
  if (!path || !path->first) return 0;
  return WritePathFileWithHeader(
      fileName, nullptr, [&](std::FILE* f) { return WriteMoves(f, ctx, path); }, 0.0, t1, t2,
      t3, 0, 0.0, 0.0);
}

int WriteEdmPathFile(const EdmContext& ctx, const BCnt* path, double t1, double t2, double t3) {
  return WriteEdmPathFileTo(kPathTempFileName, ctx, path, t1, t2, t3);
}

}  // namespace zor2d
