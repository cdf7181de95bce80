// The K and G statements of a MIL file: contours as chains of points, as
// chains of referenced lines and circles with their junctions, chamfers
// and rounded corners, or joined from earlier contours; point groups; and
// a contour's drawing into the detail.
#include <cmath>

#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "mil_reader.h"

namespace zor2d::mil {

namespace {

constexpr double kFullTurn = 6.2831852;
// chain_token's answer when the file ended inside a statement.
constexpr int kTokFileEnd = -1;

}  // namespace

// The element under way in an element chain and the point the next one
// starts from.
struct ChainState {
  // While this is set, cur waits for its end point and its end stays -1. close_element clears it,
  // and an element chain may not finish with it set.
  bool has_current = false;
  MilElement cur{};
  // Index of the last point named in the chain, from which an element starts when none is open; -1
  // until a point has been named.
  int pending = -1;
};

bool MilReader::append(std::vector<MilElement>* out, const MilElement& e) {
  // A contour joined from itself doubles with every statement: the bounds
  // stop such a file as exhausted memory would.
  if (out->size() >= kMaxContourElements || ++elements_made_ > kMaxElementsMade) return fail(kErrUnqualified);
  out->push_back(e);
  return true;
}

// Point, element and group chains run over several lines until E K.
int MilReader::chain_token() {
  for (;;) {
    const int c = item_token();
    if (c != kTokEnd) return c;
    // read_line puts a carriage return after the line's own newline, so a full line gives two end
    // tokens. The next line is read once both have been passed.
    if (cursor_ < buf_.size()) continue;
    if (!read_line()) return kTokFileEnd;
  }
}

// «P m», «P a > b» or «P m = …»: the indices of the points named, or only
// the definition of point m.
bool MilReader::chain_point_item(int* index, bool* defined_only, std::vector<int>* range) {
  *defined_only = false;
  range->clear();
  const int m = get_integer();
  if (!m) return false;
  get_token(0);
  if (is_operator('=')) {
    *defined_only = true;
    // In this form *index is left unset and the range stays empty, so a caller must look at
    // defined_only before it uses the index.
    if (!point_statement(m)) return false;
    // The point statement consumed its line end; the chain goes on below.
    cursor_ = buf_.size();
    return true;
  }
  if (is_operator('>')) {
    const int last = get_integer();
    if (!last) return false;
    // «P 3 > 5» gives the indices of points 3, 4 and 5, and *index is that of 5. A number in
    // between with no point fails the item, and a range written backwards, such as «P 5 > 3», is
    // empty and fails too.
    for (long k = m; k <= last; ++k) {
      const int i = point_index(static_cast<int>(k));
      if (i < 0) return false;
      range->push_back(i);
    }
    *index = range->empty() ? -1 : range->back();
    return !range->empty();
  }
  unget_token();
  *index = point_index(m);
  if (*index < 0) return false;
  range->push_back(*index);
  return true;
}

bool MilReader::contour_statement(int number) {
  // Gathered apart and stored after the chain succeeds, so a failed statement adds no contour.
  // Until then find_contour still finds an earlier contour of the same number, so K1 can be joined
  // from K1.
  std::vector<MilElement> elements;
  int c = item_token();
  if (is_operator('=')) c = item_token();
  if (c == kTokNone || token_.empty()) return false;
  bool ok = false;
  switch (token_[0]) {
    case 'e': ok = point_chain(&elements); break;
    case 'k': ok = concatenation(&elements); break;
    case 'p':
      // The P is given back because element_chain reads it again as its first point item.
      unget_token();
      ok = element_chain(&elements);
      break;
    case 'r': {
      double size;
      if (!evaluate(&size)) return false;
      // Kept in the reader, where corner_item takes it for a corner that writes no size of its
      // own.
      corner_size_ = size;
      ok = element_chain(&elements);
      break;
    }
    default: return false;
  }
  if (!ok) return false;
  grow(contours_);
  contours_.push_back({number, std::move(elements)});
  return true;
}

// ---- Point chain ----

bool MilReader::point_chain(std::vector<MilElement>* out) {
  int prev = -1;
  // Joins the last point to this one by a line, or by the arc given, and moves on to it. prev and
  // index are places in the point table, while a new line or circle is known by the number
  // add_line or add_circle returns.
  auto chain_to = [&](int index, const Cr* arc, int dir) {
    if (prev >= 0) {
      if (arc) {
        if (!append(out, {kMilArc, add_circle(*arc), prev, index, dir})) return false;
      } else {
        // Two coincident points make no element, rather than a line of no length.
        const Ln l = LineThrough(point_at(prev), point_at(index), nullptr);
        if (l.valid && !append(out, {kMilLine, add_line(l), prev, index, 0})) return false;
      }
    }
    prev = index;
    return true;
  };
  auto coordinate = [&](char letter, double* v) {
    return chain_token() != kTokFileEnd && token_.size() == 1 && token_[0] == letter && evaluate(v);
  };
  for (;;) {
    const int c = chain_token();
    if (c == kTokFileEnd) return true;
    if (c == kTokNone) return false;
    if (c == kTokOperator || c == kTokNumber || token_.empty()) continue;
    switch (token_[0]) {
      case 'p': {
        int index;
        bool defined_only;
        std::vector<int> range;
        if (!chain_point_item(&index, &defined_only, &range)) return false;
        for (int i : range)
          if (!chain_to(i, nullptr, 0)) return false;
        break;
      }
      case 'g': {
        const int m = get_integer();
        const MilGroup* g = nullptr;
        for (auto it = groups_.rbegin(); it != groups_.rend() && !g; ++it)
          if (it->number == m) g = &*it;
        if (!g) return false;
        for (int i : g->points)
          if (!chain_to(i, nullptr, 0)) return false;
        break;
      }
      case 'x': {
        double x, y;
        if (!evaluate(&x) || !coordinate('y', &y)) return false;
        if (!chain_to(add_point(x, y), nullptr, 0)) return false;
        break;
      }
      case 'a':
      case 't': {
        // Read off before the coordinates are, because those calls replace token_. A is
        // counter-clockwise (+1) and T clockwise (-1).
        const int dir = token_[0] == 'a' ? 1 : -1;
        double x, y, cx, cy;
        if (!coordinate('x', &x) || !coordinate('y', &y) || !coordinate('x', &cx) || !coordinate('y', &cy))
          return false;
        // The first pair is the arc's end and the second its centre; the start is the point
        // before. «A X10 Y0 X0 Y0» gives a radius of hypot(10, 0) = 10.
        const Cr arc{cx, cy, std::hypot(x - cx, y - cy), true};
        if (!chain_to(add_point(x, y), &arc, dir)) return false;
        break;
      }
      case 'e':
        return chain_token() != kTokFileEnd && token_ == "k";
      default: break;
    }
  }
}

// ---- Concatenation ----

bool MilReader::concatenation(std::vector<MilElement>* out) {
  auto copy_of = [&](int number) {
    const MilContour* k = find_contour(number);
    if (!k) return false;
    const std::vector<MilElement> elements = k->elements;  // the contour may be out itself
    for (const MilElement& e : elements)
      if (!append(out, e)) return false;
    return true;
  };
  bool have_k = true;  // the form letter was the first K
  for (;;) {
    if (have_k) {
      have_k = false;
      const int m = get_integer();
      if (!m || !copy_of(m)) return false;
      get_token(0);
      if (is_operator('>')) {
        const int last = get_integer();
        for (long k = static_cast<long>(m) + 1; k <= last; ++k)
          if (!copy_of(static_cast<int>(k))) return false;
      } else {
        unget_token();
      }
      continue;
    }
    // item_token, not chain_token: a joined contour ends with its line and needs no E K.
    const int c = item_token();
    if (c == kTokEnd) return true;
    if (c == kTokNone) return false;
    if (token_ == "k") have_k = true;
    if (token_ == "e") {
      if (item_token() == kTokEnd) return true;
      if (token_ != "k") return false;
      skip_line();
      return true;
    }
  }
}

// ---- Element chain ----

Pt MilReader::junction(const MilElement& a, const MilElement& b, int choice) {
  if (a.kind == kMilLine && b.kind == kMilLine) return IntersectLines(line_of(a.number), line_of(b.number));
  // The line is passed first whichever element it is, so the choice counts along the line's own
  // direction. For two circles the order does matter, as the choice is left or right of the way
  // from a's centre to b's.
  if (a.kind == kMilLine) return CrossLineCircle(line_of(a.number), circle_of(b.number), choice, nullptr);
  if (b.kind == kMilLine) return CrossLineCircle(line_of(b.number), circle_of(a.number), choice, nullptr);
  return IntersectCircles(circle_of(a.number), circle_of(b.number), choice);
}

// An arc that ends where it started is the whole circle, as two halves.
bool MilReader::close_element(ChainState& s, int end_index, std::vector<MilElement>* out) {
  MilElement e = s.cur;
  s.has_current = false;
  const Pt a = point_at(e.start), b = point_at(end_index);
  // Equal ends would give contour_to_detail a sweep of zero, so the circle is split at the point
  // opposite the start. With centre (0, 0) and start (10, 0) that is (-10, 0), and two halves of
  // the same direction go there and back.
  if (e.kind == kMilArc && a.valid && b.valid && std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol) {
    const Cr c = circle_of(e.number);
    if (!c.valid) return false;
    const int opposite = add_point(2 * c.cx - a.x, 2 * c.cy - a.y);
    e.end = opposite;
    if (!append(out, e)) return false;
    e.start = opposite;
  }
  e.end = end_index;
  return append(out, e);
}

// Puts a chamfer or a rounding between the open line and l2: the open line is closed at the
// corner's first point, the new line or arc goes to its second, and l2 is left open from there.
// The order of these calls is the contour's order of travel.
bool MilReader::corner(ChainState& s, bool rounded, double size, const Ln& l2, int l2_number, int d2,
                       std::vector<MilElement>* out) {
  if (!s.has_current || s.cur.kind != kMilLine) return false;
  const Ln l1 = line_of(s.cur.number);
  const int d1 = s.cur.dir;
  const Pt k = IntersectLines(l1, l2);
  if (!k.valid) return false;
  // Points before and after the corner in the running direction, each on its own line.
  auto on_line = [&](const Ln& l, double x, double y) -> Pt {
    if (std::fabs(l.ny) > kTol) return {x, (l.c - l.nx * x) / l.ny, true};
    return {k.x, y, true};
  };
  const double t1 = LineAngle(l1), t2 = LineAngle(l2);
  const Pt q1 = on_line(l1, k.x - d1 * std::cos(t1), k.y - d1 * std::sin(t1));
  const Pt q2 = on_line(l2, k.x + d2 * std::cos(t2), k.y + d2 * std::sin(t2));
  // The side of each line on which the other leg lies, as the sign of its equation. q1 is a unit
  // step before the corner and q2 a unit step after it: for l1 along the x axis and l2 going up
  // from (10, 0) they are (9, 0) and (10, 1), and both signs are +1.
  const int s1 = l1.nx * q2.x + l1.ny * q2.y - l1.c > 0 ? 1 : -1;
  const int s2 = l2.nx * q1.x + l2.ny * q1.y - l2.c > 0 ? 1 : -1;
  int start_next = -1;
  if (!rounded) {
    // Each line is cut by the other's parallel at the distance size. In the example above, size 2
    // makes the chamfer run from (8, 0) to (10, 2).
    const Pt a = IntersectLines(l1, LineOffset(l2, size, s2));
    const Pt b = IntersectLines(l2, LineOffset(l1, size, s1));
    const Ln ab = LineThrough(a, b, nullptr);
    if (!a.valid || !b.valid || !ab.valid) return false;
    const int ia = add_point(a.x, a.y), ib = add_point(b.x, b.y);
    if (!close_element(s, ia, out) || !append(out, {kMilLine, add_line(ab), ia, ib, 1})) return false;
    start_next = ib;
  } else {
    // CircleTouchingLines counts its sides the opposite way to LineOffset, hence the minus signs.
    // In the same example a radius of 2 puts the centre at (8, 2).
    const Cr c = CircleTouchingLines(l1, l2, size, -s1, -s2, nullptr);
    if (!c.valid || size <= 0) return false;
    const int cn = add_circle(c);
    const Pt a = CrossLineCircle(l1, c, 1, nullptr), b = CrossLineCircle(l2, c, 1, nullptr);
    if (!a.valid || !b.valid) return false;
    const double dk = std::hypot(k.x - c.cx, k.y - c.cy);
    if (dk <= kTol) return false;
    const Pt m{c.cx + c.r * (k.x - c.cx) / dk, c.cy + c.r * (k.y - c.cy) / dk, true};
    auto ccw = [&](const Pt& p) {
      double v = std::atan2(p.y - c.cy, p.x - c.cx) - std::atan2(a.y - c.cy, a.x - c.cx);
      while (v < 0) v += 2 * M_PI;
      return v;
    };
    // m is the circle's point nearest the corner, and the rounding has to pass through it. In the
    // example m lies 45 degrees counter-clockwise from a, and b lies 90, so m comes first and dir
    // is +1.
    const int dir = ccw(m) < ccw(b) ? 1 : -1;
    const int ia = add_point(a.x, a.y), ib = add_point(b.x, b.y);
    if (!close_element(s, ia, out) || !append(out, {kMilArc, cn, ia, ib, dir})) return false;
    start_next = ib;
  }
  s.cur = {kMilLine, l2_number, start_next, -1, d2};
  s.has_current = true;
  return true;
}

bool MilReader::element_chain(std::vector<MilElement>* out) {
  ChainState s;
  // «[F|L|N|R] A|T S|C m» with the side letter already read.
  auto element_item = [&](int choice) {
    const bool against = token_ == "a";
    if (chain_token() == kTokFileEnd || (token_ != "s" && token_ != "c")) return false;
    const bool line = token_ == "s";
    const int m = get_integer();
    if (!m) return false;
    // A and T turn over between the kinds: on a line A is -1, against its direction, while on an
    // arc A is +1, counter-clockwise.
    const MilElement e{line ? kMilLine : kMilArc, m, -1, -1, line ? (against ? -1 : 1) : (against ? 1 : -1)};
    if (!s.has_current) {
      if (s.pending < 0) return false;
      s.cur = e, s.cur.start = s.pending, s.has_current = true;
      return true;
    }
    const Pt j = junction(s.cur, e, choice);
    if (!j.valid) return false;
    const int at = add_point(j.x, j.y);
    if (!close_element(s, at, out)) return false;
    s.cur = e, s.cur.start = at, s.has_current = true;
    return true;
  };
  auto corner_item = [&]() {
    if (chain_token() == kTokFileEnd || (token_ != "h" && token_ != "f")) return false;
    const bool rounded = token_ == "f";
    double size = corner_size_;
    get_token(0);
    const bool written = cls_ == kTokNumber;
    unget_token();
    if (written && !evaluate(&size)) return false;
    if (chain_token() == kTokFileEnd) return false;
    // A side letter is accepted but not used, because corner finds the side from the two lines.
    if (token_ == "f" || token_ == "l" || token_ == "n" || token_ == "r") chain_token();
    if (token_ != "a" && token_ != "t") return false;
    const int d2 = token_ == "a" ? -1 : 1;
    if (chain_token() == kTokFileEnd || token_ != "s") return false;
    const int m = get_integer();
    const Ln l2 = line_of(m);
    if (!m || !l2.valid) return false;
    return corner(s, rounded, size, l2, m, d2, out);
  };
  for (;;) {
    const int c = chain_token();
    if (c == kTokFileEnd) return !s.has_current;
    if (c == kTokNone || token_.empty()) return false;
    const char ch = token_[0];
    bool ok = false;
    if (ch == 'p' && c != kTokFunction) {
      int index;
      bool defined_only;
      std::vector<int> range;
      ok = chain_point_item(&index, &defined_only, &range) && range.size() <= 1;
      if (ok && !defined_only) {
        // A point ends an open element and is also kept as the start for the next. «P1 T S1 P2 EK»
        // opens S1 from point 1 and closes it at point 2.
        if (s.has_current) ok = close_element(s, index, out);
        s.pending = index;
      }
    } else if (ch == 'f' || ch == 'l' || ch == 'n' || ch == 'r') {
      const int choice = (ch == 'f' || ch == 'l') ? 1 : -1;
      ok = chain_token() != kTokFileEnd && (token_ == "a" || token_ == "t") && element_item(choice);
    } else if (ch == 'a' || ch == 't') {
      // No choice was written. Two lines do not need one, and with 0 the circle routines return
      // the point midway between the crossings, which is the touching point where the elements
      // touch.
      ok = element_item(0);
    } else if (ch == 'c') {
      ok = corner_item();
    } else if (ch == 'e') {
      // An element still open at the end has no end point to be drawn to.
      return chain_token() != kTokFileEnd && token_ == "k" && !s.has_current;
    }
    if (!ok) return false;
  }
}

// ---- Groups ----

bool MilReader::group_statement(int number) {
  MilGroup g{number, {}};
  for (;;) {
    const int c = chain_token();
    if (c == kTokFileEnd) break;
    if (c == kTokNone) return false;
    if (token_ == "e") {
      if (chain_token() == kTokFileEnd || token_ != "g") return false;
      break;
    }
    if (token_ != "p") continue;
    int index;
    bool defined_only;
    std::vector<int> range;
    if (!chain_point_item(&index, &defined_only, &range)) return false;
    if (g.points.size() + range.size() > kMaxContourElements) return fail(kErrUnqualified);
    g.points.insert(g.points.end(), range.begin(), range.end());
  }
  grow(groups_);
  groups_.push_back(std::move(g));
  return true;
}

// ---- Into the detail ----

void MilReader::contour_to_detail(const std::vector<MilElement>& elements) {
  Contour2D* contour = nullptr;
  for (const MilElement& e : elements) {
    const Pt a = point_at(e.start), b = point_at(e.end);
    // A missing point or circle ends the drawing here; the elements before it stay in the contour.
    if (!a.valid || !b.valid) break;
    Element2D* made = nullptr;
    if (e.kind == kMilLine) {
      made = create_line(a.x, a.y, b.x, b.y);
    } else {
      const Cr c = circle_of(e.number);
      if (!c.valid) break;
      const double as = std::atan2(a.y - c.cy, a.x - c.cx);
      double ae = std::atan2(b.y - c.cy, b.x - c.cx);
      // The end angle is moved by a turn where needed, so that it lies beyond the start in the
      // running direction and the mean am falls on the arc. From 90 to 0 degrees with dir +1 the
      // end becomes 360 and the middle 225.
      if (e.dir >= 0 && ae < as) ae += kFullTurn;
      if (e.dir < 0 && ae > as) ae -= kFullTurn;
      const double am = (as + ae) / 2, r = std::fabs(c.r);
      made = create_arc(a.x, a.y, c.cx + r * std::cos(am), c.cy + r * std::sin(am), b.x, b.y, c.cx, c.cy, r);
    }
    if (!made) continue;
    // The contour is made with its first element, so that a statement
    // whose elements all fall away leaves no empty contour behind.
    if (!contour) contour = new_contour();
    if (contour) add_contour_element(contour, made);
  }
}

}  // namespace zor2d::mil
