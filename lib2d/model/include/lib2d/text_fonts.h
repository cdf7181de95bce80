#pragma once
// The fonts of texts and dimension texts: loading a text's font and the
// strokes of one character, placed in the drawing by two vectors.
//
// TrueType faces are read through FreeType; a stroke font (kind 0) is drawn
// in the stand-in face kStrokeFontStandIn, whose glyphs for the codes 128,
// 129 and 130 are the degree, plus-minus and diameter signs of the stroke
// fonts. A design point (X, Y) of a glyph lands at
// pen + X·a/h + Y·u/h, h being the height of the face's capital A.
struct FontEntry;

inline constexpr const char* kStrokeFontStandIn = "DejaVu Sans";

// Where the strokes of a character go. A stroke starts with a move; arcs
// run from the pen through a middle point; Bezier point 0 is the pen.
struct TextStrokeSink {
  void (*move)(double x, double y);
  void (*line)(double x, double y);
  void (*arc)(double xm, double ym, double xe, double ye);
  void (*bezier)(const double xs[4], const double ys[4]);
};

// 1 when the font is loaded (or was), 0 when it cannot be had.
int ReadZkfFont(FontEntry* font);
// Called after every use; the font stays loaded as long as its entry lives.
void release_font(FontEntry* font);
// Frees what loading took (by the font list when it frees the entry).
void unload_font(FontEntry* font);

// The strokes of the character at text[0] from the pen (*x, *y) along the
// advance vector a and the up vector u; the pen moves on to where the next
// character starts. A character the font has no glyph for gives nothing
// and leaves the pen.
void render_text_strokes(FontEntry* font, const char* text, const double a[2], const double u[2],
                         double* x, double* y, const TextStrokeSink& sink);
// Moves the pen over one character as render_text_strokes would.
void char_advance(FontEntry* font, const char* text, const double a[2], const double u[2], double* x,
                  double* y);
