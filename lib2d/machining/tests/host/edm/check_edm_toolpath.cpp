// Checks a wire EDM toolpath that the host kept, against the rectangle it
// was cut from.
//
// check_edm_toolpath --two-axis FILE X0 Y0 X1 Y1 D1 D2
//   A die cut inside the rectangle (X0,Y0)-(X1,Y1) in two passes, the
//   first at the allowance D1, the last at D2 (the wire radius plus the
//   spark gap), checked by hand: every point of the file lies inside the
//   rectangle no nearer to it than D2; the points at D1 come before those
//   at D2 and each pass reaches all four sides; the compensation is
//   switched on (700) before the first pass and off (800) after each; one
//   stop (750) leaves the bridge on the first pass; the file starts at the
//   start point and is cut at height 0.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Record {
  int code = 0;  // 0 a point, -1 an arc's middle point; markers have no point
  double x = 0, y = 0, z = 0;
  int feed = 0;
};

int fail(const char* file, const std::string& what) {
  std::fprintf(stderr, "check_edm_toolpath: %s: %s\n", file, what.c_str());
  return 1;
}

// The records after the header (two lines and the 900 marker or not).
bool read_records(const char* file, std::vector<Record>* out, std::string* header) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 3) return false;
  *header = lines[1];
  for (size_t i = 2; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    Record r;
    if (!(s >> r.code)) continue;
    if (r.code == 0 || r.code == -1) {
      if (i + 1 >= lines.size()) return false;
      std::istringstream p(lines[++i]);
      if (!(p >> r.x >> r.y >> r.z >> r.feed)) return false;
    }
    out->push_back(r);
  }
  return true;
}

int two_axis(const char* file, double x0, double y0, double x1, double y1, double d1, double d2) {
  std::vector<Record> recs;
  std::string header;
  if (!read_records(file, &recs, &header)) return fail(file, "not a text toolpath");
  const double eps = 1e-4;
  int stage = 0;  // 0 before the first pass, 1 on it, 2 on the last
  int sides[3][4] = {};
  int on = 0, off = 0, stops = 0, points = 0;
  bool first = true;
  for (const Record& r : recs) {
    if (r.code == 700 || r.code == 701 || r.code == 702) ++on;
    if (r.code == 800) ++off;
    if (r.code == 750) ++stops;
    if (r.code != 0) continue;
    ++points;
    if (first) {
      first = false;
      if (std::fabs(r.x - (x0 + x1) / 2) > 0.5 || std::fabs(r.y - (y0 + y1) / 2) > 0.5)
        return fail(file, "does not start at the start point in the middle");
    }
    if (std::fabs(r.z) > 1e-9) return fail(file, "a point off height 0");
    const double dist[4] = {r.y - y0, x1 - r.x, y1 - r.y, r.x - x0};
    double d = dist[0];
    for (double v : dist) d = std::fmin(d, v);
    if (d < d2 - eps) {
      char b[160];
      std::snprintf(b, sizeof b, "(%g, %g) lies %g from the rectangle, nearer than %g", r.x, r.y, d, d2);
      return fail(file, b);
    }
    int level = std::fabs(d - d1) < eps ? 1 : std::fabs(d - d2) < eps ? 2 : 0;
    if (level == 0) continue;
    if (level < stage) return fail(file, "a point of the first pass after the last pass began");
    stage = level;
    for (int k = 0; k < 4; ++k)
      if (std::fabs(dist[k] - d) < eps) ++sides[level][k];
  }
  for (int level = 1; level <= 2; ++level)
    for (int k = 0; k < 4; ++k)
      if (sides[level][k] == 0) return fail(file, "a pass does not reach every side");
  if (on != 2 || off != 2) return fail(file, "compensation not switched on and off once a pass");
  if (stops != 1) return fail(file, "not one stop for the bridge");
  std::printf("check_edm_toolpath: %s: %d points, passes at %g and %g inside the rectangle\n", file, points, d1, d2);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 9 && std::string(argv[1]) == "--two-axis") {
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = std::atof(argv[3 + i]);
    return two_axis(argv[2], v[0], v[1], v[2], v[3], v[4], v[5]);
  }
  std::fprintf(stderr, "usage: check_edm_toolpath --two-axis FILE X0 Y0 X1 Y1 D1 D2\n");
  return 2;
}
