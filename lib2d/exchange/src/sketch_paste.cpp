// A sketch pasted as text: a first line beginning with "zorva", then one
// drawing command a line - m (start a contour), l (a line), a (an arc
// through two more points), b (a cubic Bezier span). The current point
// and contour carry from line to line and from paste to paste.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib2d/create2d.h"
#include "lib2d/context2d.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/geometry2d.h"

namespace zor2d {
namespace {

struct SketchPaste {
  double x = 0, y = 0;
  Contour2D* contour = nullptr;
};

SketchPaste& paste_state() {
  return session_context2d().parts.get<SketchPaste>();
}

// The current contour while it is still one of the current detail's.
Contour2D* live_contour() {
  SketchPaste& s = paste_state();
  const Detail* d = current_detail();
  for (Contour2D* c = d ? d->first_contour : nullptr; c; c = c->next)
    if (c == s.contour) return c;
  s.contour = nullptr;
  return nullptr;
}

void append(Element2D* e) {
  if (!e) return;
  if (Contour2D* c = live_contour()) add_contour_element(c, e);
}

// The numbers each command needs.
int needed(char command) {
  switch (command) {
    case 'm': case 'l': return 2;
    case 'a': return 4;
    case 'b': return 6;
    default: return -1;
  }
}

}  // namespace

void ResetSketchPaste2D() { paste_state() = SketchPaste{}; }

}  // namespace zor2d

extern "C" int PasteCommandLine2D(const char* line) {
  using namespace zor2d;
  SketchPaste& s = paste_state();
  if (!line) return 0;
  if (std::strncmp(line, "zorva", 5) == 0) {
    s.contour = nullptr;
    return 1;
  }
  char command = 0;
  double v[6];
  const int read = std::sscanf(line, "%c %lg %lg %lg %lg %lg %lg", &command, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  const int want = needed(command);
  if (want < 0 || read - 1 < want) return 0;  // an unknown command or missing numbers
  for (int i = 0; i < want; ++i)
    if (!std::isfinite(v[i])) return 0;
  switch (command) {
    case 'm':
      s.contour = new_contour();
      break;
    case 'l':
      append(create_line(s.x, s.y, v[0], v[1]));
      break;
    case 'a': {
      double cx = 0, cy = 0, r = 0;
      int direction = 0, collinear = 0;
      dug(s.x, s.y, v[0], v[1], v[2], v[3], &cx, &cy, &r, &direction, &collinear);
      append(collinear ? create_line(s.x, s.y, v[2], v[3]) : create_arc(s.x, s.y, v[0], v[1], v[2], v[3], cx, cy, r));
      v[0] = v[2], v[1] = v[3];
      break;
    }
    case 'b': {
      const double xs[4] = {s.x, v[0], v[2], v[4]}, ys[4] = {s.y, v[1], v[3], v[5]};
      append(create_bezier_spline(4, xs, ys));
      v[0] = v[4], v[1] = v[5];
      break;
    }
    default: break;
  }
  s.x = v[0], s.y = v[1];
  return 1;
}
