// The offset utilities: the setups whose offset the command group runs,
// the offset by the stored width, and the group's equidistant loop.
#include <cmath>

#include "base/messages.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/nesting.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/utility_dialogs.h"
#include "lib2d/messages2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kDegree = 0.017453292519943295;

// Picks objects (reverse picking allowed) and builds their contours; false
// when the user ends.
bool pick_and_build(int prompt, int kinds, bool reverse, ObjectList2D** picked, BCnt** out) {
  ClearDetailEntityIds();
  // The reverse flag outlives the call that reads it, so it goes back to 0 right after the
  // selection, before the early return; otherwise the next command's selection would start with
  // it.
  SetReverseSelection2D(reverse ? 1 : 0);
  const int n = SelectObjects2D(prompt, kinds, picked);
  SetReverseSelection2D(0);
  if (n <= 0) return false;
  *out = BuildPickedBCnts(*picked, 0);
  // Set on each pass, after the dialog of the setup has closed, so a switch changed there already
  // applies to the coming offset.
  SetOffsetAlgorithm(shared_offset_settings().algorithm);
  return true;
}

// Outer contours (even nesting depth) counter-clockwise, islands clockwise;
// false when the depths cannot be computed.
bool orient_by_depth(BCnt** list) {
  FilterBCntList(list, 1e10, 0, 0, 0);
  if (*list && ComputeNestingDepths(*list)) return false;
  for (BCnt* c = *list; c; c = c->next) {
    if (!c->closed) continue;
    // After the depth computation the id holds the nesting depth: an outer contour at 0 wants 1, a
    // hole at 1 wants -1, and an island inside that hole at 2 wants 1 again.
    const int want = c->id % 2 == 0 ? 1 : -1;
    const int has = ContourOrientation(c->first);
    // An orientation of 0 means no direction could be told, and such a contour keeps its element
    // order.
    if (has != 0 && has != want) {
      ReverseElements(&c->first);
      UpdateBCnt(c);
    }
  }
  return true;
}

// The source of an offset: the picked objects, or with `regions` the
// picked contours oriented by their nesting depth; 0 when the user ends or
// the depths cannot be computed.
int pick_offset_source(bool regions, bool reverse, BCnt** source) {
  ObjectList2D* picked = nullptr;
  const bool ok = pick_and_build(0, regions ? 80 : 30, reverse, &picked, source);
  // The picks are needed only to build the contours, so they are freed here whether or not the
  // build succeeded.
  FreeSelection2D(&picked);
  if (!ok) return 0;
  if (regions && !orient_by_depth(source)) {
    FreeBCntList(source);
    return 0;
  }
  return 1;
}

// Distance, mode and corners reach OffsetContours through these stored settings and not as
// arguments, so a setup has to call this before the offset runs. Each call replaces the values of
// the previous one.
void set_offset(double distance, double second, int mode, int count, double a1, double a2) {
  zor::contour::StoreOffsetSettings({.distance = distance,
                                     .step = second,
                                     .mode = static_cast<zor::contour::Mode>(mode),
                                     .levels = count,
                                     .corners = zor::contour::CornerAngles(a1, a2)});
}

}  // namespace

int EqdsOffsetSetup(BCnt** source) {
  UtilitySettings& u = utility_settings();
  if (!OffsetContourDialog(&u.eqdsDistance, &u.eqdsSecond, &u.eqdsSide, &u.eqdsCount, &u.eqdsRegions))
    return 0;
  const SharedOffsetSettings& s = shared_offset_settings();
  // Side 0 gives mode 1 and side 2 gives mode 3. Side 1 depends on the shared algorithm switch:
  // mode 2 with the second algorithm, mode 0 with the first. Signs typed in the dialog are dropped
  // below, so the side alone decides the direction.
  const int mode = u.eqdsSide == 0 ? 1 : u.eqdsSide == 1 ? (s.algorithm ? 2 : 0) : 3;
  set_offset(std::fabs(u.eqdsDistance), std::fabs(u.eqdsSecond), mode, std::abs(u.eqdsCount),
             s.rollingAngle, s.cuttingAngle);
  return pick_offset_source(u.eqdsRegions != 0, u.eqdsSide != 2, source);
}

// Picks first and asks for the value afterwards. The picks stay with the caller, who frees them
// even when 0 comes back because the value was cancelled.
int ValueOffsetSetup(BCnt** source, ObjectList2D** picked) {
  UtilitySettings& u = utility_settings();
  ClearDetailEntityIds();
  if (SelectObjects2D(38, kKindContour, picked) <= 0) return 0;
  if (edit_params2d(0, 199, &u.offsetValue) < 1) return 0;
  // The value keeps its sign here, and the corner angles are fixed instead of coming from the
  // shared settings.
  set_offset(u.offsetValue, u.offsetValue, 5, 1, 178.0, 0.0);
  *source = BuildPickedBCnts(*picked, 0);
  SetOffsetAlgorithm(shared_offset_settings().algorithm);
  return 1;
}

int CutterOffsetSetup(BCnt** source) {
  UtilitySettings& u = utility_settings();
  if (!CutterOffsetDialog(&u.cutterDiameter, &u.cutterSecond, &u.cutterRegions)) return 0;
  // The distance is the cutter's radius: a diameter of 10 offsets by 5. The second value is passed
  // on unhalved.
  set_offset(u.cutterDiameter / 2, u.cutterSecond, 4, 1, 178.0, 0.0);
  return pick_offset_source(u.cutterRegions != 0, true, source);
}

int SlopeOffsetSetup(BCnt** source, double* height) {
  UtilitySettings& u = utility_settings();
  if (!TaperDialog(&u.taperAngle, &u.taperDepth)) return 0;
  const SharedOffsetSettings& s = shared_offset_settings();
  // The sideways shift of a tapered wall over its depth: 45 degrees and a depth of 10 give 10. The
  // absolute value makes the signs of angle and depth irrelevant to the distance.
  set_offset(std::fabs(std::tan(u.taperAngle * kDegree) * u.taperDepth), 0, 1, 0, s.rollingAngle,
             s.cuttingAngle);
  ObjectList2D* picked = nullptr;
  if (!pick_and_build(0, 30, true, &picked, source)) {
    FreeSelection2D(&picked);
    return 0;
  }
  *height = u.taperDepth;
  // The list is newest first: the first picked object is its last node.
  const ObjectList2D* first = picked;
  while (first && first->next) first = first->next;
  // The new height is the depth, sign included, added to the first picked contour's own height: 5
  // with a depth of -10 gives -5. A free element as first pick adds nothing.
  if (first && first->ref && first->ref->kind == kKindContour)
    *height += static_cast<const Contour2D*>(first->ref->object)->height;
  FreeSelection2D(&picked);
  return 1;
}

int FineOffsetSetup(BCnt** source, ObjectList2D** picked) {
  set_offset(0.5 * get_Zor_epsilon_2d(), 0, 4, 1, 0.0, 0.0);
  return pick_and_build(0, 30, true, picked, source) ? 1 : 0;
}

namespace {

// A contour of four members, each a line or a spline with coinciding ends,
// at least two of them splines: built as its last member and its first
// spline, each on its own.
bool is_band(const Contour2D* c, Element2D** last, Element2D** spline) {
  // Both pointers are also written on the way to a false result, so they may be used only after
  // true.
  int members = 0, splines = 0;
  *last = *spline = nullptr;
  for (const ContourLink* l = c->first; l; l = l->next, ++members) {
    Element2D* e = l->element;
    if (!e || (e->type != kElemLine && e->type != kElemSpline)) return false;
    if (e->type == kElemSpline) {
      if (!*spline) *spline = e;
      ++splines;
    }
    *last = e;
  }
  return members == 4 && splines >= 2;
}

BCnt* build_ref(int kind, void* object, int closedFilter) {
  ObjectRef2D ref{kind, object, nullptr, 0, 0, 0, 0};
  // A selection of one object made on the stack lets a single object go through the builder for
  // picks; neither the node nor the reference may be kept past this function.
  ObjectList2D node{nullptr, &ref, 0};
  BCnt* list = BuildPickedBCnts(&node, 0);
  if (closedFilter) FilterBCntList(&list, 0, 0, 0, get_Zor_epsilon_2d());
  return list;
}

BCnt* build_width_source(Contour2D* c) {
  Element2D* last = nullptr;
  Element2D* spline = nullptr;
  if (is_band(c, &last, &spline)) {
    BCnt* a = build_ref(kKindElement, last, 1);
    BCnt* b = build_ref(kKindElement, spline, 1);
    // Walking the links rather than the nodes also covers an empty first list, where the second
    // one simply becomes the result.
    BCnt** tail = &a;
    while (*tail) tail = &(*tail)->next;
    *tail = b;
    return a;
  }
  BCnt* list = build_ref(kKindContour, c, 0);
  if (list && list->closed) FilterBCntList(&list, 0, 0, 0, get_Zor_epsilon_2d());
  return list;
}

}  // namespace

double WidthOffsetDistance(const Contour2D* contour) {
  // Half the stored width, so 6 gives 3; a width of zero, below zero or within the epsilon falls
  // back to 0.1.
  return contour->second > kEps ? contour->second / 2 : 0.1;
}

void WidthOffset() {
  UtilityRun run;
  ObjectList2D* picked = nullptr;
  if (SelectObjects2D(39, kKindContour, &picked) <= 0) {
    FreeSelection2D(&picked);
    return;
  }
  run.source_answer();
  const SharedOffsetSettings& s = shared_offset_settings();
  BCnt* results = nullptr;
  BCnt** tail = &results;
  {
    EngineToleranceScope tolerances(0.01 * get_Zor_epsilon_2d(), get_Zor_epsilon_2d());
    for (ObjectList2D* n = picked; n; n = n->next) {
      if (!n->ref || n->ref->kind != kKindContour) continue;
      auto* c = static_cast<Contour2D*>(n->ref->object);
      // Each contour has its own width, so the settings are stored anew before each offset.
      set_offset(WidthOffsetDistance(c), 0, 3, 0, s.rollingAngle, s.cuttingAngle);
      BCnt* source = build_width_source(c);
      BCnt* out = nullptr;
      // On success the result moves into the common list and must not be freed here. A contour
      // that fails is skipped without a message, and the others still count.
      if (source && OffsetContours(0, 0.01 * get_Zor_epsilon_2d(), &source, &out) == 0) {
        *tail = out;
        while (*tail) tail = &(*tail)->next;
      } else {
        FreeBCntList(&out);
      }
      FreeBCntList(&source);
    }
  }
  // All results are stored in a single call after the loop.
  if (results) run.store(results, &picked, 1);
  FreeBCntList(&results);
  FreeSelection2D(&picked);
  RedrawDetail();
}

}  // namespace zor2d
