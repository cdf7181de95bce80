/*
 * Turns 2D drawing objects into geometry on a work plane in model space and hands it to a
 * replaceable sink as points, lines or Bezier splines. Curves are gathered as a chain of mapped
 * points in one Conversion per session, which the functions here share, and a finished chain goes
 * out as a single spline. Pieces that join share their junction point, so the chain's last point
 * is dropped before the next piece is appended. begin_core_conversion sets the plane and empties
 * the chain, and end_core_conversion releases the buffer; text conversion opens such a bracket
 * itself when none is active.
 */
#include "lib2d/exchange/core_objects.h"

#include <cmath>
#include <new>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/exchange/plane_mapping.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/exchange/spline_spans.h"
#include "model/entity_data.h"
#include "model/work_planes.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
// Size of the node arrays that callers of arc_nodes keep on the stack; it has to hold all the
// nodes arc_to_bezier writes for one arc.
constexpr int kArcNodes = 13;
constexpr size_t kGrowth = 256;  // points added to the buffer at a time

const CoreTwinSink kCoreEntries{&ConvertPoint2D, &ConvertLine2D, &ConvertSpline2D};

struct Conversion {
  bool active = false;  // between begin_core_conversion and end_core_conversion
  Obj3D* plane = nullptr;
  // The 2D object passed to the sink with a path, line or arc, so that the result can be tied to
  // its source.
  void* object = nullptr;
  std::vector<double> points;  // x, y, z per point; `count` of them are the chain
  int count = 0;
  CoreTwinSink sink = kCoreEntries;
};
Conversion& C() {
  return session_context2d().parts.get<Conversion>();
}

// (x, y, height) of the plane in model space.
void map_to_3d(double x, double y, double z, double out[3]) { PlaneXYZTo3DXYZ(x, y, z, &out[0], &out[1], &out[2]); }

// Room for one more point; when the buffer cannot grow the point is dropped.
bool room_for_point() {
  // The next point goes to index count, so count + 1 triples must fit: at count 256 that is 771
  // doubles against 768 present, and the buffer grows to 1536.
  Conversion& c = C();
  const size_t need = 3 * (static_cast<size_t>(c.count) + 1);
  if (c.points.size() >= need) return true;
  try {
    c.points.resize(c.points.size() + 3 * kGrowth);
  } catch (const std::bad_alloc&) {
    // A failed resize leaves the vector as it was, so the points gathered so far are kept.
    return false;
  }
  return true;
}

void Append3(double x, double y, double z) {
  if (!room_for_point()) return;
  Conversion& c = C();
  // The address is taken after room_for_point, because growing the buffer may move it.
  map_to_3d(x, y, z, &c.points[3 * static_cast<size_t>(c.count)]);
  ++c.count;
}

void Append(double x, double y) { Append3(x, y, 0); }

// Adds the span's start as well as its end, so a caller that continues a chain has to drop the
// shared point first.
void AppendSpan(const double xs[4], const double ys[4], void*) {
  for (int i = 0; i < 4; ++i) Append(xs[i], ys[i]);
}

// The Bezier points of a spline in the plane: start, then two controls and
// the end of every span.
std::vector<double> spline_points_2d(const SplineData2D& s) {
  std::vector<double> xy;
  ForEachSplineSpan(
      s,
      [](const double xs[4], const double ys[4], void* u) {
        auto& v = *static_cast<std::vector<double>*>(u);
        // Only the first span gives its start point, as later spans begin where the one before
        // ended: two spans make 4 + 3 = 7 points.
        for (int i = v.empty() ? 0 : 1; i < 4; ++i) {
          v.push_back(xs[i]);
          v.push_back(ys[i]);
        }
      },
      &xy);
  return xy;
}

void AppendNodes(const SplineData2D& s) { append_spline_points(&s, 0, false); }

// The object's points as one spline twin; the buffer is emptied.
void hand_spline(void* object, Obj3D* plane) {
  Conversion& c = C();
  // The chain is emptied below even when it is too short or the sink takes no splines, so nothing
  // leaks into the next object.
  if (c.count >= 2 && c.sink.spline) c.sink.spline(c.points.data(), c.count, object, plane);
  c.count = 0;
}

// The arc runs from (x1, y1) through (xm, ym) to (x2, y2). The nodes belong to the caller and must
// live as long as the arc is read.
void arc_nodes(double x1, double y1, double xm, double ym, double x2, double y2, SplineData2D* arc,
               SplineNode2D* nodes) {
  *arc = SplineData2D{};
  arc_to_bezier(x1, y1, xm, ym, x2, y2, arc, nodes);
}

// Runs a stroke output with this conversion as its target. An open conversion is reused, since
// beginning and ending another one would empty the outer chain and mark it inactive. The plane
// therefore counts only when the conversion is opened here.
void WithTarget(void* object, Obj3D* plane, void (*out)(void*), void* arg) {
  const bool own = !C().active;
  if (own) begin_core_conversion(plane);
  SetCoreConversionObject(object);
  SetPrimitiveOutput(kPrimCoreObjects);
  out(arg);
  // The output is left at kPrimNone, not put back to what was set before the call.
  SetPrimitiveOutput(kPrimNone);
  if (own) end_core_conversion();
}

bool absent(int32_t level) { return level <= 0; }

}  // namespace

// The sink is copied, so the caller's struct may go away afterwards. Null brings back the default
// entries, and a null member makes that kind of output be skipped.
void set_core_twin_sink(const CoreTwinSink* sink) { C().sink = sink ? *sink : kCoreEntries; }

// Without a plane the frame is the model's own: origin at zero, normal along z, x axis along x.
// Create_2D_Object calls this before begin_core_conversion, which builds the plane matrix from the
// axes.
void take_core_plane_frame(Obj3D* plane, Detail* d) {
  double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, x_axis[3] = {1, 0, 0};
  if (plane) GetPlanePosition_2D(plane, origin, normal, x_axis);
  set_plane_frame(normal[0], normal[1], normal[2], x_axis[0], x_axis[1], x_axis[2], origin[0], origin[1], origin[2]);
  if (!d) return;
  // The detail keeps the frame as nine numbers: origin at 0 to 2, normal at 3 to 5, x axis at 6 to
  // 8.
  for (int k = 0; k < 3; ++k) {
    d->plane[k] = origin[k];
    d->plane[3 + k] = normal[k];
    d->plane[6 + k] = x_axis[k];
  }
}

void begin_core_conversion(Obj3D* plane) {
  Conversion& c = C();
  c.active = true;
  c.plane = plane;
  c.object = nullptr;
  c.count = 0;
  PlaneMatrixFromAxes();
}

void end_core_conversion() {
  Conversion& c = C();
  // Swapping with an empty vector gives the memory back, which clear() would not do. The sink is
  // left in place for the next conversion.
  std::vector<double>().swap(c.points);
  c.count = 0;
  c.object = nullptr;
  c.active = false;
}

void SetCoreConversionObject(void* object) { C().object = object; }
bool CoreConversionActive() { return C().active; }

// Backward reads the same points from the last to the first, 3, 2, 1, 0 for one span; a Bezier
// span with its points in reverse order is the same curve run the other way.
void append_spline_points(const SplineData2D* spline, double height, bool backward) {
  if (!spline || !spline->nodes) return;
  const std::vector<double> xy = spline_points_2d(*spline);
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = backward ? n - 1 - i : i;
    Append3(xy[2 * at], xy[2 * at + 1], height);
  }
}

// Markers and lines go straight to the sink, while arcs, circles and splines build a chain that
// hand_spline sends at the end. Lines, arcs and splines that belong to a contour are skipped,
// because convert_contour_to_core sends them as part of one chain.
void convert_element_to_core(Element2D* e, Obj3D* plane) {
  if (!e || absent(e->level) || !e->start) return;
  Conversion& c = C();
  c.count = 0;
  const double sx = e->start->x, sy = e->start->y;
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  switch (e->type) {
    case kElemMarker: {
      double p[3];
      map_to_3d(sx, sy, 0, p);
      if (c.sink.point) c.sink.point(p[0], p[1], p[2], e, plane);
      return;
    }
    case kElemLine: {
      if (e->contour_count > 0 || !e->end) return;
      double p[3], q[3];
      map_to_3d(sx, sy, 0, p);
      map_to_3d(e->end->x, e->end->y, 0, q);
      if (c.sink.line) c.sink.line(p, q, e, plane);
      return;
    }
    case kElemArc:
      if (e->contour_count > 0 || !e->end) return;
      arc_nodes(sx, sy, e->geom.arc.inner_x, e->geom.arc.inner_y, e->end->x, e->end->y, &arc, nodes);
      append_spline_points(&arc, 0, false);
      break;
    case kElemCircle: {
      const double r = e->geom.radius;
      // A circle is two half arcs: with centre (0, 0) and radius 1, from (1, 0) over (0, 1) to
      // (-1, 0), then back over (0, -1).
      arc_nodes(sx + r, sy, sx, sy + r, sx - r, sy, &arc, nodes);
      append_spline_points(&arc, 0, false);
      arc_nodes(sx - r, sy, sx, sy - r, sx + r, sy, &arc, nodes);
      // The second half begins with the point that ended the first.
      if (c.count > 0) --c.count;
      append_spline_points(&arc, 0, false);
      break;
    }
    case kElemSpline:
      if (e->contour_count > 0) return;
      append_spline_points(&e->geom.spline, 0, false);
      break;
    default: return;
  }
  hand_spline(e, plane);
}

// One member of a contour appended in the running direction; the junction
// moves to its far end.
void append_contour_member(const Element2D* e, double height, double* jx, double* jy) {
  if (!e->start || !e->end || e->type == kElemMarker || e->type == kElemCircle) return;
  const double ds = std::hypot(e->start->x - *jx, e->start->y - *jy);
  const double de = std::hypot(e->end->x - *jx, e->end->y - *jy);
  // The end nearer to the junction is taken as the member's beginning. With the junction at (0,
  // 0), a member from (5, 0) to (0, 0) runs backward and moves the junction to (5, 0); a tie runs
  // forward.
  const bool forward = de >= ds;
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  const SplineData2D* s = &arc;
  // A line is passed as an arc through its own midpoint, so that it joins the chain as Bezier
  // points like the other members.
  if (e->type == kElemLine)
    arc_nodes(e->start->x, e->start->y, (e->start->x + e->end->x) / 2, (e->start->y + e->end->y) / 2, e->end->x,
              e->end->y, &arc, nodes);
  else if (e->type == kElemArc)
    arc_nodes(e->start->x, e->start->y, e->geom.arc.inner_x, e->geom.arc.inner_y, e->end->x, e->end->y, &arc, nodes);
  else
    s = &e->geom.spline;
  if (C().count > 0) --C().count;
  append_spline_points(s, height, !forward);
  const DetailPoint* far = forward ? e->end : e->start;
  *jx = far->x;
  *jy = far->y;
}

void convert_contour_to_core(Contour2D* contour, Obj3D* plane) {
  if (!contour || absent(contour->level) || !contour->first) return;
  C().count = 0;
  double jx = 0, jy = 0;
  // The first junction decides which way the first member runs. Taken from that member's own
  // start, it makes the member run forward.
  if (contour->start) {
    jx = contour->start->x;
    jy = contour->start->y;
  } else if (const Element2D* e = contour->first->element; e && e->start) {
    jx = e->start->x;
    jy = e->start->y;
  }
  for (ContourLink* l = contour->first; l; l = l->next)
    if (l->element) append_contour_member(l->element, contour->height, &jx, &jy);
  hand_spline(contour, plane);
}

void convert_detail_to_core(Detail* d, Obj3D* plane) {
  if (!d) return;
  // One bracket around the whole detail keeps the text and dimension converters from opening their
  // own, so the buffer is reused and freed once.
  begin_core_conversion(plane);
  for (Element2D* e = d->first_element; e; e = e->next) convert_element_to_core(e, plane);
  for (Contour2D* k = d->first_contour; k; k = k->next) convert_contour_to_core(k, plane);
  for (Text2D* t = d->first_text; t; t = t->next)
    if (!absent(t->level)) ConvertTextToCore(t, plane);
  for (Dimension2D* m = d->first_dimension; m; m = m->next)
    if (!absent(m->level)) convert_dimension_to_core(m, plane);
  end_core_conversion();
}

void CoreConvBeginPath() { C().count = 0; }

void CoreConvEndPath() {
  Conversion& c = C();
  // A cubic span has four points, so a shorter path is discarded.
  if (c.count >= 4 && c.sink.spline) c.sink.spline(c.points.data(), c.count, c.object, c.plane);
  c.count = 0;
}

void CoreConvDropLast() {
  if (C().count > 0) --C().count;
}

// A line is one straight span; one too short to draw adds no point but
// balances the drop made before it.
void CoreConvLine(double x1, double y1, double x2, double y2) {
  if (std::fabs(x2 - x1) < kTiny && std::fabs(y2 - y1) < kTiny) {
    ++C().count;
    return;
  }
  // The controls lie on the line at 0.3 and 0.7 of its length: from x 0 to 10 the four values are
  // 0, 3, 7, 10.
  const double xs[4] = {x1, 0.7 * x1 + 0.3 * x2, 0.3 * x1 + 0.7 * x2, x2};
  const double ys[4] = {y1, 0.7 * y1 + 0.3 * y2, 0.3 * y1 + 0.7 * y2, y2};
  AppendSpan(xs, ys, nullptr);
}

void CoreConvArc(double x1, double y1, double xm, double ym, double x2, double y2) {
  SplineNode2D nodes[kArcNodes];
  SplineData2D arc{};
  arc_nodes(x1, y1, xm, ym, x2, y2, &arc, nodes);
  AppendNodes(arc);
}

void CoreConvSpline(const SplineData2D* spline) {
  if (spline) AppendNodes(*spline);
}

void CoreConvBezier(const double xs[4], const double ys[4]) { AppendSpan(xs, ys, nullptr); }

int CoreConvCount() { return C().count; }

// Goes directly to the sink and leaves the chain alone, unlike core_arc, which discards the points
// of an unfinished path.
void core_line(double x1, double y1, double x2, double y2) {
  Conversion& c = C();
  double p[3], q[3];
  map_to_3d(x1, y1, 0, p);
  map_to_3d(x2, y2, 0, q);
  if (c.sink.line) c.sink.line(p, q, c.object, c.plane);
}

void core_arc(double x1, double y1, double xm, double ym, double x2, double y2) {
  Conversion& c = C();
  c.count = 0;
  CoreConvArc(x1, y1, xm, ym, x2, y2);
  hand_spline(c.object, c.plane);
}

void ConvertTextToCore(Text2D* text, Obj3D* plane) {
  if (!text) return;
  WithTarget(text, plane, [](void* t) { OutputTextStrokes(static_cast<Text2D*>(t)); }, text);
}

void ConvertDimensionTextToCore(Dimension2D* d, Obj3D* plane) {
  if (!d) return;
  // The strokes are drawn from the embedded text, so it takes on the dimension's colour first. The
  // dimension itself is the target object, not its text.
  d->text.colour = d->colour;
  WithTarget(d, plane,
             [](void* p) {
               const auto* dim = static_cast<Dimension2D*>(p);
               OutputDimensionTextStrokes(&dim->text, dim->upper_dev, dim->lower_dev);
             },
             d);
}

}  // namespace zor2d
