// Checks an engraving toolpath that the host kept against the region it
// was cut from: the rectangle (0,0)-(40,20) with the circular island of
// radius 4 about (20,10).
//
// check_engraving_toolpath FILE DEPTH [--vee TIP KONUS | --ball R]
//                          [--layers Z...] [--records NAME KIND VALUE]
//   Every cutting point (z below the surface) lies inside the region and
//   none deeper than DEPTH. --vee: a tapered cutter with the tip diameter
//   TIP and the half-angle KONUS (degrees); --ball: a ball of radius R;
//   either way no cutting point lies nearer the contours than the cutter's
//   radius at the surface for that tip height, computed here from the
//   cutter's own shape, so the cutter never cuts into the region's walls.
//   --layers: the heights of the points cut at one depth are exactly those
//   given. --records: the header records 1004, 1005 and 1006 as given.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
  double x, y, z;
};

int fail(const std::string& what) {
  std::fprintf(stderr, "check_engraving_toolpath: %s\n", what.c_str());
  return 1;
}

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, L2 = dx * dx + dy * dy;
  double t = L2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / L2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Signed: positive inside the region.
double region_distance(double x, double y) {
  const double rect = std::fmin(std::fmin(x, 40 - x), std::fmin(y, 20 - y));
  const double island = std::hypot(x - 20, y - 10) - 4;
  if (rect < 0 || island < 0) return std::fmin(rect, island);
  return std::fmin(std::fmin(segment_distance(x, y, 0, 0, 40, 0), segment_distance(x, y, 40, 0, 40, 20)),
                   std::fmin(std::fmin(segment_distance(x, y, 40, 20, 0, 20), segment_distance(x, y, 0, 20, 0, 0)),
                             island));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: FILE DEPTH [options]");
  const char* file = argv[1];
  const double depth = std::atof(argv[2]);
  double tip = -1, konus = 0, ball = -1;
  std::vector<double> layers;
  bool checkRecords = false;
  std::string name, kind, value;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--vee") && i + 2 < argc) tip = std::atof(argv[++i]), konus = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--ball") && i + 1 < argc) ball = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--layers"))
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) layers.push_back(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--records") && i + 3 < argc)
      checkRecords = true, name = argv[++i], kind = argv[++i], value = argv[++i];
    else return fail(std::string("unknown option ") + argv[i]);
  }
  std::ifstream in(file);
  if (!in) return fail(std::string("cannot read ") + file);
  std::string line;
  std::vector<Point> points;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 3 || lines[0].empty() || lines[0][0] != 'C') return fail("no text toolpath");
  std::string r1004, r1005, r1006;
  for (size_t i = 2; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    double v[4];
    int n = 0;
    while (n < 4 && s >> v[n]) ++n;
    if (n == 4) points.push_back({v[0], v[1], v[2]});
    if (lines[i].rfind("1004 ", 0) == 0) r1004 = lines[i].substr(5);
    if (lines[i].rfind("1005 ", 0) == 0) r1005 = lines[i].substr(5);
    if (lines[i].rfind("1006 ", 0) == 0) r1006 = lines[i].substr(5);
  }
  if (checkRecords && (r1004 != name || r1005 != kind || r1006 != value))
    return fail("header records 1004 '" + r1004 + "', 1005 '" + r1005 + "', 1006 '" + r1006 + "'");
  // The contours are approximated within the 2D tolerance (0.01).
  const double kTol = 0.01, kDeg = 0.017453292519943295;
  std::set<long long> heights;
  int cutting = 0;
  for (const Point& p : points) {
    if (p.z >= -1e-9) continue;
    ++cutting;
    const double d = region_distance(p.x, p.y);
    char where[128];
    std::snprintf(where, sizeof where, "(%.6g, %.6g, %.6g)", p.x, p.y, p.z);
    if (d < -kTol) return fail(std::string("a cutting point outside the region at ") + where);
    if (p.z < -depth - 1e-6) return fail(std::string("a point below the depth at ") + where);
    const double h = -p.z;
    double reach = 0;
    if (tip >= 0) reach = tip / 2 + h * std::tan(konus * kDeg);
    if (ball > 0) reach = std::sqrt(std::fmax(2 * ball * h - h * h, 0));
    if (d < reach - kTol) {
      std::snprintf(where + std::strlen(where), sizeof where - std::strlen(where), ": %.6g from the walls, cuts %.6g",
                    d, reach);
      return fail(std::string("the cutter cuts into the walls at ") + where);
    }
    heights.insert(std::llround(p.z * 1e6));
  }
  if (cutting == 0) return fail("nothing is cut");
  if (!layers.empty()) {
    std::set<long long> want;
    for (double z : layers) want.insert(std::llround(z * 1e6));
    if (want != heights) {
      std::string got;
      for (long long z : heights) got += " " + std::to_string(z * 1e-6);
      return fail("cut at the heights" + got);
    }
  }
  std::printf("%s: %d cutting points checked, %zu heights\n", file, cutting, heights.size());
  return 0;
}
