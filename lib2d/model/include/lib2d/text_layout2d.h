#pragma once
// The characters of a text, one after the other, along its baseline or
// its arc: each with the position it starts at and its advance and up
// vectors. The text's layout, picking, drawing and output all walk a text
// this way; the visitor moves the position over the character (by drawing
// it, or with draw false only as char_advance would), and the walk adds
// the text's character gap.
#include <functional>

struct FontEntry;
struct Text2D;

struct TextCharacter2D {
  const char* c;  // the character; c[1] is its kerning partner
  double ax, ay, ux, uy;
  int kerning_mode;
  const signed char* spacing;  // the text's per-character spacing, or null
  const char* text_start;
};
using TextCharacterVisit2D = std::function<void(const TextCharacter2D& ch, double* x, double* y, bool draw)>;

// One character of a walk in the font: its strokes sent by the stroke
// mode in the colour (render_text_strokes), or the position only moved
// over it (char_advance).
void render_character(FontEntry* font, int mode, int colour, const TextCharacter2D& ch, double* x, double* y);
void advance_character(FontEntry* font, const TextCharacter2D& ch, double* x, double* y);

// The string s of the text from (*x, *y), its sizes and gap times factor.
// The position ends after the last character.
void walk_text_characters(const Text2D* t, const char* s, double factor, double* x, double* y,
                          const TextCharacterVisit2D& visit);
// A dimension's text and then its deviation texts (formatted from the two
// deviations): every part, or only the longer of the two deviation lines
// (what the layout measures).
void walk_dimension_text(const Text2D* t, double upper, double lower, bool every_part, double* x, double* y,
                         const TextCharacterVisit2D& visit);

// The advance and up vectors of a text whose baseline runs along angle
// (radians), scaled by factor.
void text_vectors(const Text2D* t, double angle, double factor, double* ax, double* ay, double* ux, double* uy);

// Measures the strokes of the text's characters whose boxes meet the
// locator box against the locator (the others are stepped over); 0 when
// the font cannot be had.
int pick_text_characters(const Text2D* t);
int pick_dimension_text_characters(const Text2D* t, double upper, double lower);
