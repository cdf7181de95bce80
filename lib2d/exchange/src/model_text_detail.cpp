// A detail written as the core's model text: its picked points, lines,
// curves, contours, texts and dimensions as 3D entities in the detail's
// plane, in a new file or appended to one in the record form it holds.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/messages.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/dimension_geometry2d.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/exchange/model_text.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "model/levels.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Passed to error_message2d when the old file cannot be read and when the replacement fails, each
// time with the path.
constexpr int kCannotOpen = 101;
constexpr int kPoint = 1, kCurve = 2, kLine = 8;
constexpr double kFloatMax = 3.4028234663852886e38;
// A plane normal counts as lying along an axis when that component exceeds this in size, which for
// a unit normal leaves a tilt of about 0.026 degrees.
constexpr double kAxis = 0.9999999;

// Cuts as well as pads, so that the fields of the first line keep their columns: a name longer
// than 39 bytes loses its tail.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// Written only when there is no old text to keep. The ":HEADER" mark falls on the second line,
// which is where ModelTextWriteDetail looks for it when it appends to a file.
void header(std::FILE* f, const std::string& name) {
  const View2D& v = view2d();
  std::fprintf(f, "%s%s%s\n", padded(name, 39).c_str(), padded(detail_creation_date(), 9).c_str(),
               std::string(9, ' ').c_str());
  std::fprintf(f, ":HEADER\n%4d 1 Current view & work view\n", 0);
  // The same view window is written four times over.
  for (int i = 0; i < 4; ++i)
    std::fprintf(f, "%14.5e %14.5e %14.5e %14.5e\n", v.xmin, v.xmin + v.width, v.ymin, v.ymin + v.height);
  std::fprintf(f, "1. 0. %14.5e текущие масштаб, глубина, допуск\n", get_Zor_epsilon_2d());
  std::fprintf(f, "5  3  32  16  32 число U,V-линий, точек сплайна, точек U,V\n");
  std::fprintf(f, "13    8   10    6    9 Colors\n");
  std::fprintf(f, "3 0 0  ; Баз. плоск.,\n");
  const int levels = GetMaxLevel();
  std::fprintf(f, ":LEVELS\n%3d %3d\n", levels, GetWorkingLevel());
  for (int l = 1; l <= levels; ++l) std::fprintf(f, "%3d %3d %s\n", l, IsLevelShown2D(l) ? 1 : 0, "v");
}

// An entity of known points: extents first, then the points.
void fixed_entity(int type, int older_colour, const Element2D& e, const double (*p)[2], int n) {
  ModelTextHead(type, e.level, e.colour, older_colour);
  // The extents start inside out, so the first point replaces both bounds whatever its sign.
  double lo[3] = {kFloatMax, kFloatMax, kFloatMax}, hi[3] = {-kFloatMax, -kFloatMax, -kFloatMax};
  for (int i = 0; i < n; ++i) {
    double q[3];
    // The extents are taken from the mapped points in model space, while the point lines below are
    // handed the plane's own coordinates.
    ModelTextMap(p[i][0], p[i][1], 0, q);
    for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], q[k]), hi[k] = std::fmax(hi[k], q[k]);
  }
  // A point has no count line: its one point follows its extents.
  ModelTextExtents(lo, hi, type == kPoint ? -1 : n);
  // The last argument is 1 while another point follows and 0 on the final one. A line gives 1, 0
  // and a marker just 0.
  for (int i = 0; i < n; ++i) ModelTextPointLine(p[i][0], p[i][1], i + 1 < n ? 1 : 0);
}

// A member of a curve entity in the direction of travel.
void curve_member(Element2D& e, bool backwards) {
  // Travelling backwards swaps the two ends. The inner point of an arc serves both directions, so
  // it is passed on as it is.
  const double x1 = backwards ? e.end->x : e.start->x, y1 = backwards ? e.end->y : e.start->y;
  const double x2 = backwards ? e.start->x : e.end->x, y2 = backwards ? e.start->y : e.end->y;
  if (e.type == kElemLine) {
    ModelTextLine(x1, y1, x2, y2);
  } else if (e.type == kElemArc) {
    ModelTextArc(x1, y1, e.geom.arc.inner_x, e.geom.arc.inner_y, x2, y2);
  } else if (e.type == kElemSpline) {
    // The spline is turned round in place and turned back after writing, so the detail keeps its
    // own direction. The two calls must stay paired.
    if (backwards) reverse_spline(&e.geom.spline);
    ModelTextSpline(&e.geom.spline);
    if (backwards) reverse_spline(&e.geom.spline);
  }
}

// Lines, arcs and splines that belong to a contour are passed over here, because write_contour
// writes them as members of its one curve.
void write_element(Element2D& e) {
  if (e.type == kElemMarker) {
    const double p[1][2] = {{e.start->x, e.start->y}};
    fixed_entity(kPoint, 8, e, p, 1);
  } else if (e.type == kElemLine && e.contour_count == 0) {
    const double p[2][2] = {{e.start->x, e.start->y}, {e.end->x, e.end->y}};
    fixed_entity(kLine, 7, e, p, 2);
  } else if ((e.type == kElemArc || e.type == kElemSpline) && e.contour_count == 0) {
    ModelTextHead(kCurve, e.level, e.colour, 10);
    ModelTextOpenExtents();
    curve_member(e, false);
    ModelTextEndPath();
  }
}

// One curve entity: members head to tail, each joint written once.
void write_contour(const Contour2D& c) {
  ModelTextHead(kCurve, c.level, c.colour, 10);
  ModelTextOpenExtents();
  // The walk starts at the contour's own start point. Without one, the first usable member's start
  // takes its place below.
  double x = c.start ? c.start->x : 0, y = c.start ? c.start->y : 0;
  bool first = true;
  for (ContourLink* l = c.first; l; l = l->next) {
    Element2D* e = l->element;
    if (!e || !e->start || !e->end || e->type == kElemMarker || e->type == kElemCircle) continue;
    if (first && !c.start) x = e->start->x, y = e->start->y;
    // A member runs backwards when its end is nearer to the point reached so far. At (10,0), a
    // line from (20,0) to (10,0) has distances 10 and 0, so it is walked backwards and the point
    // moves on to (20,0). A tie keeps the member's own direction.
    const bool backwards = std::hypot(e->end->x - x, e->end->y - y) < std::hypot(e->start->x - x, e->start->y - y);
    // The next member writes its own first point, so the joint already written by the one before
    // has to go first.
    if (!first) ModelTextDropLast();
    curve_member(*e, backwards);
    first = false;
    x = backwards ? e->start->x : e->end->x, y = backwards ? e->start->y : e->end->y;
  }
  ModelTextEndPath();
}

// Handed to the dimension callbacks through their void pointer, since dimension pieces carry no
// level or colour of their own.
struct DimensionStyle {
  int level, colour;
};

// WriteDimension breaks the dimension into segments, arcs and texts, and each callback writes its
// piece as a separate entity. The style lives on this stack frame and has to outlast that call.
void write_dimension(const Dimension2D& d) {
  DimensionStyle style{d.level, d.colour};
  DimensionWriter w;
  w.user = &style;
  w.last_kind = 12;
  w.segment = [](double x1, double y1, double x2, double y2, void* u) {
    const auto* s = static_cast<DimensionStyle*>(u);
    Element2D e{};
    e.level = s->level, e.colour = s->colour;
    const double p[2][2] = {{x1, y1}, {x2, y2}};
    fixed_entity(kLine, 7, e, p, 2);
  };
  w.arc = [](double x1, double y1, double xm, double ym, double x2, double y2, void* u) {
    const auto* s = static_cast<DimensionStyle*>(u);
    ModelTextHead(kCurve, s->level, s->colour, 10);
    ModelTextOpenExtents();
    ModelTextArc(x1, y1, xm, ym, x2, y2);
    ModelTextEndPath();
  };
  // Strokes go to whichever output is selected, so model text is switched on just for this call
  // and off again after it.
  w.text = [](const Text2D* t, double, double, void*) {
    SetPrimitiveOutput(kPrimModelText);
    OutputTextStrokes(t);
    SetPrimitiveOutput(kPrimNone);
  };
  WriteDimension(d, w);
}

// The plane must be set up before any entity is mapped. Only marked objects on a level above 0 are
// written, and elements also need both end points.
void write_objects(Detail& d) {
  ModelTextPlaneFromNormal();
  for (Element2D* e = d.first_element; e; e = e->next)
    if (e->selected != 0 && e->level > 0 && e->start && e->end) write_element(*e);
  for (Contour2D* c = d.first_contour; c; c = c->next)
    if (c->selected != 0 && c->level > 0) write_contour(*c);
  for (Text2D* t = d.first_text; t; t = t->next) {
    if (t->selected == 0 || t->level <= 0) continue;
    SetPrimitiveOutput(kPrimModelText);
    OutputTextStrokes(t);
    SetPrimitiveOutput(kPrimNone);
  }
  for (Dimension2D* m = d.first_dimension; m; m = m->next)
    if (m->selected != 0 && m->level > 0) write_dimension(*m);
}

}  // namespace

// The file is written whole through the one replacement, so that a
// failure halfway leaves the old file in place.
int ModelTextWriteDetail(const char* path, Detail* detail, int append) {
  if (!path || !detail) return 0;
  std::string old;
  bool current_form = true;
  // Appending to a path that does not exist falls through to writing a new file with a header.
  if (append && std::filesystem::exists(path)) {
    std::ifstream in(path, std::ios::binary);
    old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
      error_message2d(kCannotOpen, path);
      return 0;
    }
    // Fewer than 50 bytes count as an empty file and get a fresh header. The first header line
    // alone takes 39 + 9 + 9 characters and a newline, 58 bytes, so a file begun here is longer.
    if (old.size() < 50) {
      old.clear();
    } else {
      const size_t line_end = old.find('\n');
      const size_t second = line_end == std::string::npos ? old.size() : line_end + 1;
      // The second line decides the record form. With ":HEADER" there the current form is used,
      // otherwise the other one, so that the added entities match those the file already holds. A
      // file without a line break compares an empty tail and also gets the other form.
      current_form = old.compare(second, 8, ":HEADER\n") == 0 || old.compare(second, 9, ":HEADER\r\n") == 0;
      // Without a final line break the first new entity would run on from the last old line.
      if (old.back() != '\n') old += '\n';
    }
  }
  // The old text and the new entities go into one output, and a stream error makes the callback
  // return false.
  const bool ok = plat::replace_file(path, [&](std::FILE* f) {
    ModelTextSetStream(f);
    ModelTextSetRecordForm(current_form ? 1 : 0);
    if (old.empty())
      header(f, settings2d().header_name.empty() ? "unknown" : settings2d().header_name);
    else
      std::fwrite(old.data(), 1, old.size(), f);
    write_objects(*detail);
    // The stream is shared by the model text functions and belongs to the replacement, so it is
    // let go before the callback returns.
    ModelTextSetStream(nullptr);
    return std::ferror(f) == 0;
  });
  ModelTextSetStream(nullptr);
  if (!ok) error_message2d(kCannotOpen, path);
  return ok ? 1 : 0;
}

// Gives 1 for a plane normal along Z, 2 along Y, 3 along X and 4 for a slanted one. The sign is
// ignored, so a normal of (0,0,-1) also gives 1.
int ModelTextAxisCode() {
  double n[3], x[3], y[3], o[3];
  get_plane_frame(n, x, y, o);
  if (std::fabs(n[2]) > kAxis) return 1;
  if (std::fabs(n[1]) > kAxis) return 2;
  if (std::fabs(n[0]) > kAxis) return 3;
  return 4;
}

// Turns the plane to a standard direction but keeps its origin. Code 2 uses the normal (0,-1,0)
// with X as first axis, which makes the second axis +Z. Code 4 and unknown codes leave the frame
// alone.
void ModelTextSetAxis(int code) {
  double n[3], x[3], y[3], o[3];
  get_plane_frame(n, x, y, o);
  switch (code) {
    case 1: set_plane_frame(0, 0, 1, 1, 0, 0, o[0], o[1], o[2]); break;
    case 2: set_plane_frame(0, -1, 0, 1, 0, 0, o[0], o[1], o[2]); break;
    case 3: set_plane_frame(1, 0, 0, 0, 1, 0, o[0], o[1], o[2]); break;
    default: break;
  }
}

}  // namespace zor2d
