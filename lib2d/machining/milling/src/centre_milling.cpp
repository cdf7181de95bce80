// Contour milling on the contour line: the dialogue, the contour copy
// split at the start and the end, and the toolpath header.
#include "lib2d/machining/centre_milling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/copy2d.h"
#include "lib2d/detail.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/machining/contour_path_writer.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/milling_tool.h"
#include "lib2d/machining/operation_instances.h"
#include "lib2d/machining/strategy_pages.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {

int WriteCentreContourPasses(const DetailPoint* start, const Element2D* leadIn, const Contour2D* leadInContour,
                             const Contour2D* copy, const DetailPoint* end, const Element2D* leadOut,
                             const Contour2D* leadOutContour, double directionX, double directionY,
                             const Element2D* compensationOn, const Element2D* compensationOff, int entryType,
                             double workX, double workY, int side) {
  ContourPathRequest r;
  r.entry = {start, leadIn, leadInContour};
  r.contour = copy;
  r.exit = {end, leadOut, leadOutContour};
  r.pickX = directionX, r.pickY = directionY;
  r.compensationOn = compensationOn;
  r.compensationOff = compensationOff;
  r.approachForm = entryType == 1 ? 1 : 0;
  r.descentX = workX, r.descentY = workY;
  r.compensationKind = side;
  return WriteContourPath2D(r);
}

int CentreCheckCorrection(int approach, int retreat, int checkCor) { return approach && retreat ? checkCor : 0; }

namespace {

constexpr int kPromptWork = 42, kPromptContour = 45, kPromptLeadIn = 46, kPromptLeadOut = 47, kPromptCompOn = 48,
              kPromptCompOff = 49, kPromptStart = 53, kPromptEnd = 57;
constexpr int kLeadKinds = 22, kContourKinds = 30, kCompKinds = 6;
constexpr int kQuestionDirection = 77, kQuestionLeft = 468, kQuestionRight = 469, kQuestionNone = 570;
constexpr int kNotTouching = 807, kCopyFailed = 815;
constexpr int kMark = 14;

// A picked end of the milling: a point, or a lead element or contour.
struct End {
  double x = 0, y = 0;
  bool point = false;
  Element2D* element = nullptr;
  Contour2D* contour = nullptr;
  const DetailPoint* record = nullptr;
};

struct Run {
  CentreContourStrategy s;
  double wx = 0, wy = 0;
  End start, end;
  Contour2D* picked = nullptr;
  Contour2D* wrapper = nullptr;  // a single element's temporary contour
  Contour2D* copy = nullptr;
  double dirX = 0, dirY = 0;
  double runX = 0, runY = 0;  // the accepted direction of travel at the start
  int sign = 1;               // its sign: -1 along the leaving member
  int side = -1;
  Element2D* compOn = nullptr;
  Element2D* compOff = nullptr;
  ~Run() {
    if (copy) delete_contour(copy);
    if (wrapper) dissolve_contour(wrapper);
  }
};

// A point picked and confirmed (zero asks again); false when ended.
bool confirmed_point(int prompt, double* x, double* y) {
  for (;;) {
    message2d(kPromptStart);
    if (pick_point(prompt, x, y) < 1) return false;
    const int a = select_point(*x, *y);
    if (a < 0) return false;
    if (a > 0) {
      AddTempPoint2D(*x, *y);
      return true;
    }
  }
}

// A lead object (1), a point instead (0) or the end of the command (-1).
int pick_end(bool lead, int leadPrompt, int pointPrompt, End* e) {
  if (lead) {
    ObjectRef2D ref{};
    const int r = PickObject2D(leadPrompt, kLeadKinds, &ref);
    if (r < 0) return -1;
    if (r > 0) {
      if (ref.kind == kKindContour) e->contour = static_cast<Contour2D*>(ref.object);
      else e->element = static_cast<Element2D*>(ref.object);
      return 1;
    }
  }
  if (!confirmed_point(pointPrompt, &e->x, &e->y)) return -1;
  e->point = true;
  return 0;
}

// The nearest member of the contour to (x, y) and the distance to it.
Element2D* nearest_member(const Contour2D* c, double x, double y, double* d, double* nx, double* ny) {
  set_locator2d(x, y);
  set_norma(1e30);
  Element2D* m = pick_contour_member(c);
  double t = 0;
  get_nearest_point(nx, ny, &t);
  *d = pick_state2d().nearest;
  return m;
}

// The touching point of a lead object on the contour; false (807) when
// neither of its ends touches it.
bool touch_lead(const Contour2D* c, End* e) {
  const DetailPoint* a = e->contour ? e->contour->start : e->element->start;
  const DetailPoint* b = e->contour ? e->contour->end : e->element->end;
  double da = 0, db = 0, ax = 0, ay = 0, bx = 0, by = 0;
  nearest_member(c, a->x, a->y, &da, &ax, &ay);
  nearest_member(c, b->x, b->y, &db, &bx, &by);
  const double tol = get_Zor_epsilon_2d();
  if (std::min(da, db) > tol) {
    error_message2d(kNotTouching);
    return false;
  }
  e->x = db < da ? bx : ax;
  e->y = db < da ? by : ay;
  AddTempPoint2D(e->x, e->y);
  return true;
}

// The member of a lead contour at its end that touches the milled contour
// at (x, y), or with `far` the member at its other end.
Element2D* touching_member(const Contour2D* lead, double x, double y, bool far = false) {
  if (!lead || !lead->first) return nullptr;
  const double tol = get_Zor_epsilon_2d();
  if (std::hypot(lead->start->x - x, lead->start->y - y) <= tol)
    return far ? lead->last->element : lead->first->element;
  if (std::hypot(lead->end->x - x, lead->end->y - y) <= tol) return far ? lead->first->element : lead->last->element;
  return nullptr;
}

// The direction of travel asked with question 77; false when ended.
bool ask_direction(Run& r) {
  double d = 0, nx = 0, ny = 0;
  Element2D* m = nearest_member(r.picked, r.start.x, r.start.y, &d, &nx, &ny);
  double u1[2] = {0, 0}, u2[2] = {0, 0};
  LeadElementEndPoints(r.picked, m, u1, u2);
  const double vx = r.dirX - r.start.x, vy = r.dirY - r.start.y;
  int guess = 1;
  if (std::fabs(vx) + std::fabs(vy) > 1.1920928955078125e-07)
    guess = vector_cos(u2[1], u2[0], vx, vy) > vector_cos(-u1[1], -u1[0], vx, vy) ? -1 : 1;
  int sign = guess;
  for (;;) {
    const double tx = sign < 0 ? u2[1] : -u1[1], ty = sign < 0 ? u2[0] : -u1[0];
    DrawTickMark2D(kMark, r.start.x, r.start.y, tx, ty);
    const int a = get_alternative_u2d(kQuestionDirection, 0, 1, 1);
    DrawTickMark2D(0, r.start.x, r.start.y, tx, ty);
    if (a < 0) return false;
    if (a == 0) sign = -sign;
    if (a == 1) break;
  }
  if (sign != guess) r.dirX = 2 * r.start.x - r.dirX, r.dirY = 2 * r.start.y - r.dirY;
  r.sign = sign;
  r.runX = (sign < 0 ? u2[1] : -u1[1]) * sign;
  r.runY = (sign < 0 ? u2[0] : -u1[0]) * sign;
  return true;
}

// The compensation side: the arrow along the direction of travel with
// the member's direction, questions 468 or 469 by the side it shows, then
// 570 (none), in turn; false when ended.
bool ask_side(Run& r) {
  int d = 1;
  double dist = 0, nx = 0, ny = 0;
  Element2D* m = nearest_member(r.picked, r.start.x, r.start.y, &dist, &nx, &ny);
  contour_member_direction(r.picked, m, &d);
  for (int i = 0;;) {
    const bool left = d * r.sign > 0;
    if (i < 2) DrawArrowMark2D(kMark, r.start.x, r.start.y, r.runX, r.runY, d);
    const int question = i == 2 ? kQuestionNone : left ? kQuestionLeft : kQuestionRight;
    const int a = get_alternative_u2d(question, 0, 1, 1);
    if (i < 2) DrawArrowMark2D(0, r.start.x, r.start.y, r.runX, r.runY, d);
    if (a < 0) return false;
    if (a == 1) {
      r.side = i == 2 ? -1 : left ? 0 : 1;
      if (r.side < 0) r.s.Correction = 0;
      return true;
    }
    if (a != 0) continue;  // other answers ask again
    if (i < 2) d = -d;
    i = (i + 1) % 3;
  }
}

// The compensation elements picked by the user; false when ended.
bool pick_compensation(Run& r) {
  ObjectRef2D on{};
  const int a = PickObject2D(kPromptCompOn, kCompKinds, &on);
  if (a < 0) return false;
  if (a == 0) return true;
  r.compOn = static_cast<Element2D*>(on.object);
  ObjectRef2D off{};
  const int b = PickObject2D(kPromptCompOff, kCompKinds, &off);
  if (b < 0) return false;
  if (b > 0) r.compOff = static_cast<Element2D*>(off.object);
  return true;
}

// The copy split at a point of the end; its end point there.
const DetailPoint* split_copy_at(Contour2D* copy, double x, double y) {
  double d = 0, nx = 0, ny = 0;
  Element2D* m = nearest_member(copy, x, y, &d, &nx, &ny);
  if (!m) return nullptr;
  split_element_at_point(m, nx, ny);
  const DetailPoint* p = nearest_element_end_point(nx, ny);
  if (p) AddTempPoint2D(p->x, p->y);
  return p;
}

bool split_copy(Run& r, End& e) {
  if (e.point) {
    e.record = split_copy_at(r.copy, e.x, e.y);
    return e.record != nullptr;
  }
  const DetailPoint* a = e.contour ? e.contour->start : e.element->start;
  const DetailPoint* b = e.contour ? e.contour->end : e.element->end;
  const double tol = get_Zor_epsilon_2d();
  for (const DetailPoint* p : {a, b}) {
    double d = 0, nx = 0, ny = 0;
    nearest_member(r.copy, p->x, p->y, &d, &nx, &ny);
    if (d <= tol) split_copy_at(r.copy, p->x, p->y);
  }
  return true;
}

// Picks from the work point to the compensation elements; false when
// the command ends.
bool picks(Run& r) {
  if (r.s.EntryType == 1 && !confirmed_point(kPromptWork, &r.wx, &r.wy)) return false;
  if (pick_end(r.s.Approach != 0, kPromptLeadIn, kPromptStart, &r.start) < 0) return false;
  ObjectRef2D ref{};
  if (PickObject2D(kPromptContour, kContourKinds, &ref) < 1) return false;
  if (ref.kind == kKindContour) {
    r.picked = static_cast<Contour2D*>(ref.object);
  } else {
    r.wrapper = r.picked = new_contour();
    if (!r.picked || !add_contour_element(r.picked, static_cast<Element2D*>(ref.object))) return false;
  }
  r.dirX = ref.x, r.dirY = ref.y;
  if (!r.start.point && !touch_lead(r.picked, &r.start)) return false;
  if (!ask_direction(r)) return false;
  if (r.s.Correction && !ask_side(r)) return false;
  if (pick_end(r.s.Retreat != 0, kPromptLeadOut, kPromptEnd, &r.end) < 0) return false;
  if (!r.s.Correction) return true;
  if (!r.s.CheckCor) return pick_compensation(r);
  // Compensation comes on where the lead-in starts: at its far end.
  r.compOn = r.start.element ? r.start.element : touching_member(r.start.contour, r.start.x, r.start.y, true);
  if (r.end.element) r.compOff = r.end.element;
  else if (r.end.contour) {
    double d = 0, x = 0, y = 0;
    const DetailPoint* a = r.end.contour->start;
    nearest_member(r.picked, a->x, a->y, &d, &x, &y);
    r.compOff = touching_member(r.end.contour, d <= get_Zor_epsilon_2d() ? a->x : r.end.contour->end->x,
                                d <= get_Zor_epsilon_2d() ? a->y : r.end.contour->end->y);
  }
  return true;
}

// Compensation elements of the picked contour become the copy's members
// nearest to them.
Element2D* on_copy(const Run& r, Element2D* e) {
  if (!e || !contour_has_element(r.picked, e)) return e;
  double d = 0, x = 0, y = 0;
  const double mx = (e->start->x + e->end->x) / 2, my = (e->start->y + e->end->y) / 2;
  return nearest_member(r.copy, mx, my, &d, &x, &y);
}

int mill(Run& r, const Freza5Record& cutter) {
  if (!picks(r)) return 0;
  r.copy = copy_contour_transformed(r.picked);
  if (!r.copy) {
    error_message2d(kCopyFailed);
    return 0;
  }
  r.compOn = on_copy(r, r.compOn);
  r.compOff = on_copy(r, r.compOff);
  if (!split_copy(r, r.start) || !split_copy(r, r.end)) return 0;
  if (!CreateMillingToolpath(cutter)) return 0;
  const int result = WriteCentreContourPasses(
      r.start.record, r.start.element, r.start.contour, r.copy, r.end.record, r.end.element, r.end.contour, r.dirX,
      r.dirY, r.compOn, r.compOff, r.s.EntryType, r.wx, r.wy, r.side);
  const bool closed = CloseTextToolpath() == 0;
  if (!result || !closed) {
    std::remove(kWorkToolpath);
    return 0;
  }
  return 1;
}

}  // namespace

}  // namespace zor2d

using namespace zor2d;

extern "C" int ContourMillingCommand(int) {
  Run r;
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  ParamRowsGet(CentreContourTable(&r.s));
  ParamRowsGet(Freza5Table(kMillContCentCutterKeys, &cutter));
  if (CentreContourMillDialog(&r.s, &cutter) < 1) return 0;
  ParamRowsSet(CentreContourTable(&r.s));
  ParamRowsSet(Freza5Table(kMillContCentCutterKeys, &cutter));
  r.s.CheckCor = CentreCheckCorrection(r.s.Approach, r.s.Retreat, r.s.CheckCor);
  SetMillToolFromCutter2D(cutter);
  set_detail_changed(1);
  const int result = mill(r, cutter);
  RedrawDetail();
  return result;
}
