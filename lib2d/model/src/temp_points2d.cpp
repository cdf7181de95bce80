// The temporary construction points of the running 2D command, the mark
// points, the saved copy and the highlight shape. Linking happens under
// the display lock because the redraw thread draws the lists; drawing is
// done after the lock is left.
#include "lib2d/temp_points2d.h"

#include <cmath>

#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr int kDefaultColour = 15;
constexpr int kMarkColour = 15;
// The highlight colour of colour index 14 in the library's table.
constexpr int kHighlightColours[16] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 14, 15, 15, 0};

// An empty list has both pointers null; otherwise last is the point whose next is null. The
// drawing flag decides whether adding and erasing also draw markers.
struct PointList2D {
  TempPoint2D* first = nullptr;
  TempPoint2D* last = nullptr;
  int drawing = 1;
};

struct TempState2D {
  PointList2D temp, marks, saved;
  int colour = kDefaultColour;
  HighlightShape2D shape;
};

TempState2D& T() {
  return session_context2d().parts.get<TempState2D>();
}

void draw_marker(int colour, const TempPoint2D* p) {
  if (auto f = temp_point_draw_hooks2d().marker) f(colour, p->x, p->y);
}

// Neither this nor link sets next, so the end of a list relies on alloc_record2d giving a record
// with a null next.
TempPoint2D* new_point(double x, double y, double v1, double v2) {
  auto* p = alloc_record2d<TempPoint2D>();
  if (!p) return nullptr;  // alloc2d called on_alloc_failure
  p->x = x, p->y = y, p->value1 = v1, p->value2 = v2;
  return p;
}

void link(PointList2D& l, TempPoint2D* p) {
  if (l.last) l.last->next = p;
  else l.first = p;
  l.last = p;
}

// The point is allocated and filled before the lock is taken, so the lock covers only the
// relinking. The list is unchanged when memory runs out.
TempPoint2D* append(PointList2D& l, double x, double y, double v1, double v2, bool lock) {
  TempPoint2D* p = new_point(x, y, v1, v2);
  if (!p) return nullptr;
  if (lock) {
    DisplayLock2D guard;
    link(l, p);
  } else {
    link(l, p);
  }
  return p;
}

void add_drawn(double x, double y, double v1, double v2) {
  TempPoint2D* p = append(T().temp, x, y, v1, v2, true);
  if (p && T().temp.drawing) draw_marker(T().colour, p);
}

TempPoint2D* prev_of(const PointList2D& l, const TempPoint2D* p) {
  for (TempPoint2D* q = l.first; q; q = q->next)
    if (q->next == p) return q;
  return nullptr;
}

// Takes a walk from the first point, as the links go one way. A point that is not in the list
// leaves it unchanged. p must not be null: prev_of would then match the last point. The caller
// still owns p and frees it.
void unlink(PointList2D& l, TempPoint2D* p) {
  TempPoint2D* prev = prev_of(l, p);
  if (prev) prev->next = p->next;
  else if (l.first == p) l.first = p->next;
  else return;
  if (l.last == p) l.last = prev;
  p->next = nullptr;
}

// Frees every point; with erase, each is drawn in colour 0 first.
void free_list(PointList2D& l, bool erase) {
  TempPoint2D* p;
  {
    // The whole chain is detached under the lock, so a redraw that starts from first finds an
    // empty list while the points are drawn over and freed below.
    DisplayLock2D guard;
    p = l.first;
    l.first = l.last = nullptr;
  }
  while (p) {
    TempPoint2D* next = p->next;
    if (erase) draw_marker(0, p);
    free2d(p);
    p = next;
  }
}

// Measures by |dx| + |dy|, not by the straight distance; on a tie the earlier point wins. Null
// only for an empty list.
TempPoint2D* nearest_in(const PointList2D& l, double x, double y) {
  TempPoint2D* best = nullptr;
  double bd = 0;
  for (TempPoint2D* p = l.first; p; p = p->next) {
    const double d = std::fabs(p->x - x) + std::fabs(p->y - y);
    if (!best || d < bd) best = p, bd = d;
  }
  return best;
}

double window_width() {
  const Detail* d = current_detail();
  return d ? d->window[2] : settings2d().window[2];
}

// Joins each point to the next and does not close the figure: four points give at most three
// elements. An element that cannot be made is left out and the contour is still returned.
template <class Make>
Contour2D* polyline_contour(Make&& make_element) {
  if (TempPointCount2D() < 2) return nullptr;
  Contour2D* c = new_contour();
  if (!c) return nullptr;
  for (TempPoint2D* p = T().temp.first; p && p->next; p = p->next)
    if (Element2D* e = make_element(p, p->next)) add_contour_element(c, e);
  return c;
}

SplineNode2D* node_at(double x, double y, double ix, double iy, double ox, double oy) {
  const double pt[2] = {x, y}, in[2] = {ix, iy}, out[2] = {ox, oy};
  return new_bezier_node(pt, in, out);
}

// A chain of nodes from per-point values; null when one cannot be made.
template <class Node>
SplineNode2D* chain(Node&& node_of) {
  SplineNode2D *first = nullptr, *last = nullptr;
  int i = 0;
  for (TempPoint2D* p = T().temp.first; p; p = p->next, ++i) {
    SplineNode2D* n = node_of(p, i);
    if (!n) {
      free_spline_nodes(first);
      return nullptr;
    }
    if (last) last->next = n;
    else first = n;
    last = n;
  }
  return first;
}

// Makes a graph of the values: x is the path length up to the point, y its value. Points (0,0),
// (3,4), (3,10) give x = 0, 5, 11 and a total of 11.
SplineNode2D* values_along(double* total, bool second) {
  double length = 0;
  const TempPoint2D* prev = nullptr;
  SplineNode2D* out = chain([&](TempPoint2D* p, int) {
    if (prev) length += Hypot2D(p->x - prev->x, p->y - prev->y);
    prev = p;
    return node_at(length, second ? p->value2 : p->value1, 0, 0, 0, 0);
  });
  if (total) *total = length;
  return out;
}

// The nodes of a spline from the lower to the higher parameter.
template <class F>
void each_control(const SplineData2D* s, F&& f) {
  // Widens the parameter range to whole segments: 0.3 to 2 gives nodes 0 to 2, hence 1 + 3 * 2 = 7
  // points. The kEps shifts keep a rounding error at a whole parameter from adding a segment.
  const int lo = static_cast<int>(std::floor(std::fmin(s->first_param, s->last_param) + kEps));
  const int hi = static_cast<int>(std::ceil(std::fmax(s->first_param, s->last_param) - kEps));
  SplineNode2D* n = s->nodes;
  for (int i = 0; i < lo && n; ++i) n = n->next;
  if (!n) return;
  f(n->x, n->y);
  for (int k = lo; k < hi && n->next; ++k) {
    SplineNode2D* m = n->next;
    f(n->out_x, n->out_y);
    f(m->in_x, m->in_y);
    f(m->x, m->y);
    n = m;
  }
}

}  // namespace

TempPointDrawHooks2D& temp_point_draw_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<TempPointDrawHooks2D>();
}

// Frees the lists without drawing over their markers, unlike EndCommand2D and ClearMarkPoints2D.
void reset_temp_points2d() {
  free_list(T().temp, false);
  free_list(T().marks, false);
  free_list(T().saved, false);
  T().temp.drawing = T().marks.drawing = 1;
  T().colour = kDefaultColour;
  T().shape = HighlightShape2D{};
}

void AddTempPoint2D(double x, double y) { add_drawn(x, y, 0, 0); }
void AddTempPointDir2D(double x, double y, double v1, double v2) { add_drawn(x, y, v1, v2); }

void AddTempPointUnique2D(double x, double y) {
  TempPoint2D* n = NearestTempPoint2D(x, y);
  // The same |dx| + |dy| measure as in the search, so if the nearest point is not within the
  // tolerance, no other is.
  if (n && std::fabs(n->x - x) + std::fabs(n->y - y) < get_Zor_epsilon_2d()) return;
  add_drawn(x, y, 0, 0);
}

// Keeps the lowest value among close points, at the place of the first one: after 5, a nearby 3
// lowers value1 to 3 and a nearby 7 changes nothing.
void AddTempPointMin2D(double x, double y, double value, double distance) {
  TempPoint2D* n = NearestTempPoint2D(x, y);
  if (n && std::fabs(n->x - x) + std::fabs(n->y - y) < distance) {
    if (value < n->value1) n->value1 = value;
    return;
  }
  add_drawn(x, y, value, 0);
}

// Besides adding without the lock, this turns drawing off for the points that follow, until
// ShowTempPoints2D, EndCommand2D or a reset turns it on.
void AddTempPointQuiet2D(double x, double y) {
  append(T().temp, x, y, 0, 0, false);
  T().temp.drawing = 0;
}

// p must belong to the temporary list: it is freed whether or not unlink finds it.
void RemoveTempPoint2D(TempPoint2D* p) {
  if (!p) return;
  {
    DisplayLock2D guard;
    unlink(T().temp, p);
  }
  free2d(p);
}

// Returns the new last point, null when the list has become empty.
TempPoint2D* RemoveLastTempPoint2D() {
  TempPoint2D* p = T().temp.last;
  if (!p) return nullptr;
  {
    DisplayLock2D guard;
    unlink(T().temp, p);
  }
  if (T().temp.drawing) draw_marker(0, p);
  free2d(p);
  return T().temp.last;
}

extern "C" void EndCommand2D() {
  // The flag has to be read before it is set back to 1 below, or points that were never drawn
  // would be erased on screen.
  free_list(T().temp, T().temp.drawing != 0);
  T().colour = kDefaultColour;
  T().temp.drawing = 1;
}

void FreeTempPointsQuiet2D() { free_list(T().temp, false); }
void ShowTempPoints2D(int colour) {
  T().temp.drawing = 1;
  T().colour = colour;
}
void SuppressTempPointDraw2D() { T().temp.drawing = 0; }
int TempPointDrawing2D() { return T().temp.drawing; }
int TempPointColour2D() { return T().colour; }

TempPoint2D* FirstTempPoint2D() { return T().temp.first; }
TempPoint2D* LastTempPoint2D() { return T().temp.last; }
// Null starts from the first point, so a loop can begin with null; it must stop at the null after
// the last point or it starts over.
TempPoint2D* NextTempPoint2D(TempPoint2D* p) { return p ? p->next : T().temp.first; }
TempPoint2D* PrevTempPoint2D(TempPoint2D* p) { return p ? prev_of(T().temp, p) : nullptr; }

int TempPointCount2D() {
  int n = 0;
  for (TempPoint2D* p = T().temp.first; p; p = p->next) ++n;
  return n;
}

// Counts from 1; 0 means that p is not in the list.
int TempPointIndex2D(const TempPoint2D* p) {
  int i = 1;
  for (TempPoint2D* q = T().temp.first; q; q = q->next, ++i)
    if (q == p) return i;
  return 0;
}

TempPoint2D* NearestTempPoint2D(double x, double y) { return nearest_in(T().temp, x, y); }

TempPoint2D* NearestTempPointToLocator2D() {
  PickState2D& st = pick_state2d();
  // Only points within 5% of the window width count. Squares are compared, so the root is taken
  // once: a width of 200 gives a limit of 10 and a starting best of 100.
  const double limit = 0.05 * window_width();
  double best = limit * limit;
  TempPoint2D* found = nullptr;
  for (TempPoint2D* p = T().temp.first; p; p = p->next) {
    const double d = Hypot2DSquared(p->x - st.locator_x, p->y - st.locator_y);
    if (d < best) {
      best = d, found = p;
      if (d < kEps) break;
    }
  }
  // The pick state changes only on a hit; without one the earlier nearest point stays.
  if (found) {
    st.nearest = std::sqrt(best);
    set_nearest_point(found->x, found->y, 0);
  }
  return found;
}

// Returns the first point not copied, null when the list was exhausted. Any of the arrays may be
// null; the others need room for count values.
TempPoint2D* CopyTempPointsToArrays2D(int count, double* x, double* y, double* v1, double* v2) {
  TempPoint2D* p = T().temp.first;
  for (int i = 0; i < count && p; ++i, p = p->next) {
    if (x) x[i] = p->x;
    if (y) y[i] = p->y;
    if (v1) v1[i] = p->value1;
    if (v2) v2[i] = p->value2;
  }
  return p;
}

int TempPointsExtents2D(double* x, double* y, double* width, double* height) {
  const HighlightShape2D& s = T().shape;
  if (!T().temp.first && s.kind == 0) return 0;
  Box2D box;
  // The caller's rectangle is input too and can only grow: x = 0 and width = 10 with a point at x
  // = 15 give width 15. On a 0 return it is untouched.
  box.add(*x, *y);
  box.add(*x + *width, *y + *height);
  for (TempPoint2D* p = T().temp.first; p; p = p->next) box.add(p->x, p->y);
  // For kinds 1 to 3 the kind is also the number of shape points to include; another nonzero kind
  // adds none but still returns 1.
  const int n = s.kind >= 1 && s.kind <= 3 ? s.kind : 0;
  for (int i = 0; i < n; ++i) box.add(s.x[i], s.y[i]);
  *x = box.xmin, *y = box.ymin, *width = box.xmax - box.xmin, *height = box.ymax - box.ymin;
  return 1;
}

void AddMarkPoint2D(double x, double y) {
  TempPoint2D* p = append(T().marks, x, y, 0, 0, true);
  if (p && T().marks.drawing) draw_marker(kMarkColour, p);
}

void ClearMarkPoints2D() {
  free_list(T().marks, T().marks.drawing != 0);
  T().marks.drawing = 1;
}

void RedrawMarkPoints2D() {
  if (!T().marks.drawing) return;
  for (TempPoint2D* p = T().marks.first; p; p = p->next) draw_marker(kMarkColour, p);
}

TempPoint2D* NearestMarkPoint2D(double x, double y) { return nearest_in(T().marks, x, y); }

void SaveTempPoints2D() {
  // Appends to what is already saved; call FreeSavedTempPoints2D first to replace an earlier copy.
  for (TempPoint2D* p = T().temp.first; p; p = p->next) append(T().saved, p->x, p->y, p->value1, p->value2, false);
}
void FreeSavedTempPoints2D() { free_list(T().saved, false); }
TempPoint2D* FirstSavedTempPoint2D() { return T().saved.first; }

void SetHighlightShape2D(int kind, double x1, double y1, double x2, double y2, double x3, double y3) {
  HighlightShape2D& s = T().shape;
  s.kind = kind;
  s.x[0] = x1, s.y[0] = y1, s.x[1] = x2, s.y[1] = y2, s.x[2] = x3, s.y[2] = y3;
  s.colour = kHighlightColours[14];
}
const HighlightShape2D& CurrentHighlightShape2D() { return T().shape; }
void ClearHighlightShape2D() { T().shape.kind = 0; }

Element2D* TempLineToElement2D() {
  TempPoint2D* a = T().temp.first;
  if (!a || !a->next) return nullptr;
  return create_line(a->x, a->y, a->next->x, a->next->y);
}

// Uses the first three points in list order and ignores later ones. Points on one line have no
// circle, so they give null.
Element2D* TempArcToElement2D() {
  TempPoint2D* a = T().temp.first;
  if (!a || !a->next || !a->next->next) return nullptr;
  TempPoint2D *b = a->next, *c = b->next;
  double cx = 0, cy = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(a->x, a->y, b->x, b->y, c->x, c->y, &cx, &cy, &r, &dir, &collinear);
  if (collinear) return nullptr;
  return create_arc(a->x, a->y, b->x, b->y, c->x, c->y, cx, cy, r);
}

Contour2D* TempPolylineToContour2D() {
  Contour2D* c = TempPolylineToContourNoDraw2D();
  if (c)
    if (auto f = temp_point_draw_hooks2d().contour) f(c);
  return c;
}

Contour2D* TempPolylineToContourNoDraw2D() {
  return polyline_contour([](TempPoint2D* a, TempPoint2D* b) { return create_line(a->x, a->y, b->x, b->y); });
}

Contour2D* TempPolylineToContourQuiet2D() {
  return polyline_contour([](TempPoint2D* a, TempPoint2D* b) -> Element2D* {
    // create_point returns the existing detail point with a raised count when one coincides, so
    // neighbouring lines share their common vertex.
    DetailPoint* p = create_point(a->x, a->y);
    DetailPoint* q = p ? create_point(b->x, b->y) : nullptr;
    return q ? new_element(kElemLine, nullptr, p, q) : nullptr;
  });
}

void TempPointsToMarkers2D() {
  TempPointDrawHooks2D& h = temp_point_draw_hooks2d();
  for (TempPoint2D* p = T().temp.first; p; p = p->next)
    if (Element2D* e = create_marker(p->x, p->y))
      if (h.created) h.created(e);
  // Called once after the loop, even when no marker was made.
  if (h.close_step) h.close_step();
}

SplineNode2D* TempPointsToNodes2D() {
  return chain([](TempPoint2D* p, int) { return node_at(p->x, p->y, 0, 0, 0, 0); });
}

// A control polygon P0, C, C, P1, C, C, P2 ... of 3k + 1 points (k >= 1).
SplineNode2D* TempPolygonToBezierNodes2D() {
  const int n = TempPointCount2D();
  // Accepts 4, 7, 10 ... points. The loop below follows next pointers without checks and depends
  // on this.
  if (n < 4 || (n - 1) % 3 != 0) return nullptr;
  SplineNode2D *first = nullptr, *last = nullptr;
  TempPoint2D* p = T().temp.first;
  auto push = [&](SplineNode2D* node) {
    if (!node) return false;
    if (last) last->next = node;
    else first = node;
    last = node;
    return true;
  };
  if (!push(node_at(p->x, p->y, 0, 0, p->next->x, p->next->y))) return nullptr;
  // Here p is the control before a node. With points 0 to 6 the first node takes 0 and 1, then p =
  // 2 gives node 3 with out control 4, and p = 5 gives node 6 with none.
  for (p = p->next->next; p; p = p->next->next->next) {
    TempPoint2D* node = p->next;
    TempPoint2D* out = node->next;
    if (!push(node_at(node->x, node->y, p->x, p->y, out ? out->x : 0, out ? out->y : 0))) {
      free_spline_nodes(first);
      return nullptr;
    }
    // Must come before the loop's step, which would go through a null pointer after the last node.
    if (!out) break;
  }
  return first;
}

SplineNode2D* TempValuesAlongPath2D(double* total) { return values_along(total, false); }
SplineNode2D* TempValues2AlongPath2D(double* total) { return values_along(total, true); }

void ContourVerticesToTempPoints2D(const Contour2D* c) {
  if (!c || !c->start) return;
  double px = c->start->x, py = c->start->y;
  AddTempPoint2D(px, py);
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* e = l->element;
    if (!e || !e->start) continue;
    const DetailPoint* a = e->start;
    const DetailPoint* b = e->end ? e->end : e->start;
    // The end farther from the previous vertex is the next one, so elements stored backwards still
    // chain: from (0,0), an element from (10,0) to (0,0) adds (10,0). An element without an end
    // point adds its start.
    const double da = std::fabs(a->x - px) + std::fabs(a->y - py), db = std::fabs(b->x - px) + std::fabs(b->y - py);
    const DetailPoint* far = da > db ? a : b;
    px = far->x, py = far->y;
    AddTempPoint2D(px, py);
  }
}

void SplineControlsToTempPoints2D(const SplineData2D* s) {
  if (s) each_control(s, [](double x, double y) { AddTempPoint2D(x, y); });
}

// The reverse of SplineControlsToTempPoints2D, with the same range and point order; nodes are
// changed in place. The in control of the first node and the out control of the last stay as they
// are.
void TempPointsToSplineControls2D(SplineData2D* s) {
  if (!s) return;
  const int lo = static_cast<int>(std::floor(std::fmin(s->first_param, s->last_param) + kEps));
  const int hi = static_cast<int>(std::ceil(std::fmax(s->first_param, s->last_param) - kEps));
  SplineNode2D* n = s->nodes;
  for (int i = 0; i < lo && n; ++i) n = n->next;
  TempPoint2D* p = T().temp.first;
  if (!n || !p) return;
  n->x = p->x, n->y = p->y;
  for (int k = lo; k < hi && n->next; ++k) {
    SplineNode2D* m = n->next;
    TempPoint2D* a = p->next;
    TempPoint2D* b = a ? a->next : nullptr;
    TempPoint2D* c = b ? b->next : nullptr;
    // Checked before anything of the segment is written, so with too few points a segment is
    // either set whole or left alone.
    if (!c) return;
    n->out_x = a->x, n->out_y = a->y;
    m->in_x = b->x, m->in_y = b->y;
    m->x = c->x, m->y = c->y;
    n = m, p = c;
  }
}

// Returns 0 and moves nothing when the new place is closer than the tolerance to a neighbour. With
// keep_smooth the list is read as a polygon laid out as for TempPolygonToBezierNodes2D.
int MoveTempPoint2D(int keep_smooth, TempPoint2D* p, double x, double y) {
  if (!p) return 0;
  const double tol = get_Zor_epsilon_2d();
  TempPoint2D* prev = PrevTempPoint2D(p);
  TempPoint2D* next = p->next;
  for (TempPoint2D* q : {prev, next})
    if (q && Hypot2D(q->x - x, q->y - y) < tol) return 0;
  // Taken before p is overwritten, as the neighbours of a node are shifted by it later.
  const double dx = x - p->x, dy = y - p->y;
  p->x = x, p->y = y;
  if (!keep_smooth) return 1;
  // From 0, so that i % 3 tells the role: 0 a node, 1 the control after a node, 2 the control
  // before one.
  const int i = TempPointIndex2D(p) - 1;
  auto at = [](int k) -> TempPoint2D* {
    if (k < 0) return nullptr;
    TempPoint2D* q = T().temp.first;
    for (int j = 0; j < k && q; ++j) q = q->next;
    return q;
  };
  // The control on the other side of a node keeps its distance from it
  // and turns to stay opposite the moved one.
  auto mirror = [](TempPoint2D* node, TempPoint2D* moved, TempPoint2D* other) {
    if (!node || !moved || !other) return;
    const double keep = Hypot2D(other->x - node->x, other->y - node->y);
    const double vx = moved->x - node->x, vy = moved->y - node->y;
    double len = Hypot2D(vx, vy);
    // Avoids a division by zero when the moved control lies on its node; if both controls do,
    // nothing is turned.
    if (len < kEps) len = keep;
    if (len < kEps) return;
    // With the node at (0,0), the moved control at (3,4) and the other 10 away, the other goes to
    // (-6,-8).
    other->x = node->x - keep * vx / len;
    other->y = node->y - keep * vy / len;
  };
  switch (i % 3) {
    // A moved node carries both its controls along by the same offset, so the tangent there is
    // kept.
    case 0:
      for (TempPoint2D* q : {prev, next})
        if (q) q->x += dx, q->y += dy;
      break;
    // For i = 4 the node is 3 and the opposite control 2. For i = 1 there is no opposite control:
    // at(-1) is null and mirror does nothing.
    case 1: mirror(at(i - 1), p, at(i - 2)); break;
    case 2: mirror(at(i + 1), p, at(i + 2)); break;
  }
  return 1;
}
