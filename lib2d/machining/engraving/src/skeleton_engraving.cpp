// Skeleton engraving over the axis chains of the engraving core's cells.
#include "lib2d/machining/skeleton_engraving.h"

#include <cmath>

#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/tolerances.h"
#include "engraving_layer_steps.h"
#include "lib2d/core_link.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_fitting.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_axis.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/link_matrix.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

using namespace engraving_steps;

// Caps the starting cell radius: a contour box 40 by 100 gives 40 / 2 + 1 = 21, while one 5000 by
// 6000 would give 2501 and is held to 1000.
constexpr double kLargestCellRadius = 1000.0;
constexpr double kTipCosine = 0.9;

// Frees the contours with their cells and the link state.
void release_contours(BCnt* list) {
  MillCore& m = mill_core();
  install(list);
  FreeMillCoreCells();
  FreeBuilderSegmentList();
  FreeBuilderPointList();
  FreeBCntBuilder();
  FreeLinkMatrix(&m.linkMatrix);
  FreeOrientationArray(&m.orientations);
  m.outer = nullptr;
}

// BuildSkeletonChains; *stopped when the user stopped the cell build.
int build_chains(const BCnt* contours, BCnt** chains, double radius, bool* stopped) {
  MillCore& m = mill_core();
  const double tol = get_Zor_epsilon_2d();
  *chains = nullptr;
  m.radius = radius;
  FreeBCntBuilder();
  BCnt* list = nullptr;
  // Loop removal, filtering and orientation rework the list, so they run on a clone and the
  // caller's contours stay as given.
  if (CloneBCntList(contours, &list)) return 0;
  EngineToleranceScope tolerances(tol * 0.01, tol);
  if (RemoveContourLoops(&list)) {
    FreeBCntList(&list);
    return 0;
  }
  FilterBCntList(&list, 0, 0, 0, tol);
  install(list);
  NumberBCntList(list);
  double x0, x1, y0, y1;
  BCntListExtents(list, &x0, &x1, &y0, &y1);
  // No circle inside the contours can be wider than the narrower side of their box, so half of it,
  // plus 1 as margin, bounds the cell radius.
  const double size = std::fmin(x1 - x0, y1 - y0);
  OrientOutersAndIslands(list);
  m.elementCount = 0;
  for (BCnt* c = list; c; c = c->next) m.elementCount += CountElements(c->first);
  m.linkMatrix = BuildNestingMatrix(&m.contourCount, &m.elementCount, &m.outer);
  m.orientations = BuilderBCntOrientations();
  if (m.linkMatrix) GroupNestingRegions(m.linkMatrix, m.contourCount, m.orientations);
  // The steps since install work on the builder's list, so its head is read again rather than
  // relying on the earlier pointer.
  list = bcnt_builder().head;
  int built = 0;
  {
    DisplayLock2D display;
    m.radius = std::fmin(size * 0.5 + 1, kLargestCellRadius);
    m.maxCellRadius = 0;
    m.baseReach = m.radius * reach_factor();
    unlink_first_layer(list, m.baseReach, m.radius);
    built = BuildMillCoreCells(0);
    *stopped = !built && !cell_state().allocFailed;
  }
  // The contours leave the builder here so that it gathers only the axis chains; release_contours
  // installs them again to free them.
  DetachBCntBuilder();
  SetAxisBuilderMode(1);
  TraceAxisChains(list, radius);
  *chains = TakeBCntBuilderList();
  MarkAxisTips(*chains, kTipCosine);
  SetAxisBuilderMode(0);
  // The cell build used m.radius for its own bound. EngraveSkeletonLayers passes m.radius in as
  // the radius, so its value must survive the call.
  m.radius = radius;
  release_contours(list);
  return built;
}

}  // namespace

// The result is 0 both for a failure and for a user stop. Chains may be set even then, and the
// caller frees them in either case.
int BuildSkeletonChains(const BCnt* contours, BCnt** chains, double radius) {
  bool stopped = false;
  return build_chains(contours, chains, radius, &stopped);
}

int EngraveSkeletonLayers(int mode, int s3d, const BCnt* contours, BCnt** out) {
  MillCore& m = mill_core();
  const double tol = get_Zor_epsilon_2d();
  BCnt* chains = nullptr;
  bool stopped = false;
  const int built = build_chains(contours, &chains, m.radius, &stopped);
  if (stopped) error_message2d(702);
  if (!built) {
    // A run cut short is no toolpath to confirm.
    FreeBCntList(&chains);
    return 0;
  }
  double h = 0;
  for (;;) {
    // With depth 5 and layerStep 2 the heights run -2, -4, -5, the last one clamped to the full
    // depth. A step below the tolerance gives a single layer at -5.
    if (std::fabs(m.layerStep) >= tol) h = std::fmax(h - m.layerStep, -m.depth);
    else h = -m.depth;
    BCnt* layer = nullptr;
    if (PathPointsBegin(&layer)) break;
    WriteSpiderContours(chains, h, mode, m.elementCount, s3d);
    if (!s3d) {
      // The builder is emptied first so that it collects just the fitted contours, which then
      // replace the raw layer.
      DetachBCntBuilder();
      FitArcsInPathBCnts(layer, 0, tol, 0.1, 1000.0);
      BCnt* fitted = TakeBCntBuilderList();
      PathPointsFree(&layer);
      layer = fitted;
    }
    AppendBCntChain(out, &layer);
    // The tolerance keeps rounding in the repeated subtraction from adding another layer at nearly
    // the same depth.
    if (h < -m.depth + tol) break;
  }
  FreeBCntList(&chains);
  return 1;
}

}  // namespace zor2d
