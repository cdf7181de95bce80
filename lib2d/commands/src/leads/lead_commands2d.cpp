// The seven lead-in and lead-out commands and their group entry.
#include <cmath>
#include <vector>

#include "lib2d/copy2d.h"
#include "lib2d/create2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/lead_geometry2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/messages.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr int kPointPrompt = 28;
constexpr int kShrunkRadius = 271, kNoLead = 815;

// What a lead command has picked: the contour, its member at the
// attachment point and the frame of the candidates.
struct LeadPick {
  Contour2D* contour = nullptr;
  Element2D* member = nullptr;
  LeadFrame2D frame{};
  Point2D q{};
};

// Picks the contour and the attachment point: on a member, or the member
// nearest a free point Q. The pick status.
int pick_attachment(bool free_point, LeadPick* pick) {
  ObjectRef2D ref{};
  int status = PickObject2D(0, 16, &ref);
  if (status < 1) return status;
  pick->contour = static_cast<Contour2D*>(ref.object);
  Point2D p{}, cursor{};
  if (!free_point) {
    status = PickPointOnContour2D(&ref);
    if (status < 1) return status;
    pick->member = static_cast<Element2D*>(ref.sub_object);
    p = {ref.x, ref.y};
    set_nearest_point(ref.x, ref.y, ref.t);
    cursor = {pick_state2d().locator_x, pick_state2d().locator_y};
  } else {
    status = pick_point(kPointPrompt, &pick->q.x, &pick->q.y);
    if (status < 1) return status;
    set_locator2d(pick->q.x, pick->q.y);
    set_norma(3.4028234663852886e38);
    pick->member = pick_contour_member(pick->contour);
    if (!pick->member) return 0;
    p = {pick_state2d().nearest_x, pick_state2d().nearest_y};
    cursor = pick->q;
    AddTempPoint2D(pick->q.x, pick->q.y);
    AddTempPoint2D(p.x, p.y);
  }
  double t1[2], t2[2];
  LeadElementEndPoints(pick->contour, pick->member, t1, t2);
  pick->frame = {p, {t1[1], t1[0]}, {t2[1], t2[0]}, {cursor.x - p.x, cursor.y - p.y}, get_Zor_epsilon_2d()};
  return 1;
}

int show(const LeadPart2D& part) {
  if (part.type == kElemArc) return ConfirmArc3P2D(part.s.x, part.s.y, part.m.x, part.m.y, part.e.x, part.e.y);
  return ConfirmLine2D(part.s.x, part.s.y, part.e.x, part.e.y);
}

// 1 with the accepted candidate's index, 0 when every one was rejected,
// -1 when the person ended the command.
int offer(const std::vector<LeadCandidate2D>& candidates, size_t* chosen) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].lead.empty()) continue;
    const int answer = show(candidates[i].lead.front());
    if (answer == 1) {
      *chosen = i;
      return 1;
    }
    if (answer < 0) return -1;
  }
  return 0;
}

Element2D* make_part(const LeadPart2D& p) {
  if (p.type == kElemArc) return create_arc(p.s.x, p.s.y, p.m.x, p.m.y, p.e.x, p.e.y, p.c.x, p.c.y, p.r);
  return create_line(p.s.x, p.s.y, p.e.x, p.e.y);
}

// The elements joined into a contour of their own, recorded as created.
void join(const std::vector<Element2D*>& elements) {
  Contour2D* c = new_contour();
  if (!c) return;
  for (Element2D* e : elements)
    if (e) add_contour_element(c, e);
  DrawContour2D(c);
  Undo_createC(c);
}

// Creates a lead: one part recorded as an element, several joined into a
// contour (each part recorded too when `record_parts`).
std::vector<Element2D*> make_lead(const std::vector<LeadPart2D>& parts, bool record_parts) {
  std::vector<Element2D*> made;
  for (const LeadPart2D& p : parts)
    if (Element2D* e = make_part(p)) made.push_back(e);
  if (made.size() == 1 || record_parts)
    for (Element2D* e : made) Undo_createE(e);
  if (made.size() > 1) join(made);
  return made;
}

// The picked contour is replaced by a copy with a vertex at the attachment
// point.
void split_contour_at(const LeadPick& pick) {
  set_transform_move(0, 0);
  const ObjectRef2D r = copy_contour_find_element(pick.contour, pick.member);
  auto* copy = static_cast<Contour2D*>(r.object);
  auto* member = static_cast<Element2D*>(r.sub_object);
  if (!copy) return;
  drafting_edits2d().spline_param = pick_state2d().nearest_t;
  if (member) split_element_at_point(member, pick.frame.p.x, pick.frame.p.y);
  DrawContour2D(copy);
  Undo_createC(copy);
  Undo_deleteC(pick.contour);
}

// The accepted candidate made in an open step with the contour's vertex.
void accept(const LeadPick& pick, const LeadCandidate2D& c, int both, bool record_parts) {
  Undo_beginStep();
  make_lead(c.lead, record_parts);
  if (both && !c.partner.empty()) make_lead(c.partner, record_parts);
  split_contour_at(pick);
}

// The common run of the one-stage kinds.
int run_one_stage(bool free_point, int both, bool record_parts,
                  std::vector<LeadCandidate2D> (*candidates)(const LeadPick&, const double*), const double* values) {
  LeadPick pick;
  const int status = pick_attachment(free_point, &pick);
  if (status < 1) return status;
  const std::vector<LeadCandidate2D> c = candidates(pick, values);
  if (c.empty()) return 0;
  size_t chosen = 0;
  const int answer = offer(c, &chosen);
  if (answer != 1) return answer;
  accept(pick, c[chosen], both, record_parts);
  Undo_closeStep();
  return 1;
}

// The second stage of kinds 1 and 2: the accepted first-stage element and
// the chosen line become a contour (and the partner's likewise).
int second_stage(const std::vector<Element2D*>& first, const std::vector<Element2D*>& partner,
                 const std::vector<LeadCandidate2D>& lines) {
  size_t chosen = 0;
  const int answer = offer(lines, &chosen);
  if (answer == 1) {
    const LeadCandidate2D& c = lines[chosen];
    Element2D* l = make_part(c.lead.front());
    if (l && !first.empty()) join({l, first.front()});
    if (!c.partner.empty() && !partner.empty()) {
      Element2D* pl = make_part(c.partner.front());
      if (pl) join({pl, partner.front()});
    }
  }
  Undo_closeStep();
  return answer;
}

// Kinds 1 and 2: the first stage made at once, then the second offered
// (when `second` holds). The first stage's answer when it was not
// accepted, else the second stage's (1 when it was not offered).
int run_two_stage(const LeadPick& pick, const std::vector<LeadCandidate2D>& first, int both, double a, bool second,
                  std::vector<LeadCandidate2D> (*lines)(const LeadCandidate2D&, double), bool* made_first) {
  size_t chosen = 0;
  const int answer = offer(first, &chosen);
  *made_first = answer == 1;
  if (answer != 1) return answer;
  const LeadCandidate2D& c = first[chosen];
  Undo_beginStep();
  const std::vector<Element2D*> made = make_lead(c.lead, true);
  std::vector<Element2D*> partner;
  if (both && !c.partner.empty()) partner = make_lead(c.partner, true);
  split_contour_at(pick);
  if (!second) {
    Undo_closeStep();
    return 1;
  }
  LeadCandidate2D seen = c;
  if (!both) seen.partner.clear();
  return second_stage(made, partner, lines(seen, a));
}

}  // namespace

int LeadNormalLine2D(double a) {
  return run_one_stage(false, 0, true,
                       [](const LeadPick& p, const double* v) { return lead_normal_lines(p.frame, v[0]); }, &a);
}

int LeadInclinedLine2D(double a, double d, int both) {
  const double v[2] = {a, d};
  return run_one_stage(false, both, true,
                       [](const LeadPick& p, const double* x) { return lead_inclined_lines(p.frame, x[0], x[1]); }, v);
}

int LeadTangentLine2D(double a, double b, int both) {
  if (b < get_Zor_epsilon_2d()) return 0;
  LeadPick pick;
  const int status = pick_attachment(false, &pick);
  if (status < 1) return status;
  // Rejecting both normal lines leaves the tangent lines: a lead all the same.
  bool made = false;
  const int r = run_two_stage(pick, lead_tangent_lines(pick.frame, b), both, a, a >= pick.frame.tol,
                              lead_tangent_normals, &made);
  return r < 0 ? -1 : (made ? 1 : 0);
}

int LeadTangentArc2D(double a, double r, double d, int both) {
  if (std::fabs(r) < kEps || std::fabs(d) < kEps) return 0;
  LeadPick pick;
  const int status = pick_attachment(false, &pick);
  if (status < 1) return status;
  // Without a radial line the arcs stay free elements and nothing counts
  // as a lead.
  bool made = false;
  return run_two_stage(pick, lead_tangent_arcs(pick.frame, r, d), both, a, true, lead_radial_lines, &made);
}

int LeadArcToPoint2D(double r, double d, double a, int both) {
  const double v[3] = {r, d, a};
  return run_one_stage(true, both, false,
                       [](const LeadPick& p, const double* x) {
                         if (std::hypot(p.q.x - p.frame.p.x, p.q.y - p.frame.p.y) >= p.frame.tol) {
                           const double rr = x[0];
                           const double dd = std::hypot(p.q.x - p.frame.p.x, p.q.y - p.frame.p.y);
                           AddTempPoint2D(p.frame.p.x + rr * (p.q.x - p.frame.p.x) / dd,
                                          p.frame.p.y + rr * (p.q.y - p.frame.p.y) / dd);
                         }
                         return lead_arcs_to_point(p.frame, p.q, x[0], x[1], x[2]);
                       },
                       v);
}

int LeadPointArc2D(double r, double d, int both) {
  const double v[2] = {r, d};
  return run_one_stage(true, both, false,
                       [](const LeadPick& p, const double* x) { return lead_to_point(p.frame, p.q, x[0], x[1]); }, v);
}

int LeadArcTangentToPoint2D(double a, double r, int both) {
  const double v[2] = {a, r};
  return run_one_stage(true, both, false,
                       [](const LeadPick& p, const double* x) {
                         double radius = x[1];
                         int message = 0;
                         std::vector<LeadCandidate2D> c = lead_arc_tangent_to_point(p.frame, p.q, x[0], &radius, &message);
                         if (radius != x[1]) error_message2d(kShrunkRadius);
                         if (message == kNoLead) error_message2d(kNoLead);
                         return c;
                       },
                       v);
}

extern "C" int LeadElementCommand(int kind, const double* values, int both) {
  const double a = values[0], b = values[1], r = values[2], d = values[3];
  switch (kind) {
    case 0: return LeadNormalLine2D(a);
    case 1: return LeadTangentLine2D(a, b, both);
    case 2: return LeadTangentArc2D(a, r, d, both);
    case 3: return LeadArcToPoint2D(r, d, a, both);
    case 4: return LeadPointArc2D(r, d, both);
    case 5: return LeadArcTangentToPoint2D(a, r, both);
    case 6: return LeadInclinedLine2D(a, d, both);
    default: return -1;
  }
}
