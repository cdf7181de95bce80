#include "nc_program_moves.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "toolpath/program_lines.h"

namespace zortest {
namespace {

using namespace zor::toolpath;

bool same_point(const NcMove& a, double x, double y, double z) {
  return std::fabs(a.x - x) < 1e-9 && std::fabs(a.y - y) < 1e-9 && std::fabs(a.z - z) < 1e-9;
}

// Appends a move unless it goes nowhere; it becomes where the tool stands.
void add(std::vector<NcMove>* moves, const NcMove& m, NcMove* at) {
  if (m.arc || !same_point(*at, m.x, m.y, m.z)) moves->push_back(m);
  *at = m;
}

// The address words of an NC block (comments left out): letters with
// their numbers, G words as they come.
struct Words {
  std::vector<int> g;
  bool has[26] = {};
  double value[26] = {};
  bool given(char c) const { return has[c - 'A']; }
  double of(char c) const { return value[c - 'A']; }
  bool g_in(int lo, int hi) const {
    for (int n : g)
      if (n >= lo && n <= hi) return true;
    return false;
  }
};

Words words_of(const std::string& text) {
  Words w;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '(') {
      const size_t end = text.find(')', i);
      i = end == std::string::npos ? text.size() : end + 1;
      continue;
    }
    if (c < 'A' || c > 'Z') {
      ++i;
      continue;
    }
    const char* start = text.c_str() + i + 1;
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    i = static_cast<size_t>(end - text.c_str());
    if (end == start) continue;
    w.has[c - 'A'] = true;
    w.value[c - 'A'] = v;
    if (c == 'G') w.g.push_back(static_cast<int>(std::lround(v)));
  }
  return w;
}

// A drilling cycle as the machine keeps it from block to block.
struct Cycle {
  bool on = false;
  bool back_to_r = false;  // G99
  double initial = 0, r = 0, bottom = 0, feed = 0;
};

void drill(const NcMove& at_hole, Cycle& c, std::vector<NcMove>* moves, NcMove* at) {
  NcMove m = at_hole;
  m.arc = false;
  m.drilled = true;
  m.feed = -1;
  m.z = at->z;
  add(moves, m, at);
  m.z = c.r;
  add(moves, m, at);
  m.z = c.bottom, m.feed = c.feed;
  add(moves, m, at);
  m.z = c.back_to_r ? c.r : c.initial, m.feed = -1;
  add(moves, m, at);
}

constexpr int kCarriesCoordinates = 0x40;
constexpr int kEndsProgram = 0x80;  // M2, M20, M30: what follows is no part of it

// The moves of a program's lines. An NC line carries its own feed; APT
// moves take the feed of the last feed statement.
std::vector<NcMove> program_moves(const std::string& text, ProgramKind kind) {
  AptProgram p;
  p.nc.codIJK = 1;  // NC centre words relative to the start
  std::vector<NcMove> moves;
  if (!LoadProgramText(p, text, kind)) return moves;
  NcMove at;
  double feed = 0;
  Cycle cycle;
  for (const ProgramLine* l = p.first; l && !(l->ncFlags & kEndsProgram); l = l->next) {
    if (l->kind == kFeedChange) feed = l->feed;
    const int line_kind = l->kind & kKindMask;
    if (line_kind == kKindFini) break;
    if (kind == ProgramKind::Nc) {
      const Words w = words_of(l->text);
      if (w.given('F')) cycle.feed = w.of('F');
      for (int g : w.g) {
        if (g == 98) cycle.back_to_r = false;
        if (g == 99) cycle.back_to_r = true;
        if (g == 80) cycle.on = false;
      }
      if (w.g_in(81, 89)) {
        if (!cycle.on) cycle.initial = at.z;
        cycle.on = true;
      }
      if (!(l->ncFlags & kCarriesCoordinates)) continue;
      if (cycle.on) {
        if (w.given('R')) cycle.r = w.of('R');
        if (w.given('Z')) cycle.bottom = w.of('Z');
        NcMove hole;
        hole.x = l->x, hole.y = l->y, hole.line = l->lineNumber;
        drill(hole, cycle, &moves, &at);
        continue;
      }
    }
    if (line_kind != kKindGoto && line_kind != kKindArc) continue;
    NcMove m;
    m.x = l->x, m.y = l->y, m.z = l->z;
    m.line = l->lineNumber;
    m.feed = kind == ProgramKind::Nc ? l->feed : feed;
    // After a drilling cycle the reader takes the hole's bottom for the
    // height a block without Z keeps.
    if (kind == ProgramKind::Nc && !words_of(l->text).given('Z')) m.z = at.z;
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
    add(&moves, m, &at);
  }
  return moves;
}

}  // namespace

std::string DescribeMove(const NcMove& m) {
  char b[220];
  if (m.arc)
    std::snprintf(b, sizeof b, "arc plane %d %s to (%.4f, %.4f, %.4f) about (%.4f, %.4f) feed %g (line %d)", m.plane,
                  m.clockwise ? "CW" : "CCW", m.x, m.y, m.z, m.cu, m.cv, m.feed, m.line);
  else
    std::snprintf(b, sizeof b, "line to (%.4f, %.4f, %.4f) feed %g (line %d)", m.x, m.y, m.z, m.feed, m.line);
  return b;
}

std::vector<NcMove> ReadNcMoves(const std::string& nc) { return program_moves(nc, ProgramKind::Nc); }

std::vector<NcMove> ReadAptMoves(const std::string& apt) { return program_moves(apt, ProgramKind::Apt); }

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zortest
