#pragma once
// Cheap proofs that two segments (lines, or arcs of less than a half turn)
// lie farther apart than a given reach, so that a search or a test can pass
// over them without measuring (not installed). Every test here only answers
// true when the exact distance exceeds the reach; the caller puts any
// rounding margin into the reach.
#include <cmath>

#include "contour/records.h"
#include "geom_util.h"

namespace segment_bounds {

// A segment's chord and how far its points may leave it (0 for a line, the
// sagitta of an arc of at most a half turn).
struct Chord {
  double ax, ay, bx, by, sag;
  double len2;  // the chord's length squared
};

// The chord of the stretch of e from (sx, sy) to (ex, ey) (e's own end
// point, or a point short of it on its circle); false for an arc of more
// than a half turn.
inline bool ChordOf(double sx, double sy, double ex, double ey, const BCntElement* e, Chord* c) {
  const double dx = ex - sx, dy = ey - sy;
  *c = {sx, sy, ex, ey, 0.0, dx * dx + dy * dy};
  if (e->arcDir == 0) return true;
  c->sag = cgeom::ArcSagittaTo(sx, sy, ex, ey, e->cx, e->cy, e->radius, e->arcDir);
  return c->sag >= 0;
}
// The chord of e from (sx, sy).
inline bool ChordOf(double sx, double sy, const BCntElement* e, Chord* c) {
  return ChordOf(sx, sy, e->x, e->y, e, c);
}

// The squared distance from (x, y) to the segment a-b.
inline double PointSegment2(double x, double y, double ax, double ay, double bx, double by,
                            double L2);
inline double PointSegment2(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  return PointSegment2(x, y, ax, ay, bx, by, dx * dx + dy * dy);
}
// The same with the segment's length squared, L2 = (bx - ax)^2 + (by - ay)^2
// as Chord::len2 holds it, at hand already.
inline double PointSegment2(double x, double y, double ax, double ay, double bx, double by,
                            double L2) {
  const double dx = bx - ax, dy = by - ay;
  double t = L2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / L2 : 0.0;
  t = t > 0 ? t : 0.0;  // as fmax(0, t), a NaN included
  t = t < 1 ? t : 1.0;
  const double ex = ax + t * dx - x, ey = ay + t * dy - y;
  return ex * ex + ey * ey;
}

// True when the chord q lies wholly on one side of p's line and farther from
// it than sqrt(reach2); *s1 and *s2 are q's ends' sides, each the distance
// from the line times p's length.
inline bool BeyondLine(const Chord& p, const Chord& q, double reach2, double* s1, double* s2) {
  auto side = [](double ox, double oy, double ux, double uy, double x, double y) {
    return (ux - ox) * (y - oy) - (uy - oy) * (x - ox);
  };
  const double a = side(p.ax, p.ay, p.bx, p.by, q.ax, q.ay);
  const double b = side(p.ax, p.ay, p.bx, p.by, q.bx, q.by);
  *s1 = a;
  *s2 = b;
  return a * b > 0 && (a * a < b * b ? a * a : b * b) > reach2 * p.len2;  // no library call
}

// A chord's line with a reach, measured once for many chords tested against
// it: Beyond(q) is BeyondLine's test with the reach and both sagittas, each
// end's side compared with the reach times the chord's length (no squares
// to take). False for a chord of no length and for any NaN.
struct ChordLine {
  ChordLine() = default;
  ChordLine(const Chord& p, double reach) : ChordLine(p, std::sqrt(p.len2), reach) {}
  // The same with the chord's length, sqrt(p.len2), taken already.
  ChordLine(const Chord& p, double len, double reach)
      : ax(p.ax), ay(p.ay), ux(p.bx - p.ax), uy(p.by - p.ay), len(len), reach(reach),
        sag(p.sag), reachSag(reach + p.sag) {}
  __attribute__((always_inline)) bool Beyond(const Chord& q) const {
    double s1, s2;
    return BeyondTaking(q, &s1, &s2);
  }
  // True when the chord q (with its sagitta) lies farther than the reach
  // from this chord's segment (with its own): Beyond's test, and where it
  // fails, the gaps across and along the chord. In the chord's frame both
  // segments lie within their sagittas of their chords, so within boxes
  // whose gap across and gap along bound their distance from below: a q that
  // lies off past an end of the chord, at the reach across but farther along
  // (the source further along beside a curving offset), is set aside too.
  // Every value is taken times the chord's length. False for a chord of no
  // length and for any NaN.
  bool FarFrom(const Chord& q) const {
    double s1, s2;
    if (BeyondTaking(q, &s1, &s2)) return true;
    const double m = (sag + q.sag) * len;  // both sagittas
    double across = 0, along = 0;
    if (s1 > m && s2 > m) across = (s1 < s2 ? s1 : s2) - m;
    else if (s1 < -m && s2 < -m) across = -m - (s1 > s2 ? s1 : s2);
    const double a1 = ux * (q.ax - ax) + uy * (q.ay - ay);
    const double a2 = ux * (q.bx - ax) + uy * (q.by - ay);
    const double end = ux * ux + uy * uy + m;  // the chord's far end, and both sagittas
    if (a1 > end && a2 > end) along = (a1 < a2 ? a1 : a2) - end;
    else if (a1 < -m && a2 < -m) along = -m - (a1 > a2 ? a1 : a2);
    const double r = reach * len;
    return across * across + along * along > r * r;  // false for any NaN
  }
  // True when the whole circle about (cx, cy) of radius r (at least 0) lies
  // beyond the line by more than the reach and the chord's sagitta, and so
  // does every arc on it. False for a chord of no length and for any NaN.
  bool CircleBeyond(double cx, double cy, double r) const {
    const double s = ux * (cy - ay) - uy * (cx - ax);
    const double t = (reachSag + r) * len;
    return s > t || s < -t;
  }
  double ax = 0, ay = 0, ux = 0, uy = 0, len = 0;
  double reach = 0, sag = 0;  // the reach, the chord's own sagitta
  double reachSag = 0;        // and their sum

 private:
  // Beyond's test of q, q's ends' sides (each the distance from the line
  // times the chord's length) left in *s1 and *s2.
  __attribute__((always_inline)) bool BeyondTaking(const Chord& q, double* s1,
                                                   double* s2) const {
    *s1 = ux * (q.ay - ay) - uy * (q.ax - ax);
    *s2 = ux * (q.by - ay) - uy * (q.bx - ax);
    const double t = (reachSag + q.sag) * len;
    return (*s1 > t && *s2 > t) || (*s1 < -t && *s2 < -t);
  }
};

// True when one chord lies wholly beyond the other's line by more than
// `reach`, less what the arcs leave their chords.
inline bool ChordLinesApart(const Chord& p, const Chord& q, double reach) {
  reach += p.sag + q.sag;
  double s1, s2;
  return BeyondLine(p, q, reach * reach, &s1, &s2) || BeyondLine(q, p, reach * reach, &s1, &s2);
}

// True when the segments of the two chords lie farther apart than `reach`:
// a chord wholly on one side of the other's line and farther from it, or
// chords that do not cross and whose least end-to-chord distance exceeds it,
// each less what the arcs leave their chords.
// `qLineFirst` takes q's line first, for a caller that has tested its
// chord p's line already (the answer is the same).
inline bool ChordsApart(const Chord& p, const Chord& q, double reach, bool qLineFirst = false) {
  auto least = [](double u, double v) { return u < v ? u : v; };  // no library call
  reach += p.sag + q.sag;
  const double reach2 = reach * reach;
  double s1, s2, s3, s4;
  if (qLineFirst ? BeyondLine(q, p, reach2, &s3, &s4) || BeyondLine(p, q, reach2, &s1, &s2)
                 : BeyondLine(p, q, reach2, &s1, &s2) || BeyondLine(q, p, reach2, &s3, &s4))
    return true;
  if (!(s1 * s2 > 0 || s3 * s4 > 0)) return false;  // the chords may cross (or a value is NaN)
  const double d2 = least(least(PointSegment2(q.ax, q.ay, p.ax, p.ay, p.bx, p.by),
                                PointSegment2(q.bx, q.by, p.ax, p.ay, p.bx, p.by)),
                          least(PointSegment2(p.ax, p.ay, q.ax, q.ay, q.bx, q.by),
                                PointSegment2(p.bx, p.by, q.ax, q.ay, q.bx, q.by)));
  return d2 > reach2;  // false for any NaN
}

// An arc of less than a half turn as its circle and the directions of its
// ends from the centre.
struct ArcSector {
  double cx, cy, r;
  double u0x, u0y, u1x, u1y;  // unit directions of the start and the end
  int dir;
};

// The sector of the stretch of e from (sx, sy) to (ex, ey); false for a
// line, a longer arc, or an arc whose ends leave its circle by more than
// rounding.
inline bool SectorOf(double sx, double sy, double ex, double ey, const BCntElement* e,
                     ArcSector* a) {
  if (e->arcDir == 0) return false;
  const double cx = e->cx, cy = e->cy, r = std::fabs(e->radius);
  const double ax = sx - cx, ay = sy - cy, bx = ex - cx, by = ey - cy;
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  const double slack = 1e-12 * (1 + r);
  if (!(std::fabs(la - r) <= slack && std::fabs(lb - r) <= slack && la > 0 && lb > 0)) return false;
  *a = {cx, cy, r, ax / la, ay / la, bx / lb, by / lb, e->arcDir > 0 ? 1 : -1};
  // The turn from start to end in the arc's own sense must lie below a half.
  return a->dir * (a->u0x * a->u1y - a->u0y * a->u1x) > 0;
}
// The sector of e from (sx, sy).
inline bool SectorOf(double sx, double sy, const BCntElement* e, ArcSector* a) {
  return SectorOf(sx, sy, e->x, e->y, e, a);
}

// The greatest projection of the vector (vx, vy) on a direction of the
// sector: its length when its direction lies in the sector (or next to its
// edge), else its projection on the nearer end direction.
inline double SectorReach(const ArcSector& a, double vx, double vy) {
  const double len = std::sqrt(vx * vx + vy * vy);
  const double tol = 1e-12 * len;
  const double c0 = a.dir * (a.u0x * vy - a.u0y * vx), c1 = a.dir * (vx * a.u1y - vy * a.u1x);
  if (c0 >= -tol && c1 >= -tol) return len;
  const double p0 = vx * a.u0x + vy * a.u0y, p1 = vx * a.u1x + vy * a.u1y;
  return p0 > p1 ? p0 : p1;
}

// ArcSegmentApart for the line from (sx, sy) to (ex, ey), its length
// squared, len2 = (ex - sx)^2 + (ey - sy)^2 as Chord::len2 holds it, at hand.
inline bool ArcLineApart(const ArcSector& a, double sx, double sy, double ex, double ey,
                         double len2, double reach) {
  // The whole line outside the circle first: its ends' distances are taken
  // only when it is not.
  const double dmin2 = PointSegment2(a.cx, a.cy, sx, sy, ex, ey, len2);
  if (std::sqrt(dmin2) - a.r > reach) return true;
  const double px = sx - a.cx, py = sy - a.cy, qx = ex - a.cx, qy = ey - a.cy;
  const double p2 = px * px + py * py, q2 = qx * qx + qy * qy;
  if (a.r - std::sqrt(p2 > q2 ? p2 : q2) > reach) return true;
  const double m0 = SectorReach(a, px, py), m1 = SectorReach(a, qx, qy);
  const double m = m0 > m1 ? m0 : m1;
  return a.r * a.r - 2 * a.r * m + dmin2 > reach * reach;  // false for any NaN
}

// True when the arc `a` and the segment from (sx, sy) to (ex, ey) (a line
// when arcDir is 0, else an arc of centre (ecx, ecy) and radius eradius)
// lie farther apart than `reach`: all of the segment outside the circle by
// more than that, or inside it, or (for P on the arc and Q on a line, |P -
// Q|^2 = r^2 - 2 r u.(Q - C) + |Q - C|^2 with u the direction of P) the line
// turned away from the arc's directions so that the least such value
// exceeds reach^2.
inline bool ArcSegmentApart(const ArcSector& a, double sx, double sy, double ex, double ey,
                            int arcDir, double ecx, double ecy, double eradius, double reach) {
  if (arcDir == 0) {
    const double dx = ex - sx, dy = ey - sy;
    return ArcLineApart(a, sx, sy, ex, ey, dx * dx + dy * dy, reach);
  }
  // An arc: its whole circle outside or inside the arc's circle.
  const double dx = ecx - a.cx, dy = ecy - a.cy;
  const double dc = std::sqrt(dx * dx + dy * dy), rb = std::fabs(eradius);
  return dc - rb - a.r > reach || a.r - (dc + rb) > reach || rb - (dc + a.r) > reach;
}

// The same for the element e from (sx, sy).
inline bool ArcSegmentApart(const ArcSector& a, double sx, double sy, const BCntElement* e,
                            double reach) {
  return ArcSegmentApart(a, sx, sy, e->x, e->y, e->arcDir, e->cx, e->cy, e->radius, reach);
}

// True when the elements e from (sx, sy) and f from (tx, ty), one of them an
// arc of less than a half turn, lie farther apart than `reach` by their
// circles and directions.
inline bool ArcPairApart(double sx, double sy, const BCntElement* e, double tx, double ty,
                         const BCntElement* f, double reach) {
  ArcSector s;
  if (SectorOf(sx, sy, e, &s) && ArcSegmentApart(s, tx, ty, f, reach)) return true;
  return SectorOf(tx, ty, f, &s) && ArcSegmentApart(s, sx, sy, e, reach);
}

}  // namespace segment_bounds
