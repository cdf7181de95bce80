// The pickers and confirmations the drafting and machining commands ask
// their input with.
#include "lib2d/input2d.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "lib2d/group_list2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_previews2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/messages2d.h"

namespace {

// Asks for objects, points on curves, crossings and temporary points, and shows results for a yes
// or no. The pickers share one pattern: wait for a click, search near it, have the find confirmed,
// and start again on a miss or an answer of 0; a cancelling status goes straight back to the
// caller. The searches work through the shared locator, limit and aperture of the pick state,
// which have to be set before each search. LoadParamBlock stands apart and copies stored
// parameters into the caller's variables.
constexpr int kNothingOfKind = 502;
constexpr int kElementPrompt = 36;
constexpr int kContourPrompt = 37;
constexpr int kTempPointPrompt = 1;
constexpr int kResultQuestion = 82;
// Lines, arcs and splines, contour members counting as elements.
constexpr int kCurveFlags = 46;
constexpr int kHighlightColour = 15;

// Only a single kind has its own prompt. Mixes below 16, such as 14, get prompt 6; the rest get 9.
int default_prompt(int kinds) {
  switch (kinds) {
    case 16: return 7;
    case 4: return 5;
    case 8: return 4;
    case 2: return 2;
    default: return kinds < 16 ? 6 : 9;
  }
}

// Tested before the first click, so that nobody is asked for something the detail cannot hold.
// Only the presence of objects counts here, not whether they are visible or pass the filters.
bool nothing_to_pick(int kinds) {
  const Detail* d = current_detail();
  if (!d) return true;
  // Bits 64 and 128 stand for kinds that can exist in a detail without elements.
  if (!d->first_element && !(kinds & (64 | 128))) return true;
  if (kinds == 16 && !d->first_contour) return true;
  if (kinds == 64 && !d->first_text) return true;
  return false;
}

// Clicks until one hits an object of the mask and the person accepts it.
int pick_with_dialog(int prompt, int mask, ObjectRef2D* ref) {
  const int flags = PickFlagsFromKinds2D(mask);
  for (;;) {
    message2d(prompt);
    int px = 0, py = 0, status = 0;
    PointWait(&px, &py, &status);
    message2d(0);
    if (status != 1) return status;
    // The search works on a copy, so a refused object does not reach the caller; starting from
    // *ref keeps fields that the search does not write, such as selected.
    ObjectRef2D found = *ref;
    if (LocateObject2D(px, py, flags, 0xFFFF, &found) != 1) continue;
    const int answer = zor_confirm_object(&found);
    // 0 means refused and asks for another click; any other answer ends the picking and is
    // returned.
    if (answer == 0) continue;
    *ref = found;
    return answer;
  }
}

// The sign is dropped because the width serves as a search distance.
double window_width() { return std::fabs(view2d().width); }

// The nearest point on what finder returns for a click, confirmed there.
int pick_point_on(int prompt, ObjectRef2D* ref, const std::function<Element2D*()>& finder) {
  for (;;) {
    double x = 0, y = 0;
    const int status = PointInput2D(prompt, &x, &y);
    if (status <= 0) return status;
    // The finder gets no point of its own, so the locator and the limit have to be in place before
    // it runs.
    set_locator2d(x, y);
    set_norma(window_width());
    Element2D* e = finder();
    if (!e) continue;
    double nx, ny, nt;
    get_nearest_point(&nx, &ny, &nt);
    ref->x = nx, ref->y = ny, ref->t = nt;
    // For an element the whole reference is new. For a contour, kind and object stay as the caller
    // set them and only the sub-object changes to the member found.
    if (prompt == kElementPrompt) ref->kind = kKindElement, ref->object = e;
    ref->sub_object = e;
    const int answer = select_point(nx, ny);
    if (answer != 0) return answer;
  }
}

// The pick aperture widened to a share of the window for a crossing test,
// restored on every exit.
struct ApertureScope {
  // Initialised before the constructor body runs, so it holds the aperture from before the
  // widening.
  int32_t saved = pick_state2d().aperture;
  explicit ApertureScope(double share) {
    // At least one pixel is assumed, for a view without a width. A share of 0.05 of 1000 pixels
    // gives an aperture of 50.
    const int pixels = view2d().pixel_width > 0 ? view2d().pixel_width : 1;
    set_koridor(static_cast<int32_t>(std::lround(share * pixels)));
  }
  ~ApertureScope() { set_koridor(saved); }
};

bool lies_on(const Element2D* e, double x, double y) {
  set_locator2d(x, y);
  // The limit is opened wide, so that a distance left from an earlier test does not decide this
  // one. The locator stays at the tested point afterwards.
  set_norma(3.4028234663852886e38);
  return element_hits_aperture(e, kCurveFlags) != 0;
}

// The crossing of two elements of the list nearest to (x, y) within e.
bool nearest_crossing(ObjectList2D* list, double x, double y, double e, double* cx, double* cy) {
  bool taken = false;
  double best = 0;
  for (ObjectList2D* a = list; a; a = a->next)
    for (ObjectList2D* b = a->next; b; b = b->next) {
      const auto* ea = static_cast<const Element2D*>(a->ref->object);
      const auto* eb = static_cast<const Element2D*>(b->ref->object);
      if (ea == eb || a->ref->kind != kKindElement || b->ref->kind != kKindElement) continue;
      ElementCrossings2D(ea, eb, [&](double px, double py) {
        // A crossing counts only if both elements really pass through it, judged with the aperture
        // set by the caller.
        if (!lies_on(ea, px, py) || !lies_on(eb, px, py)) return;
        const double d = std::hypot(px - x, py - y);
        // The first crossing has to be nearer than e, later ones nearer than the best so far. With
        // e = 5 and distances 7, 4, 4.5 and 2, it takes 4 and then 2.
        if ((!taken && d < e) || (taken && d < best)) taken = true, best = d, *cx = px, *cy = py;
      });
    }
  return taken;
}

}  // namespace

extern "C" {

int PickObject2D(int prompt, int kinds, ObjectRef2D* ref) {
  if (prompt == 0) prompt = default_prompt(kinds);
  if (nothing_to_pick(kinds)) {
    error_message2d(kNothingOfKind);
    return -1;
  }
  ref->selected = 1;
  // Has to be on before pick_with_dialog, which reads it when it turns the kinds into flags.
  SetMemberPicking2D(1);
  const int result = pick_with_dialog(prompt, PackPickKinds2D(kinds), ref);
  SetMemberPicking2D(0);
  return result;
}

int PickPointOnElement2D(ObjectRef2D* ref) {
  return pick_point_on(kElementPrompt, ref, [] { return find_element_near(kCurveFlags); });
}

// ref->object has to hold the contour already; only its members are searched.
int PickPointOnContour2D(ObjectRef2D* ref) {
  const auto* c = static_cast<const Contour2D*>(ref->object);
  return pick_point_on(kContourPrompt, ref, [c] { return c ? pick_contour_member(c) : nullptr; });
}

int PickCrossingPoint2D(int prompt, double* x, double* y) {
  for (;;) {
    double px = 0, py = 0;
    const int status = PointInput2D(prompt, &px, &py);
    if (status <= 0) return status;
    // A twentieth of the window: 10 units in a view 200 wide. It is half the side of the search
    // square and also the farthest a crossing may lie.
    const double e = 0.05 * window_width();
    // The caller's setting is put back after the collection, which needs it on to include contour
    // members.
    const int member_picking = MemberPicking2D();
    SetMemberPicking2D(1);
    ObjectList2D* list = nullptr;
    // Mode -2, because the point is already in drawing units; 14 takes lines, arcs and splines.
    make_group_list(-2, 14, 0xFFFF, px - e, py - e, px + e, py + e, &list);
    SetMemberPicking2D(member_picking);
    double cx = 0, cy = 0;
    bool found;
    {
      // The inner block ends the widening before the next click is asked for.
      ApertureScope aperture(0.05);
      found = nearest_crossing(list, px, py, e, &cx, &cy);
    }
    // Freed on a hit and on a miss alike, as each click builds a new list.
    FreeSelection2D(&list);
    if (found) {
      *x = cx, *y = cy;
      return 1;
    }
  }
}

int PickTempPoint2D(TempPoint2D** point) {
  for (;;) {
    double x = 0, y = 0;
    const int status = ClickedPoint2D(kTempPointPrompt, &x, &y);
    if (status < 1) return status;
    TempPoint2D* p = NearestTempPoint2D(x, y);
    if (!p) continue;
    const int answer = select_point(p->x, p->y);
    gr_point(kHighlightColour, 0, p->x, p->y);
    if (answer != 0) {
      *point = p;
      return answer;
    }
  }
}

int ConfirmLine2D(double x1, double y1, double x2, double y2) {
  SetHighlightShape2D(2, x1, y1, x2, y2, 0, 0);
  DrawHighlightShape2D();
  // The answer is returned as given, and the shape is erased whatever it was.
  const int answer = get_alternative_u2d(kResultQuestion, 0, 1, 1);
  EraseHighlightShape2D();
  return answer;
}

int ConfirmArc3P2D(double x1, double y1, double x2, double y2, double x3, double y3) {
  SetHighlightShape2D(3, x1, y1, x2, y2, x3, y3);
  DrawHighlightShape2D();
  const int answer = get_alternative_u2d(kResultQuestion, 0, 1, 1);
  EraseHighlightShape2D();
  return answer;
}

int ConfirmTempPoints2D() {
  ShowTempPoints2D(kHighlightColour);
  RedrawHighlights2D();
  const int answer = get_alternative_u2d(kResultQuestion, 0, 1, 1);
  ShowTempPoints2D(kHighlightColour);
  RedrawHighlights2D();
  return answer;
}

// Each address must point to a variable of the type its entry names. The result is 1 whatever the
// single reads returned.
int LoadParamBlock(ZdpParam* entries, int count) {
  for (int i = 0; i < count; ++i) {
    ZdpParam& p = entries[i];
    switch (p.type) {
      case ZDP_INT: ZPRM_Get(p.key, ZPRM_INT, static_cast<int*>(p.address)); break;
      case ZDP_DOUBLE: ZPRM_Get(p.key, ZPRM_DOUBLE, static_cast<double*>(p.address)); break;
      case ZDP_TEXT_PTR: {
        // The variable points to the caller's buffer, which keeps a copy.
        auto** var = static_cast<char**>(p.address);
        char* buffer = *var;
        const char* stored = nullptr;
        if (buffer && ZPRM_Get(p.key, ZPRM_TEXT, &stored) && stored) {
          // strncpy puts no zero at the end of a text that fills the space, so the last byte is
          // set by hand. The buffer must hold ZDP_TEXT_BUF_SIZE bytes; a null one is skipped.
          std::strncpy(buffer, stored, ZDP_TEXT_BUF_SIZE - 1);
          buffer[ZDP_TEXT_BUF_SIZE - 1] = 0;
        }
        *var = buffer;
        break;
      }
      default: ZDP_Get(&p, 1); break;
    }
  }
  return 1;
}

}  // extern "C"
