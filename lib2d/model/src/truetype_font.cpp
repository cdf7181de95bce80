// The TrueType twin of the stroke fonts: a face per font entry read
// through FreeType at its own design size, its glyph outlines walked into
// moves, lines and cubic Bezier segments.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <array>
#include <cmath>
#include <mutex>
#include <string>

#include "font_data.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "platform/codepage.h"
#include "platform/font_families.h"

namespace {

constexpr int kSpace = 32;

// One FreeType library for the 2D library's faces.
struct FreeTypeContext {
  std::mutex mutex;
  FT_Library library = nullptr;
  ~FreeTypeContext() {
    if (library) FT_Done_FreeType(library);
  }
};
FreeTypeContext& freetype() {
  // One FreeType library for the process: its faces serve every detail.
  static FreeTypeContext context;
  return context;
}

FT_Library library() {
  FreeTypeContext& c = freetype();
  std::lock_guard lock(c.mutex);
  if (!c.library && FT_Init_FreeType(&c.library) != 0) c.library = nullptr;
  return c.library;
}

FT_Face face(const FontData2D* d) { return static_cast<FT_Face>(d->face); }

// The Unicode character of a text byte (Windows-1251). Every glyph
// lookup asks, so the upper half is converted once.
FT_ULong code_point(unsigned char c) {
  static const std::array<FT_ULong, 128> upper = [] {
    std::array<FT_ULong, 128> table{};
    for (int i = 0; i < 128; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      const std::string u = plat::cp1251_to_utf8(std::string_view(&byte, 1));
      if (u.size() == 2) table[i] = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
      if (u.size() == 3) table[i] = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    }
    return table;
  }();
  return c < 0x80 ? c : upper[c - 0x80];
}

FT_UInt glyph_index(const FontData2D* d, int code) {
  const FT_ULong u = code_point(static_cast<unsigned char>(code));
  return u ? FT_Get_Char_Index(face(d), u) : 0;
}

// Loads the outline of the character in design units; false when the
// face has none (or an empty one).
bool load_outline(const FontData2D* d, int code) {
  const FT_UInt index = glyph_index(d, code);
  if (index == 0 || FT_Load_Glyph(face(d), index, FT_LOAD_NO_SCALE) != 0) return false;
  const FT_GlyphSlot g = face(d)->glyph;
  return g->format == FT_GLYPH_FORMAT_OUTLINE && g->outline.n_points > 0;
}

// The horizontal cell increment of a character, design units.
double advance_width(const FontData2D* d, int code) {
  const FT_UInt index = glyph_index(d, code);
  FT_Fixed a = 0;
  if (index == 0 || FT_Get_Advance(face(d), index, FT_LOAD_NO_SCALE, &a) != 0) return 0;
  return static_cast<double>(a);
}

// ---- The outline walk ----

struct OutlineWalk {
  GlyphStrokes2D* g;
  double tolerance;
  double cx = 0, cy = 0;  // current point
  double sx = 0, sy = 0;  // the contour's start
  bool open = false;
};
OutlineWalk& walk(void* user) { return *static_cast<OutlineWalk*>(user); }

int move_to(const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  w.cx = w.sx = static_cast<double>(to->x);
  w.cy = w.sy = static_cast<double>(to->y);
  w.g->move(w.cx, w.cy);
  return 0;
}

int line_to(const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  const double x = static_cast<double>(to->x), y = static_cast<double>(to->y);
  // The line back to the contour's start closes it only when the contour
  // ends farther than the tolerance away.
  if (x == w.sx && y == w.sy && std::fabs(w.cx - w.sx) + std::fabs(w.cy - w.sy) <= w.tolerance) {
    w.cx = x, w.cy = y;
    return 0;
  }
  w.g->line(x, y);
  w.cx = x, w.cy = y;
  return 0;
}

// A quadratic piece P0, Q, P2 is the cubic P0, P0 + 2/3 (Q - P0), P2 + 2/3 (Q - P2), P2.
int conic_to(const FT_Vector* q, const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  const double qx = static_cast<double>(q->x), qy = static_cast<double>(q->y);
  const double x = static_cast<double>(to->x), y = static_cast<double>(to->y);
  w.g->bezier(w.cx + 2.0 / 3.0 * (qx - w.cx), w.cy + 2.0 / 3.0 * (qy - w.cy), x + 2.0 / 3.0 * (qx - x),
              y + 2.0 / 3.0 * (qy - y), x, y);
  w.cx = x, w.cy = y;
  return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  OutlineWalk& w = walk(user);
  w.g->bezier(static_cast<double>(c1->x), static_cast<double>(c1->y), static_cast<double>(c2->x),
              static_cast<double>(c2->y), static_cast<double>(to->x), static_cast<double>(to->y));
  w.cx = static_cast<double>(to->x), w.cy = static_cast<double>(to->y);
  return 0;
}

bool make_face(const char* name, FT_Face* out) {
  FT_Library lib = library();
  if (!lib) return false;
  const std::string file = plat::truetype_font_file(name ? name : "");
  return !file.empty() && FT_New_Face(lib, file.c_str(), 0, out) == 0;
}

}  // namespace

void walk_glyph_outline(const void* ft_outline, GlyphStrokes2D& strokes) {
  OutlineWalk w{&strokes, get_Zor_epsilon_2d()};
  FT_Outline_Funcs funcs{};
  funcs.move_to = move_to;
  funcs.line_to = line_to;
  funcs.conic_to = conic_to;
  funcs.cubic_to = cubic_to;
  FT_Outline_Decompose(const_cast<FT_Outline*>(static_cast<const FT_Outline*>(ft_outline)), &funcs, &w);
}

int truetype_face_exists(const char* face_name) {
  FT_Face f = nullptr;
  if (!make_face(face_name, &f)) return 0;
  FT_Done_Face(f);
  return 1;
}

int truetype_load(FontEntry* font) {
  FT_Face f = nullptr;
  if (!make_face(font->name, &f)) return 0;
  FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  // A text's height is that of its capital A.
  const FT_UInt a = FT_Get_Char_Index(f, 'A');
  if (a == 0 || FT_Load_Glyph(f, a, FT_LOAD_NO_SCALE) != 0 || f->glyph->metrics.height <= 0) {
    FT_Done_Face(f);
    return 0;
  }
  auto* d = new FontData2D;
  d->kind = 1;
  d->face = f;
  d->grid = static_cast<double>(f->glyph->metrics.height);
  font->stroke_data = d;
  return 1;
}

void truetype_unload(FontData2D* d) {
  if (d->face) FT_Done_Face(face(d));
  d->face = nullptr;
}

int truetype_has_glyph(FontData2D* d, const char* text) {
  DisplayLock2D lock;
  return load_outline(d, static_cast<unsigned char>(text[0])) ? 1 : 0;
}

int truetype_kerning(const FontData2D* d, int code, int next_code) {
  if (!FT_HAS_KERNING(face(d))) return 0;
  const FT_UInt left = glyph_index(d, code), right = glyph_index(d, next_code);
  FT_Vector k{0, 0};
  if (!left || !right || FT_Get_Kerning(face(d), left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
  return static_cast<int>(2 * k.x);
}

void truetype_render(FontEntry* font, const CharCall2D& c) {
  const FontData2D* d = font_data(font);
  const int code = static_cast<unsigned char>(c.text[0]);
  TextMeasure2D& m = text_measure(1);
  DisplayLock2D lock;
  if (code == kSpace) {
    // A space is measured like any character: layout and drawing agree.
    const double s = advance_width(d, code) / d->grid;
    if (m.on) m.length += s * std::hypot(c.ax, c.ay);
    *c.x += s * c.ax;
    *c.y += s * c.ay;
    return;
  }
  if (!load_outline(d, code)) return missing_glyph(c, 1, code, false);
  const int next = static_cast<unsigned char>(c.text[1]);
  const int k = call_kerning(font, c, code, next);
  const double w = static_cast<double>(face(d)->glyph->advance.x);
  GlyphStrokes2D g(c, d->grid, m.on ? &m : nullptr, stroke_contour_height(1));
  g.move(0, 0);
  walk_glyph_outline(&face(d)->glyph->outline, g);
  g.finish(w, k, c.x, c.y);
}

void truetype_advance(FontEntry* font, const CharCall2D& c) {
  const FontData2D* d = font_data(font);
  const int code = static_cast<unsigned char>(c.text[0]);
  DisplayLock2D lock;
  if (code != kSpace && !load_outline(d, code)) {
    *c.x += c.ax, *c.y += c.ay;
    return;
  }
  const int k = code == kSpace ? 0 : call_kerning(font, c, code, static_cast<unsigned char>(c.text[1]));
  const double s = (advance_width(d, code) + k) / d->grid;
  *c.x += s * c.ax;
  *c.y += s * c.ay;
}
