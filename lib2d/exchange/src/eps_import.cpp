// The PostScript outline import: the paths of an illustration program's
// file become contours of lines and splines, its point texts texts in the
// standard stroke font, its layers new levels after the detail's highest.
// Coordinates are points mapped through the file's transformation and
// turned into millimetres. The prolog and setup sections draw nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/messages.h"
#include "eps_lines.h"
#include "import_undo.h"
#include "lib2d/alloc2d.h"
#include "lib2d/create2d.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"
#include "model/levels.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Serves twice: as the tolerance in force during the import and as the length, in millimetres,
// under which a side of a Bezier group counts as nothing.
constexpr double kImportTolerance = 1.1920929e-7;  // 2^-23
constexpr int kNotPostScript = 777;
constexpr size_t kMaxEpsBytes = size_t{1} << 30;

// The palette colours are matched against (entry 13 has 252 red).
constexpr int PaletteRgb16[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                      {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                      {84, 84, 84},  {84, 84, 255},  {84, 255, 84},  {84, 255, 255},
                                      {255, 84, 84}, {252, 84, 255}, {255, 255, 84}, {255, 255, 255}};

struct Point {
  double x, y;
};

// Interprets the parsed lines in file order. The transformation, colour and text settings stay in
// force until an operator replaces them, so each object is made from the state at its own moment.
// Lines become elements at once; consecutive curves are gathered first and go out as one spline.
class EpsImport {
 public:
  void run(std::string_view text);

 private:
  void line(const EpsLine& l);
  void EpsStateOperator(const EpsLine& l);
  // The matrix is applied first, then the extra scale and offset, and only the result is turned
  // into millimetres, so E, F, ox and oy are all in points. With A = 2, C = 0, E = 10 and the rest
  // at their defaults, x = 5 gives 20 points, or 7.05556 mm.
  Point EpsTransform(double x, double y) const {
    return {((A * x + C * y + E) * sx + ox) * kPointMm, ((B * x + D * y + F) * sy + oy) * kPointMm};
  }
  Point pair(const EpsLine& l, size_t i) const { return EpsTransform(l.operands[i], l.operands[i + 1]); }
  // The palette index of the current colour.
  int EpsCurrentColor() const;
  void move_to(Point p);
  void line_to(Point p);
  void curve(Point c1, Point c2, Point end);
  void finish_curve();
  void text();
  void layer(const std::string& name);

  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0, sx = 1, sy = 1, ox = 0, oy = 0;
  double rgb[3] = {0, 0, 0};
  bool in_setup = false, in_prolog = false;
  Point current{0, 0};
  // Null until the first move, and again when new_contour fails; the elements are then made
  // without being added to a contour.
  Contour2D* contour = nullptr;
  // The curves not yet written, three points each: start and two controls. The last end point is
  // held in current until finish_curve appends it, so two joined curves give 3 + 3 + 1 = 7 points.
  std::vector<Point> curve_points;
  Point text_at{0, 0};
  double text_size = 0;
  std::string text_buffer;
  int next_level = GetMaxLevel() + 1;
};

void EpsImport::run(std::string_view text) {
  size_t pos = 0;
  std::string_view raw;
  while (EpsReadLine(text, &pos, &raw)) {
    const EpsLine l = EpsParseLine(raw);
    // The text outlives its line, so a text or layer operator standing on a later line still finds
    // the last name or string read.
    if (l.has_text) text_buffer = l.text;
    switch (l.code) {
      case kEpsBeginSetup: in_setup = true; continue;
      case kEpsEndSetup: in_setup = false; continue;
      case kEpsBeginProlog: in_prolog = true; continue;
      case kEpsEndProlog: in_prolog = false; continue;
      default: break;
    }
    // State operators are skipped here along with the drawing ones: a matrix or colour set inside
    // a setup or prolog section has no effect on the page.
    if (in_setup || in_prolog) continue;
    line(l);
  }
  // A curve is written only when something follows it, so one that ends the file has to be flushed
  // here or it would be lost.
  finish_curve();
}

void EpsImport::line(const EpsLine& l) {
  const size_t n = l.operands.size();
  switch (l.code) {
    case kEpsMove:
      // The last two operands are the point, since a width set earlier on the same line leaves its
      // number in front: "0.5 w 10 20 m" has three operands and moves to 10, 20.
      if (n >= 2) move_to(pair(l, n - 2));
      break;
    case kEpsLine: case 76:
      // One operator may carry several points, each joined to the one before; an odd operand at
      // the end is ignored.
      for (size_t i = 0; i + 1 < n; i += 2) line_to(pair(l, i));
      break;
    case kEpsCurve: case 67:
      if (n >= 6) curve(pair(l, 0), pair(l, 2), pair(l, 4));
      break;
    case kEpsCurveV: case 86:
      // The short curve forms give two points instead of three: here the current point doubles as
      // the first control, in the next form the end point doubles as the second.
      if (n >= 4) curve(current, pair(l, 0), pair(l, 2));
      break;
    case kEpsCurveY: case 89:
      if (n >= 4) curve(pair(l, 0), pair(l, 2), pair(l, 2));
      break;
    case kEpsTextAt:
      // Six operands form a matrix whose last two are its translation, which is where the text
      // stands.
      if (n >= 6) text_at = pair(l, 4);
      break;
    case kEpsFont:
      // The size through the transformation's scale, not its translation.
      if (n >= 1) text_size = std::fabs(l.operands[0] * A * sx) * kPointMm;
      break;
    case kEpsText: text(); break;
    case kEpsLayer: layer(text_buffer); break;
    default: EpsStateOperator(l); break;
  }
}

int EpsImport::EpsCurrentColor() const {
  // Clamping keeps the result in 0 .. 255, and a component that is not finite counts as 0, since
  // converting it to int would be undefined. The fraction is cut off: 0.5 gives 127.
  auto level = [](double v) { return static_cast<int>(255 * std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); };
  return NearestPaletteColor(level(rgb[0]), level(rgb[1]), level(rgb[2]));
}

void EpsImport::EpsStateOperator(const EpsLine& l) {
  const std::vector<double>& o = l.operands;
  switch (l.code) {
    case kEpsSetMatrix:
      if (o.size() >= 6) A = o[0], B = o[1], C = o[2], D = o[3], E = o[4], F = o[5];
      break;
    case kEpsResetMatrix:
      A = D = sx = sy = 1;
      B = C = E = F = ox = oy = 0;
      break;
    case kEpsOffsets:
      if (o.size() >= 2) ox = o[0], oy = o[1];
      break;
    case kEpsScale:
      // The two factors replace A and D rather than multiplying them; the other matrix entries
      // stay as they are.
      if (o.size() >= 2) A = o[0], D = o[1];
      break;
    case kEpsRgb:
      if (o.size() >= 3) rgb[0] = o[0], rgb[1] = o[1], rgb[2] = o[2];
      break;
    default: break;  // widths: contours carry none
  }
}

void EpsImport::move_to(Point p) {
  // The pending curve must go out first: it ends at the old current point and belongs to the old
  // contour, and both are replaced below.
  finish_curve();
  current = p;
  contour = new_contour();
  if (contour) contour->colour = EpsCurrentColor();
}

void EpsImport::line_to(Point p) {
  finish_curve();
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // A step too short for an element leaves current where it was, so a run of tiny steps adds up
  // until the distance is long enough to draw and no gap opens in the contour.
  if (std::hypot(p.x - current.x, p.y - current.y) <= get_Zor_epsilon_2d()) return;
  Element2D* e = new_element(kElemLine, nullptr, create_point(current.x, current.y), create_point(p.x, p.y));
  if (e && contour) add_contour_element(contour, e);
  current = p;
}

void EpsImport::curve(Point c1, Point c2, Point end) {
  curve_points.push_back(current);
  curve_points.push_back(c1);
  curve_points.push_back(c2);
  current = end;
}

void EpsImport::finish_curve() {
  if (curve_points.empty()) return;
  curve_points.push_back(current);
  std::vector<double> xs, ys;
  for (const Point& p : curve_points) xs.push_back(p.x), ys.push_back(p.y);
  curve_points.clear();
  // One coordinate that is not finite drops the whole run of curves. The pending list is already
  // empty by now, so the next curve starts afresh.
  for (size_t i = 0; i < xs.size(); ++i)
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return;
  const int n = StraightenBezierGroups(&xs, &ys, kImportTolerance);
  // The count is always 3k + 1 for k remaining groups, so this catches the single point left when
  // every group has collapsed.
  if (n <= 3) return;
  Element2D* e = create_spline_nodraw(n, xs.data(), ys.data());
  if (!e) return;
  e->colour = EpsCurrentColor();
  if (contour) add_contour_element(contour, e);
}

void EpsImport::text() {
  if (text_buffer.empty()) return;
  Text2D t{};
  t.font = get_font("standart.zkf", settings2d().font_truetype);
  t.layout = 1;
  t.arc_r = -1;
  t.x = text_at.x, t.y = text_at.y;
  t.height = t.width = text_size;
  t.string = dup_text2d(text_buffer.c_str(), text_buffer.size());
  if (!t.string) throw std::bad_alloc();
  Text2D* made = new_text(&t);
  if (!made) {
    // When new_text fails the string still belongs to this method and is freed before the
    // exception, which ImportEpsText turns into a refused import.
    free2d(t.string);
    throw std::bad_alloc();
  }
  made->colour = EpsCurrentColor();
  layout_text(made);
}

// Later objects belong to the new level because it is made the working one; the counter moves on
// so that two layers of the same name still get separate levels.
void EpsImport::layer(const std::string& name) {
  AddLevel(next_level, 1, name.c_str());
  SetWorkingLevel(next_level);
  ++next_level;
}

}  // namespace

int NearestPaletteColor(int r, int g, int b) {
  const int c[3] = {r, g, b};
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    long d = 0;
    for (int k = 0; k < 3; ++k) d += static_cast<long>(c[k] - PaletteRgb16[i][k]) * (c[k] - PaletteRgb16[i][k]);
    // The strict comparison keeps the lower index on a tie. Pure red (255, 0, 0) is 87 * 87 = 7569
    // from entry 4 and 2 * 84 * 84 = 14112 from entry 12, so entry 4 wins.
    if (best_d < 0 || d < best_d) best = i, best_d = d;
  }
  return best;
}

int StraightenBezierGroups(std::vector<double>* xs, std::vector<double>* ys, double eps) {
  std::vector<double>& x = *xs;
  std::vector<double>& y = *ys;
  auto d = [&](size_t a, size_t b) { return std::hypot(x[b] - x[a], y[b] - y[a]) < eps; };
  for (size_t i = 0; i + 3 < x.size();) {
    const int small = d(i, i + 1) + d(i + 1, i + 2) + d(i + 2, i + 3);
    if (small == 3) {
      // The group's start point stays and the next group slides into place behind it, so i must
      // not advance: 7 points with a collapsed first group become 4.
      x.erase(x.begin() + static_cast<std::ptrdiff_t>(i + 1), x.begin() + static_cast<std::ptrdiff_t>(i + 4));
      y.erase(y.begin() + static_cast<std::ptrdiff_t>(i + 1), y.begin() + static_cast<std::ptrdiff_t>(i + 4));
      continue;
    }
    if (small == 2) {
      // Only one side has length, so the controls sit on the end points. Moving them to the thirds
      // of the chord keeps the shape but gives an even parameter: x of 0, 0, 0, 9 becomes 0, 3, 6,
      // 9.
      x[i + 1] = x[i] + (x[i + 3] - x[i]) / 3, y[i + 1] = y[i] + (y[i + 3] - y[i]) / 3;
      x[i + 2] = x[i] + 2 * (x[i + 3] - x[i]) / 3, y[i + 2] = y[i] + 2 * (y[i + 3] - y[i]) / 3;
    }
    // Neighbouring groups share a point, hence a step of three and not four.
    i += 3;
  }
  return static_cast<int>(x.size());
}

int ImportEpsText(const std::string& text, const char* name) {
  const size_t start = text.find("%!");
  if (start == std::string::npos) {
    error_message2d(kNotPostScript, name);
    return 0;
  }
  ToleranceScope2D tolerance(kImportTolerance);
  // Must be built before the interpreter runs, because it remembers the ends of the detail's lists
  // as they are now.
  ImportUndo2D made;
  try {
    EpsImport im;
    // Anything in front of the "%!" mark is passed over, and the rest of the mark's own line is
    // parsed like any other line.
    im.run(std::string_view(text).substr(start + 2));
  } catch (const std::bad_alloc&) {
    made.take_back();
    error_message2d(201);
    return 0;
  }
  return 1;
}

}  // namespace zor2d

extern "C" int ImportEpsOutlines(const char* path) {
  std::string text;
  if (!zor2d::read_import_file(path, zor2d::kMaxEpsBytes, &text)) return 0;
  return zor2d::ImportEpsText(text, path);
}
