// The module runs of the two pocketing strategies and the command that
// drives them over the picked regions.
#include "base/command_queries.h"
#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/progress.h"
#include "contour/regions.h"
#include "contour/tolerances.h"
#include "lib2d/machining/contour_list_services.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/messages2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "pocket_work.h"

namespace zor2d {

// Releases whatever the selection and the runs left in the work, so the early returns of
// PocketCommand and run_regions need no cleanup of their own.
PocketWork::~PocketWork() {
  FreeBCntList(&main);
  FreeBCntList(&limits);
  FreeBCntRegions(&regions);
  FreeBCntRegions(&limitRegions);
  PathPointsFree(&joined);
}

namespace {

constexpr int kMsgEsc = 702, kMsgFailed = 804, kMsgEmpty = 811, kProgressStart = 956;

// The offsets work a hundred times finer than the 2D epsilon: 0.01 gives 0.0001.
double offset_accuracy() { return get_Zor_epsilon_2d() * 0.01; }

// The offset parameters of the selection, restored when the scope ends.
struct OffsetParamsScope {
  double a, b, angleA, angleB;
  int mode, levels;
  // The values are read on entry and written back by the destructor, so a function may store its
  // own settings and still leave by any return, the cancelled one included.
  OffsetParamsScope() { GetOffsetParams(&a, &b, &mode, &levels, &angleA, &angleB); }
  ~OffsetParamsScope() { SetOffsetParams(a, b, mode, levels, angleA, angleB); }
};

// Walks to the last link of the list, so an empty target works like a filled one, and a null
// `more` leaves the list as it was.
void append_list(BCnt** to, BCnt* more) {
  while (*to) to = &(*to)->next;
  *to = more;
}

// An empty list counts as closed, which is why high_speed_offsets tests for a null result
// separately.
bool all_closed(const BCnt* list) {
  for (; list; list = list->next)
    if (!list->closed) return false;
  return true;
}

int run_module_b(BCnt* contours, BCnt* loops, BCnt** path) {
  const int r = PassModuleBRun(contours, loops, path);
  if (r == kPassBCancelled) return kPocketEsc;
  // Skipped trees still count as success, provided the module delivered a path with at least one
  // element. A path that is turned down stays in `path` for the caller to free.
  if ((r != kPassBDone && r != kPassBTreesSkipped) || !*path || !(*path)->first) return kPocketFailed;
  return kPocketPath;
}

// One level of the high-speed offsets: the working list offset with the
// corner-rounding scheme. 0 go on, 3 no further level, else a result.
int high_speed_level(const PocketWork& w, int level, BCnt** working, BCnt** out) {
  double rCirc = 0;
  int on = 0;
  GetPathPointFilter(&on, &rCirc);
  {
    OffsetParamsScope keep;
    // Replaces the selection's offset settings for this level only. Level 0 takes the first
    // distance as its step, since it starts from the pocket contours; later levels start from the
    // previous loops and take the pass step.
    zor::contour::StoreOffsetSettings({.distance = rCirc + 0.01,
                                       .step = level == 0 ? w.firstDistance : w.step,
                                       .mode = zor::contour::Mode::TwoPasses,
                                       .levels = 0,
                                       .corners = zor::contour::CornerAngles(179, 0)});
    const int r = OffsetContours(1, offset_accuracy(), working, out);
    if (r == kOffsetCancelled) return kPocketEsc;
    // No result is the normal end of the levels, reached when nothing is left to offset, and the
    // caller turns it into success.
    if (r == kOffsetNoResult) return 3;
    if (r != kOffsetDone) return kPocketEmpty;
  }
  FilterBCntList(out, 1e10, get_Zor_epsilon_2d(), 0, 0);
  // Loops are numbered from 1 by level, so those of level 0 carry 1.
  for (BCnt* c = *out; c; c = c->next) c->id = level + 1;
  return 0;
}

// The high-speed offset levels appended to the result list.
int high_speed_offsets(const PocketWork& w, BCnt* contours, BCnt** result) {
  // The loops of one level are the input of the next. With a first distance of 5.5 and a step of
  // 6, level 0 asks for 5.5 from the pocket contours and level 1 for 6 from the loops of level 0.
  // The caller's contours are cloned because the working list is used up on the way.
  BCnt* working = nullptr;
  if (CloneBCntList(contours, &working)) return kPocketEmpty;
  int r = 0;
  // The bound only caps the work: a pass count of 11 allows levels 0 to 12. Usually the loop stops
  // sooner, when a level gives no result or leaves the working list empty.
  for (int level = 0; level <= w.passCount + 1 && working; ++level) {
    BCnt* next = nullptr;
    r = high_speed_level(w, level, &working, &next);
    FreeBCntList(&working);
    if (r == 3) {
      r = 0;
      break;
    }
    if (r) break;
    // Nothing at the first level means the tool does not fit the pocket; an empty later level
    // merely ends the loop.
    if (!next && !*result) r = kPocketEmpty;
    if (r) break;
    // The result needs its own copy, because `next` becomes the working list and is freed after
    // the following level.
    BCnt* copy = nullptr;
    if (CloneBCntList(next, &copy)) r = kPocketEmpty;
    append_list(result, copy);
    working = next;
  }
  FreeBCntList(&working);
  // On an error the levels collected so far remain in `result`, and RunPocketOffset frees them.
  if (r) return r;
  if (!all_closed(*result)) return kPocketEmpty;
  return *result ? 0 : kPocketFailed;
}

}  // namespace

int RunPocketOffset(const PocketWork& w, BCnt** contours, BCnt** path) {
  int on = 0;
  double rCirc = 0;
  // The path point filter chooses the method: switched off, one call makes all the layers from the
  // settings stored by the selection; switched on, the loops are built level by level.
  GetPathPointFilter(&on, &rCirc);
  BCnt* result = nullptr;
  int r = 0;
  if (!on) {
    r = OffsetContours(0, offset_accuracy(), contours, &result);
    if (r == kOffsetCancelled) return kPocketEsc;
    FilterBCntList(&result, 1e10, get_Zor_epsilon_2d(), 0, 0);
    // Apart from a cancel, what counts is whether loops remain after filtering, not the code the
    // offset returned.
    r = result ? 0 : kPocketEmpty;
  } else {
    r = high_speed_offsets(w, *contours, &result);
  }
  if (r == 0) r = run_module_b(*contours, result, path);
  FreeBCntList(&result);
  return r;
}

namespace {

// Refreshed copies of the limits: the closed ones apart from the open.
int split_limits(const BCnt* limits, BCnt** open, BCnt** closed) {
  // The run uses up its limits, and it is repeated for each region, so it works on a clone and
  // w.limits stays whole for the next one.
  BCnt* copy = nullptr;
  if (CloneBCntList(limits, &copy)) return 1;
  while (copy) {
    BCnt* c = copy;
    copy = copy->next;
    // Cut loose before it is appended, or the rest of the copy would follow it into the wrong
    // list.
    c->next = nullptr;
    UpdateBCntClearArcMarks(c);
    append_list(c->closed ? closed : open, c);
  }
  return 0;
}

// The pocket contours offset by the selection's distances (the high-speed
// form rounds the corners): nonzero on failure.
int offset_pocket(const PocketWork& w, BCnt** contours, BCnt** out) {
  int on = 0;
  double rCirc = 0;
  GetPathPointFilter(&on, &rCirc);
  // Puts the selection's values back on return, since offset_limits reads the current parameters
  // next and the following region starts from them too.
  OffsetParamsScope keep;
  if (on)
    zor::contour::StoreOffsetSettings({.distance = rCirc,
                                       .step = w.firstDistance,
                                       .mode = zor::contour::Mode::TwoPasses,
                                       .levels = 0,
                                       .corners = zor::contour::CornerAngles(179, 0)});
  return OffsetContours(0, offset_accuracy(), contours, out);
}

// Owns the split limits and their offsets for one zigzag run and frees them on each way out of it.
struct LimitOffsets {
  BCnt* open = nullptr;
  BCnt* closed = nullptr;
  BCnt* offsets = nullptr;
  ~LimitOffsets() {
    FreeBCntList(&open);
    FreeBCntList(&closed);
    FreeBCntList(&offsets);
  }
};

// The limits offset by Out x 2 x the first distance; false when both
// offsets failed; Esc in `esc`.
bool offset_limits(const PocketWork& w, LimitOffsets& l, bool* esc) {
  OffsetParamsScope keep;
  // Only the distance changes; the other parameters stay as the selection set them. Out 1 with a
  // first distance of 5.5 gives 11, and Out 0 gives 0.
  SetOffsetParams(w.out * 2 * w.firstDistance, keep.b, keep.mode, keep.levels, keep.angleA,
                  keep.angleB);
  BCnt* fromOpen = nullptr;
  BCnt* fromClosed = nullptr;
  // A missing list is given the failure value 1, so success can come only from an offset that was
  // really made.
  const int a = l.open ? OffsetContours(1, offset_accuracy(), &l.open, &fromOpen) : 1;
  const int b = l.closed ? OffsetContours(1, offset_accuracy(), &l.closed, &fromClosed) : 1;
  *esc = a == kOffsetCancelled || b == kOffsetCancelled;
  // Both results are handed to `l` before the outcome is judged, so its destructor frees them
  // after a failure or a cancel as well.
  append_list(&l.offsets, fromOpen);
  append_list(&l.offsets, fromClosed);
  return a == 0 || b == 0;
}

}  // namespace

int RunPocketZigzag(const PocketWork& w, BCnt** contours, BCnt** path) {
  LimitOffsets l;
  if (split_limits(w.limits, &l.open, &l.closed)) return kPocketEmpty;
  BCnt* offsetMain = nullptr;
  const int m = offset_pocket(w, contours, &offsetMain);
  if (m == kOffsetCancelled) {
    FreeBCntList(&offsetMain);
    return kPocketEsc;
  }
  bool esc = false;
  // A pocket without limits passes this test at once, and module A then gets an empty list of
  // limit offsets.
  const bool limitsOk = !(l.open || l.closed) || offset_limits(w, l, &esc);
  int r = kPocketPath;
  // The cancel is tested first because offset_limits can report success for one list while the
  // other was cancelled.
  if (esc) r = kPocketEsc;
  else if (m != kOffsetDone || !limitsOk) r = kPocketEmpty;
  else {
    const int a = PassModuleARun(*contours, offsetMain, l.offsets, path);
    r = a == kPassACancelled ? kPocketEsc : a != kPassADone || !*path || !(*path)->first ? kPocketFailed
                                                                                       : kPocketPath;
  }
  FreeBCntList(&offsetMain);
  FreeModuleASets();
  return r;
}

namespace {

// The module parameters the selection set, given again for every region.
struct ModuleParams {
  // Set before read() is called, as it decides which module is asked. Only that module's fields
  // are filled; the others keep their zeros.
  int strategy = 0;
  int a_flags = 0, a_entry = 0, a_direction = 0, a_position = 0;
  double a_d = 0, a_r = 0, a_l = 0, a_angle = 0, a_ex = 0, a_ey = 0, a_fx = 0, a_fy = 0, a_step = 0,
         a_allowance = 0, a_size = 0;
  int b_tag = 0, b_mode = 0, b_sense = 0, b_spare = 0;
  double b_d = 0, b_corner = 0, b_distance = 0, b_step = 0, b_sx = 0, b_sy = 0, b_rx = 0, b_ry = 0,
         b_allowance = 0, b_size = 0;

  // Takes back what the selection passed to PassModuleAInit or PassModuleBInit, so the runs need
  // not know the dialog's parameters.
  void read() {
    if (strategy == 1)
      PassModuleAGetParams(&a_flags, &a_entry, &a_direction, &a_d, &a_r, &a_l, &a_position, &a_angle, &a_ex,
                           &a_ey, &a_fx, &a_fy, &a_step, &a_allowance, &a_size);
    else
      PassModuleBGetParams(&b_tag, &b_mode, &b_sense, &b_d, &b_corner, &b_distance, &b_spare, &b_step, &b_sx,
                           &b_sy, &b_rx, &b_ry, &b_allowance, &b_size);
  }
  void give() const {
    if (strategy == 1)
      PassModuleAInit(static_cast<unsigned char>(a_flags), a_entry, a_direction, a_d, a_r, a_l, a_position,
                      a_angle, a_ex, a_ey, a_fx, a_fy, a_step, a_allowance, a_size);
    else
      PassModuleBInit(b_tag, b_mode, b_sense, b_d, b_corner, b_distance, b_spare, b_step, b_sx, b_sy, b_rx, b_ry,
                      b_allowance, b_size);
  }
};

int run_once(const PocketWork& w, const ModuleParams& m, BCnt** contours, BCnt** path) {
  // The module is initialised afresh before each run, so that every region starts from the same
  // parameters whatever the previous run did to them.
  m.give();
  return m.strategy == 1 ? RunPocketZigzag(w, contours, path) : RunPocketOffset(w, contours, path);
}

// One run on all the contours, kept as the joined path.
int run_single(PocketWork& w, const ModuleParams& m) {
  BCnt* path = nullptr;
  int r = run_once(w, m, &w.main, &path);
  if (r == kPocketPath && (!path || !path->first)) r = kPocketFailed;
  // The work takes over the path only on success; in the other cases it is freed here.
  if (r == kPocketPath) w.joined = path;
  else PathPointsFree(&path);
  return r;
}

int run_regions(PocketWork& w, const ModuleParams& m) {
  // A whole pocket skips the sorting into regions and is run once on all its contours.
  if (w.whole) return run_single(w, m);
  int depth = 0;
  int r = BuildBCntRegions(&w.main, &depth, &w.regions);
  if (r == 10) return kPocketEsc;
  if (r != 0) return kPocketFailed;
  if (w.limits) {
    int d = 0;
    r = BuildBCntRegions(&w.limits, &d, &w.limitRegions);
    if (r == 10) return kPocketEsc;
    // The limits go back into w.limits, the list RunPocketZigzag reads.
    FlattenRegions(&w.limitRegions, &w.limits);
  }
  OrientRegions(1, w.regions);
  // With at most one region there is nothing to join, so the contours are flattened back into
  // w.main and run directly.
  if (!w.regions || !w.regions->next) {
    FlattenRegions(&w.regions, &w.main);
    return run_single(w, m);
  }
  return JoinRegionPaths(&w.regions, [&](BCnt** contours, BCnt** path) { return run_once(w, m, contours, path); },
                         &w.joined);
}

int write_pocket_path(PocketWork& w) {
  const MillingTool2D& t = DetailMillTool2D();
  const int r = WritePathTempFile2D(kPathTempFileName, w.joined, 0, t.diameter, t.corner_radius, t.length,
                                    t.position, 0, 0);
  // The joined path is freed whether or not the file was written; the result code is all that
  // remains.
  PathPointsFree(&w.joined);
  return r == 0 ? kPocketPath : kPocketFailed;
}

int finish(int result) {
  RedrawDetail();
  switch (result) {
    case kPocketPath: ConfirmSaveToolpath(); return 1;
    case kPocketEmpty: error_message2d(kMsgEmpty); break;
    case kPocketEsc: error_message2d(kMsgEsc); break;
    // Any code not named above is reported as a failure.
    default: error_message2d(kMsgFailed); break;
  }
  return 0;
}

}  // namespace

}  // namespace zor2d

using namespace zor2d;

extern "C" int PocketCommand(int strategy) {
  if (InitPathName2D(CurrentToolpathFile()) < 0) return 0;
  // Opened before the selection, because the selection already initialises the pass modules, and
  // the runs must find those parameters in the same instance.
  PassModules2DScope modules;
  PocketWork w;
  ModuleParams m;
  // Every value other than 1 chooses the offset strategy.
  m.strategy = strategy == 1 ? 1 : 0;
  if (!(m.strategy == 1 ? SelectPocketZigzag(w) : SelectPocketOffset(w))) {
    RedrawDetail();
    return 0;
  }
  // Must follow the selection, which is what gives the module its parameters.
  m.read();
  int result = kPocketFailed;
  {
    const double tol = get_Zor_epsilon_2d();
    EngineToleranceScope tolerances(tol * 0.01, tol);
    ProgressPush();
    const bool esc = ProgressStep(kProgressStart, 0, 0, 0, 0.0) == 10;
    if (!esc) {
      result = run_regions(w, m);
      if (result == kPocketPath) result = write_pocket_path(w);
    }
    // Reached on the cancelled way as well as after a run, so the progress stack is reset in both.
    // A cancel at this first step ends the command without a message.
    ResetProgressStack();
    if (esc) {
      RedrawDetail();
      return 0;
    }
  }
  return finish(result);
}
