// Pass module A: hatch rows laid by a caller. Callers that cut their own
// hatch lines (the 2D library's hatching) hand the module one line after
// the other, each with its inside segments and the further crossings that
// lie on them; the plain walk then orders them into passes.
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "pass_module_a_state.h"

namespace {

// Bubble sort with the rows' tolerance: an item moves forward while its
// position plus the tolerance is still below its predecessor's.
template <class T, class Pos>
void SortWithTolerance(std::vector<T>* items, Pos pos) {
  const double tol = gPassA.hatchTolerance;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t j = 1; j < items->size(); ++j)
      if (pos((*items)[j]) + tol < pos((*items)[j - 1])) {
        std::swap((*items)[j], (*items)[j - 1]);
        swapped = true;
      }
  }
}

void SortInner(PassASegment* s) {
  SortWithTolerance(&s->inner, [](const PassAEnd& e) { return e.u; });
}

// Exchanges the current rows with those kept in `c`.
void SwapRows(PassAHatchContext* c) {
  std::swap(gPassA.segments, c->segments);
  std::swap(gPassA.lines, c->lines);
  std::swap(gPassA.hatchTolerance, c->hatchTolerance);
  std::swap(gPassA.joinDistance, c->joinDistance);
  std::swap(gPassA.entryCheck, c->entryCheck);
  std::swap(gPassA.skipped, c->skipped);
  std::swap(gPassA.passCount, c->passCount);
  std::swap(gPassA.lineOpen, c->lineOpen);
}

PassAEnd End(int kind, double pos, double x, double y, double z, BCnt* contour) {
  PassAEnd e;
  e.kind = kind;
  e.u = pos;
  e.x = x;
  e.y = y;
  e.z = z;
  e.contour = contour;
  return e;
}

}  // namespace

int PassAHatchBegin(double tolerance, int entryCheck, double joinDistance) {
  PassAHatchCloseLine(0, 0);
  gPassA.segments.clear();
  gPassA.lines.clear();
  gPassA.hatchTolerance = tolerance;
  gPassA.entryCheck = entryCheck;
  gPassA.joinDistance = joinDistance;
  gPassA.skipped = 0;
  gPassA.passCount = 0;
  gPassA.lineOpen = 0;
  return 0;
}

int PassAHatchNewLine(int sort, int sortLast) {
  if (!gPassA.lines.empty()) PassAHatchCloseLine(sort, sortLast);
  gPassA.lines.emplace_back();
  gPassA.lineOpen = 1;
  gPassA.skipped = 0;
  return 0;
}

int PassAHatchCloseLine(int sort, int sortLast) {
  if (!gPassA.lineOpen || gPassA.lines.empty()) return 0;
  gPassA.lineOpen = 0;
  std::vector<int>& line = gPassA.lines.back();
  if (sortLast && !line.empty()) SortInner(&gPassA.segments[line.back()]);
  if (sort) {
    SortWithTolerance(&line, [](int s) { return gPassA.segments[s].end[0].u; });
    for (size_t i = 0; i < line.size(); ++i) gPassA.segments[line[i]].index = static_cast<int>(i);
  }
  return 0;
}

int PassAHatchAddSegment(int sort, int kind0, double pos0, double x0, double y0, double z0,
                         BCnt* contour0, int kind1, double pos1, double x1, double y1, double z1,
                         BCnt* contour1) {
  if (!gPassA.lineOpen) PassAHatchNewLine(0, 0);
  std::vector<int>& line = gPassA.lines.back();
  if (sort && !line.empty()) SortInner(&gPassA.segments[line.back()]);
  if ((gPassA.entryCheck == 1 && kind0 != 1 && kind1 != 1) ||
      std::fabs(pos1 - pos0) < gPassA.hatchTolerance) {
    gPassA.skipped = 1;
    return 0;
  }
  gPassA.skipped = 0;
  PassASegment s;
  PassAEnd first = End(kind0, pos0, x0, y0, z0, contour0);
  PassAEnd second = End(kind1, pos1, x1, y1, z1, contour1);
  // With equal positions the first end is the high one.
  if (pos0 < pos1) {
    s.end[0] = first;
    s.end[1] = second;
  } else {
    s.end[0] = second;
    s.end[1] = first;
  }
  s.line = static_cast<int>(gPassA.lines.size());
  s.index = static_cast<int>(line.size());
  line.push_back(static_cast<int>(gPassA.segments.size()));
  gPassA.segments.push_back(std::move(s));
  gPassA.passCount = 0;
  return 0;
}

int PassAHatchAddCrossingKind(int kind, double pos, double x, double y, double z, BCnt* contour) {
  if (gPassA.lines.empty() || gPassA.lines.back().empty()) return 0;
  gPassA.segments[gPassA.lines.back().back()].inner.push_back(End(kind, pos, x, y, z, contour));
  return 0;
}

int PassAHatchAddCrossing(double pos, double x, double y, double z, BCnt* contour) {
  if (gPassA.skipped) return 0;
  return PassAHatchAddCrossingKind(0, pos, x, y, z, contour);
}

void PassAHatchFree() {
  PassAHatchCloseLine(0, 0);
  gPassA.segments.clear();
  gPassA.lines.clear();
  gPassA.passCount = 0;
}

void PassAHatchAttach(PassAHatchContext* context) {
  PassAHatchCloseLine(0, 0);
  PassAHatchContext* current = gPassA.attached ? gPassA.attached : &gPassA.ownRows;
  PassAHatchContext* next = context ? context : &gPassA.ownRows;
  if (next != current) {
    SwapRows(current);  // the current rows go back to their context
    SwapRows(next);
    *next = PassAHatchContext{};
    gPassA.attached = context;
  }
  // The cursors stand at the end of the rows: the last line takes more.
  gPassA.lineOpen = gPassA.lines.empty() ? 0 : 1;
  gPassA.skipped = 0;
}

int PassAHatchBegin(double tolerance, int entryCheck, double joinDistance,
                    PassAHatchContext** context) {
  *context = new (std::nothrow) PassAHatchContext();
  if (!*context) return 1;
  PassAHatchAttach(*context);
  return PassAHatchBegin(tolerance, entryCheck, joinDistance);
}

void PassAHatchFree(PassAHatchContext** context) {
  if (!context || !*context) return;
  if (gPassA.attached == *context) {
    PassAHatchFree();
    PassAHatchAttach(nullptr);
  }
  delete *context;
  *context = nullptr;
}
