#include "lib2d/exchange/path_text.h"

#include <cstdio>
#include <new>
#include <string>

#include "lib2d/exchange/spline_spans.h"

namespace zor2d {
namespace {

std::string& buffer() {
  static std::string text;
  return text;
}

void put(const char* format, const double* v, int n) {
  char line[256];
  switch (n) {
    case 2:
      std::snprintf(line, sizeof line, format, v[0], v[1]);
      break;
    case 4:
      std::snprintf(line, sizeof line, format, v[0], v[1], v[2], v[3]);
      break;
    default:
      std::snprintf(line, sizeof line, format, v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
  }
  PathTextAppendLine(line);
}

void bezier_span(const double xs[4], const double ys[4], void*) {
  PathTextBezier(xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
}

}  // namespace

void PathTextBegin() { PathTextAppendLine("zorva"); }

int PathTextAppendLine(const char* line) {
  try {
    buffer().append(line).append("\r\n");
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void PathTextMove(double x, double y) {
  const double v[2] = {x, y};
  put("m %lg %lg", v, 2);
}

void PathTextLine(double x, double y) {
  const double v[2] = {x, y};
  put("l %lg %lg", v, 2);
}

void PathTextArc(double xm, double ym, double xe, double ye) {
  const double v[4] = {xm, ym, xe, ye};
  put("a %lg %lg %lg %lg", v, 4);
}

void PathTextBezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double v[6] = {x1, y1, x2, y2, x3, y3};
  put("b %lg %lg %lg %lg %lg %lg", v, 6);
}

void PathTextSpline(const SplineData2D* spline) {
  if (spline) ForEachSplineSpan(*spline, bezier_span, nullptr);
}

const char* PathTextBuffer() { return buffer().c_str(); }

void FreePathText() { std::string().swap(buffer()); }

}  // namespace zor2d
