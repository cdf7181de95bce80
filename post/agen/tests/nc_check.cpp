#include "nc_check.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "toolpath/program_lines.h"

namespace agentest {
namespace {

using namespace zor::toolpath;

bool same_point(const Move& a, double x, double y, double z) {
  return std::fabs(a.x - x) < 1e-9 && std::fabs(a.y - y) < 1e-9 && std::fabs(a.z - z) < 1e-9;
}

// Appends a move unless it goes nowhere.
void add(std::vector<Move>* moves, const Move& m, const Move& from) {
  if (!m.arc && same_point(from, m.x, m.y, m.z)) return;
  moves->push_back(m);
}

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
  bool mid = false, arc = false;
  double mx = 0, my = 0, mz = 0;
  double ar = 0, acx = 0, acy = 0;
  int sense = 0;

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
    if (same_point(at, x, y, at.z)) {
      // A full circle: the half to the opposite point first.
      Move half = m;
      half.x = 2 * cx - at.x, half.y = 2 * cy - at.y, half.z = (at.z + z) / 2;
      moves->push_back(half);
    }
    moves->push_back(m);
    at = m;
  }

  void line_to(double x, double y, double z, double feed) {
    Move m;
    m.x = x, m.y = y, m.z = z;
    m.feed = feed;
    add(moves, m, at);
    at = m;
  }

  bool point(int code, double x, double y, double z, int f, std::string* why) {
    z = f <= 2 ? coded(z, t) : z;
    double feed = feed_of(f, why);
    if (!why->empty()) return false;
    if (code < 0) {
      mid = true, mx = x, my = y, mz = z;
      return true;
    }
    if (arc || mid) feed = feed < 0 ? t.feed : feed;
    if (arc) {
      arc = false;
      arc_to(x, y, z, acx, acy, sense < 0, feed);
      return true;
    }
    if (mid) {
      mid = false;
      const double ax = mx - at.x, ay = my - at.y, bx = x - at.x, by = y - at.y;
      const double d = 2 * (ax * by - ay * bx);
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

std::string describe(const Move& m) {
  char b[200];
  if (m.arc)
    std::snprintf(b, sizeof b, "arc plane %d %s to (%.4f, %.4f, %.4f) about (%.4f, %.4f) feed %g", m.plane,
                  m.clockwise ? "CW" : "CCW", m.x, m.y, m.z, m.cu, m.cv, m.feed);
  else
    std::snprintf(b, sizeof b, "line to (%.4f, %.4f, %.4f) feed %g", m.x, m.y, m.z, m.feed);
  return b;
}

namespace {

// The moves of a program's lines. An NC line carries its own feed; APT
// moves take the feed of the last feed statement.
std::vector<Move> program_moves(const std::string& text, ProgramKind kind) {
  AptProgram p;
  p.nc.codIJK = 1;  // NC centre words relative to the start
  std::vector<Move> moves;
  if (!LoadProgramText(p, text, kind)) return moves;
  Move at;
  double feed = 0;
  constexpr int kEndsProgram = 0x80;  // M2, M20, M30: what follows is no part of it
  for (const ProgramLine* l = p.first; l && !(l->ncFlags & kEndsProgram); l = l->next) {
    if (l->kind == kFeedChange) feed = l->feed;
    const int line_kind = l->kind & kKindMask;
    if (line_kind == kKindFini) break;
    if (line_kind != kKindGoto && line_kind != kKindArc) continue;
    Move m;
    m.x = l->x, m.y = l->y, m.z = l->z;
    m.feed = kind == ProgramKind::Nc ? l->feed : feed;
    if (line_kind == kKindArc) {
      m.arc = true;
      m.plane = l->plane;
      m.clockwise = l->plane == kPlaneZX ? l->direction < 0 : l->direction > 0;
      switch (l->plane) {
        case kPlaneZX: m.cu = l->k, m.cv = l->i; break;
        case kPlaneYZ: m.cu = l->j, m.cv = l->k; break;
        default: m.cu = l->i, m.cv = l->j; break;
      }
    }
    add(&moves, m, at);
    at = m;
  }
  return moves;
}

}  // namespace

std::vector<Move> ReadNcMoves(const std::string& nc) { return program_moves(nc, ProgramKind::Nc); }

std::vector<Move> ReadAptMoves(const std::string& apt) { return program_moves(apt, ProgramKind::Apt); }

bool ToolpathMoves(const std::string& path, const Technology& t, std::vector<Move>* moves, std::string* why) {
  Lines in(path);
  std::string line;
  if (!in.ok() || !in.next(&line)) {
    *why = path + " cannot be read";
    return false;
  }
  if (line.rfind("C", 0) == 0 && !in.next(&line)) {
    *why = path + " has no tool line";
    return false;
  }
  Walk w{t, moves, {}};
  while (in.next(&line)) {
    int code = 0;
    if (std::sscanf(line.c_str(), "%d", &code) != 1) continue;
    const int at = in.number();
    if (code == 999) break;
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

std::string CompareMoves(const std::vector<Move>& want, const std::vector<Move>& got, double tolerance) {
  const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    const Move& a = want[i];
    const Move& b = got[i];
    bool same = a.arc == b.arc && near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) &&
                ((a.feed < 0) == (b.feed < 0)) && (a.feed < 0 || std::fabs(a.feed - b.feed) < 1e-6);
    if (same && a.arc)
      same = a.plane == b.plane && a.clockwise == b.clockwise && near(a.cu, b.cu) && near(a.cv, b.cv);
    if (!same) return "move " + std::to_string(i + 1) + ": want " + describe(a) + ", got " + describe(b);
  }
  if (want.size() != got.size())
    return std::to_string(want.size()) + " moves wanted, " + std::to_string(got.size()) + " read";
  return {};
}

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace agentest
