// Texts and dimensions on screen: characters stroked through the font
// routines' screen output, placeholders for texts too small to read, and
// dimensions through the one dimension geometry.
#include "lib2d/text_draw2d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib2d/context2d.h"
#include "lib2d/core_link.h"
#include "lib2d/dimension_geometry2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_layout2d.h"
#include "lib2d/tolerance_text.h"
#include "lib2d/view2d.h"

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.14159265358979323846;
constexpr int kHighlightStyle = 4;
constexpr int kSmallTextRatio = 132;  // a text narrower than the window over this is a placeholder

// The arrow length of the dimension last drawn.
struct ArrowLength2D {
  double length = 0;
};
double& arrow_length() { return session_context2d().parts.get<ArrowLength2D>().length; }

// The screen output of the font routines: lines, arcs and splines go to
// the drawing routines as they are.
void ScreenBezier(int colour, const double xs[4], const double ys[4]) {
  const View2D& v = view2d();
  // DrawBezier2D takes no colour, so the colour is set as drawing state just before it.
  SetDrawColor2D(colour);
  DrawBezier2D(0, 1, xs, ys, v.clip_xmin, v.clip_ymin, v.clip_xmax, v.clip_ymax);
}

// The variable exists for its initialiser, which installs the screen output during static
// initialisation, so no start-up call is needed.
[[maybe_unused]] const bool g_screen_output = [] {
  TextStrokeOutput out;
  out.line = DrawLine2D;
  out.arc = DrawArc2D;
  out.curve = DrawSpline2D;
  out.bezier = ScreenBezier;
  set_text_stroke_output(kStrokeScreen, out);
  return true;
}();

// The box lies wholly on one side of the window (no rejection under a
// preview transform).
bool box_outside(const Box2D& b) {
  const View2D& v = view2d();
  // An empty box counts as not outside: a text that could not be measured is still drawn rather
  // than dropped.
  if (v.transform_mode != 0 || b.empty()) return false;
  return b.xmax < v.clip_xmin || b.xmin > v.clip_xmax || b.ymax < v.clip_ymin || b.ymin > v.clip_ymax;
}

// Tests the parallelogram spanned by the character's two vectors. All four corners are needed,
// since a turned or slanted character can reach the window with any of them.
bool character_outside(const TextCharacter2D& ch, double x, double y) {
  Box2D b;
  b.add(x, y);
  b.add(x + ch.ax, y + ch.ay);
  b.add(x + ch.ux, y + ch.uy);
  b.add(x + ch.ax + ch.ux, y + ch.ay + ch.uy);
  return box_outside(b);
}

// Strokes the characters meeting the window; the others are only stepped over.
TextCharacterVisit2D stroke_visit(const Text2D* t, int mode, int colour) {
  // The visitor holds the text by pointer, so the text must outlive the walk. Both branches move x
  // and y on; a skipped character that did not would shift those after it.
  return [t, mode, colour](const TextCharacter2D& ch, double* x, double* y, bool draw) {
    if (draw && !character_outside(ch, *x, *y))
      render_character(t->font, mode, colour, ch, x, y);
    else
      advance_character(t->font, ch, x, y);
  };
}

void placeholder_line(int colour, double x, double y, double dx, double dy) { DrawLine2D(colour, x, y, x + dx, y + dy); }

// Four lines for a straight text, two arcs and two lines for one along an arc.
void draw_placeholder(const Text2D* t, int colour, double px, double py) {
  // Angle a runs along the base line and b up the characters: with angle 0 and slant 15 degrees, b
  // is 75 degrees.
  const double a = t->angle * kDegree, b = a - t->slant * kDegree + kHalfPi;
  const int n = t->string ? static_cast<int>(std::strlen(t->string)) : 0;
  // Ten characters with spacing2 0.5 and a laid length of 40 give 45. A negative width or height
  // turns the run or the rise round, as mirrored text needs.
  double L = n * t->spacing2 + t->laid_length;
  if (t->width < 0) L = -L;
  const double H = t->height < 0 ? -t->high_extent : t->high_extent;
  if (std::abs(t->layout) != 2 || t->arc_r <= 0) {
    const double ax = L * std::cos(a), ay = L * std::sin(a), ux = H * std::cos(b), uy = H * std::sin(b);
    placeholder_line(colour, px, py, ax, ay);
    placeholder_line(colour, px, py, ux, uy);
    placeholder_line(colour, px + ax, py + ay, ux, uy);
    placeholder_line(colour, px + ux, py + uy, ax, ay);
    return;
  }
  const double R = t->arc_r, R2 = R + H, cx = t->arc_cx, cy = t->arc_cy, round = 2 * kPi * R;
  // A text longer than the circle is cut to one turn less a character width, so its ends do not
  // overlap: radius 10 and width 3 give 62.83 - 3 = 59.83. In the negative case the width is
  // negative too, which gives -59.83.
  if (L > round) L = round - t->width;
  if (L < -round) L = -round - t->width;
  // Length over radius is the angle covered. It is subtracted, so a positive length runs clockwise
  // from the start: radius 10 and length 31.4 cover about half a turn.
  const double f0 = std::atan2(py - cy, px - cx), fm = f0 - L / (2 * R), f1 = f0 - L / R;
  auto on = [&](double r, double f, double* x, double* y) { *x = cx + r * std::cos(f), *y = cy + r * std::sin(f); };
  double mx, my, ex, ey, ox0, oy0, oxm, oym, ox1, oy1;
  on(R, fm, &mx, &my);
  on(R, f1, &ex, &ey);
  on(R2, f0, &ox0, &oy0);
  on(R2, fm, &oxm, &oym);
  on(R2, f1, &ox1, &oy1);
  DrawArc2D(colour, px, py, mx, my, ex, ey, cx, cy, R);
  DrawLine2D(colour, px, py, ox0, oy0);
  DrawLine2D(colour, ox1, oy1, ex, ey);
  // A negative height of at least the radius brings the second arc to the centre or past it, and
  // that arc is then left out.
  if (R2 > 0) DrawArc2D(colour, ox0, oy0, oxm, oym, ox1, oy1, cx, cy, std::fabs(R2));
}

// Steps 3 on of a text's drawing: anchor, culling, then the characters
// (or the placeholder). 0 when nothing was drawn.
int draw_text(int colour, Text2D* t, bool placeholder, double upper, double lower, bool dimension) {
  // The sign of the layout selects the stroke mode, while its absolute value tells the placeholder
  // whether the text is straight or on an arc.
  const int mode = t->layout < 0 ? kStrokeScreenReport : kStrokeScreen;
  double px = t->x, py = t->y;
  {
    DisplayLock2D lock;
    zor2d::TextAnchorPoint(t, &px, &py);
  }
  Box2D box;
  if (dimension)
    dimension_text_extents(&box, t, upper, lower);
  else
    text_extents(&box, t);
  // Culling comes before the font is read, so a text outside the window costs no font loading.
  if (box_outside(box)) return 0;
  const bool selected = t->selected != 0;
  // With a window 1320 wide, a character width of 5 gives 660 and becomes a placeholder; a width
  // of 10 gives 1320, which is not less, and is stroked.
  if (placeholder && std::fabs(t->width) * kSmallTextRatio < view2d().width) {
    if (selected) SetLineStyle2D(kHighlightStyle);
    draw_placeholder(t, colour, px, py);
    SetLineStyle2D(0);
    return 1;
  }
  // A failed read returns before anything is drawn. After a successful one the path leads to
  // release_font below; an early return added in between would have to release the font itself.
  if (!ReadZkfFont(t->font)) return 0;
  {
    DisplayLock2D lock;
    if (selected) SetLineStyle2D(kHighlightStyle);
    if (dimension)
      walk_dimension_text(t, upper, lower, true, &px, &py, stroke_visit(t, mode, colour));
    else if (t->string)
      walk_text_characters(t, t->string, 1, &px, &py, stroke_visit(t, mode, colour));
    SetLineStyle2D(0);
  }
  release_font(t->font);
  return 1;
}

// Passed to the callbacks through the writer's user pointer. Lines and arcs use the converted
// colour; the text needs the model colour, because DrawDimensionText2D converts it itself and
// would otherwise convert twice.
struct ScreenDimension {
  int colour;
  int model_colour;
};

void dim_segment(double x1, double y1, double x2, double y2, void* user) {
  DrawLine2D(static_cast<ScreenDimension*>(user)->colour, x1, y1, x2, y2);
}

void dim_arc(double x1, double y1, double xm, double ym, double x2, double y2, void* user) {
  DrawArcThroughPoints2D(static_cast<ScreenDimension*>(user)->colour, x1, y1, xm, ym, x2, y2);
}

void dim_text(const Text2D* t, double upper, double lower, void* user) {
  DrawDimensionText2D(static_cast<ScreenDimension*>(user)->model_colour, const_cast<Text2D*>(t), upper, lower);
}

// The writer keeps the pointer, so the ScreenDimension must live as long as the writer is used;
// the callers here hold it on their stack during the call.
zor2d::DimensionWriter screen_writer(ScreenDimension* s) {
  zor2d::DimensionWriter w;
  w.segment = dim_segment;
  w.arc = dim_arc;
  w.text = dim_text;
  w.user = s;
  w.leader_by_foot = true;
  return w;
}

}  // namespace

double CurrentArrowLength2D() { return arrow_length(); }
void SetArrowLength2D(double length) { arrow_length() = length; }

// The result is 0 for a null text, one outside the window or one whose font cannot be read, and 1
// for a placeholder as well as for full strokes.
int DrawTextColoured2D(int model_colour, Text2D* t) {
  if (!t) return 0;
  return draw_text(ModelColourToDraw2D(model_colour), t, true, 0, 0, false);
}

void DrawDimensionText2D(int model_colour, Text2D* t, double upper, double lower) {
  if (t) draw_text(ModelColourToDraw2D(model_colour), t, false, upper, lower, true);
}

void DrawDimensionColoured2D(int model_colour, Dimension2D* d) {
  if (!d) return;
  ScreenDimension s{ModelColourToDraw2D(model_colour), model_colour};
  if (d->selected) SetLineStyle2D(kHighlightStyle);
  // The text takes over the dimension's colour and selection, overwriting its own fields, since
  // draw_text reads the selection from the text.
  d->text.colour = d->colour;
  d->text.selected = d->selected;
  // Arrows are as long as the text is high. The value stays in the session afterwards, and later
  // calls of DrawDimLine2D and DrawArcDimLine2D take it from there.
  arrow_length() = std::fabs(d->text.height);
  WriteDimension(*d, screen_writer(&s));
  SetLineStyle2D(0);
}

// The arrow size is the one last stored, so a caller that wants another calls SetArrowLength2D
// first. The colour is a drawing colour already and is not converted.
void DrawDimLine2D(int colour, int style, double x1, double y1, double x2, double y2) {
  ScreenDimension s{colour, 0};
  zor2d::WriteDimensionLine(screen_writer(&s), style, arrow_length(), x1, y1, x2, y2);
}

void DrawArcDimLine2D(int colour, int style, double x1, double y1, double x2, double y2, double cx, double cy,
                      double) {
  ScreenDimension s{colour, 0};
  zor2d::WriteArcDimensionLine(screen_writer(&s), style, arrow_length(), x1, y1, x2, y2, cx, cy);
}

void DrawDimLeader2D(int colour, Text2D* t, double tx, double ty, double x1, double y1, double x2, double y2) {
  if (!t) return;
  ScreenDimension s{colour, 0};
  zor2d::WriteDimensionLeader(screen_writer(&s), *t, tx, ty, x1, y1, x2, y2);
}

void PreviewFontText2D(HDC dc, const RECT& box, const char* font_name, int truetype) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  // A null device context or a box without area is refused before any drawing state is touched.
  if (!dc || w <= 0 || h <= 0) return;
  HandedOverContext2D scope(dc, w, h);
  // World units equal pixels of the box here. A width of 220 gives c = 20, so characters are 17
  // wide and 23.4 high.
  SetWorldBounds2D(0, 0, w, h);
  UpdatePixelExtent2D();
  const View2D& v = view2d();
  const double c = v.width / 11;
  const double ax = 0.85 * c, uy = 1.3 * 0.9 * c;
  FontEntry entry{};
  // The entry starts zeroed and the copy stops one byte short, so a long name is cut but still
  // terminated. A null name becomes an empty one.
  std::strncpy(entry.name, font_name ? font_name : "", sizeof entry.name - 1);
  entry.truetype = truetype;
  // Loading finds the stroke font's file (or the standard font) itself.
  if (ReadZkfFont(&entry)) {
    // Each probe character that has a glyph brings its three samples.
    const char* probes[4][2] = {{"A", "ABC"}, {"a", "abc"}, {"\xC0", "\xC0\xC1\xD1"}, {"\xE0", "\xE0\xE1\xF1"}};
    std::string sample;
    for (const auto& p : probes)
      if (font_has_glyph(&entry, p[0])) sample += p[1];
    double x = v.xmin + 0.5 * c, y = v.ymin + 0.5 * c;
    // Four probes with three characters make at most 12. The row also ends once x has passed 80
    // percent of the width, which keeps wide fonts from running on.
    for (size_t i = 0; i < sample.size() && i < 16 && x < v.xmin + 0.8 * v.width; ++i)
      render_text_strokes(&entry, kStrokeScreen, &sample[i], 0, ax, 0, 0, uy, &x, &y, 2, nullptr, nullptr);
    release_font(&entry);
  }
  // The entry is local to this call, so it is unloaded whether or not the font could be read.
  unload_font(&entry);
}

namespace {

// The character table shown in place of the detail while a font is being
// chosen, laid out over the world window the drawing had when it began.
struct FontPreviewState2D {
  bool on = false;
  std::string name;
  int truetype = 0;
  double x0 = 0, y0 = 0, width = 0, height = 0;
};

FontPreviewState2D& font_preview_state() {
  return session_context2d().parts.get<FontPreviewState2D>();
}

}  // namespace

// Returns 1 whenever the preview is on, even if the font could not be read, and 0 when it is off
// and nothing was drawn.
int DrawFontPreview2D() {
  const FontPreviewState2D& s = font_preview_state();
  if (!s.on) return 0;
  FitWindowToAspect2D();
  // Sizes come from the saved window, not the current view. A width of 100 gives c = 4, characters
  // 3.4 by 3.6, columns 4.44 apart and rows 4.71 apart.
  const double c = s.width * 0.04;
  const double ax = 0.85 * c, uy = 0.9 * c;
  const double first_x = s.x0 + 2 * c;
  double row_x = first_x, row_y = s.y0 + 0.8666666666666667 * s.height;
  FontEntry entry{};
  std::strncpy(entry.name, s.name.c_str(), sizeof entry.name - 1);
  entry.truetype = s.truetype;
  if (ReadZkfFont(&entry)) {
    // Codes 32 to 255 are 224 characters; at 17 to a row they fill 13 rows and leave 3 for a
    // fourteenth. An aborted redraw ends the table early but still releases the font.
    for (int code = 32, n = 0; code <= 255 && !RedrawAborted2D(); ++code) {
      const char one[2] = {static_cast<char>(code), 0};
      // The call gets copies to move, so the grid position in row_x and row_y does not depend on
      // character widths.
      double x = row_x, y = row_y;
      render_text_strokes(&entry, kStrokeScreen, one, 15, ax, 0, 0, uy, &x, &y, 2, nullptr, nullptr);
      if (++n % 17 == 0) {
        row_x = first_x;
        row_y -= c * 1.1764705882352942;
      } else {
        row_x += c * 1.1111111111111112;
      }
    }
    release_font(&entry);
  }
  unload_font(&entry);
  return 1;
}

// A font name turns the preview on or changes its font; null turns it off and brings the drawing's
// window back.
void SetFontPreview2D(const char* font, int truetype) {
  DisplayLock2D lock;
  FontPreviewState2D& s = font_preview_state();
  View2D& v = view2d();
  if (font) {
    // The window is saved when the preview starts, not on a change of font, which would replace
    // the drawing's window with whatever the preview shows by then.
    if (!s.on) s.x0 = v.xmin, s.y0 = v.ymin, s.width = v.width, s.height = v.height;
    s.name = font;
    s.truetype = truetype;
    s.on = true;
    return;
  }
  // The bounds must be restored before the state is cleared, because they are read from it.
  // Without the test, a null call while no preview is on would set a window of zero size.
  if (s.on) SetWorldBounds2D(s.x0, s.y0, s.width, s.height);
  s = FontPreviewState2D{};
}

int FontPreviewShown2D() { return font_preview_state().on ? 1 : 0; }
