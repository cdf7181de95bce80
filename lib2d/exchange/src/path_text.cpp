/*
 * Builds path text in one growing buffer held by the session context, a line for each move, line,
 * arc or Bezier curve, ended by CR LF. The coordinate functions format through one helper and a
 * spline is broken into Bezier spans. A line that cannot be added sets a flag that later successes
 * do not clear. Callers therefore free the old text, begin, draw, and ask for the failure before
 * they take the buffer.
 */
#include "lib2d/exchange/path_text.h"

#include <cstdio>
#include <new>
#include <string>

#include "lib2d/context2d.h"
#include "lib2d/exchange/spline_spans.h"
#include "platform/fault_injection.h"

namespace zor2d {
namespace {

struct PathTextState {
  std::string text;
  bool failed = false;  // a line could not be added since the last reset
};
PathTextState& state() {
  return session_context2d().parts.get<PathTextState>();
}
std::string& buffer() { return state().text; }

// The count must match the format. Six numbers of ten significant digits take at most 17
// characters each, so the line fits well within 256.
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

// The first control point is left out, because the span starts where the path already stands.
void bezier_span(const double xs[4], const double ys[4], void*) {
  PathTextBezier(xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
}

}  // namespace

void PathTextBegin() { PathTextAppendLine("zorva"); }

int PathTextAppendLine(const char* line) {
  try {
    if (plat::fault::fails(plat::fault::Point::allocation)) throw std::bad_alloc();
    buffer().append(line).append("\r\n");
    return 1;
  } catch (const std::bad_alloc&) {
    state().failed = true;
    return 0;
  }
}

bool PathTextFailed() { return state().failed; }

// Ten significant digits: a copy pasted back lands where the copied object
// lies, where six would move a point of a large drawing by its last digit.
void PathTextMove(double x, double y) {
  const double v[2] = {x, y};
  put("m %.10lg %.10lg", v, 2);
}

void PathTextLine(double x, double y) {
  const double v[2] = {x, y};
  put("l %.10lg %.10lg", v, 2);
}

void PathTextArc(double xm, double ym, double xe, double ye) {
  const double v[4] = {xm, ym, xe, ye};
  put("a %.10lg %.10lg %.10lg %.10lg", v, 4);
}

void PathTextBezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double v[6] = {x1, y1, x2, y2, x3, y3};
  put("b %.10lg %.10lg %.10lg %.10lg %.10lg %.10lg", v, 6);
}

void PathTextSpline(const SplineData2D* spline) {
  if (spline) ForEachSplineSpan(*spline, bezier_span, nullptr);
}

// The pointer is into the shared buffer and holds only until the next line is added or the text is
// freed.
const char* PathTextBuffer() { return buffer().c_str(); }

void FreePathText() {
  // Swapping with an empty string gives the memory back, where clear() may keep it.
  std::string().swap(buffer());
  state().failed = false;
}

}  // namespace zor2d
