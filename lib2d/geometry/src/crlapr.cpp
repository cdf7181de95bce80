// Approximation of a composite Bezier curve by lines and arcs. The curve is
// walked from the start parameter and cut into pieces; each piece becomes a
// line, an arc, or a line and an arc meeting tangentially, found by a step
// search that keeps the longest trial whose deviation stays within the
// tolerance. Whole straight segments and whole segments on one circle are
// taken over first; at the end short lines beside arcs are merged away and
// collinear lines joined.
#include "lib2d/crlapr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/geometry2d.h"
#include "lib2d/core_link.h"
#include "lib2d/messages2d.h"

namespace {

constexpr double kEps = 1.1920929e-7;  // 2^-23
constexpr int kPieceLimit = 995;

// Read access to the coordinate tables, optionally reflected: the reflected
// curve runs backwards (parameter N - s), so a reversed approximation can
// be walked from its upper end without copying the caller's tables.
struct CurveTables {
  const double* x;
  const double* y;
  bool reflected = false;
  int n = 0;  // reflection: entry m reads entry 3n - m

  double xe(int m) const { return x[reflected ? 3 * n - m : m]; }
  double ye(int m) const { return y[reflected ? 3 * n - m : m]; }
  void segment(int k, double sx[4], double sy[4]) const {
    for (int i = 0; i < 4; ++i) sx[i] = xe(3 * k + i), sy[i] = ye(3 * k + i);
  }
};

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double len(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
bool is_zero(Vec a) { return std::fabs(a.x) + std::fabs(a.y) < kEps; }
Vec unit(Vec a) {
  const double l = len(a);
  return l > 0 ? (1 / l) * a : a;
}
Vec turn_left(Vec a) { return {-a.y, a.x}; }

// A point of the walk: position, tangent (any length), parameter of the
// point and base parameter of the next step.
struct PointRecord {
  Vec p, d;
  double t = 0, base = 0;
};

struct Deviation {
  double near = 0, far = 0;
};

// One call: the working state of the approximation.
class LineArcApproximation {
 public:
  LineArcApproximation(const CurveTables& curve, double tol, double* px, double* py, int* codes,
                       double* radius, double* cx, double* cy)
      : c_(curve), tol_(tol), tol8_(0.8 * tol), px_(px), py_(py), codes_(codes), rad_(radius),
        cx_(cx), cy_(cy) {}

  // Approximates [t0, t1] (t0 < t1). Returns -1 on Esc, else 1 with *t0 at
  // the end of the chain and the chain in the output.
  int run(double* t0, double t1, int* count_out, bool progress);

  int count() const { return count_; }
  int arcs() const { return arcs_; }

 private:
  // ---- evaluation ----
  void locate(double t, bool end, int* seg, double* u) const;
  Vec point(double t, bool end) const;
  Vec deriv(int seg, double u) const;
  Vec tangent(double t, bool end) const;
  Deviation nearest_farthest(Vec from, double ta, double tb, double* t_near = nullptr) const;
  double distance_to_curve(Vec p, double ta, double tb, double* t_near) const;
  // ---- output ----
  void write_point(Vec p, int code, double t);
  void write_arc(double r, Vec centre, Vec middle, double t_middle, Vec end, double t_end);
  // ---- steps ----
  double next_break_joint(double a, double b) const;
  Deviation segment_deviation(Vec p0, Vec p1, double ta, double tb, double e) const;
  bool fit_straight_run();
  bool fit_arc_run();
  double fit_step(double tb);
  bool fit_arc_from_start(Vec P1, Vec V, Vec n, double d0, double cos_b, double sb, double tb, double* dev);
  void end_merges();
  bool end_arcs_absorb_line();
  bool end_line_arc_to_biarc();
  bool biarc_fits(Vec J, double t_from, double t_to, Vec c1, double r1, Vec c2, double r2, double* tJ) const;

  CurveTables c_;
  double tol_, tol8_;
  double* px_;
  double* py_;
  int* codes_;
  double* rad_;
  double* cx_;
  double* cy_;
  double params_[kCrlaprCapacity] = {};
  int count_ = 0, arcs_ = 0;
  double t1_ = 0;
  int last_seg_ = 0;
  int piece_count_ = 0;  // count at the start of the current piece
  bool cut_ = false;     // a cut at a break joint is under trial
  bool prev_rejected_ = false;
  PointRecord cur_, trial_;
};

void LineArcApproximation::locate(double t, bool end, int* seg, double* u) const {
  int k = static_cast<int>(std::floor(t));
  double v = t - k;
  if (end && v <= 0 && k > 0) {
    --k;
    v = 1.0;
  }
  if (k > last_seg_) {
    v += k - last_seg_;
    k = last_seg_;
  }
  if (k < 0) {
    v += k;
    k = 0;
  }
  *seg = k;
  *u = v;
}

Vec LineArcApproximation::point(double t, bool end) const {
  int k;
  double u;
  locate(t, end, &k, &u);
  double sx[4], sy[4];
  c_.segment(k, sx, sy);
  return {bezier_value(u, sx[0], sx[1], sx[2], sx[3]), bezier_value(u, sy[0], sy[1], sy[2], sy[3])};
}

Vec LineArcApproximation::deriv(int seg, double u) const {
  double sx[4], sy[4];
  c_.segment(seg, sx, sy);
  Vec d;
  bezier_value_deriv(u, sx[0], sx[1], sx[2], sx[3], &d.x);
  bezier_value_deriv(u, sy[0], sy[1], sy[2], sy[3], &d.y);
  return d;
}

// The first derivative, averaged over a joint with the neighbouring
// segment so that the walk sees one direction there.
Vec LineArcApproximation::tangent(double t, bool end) const {
  int k;
  double u;
  locate(t, end, &k, &u);
  if (u > 1 - kEps) {
    Vec d = deriv(k, 1.0);
    if (k < last_seg_ && !cut_) d = 0.5 * (d + deriv(k + 1, 0.0));
    return d;
  }
  if (u < kEps) {
    Vec d = deriv(k, 0.0);
    if (k > 0) d = cut_ ? deriv(k - 1, 1.0) : 0.5 * (d + deriv(k - 1, 1.0));
    return d;
  }
  return deriv(k, u);
}

Deviation LineArcApproximation::nearest_farthest(Vec from, double ta, double tb, double* t_near) const {
  // The tables as the nearest-point search reads them (never reflected:
  // a reflected curve is searched by mapping the parameters back).
  double nd, fd, sn, sf;
  if (c_.reflected) {
    const double a = c_.n - tb, b = c_.n - ta;
    spline_nearest_farthest(&from.x, &from.y, c_.x, c_.y, &a, &b, &nd, &fd, &sn, &sf);
    sn = c_.n - sn;
  } else {
    spline_nearest_farthest(&from.x, &from.y, c_.x, c_.y, &ta, &tb, &nd, &fd, &sn, &sf);
  }
  if (t_near) *t_near = sn;
  return {nd, fd};
}

double LineArcApproximation::distance_to_curve(Vec p, double ta, double tb, double* t_near) const {
  return nearest_farthest(p, ta, tb, t_near).near;
}

void LineArcApproximation::write_point(Vec p, int code, double t) {
  px_[count_] = p.x;
  py_[count_] = p.y;
  codes_[count_] = code;
  params_[count_] = t;
  ++count_;
}

void LineArcApproximation::write_arc(double r, Vec centre, Vec middle, double t_middle, Vec end,
                                     double t_end) {
  rad_[arcs_] = r;
  cx_[arcs_] = centre.x;
  cy_[arcs_] = centre.y;
  ++arcs_;
  write_point(middle, -arcs_, t_middle);
  write_point(end, 0, t_end);
}

// First joint after a where the curve must be cut: a long straight
// segment starts there, or the direction turns by more than 60 degrees.
double LineArcApproximation::next_break_joint(double a, double b) const {
  for (int j = static_cast<int>(std::trunc(a)) + 1; j < b - tol_ && j <= last_seg_; ++j) {
    const Vec d_in = deriv(j - 1, 1.0), d_out = deriv(j, 0.0);
    const double ln = len(d_in) * len(d_out);
    const double cosine = ln > 0 ? dot(d_in, d_out) / ln : 1.0;
    const Vec node{c_.xe(3 * j), c_.ye(3 * j)};
    const Vec next{c_.xe(3 * j + 3), c_.ye(3 * j + 3)};
    const Vec out{c_.xe(3 * j + 1), c_.ye(3 * j + 1)};
    const Vec in{c_.xe(3 * j + 2), c_.ye(3 * j + 2)};
    if (len(next - out) > 200 * tol_) {
      const double d1 = segment_inner_distance(out.x, out.y, node.x, node.y, next.x, next.y);
      const double d2 = segment_inner_distance(in.x, in.y, node.x, node.y, next.x, next.y);
      if (d1 < 0.01 * tol_ && d2 < 0.01 * tol_) return j;
    }
    if (cosine < 0.5 && j - a > tol_) {
      const double u = std::min(b - j, 1.0);
      if (len(point(j + u, false) - node) > tol_) return j;
    }
  }
  return -1;
}

// Deviation of the curve piece from the chord p0-p1, measured against a
// large circle that bulges 0.1 e beyond the chord and stands in for it.
Deviation LineArcApproximation::segment_deviation(Vec p0, Vec p1, double ta, double tb, double e) const {
  const double L = len(p1 - p0);
  if (L < tol_) return {0, 0};
  const double R = 1.25 * L * L / e;
  const double g = R - 0.1 * e;
  const Vec centre = 0.5 * (p0 + p1) + (g / L) * turn_left(p1 - p0);
  const Deviation d = nearest_farthest(centre, ta, tb);
  return {std::fabs(d.near - R), std::fabs(d.far - R)};
}

bool LineArcApproximation::fit_straight_run() {
  const double t = cur_.t;
  if (t - std::floor(t) > 0.99) return false;
  const int s = static_cast<int>(std::floor(t));
  const Vec node_s{c_.xe(3 * s), c_.ye(3 * s)};
  bool taken = false, worth = false;
  double last_d = 0;
  for (int j = s + 1; j <= t1_ && j <= last_seg_ + 1; ++j) {
    const Vec node_j{c_.xe(3 * j), c_.ye(3 * j)};
    bool ok = true;
    for (int m = 3 * s + 1; m <= 3 * j - 1 && ok; ++m)
      ok = segment_inner_distance(c_.xe(m), c_.ye(m), node_s.x, node_s.y, node_j.x, node_j.y) <=
           0.01 * tol_;
    if (!ok || len(cur_.d) < kEps) break;
    Vec q;
    pl(cur_.p.x, cur_.p.y, cur_.p.x + cur_.d.x, cur_.p.y + cur_.d.y, node_j.x, node_j.y, &q.x, &q.y);
    if (len(node_j - q) > tol_) break;
    const Deviation dv = segment_deviation(cur_.p, q, t, j, tol_);
    if (dv.near > tol_ || dv.far > tol_) break;
    const double d = len(q - cur_.p);
    if (!(d > last_d)) break;
    last_d = d;
    // Provisional: the next joint overwrites it, extending the same line.
    px_[count_] = q.x, py_[count_] = q.y, codes_[count_] = 0, params_[count_] = j;
    trial_ = PointRecord{q, cur_.d, static_cast<double>(j), static_cast<double>(j)};
    taken = true;
    worth = len(node_j - node_s) >= 100 * tol_;
  }
  if (!taken || !worth) return false;
  ++count_;
  return true;
}

// Intersection of the lines p + s a and q + t b; false when parallel.
bool intersect_lines(Vec p, Vec a, Vec q, Vec b, Vec* out) {
  const double den = cross(a, b);
  if (std::fabs(den) < kEps * len(a) * len(b)) return false;
  const double s = cross(q - p, b) / den;
  *out = p + s * a;
  return true;
}

double angle_between(Vec a, Vec b) { return std::atan2(std::fabs(cross(a, b)), dot(a, b)); }

bool LineArcApproximation::fit_arc_run() {
  const double t = cur_.t;
  if (t - std::floor(t) > 0.99) return false;
  int j = static_cast<int>(std::floor(t)) + 1;
  while (j <= t1_ && j <= last_seg_ + 1 &&
         std::fabs(c_.xe(3 * j) - cur_.p.x) + std::fabs(c_.ye(3 * j) - cur_.p.y) <= 10 * tol_)
    ++j;
  if (j > t1_ || j > last_seg_ + 1) return false;

  const Vec start = cur_.p;
  bool have_arc = false;
  double prev_r = 0, prev_len = 0;
  Vec prev_c;
  for (; j <= t1_ && j <= last_seg_ + 1; ++j) {
    Vec node{c_.xe(3 * j), c_.ye(3 * j)};
    // The circle tangent to the current tangent at the current point
    // through node j.
    const Vec chord = node - start;
    const Vec mid_chord = 0.5 * (start + node);
    Vec centre;
    if (!intersect_lines(start, turn_left(cur_.d), mid_chord, turn_left(chord), &centre)) {
      Vec foot;
      pl(start.x, start.y, start.x - cur_.d.y, start.y + cur_.d.x, node.x, node.y, &foot.x, &foot.y);
      if (len(node - foot) > tol_) break;
      centre = mid_chord;
    }
    const double R = len(centre - start);
    if (have_arc && std::fabs(len(centre - prev_c) - std::fabs(R - prev_r)) > 10 * tol_) break;
    if (R > 1000 * (1 + 1e-9)) break;  // radius up to 1000, rounding aside
    const Vec te = tangent(j - 1 + 1.0, true);
    const Vec radial = node - centre;
    if (len(te) > 0 && len(radial) > 0 && R * std::fabs(dot(unit(te), unit(radial))) > tol_) break;
    const Deviation dv = nearest_farthest(centre, t, j);
    if (std::fabs(dv.near - R) > tol_ || std::fabs(dv.far - R) > tol_) break;
    if (len(chord) < tol_) break;
    // The arc's middle point, on the side the arc turns to.
    const double side = cross(cur_.d, centre - start);
    Vec middle = centre + R * unit(turn_left(chord));
    if ((cross(middle - start, node - middle) > 0) != (side > 0)) middle = centre - R * unit(turn_left(chord));
    double t_middle;
    if (distance_to_curve(middle, t, j, &t_middle) > tol_) break;
    const double arc_len = R * (angle_between(start - centre, middle - centre) +
                                angle_between(middle - centre, node - centre));
    if (!(arc_len > prev_len)) break;
    if (!is_zero(te)) {
      Vec e = centre + R * unit(turn_left(te));
      if ((cross(middle - start, e - middle) > 0) != (side > 0)) e = centre - R * unit(turn_left(te));
      if (std::fabs(e.x - node.x) + std::fabs(e.y - node.y) <= 0.1 * tol_) node = e;
    }
    // Provisional arc: the next joint overwrites it.
    rad_[arcs_] = R, cx_[arcs_] = centre.x, cy_[arcs_] = centre.y;
    px_[count_] = middle.x, py_[count_] = middle.y, codes_[count_] = -(arcs_ + 1);
    params_[count_] = t_middle;
    px_[count_ + 1] = node.x, py_[count_ + 1] = node.y, codes_[count_ + 1] = 0;
    params_[count_ + 1] = j;
    const Vec r_end = node - centre;
    const Vec t_end = side > 0 ? turn_left(r_end) : Vec{r_end.y, -r_end.x};
    trial_ = PointRecord{node, t_end, static_cast<double>(j), static_cast<double>(j)};
    have_arc = true;
    prev_r = R, prev_c = centre, prev_len = arc_len;
  }
  if (!have_arc) return false;
  count_ += 2;
  ++arcs_;
  return true;
}

// One trial from the current point to tb. Returns the deviation; the trial
// record and any points written describe the piece.
double LineArcApproximation::fit_step(double tb) {
  const PointRecord& A = cur_;
  const double ta = A.t;
  const Vec P1 = point(tb, true);
  trial_ = PointRecord{P1, {}, tb, tb};
  double dev = 10 * tol_;
  const Vec D = P1 - A.p;

  Vec T0 = A.d;
  if (is_zero(T0)) T0 = tangent(ta + 0.01 * (tb - ta), false);
  if (is_zero(T0)) T0 = D;
  if (is_zero(T0)) return tol_;
  Vec T1 = tangent(tb, true);
  if (is_zero(T1)) T1 = tangent(tb - 0.01 * (tb - ta), true);
  if (is_zero(T1)) T1 = D;
  trial_.d = T1;
  const Vec T1r = -1.0 * T1;

  int seg_a, seg_b;
  double u_a, u_b;
  locate(ta, false, &seg_a, &u_a);
  locate(tb, true, &seg_b, &u_b);
  const double L = len(D);
  if (L < tol_ && prev_rejected_) {
    write_point(P1, 0, tb);
    return seg_b != seg_a && u_b > 0.01 ? 0.99 * tol_ : tol_;
  }
  if (L < tol_ && u_b > 0.5) return dev;
  if (L < kEps) {
    if (ta > t1_ - 0.01) {
      write_point(P1, 0, tb);
      return tol_;
    }
    return dev;
  }

  const double l0 = len(T0), l1 = len(T1r);
  const double cos_a = dot(T0, D) / (l0 * L);
  const double cos_b = dot(T0, T1r) / (l0 * l1);
  const double sin_b = cross(T0, T1r) / (l0 * l1);
  const double side = cross(T0, D) * cross(T1r, D);

  if (side < 0 || std::fabs(sin_b) < kEps || cos_b > 1 - std::min(tol_ / L, 0.0001)) {
    const Vec Q = A.p + (L * cos_a / l0) * T0;
    if (len(Q - P1) < tol_) {
      const Deviation dv = segment_deviation(A.p, Q, ta, tb, tol_);
      if (dv.near < tol_ && dv.far < tol_) {
        write_point(Q, 0, tb);
        trial_ = PointRecord{Q, T0, tb, tb};
        return std::max(dv.near, dv.far);
      }
    }
  }
  if (side < 0 || std::fabs(sin_b) < kEps) return dev;

  // Arc on the two tangent lines, tangent to both at distance m from
  // their intersection V; the longer side keeps a straight part.
  const double cos_c = dot(T1, D) / (len(T1) * L);
  auto root = [](double c) {
    const double r = 1 - c * c;
    return r < 2.220446049250313e-16 ? 0.0 : std::sqrt(r);
  };
  const double sa = root(cos_a), sb = root(cos_b), sc = root(cos_c);
  if (sb < kEps) return dev;
  const double d0 = sc * L / sb, d1 = sa * L / sb;
  const Vec u0 = unit(T0), u1r = unit(T1r);
  const Vec V = A.p + d0 * u0;
  const double m = std::min(d0, d1);
  const double r = (1 - cos_b) * m / sb;
  const Vec n = unit(-1.0 * (u0 + u1r));
  const double h = std::sqrt(m * m + r * r) - r;
  const Vec M = V + h * n;
  const Vec Cc = M + r * n;
  const double delta = std::fabs(d0 - d1);
  const bool arc_first = d0 < d1;

  Vec J;
  double tJ;
  Deviation arc_dev;
  if (arc_first) {
    J = P1 + delta * u1r;
    dev = distance_to_curve(J, ta, tb, &tJ);
    arc_dev = nearest_farthest(Cc, ta, tJ);
  } else {
    J = A.p + delta * u0;
    dev = distance_to_curve(J, ta, tb, &tJ);
    arc_dev = nearest_farthest(Cc, tJ, tb);
  }
  dev = std::max({dev, std::fabs(arc_dev.near - r), std::fabs(arc_dev.far - r)});
  if (dev <= tol_) {
    const Deviation sd = arc_first ? segment_deviation(J, P1, tJ, tb, tol_)
                                   : segment_deviation(A.p, J, ta, tJ, tol_);
    dev = std::max({dev, sd.near, sd.far});
  }
  if (dev > tol_) return dev;

  if (r < 0.01) {
    write_point(P1, 0, tb);
    return dev;
  }
  if (arc_first) {
    write_arc(r, Cc, M, tJ, J, tJ);
    trial_ = PointRecord{J, T1, tJ, tb};
    return dev;
  }
  if (fit_arc_from_start(P1, V, n, d0, cos_b, sb, tb, &dev)) return dev;
  write_point(J, 0, tJ);
  double t_m;
  distance_to_curve(M, tJ, tb, &t_m);
  write_arc(r, Cc, M, t_m, P1, tb);
  return dev;
}

// The step of fit_step where the arc comes after the straight part: the arc
// that starts at the current point itself, tangent there to T0 and to the
// end tangent's line, when P1 lies on it (V where the tangent lines meet, n
// the unit vector from V into the corner, d0 the distance from the current
// point to V). True when it took the piece (written, *dev its deviation) or
// refused it (*dev above the tolerance); false when P1 lies off the arc.
bool LineArcApproximation::fit_arc_from_start(Vec P1, Vec V, Vec n, double d0, double cos_b, double sb,
                                              double tb, double* dev) {
  const PointRecord& A = cur_;
  const double ta = A.t;
  const double r2 = d0 * (1 - cos_b) / sb;
  const double h2 = std::sqrt(d0 * d0 + r2 * r2) - r2;
  const Vec M2 = V + h2 * n;
  const Vec C2 = M2 + r2 * n;
  const double rho = len(P1 - C2);
  if (!(std::fabs(rho - r2) < tol_ && std::fabs(tb - t1_) > 0.01 && piece_count_ < 994 && rho > 0))
    return false;
  const Vec E = C2 + (r2 / rho) * (P1 - C2);
  const Vec re = E - C2;
  const Vec T = unit(cross(A.p - C2, P1 - C2) >= 0 ? turn_left(re) : Vec{re.y, -re.x});
  const Deviation d2 = nearest_farthest(C2, ta, tb);
  const double dv2 = std::max(std::fabs(d2.near - r2), std::fabs(d2.far - r2));
  *dev = dv2;
  if (dv2 >= tol_) return true;
  double t_m2;
  distance_to_curve(M2, ta, tb, &t_m2);
  write_arc(r2, C2, M2, t_m2, E, tb);
  trial_ = PointRecord{E, T, tb, tb};
  return true;
}

int LineArcApproximation::run(double* t0, double t1, int* count_out, bool progress) {
  const double start = *t0;
  t1_ = t1;
  last_seg_ = static_cast<int>(std::trunc(t1));
  if (t1 == std::trunc(t1) && last_seg_ > 0) --last_seg_;
  count_ = 0;
  arcs_ = 0;
  write_point(point(start, false), 0, start);
  cur_ = PointRecord{{px_[0], py_[0]}, tangent(start, false), start, start};
  double good_step = (t1 - start) * 0.5;
  double prev_step = 0;
  double t_end = t1;
  bool done = false;
  long trials = 0;
  double last_trial_end = start;

  while (!done) {
    double base = cur_.base;
    int mode = 0;
    double step = std::min(std::max(good_step, 0.5), t1 - base);
    bool first_trial = true;
    piece_count_ = count_;
    const int restore_arcs = arcs_;
    if (progress)
      message2d(311, count_ == 1 ? 0.0 : (last_trial_end - start) / (t1 - start) * 100);
    if (count_ > kPieceLimit) {
      // Resume from the last point's own parameter: its base may lie further
      // on (an arc-first piece leaves the straight rest to the next trial),
      // and resuming there would leave that stretch out of every chain.
      t_end = cur_.t;
      break;
    }
    if (fit_straight_run() || fit_arc_run()) {
      cur_ = trial_;
      continue;
    }
    for (;;) {
      if (zor_esc_hit()) return -1;
      // Guards a pathological curve (NaN control values and the like).
      if (++trials > 2000000) return 0;
      double t_next = base + step;
      double t_try = std::min(t_next, t1);
      bool is_cut = false;
      if (first_trial && step >= prev_step - tol_) {
        const double r = next_break_joint(cur_.t, cur_.t + step);
        if (r > cur_.t + 0.01) {
          step = r - cur_.t;
          t_next = base + step;
          t_try = std::min(t_next, t1);
          is_cut = true;
        }
      }
      prev_step = step;
      cut_ = is_cut;
      double dev = fit_step(t_try);
      last_trial_end = t_try;
      if (is_cut && dev < tol_) {
        const double tb = trial_.base;
        cur_ = trial_;
        cur_.d = deriv(std::min(static_cast<int>(std::trunc(cur_.t + tol_)), last_seg_), 0.0);
        cur_.base = tb;
        cut_ = false;
        prev_rejected_ = false;
        break;
      }
      cut_ = false;
      if (dev < tol8_) good_step = t_try - cur_.base;
      if (mode == 3 && dev < tol8_) dev = tol8_ + kEps;
      if (dev > tol_) {
        prev_rejected_ = true;
        first_trial = false;
        if (base >= t1 - 0.01 && std::fabs(cur_.t - t1) <= 0.01) {
          count_ = std::max(piece_count_, 1);
          arcs_ = restore_arcs;
          done = true;
          break;
        }
        if (mode == 2 || mode == 3 || step * 0.5 < kEps) {
          mode = 3;
          step = 0;
          base = base - (base - cur_.t) * 0.01;
        } else {
          step *= 0.5;
          mode = 1;
        }
        count_ = piece_count_;
        arcs_ = restore_arcs;
        continue;
      }
      prev_rejected_ = false;
      base = t_next;
      first_trial = true;
      if (t_next >= t1 - kEps && std::fabs(trial_.t - t1) <= kEps) {
        done = true;
        break;
      }
      if (t_next >= t1) {
        cur_ = trial_;
        break;
      }
      if (dev < tol8_) {
        count_ = piece_count_;
        arcs_ = restore_arcs;
        if (mode == 1) {
          step *= 0.2;
          mode = 2;
        }
        continue;
      }
      if (mode == 0) {
        count_ = piece_count_;
        arcs_ = restore_arcs;
        continue;
      }
      cur_ = trial_;
      break;
    }
  }
  if (count_ >= 4) end_merges();
  *t0 = t_end;
  *count_out = count_;
  return 1;
}

void LineArcApproximation::end_merges() {
  auto tail_arc_line = [&] {
    const int n = count_;
    return n >= 4 && codes_[n - 4] == 0 && codes_[n - 3] != 0 && codes_[n - 2] == 0 &&
           codes_[n - 1] == 0 && len(Vec{px_[n - 1] - px_[n - 2], py_[n - 1] - py_[n - 2]}) < 50 * tol_;
  };
  auto tail_line_arc = [&] {
    const int n = count_;
    return n >= 4 && codes_[n - 4] == 0 && codes_[n - 3] == 0 && codes_[n - 2] != 0 &&
           codes_[n - 1] == 0 && len(Vec{px_[n - 3] - px_[n - 4], py_[n - 3] - py_[n - 4]}) < 50 * tol_;
  };
  if (tail_arc_line() && !end_arcs_absorb_line()) end_line_arc_to_biarc();
  if (tail_line_arc() && !end_arcs_absorb_line()) end_line_arc_to_biarc();
}

// Turning sense of the arc whose middle point is at index i: +1 counter-
// clockwise, -1 clockwise.
int arc_sense(const double* px, const double* py, int i) {
  const Vec a{px[i - 1], py[i - 1]}, m{px[i], py[i]}, b{px[i + 1], py[i + 1]};
  return cross(m - a, b - m) >= 0 ? 1 : -1;
}

Vec arc_tangent(Vec centre, Vec at, int sense) {
  const Vec r = at - centre;
  return sense > 0 ? turn_left(r) : Vec{r.y, -r.x};
}

// The circle point towards `towards` on the arc side.
Vec circle_point_towards(Vec centre, double r, Vec towards) { return centre + r * unit(towards - centre); }

// The two arcs of a merged tail meet at J, whose nearest curve parameter
// tJ splits the curve between them; each must stay within the tolerance of
// its part.
bool LineArcApproximation::biarc_fits(Vec J, double t_from, double t_to, Vec c1, double r1, Vec c2, double r2,
                                      double* tJ) const {
  distance_to_curve(J, t_from, t_to, tJ);
  const Deviation d1 = nearest_farthest(c1, t_from, *tJ);
  const Deviation d2 = nearest_farthest(c2, *tJ, t_to);
  return std::fabs(d1.near - r1) <= tol_ && std::fabs(d1.far - r1) <= tol_ && std::fabs(d2.near - r2) <= tol_ &&
         std::fabs(d2.far - r2) <= tol_;
}

bool LineArcApproximation::end_arcs_absorb_line() {
  const int n = count_;
  if (n < 6 || codes_[n - 5] == 0) return false;
  // Tail: arc 1, line, arc 2 (codes n-5, n-2 nonzero) or arc 1, arc 2, line.
  const bool line_between = codes_[n - 2] != 0;
  const bool line_last = !line_between && codes_[n - 3] != 0;
  if (!line_between && !line_last) return false;
  const int m1 = n - 5, m2 = line_between ? n - 2 : n - 3;
  const int k1 = -codes_[m1] - 1, k2 = -codes_[m2] - 1;
  if (k1 < 0 || k2 < 0 || k1 >= arcs_ || k2 >= arcs_) return false;
  const Vec S{px_[n - 6], py_[n - 6]}, E{px_[n - 1], py_[n - 1]};
  const int s1 = arc_sense(px_, py_, m1), s2 = arc_sense(px_, py_, m2);
  if (s1 * s2 < 0) return false;
  const Vec c1{cx_[k1], cy_[k1]}, c2{cx_[k2], cy_[k2]};
  const double r1 = rad_[k1], r2 = rad_[k2];
  auto tangent_length = [](Vec a, Vec b, double R, double* out) {
    const double h = len(b - a) / 2;
    if (h > R) return false;
    const double c = std::cos(std::asin(h / R));
    if (c < kEps) return false;
    *out = h / c;
    return true;
  };
  const Vec a1_end{px_[m1 + 1], py_[m1 + 1]};
  const Vec a2_start{px_[m2 - 1], py_[m2 - 1]}, a2_end{px_[m2 + 1], py_[m2 + 1]};
  double tl1, tl2;
  if (!tangent_length(S, a1_end, r1, &tl1) || !tangent_length(a2_start, a2_end, r2, &tl2)) return false;
  const Vec line_a = line_between ? a1_end : a2_end;
  const Vec line_b = line_between ? a2_start : E;
  const double line_len = len(line_b - line_a);
  const Vec Ts = arc_tangent(c1, S, s1);
  const Vec Te = line_last ? line_a - line_b : -1.0 * arc_tangent(c2, E, s2);
  Vec V1 = S + tl1 * unit(Ts);
  Vec V2 = E + (tl2 + (line_last ? line_len : 0)) * unit(Te);
  Vec u = V1 - S, w = V2 - E, d = V2 - V1;
  if (len(u) < kEps || len(w) < kEps || len(d) < kEps) return false;
  const double sn1 = std::fabs(cross(u, d)) / (len(u) * len(d));
  const double sn2 = std::fabs(cross(w, d)) / (len(w) * len(d));
  if (sn1 < kEps || sn2 < kEps) return false;
  const double G = (dot(u, d) / (len(u) * len(d)) + 1) / sn1 + (-dot(w, d) / (len(w) * len(d)) + 1) / sn2;
  if (std::fabs(G) < kEps) return false;
  const double a = std::fabs(line_len / G);
  const double sign = line_between ? 1.0 : -1.0;
  u = (1 + sign * a / (sn1 * len(u))) * u;
  w = (1 + sign * a / (sn2 * len(w))) * w;
  V1 = S + u;
  V2 = E + w;
  if (len(V2 - V1) < kEps) return false;
  const Vec J = V1 + len(u) * unit(V2 - V1);
  // Each new arc: half chord h, ratio h / tangent length.
  auto make_arc = [&](Vec from, Vec to, double tangent_len, Vec old_centre, Vec* centre, double* R) {
    const double h = len(to - from) / 2;
    const double ratio = h / tangent_len;
    if (std::fabs(ratio) > 1 - tol_) return false;
    *R = h / std::sin(std::acos(ratio));
    Vec nrm = unit(turn_left(V2 - V1));
    if (dot(nrm, old_centre - J) < 0) nrm = -1.0 * nrm;
    *centre = J + *R * nrm;
    return true;
  };
  Vec nc1, nc2;
  double nr1, nr2;
  if (!make_arc(S, J, len(u), c1, &nc1, &nr1) || !make_arc(J, E, len(w), c2, &nc2, &nr2)) return false;
  double tJ;
  if (!biarc_fits(J, params_[n - 6], params_[n - 1], nc1, nr1, nc2, nr2, &tJ)) return false;
  const int code1 = codes_[m1], code2 = codes_[m2];
  rad_[k1] = nr1, cx_[k1] = nc1.x, cy_[k1] = nc1.y;
  rad_[k2] = nr2, cx_[k2] = nc2.x, cy_[k2] = nc2.y;
  const Vec mid1 = circle_point_towards(nc1, nr1, V1), mid2 = circle_point_towards(nc2, nr2, V2);
  const double tE = params_[n - 1];
  count_ = n - 5;
  write_point(mid1, code1, tJ);
  write_point(J, 0, tJ);
  write_point(mid2, code2, tE);
  write_point(E, 0, tE);
  return true;
}

bool LineArcApproximation::end_line_arc_to_biarc() {
  const int n = count_;
  const bool arc_first = codes_[n - 3] != 0;
  const int mi = arc_first ? n - 3 : n - 2;
  const int k = -codes_[mi] - 1;
  if (k < 0 || k >= arcs_ || arcs_ >= kCrlaprCapacity) return false;
  const Vec S{px_[n - 4], py_[n - 4]}, E{px_[n - 1], py_[n - 1]};
  const Vec C = E - S;
  const int sense = arc_sense(px_, py_, mi);
  const Vec oc{cx_[k], cy_[k]};
  const Vec Ts = arc_first ? arc_tangent(oc, S, sense) : Vec{px_[n - 3] - S.x, py_[n - 3] - S.y};
  const Vec Te = arc_first ? Vec{px_[n - 2] - E.x, py_[n - 2] - E.y} : -1.0 * arc_tangent(oc, E, sense);
  const double lc = len(C), ls = len(Ts), le = len(Te);
  if (lc < kEps || ls < kEps || le < kEps) return false;
  const double cs = dot(Ts, C) / (ls * lc), ce = -dot(Te, C) / (le * lc);
  const double ss = cross(Ts, C) / (ls * lc), se = cross(Te, C) / (le * lc);
  if (std::fabs(ss) < kEps || std::fabs(se) < kEps) return false;
  const double G = (cs + 1) / std::fabs(ss) + (ce + 1) / std::fabs(se);
  if (G < kEps) return false;
  const double a = std::fabs(lc / G);
  const Vec J0 = S + (std::fabs(a / ss) * (cs + 1) / lc) * C;
  const double r1 = std::fabs(std::fabs(a / ss) * (cs + 1) / ss);
  const double r2 = std::fabs(std::fabs(a / se) * (ce + 1) / se);
  Vec N = (1 / lc) * Vec{C.y, -C.x};
  if (sense > 0) N = -1.0 * N;
  const Vec c1 = J0 + (r1 - a) * N;
  const Vec J = J0 - a * N;
  const Vec c2 = J + r2 * N;
  double tJ;
  if (!biarc_fits(J, params_[n - 4], params_[n - 1], c1, r1, c2, r2, &tJ)) return false;
  auto middle = [](Vec centre, double r, Vec a0, Vec b0) {
    return centre + r * unit((a0 - centre) + (b0 - centre));
  };
  const int old_code = codes_[mi];
  const double tE = params_[n - 1];
  rad_[k] = r1, cx_[k] = c1.x, cy_[k] = c1.y;
  count_ = n - 3;
  write_point(middle(c1, r1, S, J), old_code, tJ);
  write_point(J, 0, tJ);
  rad_[arcs_] = r2, cx_[arcs_] = c2.x, cy_[arcs_] = c2.y;
  ++arcs_;
  write_point(middle(c2, r2, J, E), -arcs_, tE);
  write_point(E, 0, tE);
  return true;
}

// Joins consecutive lines into one while every point the joined line
// replaces (not only the last one dropped) lies within tol of it; returns
// the new count (2 when the chain had fewer than three points).
int join_collinear_lines(double* px, double* py, int* codes, int count, double tol) {
  if (count < 3) return std::min(count, 2);
  // The points as they came, and where each kept point came from: a point
  // is overwritten once it is dropped, and the next join checks it again.
  const std::vector<double> ox(px, px + count), oy(py, py + count);
  std::vector<int> from(static_cast<size_t>(count));
  from[0] = 0, from[1] = 1;
  auto within = [&](int first, int last) {
    const Vec a{ox[first], oy[first]}, b{ox[last], oy[last]};
    const double ab = len(b - a);
    for (int k = first + 1; k < last; ++k) {
      const Vec m{ox[k], oy[k]};
      const double d = ab < kEps ? len(m - a) : std::fabs(cross(b - a, m - a)) / ab;
      if (d > tol) return false;
    }
    return true;
  };
  int w = 2;
  for (int j = 2; j < count; ++j) {
    const bool drop = codes[w - 2] == 0 && codes[w - 1] == 0 && codes[j] == 0 && within(from[w - 2], j);
    if (!drop) ++w;
    px[w - 1] = px[j];
    py[w - 1] = py[j];
    codes[w - 1] = codes[j];
    from[w - 1] = j;
  }
  return w;
}

void reverse_chain(double* px, double* py, int* codes, int count, double* radius, double* cx,
                   double* cy, int arcs) {
  std::reverse(px, px + count);
  std::reverse(py, py + count);
  std::reverse(codes, codes + count);
  std::reverse(radius, radius + arcs);
  std::reverse(cx, cx + arcs);
  std::reverse(cy, cy + arcs);
}

}  // namespace

extern "C" int crlapr(const double* x, const double* y, double* t0, double* t1,
                      const double* tolerance, double* px, double* py, int* codes, int* count,
                      double* radius, double* cx, double* cy) {
  const double tol = *tolerance;
  if (!(tol > 0) || !std::isfinite(tol) || !std::isfinite(*t0) || !std::isfinite(*t1)) return 0;
  const bool reversed = *t0 >= *t1;
  const double lo = reversed ? *t1 : *t0, hi = reversed ? *t0 : *t1;

  LineArcApproximation forward(CurveTables{x, y}, tol, px, py, codes, radius, cx, cy);
  double reached = lo;
  int result = forward.run(&reached, hi, count, true);
  if (result <= 0) return result;
  if (!reversed) {
    *t0 = reached;
  } else if (reached >= hi) {
    reverse_chain(px, py, codes, *count, radius, cx, cy, forward.arcs());
    *t1 = *t0;
  } else {
    // A reversed range that needs more than one chain: walk the reflected
    // curve from the upper end, so that the chain runs from *t0 towards *t1
    // and the next call continues where this one stopped.
    const CurveTables mirrored{x, y, true, static_cast<int>(std::ceil(hi))};
    LineArcApproximation backward(mirrored, tol, px, py, codes, radius, cx, cy);
    double from = mirrored.n - hi;
    result = backward.run(&from, mirrored.n - lo, count, true);
    if (result <= 0) return result;
    *t0 = mirrored.n - from;
  }
  *count = join_collinear_lines(px, py, codes, *count, tol);
  return 1;
}

int approximate_lines_arcs(const double* x, const double* y, double t0, double t1, double tolerance,
                           const LineArcSink& sink) {
  constexpr double kZero = 1.1920928955078125e-7;  // 2^-23
  std::vector<double> px(kCrlaprCapacity + 1), py(kCrlaprCapacity + 1), rad(kCrlaprCapacity + 1),
      cx(kCrlaprCapacity + 1), cy(kCrlaprCapacity + 1);
  std::vector<int> codes(kCrlaprCapacity + 1);
  int pieces = 0;
  while (std::fabs(t0 - t1) > kZero) {
    int count = 0;
    if (crlapr(x, y, &t0, &t1, &tolerance, px.data(), py.data(), codes.data(), &count, rad.data(), cx.data(),
               cy.data()) <= 0)
      break;
    int arc = 0;
    for (int i = 1; i < count; ++i, ++pieces) {
      if (codes[i] < 0 && i + 1 < count) {
        sink.arc(px[i], py[i], px[i + 1], py[i + 1], cx[arc], cy[arc], rad[arc], sink.user);
        ++arc;
        ++i;
      } else {
        sink.line(px[i], py[i], sink.user);
      }
    }
  }
  return pieces;
}
