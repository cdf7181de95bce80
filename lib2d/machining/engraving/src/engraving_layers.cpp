// Layered engraving with zigzag clearing over the engraving core's cells.
#include "lib2d/machining/engraving_layers.h"

#include "engraving_layer_steps.h"

#include <cmath>
#include <vector>

#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/nesting.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "lib2d/core_link.h"
#include "lib2d/draw2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_cells.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_pass_emitters.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/link_matrix.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "passes/pass_module_a.h"
#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr int kNoMemory = 201;
constexpr int kStopped = 702;
constexpr int kLinkMessage = 950;
constexpr int kClearingMessage = 956;
constexpr int kRegionMessage = 959;
constexpr int kRimColour = 12;
constexpr int kStoredRimColour = 11;

}  // namespace

namespace engraving_steps {

double reach_factor() { return mill_core().cutterAngle < 90.0 ? 10.0 : 2.1; }

// Makes the list the builder's own again. The builder is detached first, so what it held is not
// freed here and must still be held elsewhere. The builder's current, first and last end on the
// last contour.
void install(BCnt* list) {
  BCntBuilder& b = bcnt_builder();
  DetachBCntBuilder();
  b.head = list;
  for (BCnt* c = list; c; c = c->next) b.current = c, b.first = c->first, b.last = c->last;
}

// The tracer leaves its result in the builder, so the result is taken out and the working list put
// back before anything else uses the builder. A zero return frees what was traced and sets
// stopped; stopped is not cleared on success, so callers must start it at false.
BCnt* trace(BCnt* list, const BCnt* except, bool* stopped) {
  const int r = TraceOffsetContours(list, except);
  BCnt* traced = TakeBCntBuilderList();
  install(list);
  if (!r) {
    FreeBCntList(&traced);
    *stopped = true;
  }
  return traced;
}

void apply_tool_geometry() {
  const MillCore& m = mill_core();
  SetPassToolGeometry(m.topZ, m.safeZ, m.intool, m.depth, m.deltaH);
  DerivePassToolGeometry();
}

void unlink_first_layer(BCnt* list, double distance, double radius) {
  MillCore& m = mill_core();
  message2d(kLinkMessage);
  if (!m.linkMatrix) return;
  UnlinkDistantContours(list, m.linkMatrix, m.contourCount, distance);
  UnlinkPassableIslands(list, m.linkMatrix, m.orientations, m.contourCount, radius);
}

// Works on the builder's contours, so the list must be installed first. Orientation and reversal
// come before the nesting matrix is built, and callers must go on with the returned head, not with
// the list they passed in. With separ no matrix is built here, and BuildLayerCells does no
// unlinking.
BCnt* orient_and_nest(BCnt* list, const LayerOptions& o, bool reverse) {
  MillCore& m = mill_core();
  if (o.closed) OrientOutersAndIslands(list);
  if (reverse) ReverseBuilderBCnts();
  m.contourCount = 0, m.elementCount = 0, m.outer = nullptr;
  for (BCnt* c = list; c; c = c->next) m.elementCount += CountElements(c->first);
  if (o.separ) {
    MakeBuilderBCntsCCW();
  } else {
    m.linkMatrix = BuildNestingMatrix(&m.contourCount, &m.elementCount, &m.outer);
    if (o.closed) {
      m.orientations = BuilderBCntOrientations();
      if (m.linkMatrix) GroupNestingRegions(m.linkMatrix, m.contourCount, m.orientations);
    }
  }
  if (!o.outC) m.outer = nullptr;
  apply_tool_geometry();
  return bcnt_builder().head;
}

void release_run(BCnt** list, bool stored) {
  MillCore& m = mill_core();
  FreeBCntList(&m.rimRing);
  install(*list);
  FreeMillCoreCells();
  // A stored run keeps the nesting and the builder's segments and points of
  // its fresh run; its working copy is not left in the builder, as the next
  // release of the stored contours detaches the builder and would lose it.
  if (!stored) {
    FreeLinkMatrix(&m.linkMatrix);
    FreeOrientationArray(&m.orientations);
    m.contourCount = m.elementCount = 0;
    m.outer = nullptr;
    FreeBuilderSegmentList();
    FreeBuilderPointList();
  }
  FreeBCntBuilder();
  *list = nullptr;
}

int Finished(Stop s) {
  if (s == Stop::stopped) error_message2d(kStopped);
  return s == Stop::stopped || s == Stop::failed ? 0 : 1;
}

}  // namespace engraving_steps

namespace {

using namespace engraving_steps;

// One run over the mill core's shared state. There is no destructor: list_ and boundary_ are given
// back only by Release, which Fresh and Stored call once they hold something, also after a
// failure.
class LayeredRun {
 public:
  LayeredRun(const LayerOptions& o, BCnt** out, bool stored) : o_(o), out_(out), stored_(stored) {}
  int Fresh(BCnt** contours);
  int Stored();

 private:
  int Prepare(BCnt** contours);
  Stop Layers();
  Stop BuildLayerCells(bool firstLayer);
  void StoreCells();
  BCnt* LayerPass(double h, bool* stopped);
  Stop Clear(BCnt** rings, double h);
  Stop ClearStored(BCnt** rings, double h);
  void NextStoredCopy();
  void Release();

  LayerOptions o_;
  BCnt** out_;
  bool stored_;
  bool reverse_ = false;
  double tol_ = get_Zor_epsilon_2d();
  double R0_ = 0, rim_ = 0;
  BCnt* list_ = nullptr;      // the working contours with their cells
  BCnt* boundary_ = nullptr;  // a plain copy bounding the clearing
};

// Takes ownership of the contours and moves them to list_. The boundary is cloned before
// numbering, orientation and nesting, so it keeps the directions from before those steps. A return
// of 0 may leave list_ and boundary_ filled; Fresh releases them.
int LayeredRun::Prepare(BCnt** contours) {
  if (RemoveContourLoops(contours)) {
    FreeBCntList(contours);
    return 0;
  }
  FilterBCntList(contours, 0, 0, 0, tol_);
  list_ = *contours;
  *contours = nullptr;
  install(list_);
  if (CloneBCntList(list_, &boundary_)) {
    error_message2d(kNoMemory);
    return 0;
  }
  if (PathPointsBegin(out_)) return 0;
  NumberBCntList(list_);
  UpdateBCntListBoxes(list_);
  list_ = orient_and_nest(list_, o_, reverse_);
  return 1;
}

int LayeredRun::Fresh(BCnt** contours) {
  if (o_.closed < 0) o_.closed = 1, reverse_ = true;
  EngineToleranceScope tolerances(tol_ * 0.01, tol_);
  R0_ = mill_core().radius;
  rim_ = o_.dp * 0.5 + o_.pp;
  int result = Prepare(contours) ? 1 : 0;
  if (result) result = Finished(Layers());
  Release();
  return result;
}

int LayeredRun::Stored() {
  MillCore& m = mill_core();
  if (o_.closed < 0) o_.closed = 1;
  if (!m.stored) return 0;
  // Cells can be capped to a smaller radius but hold nothing beyond the one they were kept at:
  // asked for 5 with cells kept at 4, the run uses 4.
  if (m.radius > m.storedRadius) m.radius = m.storedRadius;
  EngineToleranceScope tolerances;
  R0_ = m.radius;
  // The stored cells reach no further than the radius they were kept at.
  rim_ = std::fmin(o_.dp * 0.5 + o_.pp, m.storedRadius);
  FreeBCntBuilder();
  list_ = CopyBCntsWithCells(nullptr, m.stored);
  DrawBCntList2D(kRimColour, list_);
  if (CloneBCntList(list_, &boundary_)) {
    error_message2d(kNoMemory);
    Release();
    return 0;
  }
  apply_tool_geometry();
  BeginPassLayer();
  const int result = Finished(Layers());
  Release();
  return result;
}

void LayeredRun::Release() {
  FreeBCntList(&boundary_);
  release_run(&list_, stored_);
}

void LayeredRun::StoreCells() {
  MillCore& m = mill_core();
  if (m.stored) FreeStoredMillContours();
  m.stored = CopyBCntsWithCells(nullptr, list_);
  m.storedRadius = m.radius;
  install(list_);
}

// The cells of the layer (fresh run) or the stored cells capped at the
// layer radius, with the rim traced first when finishing asks for one.
Stop LayeredRun::BuildLayerCells(bool firstLayer) {
  MillCore& m = mill_core();
  const bool link = firstLayer && o_.closed && !o_.separ && !stored_;
  auto unlink = [&](double distance, double radius) { unlink_first_layer(list_, distance, radius); };
  DisplayLock2D display;
  // The rim is wider than this layer, so the cells are made once at the rim radius, the ring is
  // traced there, and the same cells are then capped to the layer radius. With rim 3 and layer
  // radius 1 the ring is traced at 3 and the passes use cells capped at 1.
  if (o_.finishing && m.radius + tol_ < rim_) {
    const double saved = m.radius;
    m.radius = rim_;
    if (stored_) {
      CapCellsAtRadius();
    } else {
      m.baseReach = rim_ * reach_factor();
      m.maxCellRadius = 0;
      if (link) unlink(m.baseReach, m.radius);
      if (!BuildMillCoreCells(0)) return cell_state().allocFailed ? Stop::failed : Stop::stopped;
    }
    m.traceLimited = o_.dp > tol_ ? 1 : 0;
    m.traceLimitRadius = o_.pp <= saved + tol_ ? saved + tol_ : o_.pp;
    bool stopped = false;
    m.rimRing = trace(list_, nullptr, &stopped);
    m.traceLimited = 0;
    if (stopped) return Stop::stopped;
    DrawBCntList2D(stored_ ? kStoredRimColour : kRimColour, m.rimRing);
    m.radius = saved;
    if (!stored_) m.baseReach = saved * reach_factor(), m.maxCellRadius = 0;
    CapCellsAtRadius();
    return Stop::none;
  }
  if (stored_) {
    CapCellsAtRadius();
    return Stop::none;
  }
  m.baseReach = m.radius * reach_factor();
  m.maxCellRadius = 0;
  // The link matrix is thinned on the first layer only, so the distances come from the full radius
  // R0_ and not from this layer's, which may be smaller; later, wider layers use the same matrix.
  if (link) unlink(R0_ * 2.1, R0_);
  if (!BuildMillCoreCells(0)) return cell_state().allocFailed ? Stop::failed : Stop::stopped;
  return Stop::none;
}

// The layer's own pass into a new path; null for order 4 (and when the
// accumulator could not start one).
BCnt* LayeredRun::LayerPass(double h, bool* stopped) {
  MillCore& m = mill_core();
  BCnt* path = nullptr;
  if (PathPointsBegin(&path)) return nullptr;
  if (o_.order == 4) {
    PathPointsFree(&path);
    return nullptr;
  }
  // A flat cutter cuts the offset contours at one depth, with element kind 5 for inclin and 4
  // otherwise. Order 3 goes to the carving branch below even for a flat cutter, as do cutters that
  // are not flat.
  if (CutterIsFlat() && o_.order != 3) {
    BCnt* offsets = trace(list_, m.outer, stopped);
    DrawBCntList2D(kRimColour, offsets);
    if (o_.rl) ReverseBCntList(offsets);
    WriteContoursAtDepth(offsets, -h, o_.inclin ? 5 : 4);
    FreeBCntList(&offsets);
    return path;
  }
  DetachBCntBuilder();
  WriteVCarvePasses(list_, m.outer);
  BCnt* chains = TakeBCntBuilderList();
  install(list_);
  if (o_.rl) ReverseBCntList(chains);
  if (o_.order <= 2) WriteVCarveContours(chains, o_.inclin, m.elementCount);
  else WriteVCarveContoursOrdered(chains);
  FreeBCntList(&chains);
  return path;
}

unsigned char clearing_flags(int hatch, int order, bool stored) {
  if (!stored && hatch == 3 && order == 1) return 27;
  return static_cast<unsigned char>(hatch);
}

void init_zigzag(const LayerOptions& o, bool stored) {
  MillCore& m = mill_core();
  // Layers has already taken intool2 off the radius for the pass, so it is added back here: a
  // layer radius of 5 with intool2 0.5 arrives as 4.5 and gives a pocket radius of 5.
  m.pocketRadius = m.radius + m.intool2;
  const MillingTool2D& t = DetailMillTool2D();
  PassModuleAInit(clearing_flags(o.hatch, o.order, stored), 2, 0, 2 * m.pocketRadius, m.pocketRadius, t.length,
                  t.position, m.hatchAngle, 0, 0, 0, 0, m.clearStep, 0, 0);
}

// The rings (with the rim ring) grouped into regions; false when their
// nesting could not be had (message 201).
bool mark_regions(BCnt** rings, bool finishing) {
  MillCore& m = mill_core();
  for (BCnt* r = *rings; r; r = r->next) UpdateBCnt(r);
  if (finishing && m.rimRing) {
    BCnt** at = rings;
    while (*at) at = &(*at)->next;
    *at = m.rimRing;
    // The rim ring now belongs to rings. The pointer is cleared because Layers frees both lists
    // after clearing and would otherwise free the ring twice.
    m.rimRing = nullptr;
  }
  if (MarkBCntRegions(rings)) {
    error_message2d(kNoMemory);
    return false;
  }
  return true;
}

double clearing_depth(double h) {
  const MillCore& m = mill_core();
  const double d = CutterIsFlat() ? h : HeightAtCutterRadius(m.radius);
  return -d - m.downPlus;
}

Stop LayeredRun::Clear(BCnt** rings, double h) {
  MillCore& m = mill_core();
  EngineToleranceScope tolerances(tol_, tol_ * 5);
  if (!mark_regions(rings, o_.finishing)) return Stop::failed;
  int regions = 0;
  for (BCnt* r = *rings; r; r = r->next) {
    bool first = true;
    for (BCnt* q = *rings; q != r; q = q->next) first = first && q->owner != r->owner;
    regions += first ? 1 : 0;
  }
  ProgressPush();
  ProgressStep(kClearingMessage, 0, 0, 0, 0);
  ProgressPush();
  BCnt* paths = nullptr;
  for (int i = 0; *rings; ++i) {
    BCnt* region = TakeRegionByOwner(rings, 1, -1, *rings);
    init_zigzag(o_, false);
    if (ProgressStep(kRegionMessage, 3, i, regions, 0)) {
      FreeBCntList(&region);
      break;
    }
    BCnt* path = nullptr;
    PassModuleARun(boundary_, region, nullptr, &path);
    if (path) path->next = paths, paths = path;
    FreeBCntList(&region);
  }
  ProgressPop();
  ProgressPop();
  BCnt* merged = MergeNearestPaths(paths);
  if (merged) {
    FreeBCntList(rings);
    // Marks are converted while this layer's paths are still on their own, as curZ and the depth
    // change from layer to layer and out_ may already hold earlier ones.
    PathConvertMarks(merged, m.curZ, clearing_depth(h));
    AppendBCntChain(out_, &merged);
  }
  return Stop::none;
}

Stop LayeredRun::ClearStored(BCnt** rings, double h) {
  MillCore& m = mill_core();
  EngineToleranceScope tolerances(tol_, tol_ * 5);
  if (!mark_regions(rings, o_.finishing)) return Stop::failed;
  RedrawDetail();
  BCnt* all = nullptr;
  while (*rings) {
    BCnt* region = TakeRegionByOwner(rings, 1, -1, *rings);
    init_zigzag(o_, true);
    BCnt* path = nullptr;
    if (PassModuleARun(boundary_, region, nullptr, &path) == kPassADone && path) AppendBCntChain(&all, &path);
    PathPointsFree(&path);
    FreeBCntList(&region);
  }
  if (all) {
    PathConvertMarks(all, m.curZ, clearing_depth(h));
    AppendBCntChain(out_, &all);
  }
  return Stop::none;
}

// Capping cuts the working cells down to one layer's radius, and the next layer needs a wider one,
// so it starts from a new copy of the stored cells. The old copy is installed first so that the
// builder's free calls act on it.
void LayeredRun::NextStoredCopy() {
  install(list_);
  FreeMillCoreCells();
  FreeBuilderSegmentList();
  FreeBuilderPointList();
  FreeBCntBuilder();
  FreeBCntList(&boundary_);
  list_ = CopyBCntsWithCells(nullptr, mill_core().stored);
  DrawBCntList2D(kRimColour, list_);
  CloneBCntList(list_, &boundary_);
}

Stop LayeredRun::Layers() {
  MillCore& m = mill_core();
  const double H = HeightAtCutterRadius(R0_ - m.intool2);
  // intool2 grows by the extra cutter radius at the lowered depth. For a profile whose radius
  // equals its height, R0_ 5, intool2 0.5 and downPlus 1 give H 4.5 and a radius of 5.5 at height
  // 5.5, so intool2 becomes 0.5 + 5.5 - 5 + 0.5 = 1.5.
  if (m.downPlus > kEps) m.intool2 += CutterRadiusAtHeight(H + m.downPlus) - R0_ + m.intool2;
  // Raised by one step because the loop lowers curZ at the start of every layer, which leaves the
  // first layer at the original value.
  m.curZ += m.layerStep;
  double h = 0;
  bool firstLayer = true, emptySeen = false;
  const bool clearing = o_.closed && std::fabs(m.clearStep) > tol_;
  for (;;) {
    // The last step is cut short at H: with H 5 and a step of 2 the layers lie at 2, 4 and 5, the
    // last at the full radius. A step of about zero gives one layer at H.
    if (std::fabs(m.layerStep) <= kEps) {
      h = H, m.radius = R0_;
    } else if ((h += m.layerStep) >= H) {
      h = H, m.radius = R0_;
    } else {
      m.radius = CutterRadiusAtHeight(h) + (m.intool2 > kEps ? m.intool2 : 0);
    }
    m.curZ -= m.layerStep;
    apply_tool_geometry();
    BeginPassLayer();
    if (CutterIsFlat() && h > m.depth) h = m.depth;
    install(list_);
    FreeBCntList(&m.rimRing);
    if (Stop s = BuildLayerCells(firstLayer); s != Stop::none) return s;
    firstLayer = false;
    // Stored before the cells are capped for the pass, so the copy reaches the whole layer radius.
    if (!stored_) StoreCells();
    BCnt* rings = nullptr;
    bool stopped = false;
    // A fresh run traces the rings for every order, also for 2 and 3, which do no clearing: there
    // they serve the empty test below.
    if (clearing && (!stored_ || o_.order < 2 || o_.order == 4)) {
      rings = trace(list_, nullptr, &stopped);
      if (stopped) return Stop::stopped;
      DrawBCntList2D(kRimColour, rings);
      if (!rings) {
        // One layer without rings is still cut; the second ends the run as complete.
        if (emptySeen) return Stop::done;
        emptySeen = true;
      }
    }
    m.radius -= m.intool2;
    if (m.intool2 > kEps) CapCellsAtRadius();
    BCnt* pass = LayerPass(h, &stopped);
    if (stopped) {
      FreeBCntList(&rings);
      PathPointsFree(&pass);
      return Stop::stopped;
    }
    // Order 0 places the layer's pass after its clearing, the other orders before it.
    if (o_.order != 0) AppendBCntChain(out_, &pass);
    Stop s = Stop::none;
    if (clearing && (o_.order < 2 || o_.order == 4) && boundary_ && rings)
      s = stored_ ? ClearStored(&rings, h) : Clear(&rings, h);
    FreeBCntList(&rings);
    FreeBCntList(&m.rimRing);
    if (s != Stop::none) {
      PathPointsFree(&pass);
      return s;
    }
    if (o_.order == 0) AppendBCntChain(out_, &pass);
    if (h > H - tol_ || (CutterIsFlat() && h > m.depth - kEps)) return Stop::done;
    if (stored_) NextStoredCopy();
    else FreeMillCoreCells();
  }
}

}  // namespace

// Takes over the list and chains the paths greedily: from the end of the merged path it goes on to
// the nearest start. If the path ends at (0, 0) and others start at (10, 0) and (3, 0), the second
// comes next. Paths are not reversed, equal distances take the earlier one, and empty paths are
// freed; null comes back when none has points.
BCnt* MergeNearestPaths(BCnt* paths) {
  std::vector<BCnt*> left;
  for (BCnt* p = paths; p;) {
    BCnt* next = p->next;
    p->next = nullptr;
    if (p->first) left.push_back(p);
    else FreeBCntList(&p);
    p = next;
  }
  if (left.empty()) return nullptr;
  BCnt* merged = left.front();
  left.erase(left.begin());
  while (!left.empty()) {
    const BCntElement* end = LastElement(merged->first);
    size_t best = 0;
    double bestDistance = HUGE_VAL;
    for (size_t i = 0; i < left.size(); ++i) {
      const double d = std::hypot(left[i]->first->x - end->x, left[i]->first->y - end->y);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    BCnt* taken = left[best];
    left.erase(left.begin() + static_cast<long>(best));
    AppendBCntChain(&merged, &taken);
  }
  return merged;
}

int EngraveLayers(const LayerOptions& o, BCnt** contours, BCnt** out) {
  LayeredRun run(o, out, false);
  return run.Fresh(contours);
}

// Needs the cells kept by an earlier EngraveLayers; returns 0 when there are none.
int EngraveLayersStored(const LayerOptions& o, BCnt** out) {
  LayeredRun run(o, out, true);
  return run.Stored();
}

}  // namespace zor2d
