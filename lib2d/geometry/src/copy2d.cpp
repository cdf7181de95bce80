// Copies of elements, contours, records, texts and dimensions through the
// current transform.
#include "lib2d/copy2d.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "lib2d/alloc2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/transform2d.h"

namespace {

// Room for the nodes of an arc or a full circle as Bezier segments.
constexpr int kArcNodes = 13;

// Common last step of the element copies. The coordinates are those of the source, since the
// points are created through the transform here. With one_point both ends share a single point, as
// for markers and circles, so it is released only once on failure. Anything g owns stays with the
// caller when null is returned.
Element2D* element_between(int32_t type, const ElementGeometry2D* g, double x1, double y1, double x2, double y2,
                           bool one_point) {
  DetailPoint* a = create_point_transformed(x1, y1);
  DetailPoint* b = one_point ? a : (a ? create_point_transformed(x2, y2) : nullptr);
  Element2D* e = b ? new_element(type, g, a, b) : nullptr;
  if (!e) {
    release_point(a);
    if (!one_point) release_point(b);
  }
  return e;
}

// Nodes of a curve (start, a point on it, end; a full circle when start and
// end are one) through the transform, as a spline element.
Element2D* curve_as_spline(double x1, double y1, double xm, double ym, double x2, double y2) {
  SplineNode2D nodes[kArcNodes] = {};
  SplineData2D data{};
  arc_to_bezier(x1, y1, xm, ym, x2, y2, &data, nodes);
  if (data.node_count < 2) return nullptr;
  // The nodes so far sit in the local array, which ends with this function. The element needs
  // allocated ones, and the transform is applied in the same pass.
  data.nodes = copy_spline_nodes_transformed(data.nodes);
  if (!data.nodes) return nullptr;
  data.first_param = 0;
  data.last_param = data.node_count - 1;
  ElementGeometry2D g{};
  g.spline = data;
  Element2D* e = element_between(kElemSpline, &g, x1, y1, x2, y2, false);
  // No element took the nodes over, so they are released here.
  if (!e) free_spline_nodes(data.nodes);
  return e;
}

Element2D* copy_arc(const Element2D* e) {
  const ArcData2D& a = e->geom.arc;
  // A stretch does not keep an arc circular, so the arc is first turned into Bezier nodes, and
  // those are transformed.
  if (get_transform_kind() == kTransformStretch)
    return curve_as_spline(e->start->x, e->start->y, a.inner_x, a.inner_y, e->end->x, e->end->y);
  ElementGeometry2D g{};
  g.arc = a;
  transform_point(&g.arc.cx, &g.arc.cy);
  transform_point(&g.arc.inner_x, &g.arc.inner_y);
  // Measured again between the transformed points, so that the radius follows any scaling.
  g.arc.r = Hypot2D(g.arc.inner_x - g.arc.cx, g.arc.inner_y - g.arc.cy);
  return element_between(kElemArc, &g, e->start->x, e->start->y, e->end->x, e->end->y, false);
}

// A circle stays a circle of the transformed centre and size; a stretch
// across a line makes it an oval, kept as a closed spline.
Element2D* copy_circle(const Element2D* e) {
  const double cx = e->start->x, cy = e->start->y, r = e->geom.radius;
  if (get_transform_kind() == kTransformStretch) return curve_as_spline(cx + r, cy, cx - r, cy, cx + r, cy);
  // The new radius is the distance between the transformed centre and a transformed point of the
  // rim. The stretch case above passes equal ends and the opposite point, which arc_to_bezier
  // reads as a full circle.
  double px = cx + r, py = cy, qx = cx, qy = cy;
  transform_point(&px, &py);
  transform_point(&qx, &qy);
  ElementGeometry2D g{};
  g.radius = Hypot2D(px - qx, py - qy);
  return element_between(kElemCircle, &g, cx, cy, cx, cy, true);
}

Element2D* copy_spline(const Element2D* e) {
  ElementGeometry2D g{};
  g.spline = e->geom.spline;
  g.spline.nodes = copy_spline_nodes_transformed(e->geom.spline.nodes);
  if (!g.spline.nodes) return nullptr;
  Element2D* c = element_between(kElemSpline, &g, e->start->x, e->start->y, e->end->x, e->end->y, false);
  if (!c) free_spline_nodes(g.spline.nodes);
  return c;
}

char* copy_string(const char* s) { return s ? dup_text2d(s, std::strlen(s)) : nullptr; }

// The owned texts of a copied text block are its own.
bool own_block_texts(Text2D* t, const Text2D* source) {
  // Both pointers are replaced before the result is known, so that deleting a half-made copy
  // cannot release the source's texts. Callers must therefore delete the copy when this returns
  // false.
  t->string = copy_string(source->string);
  t->per_char = nullptr;
  // The per-character values run parallel to the string, so its length gives their number.
  if (source->per_char && source->string) {
    const size_t n = std::strlen(source->string);
    t->per_char = static_cast<signed char*>(alloc2d(n + 1));
    if (t->per_char) std::memcpy(t->per_char, source->per_char, n);
  }
  return (t->string || !source->string) && (t->per_char || !source->per_char);
}

}  // namespace

SplineNode2D* copy_spline_nodes_transformed(const SplineNode2D* first) {
  SplineNode2D* head = nullptr;
  SplineNode2D* last = nullptr;
  for (const SplineNode2D* n = first; n; n = n->next) {
    double p[2] = {n->x, n->y}, in[2] = {n->in_x, n->in_y}, out[2] = {n->out_x, n->out_y};
    transform_point(&p[0], &p[1]);
    // The first node has no segment before it and the last none after it. Those unused controls
    // are set to 0 instead of being moved by the transform.
    if (n == first) in[0] = in[1] = 0;
    else transform_point(&in[0], &in[1]);
    if (!n->next) out[0] = out[1] = 0;
    else transform_point(&out[0], &out[1]);
    SplineNode2D* k = new_bezier_node(p, in, out);
    if (!k) {
      // The nodes copied so far are already chained from head, so the partial list is released as
      // a whole. An empty source list also returns null.
      free_spline_nodes(head);
      return nullptr;
    }
    if (last) last->next = k;
    else head = k;
    last = k;
  }
  return head;
}

Element2D* copy_element_transformed(const Element2D* e) {
  if (!e || !e->start) return nullptr;
  switch (e->type) {
    case kElemMarker: return element_between(kElemMarker, nullptr, e->start->x, e->start->y, 0, 0, true);
    case kElemLine: return element_between(kElemLine, nullptr, e->start->x, e->start->y, e->end->x, e->end->y, false);
    case kElemArc: return copy_arc(e);
    case kElemCircle: return copy_circle(e);
    case kElemSpline: return copy_spline(e);
    default: return nullptr;
  }
}

PrimitiveRecord2D* copy_primitive_record(const PrimitiveRecord2D* r) {
  // Under a stretch no record is copied, so the copied contour does not take over the source's
  // values.
  if (!r || r->record_kind != kRecPrimitive || get_transform_kind() == kTransformStretch) return nullptr;
  double v[7];
  // A working copy, because the transform functions write in place and the source must not change.
  std::memcpy(v, r->d, sizeof v);
  transform_record_values(&v[0], &v[1], &v[2], &v[3], &v[6]);
  transform_point(&v[4], &v[5]);
  double out[7] = {};
  // Only the values a type uses are carried over and the rest stay 0: type 1 keeps value 2 and the
  // point in 4 and 5. An unknown type gets no record.
  switch (r->type) {
    case 1: out[2] = v[2]; break;
    case 3:
    case 4: out[0] = v[0], out[1] = v[1], out[6] = v[6]; break;
    case 5: out[0] = v[0], out[1] = v[1], out[2] = v[2], out[6] = v[6]; break;
    default: return nullptr;
  }
  out[4] = v[4], out[5] = v[5];
  return new_primitive(r->type, 0, 0, out);
}

Contour2D* copy_contour(const Contour2D* c) {
  if (!c) return nullptr;
  Contour2D* copy = new_contour();
  if (!copy) return nullptr;
  copy->height = c->height;
  copy->second = c->second;
  for (const ContourLink* l = c->first; l; l = l->next)
    if (Element2D* m = l->element ? copy_element_transformed(l->element) : nullptr) add_contour_element(copy, m);
  // Members that could not be copied are left out. A contour that ends up without a start or end
  // is dissolved and null returned.
  if (!copy->start || !copy->end) {
    dissolve_contour(copy);
    return nullptr;
  }
  attach_record(&copy->record, copy_primitive_record(c->record));
  return copy;
}

namespace {

// Compares x and y separately against the tolerance. A missing point matches nothing, not even
// another missing one.
bool same_place(const DetailPoint* a, const DetailPoint* b) {
  return a && b && std::fabs(a->x - b->x) < kPointEps2D && std::fabs(a->y - b->y) < kPointEps2D;
}

// Turns a contour round: its members in the other order, start and end
// exchanged.
void reverse_members(Contour2D* c) {
  // Held until the function returns, so it covers the whole relinking.
  DisplayLock2D lock;
  for (ContourLink* l = c->first; l;) {
    // Must be read before the swap, after which l->next points back to the previous member.
    ContourLink* next = l->next;
    std::swap(l->next, l->prev);
    l = next;
  }
  std::swap(c->first, c->last);
  std::swap(c->start, c->end);
}

// The copy that keeps colours and direction, with the copies of two
// members looked up on the way.
Contour2D* copy_keeping(const Contour2D* c, const Element2D* a, const Element2D* b, Element2D** copy_a,
                        Element2D** copy_b) {
  if (copy_a) *copy_a = nullptr;
  if (copy_b) *copy_b = nullptr;
  if (!c) return nullptr;
  // The copy is made in place: a move by zero replaces the current transform and is still set on
  // return.
  set_transform_move(0, 0);
  Contour2D* copy = new_contour();
  if (!copy) return nullptr;
  copy->level = c->level;
  copy->colour = c->colour;
  copy->height = c->height;
  copy->second = c->second;
  Element2D* first_copy = nullptr;
  for (const ContourLink* l = c->first; l; l = l->next) {
    if (!l->element) continue;
    Element2D* m = copy_element_transformed(l->element);
    if (!m) continue;
    // Colours are set on each member here because the element copy does not receive them from the
    // source.
    m->colour = l->element->colour;
    m->contour_colour = l->element->contour_colour;
    if (!first_copy) first_copy = m;
    // The searched members are matched by address while their copies are at hand. One that is not
    // in the contour, or could not be copied, leaves its result null.
    if (l->element == a && copy_a) *copy_a = m;
    if (l->element == b && copy_b) *copy_b = m;
    add_contour_element(copy, m);
  }
  if (!copy->start || !copy->end) {
    dissolve_contour(copy);
    return nullptr;
  }
  // The copy runs the way the source does: same start, and for a closed
  // contour the same first member.
  const bool closed = same_place(c->start, c->end);
  const bool wrong_start = !same_place(copy->start, c->start);
  // In a closed contour start and end coincide, so comparing starts cannot reveal a reversal; the
  // first member's copy standing last does. A single member is both first and last and is left
  // alone.
  const bool wrong_way = closed && copy->first && copy->first->element != first_copy && copy->last &&
                         copy->last->element == first_copy;
  if (wrong_start || wrong_way) reverse_members(copy);
  return copy;
}

}  // namespace

Contour2D* copy_contour_transformed(const Contour2D* c) { return copy_keeping(c, nullptr, nullptr, nullptr, nullptr); }

ObjectRef2D copy_contour_find_element(const Contour2D* c, const Element2D* member) {
  ObjectRef2D r{};
  Element2D* m = nullptr;
  r.kind = kKindContour;
  r.object = copy_keeping(c, member, nullptr, &m, nullptr);
  // Null either when the contour could not be copied or when member is not part of it; object
  // tells the two apart.
  r.sub_object = r.object ? m : nullptr;
  return r;
}

// Same as copy_contour_find_element for two members: the copy of a goes into sub_object, that of b
// into copy_of_b, which may be null if it is not wanted.
ObjectRef2D copy_contour_map_elements(const Contour2D* c, const Element2D* a, const Element2D* b,
                                      Element2D** copy_of_b) {
  ObjectRef2D r{};
  Element2D* ma = nullptr;
  Element2D* mb = nullptr;
  r.kind = kKindContour;
  r.object = copy_keeping(c, a, b, &ma, &mb);
  r.sub_object = r.object ? ma : nullptr;
  if (copy_of_b) *copy_of_b = r.object ? mb : nullptr;
  return r;
}

Text2D* copy_text(const Text2D* t) {
  if (!t) return nullptr;
  Text2D* copy = new_text(t);
  if (!copy) return nullptr;
  if (!own_block_texts(copy, t)) {
    delete_text(copy);
    return nullptr;
  }
  // The layout works from the block's geometry, so it has to follow the transform.
  transform_text_block(copy);
  layout_text(copy);
  // Only a serial record is carried over, as a new record built from its two values and its
  // format.
  if (t->record && t->record->record_kind == kRecSerial)
    attach_record(&copy->record, new_text_serial(t->record->p1, t->record->p2, t->record->format));
  return copy;
}

Dimension2D* copy_dimension(const Dimension2D* d) {
  if (!d) return nullptr;
  Dimension2D* copy = new_dimension(d->dim_kind, d->pts, d->style);
  if (!copy) return nullptr;
  copy->orientation = d->orientation;
  copy->arrows = d->arrows;
  // Copies the block's pointers as well, so for a moment both dimensions refer to the same
  // strings. own_block_texts must run before anything can delete the copy.
  copy->text = d->text;
  copy->upper_dev = d->upper_dev;
  copy->lower_dev = d->lower_dev;
  if (!own_block_texts(&copy->text, &d->text)) {
    delete_dimension(copy);
    return nullptr;
  }
  transform_dimension_geometry(copy);
  transform_text_block(&copy->text);
  // An angular dimension's arc centre travels too (a text laid along an arc
  // has had it moved with the block already).
  if (copy->dim_kind == kDimAngular && copy->text.layout != 2) transform_point(&copy->text.arc_cx, &copy->text.arc_cy);
  // Comes last because it needs the moved block, the moved arc centre and the deviations in place.
  layout_dimension_text(&copy->text, copy->upper_dev, copy->lower_dev);
  return copy;
}
