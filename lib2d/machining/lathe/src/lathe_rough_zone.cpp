// The slicing of a lathe roughing zone: levels spaced by the depth of cut,
// the crossings of each level with the zone boundary, and the pieces of
// each segment that stay the allowance off the part profile.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "lathe_rough_zone.h"

namespace zor2d::lathe_rough {
namespace {

// Turns contour chains into edges, slices the area they bound into levels with cuttable pieces,
// and answers the distance, crossing and containment questions asked when a tool move is checked.
// AddEdges has to fill the zone's edges, and the zone's h has to be set, before SliceZone runs.
// SliceZone then measures the edges and passes each level through crossing, thinning, banding and
// splitting. The queries after it read the same edges, or the crossings stored with a level, and
// change nothing in the zone.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMinRise = 0.0004, kShift = 0.0002, kClear = 0.0001, kZero = 1e-5;
constexpr double kMaxSagitta = 1e-4;

double Angle(double x, double y, double cx, double cy) { return std::atan2(y - cy, x - cx); }

// Whether the direction angle a lies on the arc from a0 turning dir.
bool OnArc(const Edge& e, double a) {
  // Both sweeps are measured from the start direction in the turning sense, so the jump of atan2
  // at 180 degrees does no harm: from 170 to -170 degrees counterclockwise the total is 20, and
  // 180 lies at 10. Equal start and end directions count as a full circle.
  const double a0 = Angle(e.x0, e.y0, e.cx, e.cy), a1 = Angle(e.x1, e.y1, e.cx, e.cy);
  auto sweep = [&](double from, double to) {
    double d = e.dir > 0 ? to - from : from - to;
    while (d < 0) d += 2 * kPi;
    while (d >= 2 * kPi) d -= 2 * kPi;
    return d;
  };
  double total = sweep(a0, a1);
  if (total < 1e-12) total = 2 * kPi;
  return sweep(a0, a) <= total + 1e-12;
}

// The x interval where a.x + b lies in [lo, hi]; false when empty.
bool Between(double a, double b, double lo, double hi, double* x0, double* x1) {
  // With no slope the value is b everywhere, so the answer is the whole line or nothing; dividing
  // by a would blow up.
  if (std::fabs(a) < 1e-14) {
    if (b < lo || b > hi) return false;
    *x0 = -1e300, *x1 = 1e300;
    return true;
  }
  double p = (lo - b) / a, q = (hi - b) / a;
  if (p > q) std::swap(p, q);
  *x0 = p, *x1 = q;
  return true;
}

struct Interval {
  double a, b;
  int edge = -1;
};

// The x interval of the level y nearer than r to the segment p-q.
bool CapsuleAt(double px, double py, double qx, double qy, double r, double y, Interval* out) {
  // The capsule is convex, so a level meets it in one interval: the hull of what the two end discs
  // and the rectangle between them give. For (0,0)-(10,0), r 1 and y 0.6 the discs reach from -0.8
  // to 10.8 and the rectangle covers 0 to 10, giving -0.8 to 10.8. The inverted start values stand
  // for empty.
  double lo = 1e300, hi = -1e300;
  for (const double* c : {&px, &qx}) {
    const double cx = *c, cy = c == &px ? py : qy;
    const double d2 = r * r - (y - cy) * (y - cy);
    if (d2 > 0) lo = std::min(lo, cx - std::sqrt(d2)), hi = std::max(hi, cx + std::sqrt(d2));
  }
  const double len = std::hypot(qx - px, qy - py);
  if (len > 1e-12) {
    const double ux = (qx - px) / len, uy = (qy - py) / len;
    // t = ux x + tc along the segment, s = -uy x + sc across it.
    const double tc = -px * ux + (y - py) * uy, sc = px * uy + (y - py) * ux;
    double a0, a1, b0, b1;
    if (Between(ux, tc, 0, len, &a0, &a1) && Between(-uy, sc, -r, r, &b0, &b1) &&
        std::max(a0, b0) < std::min(a1, b1))
      lo = std::min(lo, std::max(a0, b0)), hi = std::max(hi, std::min(a1, b1));
  }
  if (lo >= hi) return false;
  *out = {lo, hi};
  return true;
}

// The parts of the level y nearer than r to the part profile.
void PartBands(const Zone& zone, double y, double r, std::vector<Interval>* out) {
  out->clear();
  for (size_t k = 0; k < zone.edges.size(); ++k) {
    const Edge& e = zone.edges[k];
    if (e.contour != kPartContour) continue;
    if (e.kind != 2) {
      if (std::min(e.y0, e.y1) - r > y || std::max(e.y0, e.y1) + r < y) continue;
      Interval i;
      if (CapsuleAt(e.x0, e.y0, e.x1, e.y1, r, y, &i)) i.edge = static_cast<int>(k), out->push_back(i);
      continue;
    }
    if (e.cy - e.r - r > y || e.cy + e.r + r < y) continue;
    // The arc as chords, each widened by its sagitta so that the arc stays inside.
    const double a0 = Angle(e.x0, e.y0, e.cx, e.cy), a1 = Angle(e.x1, e.y1, e.cx, e.cy);
    // A sweep near zero becomes a full turn, in step with OnArc.
    double sweep = e.dir > 0 ? a1 - a0 : a0 - a1;
    while (sweep <= 1e-12) sweep += 2 * kPi;
    // A chord of sagitta s on radius r spans 2 acos(1 - s / r). For r 10 that is about 0.00894
    // rad, so a quarter circle takes 176 chords. A radius no larger than the sagitta gets a single
    // chord.
    const double phi = e.r > kMaxSagitta ? 2 * std::acos(1 - kMaxSagitta / e.r) : sweep;
    const int n = std::clamp(static_cast<int>(std::ceil(sweep / phi)), 1, 4096);
    double px = e.x0, py = e.y0;
    for (int k = 1; k <= n; ++k) {
      const double a = a0 + e.dir * sweep * k / n;
      // The last chord ends on the stored end point, so rounding leaves no gap to the next edge.
      const double qx = k == n ? e.x1 : e.cx + e.r * std::cos(a);
      const double qy = k == n ? e.y1 : e.cy + e.r * std::sin(a);
      Interval i;
      if (CapsuleAt(px, py, qx, qy, r + kMaxSagitta, y, &i)) i.edge = static_cast<int>(k), out->push_back(i);
      px = qx, py = qy;
    }
  }
}

// The crossings of the level y with every boundary edge.
void CrossLevel(const Zone& zone, double y, std::vector<Crossing>* out) {
  out->clear();
  for (size_t k = 0; k < zone.edges.size(); ++k) {
    const Edge& e = zone.edges[k];
    const int edge = static_cast<int>(k);
    double ly = y;
    // A level through a vertex could count it twice or miss it and upset the even count. The line
    // is therefore moved for this edge, in the sense of h, until it is clear of both ends: with h
    // 1, an end at 5 and y 5.00005, it becomes 5.00025.
    for (int guard = 0; guard < 100 && (std::fabs(ly - e.y0) < kClear || std::fabs(ly - e.y1) < kClear);
         ++guard)
      ly += kShift * zone.h;
    if (e.kind != 2) {
      // A nearly level edge gives no crossing, as the edges joined to it carry the change of side;
      // this also keeps the division below away from zero.
      if (std::fabs(e.y1 - e.y0) < kMinRise) continue;
      if ((ly - e.y0) * (ly - e.y1) > 0) continue;
      out->push_back({e.x0 + (e.x1 - e.x0) * (ly - e.y0) / (e.y1 - e.y0), e.contour, edge});
      continue;
    }
    const double d2 = e.r * e.r - (ly - e.cy) * (ly - e.cy);
    if (d2 <= 0) continue;
    for (double sign : {-1.0, 1.0}) {
      const double x = e.cx + sign * std::sqrt(d2);
      if (OnArc(e, Angle(x, ly, e.cx, e.cy))) out->push_back({x, e.contour, edge});
    }
  }
  std::sort(out->begin(), out->end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
}

// Drops neighbouring crossings that bound nothing worth a pass.
void ThinCrossings(std::vector<Crossing>* c, double allowance) {
  // Crossings leave in pairs, so an even count stays even and the rest still pair up as entry and
  // exit. From 0, 10, 10.0003, 20 the middle two go and one segment 0 to 20 remains.
  size_t i = 0;
  while (i + 1 < c->size()) {
    const Crossing& a = (*c)[i];
    const Crossing& b = (*c)[i + 1];
    const bool close = b.x - a.x < kMinRise;
    const bool groove = a.contour == kPartContour && b.contour == kPartContour &&
                        b.x - a.x <= 2 * allowance;
    // Both tests are done before the erase, which invalidates a and b.
    if (close || groove) {
      c->erase(c->begin() + static_cast<long>(i), c->begin() + static_cast<long>(i) + 2);
      // The removal brings two other crossings together, so the scan steps back to test that new
      // pair.
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
}

// The pieces of the segment a-b that keep off the part bands.
void AddPieces(const Crossing& a, const Crossing& b, const std::vector<Interval>& bands,
               double overrun, std::vector<Piece>* out) {
  // Only ends on the stock are lengthened by the overrun; boundaryA and boundaryB keep the
  // crossing itself unless a band has cut the end.
  double xa = a.x - (a.contour == kStockContour ? overrun : 0.0);
  const double xb = b.x + (b.contour == kStockContour ? overrun : 0.0);
  bool partA = false;
  std::vector<Interval> in;
  for (const Interval& i : bands)
    if (i.b > xa && i.a < xb) in.push_back(i);
  std::sort(in.begin(), in.end(), [](const Interval& p, const Interval& q) { return p.a < q.a; });
  int edgeA = a.edge;
  auto add = [&](double x0, double x1, bool p0, bool p1, int e1) {
    Piece piece{x0, x1, p0, p1};
    piece.contourA = p0 ? kPartContour : a.contour, piece.boundaryA = p0 ? x0 : a.x;
    piece.contourB = p1 ? kPartContour : b.contour, piece.boundaryB = p1 ? x1 : b.x;
    piece.edgeA = edgeA, piece.edgeB = e1;
    out->push_back(piece);
  };
  // xa is the front up to which the segment is used up, which needs the bands sorted by their left
  // end. From -2 to 50 with bands 10-20, 15-25 and 49-51 the pieces are -2 to 10 and 25 to 49. The
  // piece has to be added before xa and edgeA move on, because add reads edgeA by reference.
  for (const Interval& i : in) {
    if (i.a > xa && i.a - xa >= kMinRise) add(xa, i.a, partA, true, i.edge);
    if (i.b > xa) xa = i.b, partA = true, edgeA = i.edge;
  }
  if (xb - xa >= kMinRise) add(xa, xb, partA, false, b.edge);
}

double PointSegmentDistance(double x, double y, double ax, double ay, double bx, double by, double* t) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  *t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(x - ax - *t * dx, y - ay - *t * dy);
}

// The sweep from the arc's start to the direction a, in the arc's sense.
double SweepTo(const Edge& e, double a) {
  double d = Angle(e.x0, e.y0, e.cx, e.cy);
  d = e.dir > 0 ? a - d : d - a;
  while (d < 0) d += 2 * kPi;
  while (d >= 2 * kPi) d -= 2 * kPi;
  return d;
}

// The nearest point of an edge: its distance and the length along the
// edge from its start.
double EdgeDistance(const Edge& e, double x, double y, double* along, double* px, double* py) {
  if (e.kind != 2) {
    double t;
    const double d = PointSegmentDistance(x, y, e.x0, e.y0, e.x1, e.y1, &t);
    *along = t * std::hypot(e.x1 - e.x0, e.y1 - e.y0);
    *px = e.x0 + t * (e.x1 - e.x0), *py = e.y0 + t * (e.y1 - e.y0);
    return d;
  }
  const double a = Angle(x, y, e.cx, e.cy);
  // At the centre no direction is defined, so the point falls through to the end points, where a
  // tie goes to the start.
  if (std::hypot(x - e.cx, y - e.cy) > 1e-12 && OnArc(e, a)) {
    *along = SweepTo(e, a) * e.r;
    *px = e.cx + e.r * std::cos(a), *py = e.cy + e.r * std::sin(a);
    return std::fabs(std::hypot(x - e.cx, y - e.cy) - e.r);
  }
  // Outside the arc's span the distance grows with the angle from the arc, so the nearest point is
  // one of its ends.
  const double d0 = std::hypot(x - e.x0, y - e.y0), d1 = std::hypot(x - e.x1, y - e.y1);
  if (d0 <= d1) {
    *along = 0, *px = e.x0, *py = e.y0;
    return d0;
  }
  *along = SweepTo(e, Angle(e.x1, e.y1, e.cx, e.cy)) * e.r;
  *px = e.x1, *py = e.y1;
  return d1;
}

bool LinesMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  const double d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
  const double d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
  const double eps = 1e-12;
  // This finds true crossings only, with the ends of each segment strictly on opposite sides of
  // the other. Touching ends and overlaps along one line are left to the distance tests below and
  // count as meeting.
  if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
    return true;
  double t;
  return PointSegmentDistance(ax, ay, cx, cy, dx, dy, &t) < 1e-9 ||
         PointSegmentDistance(bx, by, cx, cy, dx, dy, &t) < 1e-9 ||
         PointSegmentDistance(cx, cy, ax, ay, bx, by, &t) < 1e-9 ||
         PointSegmentDistance(dx, dy, ax, ay, bx, by, &t) < 1e-9;
}

bool SegmentMeetsEdge(const Edge& e, double ax, double ay, double bx, double by) {
  if (e.kind != 2) return LinesMeet(ax, ay, bx, by, e.x0, e.y0, e.x1, e.y1);
  const double dx = bx - ax, dy = by - ay, fx = ax - e.cx, fy = ay - e.cy;
  // The move is put into the circle equation as a quadratic in t, 0 at a and 1 at b. From (0,0) to
  // (10,0) with r 5 about the origin, A is 100, B 0 and C -25, so t is -0.5 or 0.5, and only 0.5,
  // at (5,0), is on the move.
  const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - e.r * e.r;
  // A move without length is treated as a point, since A is the divisor below.
  if (A < 1e-24) return std::fabs(std::sqrt(fx * fx + fy * fy) - e.r) < 1e-9 && OnArc(e, Angle(ax, ay, e.cx, e.cy));
  const double disc = B * B - 4 * A * C;
  if (disc < 0) return false;
  for (double sign : {-1.0, 1.0}) {
    const double t = (-B + sign * std::sqrt(disc)) / (2 * A);
    if (t < -1e-12 || t > 1 + 1e-12) continue;
    if (OnArc(e, Angle(ax + t * dx, ay + t * dy, e.cx, e.cy))) return true;
  }
  return false;
}

// The nearest approach of the segment a-b to an edge.
double SegmentEdgeDistance(const Edge& e, double ax, double ay, double bx, double by) {
  if (SegmentMeetsEdge(e, ax, ay, bx, by)) return 0;
  double along, px, py, t;
  // Without a crossing, the nearest approach of two straight segments involves an end of one of
  // them, so four point distances settle it; an arc needs one more candidate.
  double d = std::min(EdgeDistance(e, ax, ay, &along, &px, &py), EdgeDistance(e, bx, by, &along, &px, &py));
  d = std::min(d, PointSegmentDistance(e.x0, e.y0, ax, ay, bx, by, &t));
  d = std::min(d, PointSegmentDistance(e.x1, e.y1, ax, ay, bx, by, &t));
  if (e.kind == 2) {
    // The segment's point nearest the centre lies on the ray to the
    // circle's nearest point.
    const double c = PointSegmentDistance(e.cx, e.cy, ax, ay, bx, by, &t);
    const double fx = ax + t * (bx - ax), fy = ay + t * (by - ay);
    if (c > 1e-12 && OnArc(e, Angle(fx, fy, e.cx, e.cy))) d = std::min(d, std::fabs(c - e.r));
  }
  return d;
}

}  // namespace

void AddEdges(const BCntElement* chain, int contour, const Frame& frame, std::vector<Edge>* out) {
  int index = 0;
  for (const BCntElement* e = chain; e && e->next; e = e->next) {
    const BCntElement* n = e->next;
    // The arc data come from the node an edge runs to, so a chain of n nodes gives n - 1 edges.
    // The index restarts at 0 with each call and counts within this chain; following the profile
    // relies on it as the position among the part edges, so a contour should be added in one call.
    Edge g{contour, n->arcDir != 0 ? 2 : 1, 0, 0, 0, 0, 0, 0, n->radius, n->arcDir, index++};
    frame.To(e->x, e->y, &g.x0, &g.y0);
    frame.To(n->x, n->y, &g.x1, &g.y1);
    frame.To(n->cx, n->cy, &g.cx, &g.cy);
    if (g.kind == 2 && g.r < kZero) g.kind = 1;
    out->push_back(g);
  }
}

void EdgeExtents(const std::vector<Edge>& edges, double* xmin, double* ymin, double* xmax,
                 double* ymax) {
  *xmin = *ymin = 1e300;
  *xmax = *ymax = -1e300;
  auto take = [&](double x, double y) {
    *xmin = std::min(*xmin, x), *xmax = std::max(*xmax, x);
    *ymin = std::min(*ymin, y), *ymax = std::max(*ymax, y);
  };
  for (const Edge& e : edges) {
    take(e.x0, e.y0);
    take(e.x1, e.y1);
    if (e.kind != 2) continue;
    // An arc can reach beyond both its ends where it passes an axis direction: the upper half of a
    // circle of radius 5 ends at height 0 but rises to 5.
    for (int q = 0; q < 4; ++q)
      if (OnArc(e, q * kPi / 2))
        take(e.cx + e.r * std::cos(q * kPi / 2), e.cy + e.r * std::sin(q * kPi / 2));
  }
}

int SliceZone(Zone& zone, double depth, double allowance, double overrun) {
  double xmin, xmax;
  EdgeExtents(zone.edges, &xmin, &zone.ymin, &xmax, &zone.ymax);
  const double H = zone.ymax - zone.ymin;
  // Written in the negative so that NaN is refused as well; an empty edge list gives a negative H
  // and ends here too.
  if (!(H >= 0.01)) return 4;
  // The extra level keeps the step below the depth, which has to be above zero. H 10 and depth 3
  // give n 4 and a step of 2.4975.
  const int n = static_cast<int>(H / depth) + 1;
  zone.step = (H - 0.01) / n;
  std::vector<Interval> bands;
  bool any = false;
  // Level 0 lies 0.001 inside the zone and level n 0.009 inside the far side, so neither runs
  // along the boundary. Level 0 is no pass of its own in the sequencing; it is the height from
  // which level 1 is entered.
  for (int k = 0; k <= n; ++k) {
    if (zor_esc_hit()) return 2;
    Level level;
    level.y = zone.h > 0 ? zone.ymax - 0.001 - k * zone.step : zone.ymin + 0.001 + k * zone.step;
    CrossLevel(zone, level.y, &level.crossings);
    // Slicing stops at the first level without crossings, so fewer than n + 1 levels may be
    // stored.
    if (level.crossings.empty()) break;
    if (level.crossings.size() % 2 != 0) return 3;
    // Thinning works on a copy because InsideAt needs the full crossings of the level.
    std::vector<Crossing> kept = level.crossings;
    ThinCrossings(&kept, allowance);
    PartBands(zone, level.y, allowance, &bands);
    for (size_t i = 0; i + 1 < kept.size(); i += 2)
      AddPieces(kept[i], kept[i + 1], bands, overrun, &level.pieces);
    any = any || kept.size() >= 2;
    zone.levels.push_back(std::move(level));
  }
  // Success means that some level kept a pair of crossings; the allowance may still have left it
  // without a piece.
  return any ? 0 : 6;
}

bool InsideAt(const Level& level, double x) {
  int count = 0;
  // An odd number of crossings to the left means inside. With crossings at 2 and 8, x 5 counts one
  // and is inside, x 9 counts two and is outside.
  for (const Crossing& c : level.crossings) count += c.x < x;
  return count % 2 == 1;
}

bool ColumnMeetsPart(const Zone& zone, double x, double y0, double y1) {
  if (y0 > y1) std::swap(y0, y1);
  for (const Edge& e : zone.edges) {
    if (e.contour != kPartContour) continue;
    if (e.kind != 2) {
      if ((e.x0 - x) * (e.x1 - x) > 0) continue;
      // An edge along the column has no single height to interpolate, so its whole height range is
      // compared with the column's.
      if (std::fabs(e.x1 - e.x0) < 1e-12) {
        if (std::fabs(e.x0 - x) < 1e-9 && std::max(e.y0, e.y1) >= y0 && std::min(e.y0, e.y1) <= y1)
          return true;
        continue;
      }
      const double y = e.y0 + (e.y1 - e.y0) * (x - e.x0) / (e.x1 - e.x0);
      if (y >= y0 - 1e-9 && y <= y1 + 1e-9) return true;
      continue;
    }
    const double d2 = e.r * e.r - (x - e.cx) * (x - e.cx);
    if (d2 < 0) continue;
    for (double sign : {-1.0, 1.0}) {
      const double y = e.cy + sign * std::sqrt(d2);
      if (y >= y0 - 1e-9 && y <= y1 + 1e-9 && OnArc(e, Angle(x, y, e.cx, e.cy))) return true;
    }
  }
  return false;
}

bool OnArcEdge(const Edge& e, double a) { return OnArc(e, a); }

void NearestOnEdge(const Edge& e, double x, double y, double* along, double* px, double* py) {
  EdgeDistance(e, x, y, along, px, py);
}

bool SegmentMeetsContour(const Zone& zone, int contour, double ax, double ay, double bx, double by) {
  // Contour 0 selects the edges of all contours.
  for (const Edge& e : zone.edges)
    if ((contour == 0 || e.contour == contour) && SegmentMeetsEdge(e, ax, ay, bx, by)) return true;
  return false;
}

bool ZoneContains(const Zone& zone, double x, double y) {
  Level level;
  CrossLevel(zone, y, &level.crossings);
  return InsideAt(level, x);
}

double SegmentPartDistance(const Zone& zone, double ax, double ay, double bx, double by) {
  // Without part edges the result stays at 1e300, so an allowance check against it passes.
  double best = 1e300;
  for (const Edge& e : zone.edges)
    if (e.contour == kPartContour) best = std::min(best, SegmentEdgeDistance(e, ax, ay, bx, by));
  return best;
}

bool NearestOnContour(const Zone& zone, int contour, double x, double y, int* element, double* along,
                      double* px, double* py) {
  double best = 1e300;
  *element = -1;
  for (const Edge& e : zone.edges) {
    if (e.contour != contour) continue;
    double a, qx, qy;
    const double d = EdgeDistance(e, x, y, &a, &qx, &qy);
    // An edge has to be nearer by more than 1e-12 to replace the one found, so at a shared corner
    // the earlier edge is kept. The element returned counts within its own contour, not within the
    // zone's edge list.
    if (d < best - 1e-12) best = d, *element = e.index, *along = a, *px = qx, *py = qy;
  }
  return *element >= 0;
}

}  // namespace zor2d::lathe_rough
