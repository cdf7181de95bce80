// Selection lists: the states of picked objects, their direction marks,
// merging a new pick into a list, freeing a selection, and the loop that
// collects picks from the user's gestures.
#include <cmath>

#include "lib2d/core_link.h"
#include "lib2d/context2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"
#include "base/input_wait.h"
#include "lib2d/object_ops2d.h"
#include "shell/entity_input.h"
#include "shell/object_pick_dialog.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kMarkColour = 14;
constexpr int kDefaultPrompt = 466;
constexpr int kSecondCornerPrompt = 467;
constexpr int kDirectionQuestion = 76;
constexpr int kTakeBack = -5;

struct Selection2D {
  int mark_mode = 0;
  int member_picking = 1;
  ObjectList2D* current = nullptr;
};

Selection2D& S() {
  return session_context2d().parts.get<Selection2D>();
}

bool has_direction(int32_t kind) { return kind == kKindElement || kind == kKindContour; }

// The unit tangent at the reference's picked point, for a contour along
// the member hit and the member's direction in its contour.
bool mark_direction(const ObjectRef2D* r, double* dx, double* dy) {
  auto* e = static_cast<Element2D*>(r->sub_object ? r->sub_object : r->object);
  if (!e || e->kind != kKindElement) return false;
  set_nearest_point(r->x, r->y, r->t);
  double s = 0, c = 0;
  element_direction(e, &s, &c);
  if (r->kind == kKindContour) {
    int dir = 1;
    contour_member_direction(static_cast<Contour2D*>(r->object), e, &dir);
    if (dir < 0) s = -s, c = -c;
  }
  *dx = c, *dy = s;
  return s != 0 || c != 0;
}

// One mark at the point (x, y) of the reference, forward (sign 1) or
// backward (-1), in a drawing colour.
void draw_mark(const ObjectRef2D* r, double x, double y, int sign, int colour) {
  double dx, dy;
  if (!mark_direction(r, &dx, &dy)) return;
  if (S().mark_mode == 1) DrawArrowMark2D(colour, x, y, dx, dy, sign);
  else if (S().mark_mode == 2) DrawTickMark2D(colour, x, y, sign * dx, sign * dy);
}

// Unlinks m from the list.
void unlink(ObjectList2D** list, ObjectList2D* m) {
  for (ObjectList2D** p = list; *p; p = &(*p)->next)
    if (*p == m) {
      *p = m->next;
      m->next = nullptr;
      return;
    }
}

void free_one(ObjectList2D* n) {
  ObjectList2D* single = n;
  single->next = nullptr;
  ObjectList2D* keep = S().current;
  Undo_freeStep(&single);  // also forgets the current selection
  S().current = keep;
}

}  // namespace

extern "C" int SetReverseSelection2D(int mode) {
  S().mark_mode = mode < 0 || mode > 2 ? 0 : mode;
  return S().mark_mode;
}
int ReverseSelectionMode2D() { return S().mark_mode; }
void SetMemberPicking2D(int on) { S().member_picking = on ? 1 : 0; }
int MemberPicking2D() { return S().member_picking; }
void SetCurrentSelection2D(ObjectList2D* list) { S().current = list; }
ObjectList2D* CurrentSelection2D() { return S().current; }
void reset_selection_state2d() { S() = Selection2D{}; }

// The marks of selected objects at their picked points: the direction
// mark's arrow (one size step, 20 pixels) and tick, drawn there.
namespace {
template <class F>
void at_mark_point(double x, double y, F&& draw) {
  View2D& v = view2d();
  const double mx = v.mark_x, my = v.mark_y;
  v.mark_x = x, v.mark_y = y;
  draw();
  v.mark_x = mx, v.mark_y = my;
}
}  // namespace

void DrawArrowMark2D(int colour, double x, double y, double dx, double dy, int sign) {
  if (sign < 0) dx = -dx, dy = -dy;
  at_mark_point(x, y, [&] { DrawArrowMark2D(colour, 1, dx, dy); });
}

void DrawTickMark2D(int colour, double x, double y, double dx, double dy) {
  at_mark_point(x, y, [&] { DrawTickMark2D(colour, dx, dy); });
}

extern "C" int inverse_entity_state(ObjectList2D* node) {
  if (!node || !node->ref || !node->ref->object) return 0;
  ObjectRef2D* r = node->ref;
  const ObjectFields2D f = object_fields2d(r->kind, r->object);
  if (!f.selected) return 0;
  erase_object2d(r->kind, r->object, false);
  int s = *f.selected;
  if (has_direction(r->kind)) {
    s = s == 0 ? 1 : s == 1 ? -1 : 0;
    if (S().mark_mode == 0 && s == -1) s = 0;
  } else {
    s = s == 0 ? 1 : 0;
  }
  {
    DisplayLock2D lock;
    *f.selected = s;
  }
  r->selected = s;
  return s;
}

void DrawSelectionMark2D(ObjectList2D* node) {
  if (!node || !node->ref || !node->ref->object) return;
  ObjectRef2D* r = node->ref;
  draw_object2d(r->kind, r->object);
  if (!has_direction(r->kind) || S().mark_mode == 0) return;
  const int state = *object_fields2d(r->kind, r->object).selected;
  // The mark point is kept in the node's saved colour slot pair: x, y of
  // the last mark live in the reference's picked point while drawn.
  if (state == 1) {
    draw_mark(r, r->x, r->y, 1, kMarkColour);
  } else if (state == -1) {
    draw_mark(r, r->x, r->y, 1, 0);
    draw_mark(r, r->x, r->y, -1, kMarkColour);
  } else {
    draw_mark(r, r->x, r->y, -1, 0);
  }
}

void RedrawSelectionMarks2D() {
  if (S().mark_mode == 0) return;
  for (ObjectList2D* n = S().current; n; n = n->next) {
    ObjectRef2D* r = n->ref;
    if (!r || !r->object || !has_direction(r->kind)) continue;
    const int state = *object_fields2d(r->kind, r->object).selected;
    if (state) draw_mark(r, r->x, r->y, state, kMarkColour);
  }
}

extern "C" int UpdateSelectedGroup(ObjectList2D** list, ObjectList2D* added) {
  int count = 0;
  for (ObjectList2D* n = added; n;) {
    ObjectList2D* next = n->next;
    n->next = nullptr;
    const int s = inverse_entity_state(n);
    ObjectList2D* m = *list;
    while (m && !(m->ref && n->ref && m->ref->object == n->ref->object)) m = m->next;
    if (!m) {
      n->next = *list;
      *list = n;
      DrawSelectionMark2D(n);
      ++count;
    } else {
      DrawSelectionMark2D(m);
      if (s != 0) {
        m->ref->selected = -1;
      } else {
        unlink(list, m);
        free_one(m);
        --count;
      }
      free_one(n);
    }
    n = next;
  }
  SetCurrentSelection2D(*list);
  return count;
}

void FreeSelection2D(ObjectList2D** list) {
  if (!list) return;
  RedrawSelectionMarks2D();
  {
    DisplayLock2D lock;
    for (ObjectList2D* n = *list; n; n = n->next) {
      ObjectRef2D* r = n->ref;
      if (!r || !r->object) continue;
      const ObjectFields2D f = object_fields2d(r->kind, r->object);
      if (!f.selected) continue;
      if (has_direction(r->kind) && *f.selected != 0) draw_mark(r, r->x, r->y, *f.selected, 0);
      erase_object2d(r->kind, r->object, false);
      *f.selected = 0;
      draw_object2d(r->kind, r->object);
    }
  }
  Undo_freeStep(list);
  S().current = nullptr;
}

ObjectList2D* ListAllObjects2D(Detail* d) {
  ObjectList2D* list = nullptr;
  if (!d) return nullptr;
  auto add = [&](int32_t kind, void* object) {
    ObjectList2D* n = Undo_newRecord(list);
    if (!n) return false;
    n->ref->kind = kind;
    n->ref->object = object;
    list = n;
    return true;
  };
  for (Contour2D* c = d->first_contour; c; c = c->next)
    if (!add(kKindContour, c)) return list;
  for (Element2D* e = d->first_element; e; e = e->next)
    if (e->contour_count == 0 && !add(kKindElement, e)) return list;
  for (Text2D* t = d->first_text; t; t = t->next)
    if (!add(kKindText, t)) return list;
  for (Dimension2D* m = d->first_dimension; m; m = m->next)
    if (!add(kKindDimension, m)) return list;
  return list;
}

int ListContours2D(ObjectList2D** list) {
  Detail* d = current_detail();
  if (!d) return 1;
  for (Contour2D* c = d->first_contour; c; c = c->next) {
    if (!c->first || !c->first->element) continue;
    ObjectList2D* n = Undo_newRecord(*list);
    if (!n) break;
    n->ref->kind = kKindContour;
    n->ref->object = c;
    n->ref->sub_object = c->first->element;
    ElementMidPoint2D(c->first->element, &n->ref->x, &n->ref->y, &n->ref->t);
    *list = n;
  }
  return 1;
}

int AskDirectionAt2D(const ObjectRef2D* pick, int question, bool anyYes, int* sign) {
  ObjectRef2D r = *pick;
  const int saved = S().mark_mode;
  S().mark_mode = 1;
  int arrow = 1, s = 1;
  for (;;) {
    draw_mark(&r, r.x, r.y, arrow, kMarkColour);
    const int answer = get_alternative_u2d(question, 0, 1, 1);
    draw_mark(&r, r.x, r.y, arrow, 0);
    if (answer < 0) {
      S().mark_mode = saved;
      return answer;
    }
    if (answer == 1 || (anyYes && answer > 1)) {
      int dir = 1;
      if (r.kind == kKindContour)
        contour_member_direction(static_cast<Contour2D*>(r.object),
                                 static_cast<Element2D*>(r.sub_object), &dir);
      if (sign) *sign = dir == 0 ? 1 : -s;
      S().mark_mode = saved;
      return 1;
    }
    if (answer == 0) {
      arrow = -arrow;
      s = -s;
    }
  }
}

int AskContourDirection2D(Contour2D* c, Element2D* member, int* sign) {
  ObjectRef2D r{kKindContour, c, member, 0, 0, 0, 0};
  ElementMidPoint2D(member, &r.x, &r.y, &r.t);
  return AskDirectionAt2D(&r, kDirectionQuestion, true, sign) == 1 ? 1 : 0;
}

int ChooseSide2D(const ObjectRef2D* pick, int* side) {
  ObjectRef2D r = *pick;
  double dx = 0, dy = 0;
  if (!mark_direction(&r, &dx, &dy)) return 0;
  // The normal first shown points to the right of the direction.
  int s = 1;
  for (;;) {
    DrawArrowMark2D(kMarkColour, r.x, r.y, dy * s, -dx * s, 1);
    const int answer = get_alternative_u2d(kDirectionQuestion, 0, 1, 1);
    DrawArrowMark2D(0, r.x, r.y, dy * s, -dx * s, 1);
    if (answer < 0) return 0;
    if (answer >= 1) {
      *side = s;
      return 1;
    }
    s = -s;
  }
}

void ShowContourDirection2D(const ObjectRef2D* pick, int colour) {
  const int saved = S().mark_mode;
  S().mark_mode = 1;
  if (pick->kind != kKindContour) draw_mark(pick, pick->x, pick->y, 1, colour);
  auto* c = pick->kind == kKindContour ? static_cast<Contour2D*>(pick->object) : nullptr;
  for (ContourLink* l = c ? c->first : nullptr; l; l = l->next) {
    ObjectRef2D r{kKindContour, c, l->element, 0, 0, 0, 0};
    ElementMidPoint2D(l->element, &r.x, &r.y, &r.t);
    draw_mark(&r, r.x, r.y, 1, colour);
    if (l == c->last) break;
  }
  S().mark_mode = saved;
}

int CountObjects2D(ObjectList2D** list) {
  int n = 0;
  for (ObjectList2D* p = list ? *list : nullptr; p; p = p->next) ++n;
  return n;
}

// ---- Collecting picks ----

namespace {

int colour_mask_now() {
  int elements = 0, colours = 0xFFFF;
  GetObjPickFilters(&elements, &colours);
  return colours & 0xFFFF;
}

}  // namespace

int PackPickKinds2D(int kinds) { return (kinds & 0x1F) | (kinds & 64 ? 32 : 0) | (kinds & 128 ? 64 : 0); }

namespace {

constexpr int kOptionChanged = -3, kDialogEnter = -4;

// The object pick dialog beside the selection, open while it runs: its
// pick type chooses the gesture and its colours filter what is taken. It
// opens on a single pick, every colour on.
struct PickDialogScope2D {
  PickDialogScope2D(int pick_types, int kinds7) { OpenObjPickInput(1, pick_types, kinds7, kinds7, 0xFFFF, 0); }
  ~PickDialogScope2D() { CloseObjPickInput(); }
  PickDialogScope2D(const PickDialogScope2D&) = delete;
  PickDialogScope2D& operator=(const PickDialogScope2D&) = delete;
};

}  // namespace

// A click takes the object under it; a click on empty space opens a window
// whose second corner is the next click; with the pick type of the pick
// dialog the gestures are window (2), line (3) and all (4). A change in the
// dialog only changes the gesture; the right button or the dialog's Enter
// ends, Esc cancels, take-back asks the caller to undo.
int CollectPickedObjects2D(int prompt, int pick_types, int kinds7, ObjectList2D** list) {
  *list = nullptr;
  int count = 0;
  PickDialogScope2D dialog(pick_types, kinds7);
  for (;;) {
    message2d(prompt);
    int x = 0, y = 0;
    const int status = WaitObjPickInput(&x, &y);
    if (status == kOptionChanged) continue;
    if (status == kTakeBack) {
      FreeSelection2D(list);
      return kTakeBack;
    }
    if (status == 0 || status == kDialogEnter) return count > 0 ? count : 0;
    if (status < 0) {
      FreeSelection2D(list);
      return status;
    }
    int type = GetObjPickType();
    if (type < 1 || type > 4 || !(pick_types >> (type - 1) & 1)) type = 1;
    ObjectList2D* added = nullptr;
    const int colours = colour_mask_now();
    if (type == 4) {
      make_group_list(4, kinds7, colours, 0, 0, 0, 0, &added);
    } else if (type == 1 && make_group_list(1, kinds7, colours, x, y, 0, 0, &added)) {
      // the object under the click
    } else {
      message2d(kSecondCornerPrompt);
      int x2 = 0, y2 = 0, s2 = 0;
      PointWait(&x2, &y2, &s2);
      if (s2 != 1) continue;
      make_group_list(type == 3 ? 3 : 2, kinds7, colours, x, y, x2, y2, &added);
    }
    count += UpdateSelectedGroup(list, added);
  }
}

int SelectObjects2D(int prompt, int kinds, ObjectList2D** list) {
  SetMemberPicking2D(0);
  const int r = CollectPickedObjects2D(prompt ? prompt : kDefaultPrompt, 15, PackPickKinds2D(kinds), list);
  SetMemberPicking2D(1);
  return r;
}

int SelectObjectsWithMembers2D(int prompt, int kinds, ObjectList2D** list) {
  SetMemberPicking2D(1);
  return CollectPickedObjects2D(prompt ? prompt : kDefaultPrompt, 15, PackPickKinds2D(kinds), list);
}

