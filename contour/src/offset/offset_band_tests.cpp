// Band tests of the junction distance check: the stretches of a piece element
// that lie within the (shrunken) offset distance of a source element's body.
// The band is built in two stages (one side or circle each); the second stage
// only looks at what the first found inside. Nothing here allocates: the
// stretches and split points live in fixed local arrays.
#include <algorithm>
#include <cmath>

#include "crossings.h"
#include "offset_stages.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "line_band.h"
#include "line_offset.h"

using namespace cgeom;

namespace {

constexpr int kMaxStretches = 32;
constexpr int kMaxSplits = 16;

struct Stretches {
  double t[kMaxStretches][2];
  int n = 0;
  void Add(double a, double b) {
    if (n < kMaxStretches) {
      t[n][0] = a;
      t[n][1] = b;
      ++n;
    }
  }
};

struct Splits {
  double pos[kMaxSplits];
  int mark[kMaxSplits];
  int n = 0;
  void Add(double p, int m) {
    if (n < kMaxSplits) {
      pos[n] = p;
      mark[n] = m;
      ++n;
    }
  }
  void Drop(int i) {
    for (int j = i; j + 1 < n; ++j) {
      pos[j] = pos[j + 1];
      mark[j] = mark[j + 1];
    }
    --n;
  }
  // Exchanges neighbours out of order; `strict` exchanges only those that
  // differ by more than tolAccuracy, else by at least it.
  void Sort(bool strict) {
    const double ta = T().tolAccuracy;
    for (int pass = 0; pass < n; ++pass) {
      bool moved = false;
      for (int i = 0; i + 1 < n; ++i) {
        double gap = pos[i] - pos[i + 1];
        if (strict ? gap > ta : gap >= ta) {
          std::swap(pos[i], pos[i + 1]);
          std::swap(mark[i], mark[i + 1]);
          moved = true;
        }
      }
      if (!moved) break;
    }
  }
};

// Positions on an arc piece element are measured in its recorded length;
// its geometric sweep can differ slightly, so both directions are scaled.
// The scale of one arc piece element is measured when first asked for: a
// band test reads it for every point it places on the arc.
class ArcScaleOf {
 public:
  explicit ArcScaleOf(const BCntElement* p) : p_(p) {}
  const BCntElement* element() const { return p_; }
  double operator()() {
    Take();
    return value_;
  }
  // Whether ArcPosition places (x, y) at or past the arc's end, where no
  // stretch (its ends within [0, Lp]) takes it, so the point need not be
  // placed. It holds for a point farther from the arc's start than the
  // arc's end, on a minor arc whose scale is its measured length over the
  // recorded one: the length CircleArcLengthOfChord gives grows with the
  // chord (the arc sine's is at most the half turn, the major side's at
  // least it; the arc's chord, its length G above the accuracy, takes none
  // of the short-chord answers, nor does a longer one), so the point's is at
  // least the arc's own G, and the position
  // G / (G / Lp) lies within a few units in the last place of Lp, far closer
  // than the accuracy every stretch keeps from its end. The chords are
  // compared by their squares with a margin far above any rounding; a NaN
  // fails the test.
  bool PastEnd(double x, double y) {
    if (!MinorMeasured()) return false;
    const BCntElement* A = p_->prev;
    const double dx = x - A->x, dy = y - A->y;
    return dx * dx + dy * dy > endReachSquared_;
  }
  // Whether the arc is minor, its length taken from the arc sine and its
  // scale its measured length over the recorded one (and the recorded
  // length not beyond a trillion times the accuracy): a position in
  // [0, Lp] then lies on the arc, and a point of its circle off the arc at
  // or past its end.
  bool MinorMeasured() {
    Take();
    return pastEndHolds_;
  }

 private:
  void Take() {
    if (known_) return;
    known_ = true;
    const BCntElement* A = p_->prev;
    const double Lp = p_->cumLength - A->cumLength;
    const double G = ArcLengthBetween(A->x, A->y, p_->x, p_->y, p_);
    const bool measured = G > T().tolAccuracy && Lp > 0;
    value_ = measured ? G / Lp : 1.0;
    // Minor: the centre on the side of the chord the arc turns to. Its
    // length from the arc sine, not the half turn CircleArcLengthOfChord
    // takes where r * r - L * L / 4 falls below the ninth (a circle too
    // small, or a chord near its diameter): only then does a length in
    // [0, G] place a point on the arc (the margin on r * r lies far above
    // the rounding of either side).
    const double dx = p_->x - A->x, dy = p_->y - A->y, chord2 = dx * dx + dy * dy;
    const double r = p_->radius;
    pastEndHolds_ = measured && Cross(dx, dy, p_->cx - A->x, p_->cy - A->y) * p_->arcDir > 0 &&
                    r * r * (1 - 1e-12) - 0.25 * chord2 >= T().tolNinth &&
                    Lp < 1e12 * T().tolAccuracy;
    endReachSquared_ = chord2 * (1 + 1e-9);
  }

  const BCntElement* p_;
  double value_ = 1.0, endReachSquared_ = 0;
  bool known_ = false, pastEndHolds_ = false;
};

double ArcPosition(ArcScaleOf& scale, double x, double y) {
  const BCntElement* p = scale.element();
  const BCntElement* A = p->prev;
  return ArcLengthBetween(A->x, A->y, x, y, p) / scale();
}
void ArcPoint(ArcScaleOf& scale, double t, double* x, double* y) {
  const BCntElement* p = scale.element();
  const BCntElement* A = p->prev;
  PointAlongArc(A->x, A->y, p, t * scale(), x, y);
}

// A crossing inside the stretch (strictly away from its ends).
bool WithinStretch(double t, double t0, double t1) {
  const double ta = T().tolAccuracy;
  return t > t0 + ta && t < t1 - ta;
}

int SubtractAll(const Stretches& s, double a0, SpanBuffer* buffer) {
  for (int i = 0; i < s.n; ++i)
    if (int st = SubtractSpans(-1, 0, 0, 0, a0 + s.t[i][0], a0 + s.t[i][1], buffer)) return st;
  return 0;
}

// 0 when the stage is usable; 1 when the parallel line vanishes. The line
// is the offset of from->to at the shrunken distances, as the offset itself
// computes it (without its corner state).
int MakeLineSide(const BCntElement* from, const BCntElement* to, bool tilted, LineSide* side) {
  const double ta = T().tolAccuracy;
  const LineOffset o =
      OffsetLine(from, to, ShrunkenVertexDistance(from), ShrunkenVertexDistance(to));
  const double o1x = o.startX, o1y = o.startY, o2x = o.endX, o2y = o.endY;
  double L = Dist(o1x, o1y, o2x, o2y);
  if (L < ta) return 1;
  side->f = Frame{o1x, o1y, (o2x - o1x) / L, (o2y - o1y) / L};
  side->L = L;
  side->tilted = tilted;
  side->hA = from->param;
  side->hB = to->param;
  return 0;
}

bool Tilted(const BCntElement* P, const BCntElement* Q) {
  return gOffsetII.distanceMode != 0 && std::fabs(P->param - Q->param) > T().tolFar;
}

}  // namespace

LineBand MakeLineBand(const BCntElement* S) {
  const BCntElement* P = S->prev;
  const bool tilted = Tilted(P, S);
  LineBand band;
  band.usable = !MakeLineSide(P, S, tilted, &band.sides[0]) &&
                !MakeLineSide(S, P, tilted, &band.sides[1]);
  return band;
}

namespace {

// The span position of a point on the line through a stretch, for a crossing.
double CrossingPosition(double t0, double x0, double y0, double x1, double y1, double x,
                        double y) {
  return t0 + SignedSpanDistance(x0, y0, x1, y1, x, y);
}

// One stage of the straight-source band over a straight piece element.
void LineLineStage(const LineSide& s, const BCntElement* p, const Stretches& in,
                   Stretches* out) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const BCntElement* A = p->prev;
  const double Lp = p->cumLength - A->cumLength;
  double ax, ay, bx, by;
  s.f.To(A->x, A->y, &ax, &ay);
  s.f.To(p->x, p->y, &bx, &by);
  const int sy = by > ay ? -1 : 1;
  const int sx = bx < ax ? -1 : 1;
  const double L = s.L, hA = s.hA, hB = s.hB;
  const bool placesFar = Lp < 1e9 * ta;
  out->n = 0;
  for (int k = 0; k < in.n; ++k) {
    const double t0 = in.t[k][0], t1 = in.t[k][1];
    const double f0 = t0 / Lp, f1 = t1 / Lp;
    const double x0 = ax + f0 * (bx - ax), y0 = ay + f0 * (by - ay);
    const double x1 = ax + f1 * (bx - ax), y1 = ay + f1 * (by - ay);
    if (!s.tilted) {
      if (std::max(x0, x1) < ta || std::min(x0, x1) > L - ta) continue;
    } else {
      if (std::min(y0, y1) > std::max(hA, hB) - ta) {
        out->Add(t0, t1);
        continue;
      }
      if (std::max(x0, x1) < ta && std::max(y0, y1) < hA - ta) continue;
      if (std::min(x0, x1) > L - ta && std::max(y0, y1) < hB - ta) continue;
    }
    if (std::max(y0, y1) < ta) continue;
    Splits pts;
    if (s.Inside(x0, y0, ta)) pts.Add(t0, -1);
    if (s.Inside(x1, y1, -ta)) pts.Add(t1, +1);
    // A point on the stretch's line farther from its start than the stretch
    // is long lies at t0 - d or at t0 + d past t1 (CrossingPosition), so no
    // crossing is taken there and it need not be placed. The squares carry
    // a margin far above any rounding, and the sum t0 + d lies within a few
    // units in the last place of Lp, far closer than the accuracy the
    // stretch's end keeps; a NaN fails the test.
    const double stretchSquared = (t1 - t0) * (t1 - t0) * (1 + 1e-9);
    auto add = [&](double x, double y, int mark) {
      const double dx = x - x0, dy = y - y0;
      if (placesFar && dx * dx + dy * dy > stretchSquared) return;
      double t = CrossingPosition(t0, x0, y0, x1, y1, x, y);
      if (WithinStretch(t, t0, t1)) pts.Add(t, mark);
    };
    if (std::fabs(x0 - x1) >= ta) {
      const double slope = (y1 - y0) / (x1 - x0);
      if (s.tilted && std::fabs(y0 - y1) > tf) {
        double xa = x0 + (hA - y0) / slope;
        if (xa < ta) add(xa, hA, sy);
        double xb = x0 + (hB - y0) / slope;
        if (xb > L - ta) add(xb, hB, sy);
      }
      double yAt0 = y0 + (0 - x0) * slope;
      if (yAt0 > -ta && (!s.tilted || yAt0 < hA + ta)) add(0, yAt0, -sx);
      double yAtL = y0 + (L - x0) * slope;
      if (yAtL > -ta && (!s.tilted || yAtL < hB + ta)) add(L, yAtL, sx);
      if (std::fabs(y1 - y0) > 0) {
        double x = x0 + (0 - y0) * (x1 - x0) / (y1 - y0);
        if (x > -ta && x < L + ta) add(x, 0, sy);
      }
    } else {
      double h = 0;
      if (s.tilted) {
        if (x0 < ta) h = hA;
        else if (x0 >= L - ta) h = hB;
      }
      add(x0, h, sy);
    }
    pts.Sort(true);
    for (int i = 1; i < pts.n;) {
      if (pts.pos[i] - pts.pos[i - 1] < tf) {
        if (pts.mark[i] == pts.mark[i - 1]) {
          pts.Drop(i);
        } else {
          pts.Drop(i);
          pts.Drop(i - 1);
          i = std::max(i - 1, 1);
        }
      } else {
        ++i;
      }
    }
    if (pts.n >= 2 && std::fabs(pts.pos[pts.n - 1] - t1) < ta &&
        pts.mark[pts.n - 1] == pts.mark[pts.n - 2])
      --pts.n;
    if (pts.n < 2) continue;
    double start = t0;
    for (int i = 0; i < pts.n; ++i) {
      if (pts.mark[i] == -1) {
        start = pts.pos[i];
      } else {
        if (pts.pos[i] - start >= tf) out->Add(start, pts.pos[i]);
        start = pts.pos[i];
      }
    }
  }
}

// Where a minor arc piece element, its scale measured, lies against an
// untilted half band: 1 wholly inside it and clear of its three lines (the
// end perpendiculars x = 0 and x = L and the parallel y = 0) by more than
// the accuracy, -1 wholly outside it (Inside false) by more than the
// accuracy, 0 when neither is sure. An arc through none of its circle's
// axis points lies within the box of its ends, whose extents along the
// frame's axes follow from its centre's and its half width and height;
// margins far above every rounding of the frame's coordinates and of the
// arc's points cover the points the stage places. Every crossing of the
// circle with a line then lies off the arc and more than the accuracy from
// its start (no short-chord answer), at or past its end
// (ArcScaleOf::MinorMeasured), so none splits a stretch, and every
// stretch's midpoint lies on the arc: inside, or outside, as the arc does.
int ArcLiesWhollyBeside(const LineSide& s, ArcScaleOf& scale) {
  const BCntElement* p = scale.element();
  const BCntElement* A = p->prev;
  if (!scale.MinorMeasured() || !NoAxisPointWithin(A->x, A->y, p->x, p->y, p)) return 0;
  const double ta = T().tolAccuracy, L = s.L;
  const double w = 0.5 * std::fabs(p->x - A->x), h = 0.5 * std::fabs(p->y - A->y);
  const double ux = std::fabs(s.f.ux), uy = std::fabs(s.f.uy);
  const double wx = ux * w + uy * h, wy = uy * w + ux * h;  // half extents along x, y
  double x, y;
  s.f.To(0.5 * (A->x + p->x), 0.5 * (A->y + p->y), &x, &y);
  const double m = ta + 1e-9 * (1 + std::fabs(x) + std::fabs(y) + L + wx + wy);
  if (x - wx > m && x + wx < L - m && y - wy > m) return 1;
  if (y + wy < -ta - m || x + wx < -ta - m || x - wx > L + ta + m) return -1;
  return 0;
}

// One stage of the straight-source band over an arc piece element.
void LineArcStage(const LineSide& s, ArcScaleOf& scale, const Stretches& in, Stretches* out) {
  const BCntElement* p = scale.element();
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const double r = p->radius, L = s.L, hA = s.hA, hB = s.hB;
  double cx, cy;
  s.f.To(p->cx, p->cy, &cx, &cy);
  // Taken when a stretch first asks (2 until then).
  int arcLies = s.tilted ? 0 : 2;
  out->n = 0;
  for (int k = 0; k < in.n; ++k) {
    const double t0 = in.t[k][0], t1 = in.t[k][1];
    if (!s.tilted) {
      if (cy + r < ta || cx + r < ta || cx - r > L - ta) continue;
    } else {
      if (cy + r < ta) continue;
      if (!(cx + r >= ta || cy + r >= ta + hA)) continue;
      if (!(cx - r <= L - ta || cy + r >= ta + hB)) continue;
    }
    bool whole = cx - r > -ta && cx + r < L + ta && cy - r > ta;
    if (s.tilted)
      whole = whole || (cy - r > hA - ta && cx + r < L + ta) ||
              (cy - r > hB - ta && cx - r > -ta);
    if (whole) {
      out->Add(t0, t1);
      continue;
    }
    // The arc wholly within the half band, clear of its lines: no crossing
    // splits the stretch, whose midpoint lies inside; wholly beyond it:
    // every midpoint lies outside.
    if (arcLies == 2) arcLies = ArcLiesWhollyBeside(s, scale);
    if (arcLies < 0) continue;
    if (arcLies > 0) {
      if (t1 - t0 >= tf) out->Add(t0, t1);
      continue;
    }
    Splits pts;
    pts.Add(t0, 0);
    pts.Add(t1, 0);
    auto add = [&](double fx, double fy) {
      double x, y;
      s.f.From(fx, fy, &x, &y);
      if (scale.PastEnd(x, y)) return;
      double t = ArcPosition(scale, x, y);
      if (WithinStretch(t, t0, t1)) pts.Add(t, 0);
    };
    if (std::fabs(cx) < r - ta) {
      double h = std::sqrt(r * r - cx * cx);
      for (double y : {cy - h, cy + h})
        if (y > -ta && (!s.tilted || y < ta + hA)) add(0, y);
    }
    if (std::fabs(cx - L) < r - ta) {
      double h = std::sqrt(r * r - (cx - L) * (cx - L));
      for (double y : {cy - h, cy + h})
        if (y > -ta && (!s.tilted || y < ta + hB)) add(L, y);
    }
    if (std::fabs(cy) < r - ta) {
      double h = std::sqrt(r * r - cy * cy);
      for (double x : {cx - h, cx + h})
        if (x > -ta && x < L + ta) add(x, 0);
    }
    pts.Sort(false);
    for (int i = 0; i + 1 < pts.n; ++i) {
      double a = pts.pos[i], b = pts.pos[i + 1];
      if (b - a < tf) continue;
      double mx, my, fx, fy;
      ArcPoint(scale, 0.5 * (a + b), &mx, &my);
      s.f.To(mx, my, &fx, &fy);
      if (s.Inside(fx, fy, -ta)) out->Add(a, b);
    }
  }
}

int LineBandTest(const LineBand& band, const BCntElement* p, SpanBuffer* buffer, bool arcPiece) {
  if (!band.usable) return 0;
  const double Lp = p->cumLength - p->prev->cumLength;
  // The stages take turns at the two sets (no copy of a whole set).
  Stretches sets[2];
  Stretches *cur = &sets[0], *next = &sets[1];
  ArcScaleOf scale(p);
  cur->Add(0, Lp);
  for (const LineSide& side : band.sides) {
    if (arcPiece) LineArcStage(side, scale, *cur, next);
    else LineLineStage(side, p, *cur, next);
    if (next->n == 0) return 0;
    std::swap(cur, next);
  }
  return SubtractAll(*cur, p->prev->cumLength, buffer);
}

// The offset arc of a source arc at radius rho, as an element from E1.
struct OffsetArc {
  double e1x, e1y;
  BCntElement arc;
};

OffsetArc MakeOffsetArc(const BCntElement* S, double rho) {
  const BCntElement* P = S->prev;
  const double f = rho / S->radius;
  OffsetArc o{};
  o.e1x = S->cx + (P->x - S->cx) * f;
  o.e1y = S->cy + (P->y - S->cy) * f;
  o.arc = *S;
  o.arc.prev = o.arc.next = nullptr;
  o.arc.x = S->cx + (S->x - S->cx) * f;
  o.arc.y = S->cy + (S->y - S->cy) * f;
  o.arc.radius = rho;
  return o;
}

double ArcBandDistance(const BCntElement* S) {
  const BCntElement* P = S->prev;
  double h = gOffsetII.distanceMode ? P->param : gOffsetII.layerDistance;
  return h - 1.7 * T().tolAccuracy;
}

// Stage 2 of the arc bands: the parts of each kept stretch that lie in the
// outside sub-stretches.
void ClipToOutside(const Stretches& kept, const Stretches& outside, Stretches* out) {
  const double ta = T().tolAccuracy;
  out->n = 0;
  for (int k = 0; k < kept.n; ++k) {
    const double a = kept.t[k][0], b = kept.t[k][1];
    for (int i = 0; i < outside.n; ++i) {
      const double u = outside.t[i][0], v = outside.t[i][1];
      if (v < a + ta) continue;
      if (u > b - ta) break;
      out->Add(std::max(a, u), std::min(b, v));
    }
  }
}

int ArcLineBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const BCntElement* A = p->prev;
  const double Lp = p->cumLength - A->cumLength;
  const double d = ArcBandDistance(S), R = S->radius;
  double chord = Dist(A->x, A->y, p->x, p->y);
  if (chord <= 0) return 0;
  const Frame f{A->x, A->y, (p->x - A->x) / chord, (p->y - A->y) / chord};
  double cx, cy;
  f.To(S->cx, S->cy, &cx, &cy);
  // Inside and outside sub-stretches of p for the circle of radius rho.
  auto classify = [&](double rho, Stretches* inside, Stretches* outside) {
    OffsetArc o = MakeOffsetArc(S, rho);
    Splits pts;
    pts.Add(0, 0);
    pts.Add(Lp, 0);
    for (int e = 0; e < 2; ++e) {
      double ex, ey;
      f.To(e == 0 ? o.e1x : o.arc.x, e == 0 ? o.e1y : o.arc.y, &ex, &ey);
      if (!(cy * ey < 0 && std::fabs(cy) > ta && std::fabs(ey) > ta)) continue;
      double x = cx + (0 - cy) * (ex - cx) / (ey - cy);
      if (x > ta && x < Lp - ta) pts.Add(x, 0);
    }
    if (std::fabs(cy) < rho - ta) {
      double h = std::sqrt(rho * rho - cy * cy);
      for (double x : {cx - h, cx + h}) {
        if (!(x > ta && x < Lp - ta)) continue;
        double wx, wy;
        f.From(x, 0, &wx, &wy);
        if (PointWithinArc(o.e1x, o.e1y, &o.arc, wx, wy)) pts.Add(x, 0);
      }
    }
    pts.Sort(true);
    inside->n = outside->n = 0;
    for (int i = 0; i + 1 < pts.n; ++i) {
      double a = pts.pos[i], b = pts.pos[i + 1];
      if (b - a < tf) continue;
      double mx, my;
      f.From(0.5 * (a + b), 0, &mx, &my);
      // The distance goes first: most midpoints lie beyond the circle,
      // and the test of the arc's side takes two roots more.
      bool in = Dist(mx, my, S->cx, S->cy) < rho + ta &&
                SegmentCircleTest(o.e1x, o.e1y, o.arc.x, o.arc.y, S->arcDir, rho, S->cx, S->cy,
                                  mx, my);
      (in ? inside : outside)->Add(a, b);
    }
  };
  Stretches kept, outside, result;
  classify(R + d, &kept, &outside);
  if (kept.n == 0) return 0;
  // Without an inner circle the outer sector is the whole band.
  if (R - d < tf) return SubtractAll(kept, A->cumLength, buffer);
  Stretches inner;
  classify(R - d, &inner, &outside);
  ClipToOutside(kept, outside, &result);
  if (result.n == 0) return 0;
  return SubtractAll(result, A->cumLength, buffer);
}

int ArcArcBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer) {
  const double ta = T().tolAccuracy, tf = T().tolFar;
  const BCntElement* A = p->prev;
  const double Lp = p->cumLength - A->cumLength;
  const double d = ArcBandDistance(S), R = S->radius;
  ArcScaleOf scale(p);
  // Returns false when a stretch has no split point at all.
  auto classify = [&](double rho, double t0, double t1, Stretches* inside,
                      Stretches* outside) {
    OffsetArc o = MakeOffsetArc(S, rho);
    Splits pts;
    auto nearInside = [&](double t) {
      double x = A->x, y = A->y;
      if (t >= tf) ArcPoint(scale, t, &x, &y);
      return PointWithinArc(o.e1x, o.e1y, &o.arc, x, y) &&
             Dist(x, y, S->cx, S->cy) < rho - ta;
    };
    if (nearInside(t0)) pts.Add(t0, 0);
    if (nearInside(t1)) pts.Add(t1, 0);
    // The crossings' points are read only after each call has written them.
    auto addCrossings = [&](int k, const double* x, const double* y) {
      int m = k == 1 ? 1 : (k == 2 || k == 3 ? 2 : 0);
      for (int i = 0; i < m; ++i) {
        double t = ArcPosition(scale, x[i], y[i]);
        if (WithinStretch(t, t0, t1)) pts.Add(t, 0);
      }
    };
    double x[2] = {0, 0}, y[2] = {0, 0};
    int k = CrossLineArc(S->cx, S->cy, o.e1x, o.e1y, A->x, A->y, p, &x[0], &y[0], &x[1], &y[1]);
    addCrossings(k, x, y);
    k = CrossLineArc(S->cx, S->cy, o.arc.x, o.arc.y, A->x, A->y, p, &x[0], &y[0], &x[1], &y[1]);
    addCrossings(k, x, y);
    k = CrossArcArc(A->x, A->y, p, o.e1x, o.e1y, &o.arc, &x[0], &y[0], &x[1], &y[1]);
    addCrossings(k, x, y);
    if (pts.n == 0) return false;
    // The stretch's ends bound the first and last sub-stretch.
    pts.Add(t0, 0);
    pts.Add(t1, 0);
    pts.Sort(true);
    for (int i = 0; i + 1 < pts.n; ++i) {
      double a = pts.pos[i], b = pts.pos[i + 1];
      if (b - a < tf) continue;
      double mx, my;
      ArcPoint(scale, 0.5 * (a + b), &mx, &my);
      bool in = PointWithinArc(o.e1x, o.e1y, &o.arc, mx, my) &&
                Dist(mx, my, S->cx, S->cy) < rho;
      (in ? inside : outside)->Add(a, b);
    }
    return true;
  };
  Stretches kept, outside;
  if (!classify(R + d, 0, Lp, &kept, &outside)) return 0;
  if (kept.n == 0) return 0;
  if (R - d < tf) return SubtractAll(kept, A->cumLength, buffer);
  Stretches result;
  for (int k = 0; k < kept.n; ++k) {
    Stretches one, inner, out, clipped;
    one.Add(kept.t[k][0], kept.t[k][1]);
    if (!classify(R - d, kept.t[k][0], kept.t[k][1], &inner, &out)) {
      result.Add(kept.t[k][0], kept.t[k][1]);
      continue;
    }
    ClipToOutside(one, out, &clipped);
    for (int i = 0; i < clipped.n; ++i) result.Add(clipped.t[i][0], clipped.t[i][1]);
  }
  if (result.n == 0) return 0;
  return SubtractAll(result, A->cumLength, buffer);
}

}  // namespace

double SignedSpanDistance(double x0, double y0, double x1, double y1, double x, double y) {
  double d = Dist(x0, y0, x, y);
  if (d < T().tolFar) return 0;
  double span = std::max(std::fabs(x0 - x1), std::fabs(y0 - y1));
  double away = std::max(std::fabs(x - x1), std::fabs(y - y1));
  return away > span ? -d : d;
}

int LineLineBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer) {
  return LineBandTest(MakeLineBand(S), p, buffer, false);
}

int LineArcBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer) {
  return LineBandTest(MakeLineBand(S), p, buffer, true);
}

int ElementBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer,
                    KeptLineBand* kept) {
  const double ta = T().tolAccuracy;
  if (!S->prev || !p->prev) return 0;
  if (p->cumLength - p->prev->cumLength < ta || S->cumLength - S->prev->cumLength < ta) return 0;
  const bool sArc = S->arcDir != 0, pArc = p->arcDir != 0;
  if ((sArc && S->radius < ta) || (pArc && p->radius < ta)) return 0;
  if (sArc) return pArc ? ArcArcBandTest(S, p, buffer) : ArcLineBandTest(S, p, buffer);
  if (!kept) return LineBandTest(MakeLineBand(S), p, buffer, pArc);
  if (!kept->made) {
    kept->band = MakeLineBand(S);
    kept->made = true;
  }
  return LineBandTest(kept->band, p, buffer, pArc);
}
