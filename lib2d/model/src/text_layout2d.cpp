// The layout of texts and dimension texts: their characters walked along
// the baseline or the arc, measured by the font routines, and the stroke
// pick of texts.
#include "lib2d/text_layout2d.h"

#include <cmath>
#include <cstring>

#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/tolerance_text.h"

namespace {

constexpr double kDegree = 0.017453292519943;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSmallestFactor = 0.01;

// A radius of 0 or less falls back to the straight walk, because the arc walk divides by it.
bool along_arc(const Text2D* t) { return std::abs(t->layout) == 2 && t->arc_r > 0; }

// The gap takes the sign of the width, so in mirrored text it runs the same way as the characters.
double gap(const Text2D* t, double factor) { return (t->width < 0 ? -t->spacing2 : t->spacing2) * factor; }

// Per-character spacing is indexed from the start of the text's own string. Deviation texts live
// in other buffers and get none, which the pointer comparison decides.
TextCharacter2D character(const Text2D* t, const char* c, const char* s, double phi, double factor) {
  TextCharacter2D ch{c, 0, 0, 0, 0, t->per_char_flag, s == t->string ? t->per_char : nullptr, s};
  text_vectors(t, phi, factor, &ch.ax, &ch.ay, &ch.ux, &ch.uy);
  return ch;
}

// The half advance of the character at c, turned into an angle on the arc.
double half_step(const Text2D* t, const char* c, const char* s, double phi, double factor, double x, double y,
                 double q, const TextCharacterVisit2D& visit) {
  // The step is taken on a copy of the pen and with draw false, so neither the pen nor the
  // measured length changes.
  double ex = x, ey = y;
  visit(character(t, c, s, phi, factor), &ex, &ey, false);
  // Half the chord over the radius: an advance of 4 on radius 10 gives 0.2, signed by the reading
  // direction q.
  return std::hypot(ex - x, ey - y) * 0.5 / t->arc_r * q;
}

void walk_straight(const Text2D* t, const char* s, double factor, double* x, double* y,
                   const TextCharacterVisit2D& visit) {
  // One baseline: the vectors and the gap step are the same for every character.
  const double a = t->angle * kDegree, g = gap(t, factor);
  const double gx = g * std::cos(a), gy = g * std::sin(a);
  TextCharacter2D ch = character(t, s, s, a, factor);
  for (const char* c = s; *c; ++c) {
    ch.c = c;
    visit(ch, x, y, true);
    // Gaps stand only between characters: a text of three gets two, and the last character ends
    // the pen without one.
    if (!c[1]) break;
    *x += gx;
    *y += gy;
    add_text_measure(t->font, g);
  }
}

// Each character's baseline is the tangent at its middle; the next one
// starts on the circle where the chord walked ends.
void walk_arc(const Text2D* t, const char* s, double factor, double* x, double* y,
              const TextCharacterVisit2D& visit) {
  const double cx = t->arc_cx, cy = t->arc_cy, R = t->arc_r, g = gap(t, factor);
  // Positive width reads clockwise, so the angle falls along the text; negative width reads the
  // other way.
  const double q = t->width > 0 ? -1.0 : 1.0;
  // The tangent lies a quarter turn behind the radius. At the top of the circle the radius points
  // at 90 degrees and the baseline at 0.
  double phi = std::atan2(*y - cy, *x - cx) - kHalfPi;
  // Here phi is still the tangent at the character's start; the half step measured with it turns
  // phi to the character's middle.
  double delta = *s ? half_step(t, s, s, phi, factor, *x, *y, q, visit) : 0;
  phi += delta;
  for (const char* c = s; *c; ++c) {
    const double px = *x, py = *y;
    visit(character(t, c, s, phi, factor), x, y, true);
    if (!c[1]) break;
    *x += g * std::cos(phi);
    *y += g * std::sin(phi);
    add_text_measure(t->font, g);
    // Taking delta off returns to the tangent at the start, and the chord, gap included, then
    // leads to the end. With chord 4, radius 10, q -1 and a start at 0, phi was -0.2 and becomes
    // -0.4. The pen is then put back on the circle, since the chord's end need not lie on it.
    phi += std::hypot(*x - px, *y - py) / R * q - delta;
    *x = cx - R * std::sin(phi);
    *y = cy + R * std::cos(phi);
    delta = half_step(t, c + 1, s, phi, factor, *x, *y, q, visit);
    phi += delta;
  }
}

// Length and extents of the text (with its deviation texts when it is a
// dimension's) from a measuring walk; false when the font cannot be had.
bool measure(Text2D* t, bool dimension, double upper, double lower) {
  // The start point still comes from the previous laid_length. That does no harm for stroke fonts,
  // whose lengths and heights are summed from vectors and not from positions.
  double x = t->x, y = t->y;
  zor2d::TextAnchorPoint(t, &x, &y);
  // The font must be loaded before the measurement opens; on failure the stored length and extents
  // stay as they were.
  if (!ReadZkfFont(t->font)) return false;
  begin_text_measure(t->font, 1);
  // Only drawing visits go through the renderer, which adds to the measure. The arc's half steps
  // come with draw false and must use the plain advance, or they would be counted on top of the
  // characters.
  const TextCharacterVisit2D visit = [t](const TextCharacter2D& ch, double* px, double* py, bool draw) {
    if (draw)
      render_character(t->font, kStrokeScreen, 0, ch, px, py);
    else
      advance_character(t->font, ch, px, py);
  };
  // With every_part false the walk takes one deviation text, the one with more characters, as both
  // stand one above the other and must not add up in length.
  if (dimension)
    walk_dimension_text(t, upper, lower, false, &x, &y, visit);
  else if (t->string)
    walk_text_characters(t, t->string, 1, &x, &y, visit);
  double length = 0, low = 0, high = 0;
  end_text_measure(t->font, &length, &low, &high);
  t->laid_length = length;
  t->low_extent = low;
  t->high_extent = high;
  release_font(t->font);
  return true;
}

// The character's box (origin, advance and up vectors) meets the locator
// box of half-width d.
bool box_meets_locator(const TextCharacter2D& ch, double x, double y) {
  const PickState2D& s = pick_state2d();
  // The corners come in no fixed order when the text is rotated, slanted or mirrored, so the
  // limits are taken over all four.
  const double xs[4] = {x, x + ch.ax, x + ch.ux, x + ch.ax + ch.ux};
  const double ys[4] = {y, y + ch.ay, y + ch.uy, y + ch.ay + ch.uy};
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, xs[i]), x1 = std::fmax(x1, xs[i]);
    y0 = std::fmin(y0, ys[i]), y1 = std::fmax(y1, ys[i]);
  }
  const double d = s.nearest;
  // Touching edges count as a hit.
  return !(x1 < s.locator_x - d || x0 > s.locator_x + d || y1 < s.locator_y - d || y0 > s.locator_y + d);
}

// Returns 1 whenever the font could be loaded, whether or not a stroke came near. The anchor is
// derived from the stored laid_length, so the text must have been laid out before.
int pick_walk(const Text2D* t, bool dimension, double upper, double lower) {
  if (!ReadZkfFont(t->font)) return 0;
  double x = t->x, y = t->y;
  zor2d::TextAnchorPoint(t, &x, &y);
  const TextCharacterVisit2D visit = [t](const TextCharacter2D& ch, double* px, double* py, bool draw) {
    // A character whose box misses the locator is only stepped over, which spares testing its
    // strokes. The pen must still move, or those after it would be tested in the wrong place.
    if (draw && box_meets_locator(ch, *px, *py))
      render_character(t->font, kStrokePick, 0, ch, px, py);
    else
      advance_character(t->font, ch, px, py);
  };
  if (dimension)
    walk_dimension_text(t, upper, lower, true, &x, &y, visit);
  else if (t->string)
    walk_text_characters(t, t->string, 1, &x, &y, visit);
  release_font(t->font);
  return 1;
}

void layout_on_read(Text2D* t) { layout_text(t); }
void layout_dimension_on_read(Text2D* t, double upper, double lower) { layout_dimension_text(t, upper, lower); }
std::string font_path_on_read(const char* name) { return stroke_font_path(name ? name : ""); }

// The detail file reader lays texts out and finds their fonts through these.
[[maybe_unused]] const bool g_read_hooks = [] {
  // Runs while the program's static objects are initialised; the constant exists only to have this
  // executed.
  DetailFileHooks& h = detail_file_hooks();
  h.resolve_font_path = font_path_on_read;
  h.layout_text = layout_on_read;
  h.layout_dimension_text = layout_dimension_on_read;
  return true;
}();

}  // namespace

void text_vectors(const Text2D* t, double angle, double factor, double* ax, double* ay, double* ux, double* uy) {
  // The angle comes in radians but the slant in degrees. The up vector stands a quarter turn
  // ahead, less the slant: angle 0, slant 15 and height 10 give about (2.59, 9.66).
  const double b = angle - t->slant * kDegree + kHalfPi;
  *ax = t->width * factor * std::cos(angle);
  *ay = t->width * factor * std::sin(angle);
  *ux = t->height * factor * std::cos(b);
  *uy = t->height * factor * std::sin(b);
}

void render_character(FontEntry* font, int mode, int colour, const TextCharacter2D& ch, double* x, double* y) {
  render_text_strokes(font, mode, ch.c, colour, ch.ax, ch.ay, ch.ux, ch.uy, x, y, ch.kerning_mode, ch.spacing,
                      ch.text_start);
}

void advance_character(FontEntry* font, const TextCharacter2D& ch, double* x, double* y) {
  char_advance(font, ch.c, ch.ax, ch.ay, ch.ux, ch.uy, x, y, ch.kerning_mode, ch.spacing, ch.text_start);
}

// The factor scales characters and gaps alike; null text or string leaves the pen where it is.
void walk_text_characters(const Text2D* t, const char* s, double factor, double* x, double* y,
                          const TextCharacterVisit2D& visit) {
  if (!t || !s) return;
  if (along_arc(t))
    walk_arc(t, s, factor, x, y, visit);
  else
    walk_straight(t, s, factor, x, y, visit);
}

void walk_dimension_text(const Text2D* t, double upper, double lower, bool every_part, double* x, double* y,
                         const TextCharacterVisit2D& visit) {
  // The main text goes first and moves the pen, because the deviation texts start where it ends.
  if (t->string) walk_text_characters(t, t->string, 1, x, y, visit);
  double ax, ay, ux, uy;
  // Only the up vector is used: format_tolerance_text raises the upper deviation by half of it, at
  // the main text's full size.
  text_vectors(t, t->angle * kDegree, 1, &ax, &ay, &ux, &uy);
  char parts[2][64] = {};
  // Both parts start from the same point, one above the other, and not one after the other.
  double factors[2] = {1, 1}, px[2] = {*x, *x}, py[2] = {*y, *y};
  int count = 0;
  double total = 1;
  for (int line = 0; line < 2; ++line) {
    double f = 1;
    if (format_tolerance_text(line, upper, lower, ux, uy, &f, &px[line], &py[line], parts[line]) < 0) break;
    // The size factors of the parts accumulate.
    total *= f < kSmallestFactor ? 1.0 : f;
    // With two deviations the first returns 0.5 and the second 1.0, so the running product gives
    // both half size.
    factors[line] = total;
    count = line + 1;
  }
  // Without deviations the pen stays at the end of the main text.
  if (count == 0) return;
  if (every_part) {
    for (int i = 0; i < count; ++i) walk_text_characters(t, parts[i], factors[i], &px[i], &py[i], visit);
    *x = px[count - 1], *y = py[count - 1];
    return;
  }
  // The longer part is chosen by its number of characters, not by its drawn width; a tie takes the
  // first.
  const int i = count == 2 && std::strlen(parts[1]) > std::strlen(parts[0]) ? 1 : 0;
  walk_text_characters(t, parts[i], factors[i], &px[i], &py[i], visit);
  *x = px[i], *y = py[i];
}

// Returns 1 when the text was measured, 0 for a null text or a font that cannot be loaded.
int layout_text(Text2D* t) { return t && measure(t, false, 0, 0) ? 1 : 0; }

int layout_dimension_text(Text2D* t, double upper, double lower) {
  return t && measure(t, true, upper, lower) ? 1 : 0;
}

int pick_text_characters(const Text2D* t) { return t ? pick_walk(t, false, 0, 0) : 0; }

// The deviations must be the ones the text was laid out with, as the anchor rests on the length
// stored then.
int pick_dimension_text_characters(const Text2D* t, double upper, double lower) {
  return t ? pick_walk(t, true, upper, lower) : 0;
}
