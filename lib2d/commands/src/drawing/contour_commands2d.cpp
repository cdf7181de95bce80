// The contour commands of the 2D mode: contours built and extended by
// picking elements (chained on along unambiguous connections), dissolved,
// and restarted at a picked point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing_steps2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d::drawing;

constexpr int kContourPrompt = 7, kObjectsPrompt = 9, kSelectPrompt = 466;

// A null point touches nothing, so the ends of an empty contour may be passed in. The test is per
// axis and strict: a gap of exactly the tolerance in x or y already counts as apart.
bool touches(const DetailPoint* a, const DetailPoint* b) {
  const double tol = get_Zor_epsilon_2d();
  return a && b && std::fabs(a->x - b->x) < tol && std::fabs(a->y - b->y) < tol;
}

bool is_shown(const Element2D* e) { return e->level > 0 && e->colour >= 0 && e->contour_colour >= 0; }

// A closed contour gets a single mark, because its end coincides with its start. An empty contour
// has neither point and gets none.
void mark_ends(const Contour2D* c) {
  EndCommand2D();
  if (c->start) AddTempPoint2D(c->start->x, c->start->y);
  if (c->end && !touches(c->start, c->end)) AddTempPoint2D(c->end->x, c->end->y);
}

// The one shown element that has an end at `at` other than `last`; null
// at a fork or a dead end.
Element2D* single_continuation(const DetailPoint* at, const Element2D* last) {
  // The whole element list is scanned, since one match alone does not show that the way on is
  // unambiguous. An element with both ends at the point still counts once.
  Element2D* found = nullptr;
  int n = 0;
  for (Element2D* e = current_detail()->first_element; e; e = e->next) {
    if (e == last || !is_shown(e) || e->type == kElemMarker) continue;
    if (touches(e->start, at) || touches(e->end, at)) found = e, ++n;
  }
  return n == 1 ? found : nullptr;
}

// Adds an element or a contour: false after message 511.
bool add_to_contour(Contour2D* c, const ObjectRef2D& ref) {
  if (ref.kind == kKindContour) {
    Contour2D* other = static_cast<Contour2D*>(ref.object);
    // Picking the contour being built changes nothing but counts as success, so it is never
    // appended to itself and dissolved.
    if (other == c) return true;
    if (!AppendContourToContour(c, other)) return error_message2d(kMsgDoesNotJoin2D), false;
    // The other contour goes only after its elements have been taken over. Its undo reference is
    // dropped first, while the object it names still exists.
    Undo_forgetObject(&ref);
    dissolve_contour(other);
    return true;
  }
  Element2D* e = static_cast<Element2D*>(ref.object);
  if (!add_contour_element(c, e)) return error_message2d(kMsgDoesNotJoin2D), false;
  return true;
}

// Follows unambiguous connections from the end the last member touched;
// false after Esc.
bool chain_on(Contour2D* c, const Element2D* last) {
  // An added element may have gone to either end of the contour. If `last` is the final link, the
  // search goes on from the end, otherwise from the start. A contour with one member is therefore
  // followed from its end.
  for (;;) {
    if (zor_esc_hit()) return false;
    const bool at_end = c->last && c->last->element == last;
    Element2D* next = single_continuation(at_end ? c->end : c->start, last);
    // Meeting a member means the chain has closed on itself, and an element that already belongs
    // to a contour is left there. Both are normal stops, so the result is true.
    if (!next || contour_has_element(c, next) || next->contour_count > 0) return true;
    if (!add_contour_element(c, next)) return true;
    mark_ends(c);
    DrawContour2D(c);
    last = next;
  }
}

// Returns the pick's status once it is below 1, or -1 when Esc stopped the chaining. Callers treat
// a negative result as the end of the command and 0 as the end of this contour only.
int BuildContourInteractive(Contour2D* c, int mode) {
  mark_ends(c);
  for (;;) {
    ObjectRef2D ref{};
    const int status = PickObject2D(kObjectsPrompt, 30, &ref);
    if (status < 1) return status;
    if (ref.kind == kKindElement && contour_has_element(c, static_cast<Element2D*>(ref.object))) {
      // Offering a member again would put it in twice.
      error_message2d(kMsgAlreadyMember2D);
      continue;
    }
    if (!add_to_contour(c, ref)) continue;
    mark_ends(c);
    DrawContour2D(c);
    const Element2D* last = c->last ? c->last->element : nullptr;
    // A picked element may have been attached at the start, so chaining must follow that element
    // and not the final link. After an appended contour the final link is used.
    if (ref.kind == kKindElement) last = static_cast<Element2D*>(ref.object);
    if (last && !chain_on(c, last)) return -1;
  }
}

void NewContourCommand() {
  for (;;) {
    Contour2D* c = new_contour();
    const int r = BuildContourInteractive(c, 1);
    EndCommand2D();
    // The contour exists before the first pick, so one that stayed empty has to be dissolved
    // again. This also ends the command, whatever the status was.
    if (!c->first) {
      dissolve_contour(c);
      return;
    }
    if (r < 0) return;
  }
}

void ExtendContourCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kContourPrompt, 16, &ref) < 1) return;
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    const int r = BuildContourInteractive(c, 2);
    EndCommand2D();
    DrawContour2D(c);
    if (r < 0) return;
  }
}

void DissolveContoursCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectPrompt, 16, &list) < 1) {
      FreeSelection2D(&list);
      return;
    }
    // The contours are copied out of the list because the list is freed before they are dissolved.
    std::vector<Contour2D*> picked;
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->kind == kKindContour) picked.push_back(static_cast<Contour2D*>(n->ref->object));
    // The selection marks are taken off while the contours still exist.
    FreeSelection2D(&list);
    for (Contour2D* c : picked) {
      c->selected = 0;
      const ObjectRef2D ref{kKindContour, c, nullptr, 0, 0, 0, 0};
      Undo_forgetObject(&ref);
      // The members are noted before the contour goes, since its links are the only way to reach
      // them; afterwards they are drawn as single elements.
      std::vector<Element2D*> members;
      for (ContourLink* l = c->first; l; l = l->next) members.push_back(l->element);
      dissolve_contour(c);
      for (Element2D* e : members) DrawElement2D(e);
    }
  }
}

// The contour restarted at the point: the members from the one starting
// there to the last, then from the first.
void restart_at(Contour2D* c, const Point2D& p) {
  std::vector<Element2D*> members;
  // `at` walks along the contour, holding the point where the current member begins in the running
  // sense, whichever way the element itself is stored. If no member begins at the point, `first`
  // stays 0.
  const DetailPoint* at = c->start;
  size_t first = 0;
  const double tol = get_Zor_epsilon_2d();
  for (ContourLink* l = c->first; l; l = l->next) {
    if (at && std::fabs(at->x - p.x) < tol && std::fabs(at->y - p.y) < tol) first = members.size();
    members.push_back(l->element);
    at = member_far_end(l->element, at);
  }
  Contour2D* fresh = new_contour();
  if (!fresh || members.empty()) return;
  // The first member fixes the running sense: from the point on.
  Element2D* head = members[first];
  // A member closed in itself has both ends equally near, so it is simply taken forward.
  const bool head_forward = touches(head->start, head->end) || std::hypot(head->start->x - p.x, head->start->y - p.y) <
                                                                     std::hypot(head->end->x - p.x, head->end->y - p.y);
  fresh->start = head_forward ? head->start : head->end;
  fresh->end = head_forward ? head->end : head->start;
  append_contour_link(fresh, head);
  // The index wraps round: with members A, B, C, D and `first` 2, C is the head and the loop adds
  // D, A, B.
  for (size_t i = 1; i < members.size(); ++i) add_contour_element(fresh, members[(first + i) % members.size()]);
  dissolve_contour(c);
  DrawContour2D(fresh);
}

void ContourStartPointCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kContourPrompt, 16, &ref) < 1) return;
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    if (!touches(c->start, c->end)) {
      error_message2d(kMsgContourOpen2D);
      continue;
    }
    EndCommand2D();
    AddTempPoint2D(c->start->x, c->start->y);
    if (PickPointOnContour2D(&ref) < 1) return;
    const Point2D p{ref.x, ref.y};
    const double tol = get_Zor_epsilon_2d();
    if (std::fabs(p.x - c->start->x) < tol && std::fabs(p.y - c->start->y) < tol) continue;
    // A restart is possible only where a member begins, so a member hit in its middle is split at
    // the point first.
    if (auto* member = static_cast<Element2D*>(ref.sub_object)) split_element_at_point(member, p.x, p.y);
    restart_at(c, p);
    EndCommand2D();
  }
}

}  // namespace

// Returns the last element added, or null when `other` is empty or does not join. An empty `c`
// takes the members in their own order without a test. `other` keeps its links, so dissolving it
// is left to the caller.
Element2D* AppendContourToContour(Contour2D* c, Contour2D* other) {
  std::vector<Element2D*> members;
  for (ContourLink* l = other->first; l; l = l->next) members.push_back(l->element);
  if (members.empty()) return nullptr;
  bool reversed = false;
  if (c->first) {
    // Members must be added from the joint outwards. If `c` ends at P and `other` runs through 1,
    // 2, 3 to P, they are added as 3, 2, 1.
    if (touches(c->start, other->end) || touches(c->end, other->end)) reversed = true;
    else if (!touches(c->start, other->start) && !touches(c->end, other->start)) return nullptr;
  }
  if (reversed) std::reverse(members.begin(), members.end());
  Element2D* last = nullptr;
  for (Element2D* e : members) {
    if (add_contour_element(c, e)) last = e;
  }
  return last;
}

extern "C" {
int BuildContour2D(int mode) {
  if (mode == 2) ExtendContourCommand();
  else NewContourCommand();
  return 0;
}
int DissolveContours2D(int) {
  DissolveContoursCommand();
  return 0;
}
int SplitContour2D(int) {
  ContourStartPointCommand();
  return 0;
}
}  // extern "C"
