// The entities of a DXF drawing as model items. Lines, points and 3D
// polylines keep their points; arcs, circles, bulge segments, ellipses and
// splines become splines of cubic Bezier spans, exact for arcs up to the
// Bezier form and within kTolerance otherwise. The INSERTs replay their
// blocks through placement frames, at most kMaxNesting deep and
// kMaxReplays times in all, so that a block that inserts itself ends.
#include "dxf_entities.h"

#include <BSplCLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include <algorithm>
#include <cmath>
#include <map>

#include "curve_spans.h"
#include "dxf_groups.h"

namespace trans {
namespace {

using dxf::Group;

// The tolerance per axis for points that coincide, and the least radius, chord or major axis that
// still counts as a curve.
constexpr double kTiny = 1.1920929e-7;
constexpr double kPi = 3.141592653589793;
constexpr int kMaxNesting = 16;
constexpr long kMaxReplays = 20000;  // a 100 x 100 array of blocks and their nested inserts
// The highest degree OpenCASCADE accepts for a B-spline.
constexpr int kMaxDegree = 25;

// One entity: its kind (the code-0 value) and the groups up to the next
// code-0 group.
struct Entity {
  std::string kind;
  // Points into the caller's group vector, which must stay unchanged while the entity is in use;
  // null, with count 0, when the kind is the last group.
  const Group* first = nullptr;
  size_t count = 0;
  template <class F>
  void each(F f) const {
    for (size_t i = 0; i < count; ++i) f(first[i]);
  }
};

P3 lerp(const P3& a, const P3& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
// Compares each axis by itself, not the distance; a NaN coordinate makes the points differ.
bool same(const P3& a, const P3& b) {
  return std::fabs(a.x - b.x) <= kTiny && std::fabs(a.y - b.y) <= kTiny && std::fabs(a.z - b.z) <= kTiny;
}

// The arc about c of radius r at height z from angle a (radians) through
// the sweep s (positive counter-clockwise) as cubic spans, appended to
// out (its first point shared with out's last when out is not empty).
void arc_spans(const P3& c, double r, double a, double s, std::vector<P3>& out) {
  // One span for each 30 degrees begun, 12 at most: a sweep of 100 degrees gives 3 + 1 = 4 spans
  // of 25 degrees, a full circle 12 of 30.
  const int n = std::min(12, static_cast<int>(std::fabs(s) / (kPi / 6)) + 1);
  // h is the length of the Bezier handles along the tangents. It takes the sign of the sweep, so a
  // clockwise arc gets its handles turned round without a case of its own.
  const double phi = s / n, h = 4.0 / 3.0 * std::tan(phi / 4) * r;
  auto at = [&](double t) { return P3{c.x + r * std::cos(t), c.y + r * std::sin(t), c.z}; };
  for (int k = 0; k < n; ++k) {
    const double t0 = a + k * phi, t1 = t0 + phi;
    const P3 p0 = at(t0), p3 = at(t1);
    // Only the first span of a chain writes its start; later ones begin at out's last point, which
    // keeps the total at 3n + 1.
    if (out.empty()) out.push_back(p0);
    out.push_back({p0.x - h * std::sin(t0), p0.y + h * std::cos(t0), c.z});
    out.push_back({p3.x + h * std::sin(t1), p3.y - h * std::cos(t1), c.z});
    out.push_back(p3);
  }
}

// The control points at the thirds make the cubic run evenly along the line, so straight pieces
// can join arcs in one spline.
void straight_span(const P3& a, const P3& b, std::vector<P3>& out) {
  if (out.empty()) out.push_back(a);
  out.push_back(lerp(a, b, 1.0 / 3));
  out.push_back(lerp(a, b, 2.0 / 3));
  out.push_back(b);
}

// The segment from a to b with the bulge (the tangent of a quarter of the
// included angle, positive counter-clockwise) as cubic spans.
void bulge_spans(const P3& a, const P3& b, double bulge, std::vector<P3>& out) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  // Without a bulge the tangent below would be 0, and without a chord there is no direction to set
  // the centre off; both divide.
  if (bulge == 0 || len <= kTiny) {
    straight_span(a, b, out);
    return;
  }
  const double theta = 4 * std::atan(bulge);
  // The signed distance from the chord's middle to the centre, to the left of a to b; it turns
  // negative once the arc exceeds a half circle. From (0,0) to (2,0) with bulge 1, theta is pi, d
  // is 0 up to rounding, the centre (1,0) and the radius 1.
  const double d = len / 2 / std::tan(theta / 2);
  const P3 c{(a.x + b.x) / 2 - dy / len * d, (a.y + b.y) / 2 + dx / len * d, a.z};
  arc_spans(c, std::hypot(a.x - c.x, a.y - c.y), std::atan2(a.y - c.y, a.x - c.x), theta, out);
  // Puts the exact vertex in place of the computed end, because the next segment starts from this
  // point and rounding would otherwise add up along the polyline.
  out.back() = b;
}

// Walks the groups as a recursion: run cuts out entities, take hands each to its method, and
// insert pushes a frame and calls run again on the block's groups. Every point passes through
// place, which applies the frames open at that moment. The groups and items are held by reference
// and must outlive the reader.
class Reader {
 public:
  Reader(const std::vector<Group>& groups, ModelItems& items)
      : groups_(groups), blocks_(dxf::index_blocks(groups)), items_(items) {}

  // The entities from index from up to the end of the section (or of the
  // block being replayed).
  void run(size_t from, bool in_block) {
    for (size_t i = from; i < groups_.size();) {
      const Group& g = groups_[i];
      if (g.code != 0) {
        ++i;
        continue;
      }
      // ENDSEC and EOF also stop a replay, so a block that lacks its ENDBLK cannot run on into the
      // next section.
      if (dxf::is(g, "EOF") || dxf::is(g, "ENDSEC") || (in_block && dxf::is(g, "ENDBLK"))) return;
      Entity e = entity_at(i);
      // Steps past the entity before it is handled, since polyline expects the index of the first
      // VERTEX and returns the one to go on from.
      i += 1 + e.count;
      if (e.kind == "POLYLINE") i = polyline(e, i);
      else take(e);
    }
  }

 private:
  Entity entity_at(size_t i) const {
    Entity e;
    e.kind = std::string(utils::dxf_word(groups_[i].value));
    e.first = i + 1 < groups_.size() ? &groups_[i + 1] : nullptr;
    while (i + 1 + e.count < groups_.size() && groups_[i + 1 + e.count].code != 0) ++e.count;
    return e;
  }

  // Entities given in their own plane pass their extrusion; the others leave it at its default,
  // and only the frames move them.
  P3 place(const P3& p, const dxf::Extrusion& e = {}) const { return dxf::place(p, e, frames_); }

  void add(int type, std::vector<P3> points) {
    // One infinite or NaN coordinate drops the whole item, counted as skipped, so no such value
    // reaches the writers.
    for (const P3& p : points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        ++items_.skipped;
        return;
      }
    items_.curves.push_back({type, std::move(points)});
  }
  void add_spans(const std::vector<P3>& ocs, const dxf::Extrusion& e) {
    std::vector<P3> placed;
    for (const P3& p : ocs) placed.push_back(place(p, e));
    if (placed.size() >= 4) add(kItemSpline, std::move(placed));
  }

  // SEQEND, VERTEX and ENDBLK that turn up here are strays without geometry of their own, so they
  // do not count as skipped objects.
  void take(const Entity& e) {
    if (e.kind == "LINE" || e.kind == "3DLINE") line(e);
    else if (e.kind == "POINT") point(e);
    else if (e.kind == "ARC" || e.kind == "CIRCLE") arc(e);
    else if (e.kind == "LWPOLYLINE") lwpolyline(e);
    else if (e.kind == "ELLIPSE") ellipse(e);
    else if (e.kind == "SPLINE") spline(e);
    else if (e.kind == "INSERT") insert(e);
    else if (e.kind != "SEQEND" && e.kind != "VERTEX" && e.kind != "ENDBLK") ++items_.skipped;
  }

  static dxf::Extrusion extrusion_of(const Entity& e) {
    double n[3] = {0, 0, 0};
    e.each([&](const Group& g) {
      // Codes 210, 220 and 230 go to n[0], n[1] and n[2]; an absent one leaves 0.
      if (g.code >= 210 && g.code <= 230 && g.code % 10 == 0) n[(g.code - 210) / 10] = dxf::real(g);
    });
    return utils::dxf_axes(n[0], n[1], n[2]);
  }

  // Groups 10 + k, 20 + k, 30 + k as a point.
  static P3 point_of(const Entity& e, int k) {
    P3 p;
    e.each([&](const Group& g) {
      if (g.code == 10 + k) p.x = dxf::real(g);
      if (g.code == 20 + k) p.y = dxf::real(g);
      if (g.code == 30 + k) p.z = dxf::real(g);
    });
    return p;
  }
  // The fallback is overwritten by each matching group, so the last one in the entity wins.
  static double value_of(const Entity& e, int code, double fallback) {
    e.each([&](const Group& g) {
      if (g.code == code) fallback = dxf::real(g);
    });
    return fallback;
  }

  void line(const Entity& e) {
    const P3 a = place(point_of(e, 0)), b = place(point_of(e, 1));
    // Compared after placement, so a line that a block's scale shrinks to a point is left out too;
    // it is not counted as skipped.
    if (!same(a, b)) add(kItemLine, {a, b});
  }
  void point(const Entity& e) { add(kItemPoint, {place(point_of(e, 0))}); }

  void arc(const Entity& e) {
    const P3 c = point_of(e, 0);
    const double r = value_of(e, 40, 0);
    // Written as a negation so that a NaN radius is turned away as well.
    if (!(r > kTiny)) return;
    double a1 = 0, a2 = 360;
    if (e.kind == "ARC") a1 = value_of(e, 50, 0), a2 = value_of(e, 51, 0);
    // Brings the sweep into (0, 360]. From 350 to 10 degrees fmod gives -340, hence 20; a circle,
    // or an arc with equal angles, gives 0, hence 360.
    double sweep = std::fmod(a2 - a1, 360.0);
    if (sweep <= 0) sweep += 360;
    std::vector<P3> spans;
    arc_spans(c, r, a1 * kPi / 180, sweep * kPi / 180, spans);
    add_spans(spans, extrusion_of(e));
  }

  // Vertices with their bulges as a polyline, or as spans when a bulge is
  // not 0; closed adds the segment back to the first vertex.
  void bulged(std::vector<P3> v, std::vector<double> bulge, bool closed, const dxf::Extrusion& x) {
    if (v.size() < 2) return;
    // The last vertex's bulge belongs to the closing segment, when there is
    // one.
    if (closed && !same(v.back(), v.front())) v.push_back(v.front());
    // Leaves one bulge for each segment. Four vertices closed by a repeated first one make five
    // points and keep all four bulges; left open they keep three, and the last is dropped.
    bulge.resize(v.size() - 1);
    if (std::all_of(bulge.begin(), bulge.end(), [](double b) { return b == 0; })) {
      std::vector<P3> placed;
      // Neighbours are compared as placed, so points that fall together only after scaling are
      // merged as well.
      for (const P3& p : v)
        if (placed.empty() || !same(place(p, x), placed.back())) placed.push_back(place(p, x));
      const int type = placed.size() == 2 ? kItemLine : kItemPolyline;
      if (placed.size() >= 2) add(type, std::move(placed));
      return;
    }
    std::vector<P3> spans;
    // A single bulge turns the whole polyline into one spline, in which the segments without a
    // bulge become straight spans.
    for (size_t i = 0; i + 1 < v.size(); ++i) bulge_spans(v[i], v[i + 1], bulge[i], spans);
    add_spans(spans, x);
  }

  void lwpolyline(const Entity& e) {
    std::vector<P3> v;
    std::vector<double> bulge;
    const double z = value_of(e, 38, 0);
    e.each([&](const Group& g) {
      // Group 10 opens a vertex, and the 20 and 42 after it belong to that vertex; any that come
      // before the first 10 are ignored.
      if (g.code == 10) v.push_back({dxf::real(g), 0, z}), bulge.push_back(0);
      if (g.code == 20 && !v.empty()) v.back().y = dxf::real(g);
      if (g.code == 42 && !bulge.empty()) bulge.back() = dxf::real(g);
    });
    bulged(v, bulge, static_cast<int>(value_of(e, 70, 0)) & 1, extrusion_of(e));
  }

  // POLYLINE, its VERTEX entities and SEQEND; the index after them.
  size_t polyline(const Entity& head, size_t i) {
    const int flags = static_cast<int>(value_of(head, 70, 0));
    const int smoothing = static_cast<int>(value_of(head, 75, 0));
    const double z = point_of(head, 0).z;
    std::vector<P3> v;
    std::vector<double> bulge;
    while (i < groups_.size() && groups_[i].code == 0 && dxf::is(groups_[i], "VERTEX")) {
      const Entity e = entity_at(i);
      i += 1 + e.count;
      const int vflags = static_cast<int>(value_of(e, 70, 0));
      // With smoothing, the control points that stay are enough for frame_spline to build the
      // curve again; the points computed from them would distort it.
      if ((vflags & 8) || ((vflags & 1) && smoothing >= 5)) continue;  // points of a fitted curve
      P3 p = point_of(e, 0);
      // Unless the polyline is a 3D one, its vertices all lie at the height given in the head.
      if (!(flags & 8)) p.z = z;
      v.push_back(p);
      bulge.push_back(value_of(e, 42, 0));
    }
    if (i < groups_.size() && groups_[i].code == 0 && dxf::is(groups_[i], "SEQEND")) i += 1 + entity_at(i).count;
    // Tested only after the vertices and SEQEND are consumed, so the walk resumes behind the mesh
    // and it counts as one skipped object.
    if (flags & (16 | 64)) {  // meshes
      ++items_.skipped;
      return i;
    }
    const dxf::Extrusion x = (flags & 8) ? dxf::Extrusion{} : extrusion_of(head);
    if (smoothing == 5 || smoothing == 6) {
      std::vector<P3> placed;
      for (const P3& p : v) placed.push_back(place(p, x));
      // A cubic needs four poles, so a frame of three vertices or fewer is taken as quadratic even
      // when smoothing is 6.
      frame_spline(placed, smoothing == 5 || v.size() <= 3 ? 2 : 3, flags & 1);
    } else {
      bulged(v, bulge, flags & 1, x);
    }
    return i;
  }

  // A B-spline of uniform knots over the control points (clamped at both
  // ends, or wrapped round when closed).
  void frame_spline(std::vector<P3> poles, int degree, bool closed) {
    if (closed)
      for (int k = 0; k < degree; ++k) poles.push_back(poles[static_cast<size_t>(k)]);
    const int n = static_cast<int>(poles.size());
    if (n <= degree) return;
    std::vector<double> knots;
    // Open, 4 poles of degree 2 give 0 0 0 1 2 2 2, so the curve starts and ends on its end poles.
    // Closed, they are 6 poles with knots 0 to 8, of which bspline uses 2 to 6: one span for each
    // original vertex.
    for (int i = 0; i < n + degree + 1; ++i)
      knots.push_back(closed ? i : std::clamp(i - degree, 0, n - degree));
    bspline(poles, {}, knots, degree);
  }

  // Takes poles already placed and the flat knot list, repeated knots written out. Whatever it
  // refuses counts as one skipped object; empty weights mean 1 for every pole.
  void bspline(const std::vector<P3>& poles, const std::vector<double>& weights, const std::vector<double>& flat,
               int degree) {
    const int n = static_cast<int>(poles.size());
    if (degree < 1 || degree > kMaxDegree || n <= degree || static_cast<int>(flat.size()) != n + degree + 1) {
      ++items_.skipped;
      return;
    }
    // The negated comparison refuses falling knots and NaN alike.
    for (size_t i = 1; i < flat.size(); ++i)
      if (!(flat[i] >= flat[i - 1])) {
        ++items_.skipped;
        return;
      }
    TColgp_Array1OfPnt P(1, n);
    TColStd_Array1OfReal W(1, n), F(1, n + degree + 1);
    for (int i = 0; i < n; ++i) {
      P(i + 1) = gp_Pnt(poles[i].x, poles[i].y, poles[i].z);
      W(i + 1) = weights.empty() ? 1.0 : weights[static_cast<size_t>(i)];
      if (!(W(i + 1) > 0)) {
        ++items_.skipped;
        return;
      }
    }
    for (int i = 0; i < n + degree + 1; ++i) F(i + 1) = flat[static_cast<size_t>(i)];
    // OpenCASCADE wants distinct knots with multiplicities: 0 0 0 1 2 2 2 becomes 0 1 2 with 3 1
    // 3.
    const int distinct = BSplCLib::KnotsLength(F);
    TColStd_Array1OfReal K(1, distinct);
    TColStd_Array1OfInteger M(1, distinct);
    BSplCLib::Knots(F, K, M);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(P, W, K, M, degree);
    // The curve is defined only between these two knots; those outside merely support the first
    // and last spans.
    const double first = flat[static_cast<size_t>(degree)], last = flat[static_cast<size_t>(n)];
    if (!(last > first)) {
      ++items_.skipped;
      return;
    }
    std::vector<P3> spans = cubic_spans(c, first, last);
    if (spans.size() >= 4) add(kItemSpline, std::move(spans));
    else ++items_.skipped;
  }

  void spline(const Entity& e) {
    std::vector<P3> poles;
    std::vector<double> weights, knots;
    utils::DxfSplineWeights given;
    e.each([&](const Group& g) {
      // Each control point is announced to given as it is read, so that the weights can be matched
      // to the points; resolve then checks them against the number of poles.
      if (g.code == 10) poles.push_back({dxf::real(g), 0, 0}), given.control_point();
      if (g.code == 20 && !poles.empty()) poles.back().y = dxf::real(g);
      if (g.code == 30 && !poles.empty()) poles.back().z = dxf::real(g);
      if (g.code == 40) knots.push_back(dxf::real(g));
      if (g.code == 41) given.weight(dxf::real(g));
    });
    if (!given.resolve(poles.size(), &weights)) {
      ++items_.skipped;
      return;
    }
    // Placing the poles before the conversion keeps kTolerance in model units whatever the scale
    // of the block.
    for (P3& p : poles) p = place(p);
    bspline(poles, weights, knots, static_cast<int>(value_of(e, 71, 3)));
  }

  void ellipse(const Entity& e) {
    const P3 c = point_of(e, 0), m = point_of(e, 1);
    const dxf::Extrusion x = extrusion_of(e);
    const P3 n = x.present ? P3{x.N[0], x.N[1], x.N[2]} : P3{0, 0, 1};
    const double major = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z), ratio = value_of(e, 40, 1);
    // The group 11 point is relative to the centre, so its length is the major radius. The ratio
    // may not exceed 1, because gp_Elips needs the major radius to be the larger; the negations
    // also refuse NaN.
    if (!(major > kTiny) || !(ratio > 0) || ratio > 1) {
      ++items_.skipped;
      return;
    }
    double t1 = value_of(e, 41, 0), t2 = value_of(e, 42, 2 * kPi);
    utils::dxf_ellipse_span(&t1, &t2);
    Handle(Geom_Ellipse) curve =
        new Geom_Ellipse(gp_Elips(gp_Ax2(gp_Pnt(c.x, c.y, c.z), gp_Dir(n.x, n.y, n.z), gp_Dir(m.x, m.y, m.z)), major,
                                  major * ratio));
    std::vector<P3> spans = cubic_spans(curve, t1, t2);
    // Here the spans are placed after the approximation, so the scale of a block also scales its
    // tolerance.
    for (P3& p : spans) p = place(p);
    if (spans.size() >= 4) add(kItemSpline, std::move(spans));
  }

  void insert(const Entity& e) {
    std::string name;
    e.each([&](const Group& g) {
      if (g.code == 2) name = g.value;
    });
    const auto b = blocks_.find(name);
    // The number of open frames is the nesting depth: with 16 open, a further INSERT is skipped,
    // as is one that names an unknown block.
    if (b == blocks_.end() || frames_.size() >= static_cast<size_t>(kMaxNesting)) {
      ++items_.skipped;
      return;
    }
    dxf::Frame f;
    const P3 base = b->second.base, at = point_of(e, 0);
    f.base[0] = base.x, f.base[1] = base.y, f.base[2] = base.z;
    f.at[0] = at.x, f.at[1] = at.y, f.at[2] = at.z;
    f.scale[0] = value_of(e, 41, 1), f.scale[1] = value_of(e, 42, 1), f.scale[2] = value_of(e, 43, 1);
    f.rotation = value_of(e, 50, 0);
    f.column_spacing = value_of(e, 44, 0), f.row_spacing = value_of(e, 45, 0);
    f.extrusion = extrusion_of(e);
    // A count that is absent, 0 or negative still places the block once.
    const int columns = std::max(1, static_cast<int>(value_of(e, 70, 1)));
    const int rows = std::max(1, static_cast<int>(value_of(e, 71, 1)));
    // The loops count in the frame itself, so the copy pushed for each cell carries the row and
    // column that go with its spacings.
    for (f.row = 0; f.row < rows; ++f.row)
      for (f.column = 0; f.column < columns; ++f.column) {
        // The count runs over the whole drawing and is never reset: once it is spent, each further
        // INSERT stops at its first cell and adds one skipped object.
        if (++replays_ > kMaxReplays) {
          ++items_.skipped;
          return;
        }
        frames_.push_back(f);
        run(b->second.start, true);
        frames_.pop_back();
      }
  }

  const std::vector<Group>& groups_;
  const std::map<std::string, dxf::Block> blocks_;
  ModelItems& items_;
  // The open placements, the outermost first; empty while the entities of the drawing itself are
  // read.
  std::vector<dxf::Frame> frames_;
  long replays_ = 0;
};

// The index of the first group of the ENTITIES section; groups.size() when
// there is none.
size_t entities_section(const std::vector<Group>& groups) {
  // Gives the index behind the section's name; when nothing follows the name, that equals
  // groups.size() and reads as no section.
  for (size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i].code == 0 && dxf::is(groups[i], "SECTION") && groups[i + 1].code == 2 &&
        dxf::is(groups[i + 1], "ENTITIES"))
      return i + 2;
  return groups.size();
}

}  // namespace

DxfResult read_dxf_items(const std::string& text, ModelItems& items) {
  std::vector<Group> groups;
  if (!dxf::read_groups(text, groups)) return DxfResult::Unreadable;
  const size_t from = entities_section(groups);
  if (from == groups.size()) return DxfResult::Unreadable;
  // An OpenCASCADE failure in any entity ends the whole reading; items may then already hold the
  // curves read before it.
  try {
    Reader(groups, items).run(from, false);
  } catch (const Standard_Failure&) {
    return DxfResult::Unreadable;
  }
  // Empty also covers a drawing whose entities were all skipped; items.skipped tells the two
  // apart.
  return items.curves.empty() ? DxfResult::Empty : DxfResult::Read;
}

}  // namespace trans
