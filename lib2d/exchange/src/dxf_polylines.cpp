// POLYLINE entities with their VERTEX entities up to SEQEND: contours of
// lines and bulge arcs, free straight segments of 3D polylines, spline
// elements of smoothed frames and the row lines of polygon meshes.
#include <cmath>
#include <vector>

#include "dxf_import_context.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920929e-7;  // 2^-23
constexpr double kHalfPi = 1.570796326794897;

enum PolylineFlags { kThreeD = 8, kMesh = 16 };

}  // namespace

DxfPolyline DxfReadPolylineHeader(DxfImport& im) {
  DxfPolyline p;
  int colour = -1;
  DxfReader& r = im.reader;
  // The loop stops on the next code-0 group and leaves it current; DxfReadVertices depends on that
  // to see the first VERTEX.
  while (im.next_in("POLYLINE") && r.code() != 0) {
    switch (r.code()) {
      case 8: im.take_layer(); break;
      case 62: colour = im.mapped_colour(); break;
      case 70: p.flags = r.integer(); break;
      case 71: p.m = r.integer(); break;
      case 72: p.n = r.integer(); break;
      case 75: p.smoothing = r.integer(); break;
      case 210: case 220: case 230: p.normal[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kContour | DxfImport::kSpline);
  r.SetDxfExtrusion(p.normal[0], p.normal[1], p.normal[2]);
  return p;
}

namespace {

// The VERTEX entities up to SEQEND (left current); vertices of spline and
// curve fitting are dropped where the frame is wanted.
std::vector<DxfVertex> DxfReadVertices(DxfImport& im, const DxfPolyline& p) {
  std::vector<DxfVertex> out;
  DxfReader& r = im.reader;
  // Each pass of the inner loop ends on the next code-0 group, which this test then examines. Any
  // keyword other than VERTEX ends the list, not just SEQEND.
  while (im.truncated.empty() && r.is_keyword("VERTEX")) {
    DxfVertex v;
    int flags = 0, colour = -1;
    while (im.next_in("VERTEX") && r.code() != 0) {
      switch (r.code()) {
        case 8: im.take_layer(); break;
        case 10: v.x = r.number(); break;
        case 20: v.y = r.number(); break;
        case 30: case 38: v.z = r.number(); break;
        case 42: v.bulge = r.number(); break;
        case 62: colour = im.mapped_colour(); break;
        case 70: flags = r.integer(); break;
        default: break;
      }
    }
    // The objects are made after all vertices are read, so the last vertex that has a colour
    // decides it for the whole polyline.
    im.take_colour(colour, DxfImport::kContour | DxfImport::kSpline);
    // Vertices of kinds below 4 stay unplaced here, because bulge arcs are worked out from
    // unplaced points. Placing them here as well would place them twice.
    if (p.placed_when_read()) r.DxfPlacePoint(v.x, v.y, v.z);
    // A fitted vertex is skipped before the bound is tested, so it does not count towards
    // max_vertices. Flag 1 drops a vertex only for smoothing types from 5 up.
    const bool fitted = (flags & 8) || ((flags & 1) && p.smoothing >= 5);
    if (fitted) continue;
    if (static_cast<int64_t>(out.size()) >= r.limits().max_vertices)
      r.fail(kDxfTooLarge, "больше " + std::to_string(r.limits().max_vertices) + " вершин");
    out.push_back(v);
  }
  return out;
}

void DxfPolylineContour(DxfImport& im, const std::vector<DxfVertex>& v, bool closed) {
  if (v.size() < 2) return;
  dxf_vertex_contour(im, v, closed ? v.size() : v.size() - 1, im.colour.arc);
}

void DxfPolylineSegments(DxfImport& im, const std::vector<DxfVertex>& v, bool closed) {
  if (v.size() < 2) return;
  const size_t segments = closed ? v.size() : v.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    const DxfVertex& a = v[i];
    const DxfVertex& b = v[(i + 1) % v.size()];
    im.line(a.x, a.y, b.x, b.y, im.colour.line);
  }
}

// M rows of N placed vertices, each row a closed ring of lines.
void DxfMeshContour(DxfImport& im, const std::vector<DxfVertex>& v, const DxfPolyline& p) {
  // The product is taken in 64 bits, since both counts come straight from the header and could
  // overflow an int. A 3 by 4 mesh needs exactly 12 vertices, otherwise nothing is made.
  if (p.m < 1 || p.n < 2 || static_cast<int64_t>(p.m) * p.n != static_cast<int64_t>(v.size())) return;
  Contour2D* c = im.contour(im.colour.contour);
  for (int row = 0; row < p.m; ++row)
    for (int i = 0; i < p.n; ++i) {
      const DxfVertex& a = v[static_cast<size_t>(row * p.n + i)];
      // The remainder closes the row on itself: with n = 4, row 1 and i = 3 the line runs from
      // v[7] back to v[4].
      const DxfVertex& b = v[static_cast<size_t>(row * p.n + (i + 1) % p.n)];
      if (std::fabs(a.x - b.x) > kEps || std::fabs(a.y - b.y) > kEps)
        im.append(c, im.line(a.x, a.y, b.x, b.y, im.colour.contour));
    }
  im.finish(c);
}

}  // namespace

void DxfMakePolyline(DxfImport& im, const DxfPolyline& p) {
  if (!im.truncated.empty()) return;
  // The vertices are read before the kind is looked at, so the reader moves past them even when
  // the polyline makes nothing.
  std::vector<DxfVertex> v = DxfReadVertices(im, p);
  const int kind = p.kind();
  // Bit 128 is already removed, so flags of 129 count as kind 1, a closed contour of lines. Kinds
  // 16 and 64 without bit 8 are not lines.
  const bool lines = (kind & kThreeD) || kind < 8;
  if (!lines) {
    if ((kind & kMesh) && p.smoothing == 0) DxfMeshContour(im, v, p);
    return;  // polyface meshes and smoothed meshes make nothing
  }
  if (p.smoothing == 0) {
    if (kind >= 4)
      DxfPolylineSegments(im, v, p.closed());
    else
      DxfPolylineContour(im, v, p.closed());
    return;
  }
  if (p.smoothing != 5 && p.smoothing != 6) return;
  // The spline makers expect placed points; 3D kinds were placed while being read.
  if (!p.placed_when_read())
    for (DxfVertex& x : v) im.reader.DxfPlacePoint(x.x, x.y, x.z);
  // An open frame of three vertices is too short for the cubic and falls back to the quadratic;
  // with four it goes to the cubic. A closed frame of type 6 goes to the cubic whatever its size.
  if (p.smoothing == 6 && (v.size() > 3 || p.closed()))
    DxfCubicBspline(im, v, p.closed());
  else
    DxfQuadraticBspline(im, v, p.closed());
}

void dxf_vertex_contour(DxfImport& im, const std::vector<DxfVertex>& v, size_t segments, int arc_colour) {
  Contour2D* c = im.contour(im.colour.contour);
  for (size_t i = 0; i < segments; ++i) {
    const DxfVertex& a = v[i];
    const DxfVertex& b = v[(i + 1) % v.size()];
    // Stays null for a straight segment between coinciding vertices, and DxfBulgeArc may return
    // null too, so append has to cope with null.
    Element2D* e = nullptr;
    if (a.bulge != 0) {
      e = DxfBulgeArc(im, a, b, arc_colour);
    } else if (std::fabs(a.x - b.x) > kEps || std::fabs(a.y - b.y) > kEps) {
      // Copies are placed, not the vertices: v[i + 1] is needed again, unplaced, as the start of
      // the next segment.
      double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
      im.reader.DxfPlacePoint(p[0], p[1], p[2]);
      im.reader.DxfPlacePoint(q[0], q[1], q[2]);
      e = im.line(p[0], p[1], q[0], q[1], im.colour.contour);
    }
    im.append(c, e);
  }
  im.finish(c);
}

Element2D* DxfBulgeArc(DxfImport& im, const DxfVertex& a, const DxfVertex& b, int colour) {
  // The bulge is the tangent of a quarter of the arc's angle, so q is that quarter and 2q the half
  // angle. From (0,0) to (2,0) with bulge 1, t is 1 and s is huge: the middle point m is (1,-1),
  // the centre c about (1,0) and r is 1. A positive bulge turns counterclockwise.
  const double q = std::atan(a.bulge);
  const double t = std::tan(kHalfPi - q), s = std::tan(2 * q);
  const double m[2] = {(a.x + b.x + (b.y - a.y) / t) / 2, (a.y + b.y - (b.x - a.x) / t) / 2};
  const double c[2] = {(a.x + b.x - (b.y - a.y) / s) / 2, (a.y + b.y + (b.x - a.x) / s) / 2};
  const double r = std::fabs(std::hypot(b.x - a.x, b.y - a.y) / 2 / std::sin(2 * q));
  const bool same_ab = a.x == b.x && a.y == b.y;
  // With a very short chord the middle point can round onto an end, which leaves no three distinct
  // points to define an arc.
  if (same_ab || (m[0] == a.x && m[1] == a.y) || (m[0] == b.x && m[1] == b.y)) return nullptr;
  // One sum tests all five values, as an infinity or NaN in one of them carries through. A bulge
  // near zero can push the radius past the range of double.
  if (!std::isfinite(m[0] + m[1] + c[0] + c[1] + r)) return nullptr;
  const double p1[2] = {a.x, a.y}, p2[2] = {b.x, b.y};
  return dxf_placed_arc(im, p1, m, p2, c, r, colour, true);
}

}  // namespace zor2d
