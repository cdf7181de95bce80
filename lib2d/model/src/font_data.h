#pragma once
// What a loaded FontEntry holds, the measuring state of each font kind,
// and the one place where the strokes of a glyph, in design units, are
// placed in the drawing and sent to their output mode.
#include <vector>

#include "lib2d/text_fonts.h"
#include "lib2d/zkf_font.h"

struct Contour2D;
struct FontEntry;

struct FontData2D {
  int kind = 0;  // 0 stroke font, 1 TrueType
  ZkfFont zkf;
  void* face = nullptr;  // FT_Face of a TrueType entry
  double grid = 1;       // design units per text height
};
FontData2D* font_data(const FontEntry* font);

// One per font kind.
struct TextMeasure2D {
  int on = 0;
  double length = 0, low = 0, high = 0;
  void widen(double h) {
    if (h < low) low = h;
    if (h > high) high = h;
  }
};
TextMeasure2D& text_measure(int kind);

// The arguments of one character's call.
struct CharCall2D {
  int mode;
  const char* text;
  int colour;
  double ax, ay, ux, uy;
  double* x;
  double* y;
  int kerning_mode;
  const signed char* spacing;
  const char* text_start;
};
// The kerning in design units between the character and the next one by
// the call's kerning mode (0 for the last character).
int call_kerning(FontEntry* font, const CharCall2D& c, int code, int next_code);
// A character without a glyph: measured as one advance and the text
// height, the pen moved by the advance vector. A stroke font (`box`) also
// draws or picks the character box in modes 1 and 3 and reports error 521
// in mode -1. A negative colour leaves it out altogether.
void missing_glyph(const CharCall2D& c, int kind, int code, bool box);

// The strokes of one glyph. Points are in design units; the vectors are
// already divided by the grid height. While measuring nothing is output:
// every point widens the height range.
class GlyphStrokes2D {
 public:
  GlyphStrokes2D(const CharCall2D& call, double grid, TextMeasure2D* measure, double contour_height);
  void place(double X, double Y, double* x, double* y) const {
    *x = x0_ + X * ax_ + Y * ux_;
    *y = y0_ + X * ay_ + Y * uy_;
  }
  void move(double X, double Y);
  void line(double X, double Y);
  void arc(double Xm, double Ym, double Xe, double Ye);
  void bezier(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // The pen past the glyph: its advance width plus the kerning, both in
  // design units, which a measure also counts.
  void finish(double width, int kerning, double* x, double* y);

 private:
  void measure_point(double Y);
  void begin_stroke();
  void output_line(double x1, double y1, double x2, double y2);
  void output_arc(double sx, double sy, double mx, double my, double ex, double ey, double cx, double cy, double r);
  void output_curve(const double* xs, const double* ys, int n);
  void take_element(struct Element2D* e);

  int mode_, colour_;
  const TextStrokeOutput* out_;
  double x0_, y0_, ax_, ay_, ux_, uy_, up_length_;
  bool conformal_;
  TextMeasure2D* measure_;
  double contour_height_;
  double px_ = 0, py_ = 0;  // the last point, design units
  double qx_ = 0, qy_ = 0;  // and placed
  bool pending_ = true;     // a new contour, pass or move-to before the next stroke
  Contour2D* contour_ = nullptr;
};

// The contour height that text strokes of mode 0 give their contours.
double stroke_contour_height(int kind);
void set_stroke_contour_height(int kind, double height);

// ---- TrueType twins ----
int truetype_load(FontEntry* font);
void truetype_unload(FontData2D* data);
int truetype_has_glyph(FontData2D* data, const char* text);
void truetype_render(FontEntry* font, const CharCall2D& c);
void truetype_advance(FontEntry* font, const CharCall2D& c);
int truetype_kerning(const FontData2D* data, int code, int next_code);
// Sends the contours of a glyph outline (an FT_Outline in design units)
// as strokes: each contour a move, lines and cubic Bezier segments, and a
// closing line when it ends farther than the 2D tolerance from its start.
void walk_glyph_outline(const void* ft_outline, GlyphStrokes2D& strokes);
