// The corners of a contour rounded by an arc of a radius or made sharp,
// and the radius of a rounding arc between two tangent members changed
// (radius 0 takes the arc out): the contour is rebuilt as a new contour in
// one undo step.
#include <cmath>
#include <vector>

#include "lib2d/copy2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/modify_commands2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kCornerPrompt = 9, kContours = 16, kRadiusDialog = 173, kShownColour = 14;
constexpr int kMemberFlags = 47;  // points, lines, arcs, splines, also as members
constexpr double kSmoothBelow = 0.01, kSmoothAbove = 6.2731853071795864, kFar = 3.4028234663852886e38;

// The radius of the last fillet, offered by the next.
struct FilletRadius2D {
  double radius = 0;
};
double& last_radius() { return session_context2d().parts.get<FilletRadius2D>().radius; }

double tolerance() { return get_Zor_epsilon_2d(); }
double dist(const DetailPoint* p, double x, double y) { return std::hypot(p->x - x, p->y - y); }
double dist(const Point2D& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// Whether the contour turns smoothly where the member m has its point p
// (a free end of an open contour counts as smooth).
bool smooth_at(const Contour2D* c, const Element2D* m, const DetailPoint* p, double param) {
  set_nearest_point(p->x, p->y, param);
  double t1[2], t2[2];
  LeadElementEndPoints(c, m, t1, t2);
  const double d = std::fabs(std::atan2(t1[0], t1[1]) - std::atan2(t2[0], t2[1]));
  return d < kSmoothBelow || d > kSmoothAbove;
}

bool arc_mode(const Contour2D* c, const Element2D* m) {
  const bool spline = m->type == kElemSpline;
  if (!smooth_at(c, m, m->start, spline ? m->geom.spline.first_param : 0)) return false;
  return smooth_at(c, m, m->end, spline ? m->geom.spline.last_param : 0);
}

// Distance from (x, y) to the nearest point of an element; far for none.
double distance_to(const Element2D* e, double x, double y) {
  if (!e) return kFar;
  set_locator2d(x, y);
  set_norma(kFar);
  if (!element_hits_aperture(e, kMemberFlags)) return kFar;
  return pick_state2d().nearest;
}

// Whether (x, y) lies on the element within the reach.
bool lies_on(const Element2D* e, double x, double y, double reach) {
  set_locator2d(x, y);
  set_norma(reach);
  return element_hits_aperture(e, kMemberFlags) != 0;
}

// The corner of the picked member: its elements V and W (in the order the
// contour runs) and whether the picked member is the arc to replace.
struct Corner {
  Contour2D* contour = nullptr;
  Element2D* picked = nullptr;
  Element2D* v = nullptr;
  Element2D* w = nullptr;
  bool arc = false;
  double px = 0, py = 0;
};

bool find_corner(Corner* k) {
  Contour2D* c = k->contour;
  ContourLink* at = nullptr;
  for (ContourLink* l = c->first; l; l = l->next)
    if (l->element == k->picked) at = l;
  if (!at || c->first == c->last) return false;
  const bool closed = dist(c->start, c->end->x, c->end->y) < tolerance();
  Element2D* pred = at->prev ? at->prev->element : closed ? c->last->element : nullptr;
  Element2D* succ = at->next ? at->next->element : closed ? c->first->element : nullptr;
  if (k->arc) {
    if (!pred || !succ || pred == succ) return false;
    k->v = pred, k->w = succ;
    return true;
  }
  if (distance_to(succ, k->px, k->py) <= distance_to(pred, k->px, k->py)) k->v = k->picked, k->w = succ;
  else k->v = pred, k->w = k->picked;
  return k->v && k->w;
}

// The members concerned shown in the colour of attention while the
// radius is asked; false when the dialog was not confirmed.
bool ask_radius(const Corner& k, double* r) {
  std::vector<Element2D*> shown;
  if (k.arc) shown = {k.picked};
  else shown = {k.v, k.w};
  std::vector<int32_t> kept;
  for (Element2D* e : shown) {
    kept.push_back(e->contour_colour);
    {
      DisplayLock2D lock;
      e->contour_colour = kShownColour;
    }
    DrawElement2D(e);
  }
  *r = k.arc ? k.picked->geom.arc.r : last_radius();
  const int answer = edit_params2d(0, kRadiusDialog, r);
  for (size_t i = 0; i < shown.size(); ++i) {
    {
      DisplayLock2D lock;
      shown[i]->contour_colour = kept[i];
    }
    DrawElement2D(shown[i]);
  }
  if (answer != 1) return false;
  if (!k.arc) last_radius() = *r;
  return true;
}

// A copy of a member that keeps its colour.
Element2D* member_copy(const Element2D* e) {
  set_transform_move(0, 0);
  Element2D* m = copy_element_transformed(e);
  if (m) m->colour = e->colour, m->contour_colour = e->contour_colour;
  return m;
}

// The copy cut or lengthened to (x, y); of a cut the piece that keeps the
// copy's end farther from the point stays and the other goes at once, so
// that no stray piece is left in the drawing. The piece kept.
Element2D* cut_to(Element2D* e, double x, double y, double param) {
  const bool keep_start = dist(e->start, x, y) >= dist(e->end, x, y);
  const double sx = e->start->x, sy = e->start->y, ex = e->end->x, ey = e->end->y;
  Element2D* part = SplitOrExtendFree2D(e, x, y, param);
  if (!part) return e;
  const double kx = keep_start ? sx : ex, ky = keep_start ? sy : ey;
  const bool part_holds = dist(part->start, kx, ky) < tolerance() || dist(part->end, kx, ky) < tolerance();
  Element2D* gone = part_holds ? e : part;
  EraseElement2D(gone);
  delete_element(gone);
  return part_holds ? part : e;
}

// The hit of the last intersection nearest to (px, py); false for none.
bool nearest_hit(double px, double py, TempPoint2D* out) {
  bool found = false;
  double best = kFar;
  for (TempPoint2D* t = FirstTempPoint2D(); t; t = NextTempPoint2D(t)) {
    const double d = std::hypot(t->x - px, t->y - py);
    if (d < best) best = d, *out = *t, found = true;
  }
  return found;
}

bool intersect(Element2D* a, Element2D* b, double px, double py, TempPoint2D* hit) {
  const ObjectRef2D ra{kKindElement, a, nullptr, 0, 0, 0, 0};
  const ObjectRef2D rb{kKindElement, b, nullptr, 0, 0, 0, 0};
  SuppressTempPointDraw2D();
  IntersectElements2D(&ra, &rb);
  const bool found = nearest_hit(px, py, hit);
  FreeTempPointsQuiet2D();
  return found;
}

// Two arcs that do not meet: each is cut or lengthened at its crossing
// with the line through both centres nearest to the pick.
void meet_arcs(Element2D** a, Element2D** b, double px, double py) {
  const ArcData2D &ga = (*a)->geom.arc, &gb = (*b)->geom.arc;
  Element2D* line = create_line_nodraw(ga.cx, ga.cy, gb.cx, gb.cy);
  if (!line) return;
  TempPoint2D hit{};
  if (intersect(*a, line, px, py, &hit)) *a = cut_to(*a, hit.x, hit.y, 0);
  if (intersect(*b, line, px, py, &hit)) *b = cut_to(*b, hit.x, hit.y, 0);
  delete_element(line);
}

// The corner copies brought to the corner point: V's and W's copies.
struct CornerCopies {
  Element2D* v = nullptr;
  Element2D* w = nullptr;
  Element2D* arc = nullptr;
};

void free_copies(CornerCopies* cc) {
  for (Element2D** e : {&cc->v, &cc->w, &cc->arc}) {
    if (!*e || (*e)->contour_count > 0) continue;
    EraseElement2D(*e);
    delete_element(*e);
  }
  *cc = CornerCopies{};
}

bool sharpen(const Corner& k, CornerCopies* cc) {
  cc->v = member_copy(k.v), cc->w = member_copy(k.w);
  if (!cc->v || !cc->w) return false;
  TempPoint2D x{};
  if (intersect(k.v, k.w, k.px, k.py, &x)) {
    cc->v = cut_to(cc->v, x.x, x.y, x.value1);
    cc->w = cut_to(cc->w, x.x, x.y, x.value2);
  } else if (k.v->type == kElemArc && k.w->type == kElemArc) {
    meet_arcs(&cc->v, &cc->w, k.px, k.py);
  }
  return true;
}

// The copy split where the arc touches it, the piece that goes on away
// from the arc kept; false when the point lies off the copy's span and
// not at one of its ends (the arc would leave a gap).
bool trim_at_tangent(Element2D** e, Element2D* arc, const Point2D& t, double param) {
  if ((*e)->type == kElemSpline) drafting_edits2d().spline_param = param;
  const int r = split_element_at_point(*e, t.x, t.y);
  if (r == 1) {
    set_trim_mode(1);
    if (Element2D* kept = drop_piece_toward(arc, t.x, t.y)) *e = kept;
    return true;
  }
  if (r == 0) return true;
  const double reach = 2 * tolerance();
  return dist((*e)->start, t.x, t.y) < reach || dist((*e)->end, t.x, t.y) < reach;
}

// The rounding arc of radius r between the corner copies: of the
// candidates that touch both copies the one whose centre is nearest to
// the pick. False when there is none.
bool round_corner(const Corner& k, double r, CornerCopies* cc) {
  TangentCircles2D candidates;
  FilletCandidates2D(cc->v, cc->w, r, k.px, k.py, &candidates);
  const double reach = 2 * tolerance();
  const TangentCircle2D* best = nullptr;
  for (const TangentCircle2D& c : candidates) {
    if (!lies_on(cc->v, c.p1.x, c.p1.y, reach) || !lies_on(cc->w, c.p3.x, c.p3.y, reach)) continue;
    if (!best || dist(c.c, k.px, k.py) < dist(best->c, k.px, k.py)) best = &c;
  }
  if (!best) return false;
  cc->arc = create_arc_nodraw(best->p1.x, best->p1.y, best->p2.x, best->p2.y, best->p3.x, best->p3.y, best->c.x,
                              best->c.y, best->r);
  if (!cc->arc) return false;
  return trim_at_tangent(&cc->v, cc->arc, best->p1, best->param1) &&
         trim_at_tangent(&cc->w, cc->arc, best->p3, best->param2);
}

// The new contour: the members in order, V's place taking V's copy and
// the arc, W's place W's copy, the replaced arc left out; it runs as the
// picked one and takes over its state, level, colour and values.
Contour2D* rebuilt(const Corner& k, const CornerCopies& cc) {
  Contour2D* old = k.contour;
  Contour2D* t = new_contour();
  if (!t) return nullptr;
  t->selected = old->selected, t->level = old->level, t->colour = old->colour;
  t->height = old->height, t->second = old->second;
  const Element2D* first_source = nullptr;
  Element2D* first_copy = nullptr;
  bool whole = true;
  for (const ContourLink* l = old->first; l && whole; l = l->next) {
    std::vector<Element2D*> put;
    if (l->element == k.v) {
      put.push_back(cc.v);
      if (cc.arc) put.push_back(cc.arc);
    } else if (l->element == k.w) {
      put.push_back(cc.w);
    } else if (!(k.arc && l->element == k.picked)) {
      Element2D* m = member_copy(l->element);
      if (!m) whole = false;
      put.push_back(m);
    }
    for (Element2D* e : put) {
      if (!whole || !add_contour_element(t, e)) {
        whole = false;
        if (e && e->contour_count == 0 && e != cc.v && e != cc.w && e != cc.arc) delete_element(e);
        break;
      }
      if (!first_copy) first_copy = e, first_source = l->element;
    }
  }
  if (!whole) {
    dissolve_contour(t);
    return nullptr;
  }
  int was = 1, now = 1;
  if (contour_member_direction(old, first_source, &was) && contour_member_direction(t, first_copy, &now) && was != now)
    reverse_contour(t);
  return t;
}

// Rounds or sharpens the corner; false (nothing changed) when it cannot.
bool apply(const Corner& k, double r) {
  CornerCopies cc;
  const bool made = sharpen(k, &cc) && (std::fabs(r) <= tolerance() || round_corner(k, std::fabs(r), &cc));
  Contour2D* t = made ? rebuilt(k, cc) : nullptr;
  if (!t) {
    free_copies(&cc);
    return false;
  }
  EraseContour2D(k.contour);
  Undo_beginStep();
  Undo_createC(t);
  Undo_deleteC(k.contour);
  Undo_closeStep();
  DrawContour2D(t);
  set_detail_changed(1);
  return true;
}

}  // namespace

void ContourFilletCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kCornerPrompt, kContours, &ref) < 1) return;
    Corner k;
    k.contour = static_cast<Contour2D*>(ref.object);
    k.picked = static_cast<Element2D*>(ref.sub_object);
    k.px = ref.x, k.py = ref.y;
    if (!k.contour || !k.picked || !k.contour->first) continue;
    k.arc = arc_mode(k.contour, k.picked);
    if (k.arc && k.picked->type != kElemArc) continue;
    if (!find_corner(&k)) continue;
    double r = 0;
    if (!ask_radius(k, &r)) return;
    apply(k, r);
  }
}
