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
//
// check_edm_toolpath --four-axis FILE AX0 AY0 AX1 AY1 BX0 BY0 BX1 BY1 Z1 Z2 D...
//   A taper cut between the rectangle A in the plane Z1 and the rectangle
//   B in Z2, one pass inside both at each allowance D in the order given:
//   line 2 holds the wire 0.25, Z1, Z2, -1 and the larger of the two; the
//   wire's points at Z1 on an offset of A go with points at Z2 on the same
//   offset of B, both at the same fraction of their pass (1e-6), and no
//   point lies on an offset of one rectangle while its partner does not;
//   the passes come in the order given; one stop (750), on the first pass.
//
// check_edm_toolpath --stretch FILE SX SY EX EY D FROM TO X0 Y0 X1 Y1 ...
//   One pass along the stretch from position FROM to TO of the polyline
//   X0 Y0 X1 Y1 ... at the distance D (the cut of an open stretch between
//   an entry and an exit point): the file starts at the entry S and ends
//   at the exit E (picked on the screen, so within 0.1), no point comes
//   nearer than D to the polyline, the points at D cover the stretch from
//   end to end and lie nowhere else, and the compensation is switched on
//   and off once.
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

// A point's place around the rectangle (x0,y0)-(x1,y1) shrunk by d, as a
// fraction of its perimeter counter-clockwise from its lower left corner;
// -1 when it does not lie on it.
double place(const double r[4], double d, double x, double y) {
  const double eps = 2e-6;
  const double X0 = r[0] + d, Y0 = r[1] + d, X1 = r[2] - d, Y1 = r[3] - d;
  const double W = X1 - X0, H = Y1 - Y0, P = 2 * (W + H);
  if (x < X0 - eps || x > X1 + eps || y < Y0 - eps || y > Y1 + eps) return -1;
  if (std::fabs(y - Y0) < eps) return (x - X0) / P;
  if (std::fabs(x - X1) < eps) return (W + y - Y0) / P;
  if (std::fabs(y - Y1) < eps) return (W + H + X1 - x) / P;
  if (std::fabs(x - X0) < eps) return std::fmod((2 * W + H + Y1 - y) / P, 1.0);
  return -1;
}

double wrap(double t) { return t - std::floor(t); }

struct PassTrack {
  double start = -1;
  int dir = 0;
  // The fraction of the pass walked to t.
  double fraction(double t) {
    if (start < 0) start = t;
    const double u = wrap(t - start);
    if (dir == 0 && u > 1e-9) dir = u < 0.5 ? 1 : -1;
    return dir < 0 ? wrap(-u) : u;
  }
};

int four_axis(const char* file, const double a[4], const double b[4], double z1, double z2,
              const std::vector<double>& d) {
  std::vector<Record> recs;
  std::string header;
  if (!read_records(file, &recs, &header)) return fail(file, "not a text toolpath");
  double h[5];
  int m = 0;
  if (std::sscanf(header.c_str(), "%lf %lf %lf %d %lf", &h[0], &h[1], &h[2], &m, &h[4]) != 5 ||
      std::fabs(h[0] - 0.25) > 1e-9 || std::fabs(h[1] - z1) > 1e-9 || std::fabs(h[2] - z2) > 1e-9 || m != -1 ||
      std::fabs(h[4] - std::fmax(z1, z2)) > 1e-9)
    return fail(file, "line 2 is not: wire, Z1, Z2, -1, the larger height");
  std::vector<PassTrack> ta(d.size()), tb(d.size());
  int level = -1, pairs = 0, stops = 0, stopLevel = -1;
  const Record* upper = nullptr;
  for (const Record& r : recs) {
    if (r.code == 750) ++stops, stopLevel = level;
    if (r.code != 0 || r.feed == 7) continue;
    if (std::fabs(r.z - z1) < 1e-9) {
      upper = &r;
      continue;
    }
    if (!upper || std::fabs(r.z - z2) > 1e-9) return fail(file, "a move at Z2 without one at Z1 before it");
    int la = -1, lb = -1;
    double fa = -1, fb = -1;
    for (size_t k = 0; k < d.size(); ++k) {
      if (la < 0 && (fa = place(a, d[k], upper->x, upper->y)) >= 0) la = static_cast<int>(k);
      if (lb < 0 && (fb = place(b, d[k], r.x, r.y)) >= 0) lb = static_cast<int>(k);
    }
    const double ux = upper->x, uy = upper->y;
    upper = nullptr;
    if (la < 0 && lb < 0) continue;
    char text[200];
    if (la != lb) {
      std::snprintf(text, sizeof text, "(%g, %g) at Z1 and (%g, %g) at Z2 lie on different passes", ux, uy, r.x,
                    r.y);
      return fail(file, text);
    }
    if (la < level) return fail(file, "the passes are not cut in the order of their allowances");
    level = la;
    const double ua = ta[la].fraction(fa), ub = tb[la].fraction(fb);
    if (std::fabs(ua - ub) > 1e-6 && std::fabs(std::fabs(ua - ub) - 1) > 1e-6) {
      std::snprintf(text, sizeof text, "on the pass at %g the wire's ends lie at %.9f and %.9f of their passes",
                    d[la], ua, ub);
      return fail(file, text);
    }
    ++pairs;
  }
  if (level != static_cast<int>(d.size()) - 1) return fail(file, "not every pass was cut");
  if (stops != 1 || stopLevel != 0) return fail(file, "not one stop, on the first pass");
  std::printf("check_edm_toolpath: %s: %d wire positions on %zu passes, ends at equal fractions\n", file, pairs,
              d.size());
  return 0;
}

// The distance of (x, y) from the polyline and the position along it of
// the nearest point.
void nearest_on(const std::vector<double>& poly, double x, double y, double* dist, double* pos) {
  *dist = 1e300;
  double walked = 0;
  for (size_t i = 0; i + 3 < poly.size(); i += 2) {
    const double ax = poly[i], ay = poly[i + 1], dx = poly[i + 2] - ax, dy = poly[i + 3] - ay;
    const double len = std::hypot(dx, dy);
    double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / (len * len) : 0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    const double d = std::hypot(x - ax - t * dx, y - ay - t * dy);
    if (d < *dist - 1e-12) *dist = d, *pos = walked + t * len;
    walked += len;
  }
}

int stretch(const char* file, const double s[2], const double e[2], double d, double from, double to,
            const std::vector<double>& poly) {
  std::vector<Record> recs;
  std::string header;
  if (!read_records(file, &recs, &header)) return fail(file, "not a text toolpath");
  const double eps = 1e-4;
  const Record* first = nullptr;
  const Record* last = nullptr;
  double lo = 1e300, hi = -1e300;
  int on = 0, off = 0, cut = 0;
  char text[200];
  for (const Record& r : recs) {
    if (r.code == 700 || r.code == 701 || r.code == 702) ++on;
    if (r.code == 800) ++off;
    if (r.code != 0) continue;
    if (!first) first = &r;
    last = &r;
    double dist = 0, pos = 0;
    nearest_on(poly, r.x, r.y, &dist, &pos);
    if (dist < d - eps) {
      std::snprintf(text, sizeof text, "(%g, %g) lies %g from the stretch, nearer than %g", r.x, r.y, dist, d);
      return fail(file, text);
    }
    if (std::fabs(dist - d) > eps) continue;
    if (pos < from - 0.1 || pos > to + 0.1) {  // the ends were picked on the screen
      std::snprintf(text, sizeof text, "(%g, %g) is cut beside position %g, outside the stretch", r.x, r.y, pos);
      return fail(file, text);
    }
    lo = std::fmin(lo, pos), hi = std::fmax(hi, pos), ++cut;
  }
  // The entry and the exit were picked on the screen: within a pixel.
  if (!first || std::hypot(first->x - s[0], first->y - s[1]) > 0.1) return fail(file, "does not start at the entry");
  if (std::hypot(last->x - e[0], last->y - e[1]) > 0.1) return fail(file, "does not end at the exit");
  if (cut < 3 || std::fabs(lo - from) > 0.1 || std::fabs(hi - to) > 0.1) {
    std::snprintf(text, sizeof text, "the pass covers %g to %g, not the stretch %g to %g", lo, hi, from, to);
    return fail(file, text);
  }
  if (on != 1 || off != 1) return fail(file, "compensation not switched on and off once");
  std::printf("check_edm_toolpath: %s: %d points at %g along the stretch %g to %g\n", file, cut, d, from, to);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 9 && std::string(argv[1]) == "--two-axis") {
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = std::atof(argv[3 + i]);
    return two_axis(argv[2], v[0], v[1], v[2], v[3], v[4], v[5]);
  }
  if (argc >= 15 && std::string(argv[1]) == "--four-axis") {
    double v[10];
    for (int i = 0; i < 10; ++i) v[i] = std::atof(argv[3 + i]);
    std::vector<double> d;
    for (int i = 13; i < argc; ++i) d.push_back(std::atof(argv[i]));
    const double a[4] = {v[0], v[1], v[2], v[3]}, b[4] = {v[4], v[5], v[6], v[7]};
    return four_axis(argv[2], a, b, v[8], v[9], d);
  }
  if (argc >= 14 && argc % 2 == 0 && std::string(argv[1]) == "--stretch") {
    double v[7];
    for (int i = 0; i < 7; ++i) v[i] = std::atof(argv[3 + i]);
    std::vector<double> poly;
    for (int i = 10; i < argc; ++i) poly.push_back(std::atof(argv[i]));
    const double s[2] = {v[0], v[1]}, e[2] = {v[2], v[3]};
    return stretch(argv[2], s, e, v[4], v[5], v[6], poly);
  }
  std::fprintf(stderr, "usage: check_edm_toolpath --two-axis FILE X0 Y0 X1 Y1 D1 D2\n");
  return 2;
}
