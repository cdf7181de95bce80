// The commands of a MIL file: contours moved, turned, mirrored, scaled,
// copied or offset in the reader's tables, and circle and rectangle
// contours made from a few numbers. Only a later K statement draws them.
#include <cmath>
#include <cstring>
#include <string>

#include "mil_reader.h"

namespace zor2d::mil {
namespace {

// Codes start at 1 so that the 0 from command_code can stand for an unknown word.
enum Command : int { kTra = 1, kCop, kRot, kMir, kSca, kRem, kWin, kPar, kEnd, kCir, kRec };

// Words are matched exactly, case included, so a token in capitals would count as unknown. A short
// and a long spelling, such as "sca" and "scale", lead to the same code.
int command_code(const std::string& w) {
  struct Word {
    const char* word;
    int code;
  };
  static constexpr Word kWords[] = {{"tra", kTra}, {"cop", kCop},   {"copy", kCop},   {"rot", kRot},
                                    {"mir", kMir}, {"mirror", kMir}, {"sca", kSca},   {"scale", kSca},
                                    {"rem", kRem}, {"win", kWin},   {"par", kPar},    {"end", kEnd},
                                    {"cir", kCir}, {"rec", kRec}};
  for (const Word& k : kWords)
    if (w == k.word) return k.code;
  return 0;
}

// The six numbers are two rows of an affine map: m[0], m[1], m[2] give x and m[3], m[4], m[5] give
// y. The valid flag passes through unchanged, so callers map first and test afterwards.
Pt apply(const double m[6], const Pt& p) { return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5], p.valid}; }

}  // namespace

// The line break itself stays in the buffer; the cursor stops on it or at the end of the buffer.
void MilReader::skip_line() {
  while (cursor_ < buf_.size() && buf_[cursor_] != '\r' && buf_[cursor_] != '\n') ++cursor_;
}

bool MilReader::get_command() {
  const int code = command_code(token_);
  bool ok = true;
  switch (code) {
    case kTra: case kRot: case kMir: case kSca: ok = transform_command(code); break;
    case kCop: ok = copy_command(); break;
    case kCir: ok = circle_command(); break;
    case kRec: ok = rectangle_command(); break;
    // END leaves at once, without an error and without skipping the rest of its line.
    case kEnd: return false;
    default: break;  // remarks, settings of other systems and unknown words
  }
  // Runs after success and failure alike, so whatever a command left unread on its line is
  // dropped.
  skip_line();
  return ok ? true : fail(kErrUnqualified);
}

// «K n» items, and «K n > m» which ends the command.
bool MilReader::contour_items(std::vector<int>* numbers) {
  for (;;) {
    const int c = item_token();
    if (c == kTokEnd) return true;
    if (token_ != "k") return false;
    // A result of 0 counts as no number, so contour 0 cannot be listed.
    const int n = get_integer();
    if (!n) return false;
    // Reads one token ahead to look for '>'. Any other token is put back below and becomes the
    // next turn's item.
    get_token(0);
    if (is_operator('>')) {
      const int m = get_integer();
      // Checked as listed: a range to a far number ends at its first gap.
      for (long k = n; k <= m; ++k) {
        if (!contour_of(static_cast<int>(k))) return false;
        numbers->push_back(static_cast<int>(k));
      }
      // «K 2 > 4» lists 2, 3 and 4. A range that runs backwards, such as «K 5 > 3», adds nothing
      // and still succeeds; only an end number of 0 is refused.
      return m != 0;
    }
    unget_token();
    numbers->push_back(n);
  }
}

// Works in three steps: collect the items and note their sequence in `order`, match `order`
// against the forms the command accepts and build the map from them, then read the contours and
// apply the map to each.
bool MilReader::transform_command(int code) {
  // The items before the contours: V a point of X and Y, P a point by
  // number, X or Y alone, B an angle, N a bare number, S a line.
  std::string order;
  Pt pts[2];
  int npts = 0;
  double value = 0, angle = 0, number = 0;
  int line = 0;
  for (;;) {
    const int c = item_token();
    // The token goes back because contour_items must read the K, or the end of the line, itself.
    if (c == kTokEnd || token_ == "k") {
      unget_token();
      break;
    }
    if (c == kTokNone) return false;
    if (starts_expression()) {
      unget_token();
      // A second number or angle overwrites the first, but `order` then holds the letter twice and
      // matches no form, so the command is refused.
      if (!evaluate(&number)) return false;
      order += 'N';
      continue;
    }
    const char ch = token_[0];
    if (ch == 'x') {
      if (!evaluate(&value)) return false;
      item_token();
      // X directly followed by Y makes one point: «X 10 Y 5» gives V with (10, 5). The pair is
      // recognised in this order only; «Y 5 X 10» is noted as a separate Y and X.
      if (token_ != "y") {
        unget_token();
        order += 'X';
        continue;
      }
      double y;
      if (!evaluate(&y) || npts >= 2) return false;
      pts[npts++] = {value, y, true}, order += 'V';
    } else if (ch == 'y') {
      if (!evaluate(&value)) return false;
      order += 'Y';
    } else if (ch == 'p') {
      const MilPoint* p = find_point(get_integer());
      if (!p || npts >= 2) return false;
      pts[npts++] = p->p, order += 'P';
    } else if (ch == 'b') {
      if (!evaluate(&angle)) return false;
      order += 'B';
    } else if (ch == 's') {
      if (!(line = get_integer())) return false;
      order += 'S';
    } else {
      return false;
    }
  }
  // The point has to come before the other item: "VB" and "PB" fit a rotation, "BV" does not.
  auto one_point = [&](const std::string& rest) { return order == "V" + rest || order == "P" + rest; };
  double m[6] = {1, 0, 0, 0, 1, 0};
  double scale = 1;
  if (code == kTra) {
    // A single point by number names no vector.
    if (order == "V") {
      m[2] = pts[0].x, m[5] = pts[0].y;
    } else if (npts == 2 && order.size() == 2) {
      // Two points in either notation give the vector from the first to the second: (1, 2) and (4,
      // 6) shift by (3, 4).
      m[2] = pts[1].x - pts[0].x, m[5] = pts[1].y - pts[0].y;
    } else {
      return false;
    }
  } else if (code == kRot) {
    if (!one_point("B")) return false;
    const double a = angle * kDegToRad, cs = std::cos(a), sn = std::sin(a);
    const Pt& o = pts[0];
    // The constant terms are chosen so that the centre o maps to itself. Turning 90 degrees about
    // (1, 0) gives m[2] = 1 and m[5] = -1, which takes (2, 0) to (1, 1).
    m[0] = cs, m[1] = -sn, m[2] = o.x - o.x * cs + o.y * sn;
    m[3] = sn, m[4] = cs, m[5] = o.y - o.x * sn - o.y * cs;
  } else if (code == kMir) {
    // The mirror axis is held as nx * x + ny * y = c, whichever item it came from.
    double nx, ny, c;
    if (order == "X") {
      nx = 1, ny = 0, c = value;
    } else if (order == "Y") {
      nx = 0, ny = 1, c = value;
    } else if (order == "S") {
      const Ln l = line_of(line);
      // The reflection below is right only for a normal of unit length, and a stored line need not
      // have one, so all three coefficients are divided by its length.
      const double len = std::hypot(l.nx, l.ny);
      if (!l.valid || len <= kTol) return false;
      nx = l.nx / len, ny = l.ny / len, c = l.c / len;
    } else {
      return false;
    }
    // Moves a point by twice its distance from the axis, along the normal. For X 5 this gives m[0]
    // = -1 and m[2] = 10, so x = 3 goes to 7 and y is kept.
    m[0] = 1 - 2 * nx * nx, m[1] = -2 * nx * ny, m[2] = 2 * nx * c;
    m[3] = -2 * nx * ny, m[4] = 1 - 2 * ny * ny, m[5] = 2 * ny * c;
  } else {
    if (!one_point("N")) return false;
    scale = number;
    const Pt& o = pts[0];
    // The centre stays fixed: factor 2 about (1, 1) gives m[2] = -1, so (3, 1) goes to (5, 1).
    m[0] = scale, m[2] = o.x - scale * o.x, m[4] = scale, m[5] = o.y - scale * o.y;
  }
  std::vector<int> numbers;
  // The whole list is read before the first contour changes, so a bad item leaves them as they
  // were. A contour listed twice gets the map twice.
  if (!contour_items(&numbers)) return false;
  for (int n : numbers) {
    MilContour* k = contour_of(n);
    if (!k || !transform_contour(k, code, m, scale)) return false;
  }
  return true;
}

// Edits the contour's elements in place but adds new points, lines and circles instead of altering
// the old entries, because copies made by COP share those numbers. After a failure the elements
// already handled keep their new numbers.
bool MilReader::transform_contour(MilContour* k, int code, const double m[6], double scale) {
  for (MilElement& e : k->elements) {
    const Pt a = apply(m, point_at(e.start)), b = apply(m, point_at(e.end));
    if (!a.valid || !b.valid) return false;
    if (e.kind == kMilLine) {
      if (!line_of(e.number).valid) return false;
      // The line is rebuilt from the mapped ends, in the sense that agrees with `dir`. That is why
      // a mirrored line keeps its `dir` while an arc has to change it.
      const Ln l = e.dir == 1 || e.dir == 0 ? LineThrough(a, b, nullptr) : LineThrough(b, a, nullptr);
      if (l.valid) e.number = add_line(l);
    } else {
      const Cr c = circle_of(e.number);
      if (!c.valid) return false;
      const Pt centre = apply(m, {c.cx, c.cy, true});
      // Only scaling alters the radius. A negative factor equals a positive one plus a half turn,
      // so the radius takes the absolute value and the arc keeps its running direction.
      e.number = add_circle({centre.x, centre.y, code == kSca ? c.r * std::fabs(scale) : c.r, true});
      // A mirror image runs the other way round.
      if (code == kMir) e.dir = -e.dir;
    }
    e.start = add_point(a.x, a.y);
    e.end = add_point(b.x, b.y);
  }
  return true;
}

// ---- COP ----

bool MilReader::copy_command() {
  int c = item_token();
  if (token_ == "a") c = item_token();
  if (c == kTokEnd || token_ != "k") return false;
  const int from = get_integer();
  if (item_token() == kTokEnd || token_ != "k") return false;
  const int to = get_integer();
  if (!from || !to) return false;
  const MilContour* src = find_contour(from);
  if (!src) return false;
  // The total runs over all copy commands and is checked before anything is built, which bounds
  // how much a file can make the tables grow.
  elements_made_ += src->elements.size();
  if (elements_made_ > kMaxElementsMade) return false;
  MilContour made{to, {}};
  c = item_token();
  // L or R with a distance asks for an offset copy, L being side 1 and R side -1. Without them the
  // copy lists the same point, line and circle numbers as its source.
  if (c != kTokEnd && (token_ == "l" || token_ == "r")) {
    const int side = token_ == "l" ? 1 : -1;
    double d;
    if (!evaluate(&d) || !offset_contour(*src, side, d, &made)) return false;
  } else {
    made.elements = src->elements;
  }
  // Everything needed from `src` has been read by now. Keep it so: a container that grows may move
  // its elements and leave the pointer dangling.
  grow(contours_);
  contours_.push_back(std::move(made));
  return true;
}

namespace {

// The running direction of an element; a line made from points runs
// from its start to its end, the way its line was made.
int running_dir(const MilElement& e) { return e.dir != 0 || e.kind != kMilLine ? e.dir : 1; }

}  // namespace

// First shifts every line and circle, then finds the new junctions between neighbours. `s` and `n`
// keep the same length and sequence, so index i names the same element before and after the shift.
bool MilReader::offset_contour(const MilContour& src, int side, double d, MilContour* out) {
  const std::vector<MilElement>& s = src.elements;
  std::vector<MilElement>& n = out->elements;
  n = s;
  for (MilElement& e : n) {
    const int dir = running_dir(e);
    if (e.kind == kMilLine) {
      const Ln l = line_of(e.number);
      if (!l.valid) return false;
      // The term c scales with the normal, hence the factor hypot. Normal (0, 2) with c = 0, dir
      // 1, side 1 and d = 2 gives c = 4, which is y = 2.
      e.number = add_line({l.nx, l.ny, l.c + dir * side * d * std::hypot(l.nx, l.ny), true});
    } else {
      const Cr c = circle_of(e.number);
      if (!c.valid) return false;
      // With dir 1 the left side is the inside: radius 10 and d = 3 give 7 for L and 13 for R.
      // With dir -1 it is the other way round.
      e.number = add_circle({c.cx, c.cy, c.r - dir * side * d, true});
    }
  }
  auto project = [&](const Pt& p, const MilElement& e) -> Pt {
    if (e.kind == kMilLine) return ProjectOnLine(p, line_of(e.number));
    const Cr c = circle_of(e.number);
    const double l = std::hypot(p.x - c.cx, p.y - c.cy);
    // A point at the centre has no direction to project along, so the result is an invalid point.
    if (!p.valid || l <= kTol) return {};
    return {c.cx + c.r * (p.x - c.cx) / l, c.cy + c.r * (p.y - c.cy) / l, true};
  };
  // Multiplying by the running direction makes two notations of one line equal: normal (0, 1), c =
  // 2, dir 1 matches normal (0, -1), c = -2, dir -1.
  auto same_entity = [&](const MilElement& a, const MilElement& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == kMilLine) {
      const Ln p = line_of(a.number), q = line_of(b.number);
      const int da = running_dir(a), db = running_dir(b);
      return std::fabs(p.nx * da - q.nx * db) <= kTol && std::fabs(p.ny * da - q.ny * db) <= kTol &&
             std::fabs(p.c * da - q.c * db) <= kTol;
    }
    const Cr p = circle_of(a.number), q = circle_of(b.number);
    return std::fabs(p.cx - q.cx) <= kTol && std::fabs(p.cy - q.cy) <= kTol && std::fabs(p.r - q.r) <= kTol;
  };
  // The new junction of elements i and j keeps the branch the source took.
  auto join = [&](size_t i, size_t j) {
    const Pt at = point_at(s[i].end);
    Pt p;
    // Two pieces of the same line or circle have no single crossing, so the old junction is
    // projected onto the shifted element instead.
    if (same_entity(s[i], s[j])) {
      p = project(at, n[i]);
    } else {
      // Tries branch 1 on the source elements. If it lands on the real junction, the shifted pair
      // uses branch 1 too, otherwise -1.
      const Pt plus = junction(s[i], s[j], 1);
      const bool same = plus.valid && std::fabs(plus.x - at.x) <= kTol && std::fabs(plus.y - at.y) <= kTol;
      p = junction(n[i], n[j], same ? 1 : -1);
    }
    if (!p.valid) return false;
    // Both neighbours get the same point number, which keeps the contour connected.
    n[i].end = n[j].start = add_point(p.x, p.y);
    return true;
  };
  // The front() and back() calls below need at least one element.
  if (n.empty()) return true;
  for (size_t i = 0; i + 1 < n.size(); ++i)
    if (!join(i, i + 1)) return false;
  const Pt first = point_at(s.front().start), last = point_at(s.back().end);
  // Closure is judged by coordinates, since one place can be stored under two point numbers.
  if (first.valid && last.valid && std::fabs(first.x - last.x) <= kTol && std::fabs(first.y - last.y) <= kTol) {
    // A single closed element (a whole circle) has its junction on itself.
    if (n.size() == 1) {
      const Pt p = project(first, n[0]);
      if (!p.valid) return false;
      n[0].start = n[0].end = add_point(p.x, p.y);
      return true;
    }
    return join(n.size() - 1, 0);
  }
  // The free ends of an open contour have no neighbour to meet, so each is projected onto its own
  // shifted element.
  const Pt e = project(last, n.back()), b = project(first, n.front());
  if (!e.valid || !b.valid) return false;
  n.back().end = add_point(e.x, e.y);
  n.front().start = add_point(b.x, b.y);
  return true;
}

// ---- CIR and REC ----

bool MilReader::circle_command() {
  bool any = false;
  for (;;) {
    int c = item_token();
    // A line without a single complete circle is a failure.
    if (c == kTokEnd) return any;
    int dir = 1;
    if (token_ == "a") dir = -1, c = item_token();
    if (c == kTokEnd || token_ != "k") return false;
    const int n = get_integer();
    double x, y, d;
    auto item = [&](const char* letter, double* v) { return item_token() != kTokEnd && token_ == letter && evaluate(v); };
    // The items are read strictly in the sequence X, Y, D, and the first one missing ends the
    // chain. D is the diameter and must be positive.
    if (!n || !item("x", &x) || !item("y", &y) || !item("d", &d) || d <= 0) return false;
    // The circle is made of two half arcs so that each has distinct ends: X 0, Y 0, D 10 gives (5,
    // 0) and (-5, 0) on one shared circle of radius 5.
    const int p1 = add_point(x + d / 2, y), p2 = add_point(x - d / 2, y);
    const int cn = add_circle({x, y, d / 2, true});
    MilContour k{n, {{kMilArc, cn, p1, p2, dir}, {kMilArc, cn, p2, p1, dir}}};
    // A later complete set on the line takes the place of an earlier one.
    if (any) contours_.pop_back();
    grow(contours_);
    contours_.push_back(std::move(k));
    any = true;
  }
}

bool MilReader::rectangle_command() {
  auto item = [&](const char* letter, double* v) { return item_token() != kTokEnd && token_ == letter && evaluate(v); };
  int c = item_token();
  bool clockwise = false;
  if (token_ == "a") clockwise = true, c = item_token();
  if (c == kTokEnd || token_ != "k") return false;
  const int n = get_integer();
  if (!n) return false;
  // The centre stays at the origin when neither X and Y nor P is given.
  double x = 0, y = 0, l, h, b, v;
  // One token is always read ahead: each optional part tests it and, if it takes it, reads the
  // next, so that L finds its letter waiting. When both X Y and P are present, P decides the
  // centre.
  item_token();
  if (token_ == "x") {
    if (!evaluate(&x) || !item("y", &y)) return false;
    item_token();
  }
  if (token_ == "p") {
    const MilPoint* p = find_point(get_integer());
    if (!p) return false;
    x = p->p.x, y = p->p.y;
    item_token();
  }
  if (token_ != "l" || !evaluate(&l) || !item("h", &h) || !item("b", &b)) return false;
  if (item_token() == kTokEnd || token_ != "c" || item_token() == kTokEnd || (token_ != "h" && token_ != "f") ||
      !evaluate(&v))
    return false;
  // L and H are full sizes about the centre: L 10 and H 4 at the origin give corners at x = ±5 and
  // y = ±2.
  Pt corners[4] = {{x - l / 2, y - h / 2, true}, {x + l / 2, y - h / 2, true}, {x + l / 2, y + h / 2, true},
                   {x - l / 2, y + h / 2, true}};
  // With A the rectangle runs clockwise, as the A circle does.
  if (clockwise) std::swap(corners[1], corners[3]);
  int idx[4];
  for (int i = 0; i < 4; ++i) idx[i] = add_point(corners[i].x, corners[i].y);
  MilContour k{n, {}};
  for (int i = 0; i < 4; ++i) {
    // Each line is made from its start corner to its end corner, which is what dir 1 states. The
    // index modulo 4 leads the last side back to the first point.
    const Ln side = LineThrough(corners[i], corners[(i + 1) % 4], nullptr);
    if (!side.valid) return false;
    k.elements.push_back({kMilLine, add_line(side), idx[i], idx[(i + 1) % 4], 1});
  }
  grow(contours_);
  contours_.push_back(std::move(k));
  return true;
}

}  // namespace zor2d::mil
