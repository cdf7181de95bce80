/*
 * Turns the records of a toolpath file into a list of moves and compares such lists. ToolpathMoves
 * reads the file in order and hands each point to a Walk, which keeps the tool's position and
 * whatever middle point or arc record still waits for its end point. That waiting state is why
 * records cannot be skipped or reordered on the way. The comparisons work on finished lists and
 * answer with text: empty for agreement, otherwise a description of the first difference.
 */
#include "nc_check.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace agentest {
namespace {

bool same_point(const Move& a, double x, double y, double z) {
  return std::fabs(a.x - x) < 1e-9 && std::fabs(a.y - y) < 1e-9 && std::fabs(a.z - z) < 1e-9;
}

// Appends a move unless it goes nowhere.
void add(std::vector<Move>* moves, const Move& m, const Move& from) {
  // An arc that ends where it starts is a full circle, so only straight moves count as going
  // nowhere.
  if (!m.arc && same_point(from, m.x, m.y, m.z)) return;
  moves->push_back(m);
}

// Replaces a coded height by the level it stands for. With work = -5, a z of 0 or below gives -5,
// 2 gives -4, 500 gives begin and 1000 gives safe, while 1500 stays 1500. The bounds must stay in
// rising order, since each test relies on the earlier ones having taken the smaller values.
double coded(double z, const Technology& t) {
  if (z <= 1.1920928955078125e-07) return t.work;
  if (z <= 2.0) return t.work + 1.0;
  if (z <= 501.0) return t.begin;
  if (z <= 1001.0) return t.safe;
  return z;
}

// A toolpath file's lines.
class Lines {
 public:
  explicit Lines(const std::string& path) : in_(path, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(in_); }
  bool next(std::string* line) {
    if (!std::getline(in_, *line)) return false;
    // The stream is binary, so a CR LF line ending leaves its CR here.
    if (!line->empty() && line->back() == '\r') line->pop_back();
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::ifstream in_;
  int number_ = 0;
};

// The walk over the records of one toolpath.
struct Walk {
  const Technology& t;
  std::vector<Move>* moves;
  Move at;  // where the tool stands
  // Set while a middle point (mid) or an arc record (arc) waits for an end point. The end point
  // that uses one clears its flag, and arc is looked at first.
  bool mid = false, arc = false;
  double mx = 0, my = 0, mz = 0;
  double ar = 0, acx = 0, acy = 0;
  int sense = 0;

  // The -1 marks rapid traverse; the rest of the code tests only its sign. An unknown index is
  // reported through why, not through the returned 0.
  double feed_of(int index, std::string* why) const {
    switch (index) {
      case 0: return t.plunge;
      case 1: return t.feed;
      case 2: return -1;
      default: *why = "feed index " + std::to_string(index); return 0;
    }
  }

  void arc_to(double x, double y, double z, double cx, double cy, bool cw, double feed) {
    Move m;
    m.arc = true;
    m.x = x, m.y = y, m.z = z;
    m.cu = cx, m.cv = cy;
    m.clockwise = cw;
    m.feed = feed;
    // Passing at.z leaves height out of the test, so a full turn that also changes height is split
    // too. From (10, 0) around the centre (0, 0), the first half ends at (-10, 0), midway between
    // the two heights.
    if (same_point(at, x, y, at.z)) {
      // A full circle: the half to the opposite point first.
      Move half = m;
      half.x = 2 * cx - at.x, half.y = 2 * cy - at.y, half.z = (at.z + z) / 2;
      moves->push_back(half);
    }
    moves->push_back(m);
    at = m;
  }

  // A rapid move keeps its negative feed even when it goes straight down; only a move at a
  // feedrate can become a plunge.
  void line_to(double x, double y, double z, double feed) {
    // A move that only goes down is a plunge.
    if (feed >= 0 && std::fabs(x - at.x) < 1e-9 && std::fabs(y - at.y) < 1e-9 && z < at.z - 1e-9) feed = t.plunge;
    Move m;
    m.x = x, m.y = y, m.z = z;
    m.feed = feed;
    add(moves, m, at);
    at = m;
  }

  bool point(int code, double x, double y, double z, int f, std::string* why) {
    z = f <= 2 ? coded(z, t) : z;
    double feed = feed_of(f, why);
    // Any text in why counts as an error, so it must be empty on entry.
    if (!why->empty()) return false;
    // A negative code is a middle point. It yields no move yet, and its feed is checked but not
    // kept: the arc runs at the feed of its end point.
    if (code < 0) {
      mid = true, mx = x, my = y, mz = z;
      return true;
    }
    // An arc is a cut, so an end point marked rapid gets the cutting feed instead.
    if (arc || mid) feed = feed < 0 ? t.feed : feed;
    if (arc) {
      arc = false;
      arc_to(x, y, z, acx, acy, sense < 0, feed);
      return true;
    }
    if (mid) {
      mid = false;
      // The centre is that of the circle through three points, worked out relative to the start.
      // For start (0, 0), middle (1, 1) and end (2, 0), d is -4, the centre is (1, 0), and the
      // negative turn at the middle point makes the arc clockwise.
      const double ax = mx - at.x, ay = my - at.y, bx = x - at.x, by = y - at.y;
      const double d = 2 * (ax * by - ay * bx);
      // Points on one line, or two that coincide, have no single circle and would divide by zero
      // below. The path then goes straight through the middle point, the one case where its height
      // mz is used.
      if (std::fabs(d) < 1e-9) {
        line_to(mx, my, mz, feed);
        line_to(x, y, z, feed);
        return true;
      }
      const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
      const double cx = at.x + (by * a2 - ay * b2) / d, cy = at.y + (ax * b2 - bx * a2) / d;
      const bool cw = (mx - at.x) * (y - my) - (my - at.y) * (x - mx) < 0;
      arc_to(x, y, z, cx, cy, cw, feed);
      return true;
    }
    line_to(x, y, z, feed);
    return true;
  }
};

}  // namespace

bool ToolpathMoves(const std::string& path, const Technology& t, std::vector<Move>* moves, std::string* why) {
  Lines in(path);
  std::string line;
  if (!in.ok() || !in.next(&line)) {
    *why = path + " cannot be read";
    return false;
  }
  // A first line starting with C comes before the tool line; without it, the first line is itself
  // taken as the tool line.
  if (line.rfind("C", 0) == 0 && !in.next(&line)) {
    *why = path + " has no tool line";
    return false;
  }
  Walk w{t, moves, {}};
  while (in.next(&line)) {
    int code = 0;
    if (std::sscanf(line.c_str(), "%d", &code) != 1) continue;
    // Taken before the value line is read, so that messages point to the record's code line.
    const int at = in.number();
    if (code == 999) break;
    // Code 0 is an end point and a negative code a middle point. Code 1 is refused whatever its
    // values.
    if (code <= 1) {
      double x, y, z;
      int f;
      if (!in.next(&line) || std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &z, &f) != 4 || code == 1) {
        *why = "line " + std::to_string(at) + ": not a point of a 2D toolpath";
        return false;
      }
      if (!w.point(code, x, y, z, f, why)) {
        *why = "line " + std::to_string(at) + ": " + *why;
        return false;
      }
    } else if (code >= 1000 && code <= 1100) {
      // The value line is consumed for every code in this range, otherwise its first number would
      // be read as the next code.
      if (!in.next(&line)) break;
      if (code == 1020) {
        int c = 0;
        if (std::sscanf(line.c_str(), "%d %lg %lg %lg %d", &c, &w.ar, &w.acx, &w.acy, &w.sense) != 5) {
          *why = "line " + std::to_string(at) + ": a damaged arc record";
          return false;
        }
        w.arc = true;
      }
    }
  }
  return true;
}

namespace {

// The tolerance covers positions and centres. Feeds must agree within a fixed 1e-6, and two rapid
// moves match whatever their negative values.
bool same_move(const Move& a, const Move& b, double tolerance) {
  const auto near = [&](double u, double v) { return std::fabs(u - v) <= tolerance; };
  bool same = a.arc == b.arc && near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) &&
              ((a.feed < 0) == (b.feed < 0)) && (a.feed < 0 || std::fabs(a.feed - b.feed) < 1e-6);
  if (same && a.arc) same = a.plane == b.plane && a.clockwise == b.clockwise && near(a.cu, b.cu) && near(a.cv, b.cv);
  return same;
}

// The cutting moves with the points they start from.
std::vector<std::pair<Move, Move>> cuts_of(const std::vector<Move>& moves) {
  std::vector<std::pair<Move, Move>> cuts;
  Move at;
  for (const Move& m : moves) {
    if (m.feed >= 0) cuts.emplace_back(at, m);
    // Rapid moves are left out of the result but still move the position, so the next cut gets its
    // true start.
    at = m;
  }
  return cuts;
}

}  // namespace

std::string CompareCuts(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance) {
  const auto a = cuts_of(want), b = cuts_of(got);
  const auto near = [&](const Move& u, const Move& v) {
    return std::fabs(u.x - v.x) <= tolerance && std::fabs(u.y - v.y) <= tolerance && std::fabs(u.z - v.z) <= tolerance;
  };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (!near(a[i].first, b[i].first) || !same_move(a[i].second, b[i].second, tolerance))
      return "cut " + std::to_string(i + 1) + ": want " + describe(a[i].second) + " from (" +
             std::to_string(a[i].first.x) + ", " + std::to_string(a[i].first.y) + ", " + std::to_string(a[i].first.z) +
             "), got " + describe(b[i].second) + " from (" + std::to_string(b[i].first.x) + ", " +
             std::to_string(b[i].first.y) + ", " + std::to_string(b[i].first.z) + ")";
  // Reached only when the shorter list matches the beginning of the longer one. If a cut is
  // missing in the middle, the loop normally reports the first pair that no longer matches.
  if (a.size() != b.size()) return std::to_string(a.size()) + " cuts wanted, " + std::to_string(b.size()) + " read";
  return {};
}

std::string CompareMoves(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance) {
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const Move& a = want[i];
    const Move& b = got[i];
    if (!same_move(a, b, tolerance)) return "move " + std::to_string(i + 1) + ": want " + describe(a) + ", got " + describe(b);
  }
  if (want.size() != got.size())
    return std::to_string(want.size()) + " moves wanted, " + std::to_string(got.size()) + " read";
  return {};
}

}  // namespace agentest
