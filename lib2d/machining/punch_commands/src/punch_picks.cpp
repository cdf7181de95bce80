// The picks of the punch generators: a part of a contour between two
// points with the side of the punch and the direction, a whole closed
// contour, and the work file of a run.
#include <cmath>
#include <cstdio>

#include "sign_question.h"
#include "base/input_wait.h"
#include "contour_utility_run.h"
#include "lib2d/copy2d.h"
#include "lib2d/detail.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/pick2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/temp_previews2d.h"
#include "punch_run.h"

namespace zor2d {
namespace {

// Picks on a contour become the part to be punched. The picked object is copied, both end points
// are projected on the copy and its members are split there, and the run between them is then
// built as a contour list owned by the PartPick. Splitting only the copy leaves the drawing's own
// contour whole. The remaining functions open the work toolpath, confirm or drop it, and close the
// run.
constexpr int kPromptFirst = 43, kPromptSecond = 44;
constexpr int kQuestionSide = 76, kQuestionDirection = 77;
constexpr int kElementsAndContours = 30, kContours = 16;
constexpr double kZero = 1.1920929e-7;

double tol() { return get_Zor_epsilon_2d(); }

struct OnMember {
  Element2D* member = nullptr;
  double px = 0, py = 0, tx = 1, ty = 0;  // nearest point, member's direction there
};

// Searches through the shared locator and norm, so both are set before the pick, and
// get_nearest_point reads the result straight after it. A null member means nothing was found; the
// other fields then hold their defaults.
OnMember member_at(const Contour2D* c, double x, double y) {
  OnMember m;
  set_locator2d(x, y);
  set_norma(1e30);
  m.member = pick_contour_member(c);
  if (!m.member) return m;
  double t = 0;
  get_nearest_point(&m.px, &m.py, &t);
  const Point2D d = element_direction_at(m.member, m.px, m.py);
  m.tx = d.x, m.ty = d.y;
  // The direction of the member as the contour runs through it.
  const DetailPoint* s = m.member->start;
  bool along = true;
  for (ContourLink* l = c->first; l; l = l->next) {
    if (l->element != m.member) continue;
    const DetailPoint* before = l->prev ? nullptr : c->start;
    // The end shared with the previous element is where the contour enters this member. If that is
    // the member's end rather than its start, the contour runs through it backwards and the
    // tangent is negated.
    if (l->prev && l->prev->element) {
      const Element2D* p = l->prev->element;
      before = (p->start == s || p->end == s) ? s : m.member->end;
    }
    along = before == s;
    break;
  }
  if (!along) m.tx = -m.tx, m.ty = -m.ty;
  return m;
}


bool near(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) < tol(); }

// One point pick projected on the copy, marked, its member split there.
// false when the pick ended the run.
bool pick_on_copy(PartPick* p, const PartPickMode& mode, int prompt, double R, double side, double* px,
                  double* py, double* qx, double* qy) {
  const int status = pick_point(prompt, qx, qy);
  const bool round = mode.mode == 1;
  // Mode 1 needs a real point for both picks, while mode 5 may answer 0 to take the contour's own
  // start or end. Those ends need no split.
  if (status < 0 || (round && status < 1)) return false;
  if (status == 0 && mode.mode == 5) {
    const DetailPoint* end = prompt == kPromptFirst ? p->copy->start : p->copy->end;
    *px = *qx = end->x, *py = *qy = end->y;
    AddTempPoint2D(*px, *py);
    return true;
  }
  const OnMember m = member_at(p->copy, *qx, *qy);
  if (!m.member) return false;
  *px = m.px, *py = m.py;
  AddTempPoint2D(m.px, m.py);
  if (round) {
    // The pick kept off the contour on the punch's side.
    const double want = prompt == kPromptFirst ? 2 * R : R;
    if (std::hypot(*qx - m.px, *qy - m.py) < R) {
      const double nx = -m.ty * side, ny = m.tx * side;
      *qx = m.px + nx * want, *qy = m.py + ny * want;
    }
    AddTempPoint2D(*qx, *qy);
  }
  // The split makes the projected point an element end, which PickContourPart later looks up to
  // bound the part.
  split_element_at_point(m.member, m.px, m.py);
  return true;
}

bool take_object(PartPick* p, const ObjectRef2D& ref) {
  const Contour2D* picked = static_cast<const Contour2D*>(ref.object);
  if (ref.kind != kKindContour) {
    p->element = true;
    // A single element is wrapped in a contour so that the later steps handle one form. The
    // wrapper holds the picked element itself, so the destructor dissolves it instead of deleting
    // it like the copy.
    p->wrapper = new_contour();
    if (!p->wrapper || !add_contour_element(p->wrapper, static_cast<Element2D*>(ref.object))) return false;
    picked = p->wrapper;
  }
  p->copy = copy_contour_transformed(picked);
  return p->copy != nullptr;
}

// D and O from the table of the picking.
void directions(PartPick* p, int mode, int at) {
  if (mode == 5) {
    // A part beginning at the contour's start can only run forward and one beginning at its end
    // only backward; elsewhere M decides, reversed when s is 1. For s 1 and M 1, D is -1.
    p->D = p->O = at == 1 ? 1 : at == -1 ? -1 : (p->s == 1 ? -p->M : p->M);
    return;
  }
  if (at == 1) p->D = 1, p->O = -p->s;
  else if (at == -1) p->D = -1, p->O = p->s;
  else p->D = p->s == 1 ? -p->M : p->M, p->O = p->M;
}

}  // namespace

PartPick::~PartPick() {
  FreeBCntList(&part);
  if (copy) delete_contour(copy);
  if (wrapper) dissolve_contour(wrapper);
}

// The mark points along the left normal of the contour's direction. A positive answer gives -1,
// the punch on the left, and 0 means no member or no answer.
int AskPunchSide(const Contour2D* c, double x, double y) {
  const OnMember m = member_at(c, x, y);
  if (!m.member) return 0;
  const int sign = AskSignWithMark(kQuestionSide, true, m.px, m.py, -m.ty, m.tx);
  return sign == 0 ? 0 : -sign;
}

bool PickContourPart(const PartPickMode& mode, double R, PartPick* p) {
  ObjectRef2D ref{};
  if (PickObject2D(0, mode.mode == 5 ? kContours : kElementsAndContours, &ref) < 1) return false;
  if (!take_object(p, ref)) return false;
  // On the contour itself no side is asked and -1 stands.
  p->s = -1;
  if (!mode.onContour) {
    p->s = AskPunchSide(p->copy, ref.x, ref.y);
    if (p->s == 0) return false;
  }
  const double side = -p->s;  // +1: the punch on the left of the contour
  if (!pick_on_copy(p, mode, kPromptFirst, R, side, &p->p1x, &p->p1y, &p->q1x, &p->q1y)) return false;
  const DetailPoint* a0 = p->copy->start;
  const DetailPoint* a1 = p->copy->end;
  // On a closed contour start and end coincide, so a pick there can't settle the direction and the
  // question is asked.
  p->closed = std::hypot(a0->x - a1->x, a0->y - a1->y) < kZero;
  int at = 0;
  if (!p->closed && near(p->p1x, p->p1y, a0->x, a0->y)) at = 1, p->M = 1;
  else if (!p->closed && near(p->p1x, p->p1y, a1->x, a1->y)) at = -1, p->M = -1;
  else {
    // Searched afresh, because the first pick has just split the member it found.
    const OnMember m = member_at(p->copy, p->p1x, p->p1y);
    const double turn = mode.mode == 0 ? side : 1;
    p->M = AskSignWithMark(kQuestionDirection, false, p->p1x, p->p1y, m.tx * turn, m.ty * turn);
    if (p->M == 0) return false;
  }
  if (!pick_on_copy(p, mode, kPromptSecond, R, side, &p->p2x, &p->p2y, &p->q2x, &p->q2y)) return false;
  directions(p, mode.mode, at);
  const DetailPoint* from = nearest_element_end_point(p->p1x, p->p1y);
  const DetailPoint* to = nearest_element_end_point(p->p2x, p->p2y);
  FreeBCntBuilder();
  if (!from || !to || !BuildBCntBetweenPoints(p->copy, from, to, p->D, p->s == 1 ? 1 : 0)) return false;
  p->part = TakeBCntBuilderList();
  if (!p->part) return false;
  // Only the first contour of the built list is kept. It must hold an element after its start
  // record, or the pick fails.
  FreeBCntList(&p->part->next);
  return p->part->first && p->part->first->next;
}

BCnt* PickClosedContour(ObjectRef2D* ref) {
  if (PickObject2D(0, kContours, ref) < 1) return nullptr;
  return BuildPickedBCnt(*ref);
}

bool OpenPunchToolpath() {
  if (InitPathName2D(CurrentToolpathFile()) < 0) return false;
  set_detail_changed(1);
  int error = 0;
  return CreateTextToolpath(kWorkToolpath, &error) != nullptr && error == 0;
}

// The generators call this even when opening failed. A failed close removes the work file, so an
// incomplete toolpath is not offered for saving.
void ConfirmPunchToolpath() {
  if (CloseTextToolpath() != 0) {
    std::remove(kWorkToolpath);
    return;
  }
  ConfirmSaveToolpath();
}

void EndPunchRun() {
  DrawPunchHits2D(0, 0, 0, 0, nullptr);
  EndCommand2D();
}

}  // namespace zor2d
