// IGES entities and the global section of the drawing export.
#include "lib2d/exchange/iges_drawing.h"

#include <cstdio>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/exchange/spline_spans.h"
#include "model/iges_writer.h"

namespace zor2d {
namespace {

constexpr int kPoint = 116, kLine = 110, kArc = 100, kSpline = 112, kComposite = 102;

// A string field is its byte count, the letter H and the bytes: "abc" becomes "3Habc", and an
// empty text "0H".
std::string hollerith(const std::string& text) { return std::to_string(text.size()) + "H" + text; }

struct Span {
  double x[4], y[4];
};

// The coefficients A, B, C, D of one coordinate of a Bezier interval.
void coefficients(const double p[4], double out[4]) {
  // The power form on 0 .. 1, A + Bt + Ct^2 + Dt^3. Evenly spaced points 0, 1, 2, 3 give 0, 3, 0,
  // 0, a straight run at constant speed.
  out[0] = p[0];
  out[1] = 3 * (p[1] - p[0]);
  out[2] = 3 * (p[0] - 2 * p[1] + p[2]);
  out[3] = 3 * (p[1] - p[2]) + p[3] - p[0];
}

// Stops at the first field that fails. With last set, only the final value closes the parameter
// record; the ones before it are ordinary fields.
int reals(const double* v, int n, bool last) {
  int ok = 1;
  for (int i = 0; i < n && ok; ++i) ok = IgesReal(v[i], last && i + 1 == n);
  return ok;
}

}  // namespace

int IgesReal(double value, int last) {
  char text[64];
  std::snprintf(text, sizeof text, "%-.14G", value);
  return IgesPutField(text, last);
}

int IgesDirectoryEntry(int type, int subordinate) { return IgesPutDirectory(type, 0, subordinate) > 0 ? 1 : 0; }

std::string IgesDateText(const std::tm& when) {
  // tm_year counts from 1900 and tm_mon from 0, so a year field of 124 is written as 24 and a
  // month field of 0 as 01.
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d.%02d%02d%02d", when.tm_year % 100, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  return text;
}

int IgesGlobalSection(const char* product, const char* file_name, const char* system, const char* author,
                      const char* organisation) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string date = hollerith(IgesDateText(local)), sys = hollerith(system ? system : "");
  const std::string texts[] = {"1H,", "1H;", hollerith(product ? product : ""), hollerith(file_name ? file_name : ""),
                               sys, "9HKVARZ-1.0", "16", "38", "6", "99", "15", sys, "1.0", "2", "2HMM", "32767",
                               "3.2767E1", date, "1.0E-8", "1000", hollerith(author ? author : ""),
                               hollerith(organisation ? organisation : ""), "9", "0", date};
  // Runs in step with texts, one flag for each of the 25 slots, and also sets the count used
  // below. A slot added to one list has to be added to the other at the same place.
  const int is_text[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1};
  constexpr int n = sizeof is_text / sizeof is_text[0];
  const char* pointers[n];
  // The pointers borrow from texts, which lives until the section is written.
  for (int i = 0; i < n; ++i) pointers[i] = texts[i].c_str();
  return IgesWriteGlobalSlots(pointers, is_text, n);
}

// Called last for each entity, after its parameters. The count grows only on success because
// composite_begin and composite_end work out the members' directory positions from it.
int IgesDrawingEntities::directory(int type) {
  if (!IgesDirectoryEntry(type, subordinate_ ? 1 : 0)) return 0;
  ++entries_;
  return 1;
}

int IgesDrawingEntities::point(double x, double y) {
  IgesBeginEntity();
  const double v[3] = {x, y, 0};
  return IgesPutInt(kPoint, 0) && reals(v, 3, false) && IgesPutInt(0, 1) && directory(kPoint);
}

int IgesDrawingEntities::line(double x1, double y1, double x2, double y2) {
  IgesBeginEntity();
  const double v[6] = {x1, y1, 0, x2, y2, 0};
  return IgesPutInt(kLine, 0) && reals(v, 6, true) && directory(kLine);
}

int IgesDrawingEntities::arc(double cx, double cy, double ax, double ay, double mx, double my, double ex,
                             double ey) {
  // Twice the signed area of start, inner point and end; positive means counter-clockwise. Start
  // (1, 0), inner (0, 1), end (-1, 0) gives 2, so the ends stay in order, while a negative value
  // swaps them.
  const double w = (mx - ax) * (ey - ay) - (my - ay) * (ex - ax);
  // Three points on one line have no direction to turn in: nothing is written, and the result is
  // still success so that the export goes on.
  if (w == 0) return 1;
  IgesBeginEntity();
  // IGES arcs run counter-clockwise.
  const double v[7] = {0, cx, cy, w > 0 ? ax : ex, w > 0 ? ay : ey, w > 0 ? ex : ax, w > 0 ? ey : ay};
  return IgesPutInt(kArc, 0) && reals(v, 7, true) && directory(kArc);
}

int IgesDrawingEntities::circle(double cx, double cy, double r) {
  IgesBeginEntity();
  // Equal start and end points make the arc a full circle.
  const double v[7] = {0, cx, cy, cx + r, cy, cx + r, cy};
  return IgesPutInt(kArc, 0) && reals(v, 7, true) && directory(kArc);
}

int IgesDrawingEntities::spline(const SplineData2D& s) {
  std::vector<Span> spans;
  ForEachSplineSpan(
      s,
      [](const double xs[4], const double ys[4], void* u) {
        Span p;
        for (int i = 0; i < 4; ++i) p.x[i] = xs[i], p.y[i] = ys[i];
        static_cast<std::vector<Span>*>(u)->push_back(p);
      },
      &spans);
  // Left before the entity is begun, so a spline without spans leaves no half-written record
  // behind.
  if (spans.empty()) return 1;
  const int n = static_cast<int>(spans.size());
  IgesBeginEntity();
  int ok = IgesPutInt(kSpline, 0) && IgesPutInt(3, 0) && IgesPutInt(1, 0) && IgesPutInt(3, 0) && IgesPutInt(n, 0);
  // n intervals need n + 1 break points, 0 to n. Each interval is one unit long, the same as the
  // Bezier parameter, so the coefficients need no rescaling.
  for (int i = 0; i <= n && ok; ++i) ok = IgesReal(i, 0);
  const double zero[4] = {0, 0, 0, 0};
  for (const Span& p : spans) {
    double cx[4], cy[4];
    coefficients(p.x, cx);
    coefficients(p.y, cy);
    ok = ok && reals(cx, 4, false) && reals(cy, 4, false) && reals(zero, 4, false);
  }
  // Value and derivatives at the end of the last interval, x, y and z.
  const Span& e = spans.back();
  // The derivatives are taken at t = 1. Points 0, 0, 0, 1 describe t^3 and give 1, 3, 6, 6.
  auto end_values = [](const double p[4], double out[4]) {
    out[0] = p[3];
    out[1] = 3 * (p[3] - p[2]);
    out[2] = 6 * (p[1] - 2 * p[2] + p[3]);
    out[3] = 6 * (3 * (p[1] - p[2]) + p[3] - p[0]);
  };
  double ex[4], ey[4];
  end_values(e.x, ex);
  end_values(e.y, ey);
  ok = ok && reals(ex, 4, false) && reals(ey, 4, false) && reals(zero, 4, true);
  return ok && directory(kSpline);
}

void IgesDrawingEntities::composite_begin() {
  subordinate_ = true;
  // An entry takes two directory lines, so pointers are odd: after 3 entries the first member will
  // be at 7.
  first_member_ = 2 * entries_ + 1;
}

int IgesDrawingEntities::composite_end() {
  // Cleared before the composite's own entry is written, as that one is not subordinate to
  // anything.
  subordinate_ = false;
  // Counts the entries made since composite_begin. With first_member_ = 7 and 5 entries this is
  // (10 - 7 + 1) / 2 = 2, and the pointers are 7 and 9. A contour that produced no entity gets no
  // composite.
  const long members = (2 * entries_ - first_member_ + 1) / 2;
  if (members <= 0) return 1;
  IgesBeginEntity();
  int ok = IgesPutInt(kComposite, 0) && IgesPutPointer(members, 0);
  for (long i = 0; i < members && ok; ++i) ok = IgesPutPointer(first_member_ + 2 * i, i + 1 == members);
  return ok && directory(kComposite);
}

}  // namespace zor2d
