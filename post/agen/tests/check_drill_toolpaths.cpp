// The check of the drilling run: part.1 drills the ten holes of radius 3
// and 4 of the plate (kind 9, one 900, ten points at the centres), part.2
// is part.1 moved by (150,0), part.3 is both joined into one continuous
// drilling (one tool line, one 900, twenty points). The program made of
// part.1: its APT file part.A01, read by the project's APT reader, drills
// the ten holes between CYCLE/ and CYCLE/ OFF, and its NC program part.m01,
// read by the NC reader, positions at them between G81 and G80.
// check_drill_toolpaths folder
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nc_check.h"
#include "toolpath/program_lines.h"

namespace {

using zor::toolpath::ProgramKind;

struct Toolpath {
  int tool_lines = 0, marks900 = 0, kind = -1;
  std::vector<std::pair<double, double>> points;
};

Toolpath read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Toolpath t;
  std::string line;
  bool want_tool = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == 'C') {
      want_tool = true;
      continue;
    }
    if (want_tool) {
      ++t.tool_lines;
      want_tool = false;
      continue;
    }
    const int code = std::atoi(line.c_str());
    if (code == 900) ++t.marks900;
    if (code >= 1000 && code <= 1100) {
      std::getline(in, line);
      if (code == 1005) t.kind = std::atoi(line.c_str() + 4);
    } else if (code < 699) {
      std::getline(in, line);
      double x = 0, y = 0;
      std::istringstream(line) >> x >> y;
      t.points.emplace_back(x, y);
    }
  }
  return t;
}

std::vector<std::pair<double, double>> holes(double dx) {
  std::vector<std::pair<double, double>> h = {{10, 10}, {110, 10}, {110, 70}, {10, 70}};
  for (int k = 0; k < 6; ++k) {
    const double a = k * 60 * M_PI / 180;
    h.emplace_back(60 + 25 * std::cos(a), 40 + 25 * std::sin(a));
  }
  for (auto& p : h) p.first += dx;
  return h;
}

// Every expected hole is drilled once, nothing else.
bool same_set(const std::vector<std::pair<double, double>>& got, const std::vector<std::pair<double, double>>& want,
              const char* what) {
  bool ok = got.size() == want.size();
  if (!ok) std::printf("%s: %zu points, %zu expected\n", what, got.size(), want.size());
  for (const auto& w : want) {
    int n = 0;
    for (const auto& g : got) n += std::hypot(g.first - w.first, g.second - w.second) < 1e-4;
    if (n != 1) {
      std::printf("%s: the hole at (%g, %g) drilled %d times\n", what, w.first, w.second, n);
      ok = false;
    }
  }
  return ok;
}

// The positions a program reaches while its drilling cycle is on: from
// the line that starts it to the line that ends it (the starting line's
// own position counts; an NC cycle block drills where it stands).
std::vector<std::pair<double, double>> cycle_positions(const std::string& path, ProgramKind kind, int* cycles) {
  using namespace zor::toolpath;
  AptProgram p;
  std::vector<std::pair<double, double>> at;
  *cycles = 0;
  if (!LoadProgramText(p, agentest::ReadWholeFile(path.c_str()), kind)) return at;
  bool on = false;
  for (const ProgramLine* l = p.first; l; l = l->next) {
    const std::string& t = l->text;
    if (kind == ProgramKind::Apt && t.rfind("CYCLE/", 0) == 0) {
      on = t.find("OFF") == std::string::npos;
      *cycles += on;
      continue;
    }
    if (kind == ProgramKind::Nc && t.find("G80") != std::string::npos) on = false;
    if (kind == ProgramKind::Nc && t.find("G81") != std::string::npos && !on) on = true, ++*cycles;
    if (on && (l->kind & kKindMask) == kKindGoto) at.emplace_back(l->x, l->y);
  }
  if (on) *cycles = -1;  // never switched off
  return at;
}

bool drills_holes(const std::string& path, ProgramKind kind) {
  int cycles = 0;
  const std::vector<std::pair<double, double>> at = cycle_positions(path, kind, &cycles);
  if (cycles != 1) {
    std::printf("%s: %d drilling cycles (-1: one left on), one expected\n", path.c_str(), cycles);
    return false;
  }
  return same_set(at, holes(0), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_drill_toolpaths folder\n");
    return 2;
  }
  const std::string dir = argv[1];
  const Toolpath a = read(dir + "/part.1"), b = read(dir + "/part.2"), c = read(dir + "/part.3");
  bool ok = true;
  if (a.kind != 9 || a.marks900 != 1 || a.tool_lines != 1) {
    std::printf("part.1: kind %d, %d marks 900, %d tool lines\n", a.kind, a.marks900, a.tool_lines);
    ok = false;
  }
  ok = same_set(a.points, holes(0), "part.1") && ok;
  ok = b.points.size() == a.points.size() && ok;
  for (size_t i = 0; i < a.points.size() && i < b.points.size(); ++i)
    if (std::fabs(b.points[i].first - a.points[i].first - 150) > 1e-6 ||
        std::fabs(b.points[i].second - a.points[i].second) > 1e-6) {
      std::printf("part.2: point %zu is not part.1's moved by (150,0)\n", i);
      ok = false;
    }
  std::vector<std::pair<double, double>> both = holes(0), moved = holes(150);
  both.insert(both.end(), moved.begin(), moved.end());
  ok = same_set(c.points, both, "part.3") && ok;
  if (c.tool_lines != 1 || c.marks900 != 1) {
    std::printf("part.3: %d tool lines, %d marks 900\n", c.tool_lines, c.marks900);
    ok = false;
  }
  for (size_t i = 0; i < c.points.size() && i < a.points.size(); ++i)
    if (c.points[i] != a.points[i]) {
      std::printf("part.3: the first toolpath's point %zu is not where part.1 has it\n", i);
      ok = false;
    }
  ok = drills_holes(dir + "/part.A01", ProgramKind::Apt) && ok;
  ok = drills_holes(dir + "/part.m01", ProgramKind::Nc) && ok;
  std::printf("%zu holes in part.1, %zu in part.3; part.A01 and part.m01 drill part.1's\n", a.points.size(),
              c.points.size());
  return ok ? 0 : 1;
}
