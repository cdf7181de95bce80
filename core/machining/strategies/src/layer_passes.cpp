// The layer engine's driver: the regions of all layers ordered into columns
// (or layer by layer), and each call's region machined by the zigzag or the
// offset pass module into "path.tmp".
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "layer_order.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "run_scopes.h"
#include "strategies/layer_engine.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kNoOrder = 32000;
constexpr int kMsgOutOfMemory = 201;
constexpr int kMsgEsc = 702;

struct PickedRegion {
  LayerRecord* layer = nullptr;
  BCntRegion* region = nullptr;
  int layer_index = -1, index = -1, number = 0;
};

// The region with the current number, searched from the top layer down,
// else the one with the smallest number above it.
PickedRegion next_region(int current) {
  LayerMillState& st = layer_mill_state();
  PickedRegion best;
  int li = 0;
  for (LayerRecord* l = st.layers; l; l = l->next, ++li) {
    int ri = 0;
    for (BCntRegion* r = l->regions; r; r = r->next, ++ri) {
      const int n = st.order[li][ri];
      if (n <= 0 || n >= kNoOrder) continue;
      if (n == current) return {l, r, li, ri, n};
      if (n > current && (!best.region || n < best.number)) best = {l, r, li, ri, n};
    }
  }
  return best;
}

void clear_number(int number) {
  for (auto& layer : layer_mill_state().order)
    for (int& n : layer)
      if (n == number) n = 0;
}

double smaller_side(const BCnt* list) {
  double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const BCnt* c = list; c; c = c->next) {
    x0 = std::min(x0, c->xmin);
    x1 = std::max(x1, c->xmax);
    y0 = std::min(y0, c->ymin);
    y1 = std::max(y1, c->ymax);
  }
  return x1 < x0 ? 0.0 : std::min(x1 - x0, y1 - y0);
}

void reverse_list(BCnt* list) {
  for (BCnt* c = list; c; c = c->next) {
    ReverseElements(&c->first);
    UpdateBCnt(c);
  }
}

// The region's contours pulled in by the boundary allowance, for the
// modules; 0, or the offset's own code.
// *limits takes the region's own contours, the lines the cutter tip may not
// cross at this level: the modules keep their links clear of them. Without
// `out` only the limits are made.
int region_contours(const BCntRegion* region, double accuracy, double allowance, BCnt** out, BCnt** limits) {
  BCntRegion* copy = nullptr;
  if (CloneRegion(region, &copy)) return kOffsetFailed;
  OrientRegions(1, copy);
  BCnt* flat = nullptr;
  FlattenRegions(&copy, &flat);
  if (!out) {
    *limits = flat;
    return kOffsetDone;
  }
  if (CloneBCntList(flat, limits)) {
    FreeBCntList(&flat);
    return kOffsetFailed;
  }
  const double acc = std::min(accuracy, 0.001 * allowance);
  const int r = zor::contour::Offset(
      {.distance = allowance, .corners = zor::contour::kRoundCorners}, acc, &flat, out);
  FreeBCntList(&flat);
  if (r == kOffsetDone) reverse_list(*out);
  return r;
}

// The zigzag passes over the pulled-in contours; a link between two passes
// that would cross the region's own contours (the part grown by the
// cutter) follows the contours instead.
int run_zigzag(const LayerMillParams& p, int entry, BCnt* contours, BCnt* limits, BCnt** path, double D, int code) {
  unsigned flags = ((p.options | 0x80) & ~0x40) & 0xff;
  double angle = p.hatch_angle;
  if (p.options & 1) {
    flags |= 0x20;
    if (p.direction) flags |= 4;
    else flags &= ~4u;
    if (p.direction) angle += 180.0;
  }
  const int dir = (p.options & 0x40) ? 0 : (p.direction ? 1 : -1);
  PassModuleAInit(static_cast<unsigned char>(flags), entry, dir, D, 0, 2 * D, code, angle, p.start[0], p.start[1],
                  p.second[0], p.second[1], p.step, p.boundary_allowance - D / 2, p.slope_length);
  const int r = PassModuleARun(limits, contours, nullptr, path);
  FreeModuleASets();
  return r == kPassACancelled ? kLayerEsc : r == kPassAFailed || r == kPassAPathFailed ? kLayerFailed : kLayerOk;
}

constexpr int kCopyFailed = -1;

// The offset loops of the region's contours: at the boundary allowance
// inside them and, where asked, further loops one step apart; the offset's
// own code, or kCopyFailed.
int offset_loops(const LayerMillParams& p, BCnt* limits, double step, bool more_levels, double module_accuracy,
                 BCnt** loops) {
  int count = 0;
  const double side = smaller_side(limits);
  if (more_levels && side > step) count = std::min(1024, static_cast<int>(side / step) + 2);
  BCnt* copy = nullptr;
  if (CloneBCntList(limits, &copy)) return kCopyFailed;
  const int off = zor::contour::Offset({.distance = p.boundary_allowance,
                                        .step = step,
                                        .levels = count,
                                        .corners = zor::contour::kRoundCorners},
                                       0.01 * module_accuracy, &copy, loops);
  FreeBCntList(&copy);
  if (off != kOffsetDone) FreeBCntList(loops);
  return off;
}

// The offset passes over the loops of the region's contours.
int run_offsets(const LayerMillParams& p, int entry, BCnt* limits, BCnt** path, double D, int code, double step,
                bool more_levels, double module_accuracy) {
  PassModuleBInit(1, entry, p.direction ? 1 : -1, D, 0, 2 * D, code, step, p.start[0], p.start[1], p.second[0],
                  p.second[1], p.boundary_allowance - D / 2, p.slope_length);
  BCnt* loops = nullptr;
  const int off = offset_loops(p, limits, step, more_levels, module_accuracy, &loops);
  if (off == kCopyFailed) return kLayerFailed;
  if (off == kOffsetCancelled) return kLayerEsc;
  if (off != kOffsetDone) return kLayerOk;  // nothing to cut here
  // The module's radius here is the boundary allowance (the limits are
  // already the cutter centre's): its clean-up of what a cutter of that
  // radius would leave is not wanted between loops one step apart.
  int r;
  {
    PassModuleBCleanUpScope no_clean_up(0);
    r = PassModuleBRun(limits, loops, path);
  }
  FreeBCntList(&loops);
  if (r == kPassBCancelled) return kLayerEsc;
  return r == kPassBOutOfMemory || r == kPassBPathFailed ? kLayerFailed : kLayerOk;
}

// The offset mode's step and the accuracy of its pass module, for a cutter
// of diameter D.
struct OffsetModeSteps {
  double step, module_accuracy;
};
OffsetModeSteps offset_mode_steps(const LayerMillParams& p, double D) {
  return {p.step < 0.01 * D ? 0.05 * D : p.step, std::min({std::max(p.accuracy, 0.5), 0.1 * D, 0.3 * p.step})};
}

// The next region with moves into *path; 0 with an empty path when none is
// left.
int run_pocket_modules(BCnt** path, double* z) {
  LayerMillState& st = layer_mill_state();
  const LayerMillParams& p = st.params;
  EngineToleranceScope keep(0.1 * p.accuracy, 0.3 * p.accuracy);
  const auto& cutter = toolpath::path_writer_settings();
  const double D = cutter.D;
  for (;;) {
    const PickedRegion pick = next_region(st.current_order);
    if (!pick.region) return kLayerOk;
    st.current_order = pick.number;
    *z = pick.layer->z;
    int entry = p.entry_flags;
    if ((entry & 4) && !layer_region_is_start(pick.layer_index, pick.index)) entry &= ~4;
    BCnt* contours = nullptr;
    BCnt* limits = nullptr;
    // The offset mode makes its own loops from the limits, the first at the
    // allowance: a region the allowance closes gives none and is passed
    // over all the same.
    const int off = region_contours(pick.region, p.accuracy, p.boundary_allowance,
                                    p.mode == kLayerZigzag ? &contours : nullptr, &limits);
    if (off != kOffsetDone) {
      FreeBCntList(&contours);
      FreeBCntList(&limits);
      if (off == kOffsetCancelled) return kLayerEsc;
      clear_number(pick.number);
      continue;
    }
    PathPointsFree(path);
    int r = kLayerOk;
    if (p.mode == kLayerZigzag) {
      if (smaller_side(pick.region->outer) >= 1.5 * p.step)
        r = run_zigzag(p, entry, contours, limits, path, D, cutter.cutter_code);
      else
        r = run_offsets(p, entry, limits, path, D, cutter.cutter_code, p.step, false, p.accuracy);
    } else {
      const OffsetModeSteps m = offset_mode_steps(p, D);
      r = run_offsets(p, entry, limits, path, D, cutter.cutter_code, m.step, true, m.module_accuracy);
    }
    FreeBCntList(&contours);
    FreeBCntList(&limits);
    if (r) return r;
    if (*path && (*path)->first) {
      st.order[pick.layer_index][pick.index] = 0;
      return kLayerOk;
    }
    PathPointsFree(path);
    clear_number(pick.number);
  }
}

}  // namespace

int OffsetModeRegionLoops(const BCntRegion* region, BCnt** loops) {
  *loops = nullptr;
  const LayerMillParams& p = layer_mill_state().params;
  EngineToleranceScope keep(0.1 * p.accuracy, 0.3 * p.accuracy);
  BCnt* limits = nullptr;
  int off = region_contours(region, p.accuracy, p.boundary_allowance, nullptr, &limits);
  if (off == kOffsetDone) {
    const OffsetModeSteps m = offset_mode_steps(p, toolpath::path_writer_settings().D);
    off = offset_loops(p, limits, m.step, true, m.module_accuracy, loops);
  }
  FreeBCntList(&limits);
  if (off == kOffsetCancelled) return kLayerEsc;
  return off == kOffsetFailed || off == kCopyFailed ? kLayerFailed : kLayerOk;
}

int ZLevelLayerDriver(int* status, double* z) {
  LayerMillState& st = layer_mill_state();
  *status = 1;
  if (!st.layers) return kLayerOk;
  if (st.first_call) {
    if (const int r = OrderLayerRegions()) return r;
    MarkStartRegions();
    st.first_call = false;
    st.current_order = 1;
    if (st.params.mode == kLayerContour)
      if (const int r = PrepareContourPieces()) return r;
  }
  SetPathPointFilter(0, 0.0);
  BCnt* path = nullptr;
  int r = kLayerOk;
  if (st.params.mode == kLayerContour) {
    r = EmitContourPieces(z, &path);
    if (r) zor_message(r == kLayerEsc ? kMsgEsc : kMsgOutOfMemory);
  } else {
    r = run_pocket_modules(&path, z);
  }
  if (r) {
    PathPointsFree(&path);
    return r;
  }
  if (!path || !path->first) {
    PathPointsFree(&path);
    return kLayerOk;
  }
  const auto& cutter = toolpath::path_writer_settings();
  const int w = WritePathTempFile(path, 0.0, cutter.D, cutter.R, 2 * cutter.D, cutter.cutter_code, 0.0, 0.0);
  PathPointsFree(&path);
  if (w) return kLayerFailed;
  *status = 0;
  return kLayerOk;
}

}  // namespace zor::strategies
