// The contour generators of the punching command: a rectangular punch
// along the axis-parallel edges of a contour part (mode 0) or clearing a
// closed contour (mode 4); a round punch along the offset of a contour part
// or on it (mode 1); the punch set of the strategy page on one part (mode
// 5); and the current punch around a whole contour (mode 6).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "lib2d/detail.h"
#include "lib2d/draw2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/hatching.h"
#include "lib2d/machining/punching.h"
#include "lib2d/machining/quasi_equidistant.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/messages2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "punch_run.h"

namespace zor2d {
namespace {

constexpr double kZero = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943;
constexpr double kEnd = 3.4028234663852886e38;
constexpr int kMsgEsc = 702, kMark = 14;

double tol() { return get_Zor_epsilon_2d(); }

// The samples of the nibbled contour, freed with the run.
struct SamplesScope {
  // The list goes into the shared slot that the nibbling functions read, so two such scopes must
  // not live at once: the second would overwrite the pointer of the first.
  explicit SamplesScope(BCnt* s) { rect_nibbling_samples() = s; }
  ~SamplesScope() {
    FreeBCntList(&rect_nibbling_samples());
    hit_list().clear();
  }
};

struct ListScope {
  BCnt* list = nullptr;
  ~ListScope() { FreeBCntList(&list); }
};

void rotate(BCnt* list, double degrees) {
  if (std::fabs(degrees) > kZero) RotateBCntList(list, 0, 0, degrees * kDegree);
}

PunchDescription rect_punch(int number, double w, double h, double d) { return {kPunchRect, number, w, h, d, 0}; }

// Whether the offsets lie on the left of the first contour of the list:
// the side of the first offset point seen from its nearest point there.
bool offsets_on_left(const BCnt* list, const BCnt* offsets) {
  if (!list || !list->first || !offsets || !offsets->first) return true;
  const BCntElement* o = offsets->first->next ? offsets->first->next : offsets->first;
  double d = 0, px = 0, py = 0, pos = 0;
  BCntElement* e = nullptr;
  NearestPointOnContour(o->x, o->y, list->first, &d, &px, &py, &pos, &e);
  if (!e) return true;
  // The segment holding the foot: the one ending at e, or the next.
  if ((e->cumLength < pos - kZero || !e->prev) && e->next) e = e->next;
  double tx = 0, ty = 0;
  if (e->arcDir != 0) {
    // The direction of travel on an arc is the radius turned by a quarter: with the foot at (5, 0)
    // from the centre, arcDir above 0 gives (0, 5) and below 0 gives (0, -5).
    const double rx = px - e->cx, ry = py - e->cy;
    tx = e->arcDir > 0 ? -ry : ry, ty = e->arcDir > 0 ? rx : -rx;
  } else if (e->prev) {
    tx = e->x - e->prev->x, ty = e->y - e->prev->y;
  }
  // The cross product of the travel direction and the way from the foot to the offset point:
  // travel (10, 0) and a point 5 above the foot give 10 * 5 = 50, which is left. Zero counts as
  // left too.
  return tx * (o->y - py) - ty * (o->x - px) >= 0;
}

// The offset of the list by the round punch's radius on the left of its
// contours, where the punch works; 0 done, else the run ends (702 shown
// for no result or Esc).
int offset_by_radius(BCnt** list, double R, BCnt** out) {
  const OffsetAngles& a = OffsetCornerAngles();
  const double t = tol();
  for (int turn = 0; turn < 2; ++turn) {
    // The engine's side depends on how it takes the contours: turned once
    // when the first try lands on the right.
    if (turn == 1)
      for (BCnt* c = *list; c; c = c->next) ReverseBCnt(c);
    // The distance falls short of the radius by 0.0001, so a radius of 5 is offset by 4.9999; a
    // negative radius counts as 0 before that.
    zor::contour::StoreOffsetSettings(
        {.distance = std::max(R, 0.0) - 0.0001,
         .step = 0.0,
         .mode = zor::contour::Mode::Layers,
         .levels = 0,
         .corners = zor::contour::CornerAngles(a.rolling, a.cutting)});
    int result = 0;
    {
      EngineToleranceScope scope(0.01 * t, t);
      result = OffsetContours(0, 0.01 * t, list, out);
    }
    // The caller's contours get their direction back before any return, so a failed second try
    // does not leave them turned.
    if (turn == 1)
      for (BCnt* c = *list; c; c = c->next) ReverseBCnt(c);
    if (result == kOffsetCancelled || (result == 0 && !*out)) {
      error_message2d(kMsgEsc);
      return 1;
    }
    if (result != 0) return result;
    if (turn == 1) {
      // These offsets were made from turned contours, so they are turned too and run the same way
      // as the restored list.
      for (BCnt* c = *out; c; c = c->next) ReverseBCnt(c);
      return 0;
    }
    if (offsets_on_left(*list, *out)) return 0;
    FreeBCntList(out);
  }
  return 1;
}

// The stretch of the offset from the first pick to the second.
BCnt* offset_stretch(BCnt* offsets, const PartPick& p, bool full) {
  BCnt* chosen = nullptr;
  BCntElement* chain = nullptr;
  // Gives the entire contour nearest to the point as a copy of its own. Cloning takes along the
  // contours that follow in the list, so those are freed again.
  auto whole = [&](double x, double y) -> BCnt* {
    BCnt* c = NearestRestartedBCnt(offsets, x, y);
    BCnt* copy = nullptr;
    if (!c || CloneBCntList(c, &copy) || !copy) return nullptr;
    FreeBCntList(&copy->next);
    if (p.M == -1) UpdateReversedBCnt(copy, nullptr, nullptr);
    return copy;
  };
  if (full) return whole(p.q1x, p.q1y);
  double d1 = 0, d2 = 0, u1 = 0, u2 = 0, x = 0, y = 0;
  BCnt *c1 = nullptr, *c2 = nullptr;
  // Each pick is matched on its own against all the offsets, keeping the nearest contour and the
  // position on it, so the two may end on different contours.
  for (BCnt* c = offsets; c; c = c->next) {
    double d = 0, pos = 0;
    BCntElement* e = nullptr;
    NearestPointOnContour(p.q1x, p.q1y, c->first, &d, &x, &y, &pos, &e);
    if (!c1 || d < d1) c1 = c, d1 = d, u1 = pos;
    NearestPointOnContour(p.q2x, p.q2y, c->first, &d, &x, &y, &pos, &e);
    if (!c2 || d < d2) c2 = c, d2 = d, u2 = pos;
  }
  if (!c1) return nullptr;
  if (c1 != c2) return whole(p.q2x, p.q2y);
  int failed = 0;
  if (!c1->closed) {
    // An open contour cannot wrap. Going forward from 30 to a second pick at 10, the stretch runs
    // on to the end; going backward from 10 to one at 30, it runs back to 0.
    if (p.M == 1 && u2 < u1) u2 = kEnd;
    if (p.M == -1 && u1 <= u2) u2 = 0;
    failed = CutBCntBetween(c1, u1, u2, &chain);
  } else if ((p.M == 1 && u1 <= u2) || (p.M == -1 && u2 <= u1)) {
    failed = CutBCntBetween(c1, u1, u2, &chain);
  } else {
    // The stretch crosses the start of the closed contour and is cut in two pieces. On a length of
    // 100, going forward from 80 to 20 takes 80 to the end and then 0 to 20; going backward from
    // 20 to 80 takes 20 to 0 and then the end to 80.
    BCntElement* tail = nullptr;
    if (p.M == 1) {
      failed = CutBCntBetween(c1, u1, kEnd, &chain) || CutBCntBetween(c1, 0, u2, &tail);
    } else {
      failed = CutBCntBetween(c1, u1, 0, &chain) || CutBCntBetween(c1, kEnd, u2, &tail);
    }
    // The pieces are joined before the failure test, so that the one free below releases both.
    AppendElementChain(&chain, tail);
  }
  if (failed || !chain || AddBCnt(&chosen, 0, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return nullptr;
  }
  UpdateBCnt(chosen);
  return chosen;
}

// The cusp height of a shaped punch's hits around a whole contour.
constexpr double kAroundScallop = 0.1;

bool round_spacing_refused(double R, double h, double step, int fromScallop) {
  // The spacing follows from h when fromScallop is 1 and from step otherwise, and the message
  // shows that same value. The generators ask this before any pick, so a refusal returns without
  // EndPunchRun.
  if (NibbleSpacing(R, h, step, fromScallop) > 0) return false;
  if (fromScallop == 1)
    RefuseHitStep("высота гребешка %g должна быть больше 0 и не больше диаметра пуансона %g", h, 2 * R);
  else
    RefuseHitStep("шаг %g должен быть больше 0", step);
  return true;
}

// Rectangular nibbling advances by the punch's flat length less the
// overlap: none at an overlap of 1 or more.
bool overlap_refused(double f) {
  if (OverlapUsable(f)) return false;
  RefuseHitStep("перекрытие %g вне пределов от %g до %g", f, kMinOverlap, kMaxOverlap);
  return true;
}

void write_round_header(int number, double R, double step) {
  PunchDescription p{kPunchRound, number, 2 * R, 2 * R, 0, 0};
  WritePunchHeader(p, kToolpathKindNibbling, step, step);
}

// The sense of a closed contour: the sign of its area, each arc taken
// through its middle point (1 counter-clockwise, -1 clockwise).
int turning_sign(const BCnt* c) {
  // The sum is twice the area: the square from (0, 0) to (10, 10) run counter-clockwise gives 200.
  // No closing edge is added, so the last element has to repeat the first point; a zero sum counts
  // as counter-clockwise.
  double area = 0;
  for (const BCntElement* e = c->first; e && e->next; e = e->next) {
    const BCntElement* n = e->next;
    // With chords alone a circle of two half arcs would cancel to 0. Taking the arc middles, a
    // radius of 5 about the origin gives 50 for each half, 100 in all.
    double mx = (e->x + n->x) / 2, my = (e->y + n->y) / 2;
    if (n->arcDir) ArcMidpoint(e->x, e->y, n, &mx, &my);
    area += (e->x * my - mx * e->y) + (mx * n->y - n->x * my);
  }
  return area < 0 ? -1 : 1;
}

}  // namespace

int PunchRectAlongContour(const PunchDescription& punch, double stepLength, double f, double overrun, int both) {
  if (overlap_refused(f)) return 0;
  int alongX = 1, alongY = 1;
  // Without both, the longer side of the punch decides: 15 by 10 takes the edges parallel to X, 10
  // by 15 those parallel to Y, and a square takes both.
  if (!both) {
    if (punch.width < punch.height) alongX = 0;
    if (punch.width > punch.height) alongY = 0;
  }
  PartPick pick;
  if (!PickContourPart({0, false}, 0, &pick)) {
    EndPunchRun();
    return 0;
  }
  // A pick that carries a single element overrides the choice by size; the flat lengths below are
  // then the remaining limit.
  if (pick.element) alongX = alongY = 1;
  MergeElements(pick.part->first);
  UpdateBCntBox(pick.part);
  // In this function stepLength sets the density of the samples and nothing else; the nibbling
  // gets f instead. With a tolerance of 0.01 and a step of 10 the samples lie 0.1 apart, the
  // smaller of 0.1 and 1.
  SamplesScope samples(SpacePointsAlongContour(pick.part, std::min(10 * tol(), 0.1 * stepLength)));
  // Instead of turning the punch, the contour and its samples are turned back by the punch angle,
  // so that the edges the punch can work on become axis-parallel. The hits are turned forward
  // again before they are written.
  rotate(pick.part, -punch.angle);
  rotate(rect_nibbling_samples(), -punch.angle);
  const RectPunch rp{punch.width, punch.height, punch.corner};
  // Corner rounding can leave a side without a straight length to cut with; that direction is then
  // dropped, and with both gone the run ends before a file is opened.
  if (rp.flatW() < tol()) alongX = 0;
  if (rp.flatH() < tol()) alongY = 0;
  if (!alongX && !alongY) {
    EndPunchRun();
    return 0;
  }
  if (OpenPunchToolpath()) {
    PunchDescription head = punch;
    head.kind = kPunchRect;
    WritePunchHeader(head, kToolpathKindPunching, punch.corner, 0);
    hit_list().clear();
    NibbleRectAlongEdges(pick.part, rp, f, overrun, alongX, alongY);
    if (std::fabs(punch.angle) > kZero) RotateHits(hit_list(), punch.angle * kDegree);
    WriteHitList(hit_list(), pick.O);
  }
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

int PunchRectInsideContour(const PunchDescription& punch, double f, double overrun) {
  if (overlap_refused(f)) return 0;
  ObjectRef2D ref{};
  ListScope c;
  c.list = PickClosedContour(&ref);
  if (c.list) UpdateBCntClosedFlag(c.list);
  if (!c.list || !c.list->first || !c.list->closed) {
    EndPunchRun();
    return 0;
  }
  UpdateBCntBox(c.list);
  MergeElements(c.list->first);
  if (turning_sign(c.list) < 0) ReverseBCnt(c.list);
  if (CountElements(c.list->first) < 2) {
    EndPunchRun();
    return 0;
  }
  const RectPunch rp{punch.width, punch.height, punch.corner};
  SamplesScope samples(SpacePointsAlongContour(c.list, std::min(10 * tol(), 0.1 * std::min(rp.w, rp.h))));
  rotate(c.list, -punch.angle);
  rotate(rect_nibbling_samples(), -punch.angle);
  // Clearing needs straight lengths in both directions. The file is opened last in this condition,
  // so an unusable punch leaves none open.
  if (rp.flatW() < tol() || rp.flatH() < tol() || !OpenPunchToolpath()) {
    EndPunchRun();
    return 0;
  }
  WritePunchHeader(punch, kToolpathKindPunching, punch.corner, 0);
  const double rowStep = rp.h * (1 - f);
  BCnt* rows = nullptr;
  // Hatching works on a copy because the contour itself is still needed for the pass along the
  // edges.
  CloneBCntList(c.list, &rows);
  hit_list().clear();
  {
    EngineToleranceScope scope(0.00001, 0.00006);
    BCntElement* spans = nullptr;
    UpdateBCntListBoxes(rows);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    BCntListExtents(rows, &xmin, &xmax, &ymin, &ymax);
    // The hatch starts one row step above the lowest point: a height of 10 with an overlap of 0.1
    // makes the step 9, so with ymin at 0 it starts at 9. If hatching fails, the rows are left out
    // and the edges are still nibbled.
    if (rows && HatchBCnts(&rows, xmin, ymin + rowStep, 0, rowStep, &spans, tol()) == kHatchDone)
      PlaceClearingRows(spans, rp, f);
    FreeBCntElements(&spans);
    FreeBCntList(&rows);
  }
  // The hit list is not cleared in between, so the rows and the edge hits go out together.
  NibbleRectAlongEdges(c.list, rp, f, overrun, 1, 1);
  if (std::fabs(punch.angle) > kZero) RotateHits(hit_list(), punch.angle * kDegree);
  WriteHitList(hit_list(), 1);
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

int PunchRoundAlongOffset(int number, double D, double h, double roundStep, int fromScallop) {
  const double R = D / 2;
  if (round_spacing_refused(R, h, roundStep, fromScallop)) return 0;
  PartPick pick;
  if (!PickContourPart({1, false}, R, &pick)) {
    EndPunchRun();
    return 0;
  }
  const bool full = std::hypot(pick.p1x - pick.p2x, pick.p1y - pick.p2y) < tol() && pick.closed;
  FreeBCntBuilder();
  ListScope whole, offsets, part;
  if (!BuildBCntBetweenPoints(pick.copy, pick.copy->start, pick.copy->end, 1, pick.s == 1 ? 1 : 0)) {
    EndPunchRun();
    return 0;
  }
  whole.list = TakeBCntBuilderList();
  if (offset_by_radius(&whole.list, R, &offsets.list) != 0) {
    EndPunchRun();
    return 0;
  }
  MergeElements(offsets.list->first);
  if (pick.s == 1) pick.M = -pick.M;
  part.list = offset_stretch(offsets.list, pick, full);
  if (part.list && OpenPunchToolpath()) {
    write_round_header(number, R, roundStep);
    const bool loop = full || CountElements(part.list->first) == 0;
    PunchAlongNearestContour(part.list, nullptr, pick.q1x, pick.q1y, loop ? pick.q1x : pick.q2x,
                             loop ? pick.q1y : pick.q2y, R, h, roundStep, fromScallop, pick.s);
    ConfirmPunchToolpath();
  }
  EndPunchRun();
  return part.list ? 1 : 0;
}

int PunchRoundOnContour(int number, double D, double h, double roundStep, int fromScallop) {
  const double R = D / 2;
  if (round_spacing_refused(R, h, roundStep, fromScallop)) return 0;
  PartPick pick;
  if (!PickContourPart({1, true}, R, &pick)) {
    EndPunchRun();
    return 0;
  }
  if (OpenPunchToolpath()) {
    write_round_header(number, R, roundStep);
    PunchAlongNearestContour(pick.part, nullptr, pick.p1x, pick.p1y, pick.p2x, pick.p2y, R, h, roundStep,
                             fromScallop, -1);
    ConfirmPunchToolpath();
  }
  EndPunchRun();
  return 1;
}

namespace {

// One rectangular pass of the combined nibbling into the open file.
void combined_pass(const BCnt* part, const PunchDescription& p, double f, double overrun, int alongX, int alongY,
                   int order) {
  const RectPunch rp{p.width, p.height, p.corner};
  hit_list().clear();
  NibbleRectAlongEdges(part, rp, f, overrun, alongX, alongY);
  WritePunchHeader(p, kToolpathKindPunching, p.corner, 0);
  WriteHitList(hit_list(), order);
}

// Before a further section: a new file when each goes into its own (the
// last one confirmed, or removed when it got no point), else record 999.
bool next_section(bool separate) {
  if (!separate) return WriteToolpathEnd() == 0;
  const bool any = PunchPointWritten() != 0;
  if (any) ConfirmPunchToolpath();
  else {
    // Windows does not ordinarily delete a file that is still open, so closing comes first.
    CloseTextToolpath();
    std::remove(kWorkToolpath);
  }
  return OpenPunchToolpath();
}

// The chain the user picks for a run around it, alone in its list with its
// box updated, and the side asked for in *side (-1 or 1); null when the pick
// or the side question is cancelled.
BCnt* PickSidedContour(int* side) {
  ObjectRef2D ref{};
  if (PickObject2D(0, 16, &ref) < 1) return nullptr;
  *side = AskPunchSide(static_cast<const Contour2D*>(ref.object), ref.x, ref.y);
  if (*side == 0) return nullptr;
  BCnt* list = BuildPickedBCnt(ref);
  if (list && list->first) {
    FreeBCntList(&list->next);
    UpdateBCntBox(list);
  }
  return list;
}

}  // namespace

int PunchCombined(const PunchSet& set, double h, double f, double overrun, int fromScallop, double roundStep,
                  int separateFiles) {
  if (round_spacing_refused(set.R, h, roundStep, fromScallop) || overlap_refused(f)) return 0;
  PartPick pick;
  if (!PickContourPart({5, false}, set.R, &pick)) {
    EndPunchRun();
    return 0;
  }
  UpdateBCntBox(pick.part);
  MergeElements(pick.part->first);
  SamplesScope samples(SpacePointsAlongContour(pick.part, 0.3));
  if (CountElements(pick.part->first) < 2 || !OpenPunchToolpath()) {
    EndPunchRun();
    return 0;
  }
  const bool same = std::fabs(set.w1 - set.w2) < kZero && std::fabs(set.h1 - set.h2) < kZero;
  bool any = false;
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2 && same) break;
    const PunchDescription p = pass == 1 ? rect_punch(set.n1, set.w1, set.h1, set.d1)
                                         : rect_punch(set.n2, set.w2, set.h2, set.d2);
    const RectPunch rp{p.width, p.height, p.corner};
    // A 15 by 10 punch takes the edges along X and a 10 by 15 one those along Y; a square takes
    // both, even in a set of two different punches.
    int alongX = p.height <= p.width, alongY = p.width <= p.height;
    if (same) alongX = alongY = 1;
    // A pass is left out when a direction it should work in has no straight length; it then opens
    // no section either.
    if ((alongX && rp.flatW() < tol()) || (alongY && rp.flatH() < tol())) continue;
    if (any && !next_section(separateFiles != 0)) return EndPunchRun(), 0;
    combined_pass(pick.part, p, f, overrun, alongX, alongY, pick.O);
    any = true;
  }
  // If the rectangular passes were left out, the file opened above has no section yet and takes
  // the round one as its first.
  if (any && !next_section(separateFiles != 0)) return EndPunchRun(), 0;
  write_round_header(set.nR, set.R, roundStep);
  ListScope offsets, part;
  CloneBCntList(pick.part, &part.list);
  const int r = offset_by_radius(&part.list, set.R, &offsets.list);
  // The round header is already written, so the work file is thrown away with whatever sections it
  // holds instead of being confirmed.
  if (r != 0) {
    CloseTextToolpath();
    std::remove(kWorkToolpath);
    EndPunchRun();
    return 0;
  }
  FilterBCntList(&offsets.list, tol(), tol(), tol(), tol());
  if (offsets.list) MergeElements(offsets.list->first);
  for (BCnt* c = offsets.list; c; c = c->next) {
    if (pick.D == -1) UpdateReversedBCnt(c, nullptr, nullptr);
    // Each offset is unhooked from its neighbours for the call, so that the nearest contour can
    // only be this one. The link is put back for the loop and for the final free.
    BCnt* keep = c->next;
    c->next = nullptr;
    PunchAlongNearestContour(c, rect_nibbling_samples(), pick.p1x, pick.p1y, pick.p2x, pick.p2y, set.R, h,
                             roundStep, fromScallop, pick.s);
    c->next = keep;
  }
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

int PunchRectAroundContour(const PunchDescription& punch, double f, int both) {
  if (overlap_refused(f)) return 0;
  int alongX = 1, alongY = 1;
  if (!both) {
    if (punch.width < punch.height) alongX = 0;
    if (punch.width > punch.height) alongY = 0;
  }
  ListScope contour, outline, path;
  int s = 0;
  contour.list = PickSidedContour(&s);
  if (!contour.list || !contour.list->first) return EndPunchRun(), 0;
  if (s == -1) ReverseBCnt(contour.list);
  // The code depends on the sense after the turn: a counter-clockwise contour gives 2, and the
  // same contour picked with side -1 now runs clockwise and gives 1.
  const int sideCode = turning_sign(contour.list) < 0 ? 1 : 2;
  MergeElements(contour.list->first);
  if (CountElements(contour.list->first) < 2) return EndPunchRun(), 0;
  outline.list = BuildRectangleBCnt(0, 0, punch.width, punch.height, 0);
  if (!outline.list) return EndPunchRun(), 0;
  DrawBCntList2D(kMark, contour.list);
  SamplesScope samples(SpacePointsAlongContour(contour.list, 1.0));
  if (QuasiEquidistant(contour.list, outline.list, 0, 0, sideCode, &path.list) != 0 || !path.list)
    return EndPunchRun(), 0;
  DrawBCntList2D(kMark, path.list);
  if (!OpenPunchToolpath()) return EndPunchRun(), 0;
  WritePunchToolpathStart(punch.number, punch.kind, punch.width, punch.height, 0, 0);
  const RectPunch rp{punch.width, punch.height, punch.corner};
  for (const BCnt* c = path.list; c; c = c->next) {
    if (!c->first) continue;
    for (const BCntElement* e = c->first->next; e; e = e->next) {
      // Hits are placed on straight axis-parallel stretches; arcs are passed over here, and
      // slanted lines match neither test below.
      if (e->kind == 2 || e->arcDir) continue;
      const double dx = e->x - e->prev->x, dy = e->y - e->prev->y;
      // A stretch of 100 with a width of 15 and an overlap of 0.1 gives 100 / 13.5 = 7.4, so 8
      // hits are asked for.
      if (alongX && std::fabs(dx) > kZero && std::fabs(dy) < kZero)
        WriteRectHitsAlongLine(e->x, e->y, e->prev->x, e->prev->y,
                               HitCount(std::floor(std::fabs(dx) / rp.w / (1 - f)) + 1), rp);
      else if (alongY && std::fabs(dy) > kZero && std::fabs(dx) < kZero)
        WriteRectHitsAlongLine(e->x, e->y, e->prev->x, e->prev->y,
                               HitCount(std::floor(std::fabs(dy) / rp.h / (1 - f)) + 1), rp);
    }
  }
  ConfirmPunchToolpath();
  EndPunchRun();
  return 1;
}

int PunchAroundContour(const PunchDescription& punch, double stepLength) {
  // Without a spacing every line would get three hits whatever its length.
  if (AroundContourSpacing(stepLength, kAroundScallop, punch.kind == kPunchShaped ? 1 : 0) <= 0) {
    RefuseHitStep("шаг %g вдоль контура не даёт расстояния между ударами", stepLength);
    return 0;
  }
  ListScope contour, outline, path;
  int s = 0;
  contour.list = PickSidedContour(&s);
  if (!contour.list || !contour.list->first) return EndPunchRun(), 0;
  UpdateBCntClosedFlag(contour.list);
  // For an open contour the side alone picks the code. A closed one is turned for side -1 and then
  // judged by its sense.
  int sideCode = s == -1 ? 1 : 2;
  if (contour.list->closed) {
    if (s == -1) ReverseBCnt(contour.list);
    sideCode = turning_sign(contour.list) < 0 ? 1 : 2;
  }
  MergeElements(contour.list->first);
  if (CountElements(contour.list->first) < 2) return EndPunchRun(), 0;
  if (punch.kind == kPunchRect) {
    outline.list = BuildRectangleBCnt(0, 0, punch.width, punch.height, punch.corner);
    rotate(outline.list, punch.angle);
  } else if (punch.shape) {
    // The shape belongs to the caller, so its first contour is copied. The shift brings the
    // reference point to the origin: with a reference at (20, 5), the point (25, 5) moves to (5,
    // 0).
    CloneBCntList(punch.shape, &outline.list);
    if (outline.list) FreeBCntList(&outline.list->next);
    TranslateBCntListXY(outline.list, -punch.refX, -punch.refY);
  }
  if (!outline.list) return EndPunchRun(), 0;
  DrawBCntList2D(kMark, contour.list);
  if (QuasiEquidistant(contour.list, outline.list, 0, 0, sideCode, &path.list) != 0 || !path.list)
    return EndPunchRun(), 0;
  DrawBCntList2D(kMark, path.list);
  if (OpenPunchToolpath()) {
    const PunchDescription head = punch;
    WritePunchHeader(head, kToolpathKindPunching, punch.corner, 0);
    PunchShapeAlongContour(path.list, contour.list->first->x, contour.list->first->y, stepLength, kAroundScallop,
                           punch.kind == kPunchShaped ? 1 : 0);
    ConfirmPunchToolpath();
  }
  EndPunchRun();
  return 1;
}

}  // namespace zor2d
