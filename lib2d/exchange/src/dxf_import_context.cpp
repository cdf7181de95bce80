/*
 * Makes the lines, arcs, splines and contours that the entity readers ask for, and keeps the state
 * they share: level, colours, running limits and the entity in which the file broke off. A reader
 * steps through its groups with next_in, then calls take_colour, and the making functions stamp
 * the current level and the colour they are given on the result. Curves under a placement go
 * through dxf_placed_arc, which places the defining points and settles on an arc, a line or a
 * spline from DxfArcToBezier. Limits that are exceeded go to the reader's fail, while geometry
 * that cannot be made gives null.
 */
#include "dxf_import_context.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "lib2d/create2d.h"
#include "model/levels.h"

namespace zor2d {
namespace {

// Slightly less than a full turn; the tiny gap does not show at the ends because DxfArcToBezier
// writes the given end points back.
constexpr double kTwoPiShort = 6.283184;
constexpr double kArcSpans = 1.9098593333333334;  // 6 / π: spans per radian
// Largest difference, in drawing units, between the distances from the centre to the placed points
// for the arc still to count as round.
constexpr double kRoundness = 0.0001;
constexpr double kDirectionEps = 1.1920929e-7;

double dist(const double a[2], const double b[2]) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Placements may scale a point beyond the doubles: such an element is not made.
bool finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

int DxfImport::DxfLayerLevel(const std::string& name) {
  DxfLayerLevels& known = dxf_layer_levels();
  if (auto it = known.levels.find(name); it != known.levels.end()) {
    // A detail that has not met the layer yet gets the level named.
    AddLevel(it->second, 1, name.c_str());
    return it->second;
  }
  // Only names not met before are counted, and the count is tested before the name gets a level,
  // so a refused layer leaves the table unchanged.
  if (++new_layers > reader.limits().max_new_layers)
    reader.fail(kDxfTooLarge, "больше " + std::to_string(reader.limits().max_new_layers) + " новых слоёв");
  const int level = known.next++;
  known.levels.emplace(name, level);
  AddLevel(level, 1, name.c_str());
  SetLevelState(level, 1);
  return level;
}

void DxfImport::count_spline_points(size_t n) {
  // A total over the whole import, not per spline, so many small splines reach the limit as well.
  spline_points += static_cast<int64_t>(n);
  if (spline_points > reader.limits().max_spline_points)
    reader.fail(kDxfTooLarge, "больше " + std::to_string(reader.limits().max_spline_points) + " точек сплайнов");
}

int DxfImport::mapped_colour() const {
  const int c = DxfColorToIndex(reader.integer());
  return c < 0 ? default_colour : c;
}

void DxfImport::take_colour(int c, int kinds) {
  // Without a group 62 the colours stay as they are.
  if (c < 0) return;
  // The kinds are bits and may be combined: ARC and ELLIPSE set the arc and the spline colour
  // together.
  if (kinds & kContour) colour.contour = ZorSetConturColor(c);
  if (kinds & kText) colour.text = ZorSetTextColor(c);
  if (kinds & kSpline) colour.spline = ZorSetSplineColor(c);
  if (kinds & kLine) colour.line = ZorSetLineColor(c);
  if (kinds & kArc) colour.arc = ZorSetArcColor(c);
  if (kinds & kMarker) colour.marker = ZorSetMarkerColor(c);
}

bool DxfImport::next_in(const char* entity) {
  if (reader.ReadDxfGroup()) return true;
  // Ends the reader's loop and, through read_entities, the import; the entity itself is still made
  // from the groups read so far.
  truncated = entity;
  return false;
}

Element2D* DxfImport::line(double x1, double y1, double x2, double y2, int c) {
  if (!finite({x1, y1, x2, y2})) return nullptr;
  Element2D* e = new_element(kElemLine, nullptr, create_point(x1, y1), create_point(x2, y2));
  if (e) e->level = level, e->colour = c;
  return e;
}

Element2D* DxfImport::arc(const double s[2], const double m[2], const double e[2], const double c[2], double r,
                          int colour) {
  if (!finite({s[0], s[1], m[0], m[1], e[0], e[1], c[0], c[1], r})) return nullptr;
  Element2D* a = create_arc_nodraw(s[0], s[1], m[0], m[1], e[0], e[1], c[0], c[1], r);
  if (a) a->level = level, a->colour = colour;
  return a;
}

Element2D* DxfImport::spline(const std::vector<double>& xs, const std::vector<double>& ys, int colour) {
  // One cubic segment takes four points, so fewer make no curve. This also covers the empty lists
  // DxfArcToBezier leaves for unusable input.
  if (xs.size() < 4) return nullptr;
  count_spline_points(xs.size());
  for (size_t i = 0; i < xs.size(); ++i)
    if (!finite({xs[i], ys[i]})) return nullptr;
  Element2D* e = create_spline_nodraw(static_cast<int>(xs.size()), xs.data(), ys.data());
  if (e) e->level = level, e->colour = colour;
  return e;
}

Element2D* DxfImport::spline_taking(double* xs, double* ys, int count, int colour) {
  // Held before the first return, so the arrays are freed as well when copying them or counting
  // the points throws.
  const std::unique_ptr<double, decltype(&std::free)> hold_x(xs, &std::free), hold_y(ys, &std::free);
  if (count < 4) return nullptr;
  return spline(std::vector<double>(xs, xs + count), std::vector<double>(ys, ys + count), colour);
}

// Takes over the node chain whatever happens: it goes to the new element or is freed here, so the
// caller must not touch it again.
Element2D* DxfImport::spline_nodes(SplineNode2D* first, int node_count, int colour) {
  if (!first) return nullptr;
  try {
    // Each node is a point and each span adds two control points: 5 nodes make 5 + 8 = 13, that is
    // 3 * 5 - 2.
    count_spline_points(3 * static_cast<size_t>(node_count) - 2);
  } catch (...) {
    free_spline_nodes(first);
    throw;
  }
  SplineNode2D* last = first;
  while (last->next) last = last->next;
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, static_cast<double>(node_count - 1), node_count, first};
  Element2D* e = new_element(kElemSpline, &g, create_point(first->x, first->y), create_point(last->x, last->y));
  if (!e) {
    free_spline_nodes(first);
    return nullptr;
  }
  e->level = level, e->colour = colour;
  return e;
}

Contour2D* DxfImport::contour(int colour) {
  Contour2D* c = new_contour();
  if (c) c->level = level, c->colour = colour;
  return c;
}

void DxfImport::append(Contour2D* c, Element2D* e) {
  // Null is accepted on either side, so callers can pass results on without testing them.
  if (c && e) add_contour_element(c, e);
}

void DxfImport::finish(Contour2D* c) {
  if (c && !c->first) delete_contour(c);
}

void DxfArcToBezier(const double S[2], const double M[2], const double E[2], const double C[2], double r,
                       std::vector<double>* xs, std::vector<double>* ys) {
  double aS = std::atan2(S[1] - C[1], S[0] - C[0]);
  const double aM = std::atan2(M[1] - C[1], M[0] - C[0]);
  double aE = std::atan2(E[1] - C[1], E[0] - C[0]);
  // The middle point decides the direction. With S at 170, M at 180 and E at -170 degrees, E moves
  // up by a turn to 190 and the sweep is 20 degrees, not -340.
  if ((aM > aE && aE > aS) || (aM < aS && aE > aS))
    aS += kTwoPiShort;
  else if ((aM < aE && aE < aS) || (aM > aS && aE < aS))
    aE += kTwoPiShort;
  const double sweep = aE - aS;
  xs->clear();
  ys->clear();
  // The lists are already cleared, so unusable input leaves them empty and no spline comes of it.
  if (!finite({sweep, r, C[0], C[1]})) return;
  const double sigma = sweep >= 0 ? 1 : -1;
  // Keeps a span to about 30 degrees: a sweep of 100 degrees gives 3 + 1 = 4 spans of 25. The cap
  // holds a full turn at 12.
  int n = static_cast<int>(std::fabs(std::trunc(sweep * kArcSpans))) + 1;
  if (n > 12) n = 12;
  const double phi = sweep / n;
  // Handle length that puts the middle of each span on the circle; for radius 100 and a span of 30
  // degrees it is about 17.55. sigma makes it positive for both directions.
  const double h = r * (std::sqrt(6 * (1 - std::cos(phi)) + std::pow(sigma * std::sin(phi), 2)) - sigma * std::sin(phi)) / 3;
  // Neighbouring spans share a point, so 4 spans need 13 points, not 16.
  xs->assign(3 * n + 1, 0);
  ys->assign(3 * n + 1, 0);
  for (int i = 0; i < n; ++i) {
    const double a0 = aS + i * phi, a1 = a0 + phi;
    const double p0[2] = {C[0] + r * std::cos(a0), C[1] + r * std::sin(a0)};
    const double p3[2] = {C[0] + r * std::cos(a1), C[1] + r * std::sin(a1)};
    (*xs)[3 * i] = p0[0], (*ys)[3 * i] = p0[1];
    (*xs)[3 * i + 1] = p0[0] - h * sigma * std::sin(a0), (*ys)[3 * i + 1] = p0[1] + h * sigma * std::cos(a0);
    (*xs)[3 * i + 2] = p3[0] + h * sigma * std::sin(a1), (*ys)[3 * i + 2] = p3[1] - h * sigma * std::cos(a1);
    (*xs)[3 * i + 3] = p3[0], (*ys)[3 * i + 3] = p3[1];
  }
  // The computed ends carry rounding from the angles; the given points replace them so that
  // adjoining elements meet exactly.
  xs->front() = S[0], ys->front() = S[1];
  xs->back() = E[0], ys->back() = E[1];
}

Element2D* dxf_placed_arc(DxfImport& im, const double s[2], const double m[2], const double e[2],
                          const double c[2], double r, int colour, bool straight_as_line) {
  // Places copies, because the spline branch needs the unplaced points again.
  double ps[2] = {s[0], s[1]}, pm[2] = {m[0], m[1]}, pe[2] = {e[0], e[1]}, pc[2] = {c[0], c[1]};
  for (double* p : {ps, pm, pe, pc}) im.reader.DxfPlacePoint(p[0], p[1]);
  const double ds = dist(pc, ps), dm = dist(pc, pm), de = dist(pc, pe);
  // Unequal distances mean that the placement has distorted the circle. Scales 2 and 1 on a
  // quarter arc of radius 10 give 20, 15.8 and 10, so it becomes a spline.
  if (std::fabs(ds - dm) >= kRoundness || std::fabs(ds - de) >= kRoundness || std::fabs(dm - de) >= kRoundness) {
    std::vector<double> xs, ys;
    DxfArcToBezier(s, m, e, c, r, &xs, &ys);
    // The curve is built round the true circle first and its control points are placed afterwards,
    // which carries the whole curve along with them.
    for (size_t i = 0; i < xs.size(); ++i) im.reader.DxfPlacePoint(xs[i], ys[i]);
    return im.spline(xs, ys, colour);
  }
  if (straight_as_line) {
    const double a1 = std::atan2(pe[1] - ps[1], pe[0] - ps[0]), a2 = std::atan2(pm[1] - ps[1], pm[0] - ps[0]);
    // When the middle lies in the same direction from the start as the end does, the arc is flat
    // and a line replaces it.
    if (std::fabs(a1 - a2) < kDirectionEps) return im.line(ps[0], ps[1], pe[0], pe[1], colour);
  }
  // The radius is the placed distance ds, which includes the scale of an insert; r belongs to the
  // unplaced arc.
  return im.arc(ps, pm, pe, pc, ds, colour);
}

}  // namespace zor2d
