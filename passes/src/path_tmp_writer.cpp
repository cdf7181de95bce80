#include "passes/path_tmp_writer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "passes/path_accumulator.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "platform/replace_file.h"

namespace {

// One output file; every record goes through Put, which remembers the
// first failure so that the writer can stop at once.
class RecordFile {
 public:
  explicit RecordFile(std::FILE* f) : f_(f) {}
  bool Put(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    int n = std::vfprintf(f_, fmt, ap);
    va_end(ap);
    return n >= 1;
  }
  bool Point(int head, double x, double y, double z, int k) {
    return Put("%5d\n", head) && Put("%15.7e %15.7e %15.7e %3d\n", x, y, z, k);
  }

 private:
  std::FILE* f_;
};

bool IsCycle(int code) { return (code >= 700 && code <= 709) || code == 800; }

// A link move (-1, -3, -4 and their 3D codes) or a plunge (-2, -7): moves
// that cut nothing unless a cut follows them.
bool MovesOnly(int code) { return code == -1 || code == -2 || code == -3 || code == -4 || (code <= -6 && code >= -9); }

// The first of the moves at the end of the path that cut nothing (a link
// to a point and its plunge, where nothing is cut afterwards), or null.
// A path of such moves alone keeps them: its plunge is its cut.
BCntElement* IdleTail(BCnt* path) {
  BCntElement* last = path->first;
  while (last && last->next) last = last->next;
  BCntElement* tail = nullptr;
  for (BCntElement* e = last; e && MovesOnly(e->id); e = e->prev) tail = e;
  return tail && tail != path->first ? tail : nullptr;
}

struct Walk {
  RecordFile* out;
  bool is3D;
  double rx = 0.0, ry = 100000.0;
  bool levelWritten = false;
  BCntElement* groupFirst = nullptr;
  BCntElement* groupLast = nullptr;

  // The pending level marks as a pass at the level's height.
  bool WriteLevelPass() {
    if (!groupFirst) return true;
    double h = 0.0;
    for (BCntElement* g = groupFirst;; g = g->next) {
      if (g->id == -10) h = g->z;
      if (g != groupFirst && g->arcDir != 0 && g->prev) {
        ArcMidpoint(g->prev->x, g->prev->y, g, &rx, &ry);
        if (!out->Point(-1, rx, ry, h, 0)) return false;
      }
      if (!out->Point(0, g->x, g->y, h, 0)) return false;
      if (g == groupLast || !g->next) break;
    }
    bool ok = out->Point(0, groupLast->x, groupLast->y, h, is3D ? 4 : 1);
    groupFirst = groupLast = nullptr;
    levelWritten = true;
    return ok;
  }
};

bool WriteBody(RecordFile& out, BCnt* path, double clearance, double sx, double sy, double sz,
               int startCode, double value6, double value7, std::FILE* file = nullptr,
               const std::function<int(std::FILE*)>* header = nullptr) {
  bool is3D = false;
  for (const BCntElement* e = path ? path->first : nullptr; e; e = e->next)
    if (e->id < -5) is3D = true;
  bool ok;
  if (!is3D)
    ok = out.Put("%15.7e %15.7e %15.7e %3d\n", sx, sy, sz, startCode);
  else if (std::fabs(value6) < kEngineEps)
    ok = out.Put("%15.7e %15.7e %15.7e %3d %15.7e\n", sx, sy, sz, startCode, clearance);
  else
    ok = out.Put("%15.7e %15.7e %15.7e %3d %15.7e %15.7e %15.7e \n", sx, sy, sz, startCode,
                 clearance, value6, value7);
  if (!ok) return false;
  if (header && *header && (*header)(file) != 0) return false;
  if (!path) return true;

  Walk w{&out, is3D};
  bool afterArc = false;
  const double ta = gEngineTol.tolAccuracy;
  // A toolpath ends with its last cut: a program would otherwise send the
  // tool down once more where there is nothing left to cut.
  BCntElement* const idle = IdleTail(path);
  for (BCntElement* e = path->first; e && e != idle; e = e->next) {
    BCntElement* prev = e->prev;
    bool first = (e == path->first);
    if (e->id == -5 || e->id == -10) {
      if (!w.groupFirst) w.groupFirst = e;
      w.groupLast = e;
      w.rx = e->x;
      w.ry = e->y;
      continue;
    }
    if (e->id == kPathArcCode) {
      if (!out.Put("1020\n") ||
          !out.Put("1020 %15.7e %15.7e %15.7e %3d\n", e->radius, e->cx, e->cy, e->kind))
        return false;
      afterArc = true;
      continue;
    }
    int t = e->id;
    int cyc = 0;
    if (IsCycle(t)) {
      cyc = t;
      t = 0;
      if (w.levelWritten && std::fabs(e->x - w.rx) < ta && std::fabs(e->y - w.ry) < ta)
        e->kind = kPathNoPointKind;
    }
    if (!first && t == -1) t = -3;
    if (!first && t == -6) t = -8;
    const double safe = is3D ? clearance : 1000.0;
    const double approach = is3D ? e->z : 500.0;
    const double cut = is3D ? e->z : 0.0;
    if (!w.WriteLevelPass()) return false;
    bool link = (t == -3 || t == -4 || t == -8 || t == -9);
    if (link && !first) {
      int k = e->kind;
      double px = prev ? prev->x : e->x, py = prev ? prev->y : e->y;
      if (!out.Point(0, px, py, safe, k) || !out.Point(0, e->x, e->y, safe, k) ||
          !out.Point(0, e->x, e->y, approach, k))
        return false;
      if (t == -4 && !out.Point(0, e->x, e->y, 0.0, is3D ? 4 : 1)) return false;
    } else if (link || t == -1 || t == -6) {
      if (!out.Point(0, e->x, e->y, approach, e->kind)) return false;
    } else {
      if (cyc != 0) {
        if (!out.Put("%d\n", cyc)) return false;
        if (e->kind == kPathNoPointKind) continue;
      }
      int k = (t < 0 || afterArc) ? 0 : e->kind;
      afterArc = false;
      if (e->arcDir != 0 && t >= 0 && prev) {
        ArcMidpoint(prev->x, prev->y, e, &w.rx, &w.ry);
        if (!out.Point(-1, w.rx, w.ry, cut, k)) return false;
      }
      if (!out.Point(0, e->x, e->y, cut, k)) return false;
    }
  }
  // Level marks at the end of the path are the last level pass: written too.
  return w.WriteLevelPass();
}

}  // namespace

int WritePathFile(const char* fileName, BCnt* path, double clearance, double sx, double sy,
                  double sz, int startCode, double value6, double value7) {
  if (!path) return 0;
  plat::FileReplacement file{std::filesystem::path(fileName)};
  if (!file.is_open()) return kPathWriteFailed;
  RecordFile out(file.file());
  const bool ok = out.Put("%-s\n", "C                                      ") &&
                  WriteBody(out, path, clearance, sx, sy, sz, startCode, value6, value7);
  if (!ok || !file.commit()) return kPathWriteFailed;
  return 0;
}

int WritePathFileWithHeader(const char* fileName, BCnt* path,
                            const std::function<int(std::FILE*)>& header,
                            double clearance, double sx, double sy, double sz, int startCode,
                            double value6, double value7) {
  plat::FileReplacement file{std::filesystem::path(fileName)};
  if (!file.is_open()) return kPathWriteFailed;
  RecordFile out(file.file());
  const bool ok = out.Put("%-s\n", "C                                      ") &&
                  WriteBody(out, path, clearance, sx, sy, sz, startCode, value6, value7,
                            file.file(), &header);
  if (!ok || !file.commit()) return kPathWriteFailed;
  return 0;
}

int WritePathTempFile(BCnt* path, double clearance, double sx, double sy, double sz,
                      int startCode, double value6, double value7) {
  return WritePathFile(kPathTempFileName, path, clearance, sx, sy, sz, startCode, value6,
                       value7);
}
