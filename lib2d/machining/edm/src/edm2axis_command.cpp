// Two-axis wire EDM from the drawing: around a closed contour (mode 0) or
// along a stretch of a contour or element between an entry and an exit
// point (mode 1), pass after pass, one toolpath a cycle until the dialog or
// a pick is cancelled.
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/messages.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "contour_utility_run.h"
#include "edm_picks.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/edm_commands.h"
#include "lib2d/machining/edm_passes.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "base/entry_table.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr int kPromptStart = 42, kPromptContourStart = 43, kPromptExit = 44, kPromptObject = 480,
              kPromptBlank = 479, kPromptMarkers = 486, kPromptSecondPoint = 583, kPromptEntryOnContour = 575;
constexpr int kKindsCut = 30, kKindContours = 16, kKindPoints = 1;
constexpr int kDirectionQuestion = 77;
constexpr int kMsgWire = 404, kMsgLead = 405, kMsgLeadLength = 406, kMsgNotClosed = 820, kMsgReplaced = 271,
              kMsgBad = 815, kMsgOffset = 811, kMsgCross = 807, kMsgMemory = 201;

// What one cycle builds; freed with it.
struct Cycle {
  EdmStrategy2D v;
  BCnt* contour = nullptr;
  BCnt* blank = nullptr;
  BCnt* path = nullptr;
  std::vector<EdmStopPoint> stops;
  // S and E go to the generator as p1 and p2. H is where the contour is to begin; while useH is
  // false, S serves for that instead.
  double S[2] = {0, 0}, E[2] = {0, 0}, H[2] = {0, 0};
  bool useH = false;
  int side = 1;       // mode 1: the accepted side of the stretch
  int direction = 1;  // mode 1: +1 toward the object's last point
  double second[2] = {0, 0};
  bool hasSecond = false;
  // Frees the lists on every way out, so a step can return early without cleaning up. Whatever a
  // step builds for later steps therefore has to be stored in these members.
  ~Cycle() {
    FreeBCntList(&contour);
    FreeBCntList(&blank);
    FreeBCntList(&path);
  }
};

// How a step of the cycle ends: go on, end the command, or start the next
// cycle after the error shown (0 none).
struct Step {
  enum Kind { Go, End, Again } kind = Go;
  int error = 0;
};
Step go() { return {}; }
Step end_command() { return {Step::End, 0}; }
Step again(int error) { return {Step::Again, error}; }

double tolerance() { return get_Zor_epsilon_2d(); }

// The contour's point nearest to p into q; its position, or -1 for none.
double nearest(const BCnt* c, const double p[2], double q[2]) {
  double d = 0, pos = 0;
  BCntElement* e = nullptr;
  NearestPointOnContour(p[0], p[1], c->first, &d, &q[0], &q[1], &pos, &e);
  return pos;
}

double distance_to(const BCnt* c, const double p[2]) {
  double d = 0, x = 0, y = 0, pos = 0;
  BCntElement* e = nullptr;
  NearestPointOnContour(p[0], p[1], c->first, &d, &x, &y, &pos, &e);
  return d;
}

// Judges the drawn object by its own end points, within the 2D tolerance. An object that lacks one
// of them counts as open.
bool object_closed(const ObjectRef2D& ref) {
  const DetailPoint* a = nullptr;
  const DetailPoint* b = nullptr;
  if (ref.kind == kKindContour) {
    a = static_cast<Contour2D*>(ref.object)->start, b = static_cast<Contour2D*>(ref.object)->end;
  } else {
    a = static_cast<Element2D*>(ref.object)->start, b = static_cast<Element2D*>(ref.object)->end;
  }
  return a && b && point_distance(a, b) <= tolerance();
}

Step picks_mode0(Cycle& c, const ObjectRef2D& ref) {
  if (!object_closed(ref)) return again(kMsgNotClosed);
  if (!PickShownPoint(kPromptStart, c.S)) return end_command();
  // Without `pick` no contour start is asked for; useH stays false and cycle_after_dialog restarts
  // the contour at the point nearest to S.
  if (c.v.pick) {
    if (!PickShownPoint(kPromptContourStart, c.H)) return end_command();
    c.useH = true;
  }
  return go();
}

// The entry, the contour start, the direction and the exit of a stretch.
Step picks_mode1(Cycle& c, ObjectRef2D& ref) {
  if (!ChooseSide2D(&ref, &c.side)) return end_command();
  if (!PickShownPoint(kPromptContourStart, c.S)) return end_command();
  double h[2] = {c.S[0], c.S[1]};
  if (c.v.pick && !PickShownPoint(kPromptEntryOnContour, h)) return end_command();
  // Moves the entry onto the contour, since the end tests below and the reversal test in
  // cut_stretch compare H with points of the chain.
  nearest(c.contour, h, c.H);
  c.useH = true;
  AddTempPoint2D(c.H[0], c.H[1]);
  const BCntElement* first = c.contour->first;
  const BCntElement* last = LastElement(c.contour->first);
  const bool open = std::hypot(first->x - last->x, first->y - last->y) > kTiny;
  // At an end of an open contour only one direction leads into it, so the question is skipped: +1
  // from the first point, -1 from the last.
  if (open && std::hypot(c.H[0] - first->x, c.H[1] - first->y) <= tolerance()) {
    c.direction = 1;
  } else if (open && std::hypot(c.H[0] - last->x, c.H[1] - last->y) <= tolerance()) {
    c.direction = -1;
  } else {
    ObjectRef2D at = ref;
    at.x = c.H[0], at.y = c.H[1];
    int sign = 1;
    if (AskDirectionAt2D(&at, kDirectionQuestion, false, &sign) != 1) return end_command();
    // The arrow accepted as first drawn (sign -1) runs along the object.
    c.direction = -sign;
  }
  if (c.v.pick) {
    if (!PickShownPoint(kPromptSecondPoint, c.second)) return end_command();
    c.hasSecond = true;
  }
  if (pick_point(kPromptExit, &c.E[0], &c.E[1]) < 1) return end_command();
  AddTempPoint2D(c.E[0], c.E[1]);
  // An odd num_eq means an even number of passes, which run there and back on a stretch: num_eq 1
  // gives two passes, and the wire ends where it was threaded.
  if (c.v.num_eq % 2 != 0) c.E[0] = c.S[0], c.E[1] = c.S[1];
  return go();
}

// Mode 1: the stretch between the contour start and the second point (or
// the exit) in the chosen direction replaces the contour.
Step cut_stretch(Cycle& c) {
  const double length = c.contour->first ? LastElement(c.contour->first)->cumLength : 0;
  double p1 = 0;
  // A closed contour was already restarted at H by cycle_after_dialog, so the entry is position 0,
  // or equally the full length when travelling backwards. With length 100 and p2 at 30, direction
  // +1 keeps 0 to 30 and direction -1 keeps 30 to 100.
  if (c.contour->closed) {
    p1 = c.direction < 0 ? length : 0;
  } else {
    p1 = nearest(c.contour, c.H, c.H);
  }
  double q[2];
  const double p2 = nearest(c.contour, c.hasSecond ? c.second : c.E, q);
  AddTempPoint2D(q[0], q[1]);
  if (std::fabs(p2 - p1) < tolerance()) return again(0);
  double from = 0, to = 0;
  // A second point that lies behind the entry, seen in the chosen direction, is not used as a
  // limit; the stretch then runs to the end of the contour. On an open contour of length 100 with
  // p1 at 40 and direction +1, p2 at 70 keeps 40 to 70, while p2 at 20 keeps 40 to 100.
  if (c.direction > 0) from = p1, to = p2 >= p1 ? p2 : length;
  else from = p2 >= p1 ? 0 : p2, to = p1;
  BCntElement* piece = nullptr;
  if (CutBCntBetween(c.contour, from, to, &piece) != 0 || !piece) return again(kMsgBad);
  // The old chain is given up only after the cut has succeeded; from here on the contour owns the
  // piece.
  FreeBCntElements(&c.contour->first);
  c.contour->first = piece;
  c.contour->last = LastElement(piece);
  if (UpdateBCnt(c.contour) != 0 || c.contour->closed) return again(kMsgBad);
  double a = 0, f = 0;
  GetEngineTolerances(&a, &f);
  // For direction -1 the entry is the upper limit `to`, so the piece begins at the wrong end and
  // is turned to start at H.
  if (std::hypot(piece->x - c.H[0], piece->y - c.H[1]) > a) {
    ReverseElements(&c.contour->first);
    if (UpdateBCnt(c.contour) != 0) return again(kMsgBad);
  }
  return go();
}

Step pick_blank(Cycle& c) {
  ObjectRef2D ref{};
  const int r = PickObject2D(kPromptBlank, kKindContours, &ref);
  if (r < 0) return end_command();
  // An answer of 0 means that no blank is wanted and the cycle goes on; a negative one ends the
  // command.
  if (r == 0) return go();
  if (ref.kind != kKindContour) return end_command();
  c.blank = BuildPickedBCnt(ref);
  if (!c.blank || UpdateBCnt(c.blank) != 0 || !c.blank->closed) return again(kMsgBad);
  return go();
}

Step pick_markers(Cycle& c) {
  ObjectList2D* picked = nullptr;
  SetReverseSelection2D(0);
  const int r = SelectObjects2D(kPromptMarkers, kKindPoints, &picked);
  SetReverseSelection2D(0);
  // A cancelled selection drops this cycle without a message and leads to the next one, unlike the
  // other picks, which end the command.
  if (r < 0) {
    FreeSelection2D(&picked);
    return again(0);
  }
  for (const ObjectList2D* n = picked; n; n = n->next) {
    if (!n->ref || n->ref->kind != kKindElement) continue;
    const auto* e = static_cast<const Element2D*>(n->ref->object);
    if (e->type == kElemMarker && e->start) c.stops.push_back({e->start->x, e->start->y});
  }
  FreeSelection2D(&picked);
  return go();
}

// The contour turned so that it runs positively around a start point
// inside it and negatively around one outside; the pass direction sign.
int orient(Cycle& c, int* reverseFlag) {
  *reverseFlag = c.v.clock == 0 ? 1 : 0;
  if (c.contour->closed) {
    const int in = PointInContour(c.S[0], c.S[1], c.contour->first);
    const int o = ContourOrientation(c.contour->first);
    if ((in == 0 && o > 0) || (in != 0 && o < 0)) {
      ReverseElements(&c.contour->first);
      UpdateBCnt(c.contour);
    }
    // The sign is chosen so that alternating passes finish with +1: num_eq 1 gives -1, +1 and
    // num_eq 2 gives +1, -1, +1. Without alternation it is 0.
    return c.v.change ? (c.v.num_eq % 2 != 0 ? -1 : 1) : 0;
  }
  // The passes of an open stretch go back and forth whatever the dialog said. Only the cycle's own
  // copy of the values is changed.
  c.v.change = 1;
  // A start point on the contour's line gives side 0, and then the side accepted in picks_mode1
  // decides. Turning the chain also sets the reverse flag, so the passes run against the turned
  // chain, which is the direction it had before.
  const int s = PointSideOfContour(c.S[0], c.S[1], c.contour->first);
  if (s == -1 || (s == 0 && c.side < 1)) {
    ReverseElements(&c.contour->first);
    UpdateBCnt(c.contour);
    *reverseFlag = 1;
  }
  return 1;
}

int generator_message(int code) {
  switch (code) {
    case 1: return kMsgMemory;
    case 2: return kMsgBad;
    case 3: return kMsgOffset;
    case 4: return kMsgCross;
  }
  return 0;
}

// Generates and writes the path; the message of the outcome.
Step generate(Cycle& c, int leadKind, int replaced) {
  int reverseFlag = 0;
  EdmRequest req;
  // Has to come before the request is filled: orient() may set c.v.change, which is copied below,
  // and it yields reverseFlag.
  req.direction = orient(c, &reverseFlag);
  if (c.blank) OrientBlankAround(c.S, c.blank);
  const double T = tolerance();
  req.wireRadius = c.v.ediam * 0.5;
  req.e1 = c.v.e1, req.numEq = c.v.num_eq, req.en = c.v.en, req.change = c.v.change;
  req.reverse = reverseFlag, req.mode = leadKind;
  // A bridge no longer than the tolerance counts as none. Otherwise the wire diameter is added: 2
  // with a wire of 0.25 gives 2.25.
  req.bridge = c.v.not_dw > T ? c.v.not_dw + c.v.ediam : 0.0;
  req.R = c.v.r, req.alphaIn = req.alphaOut = c.v.alfa, req.LR = c.v.lr;
  req.p1[0] = c.S[0], req.p1[1] = c.S[1], req.p2[0] = c.E[0], req.p2[1] = c.E[1];
  req.endMode = Edm2AxisPointRule(c.v);
  req.angleA = OffsetCornerAngles().rolling, req.angleB = OffsetCornerAngles().cutting;
  // Edm2AxisPath relies on its caller for these: a 2D tolerance of 0.01 gives an accuracy of
  // 0.00001 and a far tolerance of 0.001.
  EngineToleranceScope scope(0.001 * T, 0.1 * T);
  EdmContext ctx;
  // The generator only ever raises this flag, so a lead replaced before the call and a fallback
  // inside it end in the same single message.
  int warning = replaced;
  const int r = Edm2AxisPath(ctx, c.contour, c.blank, c.stops.empty() ? nullptr : c.stops.data(),
                             static_cast<int>(c.stops.size()), req, &c.path, &warning);
  if (r != 0) return again(generator_message(r));
  if (WriteEdmPathFile(ctx, c.path, c.v.ediam, 0.0, 10 * c.v.ediam) != 0) return again(0);
  if (warning) error_message2d(kMsgReplaced);
  ConfirmSaveToolpath();
  // Success also answers Again, with no error, which is what makes run_cycle ask for another
  // cycle.
  return again(0);
}

// Everything of one cycle after the dialog.
Step cycle_after_dialog(Cycle& c) {
  set_detail_changed(1);
  ClearDetailEntityIds();
  ObjectRef2D ref{};
  if (PickObject2D(kPromptObject, kKindsCut, &ref) < 1) return end_command();
  c.contour = BuildPickedBCnt(ref);
  if (!c.contour || UpdateBCnt(c.contour) != 0) return again(kMsgBad);
  Step s = c.v.mode == 0 ? picks_mode0(c, ref) : picks_mode1(c, ref);
  if (s.kind != Step::Go) return s;
  if (c.contour->closed) {
    // Positions along the contour count from its first element, so the restart must precede
    // cut_stretch, which takes the entry of a closed contour as 0.
    const double* at = c.useH ? c.H : c.S;
    double q[2];
    nearest(c.contour, at, q);
    if (RestartAtNearestPoint(q[0], q[1], &c.contour->first) != 0 || UpdateBCnt(c.contour) != 0)
      return again(kMsgBad);
    if (c.v.mode == 0) c.H[0] = q[0], c.H[1] = q[1];
  }
  if (c.v.mode == 1 && (s = cut_stretch(c)).kind != Step::Go) return s;
  if (c.v.mode == 0) c.E[0] = c.S[0], c.E[1] = c.S[1];
  if (c.contour->closed || c.v.num_eq % 2 != 0) c.E[0] = c.S[0], c.E[1] = c.S[1];
  if (c.v.zag && (s = pick_blank(c)).kind != Step::Go) return s;
  int leadKind = c.v.rbp, replaced = 0;
  // The other lead shapes are not used within a wire diameter of the contour: with a wire of 0.25
  // and S only 0.2 away, mode 4 takes over and the user is told. The test needs the final E, so it
  // stands after the assignments above.
  if (leadKind < 4 && (distance_to(c.contour, c.S) < c.v.ediam || distance_to(c.contour, c.E) < c.v.ediam))
    leadKind = 4, replaced = 1;
  if (c.v.sp && (s = pick_markers(c)).kind != Step::Go) return s;
  return generate(c, leadKind, replaced);
}

// One cycle; false when the command ends.
bool run_cycle() {
  if (InitPathName2D(CurrentToolpathFile()) < 0) return false;
  BeginToolpathRun2D();
  // Declared outside the block so that the outcome outlives the Cycle, whose lists are freed at
  // its end.
  Step s;
  {
    Cycle c;
    c.v = edm2d_strategy();
    if (!RunErroz2dDialog(c.v)) return false;
    // Unusable values show their message and return true, so the loop brings the dialog up again.
    if (const int m = Edm2AxisValueCheck(c.v, tolerance())) {
      error_message2d(m);
      return true;
    }
    s = cycle_after_dialog(c);
  }
  // A failed cycle leaves no half-written work file behind.
  std::error_code ec;
  // Also reached after a successful cycle, once ConfirmSaveToolpath has returned. The error_code
  // form keeps a file system error from throwing.
  std::filesystem::remove(kWorkToolpath, ec);
  if (s.error) error_message2d(s.error);
  return s.kind != Step::End;
}

}  // namespace

bool PickShownPoint(int prompt, double p[2], int* status) {
  const int r = pick_point(prompt, &p[0], &p[1]);
  // Stored before the test, so that a caller can tell a negative answer from 0 although both
  // return false.
  if (status) *status = r;
  if (r < 1) return false;
  AddTempPoint2D(p[0], p[1]);
  return true;
}

void OrientBlankAround(const double start[2], BCnt* blank) {
  const int in = PointInContour(start[0], start[1], blank->first);
  const int o = ContourOrientation(blank->first);
  // Same rule as for the part contour: positive around a start point inside, negative around one
  // outside. The id records which case it was for the path generators.
  if ((in != 0 && o < 0) || (in == 0 && o > 0)) {
    ReverseElements(&blank->first);
    UpdateBCnt(blank);
  }
  blank->id = in != 0 ? 1 : 0;
}

int Edm2AxisPointRule(const EdmStrategy2D& s) {
  // Only an odd number of passes gets the automatic end point: with it on, num_eq 2 gives 2, while
  // num_eq 1 falls through to `end_point`.
  if (s.auto_point && s.num_eq % 2 == 0) return 2;
  return s.end_point ? 1 : 0;
}

int Edm2AxisValueCheck(const EdmStrategy2D& s, double tol) {
  if (s.ediam < tol) return kMsgWire;
  const bool arcLead = s.rbp == 0 || s.rbp == 2 || s.rbp == 3;
  if (arcLead && s.r < s.ediam) return kMsgLead;
  // Compares the length of the lead arc with a tenth of the wire: r 2 and alfa 90 give about 3.14
  // against 0.025 for a wire of 0.25. Modes 2 and 3 are refused only if some pass has a free exit;
  // rule 2, or rule 1 with a single pass, leaves none.
  if (std::fabs(3.14159265358979323846 * s.alfa * s.r / 180.0) < 0.1 * s.ediam) {
    const int rule = Edm2AxisPointRule(s);
    if (s.rbp == 0) return kMsgLead;
    if ((s.rbp == 2 || s.rbp == 3) && (rule == 0 || (rule == 1 && s.num_eq != 0))) return kMsgLead;
  }
  if (s.lr < 0.1 * s.ediam && s.rbp != 4) return kMsgLeadLength;
  return 0;
}

int Edm2AxisCommand(int) {
  while (run_cycle()) {
  }
  return 0;
}

void Zor2DRegisterEdmCommands() {
  ZorRegisterEntry("Edm2AxisCommand", reinterpret_cast<void*>(&Edm2AxisCommand));
  ZorRegisterEntry("Edm4AxisCommand", reinterpret_cast<void*>(&Edm4AxisCommand));
}

}  // namespace zor2d
