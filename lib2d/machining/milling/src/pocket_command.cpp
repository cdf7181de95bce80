// The values of the two pocketing strategies and the joining of the
// regions' paths.
#include "lib2d/machining/pocket_command.h"

#include <algorithm>

#include "contour/progress.h"
#include "contour/regions.h"

namespace zor2d {
namespace {

constexpr int kEntryKinds[6] = {2, 6, 3, 7, 18, 22};
constexpr int kRegionProgress = 959;
constexpr int kJointCode = -3;

// Appends the run's moves to the joined path; the run's head is freed.
void append_path(BCnt** joined, BCnt** run) {
  // Ownership passes in every branch: the caller's pointer is null on return, and the first run
  // becomes the joined list itself, head included.
  BCnt* r = *run;
  *run = nullptr;
  if (!*joined) {
    *joined = r;
    return;
  }
  if (!r->first) {
    FreeBCntList(&r);
    return;
  }
  // The first element of each later run carries the joint code, which marks where one region's
  // moves end and the next begin.
  r->first->id = kJointCode;
  BCnt* j = *joined;
  BCntElement* tail = j->last ? j->last : j->first;
  while (tail && tail->next) tail = tail->next;
  if (tail) {
    tail->next = r->first;
    r->first->prev = tail;
  } else {
    j->first = r->first;
  }
  j->last = r->last;
  // The elements now belong to the joined path, so the head is emptied before it is freed;
  // otherwise the moves just linked would go with it.
  r->first = r->last = nullptr;
  FreeBCntList(&r);
}

bool has_points(const BCnt* path) { return path && path->first; }

}  // namespace

PocketDerived DerivePocketValues(int mill, int cutting, double rScrew, double allowance, double overlap,
                                 double diameter, double cornerRadius) {
  PocketDerived d;
  d.effectiveRadius = diameter * 0.5 + allowance;
  // A cutter of diameter 10 with corner radius 1 and overlap 0.25 steps (10 - 2) * 0.75 = 6.
  d.step = (diameter - 2 * cornerRadius) * (1 - overlap);
  d.entryKind = kEntryKinds[std::clamp(cutting, 0, 5)];
  d.entrySize = cutting <= 3 ? diameter : 2 * rScrew;
  d.direction = mill == 0 ? -1 : mill == 1 ? 1 : 0;
  return d;
}

int PocketPassCount(double width, double height, double step) {
  // Also keeps a zero or negative step out of the division. An area of 100 by 60 with step 6 gives
  // 60 / 6 + 1 = 11.
  if (step < 0.02) return 200;
  return static_cast<int>(std::min(width, height) / step) + 1;
}

unsigned char ZigzagPocketFlags(const PocketShadingParams& p) {
  int flags = p.Hatching ? 1 : 0;
  if (p.Plan == 0) flags += 2;
  if (p.Mill != 0) flags += 4;
  if (p.Order == 1) flags += 8;
  if (p.Transfer != 0) flags += 16;
  // Only odd Hatching values add 32, while any nonzero one adds 1: Hatching 2 contributes 1,
  // Hatching 3 contributes 33.
  if (p.Hatching % 2) flags += 32;
  return static_cast<unsigned char>(flags);
}

int ZigzagPocketDirection(const PocketShadingParams& p) {
  if (p.Order == 2) return 0;
  return p.Mill == 0 ? -1 : p.Mill == 1 ? 1 : 0;
}

int JoinRegionPaths(BCntRegion** regions, const PocketRegionRun& run, BCnt** joined) {
  int n = 0;
  for (const BCntRegion* r = *regions; r; r = r->next) ++n;
  int empty = 0, failed = 0, k = 0;
  while (*regions) {
    ++k;
    if (ProgressStep(kRegionProgress, 3, k, n, 0.0) == 10) return kPocketEsc;
    BCntRegion* region = *regions;
    // The loop ends because each round takes its region off the list. After a cancel the regions
    // not yet run stay with the caller.
    RemoveRegion(region, regions);
    BCnt* contours = nullptr;
    FlattenRegions(&region, &contours);
    BCnt* path = nullptr;
    const int r = run(&contours, &path);
    FreeBCntList(&contours);
    if (r == kPocketPath && has_points(path)) append_path(joined, &path);
    else if (r == kPocketEmpty) ++empty;
    else if (r == kPocketEsc) {
      FreeBCntList(&path);
      return kPocketEsc;
    } else ++failed;
    FreeBCntList(&path);
  }
  if (has_points(*joined)) return kPocketPath;
  // A tie counts as a failure, and so does an empty region list, where both counts are zero.
  return empty > failed ? kPocketEmpty : kPocketFailed;
}

}  // namespace zor2d
