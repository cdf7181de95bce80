#include "convex_clearance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/progress.h"
#include "geom_util.h"
#include "item_stretches.h"

using cgeom::Cross;
using cgeom::T;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// A turn whose sine (of unit vectors) clears this is told from no turn and
// from a half turn beyond any rounding of the vectors.
constexpr double kClearTurn = 1e-9;
// The most a corner of a convex chain may turn back (as rounding leaves a
// join of a line and an arc that run on into each other); what the chain
// turns back over any stretch counts into how far it may leave a support
// line.
constexpr double kBackTurn = 1e-10;
// What the rounding of two unit tangents may leave of a turn's sine.
constexpr double kTurnRounding = 4e-15;
// The most a direction may lie outside a corner's (or an arc's) normals and
// still be taken as one, counted like a turn back.
constexpr double kOutside = 1e-10;

// The unit vector along (x, y) and its length; false for no length, an
// overflow or a NaN.
bool Unit(double x, double y, double* ux, double* uy, double* len) {
  const double l = std::sqrt(x * x + y * y);
  if (!(l > 0) || !std::isfinite(l)) return false;
  *ux = x / l;
  *uy = y / l;
  *len = l;
  return true;
}

// A part of the target chain: a line, or an arc of less than a half turn,
// with its unit tangents at both ends. An arc turns the chain's way, so its
// radial directions are the chain's outward normals along it.
struct Part {
  double sx, sy, ex, ey;
  double cx, cy;
  double radius;  // an arc's: the farthest of its radius and its ends' distances
  int dir;        // 0 for a line, else the arc's sense
  double t0x, t0y, t1x, t1y;
  bool turns;  // the corner after it turns clearly
};

// How far past a cone of directions (the unit normals of a corner or an arc,
// from (ax, ay) to (bx, by) in the turning sense `sense`, less than a half
// turn) the direction (wx, wy) of length lw lies, as the sine of the angle
// (0 inside); NaN or more than kOutside when it does not lie at the cone.
double OutsideCone(double ax, double ay, double bx, double by, int sense, double wx, double wy,
                   double lw) {
  if (!(wx * (ax + bx) + wy * (ay + by) > 0)) return 1;  // on the far side, or a NaN
  const double before = sense * Cross(ax, ay, wx, wy) / lw;
  const double after = sense * Cross(wx, wy, bx, by) / lw;
  return std::max({0.0, -before, -after});
}

// The target pieces' chain, convex, with how far any point of it may lie
// beyond the line of a side, or of a normal at a corner or along an arc.
class ConvexChain {
 public:
  // Gathers the chain and tests it; false when it cannot be shown convex:
  // a chain of lines and arcs of less than a half turn, every corner turning
  // its way (or back by no more than rounding leaves), every arc turning its
  // way, and its tangent turning once round in all.
  bool Build(const PieceItem* target, double shortest) {
    if (!Gather(target, shortest) || parts_.size() < 3) return false;
    if (sense_ == 0 && !FindSense()) return false;
    // Going round from any point, the tangent never falls back by more than
    // the most it turns back over any stretch of the chain (`back`), so the
    // chain lies within back times its length of the line of any tangent it
    // takes (of a side, or a normal at a corner or along an arc): it stays
    // within `back` of the turn it has to make. The tangent's least turn on
    // is summed along the chain: `back` is the most the sum falls below a
    // peak before it, or (over a stretch that runs on past the chain's end)
    // at most the highest sum less the lowest and the whole turn.
    double sum = 0, peak = 0, low = 0, back = 0;
    auto turnOn = [&](double on) {
      sum += on;
      peak = std::max(peak, sum);
      low = std::min(low, sum);
      back = std::max(back, peak - sum);
    };
    for (size_t i = 0; i < parts_.size(); ++i) {
      Part& a = parts_[i];
      // An arc turns on by its angle, which is more than its sine.
      if (a.dir != 0) turnOn(sense_ * Cross(a.t0x, a.t0y, a.t1x, a.t1y) - kTurnRounding);
      double corner;
      if (!Corner(a, after(i), &corner)) return false;
      turnOn(corner);
      a.turns = corner > kClearTurn;
    }
    if (turns_ != sense_) return false;
    back = std::max(back, peak - low - sum);
    excursion_ = back * length_ + offCircle_;
    return std::isfinite(excursion_);
  }
  int sense() const { return sense_; }
  double length() const { return length_; }
  double excursion() const { return excursion_; }
  double extent() const { return extent_; }
  size_t size() const { return parts_.size(); }
  const Part& part(size_t i) const { return parts_[i]; }
  const Part& after(size_t i) const { return parts_[i + 1 < parts_.size() ? i + 1 : 0]; }

 private:
  // Stretches shorter than `shortest` no search measures: they are taken as
  // their chords (or as a point where both ends meet), which keep the chain
  // closed and hold every point measured.
  bool Gather(const PieceItem* target, double shortest) {
    // Room for every part at once: a store that grows copies them again at
    // each doubling.
    size_t count = 1;  // and a closing line
    for (const PieceItem* it = target; it; it = it->next)
      for (const BCntElement* e = it->firstElement; e; e = e->next) {
        ++count;
        if (e == it->lastElement) break;
      }
    parts_.reserve(count);
    bool ok = true;
    for (const PieceItem* it = target; it && ok; it = it->next)
      ForPieceStretches(it, [&](const BCntElement* e, double sx, double sy, double ex, double ey,
                                double startPos, double endPos) {
        const bool measured = !(endPos - startPos < shortest);
        const int dir = measured ? e->arcDir : 0;
        if (sx == ex && sy == ey) {
          // A line of no length is a point the chain passes anyway; a
          // measured arc with both ends at one point may be read as its
          // whole circle.
          ok = dir == 0;
          return ok;
        }
        parts_.push_back(
            {sx, sy, ex, ey, e->cx, e->cy, std::fabs(e->radius), dir, 0, 0, 0, 0, false});
        ok = Measure(parts_.back()) && !TurnsBack();
        return ok;
      });
    if (!ok || parts_.empty()) return false;
    const Part& first = parts_.front();
    const Part last = parts_.back();
    if (last.ex == first.sx && last.ey == first.sy) return true;
    parts_.push_back({last.ex, last.ey, first.sx, first.sy, 0, 0, 0, 0, 0, 0, 0, 0, false});
    return Measure(parts_.back());
  }
  // A part's tangents, length and extent; an arc's turn.
  bool Measure(Part& p) {
    extent_ = std::max({extent_, std::fabs(p.sx), std::fabs(p.sy)});
    double len;
    if (p.dir == 0) {
      if (!Unit(p.ex - p.sx, p.ey - p.sy, &p.t0x, &p.t0y, &len)) return false;
      p.t1x = p.t0x;
      p.t1y = p.t0y;
      length_ += len;
      return true;
    }
    const int d = p.dir > 0 ? 1 : -1;
    if (sense_ != 0 && d != sense_) return false;
    sense_ = d;
    double ux, uy, la, vx, vy, lb;
    if (!Unit(p.sx - p.cx, p.sy - p.cy, &ux, &uy, &la) ||
        !Unit(p.ex - p.cx, p.ey - p.cy, &vx, &vy, &lb))
      return false;
    const double turn = d * Cross(ux, uy, vx, vy);
    if (!(turn > kClearTurn || (turn > 0 && ux * vx + uy * vy > 0))) return false;
    p.t0x = -d * uy;
    p.t0y = d * ux;
    p.t1x = -d * vy;
    p.t1y = d * vx;
    // The tangent turns on by less than a half turn: it passes +x when it
    // goes from below to above (or back, for a clockwise arc).
    if (d > 0 && p.t0y < 0 && p.t1y >= 0) ++turns_;
    if (d < 0 && p.t0y >= 0 && p.t1y < 0) --turns_;
    // An arc of less than a half turn is at most half pi times its chord.
    // Its ends lie off its circle by rounding: the chain of exact arcs has
    // gaps there, and a gap leaves a support line no farther than its width.
    length_ += kHalfPi * std::sqrt((p.ex - p.sx) * (p.ex - p.sx) + (p.ey - p.sy) * (p.ey - p.sy));
    offCircle_ += std::fabs(la - p.radius) + std::fabs(lb - p.radius);
    p.radius = std::max({p.radius, la, lb});
    extent_ = std::max({extent_, std::fabs(p.cx) + p.radius, std::fabs(p.cy) + p.radius});
    return true;
  }
  // Whether the corner into the last part gathered turns back clearly,
  // against the way an arc has shown: a chain that does so is let go at
  // once, rather than gathered whole and let go by its corners' test.
  bool TurnsBack() const {
    if (sense_ == 0 || parts_.size() < 2) return false;
    const Part& a = parts_[parts_.size() - 2];
    const Part& b = parts_.back();
    return sense_ * Cross(a.t1x, a.t1y, b.t0x, b.t0y) < -kBackTurn;
  }
  // A chain of lines only turns the way of its first clear corner.
  bool FindSense() {
    for (size_t i = 0; i < parts_.size() && sense_ == 0; ++i) {
      const Part& a = parts_[i];
      const Part& b = after(i);
      const double c = Cross(a.t1x, a.t1y, b.t0x, b.t0y);
      if (c > kClearTurn) sense_ = 1;
      if (c < -kClearTurn) sense_ = -1;
    }
    return sense_ != 0;
  }
  // The corner from a's end to b's start, with in *on the least it turns
  // on (the sine of its angle, less what rounding may leave of it; the most
  // it turns back, negative, where it does).
  bool Corner(const Part& a, const Part& b, double* on) {
    const double c = Cross(a.t1x, a.t1y, b.t0x, b.t0y);
    const double dot = a.t1x * b.t0x + a.t1y * b.t0y;
    // Passes of +x, told by the turn's sign: where the tangent goes from
    // below to above +x (or back) the sign of the cross product is exact,
    // both its terms having the same sign, unless the turn is a large one.
    if (c > 0 && a.t1y < 0 && b.t0y >= 0) ++turns_;
    if (c < 0 && a.t1y >= 0 && b.t0y < 0) --turns_;
    const double s = sense_ * c;
    if (s > 0) {
      if (!(dot > 0 || s > kClearTurn)) return false;  // turning (nearly) right round
      *on = s - kTurnRounding;
    } else {
      if (!(dot > 0 && -s <= kBackTurn)) return false;  // a corner turning back, or a NaN
      // A sine this small is its angle to far below the rounding.
      *on = s * (1 + 1e-9) - kTurnRounding;
    }
    return true;
  }

  std::vector<Part> parts_;
  int sense_ = 0;
  int turns_ = 0;  // signed passes of the tangent through the direction +x
  double length_ = 0, offCircle_ = 0, excursion_ = 0, extent_ = 0;
};

// An own segment from (sx, sy) to (ex, ey): a line, or an arc with its
// centre, its ends' radial vectors and their lengths, the nearest and the
// farthest its points lie from the centre, and its sense.
struct OwnSeg {
  double sx, sy, ex, ey;
  int dir;  // 0 for a line
  double cx, cy;
  double w0x, w0y, l0, w1x, w1y, l1;
  double rMin, rMax;
  bool half;  // an arc of less than a half turn
};

OwnSeg MakeOwnSeg(const BCntElement* e, double sx, double sy, double ex, double ey) {
  OwnSeg s;
  s.sx = sx;
  s.sy = sy;
  s.ex = ex;
  s.ey = ey;
  s.dir = 0;
  if (e->arcDir == 0) return s;  // nothing else read
  s.half = false;
  s.dir = e->arcDir > 0 ? 1 : -1;
  s.cx = e->cx;
  s.cy = e->cy;
  s.w0x = sx - s.cx;
  s.w0y = sy - s.cy;
  s.w1x = ex - s.cx;
  s.w1y = ey - s.cy;
  double ax, ay, bx, by;
  if (!Unit(s.w0x, s.w0y, &ax, &ay, &s.l0) || !Unit(s.w1x, s.w1y, &bx, &by, &s.l1)) return s;
  const double r = std::fabs(e->radius);
  s.rMin = std::min({r, s.l0, s.l1});
  s.rMax = std::max({r, s.l0, s.l1});
  s.half = s.dir * Cross(ax, ay, bx, by) > 0;
  return s;
}

// The own segments' proofs against the chain, each by the least its
// segment has to keep from the line of a support direction: `need` for
// values within the extent the margin takes, more for an arc.
class Witnesses {
 public:
  Witnesses(const ConvexChain& chain, double need) : chain_(chain), need_(need) {}

  // Whether part i or the corner after it shows the segment clear: a line
  // beyond a line part, an arc about an arc part's centre or about a corner
  // (one that turns: only an arc of no turn fits between the normals where
  // a line and an arc run on into each other).
  bool Shows(size_t i, const OwnSeg& s) const {
    const Part& p = chain_.part(i);
    if (s.dir == 0) return p.dir == 0 && LineShowsLine(p, s);
    if (!s.half) return false;
    if (p.dir != 0 && ArcShowsArc(p, s)) return true;
    return p.turns && CornerShowsArc(i, s);
  }

 private:
  // The outward unit normal of a line part.
  void Normal(const Part& p, double* nx, double* ny) const {
    *nx = chain_.sense() * p.t0y;
    *ny = -chain_.sense() * p.t0x;
  }
  // Both ends of the own line lie beyond the part's line.
  bool LineShowsLine(const Part& p, const OwnSeg& s) const {
    double nx, ny;
    Normal(p, &nx, &ny);
    const double h = nx * p.sx + ny * p.sy;
    return nx * s.sx + ny * s.sy - h >= need_ && nx * s.ex + ny * s.ey - h >= need_;
  }
  // An own arc about a corner of the chain, within the corner's normals:
  // each of its points lies, along its direction from the corner, at its
  // radius beyond the line through the corner across that direction.
  bool CornerShowsArc(size_t i, const OwnSeg& a) const {
    const Part& p = chain_.part(i);
    const Part& q = chain_.after(i);
    const int sense = chain_.sense();
    if (a.dir != sense) return false;
    return ArcBeyond(sense * p.t1y, -sense * p.t1x, sense * q.t0y, -sense * q.t0x, p.ex, p.ey, 0,
                     a);
  }
  // An own arc about the centre of an arc of the chain, within its normals:
  // each of its points lies beyond the line across its direction through
  // the chain's arc by the difference of the radii. (The arc's normals at
  // its ends are taken as its tangents were measured, unit.)
  bool ArcShowsArc(const Part& p, const OwnSeg& a) const {
    const int sense = chain_.sense();
    if (a.dir != sense) return false;
    return ArcBeyond(sense * p.t0y, -sense * p.t0x, sense * p.t1y, -sense * p.t1x, p.cx, p.cy,
                     p.radius, a);
  }
  // Whether the own arc, its directions within the cone of the unit normals
  // (ox, oy) to (ix, iy) of a corner or an arc of the chain about (px, py),
  // lies beyond the chain's support lines across its directions: its
  // points lie at least their radius less its centre's offset from (px,
  // py) along their directions, the chain no farther than `behind` (the
  // chain arc's radius, 0 at a corner) and its excursion.
  bool ArcBeyond(double ox, double oy, double ix, double iy, double px, double py, double behind,
                 const OwnSeg& a) const {
    const int sense = chain_.sense();
    const double out = std::max(OutsideCone(ox, oy, ix, iy, sense, a.w0x, a.w0y, a.l0),
                                OutsideCone(ox, oy, ix, iy, sense, a.w1x, a.w1y, a.l1));
    if (!(out <= kOutside)) return false;
    const double off = std::sqrt((a.cx - px) * (a.cx - px) + (a.cy - py) * (a.cy - py));
    return a.rMin - behind - off - out * chain_.length() >= ArcNeed(a, off);
  }

  // The least an own arc has to keep, its centre `off` from a point of the
  // chain. Its distances (and the tests here) round by as much as its
  // centre's coordinates and its radius, which lie within the extent, off
  // and its radius: one of a huge radius reaches far beyond the extent its
  // box shows, and the margin for the extent grows by the rest.
  double ArcNeed(const OwnSeg& a, double off) const { return need_ + 1e-12 * (off + a.rMax); }

  const ConvexChain& chain_;
  double need_;
};

// How far ahead along the chain a segment's proof is looked for from the
// last one's: an offset's segments follow the parts they are made from.
constexpr size_t kAhead = 16;

}  // namespace

int ConvexClearance(const PieceItem* own, const PieceItem* target, double limit, double shortest,
                    int message, bool* clear) {
  *clear = false;
  if (!own || !target) return 0;
  ConvexChain chain;
  if (!chain.Build(target, shortest)) return 0;
  double extent = chain.extent();
  int nOwn = 0;
  for (const PieceItem* o = own; o; o = o->next, ++nOwn)
    extent = std::max({extent, std::fabs(o->xmin), std::fabs(o->xmax), std::fabs(o->ymin),
                       std::fabs(o->ymax)});
  // Beyond the limit by more than any rounding of a measured distance (as
  // the searches' bounds take it), than the tolerances its measuring
  // takes points within, than the chain leaves its support lines, and
  // than the rounding of the tests here.
  const double ta = T().tolAccuracy;
  const double need = limit + 1e-9 * (1 + std::fabs(limit)) + 2 * ta + chain.excursion() +
                      1e-12 * (1 + extent);
  if (!std::isfinite(need)) return 0;
  const Witnesses witnesses(chain, need);
  const size_t n = chain.size();
  size_t at = 0;
  bool first = true, shown = true;
  int k = 0;
  for (const PieceItem* o = own; o && shown; o = o->next, ++k) {
    if (int r = ProgressStep(message, 3, k, nOwn, 0)) return r;
    ForPieceStretches(o, [&](const BCntElement* e, double sx, double sy, double ex, double ey,
                             double startPos, double endPos) {
      if (endPos - startPos < shortest) return true;
      const OwnSeg s = MakeOwnSeg(e, sx, sy, ex, ey);
      const size_t ahead = first ? n : std::min(kAhead, n);
      first = false;
      for (size_t j = 0; j < ahead; ++j) {
        const size_t i = (at + j) % n;
        if (witnesses.Shows(i, s)) {
          at = i;
          return true;
        }
      }
      shown = false;
      return false;
    });
  }
  *clear = shown;
  return 0;
}

namespace {

// The box of the items from `it` on (NaN coordinates left out).
void ItemsBox(const PieceItem* it, double* xmin, double* ymin, double* xmax, double* ymax) {
  *xmin = *ymin = HUGE_VAL;
  *xmax = *ymax = -HUGE_VAL;
  for (; it; it = it->next) {
    *xmin = cgeom::Min(*xmin, it->xmin);
    *ymin = cgeom::Min(*ymin, it->ymin);
    *xmax = cgeom::Max(*xmax, it->xmax);
    *ymax = cgeom::Max(*ymax, it->ymax);
  }
}

}  // namespace

bool OffsetHoldsBox(const PieceItem* own, const PieceItem* target) {
  if (!own || !target) return false;
  double ox0, oy0, ox1, oy1, tx0, ty0, tx1, ty1;
  ItemsBox(own, &ox0, &oy0, &ox1, &oy1);
  ItemsBox(target, &tx0, &ty0, &tx1, &ty1);
  return ox0 <= tx0 && oy0 <= ty0 && ox1 >= tx1 && oy1 >= ty1;
}
