// Fonts of texts through FreeType: a face per font entry, its glyph
// outlines turned into moves, lines and cubic Bezier segments.
#include "lib2d/text_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <string>

#include "lib2d/detail.h"
#include "platform/codepage.h"
#include "platform/font_families.h"

namespace {

// One FreeType library for the 2D library's fonts; faces hang on the entries.
struct FontContext {
  FT_Library library = nullptr;
  ~FontContext() {
    if (library) FT_Done_FreeType(library);
  }
};
FontContext& fonts() {
  static FontContext context;
  return context;
}

struct LoadedFace {
  FT_Face face = nullptr;
  double grid = 1;  // design units per text height: the height of "A"
  bool stand_in = false;
};

LoadedFace* loaded(const FontEntry* font) {
  return font ? static_cast<LoadedFace*>(font->stroke_data) : nullptr;
}

// The Unicode character of a text byte: Windows-1251, with the stroke
// fonts' own signs for degree, plus-minus and diameter.
FT_ULong code_point(unsigned char c, bool stroke_signs) {
  if (stroke_signs) {
    if (c == 0x80) return 0x00B0;
    if (c == 0x81) return 0x00B1;
    if (c == 0x82) return 0x2300;
  }
  if (c < 0x80) return c;
  const std::string u = plat::cp1251_to_utf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (u.size() == 2) return ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
  if (u.size() == 3) return ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  return '?';
}

// Loads the glyph of the character in design units; false when the face has none.
bool load_glyph(const LoadedFace& f, const char* text) {
  const FT_UInt index = FT_Get_Char_Index(f.face, code_point(static_cast<unsigned char>(*text), f.stand_in));
  return index != 0 && FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE) == 0;
}

// Walks an outline, placing its design points and sending the strokes.
struct OutlineWalk {
  const TextStrokeSink* sink;
  double x0, y0, ax, ay, ux, uy;  // vectors already divided by the grid height
  double px = 0, py = 0;          // current point in design units
  bool move_pending = false;

  void place(double X, double Y, double* x, double* y) const {
    *x = x0 + X * ax + Y * ux;
    *y = y0 + X * ay + Y * uy;
  }
  // A drawing stroke after a move starts at the moved-to point.
  void begin_stroke() {
    if (!move_pending) return;
    double x, y;
    place(px, py, &x, &y);
    sink->move(x, y);
    move_pending = false;
  }
  void bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
    begin_stroke();
    const double X[4] = {px, x1, x2, x3}, Y[4] = {py, y1, y2, y3};
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) place(X[i], Y[i], &xs[i], &ys[i]);
    sink->bezier(xs, ys);
    px = x3, py = y3;
  }
};

OutlineWalk& walk(void* user) { return *static_cast<OutlineWalk*>(user); }

int move_to(const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  w.px = to->x, w.py = to->y;
  w.move_pending = true;
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  // The outline closes each polygon with a line back to its start, which
  // is empty when the polygon already ends there.
  if (to->x == w.px && to->y == w.py) return 0;
  w.begin_stroke();
  double x, y;
  w.place(to->x, to->y, &x, &y);
  w.sink->line(x, y);
  w.px = to->x, w.py = to->y;
  return 0;
}

// A quadratic piece P0, Q, P2 is the cubic P0, P0 + 2/3 (Q - P0), P2 + 2/3 (Q - P2), P2.
int conic_to(const FT_Vector* q, const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  const double x1 = w.px + 2.0 / 3.0 * (q->x - w.px), y1 = w.py + 2.0 / 3.0 * (q->y - w.py);
  const double x2 = to->x + 2.0 / 3.0 * (q->x - to->x), y2 = to->y + 2.0 / 3.0 * (q->y - to->y);
  w.bezier(x1, y1, x2, y2, to->x, to->y);
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  walk(user).bezier(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
  return 0;
}

void advance_pen(const LoadedFace& f, const double a[2], double* x, double* y) {
  const double w = static_cast<double>(f.face->glyph->advance.x) / f.grid;
  *x += w * a[0];
  *y += w * a[1];
}

}  // namespace

int ReadZkfFont(FontEntry* font) {
  if (!font) return 0;
  if (font->stroke_data) return 1;
  FontContext& c = fonts();
  if (!c.library && FT_Init_FreeType(&c.library) != 0) {
    c.library = nullptr;
    return 0;
  }
  const bool stand_in = !font->truetype;
  const std::string file = plat::truetype_font_file(stand_in ? kStrokeFontStandIn : font->name);
  if (file.empty()) return 0;
  auto* f = new LoadedFace;
  f->stand_in = stand_in;
  if (FT_New_Face(c.library, file.c_str(), 0, &f->face) != 0) {
    delete f;
    return 0;
  }
  FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
  // A text's height is that of its capital A.
  const FT_UInt a = FT_Get_Char_Index(f->face, 'A');
  if (a == 0 || FT_Load_Glyph(f->face, a, FT_LOAD_NO_SCALE) != 0 || f->face->glyph->metrics.height <= 0) {
    FT_Done_Face(f->face);
    delete f;
    return 0;
  }
  f->grid = static_cast<double>(f->face->glyph->metrics.height);
  font->stroke_data = f;
  return 1;
}

void release_font(FontEntry*) {}

void unload_font(FontEntry* font) {
  LoadedFace* f = loaded(font);
  if (!f) return;
  FT_Done_Face(f->face);
  delete f;
  font->stroke_data = nullptr;
}

void render_text_strokes(FontEntry* font, const char* text, const double a[2], const double u[2], double* x,
                         double* y, const TextStrokeSink& sink) {
  const LoadedFace* f = loaded(font);
  if (!f || !text || !*text || !load_glyph(*f, text)) return;
  OutlineWalk w{&sink, *x, *y, a[0] / f->grid, a[1] / f->grid, u[0] / f->grid, u[1] / f->grid};
  if (f->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    FT_Outline_Decompose(&f->face->glyph->outline, &funcs, &w);
  }
  advance_pen(*f, a, x, y);
}

void char_advance(FontEntry* font, const char* text, const double a[2], const double*, double* x, double* y) {
  const LoadedFace* f = loaded(font);
  if (!f || !text || !*text || !load_glyph(*f, text)) return;
  advance_pen(*f, a, x, y);
}
