// Layered engraving with ring clearing over the engraving core's cells.
#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/tolerances.h"
#include "engraving_layer_steps.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_fitting.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_layers.h"
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/link_matrix.h"
#include "lib2d/machining/pass_linking.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

using namespace engraving_steps;

// Engraves contours layer by layer and clears the area inside them with rings at stepped radii. A
// fresh run prepares a copy of the contours, builds their cells for each layer and keeps a copy of
// them in the shared mill core; a stored run starts from that copy, so it depends on an earlier
// fresh one. For each layer the cells are made ready, the rings traced, the layer's own pass
// written, and the rings linked and appended to the output. The mill core's radius is shared state
// that these steps overwrite, so the layer's radius is carried along separately as `r`.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr int kNoMemory = 201;
constexpr double kLargestCellRadius = 1000.0;
constexpr double kSweepLimit = 900.0;
constexpr int kRingColour = 11;
constexpr int kOffsetColour = 12;

class SweepRun {
 public:
  SweepRun(const LayerOptions& o, BCnt** out, bool stored) : o_(o), out_(out), stored_(stored) {}
  int Fresh(BCnt** contours);
  int Stored();

 private:
  bool Prepare(BCnt** contours);
  Stop Layers(double H);
  Stop Cells(bool firstLayer, bool* emptySeen, double r);
  Stop Rings(double r, BCnt** rings, int* offsetLevel);
  Stop LayerPass(double h, double r, BCnt** rings, int offsetLevel, BCnt** pass);
  void Link(BCnt** rings, double h, double r);
  void NextStoredCopy();
  void Release();

  // Held by value, because Fresh and Stored rewrite a negative `closed` to 1.
  LayerOptions o_;
  BCnt** out_;
  bool stored_;
  bool reverse_ = false;
  double tol_ = get_Zor_epsilon_2d();
  double R0_ = 0, rim_ = 0, size_ = 0, largest_ = 0;
  // The run's own working contours with their cells, given back in Release.
  BCnt* list_ = nullptr;
};

bool SweepRun::Prepare(BCnt** contours) {
  if (RemoveContourLoops(contours)) return false;
  FilterBCntList(contours, 0, 0, 0, tol_);
  if (CloneBCntList(*contours, &list_)) {
    error_message2d(kNoMemory);
    return false;
  }
  install(list_);
  NumberBCntList(list_);
  double x0, x1, y0, y1;
  BCntListExtents(list_, &x0, &x1, &y0, &y1);
  // The shorter side of the bounding box; half of it bounds the cell radius in SweepCellRadius.
  size_ = std::fmin(x1 - x0, y1 - y0);
  list_ = orient_and_nest(list_, o_, reverse_);
  BeginPassLayer();
  return true;
}

int SweepRun::Fresh(BCnt** contours) {
  // A negative `closed` means closed contours with the orientation reversed. Stored needs no such
  // flag, since the kept contours were copied after orient_and_nest.
  if (o_.closed < 0) o_.closed = 1, reverse_ = true;
  EngineToleranceScope tolerances(tol_ * 0.01, tol_);
  R0_ = mill_core().radius;
  rim_ = o_.dp * 0.5 + o_.pp;
  int result = 0;
  if (Prepare(contours)) result = Finished(Layers(HeightAtCutterRadius(R0_)));
  // The caller's contours are consumed whether or not the preparation succeeded.
  FreeBCntList(contours);
  Release();
  return result;
}

int SweepRun::Stored() {
  MillCore& m = mill_core();
  if (o_.closed < 0) o_.closed = 1;
  if (!m.stored) return 0;
  // The kept cells were built for storedRadius, so a larger cutter radius is cut down to it before
  // the heights are derived.
  if (m.radius > m.storedRadius) m.radius = m.storedRadius;
  EngineToleranceScope tolerances;
  R0_ = m.radius;
  rim_ = o_.dp * 0.5 + o_.pp;
  // Nothing is measured in a stored run; the largest distance comes from the fresh run that built
  // the cells.
  largest_ = m.maxCellRadius;
  FreeBCntBuilder();
  list_ = CopyBCntsWithCells(nullptr, m.stored);
  apply_tool_geometry();
  BeginPassLayer();
  const int result = Finished(Layers(HeightAtCutterRadius(m.radius)));
  Release();
  return result;
}

void SweepRun::Release() { release_run(&list_, stored_); }

// Capping changes the cells of the working list, so the next stored layer starts from a new copy
// of the kept ones.
void SweepRun::NextStoredCopy() {
  install(list_);
  FreeMillCoreCells();
  FreeBuilderSegmentList();
  FreeBuilderPointList();
  FreeBCntBuilder();
  list_ = CopyBCntsWithCells(nullptr, mill_core().stored);
  DrawBCntList2D(kOffsetColour, list_);
}

// The fresh run's cells at the cell radius, kept for a stored run; the
// largest distance inside the cells, and whether the layer has anything
// to sweep.
Stop SweepRun::Cells(bool firstLayer, bool* emptySeen, double r) {
  MillCore& m = mill_core();
  install(list_);
  if (!stored_) {
    DisplayLock2D display;
    // This replaces the pass radius in the shared core. The caller still holds that in `r`, and
    // Rings and LayerPass set the radius again before they cap.
    m.radius = SweepCellRadius(size_, o_.finishing, rim_);
    m.baseReach = m.radius * reach_factor();
    m.maxCellRadius = 0;
    if (firstLayer && o_.closed && !o_.separ) unlink_first_layer(list_, m.baseReach, m.radius);
    if (!BuildMillCoreCells(0)) return cell_state().allocFailed ? Stop::failed : Stop::stopped;
    // The kept copy is replaced on each layer, so after the run it holds the cells of the last
    // layer built.
    if (m.stored) FreeStoredMillContours();
    m.stored = CopyBCntsWithCells(nullptr, list_);
    m.storedRadius = m.radius;
    install(list_);
    // Measured from the cells themselves: the cells are only drawn (and
    // their largest distance met on the way) when drawing is asked for.
    m.maxCellRadius = std::fmax(m.maxCellRadius, LargestCellDistance(list_));
    largest_ = m.maxCellRadius;
  }
  SetEngineTolerances(tol_, tol_ * 5);
  // When finishing, only the band up to `rim_` is cleared, however far the cells reach.
  const double largest = o_.finishing && largest_ > rim_ ? rim_ : largest_;
  // A layer whose cells do not reach the pass radius, say 1.5 against 2, is still worked once; a
  // second such layer ends the run.
  if (largest < r) {
    if (*emptySeen) return Stop::done;
    *emptySeen = true;
  }
  return Stop::none;
}

Stop SweepRun::Rings(double r, BCnt** rings, int* offsetLevel) {
  MillCore& m = mill_core();
  const double largest = o_.finishing && largest_ > rim_ ? rim_ : largest_;
  const auto plan = PlanSweepRings(largest, r, std::fabs(m.clearStep), o_.order, stored_);
  const double fit = !stored_ ? tol_ : (0.4 * tol_ < m.clearStep ? 0.2 * m.clearStep : 2 * tol_);
  // The stored rings end at the pass radius: the last one is the layer's
  // offsets then (-1: none to add).
  const bool endsAtRadius = !plan.empty() && std::fabs(plan.back().radius - r) <= tol_;
  *offsetLevel = endsAtRadius ? -1 : plan.empty() ? 1 : plan.back().level - 1;
  for (const SweepRing& ring : plan) {
    // CapCellsAtRadius walks the builder's contours, so the working list has to be installed
    // before each cap.
    install(list_);
    m.radius = ring.radius;
    CapCellsAtRadius();
    m.traceLimited = 0;
    bool stopped = false;
    BCnt* traced = trace(list_, nullptr, &stopped);
    if (stopped) {
      // A stop ends a fresh run, while a stored run goes on with the rings traced so far.
      if (!stored_) return Stop::stopped;
      break;
    }
    if (m.arcInterp) {
      // The fitted contours are collected in the builder, so it is detached from its present list
      // first and gets the working list back afterwards.
      DetachBCntBuilder();
      FitArcsInBCnts(traced, 0, fit, 0.1, 1000.0);
      BCnt* fitted = TakeBCntBuilderList();
      FreeBCntList(&traced);
      traced = fitted;
      install(list_);
    }
    DrawBCntList2D(kRingColour, traced);
    AddLevelRings(rings, traced, ring.level);
  }
  if (stored_) DrawBCntList2D(kRingColour, *rings);
  return Stop::none;
}

// The layer's own pass (order 4: its offsets become the ring next to the
// contours instead).
Stop SweepRun::LayerPass(double h, double r, BCnt** rings, int offsetLevel, BCnt** pass) {
  MillCore& m = mill_core();
  if (PathPointsBegin(pass)) return Stop::failed;
  install(list_);
  m.radius = r;
  CapCellsAtRadius();
  // A cutter that is not flat follows the V-carve points of the cells; a flat one, or order 4,
  // uses offsets traced at the pass radius.
  if (!CutterIsFlat() && o_.order != 4) {
    DetachBCntBuilder();
    WriteVCarvePasses(list_, m.outer);
    BCnt* chains = TakeBCntBuilderList();
    install(list_);
    if (o_.rl) ReverseBCntList(chains);
    WriteVCarveContours(chains, o_.inclin, m.elementCount);
    FreeBCntList(&chains);
    return Stop::none;
  }
  bool stopped = false;
  BCnt* offsets = trace(list_, nullptr, &stopped);
  if (stopped) return Stop::stopped;
  DrawBCntList2D(kOffsetColour, offsets);
  if (o_.rl) ReverseBCntList(offsets);
  if (o_.order == 4) {
    // The ring at the pass radius is already in the plan here, so a second copy would only
    // duplicate it.
    if (offsetLevel < 0) FreeBCntList(&offsets);
    else AddLevelRings(rings, offsets, offsetLevel);
    PathPointsFree(pass);
    return Stop::none;
  }
  WriteContoursAtDepth(offsets, -h, o_.inclin ? 5 : 4);
  FreeBCntList(&offsets);
  return Stop::none;
}

void SweepRun::Link(BCnt** rings, double h, double r) {
  MillCore& m = mill_core();
  RedrawDetail();
  if (!stored_)
    for (BCnt* c = *rings; c; c = c->next) UpdateBCnt(c);
  // A fresh run links order 4 as order 0; a stored run passes the 4 on.
  const int flag = o_.order == 4 && !stored_ ? 0 : o_.order;
  BCnt* linked = nullptr;
  LinkPasses2D(1.9 * r, flag, rings, &linked);
  if (!linked) return;
  const double d = CutterIsFlat() ? h : HeightAtCutterRadius(r);
  PathConvertMarks(linked, m.curZ, -d - m.downPlus);
  AppendBCntChain(out_, &linked);
}

Stop SweepRun::Layers(double H) {
  MillCore& m = mill_core();
  const double s = std::fabs(m.clearStep);
  // Raised by one step in advance, because the loop lowers it before each layer: the first layer
  // is then worked at the starting height.
  m.curZ += m.layerStep;
  double h = 0;
  bool firstLayer = true, emptySeen = false;
  for (;;) {
    // A zero step gives one layer at full height. Otherwise the height grows by the step and the
    // last one is clipped: with H 5 and step 2 the layers are 2, 4 and 5, the last with the full
    // radius R0_.
    if (std::fabs(m.layerStep) <= kEps) h = H, m.radius = R0_;
    else if ((h += m.layerStep) >= H) h = H, m.radius = R0_;
    else m.radius = CutterRadiusAtHeight(h);
    m.curZ -= m.layerStep;
    apply_tool_geometry();
    BeginPassLayer();
    if (CutterIsFlat() && h > m.depth) h = m.depth;
    FreeBCntList(&m.rimRing);
    // Saved now, since Cells and Rings change the core's radius; it is put back after the layer's
    // output.
    const double r = m.radius;
    if (Stop st = Cells(firstLayer, &emptySeen, r); st != Stop::none) return st;
    firstLayer = false;
    BCnt* rings = nullptr;
    int offsetLevel = 1;
    Stop st = Rings(r, &rings, &offsetLevel);
    BCnt* pass = nullptr;
    if (st == Stop::none) st = LayerPass(h, r, &rings, offsetLevel, &pass);
    if (st != Stop::none) {
      FreeBCntList(&rings);
      PathPointsFree(&pass);
      return st;
    }
    // Order 0 places the layer's pass after the linked rings, the other orders before them.
    if (o_.order != 0) AppendBCntChain(out_, &pass);
    if (o_.closed && s > tol_ && o_.sweep == 1 && (o_.order <= 1 || o_.order == 4) && rings) Link(&rings, h, r);
    FreeBCntList(&rings);
    if (o_.order == 0) AppendBCntChain(out_, &pass);
    PathPointsFree(&pass);
    m.radius = r;
    if (h > H - tol_ || (CutterIsFlat() && h > m.depth - kEps)) return Stop::done;
    if (stored_) NextStoredCopy();
    else FreeMillCoreCells();
  }
}

}  // namespace

std::vector<SweepRing> PlanSweepRings(double largest, double r, double s, int order, bool stored) {
  std::vector<SweepRing> rings;
  const double tol = get_Zor_epsilon_2d();
  if (s <= 0 || (stored ? !(largest > r) : !(r < largest && largest < kSweepLimit))) return rings;
  // With largest 10, r 2 and s 3, a fresh plan has k = 3 and rings at 11, 8 and 5 with levels 3,
  // 2, 1. It starts beyond the largest distance and stops short of r. A stored plan has k = 2 and
  // rings at 8, 5 and 2 with levels 2, 1, 0, ending on r itself.
  const int k = static_cast<int>((largest - r) / s) + (stored ? 0 : 1);
  double R = r + k * s;
  // Order 4 keeps level 1 for the ring at the pass radius (the layer's
  // offsets), next to the contours.
  int level = order == 4 ? k + 1 : k;
  for (;;) {
    rings.push_back({R, level});
    R -= s;
    if (stored ? R < r : R < r + tol) break;
    --level;
  }
  return rings;
}

double SweepCellRadius(double size, int finishing, double rim) {
  // Size 50 with rim 3 gives 3 when finishing and 25 otherwise; size 5000 without finishing is
  // limited to 1000.
  const double half = size * 0.5;
  if (finishing) return std::fmin(rim, half);
  return std::fmin(half, kLargestCellRadius);
}

// Takes ownership of `rings`. Empty contours and those UpdateBCnt rejects are freed, the others
// keep their order and go in front of what was accumulated, so the level added last comes first.
void AddLevelRings(BCnt** accumulated, BCnt* rings, int level) {
  if (!rings) return;
  BCnt* kept = nullptr;
  BCnt** tail = &kept;
  for (BCnt* c = rings; c;) {
    // Read before the contour is unlinked or freed.
    BCnt* next = c->next;
    c->next = nullptr;
    if (UpdateBCnt(c) || !c->first) {
      FreeBCnt(c);
    } else {
      if (!c->closed) {
        // An open ring is closed by moving its last point onto its first, not by adding an
        // element.
        BCntElement* last = LastElement(c->first);
        last->x = c->first->x, last->y = c->first->y;
        c->closed = 1;
      }
      // The ring's level travels in the contour's id.
      c->id = level;
      *tail = c;
      tail = &c->next;
    }
    c = next;
  }
  *tail = *accumulated;
  *accumulated = kept;
}

// Frees the contours passed in and leaves the cells behind for EngraveLayersSweepStored.
int EngraveLayersSweep(const LayerOptions& o, BCnt** contours, BCnt** out) {
  SweepRun run(o, out, false);
  return run.Fresh(contours);
}

// Returns 0 when no fresh run has left stored cells.
int EngraveLayersSweepStored(const LayerOptions& o, BCnt** out) {
  SweepRun run(o, out, true);
  return run.Stored();
}

}  // namespace zor2d
