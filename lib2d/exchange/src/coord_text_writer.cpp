// The coordinate text writer.
#include "lib2d/exchange/coord_text_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib2d/context2d.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/spline_spans.h"
#include "lib2d/undo2d.h"
#include "base/messages.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kCannotOpen = 101;
constexpr int kCannotWrite = 801;

// One per session context. Text gathers here between open and close, and nothing reaches the disk
// before the close.
struct CoordTextState {
  bool open = false;
  std::string path;
  std::string text;
};
CoordTextState& state() {
  return session_context2d().parts.get<CoordTextState>();
}

// Without an open text the line is dropped, so the record functions may be called at any time.
void put(const char* line) {
  if (state().open) state().text += line;
}

void arc_line(const ArcData2D& a) {
  char buf[160];
  // %g keeps six significant digits: 1234.5678 is written as 1234.57.
  std::snprintf(buf, sizeof buf, "%g %g %g %g %g\n", a.inner_x, a.inner_y, a.cx, a.cy, a.r);
  put(buf);
}

// The start and end come from the caller, while the middle line holds a point on the arc, the
// centre and the radius.
void arc_record(double x1, double y1, const ArcData2D& a, double x2, double y2) {
  put("ARC\n");
  CoordTextPoint(x1, y1);
  arc_line(a);
  CoordTextPoint(x2, y2);
}

// The node positions of a spline in parameter order (first to last).
std::vector<Point2D> spline_points(const SplineData2D& s) {
  std::vector<Point2D> pts;
  ForEachSplineSpan(
      s,
      [](const double xs[4], const double ys[4], void* user) {
        auto& p = *static_cast<std::vector<Point2D>*>(user);
        // Only the first piece adds its start, because each later one begins where the previous
        // ended: three pieces give four points.
        if (p.empty()) p.push_back({xs[0], ys[0]});
        p.push_back({xs[3], ys[3]});
      },
      &pts);
  // With descending parameters the collected points A, B, C are handed back as C, B, A.
  if (s.first_param > s.last_param) std::reverse(pts.begin(), pts.end());
  return pts;
}

// A circle as two half arcs, counter-clockwise from its rightmost point.
void circle_records(double cx, double cy, double r) {
  // The inner points at top and bottom tell the halves apart, since both share their ends. For
  // radius 5 about (0, 0) the path runs (5, 0), (0, 5), (-5, 0), then (0, -5) and back to (5, 0).
  ArcData2D upper{cx, cy + r, cx, cy, r}, lower{cx, cy - r, cx, cy, r};
  arc_record(cx + r, cy, upper, cx - r, cy);
  arc_record(cx - r, cy, lower, cx + r, cy);
}

// The records of the walk: elements from their "from" point, a spline
// member walked backwards already reversed.
class CoordTextDrawing : public DrawingWriter {
 public:
  void point(const Element2D&, double x, double y) override {
    put("MARKER\n");
    CoordTextPoint(x, y);
  }
  void line(const Element2D&, int, double x1, double y1, double x2, double y2) override {
    put("LINE\n");
    CoordTextPoint(x1, y1);
    CoordTextPoint(x2, y2);
  }
  void arc(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    // The ends follow the walking direction, but the stored inner point, centre and radius hold
    // for either direction and need no swap.
    arc_record(x1, y1, e.geom.arc, x2, y2);
  }
  void circle(const Element2D&, double cx, double cy, double r) override { circle_records(cx, cy, r); }
  void spline(const Element2D&, int, const SplineData2D& s) override {
    put("SPLINE\n");
    CoordTextSpline(&s);
  }
  void contour_begin(const Contour2D&, double, double) override { put("CONTOUR\n"); }
  void contour_end(const Contour2D&, double, double) override { put("END_CONTOUR\n"); }
};

// Tests whether a file could be placed at the path without creating one: the path must not be a
// folder itself, and its parent must be an existing folder with write permission. A bare file name
// has an empty parent, which is taken as the current folder.
bool folder_takes_files(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

int CoordTextOpen(const char* path) {
  CoordTextState& s = state();
  // Text still gathered from an earlier open is discarded here, even when the new path is then
  // refused.
  s = CoordTextState{};
  if (!path || !*path || !folder_takes_files(path)) {
    error_message2d(kCannotOpen, path ? path : "");
    return 0;
  }
  s.path = path;
  s.open = true;
  return 1;
}

int CoordTextClose() {
  CoordTextState& s = state();
  if (!s.open) return 0;
  // The text and path are taken out and the state reset before writing, so the writer is closed
  // whether or not the write succeeds, and a second close returns 0.
  const std::string text = std::move(s.text);
  const std::string path = s.path;
  s = CoordTextState{};
  // A short write makes the callback return false, which counts as failure and shows the error.
  const bool written = plat::replace_file(
      path, [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
  if (!written) error_message2d(kCannotWrite, path.c_str());
  return written ? 1 : 0;
}

void CoordTextPoint(double x, double y) {
  char buf[80];
  std::snprintf(buf, sizeof buf, " %g %g \n", x, y);
  put(buf);
}

void CoordTextSpline(const SplineData2D* spline) {
  if (!spline) return;
  for (const Point2D& p : spline_points(*spline)) CoordTextPoint(p.x, p.y);
}

// The walk reverses a spline member only for its write and puts it back.
void CoordTextElement(const Element2D* element) {
  if (!element) return;
  CoordTextDrawing w;
  WriteDrawingElement(w, *const_cast<Element2D*>(element), -1);
}

void CoordTextContour(const Contour2D* contour) {
  if (!contour) return;
  CoordTextDrawing w;
  WriteDrawingContour(w, *const_cast<Contour2D*>(contour));
}

void CoordTextElements(Element2D* first) {
  for (Element2D* e = first; e; e = e->next) {
    if (e->selected != 0) CoordTextElement(e);
    // Cleared on every element, picked or not, so a second call over the same list writes nothing.
    e->selected = 0;
  }
}

void CoordTextContours(Contour2D* first) {
  for (Contour2D* c = first; c; c = c->next) {
    if (c->selected != 0) CoordTextContour(c);
    c->selected = 0;
  }
}

void CoordTextPicked(ObjectList2D* list) {
  std::vector<ObjectRef2D*> refs;
  for (ObjectList2D* n = list; n; n = n->next)
    if (n->ref && n->ref->object) refs.push_back(n->ref);
  // Written from the last node to the first: a list holding C, B, A comes out as A, B, C. Nodes
  // without an object were left out above, and kinds other than contours and elements are passed
  // over with their selection state unchanged.
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    ObjectRef2D* r = *it;
    if (r->kind == kKindContour) {
      auto* c = static_cast<Contour2D*>(r->object);
      CoordTextContour(c);
      c->selected = 0;
    } else if (r->kind == kKindElement) {
      auto* e = static_cast<Element2D*>(r->object);
      CoordTextElement(e);
      e->selected = 0;
    }
  }
}

int ExportCoordTextDrawing(const char* path, ObjectList2D* list) {
  // When the open fails the list is not walked, so the objects stay selected.
  if (!CoordTextOpen(path)) return 0;
  CoordTextPicked(list);
  CoordTextClose();
  return 1;
}

}  // namespace zor2d
