// The geometry of a dimension: extension lines, the dimension line with
// its arrowheads (or the arc of an angular one) and the leader.
#include "lib2d/dimension_geometry2d.h"

#include <cmath>
#include <cstdlib>

#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/tolerance_text.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kHalfWidth = 0.087;  // arrowhead half width per length
constexpr double kOvershoot = 0.3;    // extension lines pass their end by 0.3 h

struct P {
  double x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(double k, P a) { return {k * a.x, k * a.y}; }
double len(P a) { return std::hypot(a.x, a.y); }

// Angles of angular dimensions in degrees, minutes and seconds while one is written.
struct DmsScope {
  int saved = dms_format();
  explicit DmsScope(int flag) { set_dms_format(flag); }
  ~DmsScope() { set_dms_format(saved); }
  DmsScope(const DmsScope&) = delete;
  DmsScope& operator=(const DmsScope&) = delete;
};

struct Pieces {
  const DimensionWriter& w;
  double h;

  void segment(P a, P b) const { w.segment(a.x, a.y, b.x, b.y, w.user); }

  void extension(P a, P b) const {
    const double L = len(b - a);
    double v = L / (L + kOvershoot * h);
    if (v < kTiny) v = 1;
    segment(a, a + (1 / v) * (b - a));
  }

  // The flanks F1, F2 of an arrowhead at `tip`; with `tail` (outside
  // arrows) also the piece from the tip to the middle of the base. The
  // pieces run from the tip at the first end, to it at the second.
  void head(P tip, P f1, P f2, bool tail, bool first) const {
    const P mid = 0.5 * (f1 + f2);
    if (first) {
      segment(tip, f1), segment(tip, f2), segment(f1, f2);
      if (tail) segment(tip, mid);
    } else {
      segment(f1, tip), segment(f2, tip), segment(f1, f2);
      if (tail) segment(mid, tip);
    }
  }

  void arrows(int n, P p1, P p2) const {
    const P d = p2 - p1;
    const double L = len(d);
    if (L < kTiny) return;
    if (L < 2 * h) n = -n;
    const P u = (h / L) * d, nv = kHalfWidth * P{u.y, -u.x};
    const double s = n > 0 ? 1 : -1;
    head(p1, p1 + s * u + nv, p1 + s * u - nv, n < 0, true);
    if (std::abs(n) == 2) head(p2, p2 - s * u + nv, p2 - s * u - nv, n < 0, false);
    segment(p1, p2);
  }

  void angular(int n, P b1, P b2, P c) const {
    const double r = len(b1 - c);
    if (r < kTiny) return;
    const P m = b1 + b2 - 2 * c;
    const double ml = len(m);
    const P mid = ml < kTiny ? b1 : c + (r / ml) * m;
    const double o = (mid.y - b1.y) * (b2.x - b1.x) - (mid.x - b1.x) * (b2.y - b1.y);
    if (len(b2 - b1) < 2 * h) n = -n;
    double th = h / r;
    if (o > 0) th = -th;
    const double s = n > 0 ? 1 : -1;
    const P a = b1 - c;
    const double t1x = -th * a.y - th * th * a.x / 2;
    const P t1{t1x, th * a.x + th * t1x / 2};
    const P n1 = kHalfWidth * P{t1.y, -t1.x};
    head(b1, b1 + s * t1 + n1, b1 + s * t1 - n1, n < 0, true);
    if (std::abs(n) == 2) {
      const P b = b2 - c;
      const double y = -th * b.y + th * th * b.x / 2, z = th * b.x - th * y / 2;
      const P t2{y, z}, n2 = kHalfWidth * P{z, -y};
      head(b2, b2 - s * t2 + n2, b2 - s * t2 - n2, n < 0, false);
    }
    w.arc(b1.x, b1.y, mid.x, mid.y, b2.x, b2.y, w.user);
  }

  void leader(const Text2D& t, P tp, P q1, P q2) const {
    // The text stands within the span: its point, or on screen the foot of
    // its perpendicular, lies between the ends.
    P f = tp;
    if (w.leader_by_foot) pl(q1.x, q1.y, q2.x, q2.y, tp.x, tp.y, &f.x, &f.y);
    const P a = f - q1, b = f - q2;
    if (a.x * b.x + a.y * b.y < 0) return;
    P e;
    const int layout = std::abs(t.layout);
    if (layout == 1) {
      const double ang = t.angle * 0.017453292519943;
      e = (t.laid_length / 2) * P{std::cos(ang), std::sin(ang)};
    } else if (layout == 2 && t.arc_r > kTiny) {
      e = (t.laid_length / (2 * t.arc_r)) * P{t.arc_cy - t.y, t.x - t.arc_cx};
    } else {
      return;
    }
    P s1 = tp + e, s2 = tp - e;
    if (t.alignment == 0) s1 = tp, s2 = tp + 2 * e;
    if (t.alignment == 1) s1 = tp, s2 = tp - 2 * e;
    const P q = len(f - q1) <= len(f - q2) ? q1 : q2;
    const P s = len(s1 - q) < len(s2 - q) ? s1 : s2;
    segment(s, q);
    segment(s1, s2);
  }
};

}  // namespace

void WriteDimensionLine(const DimensionWriter& w, int style, double arrow, double x1, double y1, double x2,
                        double y2) {
  Pieces{w, arrow}.arrows(style, {x1, y1}, {x2, y2});
}

void WriteArcDimensionLine(const DimensionWriter& w, int style, double arrow, double x1, double y1, double x2,
                           double y2, double cx, double cy) {
  Pieces{w, arrow}.angular(style, {x1, y1}, {x2, y2}, {cx, cy});
}

void WriteDimensionLeader(const DimensionWriter& w, const Text2D& t, double tx, double ty, double x1, double y1,
                          double x2, double y2) {
  Pieces{w, 0}.leader(t, {tx, ty}, {x1, y1}, {x2, y2});
}

void WriteDimension(const Dimension2D& d, const DimensionWriter& w) {
  const Pieces p{w, std::fabs(d.text.height)};
  const DmsScope dms(d.dim_kind == kDimAngular);
  w.text(&d.text, d.upper_dev, d.lower_dev, w.user);
  P G[5];
  for (int i = 0; i < 5; ++i) G[i] = {d.pts[i].x, d.pts[i].y};
  int kind = d.dim_kind;
  if (kind < kDimAligned || kind > w.last_kind) return;
  if (kind == 12) kind = kDimRadius;
  switch (kind) {
    case kDimAligned:
    case kDimVertical:
    case kDimHorizontal:
      p.extension(G[0], G[2]);
      p.extension(G[1], G[3]);
      p.arrows(d.arrows == 1 ? 1 : 2, G[2], G[3]);
      p.leader(d.text, G[4], G[2], G[3]);
      break;
    case kDimAngular:
      p.extension(G[0], G[2]);
      p.extension(G[1], G[3]);
      p.angular(2, G[2], G[3], {d.text.arc_cx, d.text.arc_cy});
      p.leader(d.text, G[4], G[2], G[3]);
      break;
    default:  // radius and diameter
      p.arrows(kind == kDimRadius ? 1 : 2, G[0], G[1]);
      p.leader(d.text, G[2], G[1], G[0]);
      break;
  }
}

}  // namespace zor2d
