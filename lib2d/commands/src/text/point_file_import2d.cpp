// The import of point files: lines of numbers grouped into points, lines,
// arcs, splines and contours.
#include "lib2d/point_file_import2d.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../drawing/drawing_steps2d.h"
#include "base/messages.h"
#include "file_lines2d.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/view2d.h"
#include "shell/file_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr int kTextFilter = 756;

// The import's held values and the plane of the last mode-3 file.
struct PointImportState {
  int mode = 0;
  int spline = 1;
  // Starts as the plane z = 0 with the frame along the x and y axes, the same frame set_plane
  // gives for a horizontal plane through the origin.
  PointFilePlane plane{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
};

PointImportState& state() {
  return session_context2d().parts.get<PointImportState>();
}

int keyword_of(const char* line) {
  // The order matters because a word is found anywhere in the line: SPLINE contains LINE and
  // END_CONTOUR contains CONTOUR, so the longer word has to be tried first. Matching is
  // case-sensitive.
  static const struct {
    const char* word;
    int code;
  } kWords[] = {{"MARKER", kPointLineMarker},   {"SPLINE", kPointLineSpline},
                {"LINE", kPointLineLine},       {"ARC", kPointLineArc},
                {"END_CONTOUR", kPointLineEndContour}, {"CONTOUR", kPointLineContour}};
  for (const auto& k : kWords)
    if (std::strstr(line, k.word)) return k.code;
  return 0;
}

// Up to five numbers of the line, everything else read as blanks.
int read_numbers(const char* line, double v[5]) {
  std::string s(line);
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Signs, points and exponent letters survive, so "X10.5,Y-3" reads as 10.5 and -3. A comma
    // separates numbers and is not a decimal mark: "1,5" gives 1 and 5.
    if (u >= 0x80 || !(std::isdigit(u) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'))
      c = ' ';
  }
  int n = 0;
  const char* p = s.c_str();
  while (n < 5) {
    char* end = nullptr;
    const double d = std::strtod(p, &end);
    // A leftover letter or sign that starts no number ends the reading, so "1 E 2" gives only 1.
    // Entries of v past the count are left untouched.
    if (end == p) break;
    if (!std::isfinite(d)) break;
    v[n++] = d;
    p = end;
  }
  return n;
}

// A point of the plane's frame from a point in space.
void plane_point(const double p[3], double* u, double* v) {
  const PointFilePlane& pl = state().plane;
  const double d[3] = {p[0] - pl.foot[0], p[1] - pl.foot[1], p[2] - pl.foot[2]};
  // Away from the vertical, u and v follow from the x and y parts alone. The determinant equals
  // n[2], because u × v is n, so it cannot be near zero here.
  if (std::fabs(pl.n[2]) > 0.1) {
    const double det = pl.u[0] * pl.v[1] - pl.u[1] * pl.v[0];
    *u = (d[0] * pl.v[1] - d[1] * pl.v[0]) / det;
    *v = (pl.u[0] * d[1] - pl.u[1] * d[0]) / det;
    return;
  }
  *v = d[2] / pl.v[2];
  // In a steep plane u is horizontal, so height alone fixes v. What remains after taking v off
  // lies along u, and its length with the sign of the cosine is the coordinate.
  const double r[3] = {d[0] - *v * pl.v[0], d[1] - *v * pl.v[1], 0};
  const double len = std::hypot(r[0], r[1]);
  *u = VectorCosine3D(r, pl.u) < 0 ? -len : len;
}

}  // namespace

double VectorLengthSquared3D(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
double VectorLength3D(const double v[3]) { return std::sqrt(VectorLengthSquared3D(v)); }
double VectorCosine3D(const double a[3], const double b[3]) {
  const double la = VectorLength3D(a), lb = VectorLength3D(b);
  // A zero vector has no direction; 0 keeps the division away and makes plane_point take the
  // positive sign for a length of zero.
  if (la == 0 || lb == 0) return 0;
  return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
}

const PointFilePlane& point_file_plane() { return state().plane; }

// Gives the count of numbers for a point, 0 for a blank line or a single number, or a keyword's
// code. PointFileReader::Line takes any positive result as a point, so the codes must not be
// positive. The outputs are set only for a point.
int ParsePointLine(int mode, const char* line, double* x, double* y, double* third,
                   double* fourth, double* fifth) {
  if (int k = keyword_of(line)) return k;
  double v[5] = {0, 0, 0, 0, 0};
  const int n = read_numbers(line, v);
  bool blank = true;
  for (const char* c = line; *c && blank; ++c) blank = std::isspace(static_cast<unsigned char>(*c));
  if (n == 0) return blank ? 0 : kPointLineNoNumbers;
  if (n == 1) return 0;
  *third = v[2];
  *fourth = v[3];
  *fifth = v[4];
  // Two numbers are x and y except in mode 4, where they are an angle in degrees and a radius: "90
  // 10" gives the point (0, 10). Five numbers start with x and y in every mode.
  if ((n == 2 && mode != 4) || n == 5 || mode == 0) {
    *x = v[0], *y = v[1];
  } else if (mode == 1) {
    *x = v[0], *y = v[2];
  } else if (mode == 2) {
    *x = v[1], *y = v[2];
  } else if (mode == 3) {
    plane_point(v, x, y);
  } else {
    *x = v[1] * std::cos(v[0] * kDegree);
    *y = v[1] * std::sin(v[0] * kDegree);
  }
  // The count is returned so that the reader can tell a five-number line, which can turn three
  // points into an arc.
  return n;
}

namespace {

// The farthest point of the list from the line p0 + t a (from p0 when a is
// null), as a vector from p0.
void farthest(const std::vector<std::array<double, 3>>& pts, const double* a, double out[3]) {
  // Starting below zero makes the first point count even at distance 0, so out is set whenever the
  // list has a point. Of equal distances the first is kept.
  double best = -1;
  const double* p0 = pts.front().data();
  for (const auto& p : pts) {
    double d[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
    double q = VectorLengthSquared3D(d);
    if (a) {
      // The part along a is removed to measure the distance from the line, so a must not be zero.
      // The caller has checked its length against the tolerance.
      const double t = (d[0] * a[0] + d[1] * a[1] + d[2] * a[2]) / VectorLengthSquared3D(a);
      const double e[3] = {d[0] - t * a[0], d[1] - t * a[1], d[2] - t * a[2]};
      q = VectorLengthSquared3D(e);
    }
    if (q > best) best = q, out[0] = d[0], out[1] = d[1], out[2] = d[2];
  }
}

void unit(double v[3]) {
  const double l = VectorLength3D(v);
  // A zero vector is left as it is.
  if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}

// The frame of the plane with unit normal n through p0.
void set_plane(const double n[3], const double p0[3]) {
  PointFilePlane& pl = state().plane;
  std::memcpy(pl.n, n, sizeof pl.n);
  const double d = n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2];
  // The foot of the perpendicular from the origin serves as the frame's origin: for n = (0, 0, 1)
  // through (3, 4, 5) it is (0, 0, 5).
  for (int i = 0; i < 3; ++i) pl.foot[i] = d * n[i];
  const double h = std::hypot(n[0], n[1]);
  if (h == 0) {
    pl.u[0] = 1, pl.u[1] = 0, pl.u[2] = 0;
    pl.v[0] = 0, pl.v[1] = 1, pl.v[2] = 0;
    return;
  }
  // u is horizontal and at right angles to n, and v is n × u. Since h is not zero here, v has a
  // height part, which plane_point divides by in steep planes.
  pl.u[0] = n[1] / h, pl.u[1] = -n[0] / h, pl.u[2] = 0;
  pl.v[0] = n[1] * pl.u[2] - n[2] * pl.u[1];
  pl.v[1] = n[2] * pl.u[0] - n[0] * pl.u[2];
  pl.v[2] = n[0] * pl.u[1] - n[1] * pl.u[0];
  const bool vertical = n[2] == 0;
  // A sloping plane gets a rising v, a vertical one a u that does not point to negative x. Both
  // vectors turn together, which keeps u × v equal to n.
  if ((!vertical && pl.v[2] < 0) || (vertical && pl.u[0] < 0))
    for (int i = 0; i < 3; ++i) pl.u[i] = -pl.u[i], pl.v[i] = -pl.v[i];
}

}  // namespace

// Gives 1 when the plane is set, -1 when the points fix no plane (none, all together or all on one
// line), and -2 for a keyword or a line that does not hold three numbers. Blank lines and single
// numbers are passed over. The file is read to its end on success, so the caller has to rewind it.
int FitPointFilePlane(std::FILE* file) {
  std::vector<std::array<double, 3>> pts;
  std::string line;
  while (ReadWholeLine(file, &line)) {
    double v[5];
    if (keyword_of(line.c_str())) return -2;
    const int n = read_numbers(line.c_str(), v);
    bool blank = true;
    for (char c : line) blank = blank && std::isspace(static_cast<unsigned char>(c));
    if (n == 1 || (n == 0 && blank)) continue;
    if (n != 3) return -2;
    pts.push_back({v[0], v[1], v[2]});
  }
  if (pts.empty()) return -1;
  const double tol = get_Zor_epsilon_2d();
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
  farthest(pts, nullptr, a);
  const double la = VectorLength3D(a);
  if (la < tol) return -1;
  // The second vector is the point farthest from the line along a, which makes the cross product
  // as well conditioned as these points allow.
  farthest(pts, a, b);
  double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  if (VectorLength3D(n) < tol) return -1;
  unit(n);
  if (n[2] < 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
  // A component that would tilt the plane by less than the tolerance over the extent la is
  // dropped: with la = 100 and a tolerance of 0.001, 0.000001 becomes 0. set_plane tests for exact
  // zeros, so near-horizontal and near-vertical planes rely on this. The normal is then scaled to
  // length 1 again.
  for (double& c : n)
    if (std::fabs(c) * la < tol) c = 0;
  unit(n);
  set_plane(n, pts.front().data());
  return 1;
}

namespace {

// One group of points as the lines of the file give them.
struct Group {
  std::vector<Point2D> points;
  bool fromFive = false;
};

// The import of one file: the current contour between "CONTOUR" and
// "END_CONTOUR" and the group being read.
class PointFileReader {
 public:
  PointFileReader(int mode, int spline) : mode_(mode), spline_(spline) {}

  void Line(const std::string& line) {
    double x = 0, y = 0, c = 0, d = 0, e = 0;
    const int r = ParsePointLine(mode_, line.c_str(), &x, &y, &c, &d, &e);
    if (r == kPointLineNoNumbers) return;  // passed over, wherever it stands
    if (r > 0) {
      Add(x, y, r == 5);
      return;
    }
    if (r == kPointLineContour) contour_ = ZorCreCont2D();
    const int made = EndGroup();
    // Set after EndGroup, so the keyword affects only the groups that follow; nothing in this
    // class switches it off again.
    if (r == kPointLineSpline) spline_ = 1;
    if (r == kPointLineEndContour && contour_ && made > 1) {
      DrawContour2D(contour_);
      contour_ = nullptr;
    }
  }
  void Finish() {
    EndGroup();
    if (contour_) DrawContour2D(contour_);
  }

 private:
  void Add(double x, double y, bool five) {
    if (!group_.points.empty()) {
      const Point2D& last = group_.points.back();
      // A point equal to the one before it is dropped, so no line of zero length arises between
      // neighbours.
      if (last.x == x && last.y == y) return;
    }
    group_.points.push_back({x, y});
    group_.fromFive = group_.fromFive || five;
    AddTempPoint2D(x, y);
  }

  // What the group makes: 0 nothing, 1 a point or polyline, 2 a line, arc
  // or spline (which a current contour takes).
  int EndGroup() {
    // The group is copied and cleared first, so the next line starts an empty group whatever is
    // made of this one.
    const std::vector<Point2D> p = group_.points;
    const bool five = group_.fromFive;
    group_ = Group{};
    int made = 0;
    Element2D* e = nullptr;
    if (p.size() == 1) {
      create_marker(p[0].x, p[0].y);
      made = 1;
    } else if (p.size() == 2) {
      e = create_line(p[0].x, p[0].y, p[1].x, p[1].y);
    } else if (p.size() == 3 && five) {
      e = Arc(p);
    } else if (p.size() >= 3 && spline_) {
      // The spline takes the temporary points that Add laid down, not p, so both must hold the
      // same points and this must come before EndCommand2D.
      e = drawing::spline_through_temp_points(true);
    }
    // Also the way out for three collinear arc points and for a spline that could not be made.
    if (!e && p.size() >= 3) {
      Polyline(p);
      made = 1;
    }
    EndCommand2D();
    if (!e) return made;
    if (contour_) ZorAddElCont2D(contour_, e);
    return 2;
  }

  static Element2D* Arc(const std::vector<Point2D>& p) {
    double cx = 0, cy = 0, r = 0;
    int dir = 0, collinear = 0;
    dug(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy, &r, &dir, &collinear);
    if (collinear) return nullptr;
    return create_arc(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, cx, cy, r);
  }

  // The lines go into a contour of their own, drawn at once, and not into contour_. That is why
  // EndGroup reports 1 for them.
  static void Polyline(const std::vector<Point2D>& p) {
    Contour2D* c = ZorCreCont2D();
    for (size_t k = 1; k < p.size(); ++k)
      if (Element2D* e = create_line(p[k - 1].x, p[k - 1].y, p[k].x, p[k].y))
        if (c) ZorAddElCont2D(c, e);
    if (c) DrawContour2D(c);
  }

  int mode_, spline_;
  Contour2D* contour_ = nullptr;
  Group group_;
};

}  // namespace

int ImportPointFile(const char* path, int mode, int spline) {
  // Binary mode leaves line ends as they are; ReadWholeLine strips them.
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    error_message2d(110, path);
    return 110;
  }
  // Mode 3 needs the plane before any point can be converted, so the file is read twice: once to
  // fit, then again from the start.
  if (mode == 3) {
    const int fit = FitPointFilePlane(f);
    if (fit != 1) {
      std::fclose(f);
      const int error = fit == -2 ? 305 : 402;
      error_message2d(error);
      return error;
    }
    const PointFilePlane& pl = state().plane;
    const double placement[6] = {pl.foot[0], pl.foot[1], pl.foot[2], pl.n[0], pl.n[1], pl.n[2]};
    new_block("1-1", placement);
    std::rewind(f);
  }
  PointFileReader reader(mode, spline);
  std::string line;
  while (ReadWholeLine(f, &line)) reader.Line(line);
  reader.Finish();
  std::fclose(f);
  RedrawDetail();
  return 0;
}

extern "C" int ReadCoordinateTextFile2D(int) {
  char buf[260] = {};  // the file dialogs' path size
  if (const Detail* d = current_detail()) std::snprintf(buf, sizeof buf, "%s.txt", d->name);
  if (file_open_dialog2d(buf, nullptr, 1, 1, kTextFilter) < 1) return 0;
  PointImportState& s = state();
  int mode = s.mode, spline = s.spline;
  if (!TableDialog(&mode, &spline)) return 0;
  // The choices are held for the next run only once the dialog is accepted.
  s.mode = mode;
  s.spline = spline;
  // The result is not passed on, as ImportPointFile has already shown its error message.
  ImportPointFile(buf, mode, spline);
  return 0;
}

}  // namespace zor2d
