// Splitting a line, arc or spline at a point into two elements, and
// putting the new part into every contour that holds the element.
//
// A split is all or nothing: the point, the new element and every contour
// link it needs are had before the element is touched, so that a failed
// allocation leaves the drawing and its contours as they were rather than
// a contour with a gap.
#include <cmath>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

DraftingEdits2D& edits() { return session_context2d().parts.get<DraftingEdits2D>(); }

struct SplitPlan {
  Point2D p{};
  ElementGeometry2D first{};   // the element's new geometry
  ElementGeometry2D second{};  // the new part's
};

double dist_to(const DetailPoint* a, const Point2D& p) { return Hypot2D(a->x - p.x, a->y - p.y); }

// -1 outside the span, 0 degenerate, 1 planned.
int plan_line(const Element2D* e, SplitPlan* plan) {
  const double ux = e->start->x - plan->p.x, uy = e->start->y - plan->p.y;
  const double vx = e->end->x - plan->p.x, vy = e->end->y - plan->p.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // The point must see the two ends at an angle of at least about 90.6
  // degrees; it need not lie on the line, and is then taken as its foot.
  if ((ux * vx + uy * vy) / (lu * lv) > -0.01) return -1;
  pl(e->start->x, e->start->y, e->end->x, e->end->y, plan->p.x, plan->p.y, &plan->p.x, &plan->p.y);
  const double tol = get_Zor_epsilon_2d();
  if (dist_to(e->start, plan->p) < tol || dist_to(e->end, plan->p) < tol) return 0;
  return 1;
}

int plan_arc(const Element2D* e, SplitPlan* plan) {
  const ArcData2D& a = e->geom.arc;
  double cx, cy, r;
  int sense = 0, collinear = 0;
  dug(e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y, &cx, &cy, &r, &sense, &collinear);
  if (collinear) return 0;
  const double as = std::atan2(e->start->y - cy, e->start->x - cx);
  double ae = std::atan2(e->end->y - cy, e->end->x - cx);
  double ap = std::atan2(plan->p.y - cy, plan->p.x - cx);
  if (sense == 1) {
    if (ae < as) ae += kTwoPi;
    if (ap < as) ap += kTwoPi;
    if (ae < ap) return -1;
  } else {
    if (ae > as) ae -= kTwoPi;
    if (ap > as) ap -= kTwoPi;
    if (!(ae <= ap)) return -1;
  }
  // A point off the circle is taken where its radius meets the circle, so
  // that both parts keep their ends on it.
  plan->p = {a.cx + a.r * std::cos(ap), a.cy + a.r * std::sin(ap)};
  const double tol = get_Zor_epsilon_2d();
  if (dist_to(e->start, plan->p) < tol || dist_to(e->end, plan->p) < tol) return 0;
  plan->first.arc = a;
  plan->first.arc.inner_x = a.cx + a.r * std::cos((as + ap) / 2);
  plan->first.arc.inner_y = a.cy + a.r * std::sin((as + ap) / 2);
  plan->second.arc = a;
  plan->second.arc.inner_x = a.cx + a.r * std::cos((ap + ae) / 2);
  plan->second.arc.inner_y = a.cy + a.r * std::sin((ap + ae) / 2);
  return 1;
}

int plan_spline(const Element2D* e, SplitPlan* plan) {
  const SplineData2D& s = e->geom.spline;
  const double t = edits().spline_param;
  if (!(s.first_param < t && t < s.last_param)) return -1;
  plan->first.spline = s;
  plan->first.spline.last_param = t;
  plan->second.spline = s;
  plan->second.spline.first_param = t;
  return 1;
}

int plan_split(const Element2D* e, SplitPlan* plan) {
  if (!e || !e->start || !e->end || e->type == kElemMarker) return -1;
  const double tol = get_Zor_epsilon_2d();
  if (dist_to(e->start, plan->p) < tol || dist_to(e->end, plan->p) < tol) return 0;
  switch (e->type) {
    case kElemLine: return plan_line(e, plan);
    case kElemArc: return plan_arc(e, plan);
    case kElemSpline: return plan_spline(e, plan);
    default: return -1;
  }
}

int links_needed(const Element2D* e) {
  int n = 0;
  const Detail* d = current_detail();
  for (const Contour2D* c = d && e->contour_count > 0 ? d->first_contour : nullptr; c; c = c->next)
    for (const ContourLink* l = c->first; l; l = l->next)
      if (l->element == e) ++n;
  return n;
}

// Every link the insertion needs, or none.
bool take_links(int n, std::vector<ContourLink*>* pool) {
  for (int i = 0; i < n; ++i) {
    ContourLink* l = alloc_record2d<ContourLink>();
    if (!l) {
      for (ContourLink* k : *pool) free2d(k);
      pool->clear();
      return false;
    }
    pool->push_back(l);
  }
  return true;
}

void insert_with(Element2D* e, Element2D* part, std::vector<ContourLink*>& pool) {
  Detail* d = current_detail();
  DisplayLock2D lock;
  for (Contour2D* c = d ? d->first_contour : nullptr; c; c = c->next) {
    const DetailPoint* walk = c->start;
    for (ContourLink* l = c->first; l && walk; l = l->next) {
      if (l->element != e) {
        walk = member_far_end(l->element, walk);
        continue;
      }
      if (pool.empty()) break;
      ContourLink* n = pool.back();
      pool.pop_back();
      const bool forward = Hypot2D(e->start->x - walk->x, e->start->y - walk->y) < 0.001 ||
                           Hypot2D(e->end->x - walk->x, e->end->y - walk->y) < 0.001;
      // A contour running through the element backwards meets the new
      // part first.
      l->element = forward ? e : part;
      n->element = forward ? part : e;
      n->prev = l;
      n->next = l->next;
      if (l->next) l->next->prev = n; else c->last = n;
      l->next = n;
      ++part->contour_count;
      walk = member_far_end(l->element, walk);
      walk = member_far_end(n->element, walk);
      l = n;
    }
  }
  set_detail_changed(1);
}

}  // namespace

const DetailPoint* member_far_end(const Element2D* e, const DetailPoint* from) {
  const double ds = Hypot2D(e->start->x - from->x, e->start->y - from->y);
  const double de = Hypot2D(e->end->x - from->x, e->end->y - from->y);
  return ds >= de ? e->start : e->end;
}

DraftingEdits2D& drafting_edits2d() { return edits(); }
void reset_drafting_edits2d() { edits() = DraftingEdits2D{}; }

int insert_split_piece(Element2D* e, Element2D* part, DetailPoint* point) {
  (void)point;
  if (!e || !part) return 0;
  std::vector<ContourLink*> pool;
  if (!take_links(links_needed(e), &pool)) return 0;
  insert_with(e, part, pool);
  for (ContourLink* k : pool) free2d(k);
  return 1;
}

int split_element_at_point_ex(Element2D* e, double x, double y, Element2D** out) {
  edits().split_first = edits().split_second = nullptr;
  if (out) *out = nullptr;
  SplitPlan plan;
  plan.p = {x, y};
  const int planned = plan_split(e, &plan);
  if (planned != 1) return planned;
  // Everything the split needs, before the element changes.
  DetailPoint* p = create_point(plan.p.x, plan.p.y);
  if (!p) return -1;
  ElementGeometry2D none{};
  Element2D* part = new_element(e->type, &none, nullptr, nullptr);
  std::vector<ContourLink*> pool;
  if (!part || !take_links(links_needed(e), &pool)) {
    delete_element(part);
    release_point(p);
    return -1;
  }
  EraseElement2D(e);
  {
    DisplayLock2D lock;
    DetailPoint* old_end = e->end;
    if (e->type == kElemArc) e->geom.arc = plan.first.arc, part->geom.arc = plan.second.arc;
    if (e->type == kElemSpline) e->geom.spline = plan.first.spline, part->geom.spline = plan.second.spline;
    e->end = p;
    ++p->refcount;  // both parts end at it
    part->start = p;
    part->end = old_end;  // the element's reference passes to the new part
    part->level = e->level;
    part->contour_colour = e->contour_colour;
  }
  if (e->contour_count > 0) insert_with(e, part, pool);
  for (ContourLink* k : pool) free2d(k);
  DrawElement2D(e);
  DrawElement2D(part);
  edits().split_first = e;
  edits().split_second = part;
  if (out) *out = part;
  set_detail_changed(1);
  return 1;
}

int split_element_at_point(Element2D* e, double x, double y) { return split_element_at_point_ex(e, x, y, nullptr); }
