// Cutting parts out along their contours with a kerf.
#include "lib2d/machining/cutting_command.h"

#include "base/messages.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Builds a cutting path round picked contours, with a cutter whose diameter is twice the
// correction shift. CuttingCommand runs the dialogue, DeriveCuttingSetup turns the answers into
// parameters for the pass module, and run_cutting picks and cleans the contours, picks starts and
// bridges, runs the module and writes its path. Contours must come first, because points and lines
// are kept or dropped by how they lie to them. CuttingLists owns the picked lists until the run
// ends.
constexpr int kNoApproach = 815;
constexpr int kOutOfMemory = 201;
constexpr int kWriteFailed = 804;
constexpr int kPromptContours = 38, kPromptJumps = 482, kPromptPiercing = 1003, kPromptBridges = 1004,
              kPromptLeadLines = 1005;
constexpr int kKindPoints = 1, kKindLines = 2, kKindContours = 16;

// The result is a set of bits, since several approach kinds may be on together: normal with inclin
// gives 2 + 16 = 18. Zero means that nothing was chosen, which CuttingCommand refuses.
int approach_set(const CuttingAppRet& a) {
  return (a.noAppRet ? 1 : 0) + (a.normal ? 2 : 0) + (a.tangent ? 4 : 0) + (a.tangential_arc ? 8 : 0) +
         (a.inclin ? 16 : 0);
}

int entry_set(const CuttingTransitions& t) {
  int set = t.cutvertslop == 1 ? 1 : t.cutvertslop == 2 ? 16 : 0;
  if (t.cutautohand != 1) set += 2;
  if (t.cutautohand != 0) set += 4;
  // Bit 4 is already in the set at this point, so adding 4 more turns it into bit 8. With
  // cutvertslop 1, cutautohand 1 and usepoint on, the set goes 1, 5, 9.
  if (t.usepoint && t.cutautohand != 0) set += 8 - 4;
  return set;
}

void set_approach_values(const CuttingAppRet& a, ModuleCCutParams& c) {
  c.appRetKinds = approach_set(a);
  if (a.normal) c.lengthAppNorm = a.lengthAppNorm, c.lengthRetNorm = a.lengthRetNorm;
  if (a.tangent) c.lengthAppTang = a.lengthAppTang, c.lengthRetTang = a.lengthRetTang;
  if (a.tangential_arc) c.radius = c.radiusRet = a.radius, c.angl = a.angl, c.lengthRetAngl = a.lengthRetAngl;
  if (a.inclin)
    c.lengthInclin = a.lengthInclin, c.lengthRetInclin = a.lengthRetInclin, c.lengthAngInclin = a.lengthAngInclin;
  c.minRetreat = c.appRetKinds > 1 ? a.minRetreat : 0;
}

void set_correction_values(const CuttingCorrect& k, ModuleCCutParams& c) {
  // A yes_no of 0 switches the correction on. With norm_tang 1 the mode is then 2, and
  // no_equidistant raises it to 6; with the correction off, no_equidistant alone gives 4.
  c.correctMode = k.yes_no == 0 ? k.norm_tang + 1 : 0;
  if (k.yes_no == 0) c.length_on = k.length_on, c.length_off = k.length_off;
  if (k.no_equidistant) c.correctMode += 4;
  c.shift = k.shift;
  c.correctRadius = k.radius;
  c.cornerAngleA = k.MAObk;
  c.cornerAngleB = k.MAObr;
  c.clearance = k.clearance;
}

}  // namespace

CuttingSetup DeriveCuttingSetup(const CuttingParams& p) {
  CuttingSetup s;
  ModuleCCutParams& c = s.cut;
  set_approach_values(p.app_ret, c);
  set_correction_values(p.correct, c);
  const CuttingPathtracing& t = p.pathtracing;
  c.right_left = t.right_left;
  c.contbillet = t.contbillet;
  c.fromOutside = 1 - t.fromin;
  // detail overrides ignor and gives 2. Without it, ignor 1 gives 0 and ignor 0 gives 1.
  c.nestMode = t.detail ? 2 : 1 - t.ignor;
  c.oder = t.oder;
  c.cutDistance = t.oder ? t.distance : 0;
  c.use_arch = t.use_arch;
  c.arch_thickness = t.use_arch ? t.arch_thickness : 0;
  const CuttingTransitions& k = p.cutting;
  c.jumps = k.jumps;
  c.cutFlags = entry_set(k);
  c.minlength = k.cutvertslop != 0 ? k.minlength : 0;
  c.handcutting = k.handcutting;
  c.startpoint = k.startpoint != 0 ? 1 : 0;
  // The shift acts as the cutter's radius, so a shift of 0.15 gives a diameter of 0.3.
  s.diameter = 2 * p.correct.shift;
  s.askStartLines = k.cutvertslop == 1 && !(c.cutFlags & 8);
  return s;
}

// Appends the picked point markers to whatever *out already holds. A marker counts as on a contour
// when it is nearer than the engine's far tolerance, and onContour chooses which sort is kept. A
// return of 1 means an element could not be added; those added before it stay in *out for the
// caller to free.
int PointsToCuttingList(const ObjectList2D* picked, const BCnt* contours, int onContour, BCntElement** out) {
  double accuracy = 0, far = 0;
  GetEngineTolerances(&accuracy, &far);
  BCntElement* cursor = *out;
  while (cursor && cursor->next) cursor = cursor->next;
  for (const ObjectList2D* n = picked; n; n = n->next) {
    if (!n->ref || n->ref->kind != kKindElement) continue;
    const auto* e = static_cast<const Element2D*>(n->ref->object);
    if (e->type != kElemMarker || !e->start) continue;
    const double x = e->start->x, y = e->start->y;
    bool near = false;
    for (const BCnt* c = contours; c && !near; c = c->next) near = PointContourDistance(x, y, c->first) < far;
    if (near != (onContour != 0)) continue;
    if (AddBCntElement(&cursor, 0, 0, 0, x, y, 0, 0, 0, 0, x, y, 0, 0)) return 1;
    if (!*out) *out = cursor;
  }
  return 0;
}

// Takes the first two elements of each picked chain as the ends of a line. With mustCross 0, a
// line shorter than minLength or crossing a contour is dropped; otherwise a line that crosses none
// is dropped, and the length is not looked at. A return of 1 is a failure, with earlier lines left
// in *out.
int LinesToCuttingList(BCnt* lines, BCnt* contours, int mustCross, double minLength, BCntElement** out) {
  BCntElement* cursor = *out;
  while (cursor && cursor->next) cursor = cursor->next;
  for (BCnt* line = lines; line; line = line->next) {
    const BCntElement* a = line->first;
    if (!a || !a->next) continue;
    const BCntElement* b = a->next;
    if (!mustCross && Hypot2D(b->x - a->x, b->y - a->y) < minLength) continue;
    bool crosses = false;
    for (BCnt* c = contours; c && !crosses; c = c->next) {
      CrossNode* found = nullptr;
      if (CrossBCnts(line, c, &found)) return 1;
      crosses = found != nullptr;
      FreeCrossNodeList(&found);
    }
    if (crosses != (mustCross != 0)) continue;
    if (AddBCntElement(&cursor, 0, 0, 0, a->x, a->y, 0, 0, 0, 0, b->x, b->y, 0, 0)) return 1;
    if (!*out) *out = cursor;
  }
  return 0;
}

namespace {

// The lists one cutting run builds; freed with it.
struct CuttingLists {
  BCnt* contours = nullptr;
  BCntElement* starts = nullptr;
  BCntElement* bridges = nullptr;
  ~CuttingLists() {
    FreeBCntList(&contours);
    FreeBCntElements(&starts);
    FreeBCntElements(&bridges);
  }
};

// Results of the picking steps: go on, cancelled (no message), failed
// (message 201).
enum class Step { Go, Cancelled, Failed };

// The picked objects' machining contours; null when nothing was picked.
BCnt* pick_contours(int prompt, int kinds) {
  ObjectList2D* picked = nullptr;
  const int r = SelectObjects2D(prompt, kinds, &picked);
  BCnt* list = r > 0 ? BuildPickedBCnts(picked, 0) : nullptr;
  FreeSelection2D(&picked);
  return list;
}

// Each contour freed of its self-crossing loops; those left without a
// piece are dropped.
Step clean_contours(BCnt** list) {
  // at points to the link that leads to the current contour, so the head is removed in the same
  // way as a later one. next is cleared before freeing, or the rest of the list would be freed
  // too.
  for (BCnt** at = list; *at;) {
    const int r = RemoveLoopsKeepLargest(*at);
    if (r == 1) return Step::Failed;
    if (r != 0) {
      BCnt* dropped = *at;
      *at = dropped->next;
      dropped->next = nullptr;
      FreeBCntList(&dropped);
    } else {
      at = &(*at)->next;
    }
  }
  return *list ? Step::Go : Step::Cancelled;
}

Step pick_points(int prompt, const BCnt* contours, int onContour, BCntElement** out) {
  ObjectList2D* picked = nullptr;
  if (SelectObjects2D(prompt, kKindPoints, &picked) <= 0) {
    FreeSelection2D(&picked);
    return Step::Cancelled;
  }
  const int r = PointsToCuttingList(picked, contours, onContour, out);
  FreeSelection2D(&picked);
  return r ? Step::Failed : Step::Go;
}

Step pick_lines(int prompt, BCnt* contours, int mustCross, double minLength, BCntElement** out) {
  ObjectList2D* picked = nullptr;
  // Picking no line is accepted and goes on with nothing added, whereas pick_points treats an
  // empty pick as a cancel.
  if (SelectObjects2D(prompt, kKindLines, &picked) < 0) {
    FreeSelection2D(&picked);
    return Step::Cancelled;
  }
  BCnt* lines = BuildPickedBCnts(picked, 0);
  FreeSelection2D(&picked);
  const int r = LinesToCuttingList(lines, contours, mustCross, minLength, out);
  FreeBCntList(&lines);
  return r ? Step::Failed : Step::Go;
}

Step pick_starts_and_bridges(const CuttingSetup& s, CuttingLists& l) {
  const ModuleCCutParams& c = s.cut;
  Step r = Step::Go;
  // Starts are asked for only when cutautohand is not 0, which is what puts bit 4 or 8 in the set.
  // They must keep clear of the contours, while bridges must lie on one and jump lines must cross
  // one. Jumps are asked for only with at least two contours.
  if (c.cutFlags & (4 | 8))
    r = s.askStartLines ? pick_lines(kPromptLeadLines, l.contours, 0, c.minlength, &l.starts)
                        : pick_points(kPromptPiercing, l.contours, 0, &l.starts);
  if (r != Step::Go) return r;
  if (c.use_arch && c.jumps != 1) return pick_points(kPromptBridges, l.contours, 1, &l.bridges);
  if (c.jumps == 1 && l.contours && l.contours->next)
    return pick_lines(kPromptJumps, l.contours, 1, 0, &l.bridges);
  return Step::Go;
}

// The driver's path written as "path.tmp" and offered for confirmation.
void write_and_confirm(BCnt** path, double diameter) {
  const MillingTool2D& t = DetailMillTool2D();
  // The path is owned here and freed before the result is looked at, so it goes on success and on
  // failure alike.
  const int r = WritePathTempFile2D(kPathTempFileName, *path, 0, diameter, 0, t.length, t.position, 0, 0);
  PathPointsFree(path);
  RedrawDetail();
  if (r == 0) {
    ConfirmSaveToolpath();
  } else {
    error_message2d(kWriteFailed);
    error_message2d(kOutOfMemory);
  }
}

int run_cutting(const CuttingSetup& setup) {
  CuttingLists l;
  ClearDetailEntityIds();
  l.contours = pick_contours(kPromptContours, kKindContours);
  Step step = l.contours ? clean_contours(&l.contours) : Step::Cancelled;
  if (step == Step::Go) step = pick_starts_and_bridges(setup, l);
  if (step != Step::Go) {
    if (step == Step::Failed) error_message2d(kOutOfMemory);
    FreeBCntBuilder();
    RedrawDetail();
    return 0;
  }
  ModuleCCutParams cut = setup.cut;
  // cut only borrows these lists; l owns them and outlives the module call.
  cut.startPoints = l.starts;
  cut.archSegments = l.bridges;
  BCnt* path = nullptr;
  PassModules2DScope modules;
  if (PassModuleCCut(l.contours, cut, &path) != 0) {
    PathPointsFree(&path);
    RedrawDetail();
    return 0;
  }
  write_and_confirm(&path, setup.diameter);
  return 1;
}

}  // namespace

}  // namespace zor2d

using namespace zor2d;

extern "C" int CuttingCommand(int) {
  if (InitPathName2D(CurrentToolpathFile()) < 0) return 0;
  CuttingParams p;
  if (CuttingDialog(&p) < 1) return 0;
  const CuttingSetup setup = DeriveCuttingSetup(p);
  if (setup.cut.appRetKinds == 0) {
    error_message2d(kNoApproach);
    return 0;
  }
  // Length and position stay as the detail's tool had them, and write_and_confirm reads them from
  // there.
  MillingTool2D& tool = DetailMillTool2D();
  tool.diameter = setup.diameter;
  tool.corner_radius = 0;
  return run_cutting(setup);
}
