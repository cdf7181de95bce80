// The 3D, cone and spider engraving commands over the engraving core.
#include "lib2d/machining/engraving_commands.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstring>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/numbering2d.h"
#include "lib2d/machining/ball_groove_engraving.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/engraving_layers.h"
#include "lib2d/machining/engraving_point_writer.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/operation_back_ends.h"
#include "lib2d/machining/operation_instances.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/machining/skeleton_engraving.h"
#include "lib2d/machining/strategy_pages.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "passes/path_accumulator.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Three interactive commands turn picked contours and a cutter record into a toolpath written to a
// temporary file. Each shows a dialog, opens the pass-module scope, loads the pass parameters, the
// tool geometry and then the contour parameters into the engraving core, and only after that
// fetches contours, runs one engraving routine and hands the path to write_path. The cutter
// travels through the module variables that use_cutter fills, so it must be set before the tool
// geometry is derived. The generate function holds the 3D run without its dialog and can also read
// its contours from a detail file. A result of 1 means that the path was written; cancelling,
// picking nothing or a failed run gives 0.
constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kDegree = 0.017453292519943295;
constexpr int kBadCutter = 806;
constexpr int kNoPreviousGeometry = 815;
constexpr int kKindsOpen = 30, kKindsClosed = 88;
constexpr int kToolpathKindEngraving3d = 2;
constexpr const char* kSpiderCutterKeys = "Sys/2D/Spider/Freza5/";

// A cutter has a length (or no diameter) and a radius, a taper or a tip.
bool cutter_accepted(const Freza5Record& c) {
  // Values up to kEps count as zero. Diametr 6 with Length 0 is refused whatever its radius, while
  // Diametr 0, Length 0 and Konus 30 passes.
  return (c.Length > kEps || c.Diametr <= kEps) && (c.Radius > kEps || c.Konus > kEps || c.Min_diametr > kEps);
}

// The cutter the pass writer and the profile read.
void use_cutter(const Freza5Record& c) {
  // Seven numeric fields are copied and Name is not, so a caller that needs the name takes it from
  // its own record.
  Freza5Record& k = Engraving3dModuleVariables().cutter;
  k.Diametr = c.Diametr, k.Radius = c.Radius, k.Length = c.Length, k.Konus = c.Konus;
  k.Min_diametr = c.Min_diametr, k.Length_max = c.Length_max, k.Position = c.Position;
}

// The cutter's radius at the depth, and the diameter written into the file.
double radius_at_depth(const Freza5Record& c, double depth, double* written) {
  *written = c.Diametr < kEps ? 10.0 : c.Diametr;
  // Without a diameter the radius becomes 500 while the file gets 10; with Diametr 6 they are 3
  // and 6.
  double r = c.Diametr < kEps ? 500.0 : c.Diametr * 0.5;
  // Inside the cutting length the profile decides: with Length 10, depth 4 asks for the radius at
  // height 4, while depth 10 keeps half the diameter. The call takes only a depth, so use_cutter
  // and DerivePassToolGeometry have to run before it.
  if (depth < c.Length - kEps && depth > kEps) r = CutterRadiusAtHeight(depth);
  return r;
}

// The closed (or any) objects the user picks, the selection mode restored
// after; null when nothing was picked.
ObjectList2D* pick_objects(int closed) {
  const int saved = ReverseSelectionMode2D();
  SetReverseSelection2D(closed ? 0 : 1);
  ObjectList2D* picked = nullptr;
  const int n = SelectObjects2D(0, closed ? kKindsClosed : kKindsOpen, &picked);
  SetReverseSelection2D(saved);
  // A list may have been set even when the count is not positive, so it is released on this way
  // out too.
  if (n <= 0 || !picked) {
    FreeSelection2D(&picked);
    return nullptr;
  }
  // The caller owns the list and releases it with FreeSelection2D.
  return picked;
}

// The closed (or any) objects the user picks as machining contours, the
// core's stored contours dropped; null when nothing was picked.
BCnt* pick_contours(int closed) {
  ObjectList2D* picked = pick_objects(closed);
  if (!picked) return nullptr;
  // The stored contours go only after a successful pick, so a cancelled pick leaves them for a
  // later run on the previous geometry.
  FreeMillCoreContours();
  FreeBCntBuilder();
  BuildBCnts(picked, 0, closed ? 1 : 0);
  BCnt* list = TakeBCntBuilderList();
  FreeSelection2D(&picked);
  return list;
}

// "path.tmp" from the path, moved by dz when that is more than the
// tolerance (the clearance with it).
int write_path(BCnt** path, double dz, double clearance, double written, const Freza5Record& c, double konus,
               double tip) {
  // Path and clearance move together or not at all: dz -2 turns a clearance of 20 into 18, and a
  // dz within the tolerance changes neither.
  if (std::fabs(dz) > get_Zor_epsilon_2d()) {
    TranslateBCntList(*path, 0, 0, dz);
    clearance += dz;
  }
  const int r = WritePathTempFile2D(nullptr, *path, clearance, written, c.Radius, c.Length, c.Position, konus, tip);
  // The path is freed whether or not the write succeeded, so callers must not use it afterwards.
  // The writer's 0 for success becomes this function's 1.
  PathPointsFree(path);
  return r == 0 ? 1 : 0;
}

// The 2D tolerance lowered to at most half the step for one run.
struct ToleranceAtMost {
  // Read before the constructor body runs, so it holds the tolerance from before the change, which
  // the destructor puts back on every way out. A step of 0.1 gives a limit of 0.05; a tolerance of
  // 0.01 is already lower and stays.
  double saved = get_Zor_epsilon_2d();
  explicit ToleranceAtMost(double limit) {
    if (limit <= saved) set_Zor_epsilon_2d(limit);
  }
  ~ToleranceAtMost() { set_Zor_epsilon_2d(saved); }
};

int run_core(const Engraving3dParams& p, BCnt** contours, BCnt** path) {
  LayerOptions o;
  o.closed = p.Closed, o.separ = p.Separ, o.inclin = p.Inclin, o.order = p.Order, o.finishing = p.Finishing;
  o.outC = p.OutC, o.sweep = p.Sweep, o.hatch = p.Hatch, o.dp = p.DP, o.pp = p.PP, o.rl = p.RL;
  // Orders 2 and 3 take the layered run even when Sweep is 1. With another order, a Sweep other
  // than 0 or 1 returns 0 and so ends the command without a path.
  if (p.Sweep == 0 || p.Order == 2 || p.Order == 3) {
    // The guard lives until the chosen run has returned, so the whole layered run sees the lowered
    // tolerance; the sweep runs below keep the normal one.
    ToleranceAtMost tolerance(p.Step * 0.5);
    return p.UsePrevGeom ? EngraveLayersStored(o, path) : EngraveLayers(o, contours, path);
  }
  if (p.Sweep == 1) return p.UsePrevGeom ? EngraveLayersSweepStored(o, path) : EngraveLayersSweep(o, contours, path);
  return 0;
}

}  // namespace

BCnt* Engraving3d_GetContours(int closed, int usePrevGeom, const char* fileName) {
  // Null here is no failure: the stored runs take no contour list, and the generate function
  // checks the flag before it treats null as an error.
  if (usePrevGeom) return nullptr;
  if (!fileName || !*fileName) return pick_contours(closed);
  // For a file the stored contours are dropped before reading, so they are gone even if the file
  // yields none.
  FreeMillCoreContours();
  return ContoursOfDetailFile(fileName, 0, closed ? 1 : 0);
}

int Engraving3d_Generate(const Engraving3dParams& strategy, const Freza5Record& cutter, const char* fileName) {
  PassModules2DScope modules;
  Engraving3dVariables& v = Engraving3dModuleVariables();
  // A working copy, because the flag and both allowances may be corrected below without touching
  // the caller's record.
  Engraving3dParams p = strategy;
  use_cutter(cutter);
  // With nothing stored the run quietly falls back to fresh contours, where the command itself
  // reports an error.
  if (p.UsePrevGeom && !MillCoreHasContours()) p.UsePrevGeom = 0;
  // Order 3 needs a radius or a taper, so a cutter with only a tip, which cutter_accepted lets
  // through, is refused here.
  if (cutter.Radius <= kEps && cutter.Konus <= kEps && p.Order == 3) {
    error_message2d(kBadCutter);
    return 0;
  }
  // A negative allowance is limited to half the tip: with tip 2, an Intool of -3 becomes -1 and
  // -0.5 stays.
  p.Intool = std::fmax(p.Intool, -std::fabs(cutter.Min_diametr * 0.5));
  SetContourMillPassParams(p.Intool, p.Depth, p.Sloy, p.Step, p.Ang, p.DownPlus, p.DeltaH, p.ArcInterp);
  SetPathPointFilter(0, 0);
  set_detail_changed(1);
  SetPassToolGeometry(0, 0, 0, 0, 0);
  DerivePassToolGeometry();
  double written = 0;
  const double r = radius_at_depth(cutter, p.Depth, &written);
  // Must come before the contour parameters, as Intool2 enters the pass radius there.
  if (p.Sweep == 1) p.Intool2 = 0;
  ResetPassWriterState();
  // The pass radius is the sum of both allowances and the cutter's radius: 0.2 + 0.3 + 3 gives
  // 3.5.
  SetContourMillParams(p.Intool2 + p.Intool + r, 0, p.Hclr, p.Intool2, 0, p.Hbeg);
  v.strategy = p;
  BCnt* contours = Engraving3d_GetContours(p.Closed, p.UsePrevGeom, fileName);
  if (!p.UsePrevGeom && !contours) return 0;
  SetPathHeaderToolName(cutter.Name);
  SetPathHeaderKind(kToolpathKindEngraving3d);
  SetPathHeaderValue(p.Intool);
  // Heights after the shift by Dz: Hclr 20, Hbeg 0, DeltaH 0, Depth 3 and Dz -2 give 18, -2 and
  // -5.
  const double h0 = p.Hclr + p.Dz, h1 = p.Hbeg + p.DeltaH + p.Dz, h2 = p.Dz - p.Depth, h3 = 0;
  zor::shell::call_if_registered<const double*, const double*, const double*, const double*, int>(
      "Set_heights", &h0, &h1, &h2, &h3, 1);
  BCnt* path = nullptr;
  const int result = run_core(p, &contours, &path);
  FreeBCntList(&contours);
  if (!result) {
    PathPointsFree(&path);
    return 0;
  }
  return write_path(&path, p.Dz, p.Hclr, written, cutter, cutter.Konus, cutter.Min_diametr);
}

int Engraving3d_PickGeometry(int closed, int usePrevGeom, const char* fileName) {
  if (usePrevGeom) return 1;
  Detail* d = current_detail();
  RenumberDetailEntities(d, 0);
  ObjectList2D* picked = pick_objects(closed);
  if (!picked) return 0;
  // The selection writer reports success as 0. Without a file name the pick is still made and
  // freed, and the result is 0.
  const bool written = fileName && write_detail_selection(d, fileName) == 0;
  FreeSelection2D(&picked);
  return written ? 1 : 0;
}

SpiderRunState& spider_run_state() {
  // Kept in the session context, so the last tip and step outlive a single command.
  return session_context2d().parts.get<SpiderRunState>();
}

double SpiderStepForTip(double tip) {
  SpiderRunState& s = spider_run_state();
  // The step is renewed only when a usable tip changes: 0.4 gives 0.2, and the same tip again
  // leaves the step alone. A tip of 0 keeps the old step but is remembered, so going back to 0.4
  // sets it anew.
  if (tip > 2 * get_Zor_epsilon_2d() && std::fabs(tip - s.tip) > kEps) s.step = tip * 0.5;
  s.tip = tip;
  return s.step;
}

double ConeGrooveRadius(int type, double depth, double maxAngleDegrees, double length) {
  if (type != 0) return length;
  // Depth 2 at 60 degrees gives 2 / (1 - 0.5) = 4. An angle near 0 would divide by zero, so the
  // length is used instead.
  const double c = 1 - std::cos(maxAngleDegrees * kDegree);
  return c > kEps ? depth / c : length;
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int Engraving3dCommand(int usePrevGeom) {
  if (usePrevGeom && !MillCoreHasContours()) {
    error_message2d(kNoPreviousGeometry);
    return 0;
  }
  Engraving3dVariables& v = Engraving3dModuleVariables();
  v.strategy.UsePrevGeom = usePrevGeom;
  const auto strategy = Engraving3dStrategyTable(&v.strategy);
  const auto cutter = Freza5Table(kEngraving3dCutterKeys, &v.cutter);
  for (;;) {
    ParamRowsGet(strategy);
    ParamRowsGet(cutter);
    if (!Engraving3DDialog(GethWndGW(), &v.strategy, &v.cutter)) return 0;
    ParamRowsSet(cutter);
    if (cutter_accepted(v.cutter)) break;
    error_message2d(kBadCutter);
  }
  ParamRowsSet(strategy);
  ParamRowsSet(cutter);
  // Copies, because the generate function takes references and writes the same module variables
  // during the run.
  const Engraving3dParams p = v.strategy;
  const Freza5Record c = v.cutter;
  return Engraving3d_Generate(p, c, nullptr);
}

int SpiderCommand(int usePrevGeom) {
  if (usePrevGeom && !MillCoreHasContours()) {
    error_message2d(kNoPreviousGeometry);
    return 0;
  }
  SpiderHeights h;
  SpiderFeeds f;
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Milling);
  const auto table = SpiderTable(&h, &f);
  const auto cutter = Freza5Table(kSpiderCutterKeys, &c);
  for (;;) {
    ParamRowsGet(table);
    ParamRowsGet(cutter);
    if (!SpiderEngravingDialog(&h, &f, &c)) return 0;
    ParamRowsSet(cutter);
    if (cutter_accepted(c)) break;
    error_message2d(kBadCutter);
  }
  ParamRowsSet(table);
  ParamRowsSet(cutter);
  PassModules2DScope modules;
  use_cutter(c);
  // Half the tip is added to the allowance, then the sum is kept at or above minus half the tip:
  // Intool 0.1 with tip 1 gives 0.6, and Intool -2 gives -0.5.
  double allowance = h.Intool + c.Min_diametr * 0.5;
  const double step = SpiderStepForTip(c.Min_diametr);
  allowance = std::fmax(allowance, -std::fabs(c.Min_diametr * 0.5));
  SetContourMillPassParams(allowance, h.Depth, h.Sloy, step, 0, 0, 0, 1);
  set_detail_changed(1);
  SetPassToolGeometry(0, 0, 0, 0, 0);
  DerivePassToolGeometry();
  double written = 0;
  const double r = radius_at_depth(c, h.Depth, &written);
  ResetPassWriterState();
  SetContourMillParams(allowance + r, 0, h.Hclr, 0, 0, 0);
  BCnt* contours = pick_contours(1);
  if (!contours) return 0;
  BCnt* path = nullptr;
  const int result = EngraveSkeletonLayers(2, h.S3D, contours, &path);
  FreeBCntList(&contours);
  if (!result) {
    PathPointsFree(&path);
    return 0;
  }
  return write_path(&path, h.Dz, h.Hclr, written, c, c.Konus, c.Min_diametr);
}

int CongraveCommand(int) {
  ConeEngravingStrategy s;
  Freza5Record c = DefaultFreza5Record(CutterDefaults::ConeEngraving);
  const auto strategy = ConeEngravingTable(&s);
  const auto cutter = ConeCutterTable(&c);
  ParamRowsGet(strategy);
  ParamRowsGet(cutter);
  if (!ConeEngravingDialog(&s, &c)) return 0;
  ParamRowsSet(cutter);
  ParamRowsSet(strategy);
  ParamRowsSet(cutter);
  PassModules2DScope modules;
  const double D = c.Diametr;
  Freza5Record tool = c;
  // The run uses a ball of the cutter's diameter: D 6 gives Radius 3 and Length_max 3, without
  // taper or tip. The picked record stays as it was, since its Length is still needed for the
  // groove radius.
  tool.Radius = D * 0.5, tool.Konus = 0, tool.Min_diametr = 0, tool.Length_max = D * 0.5;
  use_cutter(tool);
  // Depth and layer step are 0 here; the working depth reaches the core through
  // SetCornerEngraveParams.
  SetContourMillPassParams(0, 0, 0, s.Step, 0, 0, 0, 1);
  set_detail_changed(1);
  SetPassToolGeometry(0, 0, 0, 0, 0);
  DerivePassToolGeometry();
  SetPathPointFilter(0, 0);
  const double r = D < kEps ? 500.0 : D * 0.5;
  const double written = D < kEps ? 10.0 : D;
  ResetPassWriterState();
  SetContourMillParams(r, 0, s.H_Safe, 0, s.H_Trans, 0);
  const double groove = ConeGrooveRadius(s.RType, s.DepthProcessing, s.MaxAngle, c.Length);
  SetCornerEngraveParams(s.DepthProcessing, groove, s.MaxAngle, s.bDoCorn, s.Filling, 0);
  set_max_chord_length(1, 10 * get_Zor_epsilon_2d());
  BCnt* contours = pick_contours(1);
  // The chord limit covers only the building of the contours and is reset before the null check,
  // so an empty pick does not leave it on.
  set_max_chord_length(0, 0);
  if (!contours) return 0;
  BCnt* path = nullptr;
  if (!EngraveBallContours(1, s.Order, 0, s.RType, &contours, &path)) {
    PathPointsFree(&path);
    return 0;
  }
  return write_path(&path, 0, s.H_Safe, written, tool, 0, 0);
}

}  // extern "C"

namespace zor2d {

void Zor2DRegisterEngravingCommands() {
  // Entries are stored as untyped pointers under their names, so whoever looks one up must cast it
  // back to a function taking and returning int.
  ZorRegisterEntry("Engraving3dCommand", reinterpret_cast<void*>(&Engraving3dCommand));
  ZorRegisterEntry("SpiderCommand", reinterpret_cast<void*>(&SpiderCommand));
  ZorRegisterEntry("CongraveCommand", reinterpret_cast<void*>(&CongraveCommand));
  Zor2DRegisterOperationBackEnds();
}

}  // namespace zor2d
