// The P, S and C statements of a MIL file: the items they list, the item
// set that selects a construction, and the constructions themselves.
#include <cmath>

#include "mil_reader.h"

namespace zor2d::mil {

namespace {

// Every statement collects its items as bits of one set, and the case labels of the constructions
// are sums of those bits. What a bit means differs between points, lines and circles.
constexpr unsigned bit(int n) { return 1u << n; }

// F and L give 1; the other letters the callers pass, N and R, give -1.
int modifier_value(char c) { return (c == 'f' || c == 'l') ? 1 : -1; }

// Appends an item to a list of fixed length; its slot, or -1 when full.
template <class T, size_t N>
int append_item(T (&slots)[N], int& count, const T& value) {
  // A full list is left untouched, and the caller turns the -1 into a refused statement.
  if (count >= static_cast<int>(N)) return -1;
  slots[count] = value;
  return count++;
}

// Marks the item set with the bit of a listed item's slot (`base` + slot);
// false when the list had no room or the item was bad (slot -1).
bool mark_slot(int slot, int base, unsigned* set) {
  // Must come before the shift, because shifting by a negative count is undefined.
  if (slot < 0) return false;
  *set |= bit(base + slot);
  return true;
}

}  // namespace

// ---- Items shared by the statements ----

template <class OnNumber, class OnLetter>
bool MilReader::statement_items(OnNumber on_number, OnLetter on_letter) {
  // Walks the line to its end, skipping '=' signs. A number is put back first so that on_number
  // can evaluate the whole expression, while on_letter starts with its letter already consumed.
  for (;;) {
    const int c = item_token();
    if (c == kTokEnd) return true;
    if (c == kTokNone) return false;
    if (is_operator('=')) continue;
    if (starts_expression()) {
      unget_token();
      if (!on_number()) return false;
      continue;
    }
    if (!on_letter(token_[0])) return false;
  }
}

// X and Y may come in either order; the first half waits in `xy` between calls. On completion only
// the flags are cleared, so the caller can still read both values while the next X or Y starts a
// new pair. A repeated X before its Y replaces the earlier value.
bool MilReader::coordinate_item(char ch, PendingXy* xy, bool* paired) {
  if (!evaluate(ch == 'x' ? &xy->x : &xy->y)) return false;
  (ch == 'x' ? xy->has_x : xy->has_y) = true;
  *paired = xy->has_x && xy->has_y;
  if (*paired) xy->has_x = xy->has_y = false;
  return true;
}

// Hands out a copy of the point, so later growth of the table does not affect it. The number 0
// counts as missing.
bool MilReader::referenced_point(Pt* out) {
  const int m = get_integer();
  const MilPoint* p = m ? find_point(m) : nullptr;
  if (!p) return false;
  *out = p->p;
  return true;
}

// Returns the slot for mark_slot. A number of 0 is refused and leaves the count as it was.
template <size_t N>
int MilReader::listed_number(int (&slots)[N], int& count) {
  // The number is read only when there is room, so a full list stops
  // before its token.
  if (count >= static_cast<int>(N) || !(slots[count] = get_integer())) return -1;
  return count++;
}

// ---- Point statement ----

bool MilReader::point_statement(int number) {
  // Bits of the point set: 0 a lone X, 1 a lone Y, 2 and 3 points, 4 and 5 the first two numbers,
  // 6 the angle, 7 and 8 circles, 9 and 10 lines, 11 the modifier, 12 the letter D.
  PointItems it;
  unsigned set = 0;
  PendingXy xy;
  // Hides the reader's own add_point on purpose of the name: this one only fills the item list and
  // adds nothing to the point table.
  auto add_point = [&](const Pt& q) {
    return mark_slot(append_item(it.pts, it.npts, q), 2, &set);
  };
  auto on_number = [&] {
    double v;
    if (it.nnums >= 3 || !evaluate(&v, true)) return false;
    // The comma sets the sequence: the value is stored under the old count before the count goes
    // up.
    it.nums[it.nnums] = v, set |= bit(4 + it.nnums++);
    return true;
  };
  auto on_letter = [&](char ch) {
    bool paired = false;
    Pt q;
    switch (ch) {
      case 'x':
      case 'y': return coordinate_item(ch, &xy, &paired) && (!paired || add_point({xy.x, xy.y, true}));
      case 'p': return referenced_point(&q) && add_point(q);
      case 'b':
        if (!evaluate(&it.angle)) return false;
        set |= bit(6);
        return true;
      case 'c':
        return mark_slot(listed_number(it.circles, it.ncircles), 7, &set);
      case 's':
        return mark_slot(listed_number(it.lines, it.nlines), 9, &set);
      case 'f': case 'l': case 'n': case 'r': it.modifier = modifier_value(ch), set |= bit(11); return true;
      case 'd': set |= bit(12); return true;
      default: return false;
    }
  };
  if (!statement_items(on_number, on_letter)) return false;
  // A lone X or Y stays an item of its own.
  it.x = xy.x, it.y = xy.y;
  // The flags decide here, not the values, since it.x and it.y also hold the remains of a
  // completed pair.
  set |= (xy.has_x ? bit(0) : 0) | (xy.has_y ? bit(1) : 0);
  Pt p;
  // The point enters the table only after all checks, so a failed statement adds no entry.
  if (!point_construction(set, it, &p) || !p.valid || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  grow(points_);
  points_.push_back({number, p});
  return true;
}

// The set must match a label exactly; one item too many or too few finds no case. Lines and
// circles are looked up beforehand whatever was listed, so each case has to test their valid flag
// or pass it on.
bool MilReader::point_construction(unsigned set, const PointItems& it, Pt* out) {
  const Pt& p = it.pts[0];
  const double a = it.angle * kDegToRad;
  const Cr c1 = circle_of(it.circles[0]), c2 = circle_of(it.circles[1]);
  const Ln s1 = line_of(it.lines[0]), s2 = line_of(it.lines[1]);
  int code = 0;
  switch (set) {
    case 4: *out = p; break;
    // 12 = 4 + 8: two points give their midpoint.
    case 12: *out = {(p.x + it.pts[1].x) / 2, (p.y + it.pts[1].y) / 2, true}; break;
    case 48: *out = {it.nums[0], it.nums[1], true}; break;
    case 52: *out = {p.x + it.nums[0], p.y + it.nums[1], true}; break;
    // 80 = 16 + 64: a number and an angle are polar coordinates about the origin.
    case 80: *out = {it.nums[0] * std::cos(a), it.nums[0] * std::sin(a), true}; break;
    case 128: *out = {c1.cx, c1.cy, c1.valid}; break;
    case 192: *out = {c1.cx + c1.r * std::cos(a), c1.cy + c1.r * std::sin(a), c1.valid}; break;
    // 513 = 512 + 1: solves the line equation for y at the given X. The line x + y = 10 with X 3
    // gives y = 7. A line with ny near 0 has no single y there.
    case 513:
      if (!s1.valid || std::fabs(s1.ny) <= 1e-12) return false;
      *out = {it.x, (s1.c - s1.nx * it.x) / s1.ny, true};
      break;
    case 514:
      if (!s1.valid || std::fabs(s1.nx) <= 1e-12) return false;
      *out = {(s1.c - s1.ny * it.y) / s1.nx, it.y, true};
      break;
    // 640 = 128 + 512: the point where a line touches a circle. The two must really touch within
    // kTol; the result is then the foot of the perpendicular from the centre.
    case 640: {
      if (!s1.valid || !c1.valid) return false;
      const double t = std::fabs(s1.nx * c1.cx + s1.ny * c1.cy - s1.c);
      if (std::fabs(t - c1.r) > kTol) return fail(kErrLineCircle);
      *out = ProjectOnLine({c1.cx, c1.cy, true}, s1);
      break;
    }
    case 1536: *out = IntersectLines(s1, s2); break;
    // 2432 = 128 + 256 + 2048: the modifier chooses between the two crossings of the circles.
    case 2432: *out = IntersectCircles(c1, c2, it.modifier); break;
    case 2688:
      *out = CrossLineCircle(s1, c1, it.modifier, &code);
      if (code) fail(code);
      break;
    // 4244 = 4 + 16 + 128 + 4096: goes along the circle by an arc length, turned into an angle by
    // dividing by the radius. A positive length runs clockwise: from (10, 0) on radius 10 about
    // the origin, 15.708 leads to (0, -10). The point supplies only the starting direction.
    case 4244: {
      if (!c1.valid || c1.r == 0) return false;
      const double phi = std::atan2(p.y - c1.cy, p.x - c1.cx) - it.nums[0] / c1.r;
      *out = {c1.cx + c1.r * std::cos(phi), c1.cy + c1.r * std::sin(phi), true};
      break;
    }
    // 4628 = 4 + 16 + 512 + 4096: moves from the point by the given length parallel to the line;
    // the point need not lie on it.
    case 4628: {
      if (!s1.valid) return false;
      const double th = LineAngle(s1);
      *out = {p.x + it.nums[0] * std::cos(th), p.y + it.nums[0] * std::sin(th), true};
      break;
    }
    default: return false;
  }
  // A recorded error refuses the point even when the coordinates came out valid.
  return out->valid && !error_;
}

// ---- Line statement ----

bool MilReader::line_statement(int number) {
  // Bits of the line set: 0 and 1 points, 2, 13 and 14 numbers, 3 the letter V, 4 the letter H, 5
  // the angle, 6 the modifier, 7 and 8 the A or T sides, 9 and 10 lines, 11 and 12 circles.
  LineItems it;
  unsigned set = 0;
  PendingXy xy;
  auto add_point = [&](const Pt& q) {
    return mark_slot(append_item(it.pts, it.npts, q), 0, &set);
  };
  auto on_number = [&] {
    double v;
    if (it.nnums >= 3 || !evaluate(&v, true)) return false;
    // The three numbers have no neighbouring bits, as 3 and 4 belong to V and H, so a table
    // replaces the usual base plus slot.
    constexpr unsigned kNumberBits[3] = {bit(2), bit(13), bit(14)};
    it.nums[it.nnums] = v, set |= kNumberBits[it.nnums++];
    return true;
  };
  auto on_letter = [&](char ch) {
    bool paired = false;
    Pt q;
    switch (ch) {
      case 'x':
      case 'y': return coordinate_item(ch, &xy, &paired) && (!paired || add_point({xy.x, xy.y, true}));
      case 'p': return referenced_point(&q) && add_point(q);
      case 'v': set |= bit(3); return true;
      case 'h': set |= bit(4); return true;
      case 'b':
        if (!evaluate(&it.angle)) return false;
        set |= bit(5);
        return true;
      case 'l': case 'r': it.modifier = modifier_value(ch), set |= bit(6); return true;
      case 'a': case 't':
        // Sides are kept in the sequence written: the first A or T goes with the first circle, the
        // second with the second.
        return mark_slot(append_item(it.sides, it.nsides, ch == 'a' ? -1 : 1), 7, &set);
      case 's':
        return mark_slot(listed_number(it.lines, it.nlines), 9, &set);
      case 'c':
        return mark_slot(listed_number(it.circles, it.ncircles), 11, &set);
      default: return false;
    }
  };
  if (!statement_items(on_number, on_letter)) return false;
  // Unlike a point, a line has no construction from a lone X or Y, so half a pair is refused.
  if (xy.has_x || xy.has_y) return false;
  Ln l;
  if (!line_construction(set, it, &l) || !l.valid || !std::isfinite(l.nx) || !std::isfinite(l.ny) ||
      !std::isfinite(l.c))
    return false;
  grow(lines_);
  lines_.push_back({number, l});
  return true;
}

bool MilReader::line_construction(unsigned set, const LineItems& it, Ln* out) {
  const Pt& p = it.pts[0];
  const double a = it.angle * kDegToRad;
  const Ln s1 = line_of(it.lines[0]);
  const Cr c1 = circle_of(it.circles[0]), c2 = circle_of(it.circles[1]);
  const int s = it.sides[0];
  // The line of a direction touching a circle that lies on side s of it.
  auto touching = [&](double angle) -> Ln {
    if (!c1.valid) return {};
    Ln l{-std::sin(angle), std::cos(angle), 0, true};
    // Puts the line at distance r from the centre. For angle 0, a circle of radius 5 at the origin
    // and s = 1, the normal is (0, 1) and c is 5, the line y = 5.
    l.c = l.nx * c1.cx + l.ny * c1.cy + s * c1.r;
    return l;
  };
  int code = 0;
  switch (set) {
    case 3:
      *out = LineThrough(p, it.pts[1], &code);
      if (code) fail(code);
      break;
    // 9 = 1 + 8: a vertical through the point. The normal (-1, 0) is the one a direction of 90
    // degrees gives, so the sign agrees with the lines built from angles.
    case 9: *out = {-1, 0, -p.x, true}; break;
    case 12: *out = {-1, 0, -it.nums[0], true}; break;
    case 17: *out = {0, 1, p.y, true}; break;
    case 20: *out = {0, 1, it.nums[0], true}; break;
    case 33: *out = LineAtAngle(p, a); break;
    case 512: *out = s1; break;
    // 513 = 512 + 1: the parallel through the point keeps the normal and only gets a new c.
    case 513:
      if (!s1.valid) return false;
      *out = {s1.nx, s1.ny, s1.nx * p.x + s1.ny * p.y, true};
      break;
    case 545:
      if (!s1.valid) return false;
      *out = LineAtAngle(p, LineAngle(s1) + a);
      break;
    case 580: *out = LineOffset(s1, it.nums[0], it.modifier); break;
    // 2177 = 1 + 128 + 2048: the tangent from a point to a circle. A point inside the circle has
    // none; one on it within kTol takes the perpendicular to its radius.
    case 2177: {
      if (!c1.valid) return false;
      const double d = std::hypot(p.x - c1.cx, p.y - c1.cy);
      if (d < c1.r - kTol) return false;
      if (d - c1.r >= kTol) {
        // The circle over the segment from the point to the centre meets c1 where the tangents
        // touch. For (10, 0) and radius 6 about the origin, it has centre (5, 0) and radius 5, and
        // the touching points are (3.6, ±4.8). The side selects one.
        const Cr thales{(p.x + c1.cx) / 2, (p.y + c1.cy) / 2, d / 2, true};
        *out = LineThrough(p, IntersectCircles(thales, c1, s), nullptr);
      } else {
        *out = LineAtAngle(p, std::atan2(c1.cy - p.y, c1.cx - p.x) + s * 90 * kDegToRad);
      }
      break;
    }
    case 2208: *out = touching(a); break;
    case 2720:
      if (!s1.valid) return false;
      *out = touching(LineAngle(s1) + a);
      break;
    // 6528 = 128 + 256 + 2048 + 4096: the common tangent of two circles, each with its own side.
    case 6528: {
      if (!c1.valid || !c2.valid) return false;
      const double d = std::hypot(c2.cx - c1.cx, c2.cy - c1.cy);
      // The sine of the angle between the tangent and the line of centres. With centres 10 apart
      // and radii 2 and 5, equal sides of 1 give 0.3, and sides 1 and -1 give -0.7. The value 2
      // for concentric circles makes the next test refuse them.
      const double sine = d > kTol ? (it.sides[1] * c2.r - s * c1.r) / d : 2;
      if (std::fabs(sine) > 1) return false;
      const double th = std::atan2(c2.cy - c1.cy, c2.cx - c1.cx) + std::asin(sine);
      *out = {-std::sin(th), std::cos(th), 0, true};
      // Only the first circle is needed for c, because the angle was chosen so that the second one
      // touches as well.
      out->c = out->nx * c1.cx + out->ny * c1.cy + s * c1.r;
      break;
    }
    // 24580 = 4 + 8192 + 16384: the three numbers are taken as coefficients as they stand, so this
    // normal can have any length.
    case 24580: *out = {it.nums[0], it.nums[1], it.nums[2], true}; break;
    default: return false;
  }
  return out->valid && !error_;
}

// ---- Circle statement ----

bool MilReader::circle_statement(int number) {
  // Bits of the circle set: 0 to 2 points, 3 to 5 lines, 6 the radius, 7 to 9 the A or T sides, 10
  // the modifier, 11 to 13 circles.
  CircleItems it;
  unsigned set = 0;
  PendingXy xy;
  auto add_point = [&](const Pt& q) {
    return mark_slot(append_item(it.pts, it.npts, q), 0, &set);
  };
  auto on_number = [&] {
    double v;
    if (!evaluate(&v, true)) return false;
    // A number is held as the radius until another follows. For 5 7 3, the 7 turns the 5 into the
    // point (5, 7), and the 3 becomes the new radius. Bit 6 has to be cleared in between, or the
    // set would claim a radius that is gone.
    if (it.has_radius) {
      // Two bare numbers in a row are a point.
      it.has_radius = false, set &= ~bit(6);
      return add_point({it.radius, v, true});
    }
    it.radius = v, it.has_radius = true, set |= bit(6);
    return true;
  };
  auto on_letter = [&](char ch) {
    bool paired = false;
    Pt q;
    switch (ch) {
      case 'x':
      case 'y': return coordinate_item(ch, &xy, &paired) && (!paired || add_point({xy.x, xy.y, true}));
      case 'p': return referenced_point(&q) && add_point({q.x, q.y, true});
      case 's':
        return mark_slot(listed_number(it.lines, it.nlines), 3, &set);
      case 'a': case 't':
        return mark_slot(append_item(it.sides, it.nsides, ch == 'a' ? -1 : 1), 7, &set);
      case 'f': case 'l': case 'n': case 'r': it.modifier = modifier_value(ch), set |= bit(10); return true;
      case 'c':
        return mark_slot(listed_number(it.circles, it.ncircles), 11, &set);
      default: return false;
    }
  };
  if (!statement_items(on_number, on_letter)) return false;
  if (xy.has_x || xy.has_y) return false;
  Cr cr;
  if (!circle_construction(set, it, &cr) || !cr.valid || !std::isfinite(cr.cx) || !std::isfinite(cr.cy) ||
      !std::isfinite(cr.r))
    return false;
  // A circle of negative radius has no drawing; it is refused here rather
  // than drawn inside out.
  if (cr.r < 0) return fail(kErrNegativeRadius);
  grow(circles_);
  circles_.push_back({number, cr});
  return true;
}

bool MilReader::circle_construction(unsigned set, const CircleItems& it, Cr* out) {
  const Pt& p = it.pts[0];
  const double n = it.radius;
  const Ln s1 = line_of(it.lines[0]);
  const Cr c1 = circle_of(it.circles[0]), c2 = circle_of(it.circles[1]);
  int code = 0;
  auto centred = [&](const Pt& c, double r) -> Cr { return {c.x, c.y, r, c.valid}; };
  switch (set) {
    case 3: *out = {p.x, p.y, std::hypot(it.pts[1].x - p.x, it.pts[1].y - p.y), true}; break;
    // The circle through three points: its centre is the crossing of the perpendicular bisectors
    // of two chords.
    case 7: {
      const Pt &a = it.pts[0], &b = it.pts[1], &c = it.pts[2];
      const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
      if (l1 <= kTol || l2 <= kTol) return false;
      const double e1x = (b.x - a.x) / l1, e1y = (b.y - a.y) / l1, e2x = (c.x - b.x) / l2, e2y = (c.y - b.y) / l2;
      // The cross product of the two unit directions is near 0 when the points lie on one line,
      // and then there is no centre.
      if (std::fabs(e2x * e1y - e2y * e1x) <= kTol) return false;
      // The chord direction serves as the normal, and the chord's midpoint fixes c: (0, 0) and (4,
      // 0) give the line x = 2.
      const Ln b1{e1x, e1y, e1x * (a.x + b.x) / 2 + e1y * (a.y + b.y) / 2, true};
      const Ln b2{e2x, e2y, e2x * (b.x + c.x) / 2 + e2y * (b.y + c.y) / 2, true};
      const Pt m = IntersectLines(b1, b2);
      *out = centred(m, std::hypot(a.x - m.x, a.y - m.y));
      break;
    }
    case 65: *out = {p.x, p.y, n, true}; break;
    case 137:
      if (!s1.valid) return false;
      *out = {p.x, p.y, std::fabs(s1.nx * p.x + s1.ny * p.y - s1.c), true};
      break;
    case 472:
      *out = CircleTouchingLines(s1, line_of(it.lines[1]), n, it.sides[0], it.sides[1], &code);
      if (code) fail(code);
      break;
    // 1091 = 1 + 2 + 64 + 1024: the centre is n away from both points, so it is a crossing of two
    // circles of radius n. Points (0, 0) and (6, 0) with n = 5 allow (3, 4) and (3, -4).
    case 1091:
      *out = centred(IntersectCircles({p.x, p.y, n, true}, {it.pts[1].x, it.pts[1].y, n, true}, it.modifier), n);
      break;
    case 1225:
    case 3528: {
      // The centre lies on a parallel to the line at distance n, on the side given by the first A
      // or T.
      const Ln shifted = LineOffset(s1, -n * it.sides[0], 1);
      // The second condition on the centre: n away from the point, or on a circle about c1. For
      // radius 10 and n = 3 that circle has radius 13 with A and 7 with T.
      const Cr other = set == 1225 ? Cr{p.x, p.y, n, true} : Cr{c1.cx, c1.cy, c1.r - n * it.sides[1], c1.valid};
      *out = centred(CrossLineCircle(shifted, other, it.modifier, &code), n);
      if (code) fail(code);
      break;
    }
    case 2048: *out = c1; break;
    case 2177:
    case 3201: {
      if (!c1.valid) return false;
      // The radius that reaches from the point to c1. At distance 10 from a circle of radius 4, a
      // sign of 1 gives 14 and -1 gives 6. Set 2177 takes the sign from A or T, set 3201 from the
      // modifier.
      const double d = std::hypot(p.x - c1.cx, p.y - c1.cy);
      *out = {p.x, p.y, std::fabs(d + (set == 2177 ? it.sides[0] : it.modifier) * c1.r), true};
      break;
    }
    // 3136 = 64 + 1024 + 2048: a concentric circle, wider by n with F or L and narrower with N or
    // R. Narrowing radius 5 by 8 gives -3, which circle_statement refuses.
    case 3136:
      if (!c1.valid) return false;
      *out = {c1.cx, c1.cy, c1.r + it.modifier * n, true};
      break;
    case 3265:
      if (!c1.valid) return false;
      *out = centred(IntersectCircles({c1.cx, c1.cy, std::fabs(c1.r - it.sides[0] * n), true}, {p.x, p.y, n, true},
                                      it.modifier),
                     n);
      break;
    // 7616 = 64 + 128 + 256 + 1024 + 2048 + 4096: the centre is a crossing of the two circles
    // after each radius is changed by n, larger for A and smaller for T.
    case 7616:
      if (!c1.valid || !c2.valid) return false;
      *out = centred(IntersectCircles({c1.cx, c1.cy, c1.r - n * it.sides[0], true},
                                      {c2.cx, c2.cy, c2.r - n * it.sides[1], true}, it.modifier),
                     n);
      break;
    // Three touched elements, each with a side: 952 is three lines, 3992 two lines and a circle,
    // 8072 a line and two circles, 16256 three circles. The last three sets also need the
    // modifier.
    case 952:
    case 3992:
    case 8072:
    case 16256: return circle_three_elements(set, it, out);
    default: return false;
  }
  return out->valid && !error_;
}

}  // namespace zor2d::mil
