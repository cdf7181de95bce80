// The commands that turn objects into others or regroup them: splines into
// contours of lines and arcs and contours into splines (the old object
// deleted, hidden or kept), the refit of a spline through its points, the
// joining of picked elements into contours, the release of a contour's end
// members and the two values a contour keeps.
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "drawing_steps2d.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/create2d.h"
#include "lib2d/curve_fitting.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/input2d.h"
#include "lib2d/point_commands2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d::drawing;

constexpr int kSplinePrompt = 4, kContourPrompt = 7, kSelectPrompt = 466, kValuesPrompt = 470;
constexpr int kOldQuestion = 395, kOldAlternatives = 396, kCountMessage = 305, kValues = 630;

// In the answers, 1 deletes the old object, 2 hides it and 3 keeps it; values below 1 choose none
// of these.
int ask_old_objects() { return get_alternative2d(kOldQuestion, kOldAlternatives, 3, 1); }

// What becomes of the old object, recorded in the open step.
void settle_old(int choice, const ObjectRef2D& old, Element2D* made_element, Contour2D* made_contour) {
  if (choice != 2) {
    if (made_element) Undo_createE(made_element);
    if (made_contour) Undo_createC(made_contour);
  }
  if (choice == 1) Undo_deleteObject(&old);
  if (choice == 2) HideObject2D(&old);
  // The old object is still written to after Undo_deleteObject, so it has to live until the step
  // is closed.
  if (old.kind == kKindContour) static_cast<Contour2D*>(old.object)->selected = 0;
  else static_cast<Element2D*>(old.object)->selected = 0;
  if (made_element) DrawElement2D(made_element);
  if (made_contour) DrawContour2D(made_contour);
}

Contour2D* spline_to_contour(const Element2D* spline) {
  // The conversion is a hook that may not be installed. A null hook gives a null result, which
  // callers handle like a failed conversion.
  auto convert = point_command_hooks2d().spline_to_arc_contour;
  return convert ? convert(spline) : nullptr;
}
Element2D* contour_to_spline(const Contour2D* c) {
  auto convert = point_command_hooks2d().contour_to_spline;
  return convert ? convert(c) : nullptr;
}

// One object of a conversion: the new object, or false when it failed.
bool convert_one(int kinds, const ObjectRef2D& ref, Element2D** element, Contour2D** contour) {
  *element = nullptr, *contour = nullptr;
  // The object is taken as a contour without a look at its kind, which relies on the selection
  // having been made with the same `kinds`.
  if (kinds == 16) {
    *element = contour_to_spline(static_cast<Contour2D*>(ref.object));
    return *element != nullptr;
  }
  if (ref.kind == kKindElement) {
    auto* spline = static_cast<Element2D*>(ref.object);
    if (spline->type != kElemSpline) return false;
    // The smoothing is given the spline's own geometry and not a copy, so it acts on the old
    // spline even if that one is kept.
    if (kinds == 24) snap_smooth_nodes(&spline->geom.spline);
    *contour = spline_to_contour(spline);
    return *contour != nullptr;
  }
  // A contour takes the way through a spline that exists only here. It is deleted whether or not
  // the second conversion succeeds.
  Element2D* temporary = contour_to_spline(static_cast<Contour2D*>(ref.object));
  if (!temporary) return false;
  snap_smooth_nodes(&temporary->geom.spline);
  *contour = spline_to_contour(temporary);
  delete_element(temporary);
  return *contour != nullptr;
}

// Splines to contours (8), contours to splines (16), both to contours
// of lines and arcs (24).
void conversions(int kinds) {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectPrompt, kinds, &list) < 1) {
      FreeSelection2D(&list);
      return;
    }
    // The question is asked once and its answer holds for the whole selection.
    const int choice = ask_old_objects();
    // A negative answer ends the command. An answer of 0 ends it only for kinds 8; for 16 and 24
    // the selection is dropped and a new one is asked for.
    if (choice < 0 || (choice == 0 && kinds == 8)) {
      FreeSelection2D(&list);
      return;
    }
    if (choice > 0) {
      // All objects of the selection share one step, so they are undone together.
      Undo_beginStep();
      bool failed = false;
      for (ObjectList2D* n = list; n; n = n->next) {
        if (!n->ref) continue;
        Element2D* e;
        Contour2D* c;
        // `e` and `c` may start without a value because convert_one sets both to null before it
        // does anything else. For kinds 16 and 24 `failed` stays false, so an object that cannot
        // be converted is unselected and the next one is tried.
        if (!failed && convert_one(kinds, *n->ref, &e, &c)) {
          settle_old(choice, *n->ref, e, c);
        } else {
          // A spline that cannot be converted stops the run: it and the
          // rest are only unselected.
          failed = kinds == 8;
          if (n->ref->kind == kKindElement) static_cast<Element2D*>(n->ref->object)->selected = 0;
        }
      }
      // The selection marks are taken off before the step deletes the
      // old objects.
      FreeSelection2D(&list);
      Undo_closeStep();
      RedrawDetail();
    }
    FreeSelection2D(&list);
  }
}

// The spline's point at a parameter.
Point2D spline_point(const SplineData2D& s, const std::vector<double>& x, const std::vector<double>& y, double p) {
  // The whole part of the parameter selects the span and the rest is the place within it. The last
  // node has no span of its own: with 4 nodes and p = 3, i drops from 3 to 2 and t becomes 1, the
  // end of the last span.
  const int spans = s.node_count - 1;
  int i = static_cast<int>(std::floor(p));
  if (i >= spans) i = spans - 1;
  if (i < 0) i = 0;
  const double t = p - i;
  return {bezier_value(t, x[3 * i], x[3 * i + 1], x[3 * i + 2], x[3 * i + 3]),
          bezier_value(t, y[3 * i], y[3 * i + 1], y[3 * i + 2], y[3 * i + 3])};
}

void refit_splines() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kSplinePrompt, 8, &ref) < 1) return;
    Element2D* old = element_of(ref);
    if (!old || old->type != kElemSpline) continue;
    const SplineData2D& s = old->geom.spline;
    // The last span reads up to index 3 * (node_count - 1), so the tables have room beyond that.
    std::vector<double> x(3 * s.node_count + 3), y(3 * s.node_count + 3);
    if (s.node_count < 2 || !spline_tables(s, x.data(), y.data())) continue;
    // The parameters may run in either direction; the points are taken from the lower to the
    // higher.
    const double lo = std::fmin(s.first_param, s.last_param), hi = std::fmax(s.first_param, s.last_param);
    std::vector<double> px, py;
    auto take = [&](const Point2D& p) { px.push_back(p.x), py.push_back(p.y); };
    take(spline_point(s, x, y, lo));
    // Starting above `lo` and stopping below `hi` keeps the two ends from being taken twice. With
    // lo = 0.5 and hi = 3 the points are at 0.5, 1, 2 and 3.
    for (int k = static_cast<int>(std::floor(lo)) + 1; k < hi; ++k) take(spline_point(s, x, y, k));
    take(spline_point(s, x, y, hi));
    if (px.size() <= 2) {
      error_message2d(kMsgRefitTooFew2D);
      continue;
    }
    int count = static_cast<int>(px.size());
    double *cx = nullptr, *cy = nullptr;
    Element2D* made = nullptr;
    // `count` goes in as the number of points and comes back as the number of spans. Neighbouring
    // spans share a control point, so 4 spans need 13.
    if (fit_bezier_spline(px.data(), py.data(), &count, get_Zor_epsilon_2d(), &cx, &cy) && count >= 1)
      made = create_bezier_spline(3 * count + 1, cx, cy);
    // The arrays are freed here on success and failure alike; they start as null, which free
    // accepts.
    std::free(cx);
    std::free(cy);
    if (!made) continue;
    const int choice = ask_old_objects();
    Undo_beginStep();
    // The new spline exists already, so an answer below 1 keeps both objects instead of dropping
    // it. If the pick did not refer to an element directly, a reference to the old spline is
    // built, so that deleting or hiding hits the spline itself.
    settle_old(choice < 1 ? 3 : choice, ref.kind == kKindElement ? ref : ObjectRef2D{kKindElement, old, nullptr, 0, 0, 0, 0}, made,
               nullptr);
    Undo_closeStep();
    if (choice < 0) return;
  }
}

// Joins the marked free elements into contours from the origin on: the
// element with the nearest end next, its other end the next point.
void ChainMarkedElements2D(std::set<Element2D*> marked) {
  const double tol = get_Zor_epsilon_2d();
  Point2D at{0, 0};
  Contour2D* current = nullptr;
  int done = 0;
  // Each round removes one element from the set, so the loop ends. With A from (5,0) to (9,0) and
  // B from (1,0) to (4,0), B comes first at distance 1, the point moves to (4,0), and A follows.
  while (!marked.empty()) {
    Element2D* best = nullptr;
    bool best_at_start = true;
    double best_d = 0;
    for (Element2D* e : marked) {
      for (int end = 0; end < 2; ++end) {
        const DetailPoint* p = end ? e->end : e->start;
        const double d = std::hypot(p->x - at.x, p->y - at.y);
        if (!best || d < best_d) best = e, best_d = d, best_at_start = end == 0;
      }
      // An end this close counts as a direct hit, so the remaining elements need not be measured.
      if (best_d < tol / 10) break;
    }
    marked.erase(best);
    // Markers are used up without moving the current point.
    if (best->type == kElemMarker) continue;
    // Nearness only sets the order. Whether the element really joins is decided by
    // add_contour_element, and a refusal starts a new contour with that element.
    if (!current || !add_contour_element(current, best)) {
      current = new_contour();
      if (!current) return;
      add_contour_element(current, best);
    }
    DrawContour2D(current);
    const DetailPoint* other = best_at_start ? best->end : best->start;
    at = {other->x, other->y};
    if (++done % 10 == 0) message2d(kCountMessage, done);
  }
}

void auto_contours() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kSelectPrompt, 14, &list) < 1) {
      FreeSelection2D(&list);
      return;
    }
    std::set<Element2D*> marked;
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->kind == kKindElement) {
        auto* e = static_cast<Element2D*>(n->ref->object);
        // Elements that already belong to a contour stay out, and the set keeps an element from
        // being chained twice.
        if (e->contour_count == 0) marked.insert(e);
      }
    FreeSelection2D(&list);
    ChainMarkedElements2D(marked);
  }
}

void release_contour_ends() {
  ObjectRef2D ref{};
  if (PickObject2D(kContourPrompt, 16, &ref) < 1) return;
  Contour2D* c = static_cast<Contour2D*>(ref.object);
  int at_end = 0;
  for (;;) {
    EndCommand2D();
    if (c->start) AddTempPoint2D(c->start->x, c->start->y);
    if (c->end) AddTempPoint2D(c->end->x, c->end->y);
    // The link is fetched anew in every round, because removing a member changes which one is
    // first or last.
    ContourLink* link = at_end ? c->last : c->first;
    if (!link) return;
    ObjectRef2D member{kKindElement, link->element, nullptr, 0, 0, 0, 0};
    const int status = zor_confirm_object(&member);
    if (status < 0) return;
    // Status 0 does not release the member but moves to the other end of the contour.
    if (status == 0) {
      at_end = !at_end;
      continue;
    }
    Element2D* taken = link->element;
    // The only member left is released by dissolving the contour. `c` must not be used after that,
    // hence the return.
    if (c->first == c->last) {
      dissolve_contour(c);
      DrawElement2D(taken);
      return;
    }
    remove_contour_end(at_end, c);
    taken->contour_colour = 0;
    DrawElement2D(taken);
  }
}

void contour_values() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kValuesPrompt, 16, &list) < 1) {
      FreeSelection2D(&list);
      return;
    }
    const ObjectList2D* first = list;
    int answer = 0;
    if (first && first->ref && first->ref->kind == kKindContour) {
      const auto* c = static_cast<const Contour2D*>(first->ref->object);
      // The dialog starts with the values of the first contour, and on acceptance they are written
      // to every selected contour, overwriting differing ones.
      double height = c->height, second = c->second;
      answer = edit_params_u2d(0, kValues, &height, &second);
      if (answer > 0) {
        for (ObjectList2D* n = list; n; n = n->next)
          if (n->ref && n->ref->kind == kKindContour) {
            auto* k = static_cast<Contour2D*>(n->ref->object);
            k->height = height, k->second = second;
          }
        set_detail_changed(1);
      }
    }
    FreeSelection2D(&list);
    // An answer of 0 changes nothing and leads to the next selection; a negative one ends the
    // command.
    if (answer < 0) return;
  }
}

}  // namespace

extern "C" {
int SplinesToArcContoursCommand(int) {
  conversions(8);
  return 0;
}
int ContoursToSplinesCommand(int) {
  conversions(16);
  return 0;
}
int ToArcContoursCommand(int) {
  conversions(24);
  return 0;
}
int RefitSplineCommand(int) {
  refit_splines();
  return 0;
}
int AutoContoursCommand(int) {
  auto_contours();
  return 0;
}
int ReleaseContourEndsCommand(int) {
  release_contour_ends();
  return 0;
}
int ContourValuesCommand(int) {
  contour_values();
  return 0;
}
}  // extern "C"
