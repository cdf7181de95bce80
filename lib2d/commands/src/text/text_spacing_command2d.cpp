// Dragging single characters of a text to adjust their spacing: the start
// of every character is marked; the first mark moves the whole text, any
// other changes the gap before its character.
#include <cmath>
#include <cstring>
#include <vector>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_layout2d.h"
#include "lib2d/view2d.h"

namespace zor2d {

namespace {

constexpr int kPickText = 394, kNewPlace = 397;

// What Esc gives back: the text as it was picked.
struct PickedText {
  Text2D* t = nullptr;
  int alignment = 0, per_char_flag = 0;
  double x = 0, y = 0;
  std::vector<signed char> per_char;
  bool had_per_char = false;
};

PickedText remember(Text2D* t) {
  PickedText r;
  r.t = t;
  r.alignment = t->alignment, r.per_char_flag = t->per_char_flag;
  r.x = t->x, r.y = t->y;
  r.had_per_char = t->per_char != nullptr;
  if (t->per_char && t->string) r.per_char.assign(t->per_char, t->per_char + std::strlen(t->string));
  return r;
}

void redraw_text(Text2D* t) {
  EraseText2D(t);
  layout_text(t);
  DrawText2D(t);
}

// The start and the unit direction of the baseline of every character,
// from the text's anchor.
struct CharacterStarts {
  std::vector<Point2D> at, along;
};

CharacterStarts character_starts(Text2D* t) {
  CharacterStarts s;
  double x = t->x, y = t->y;
  TextAnchorPoint(t, &x, &y);
  walk_text_characters(t, t->string, 1.0, &x, &y, [&](const TextCharacter2D& ch, double* px, double* py, bool draw) {
    if (draw) {
      const double n = std::hypot(ch.ax, ch.ay);
      s.at.push_back({*px, *py});
      s.along.push_back(n > 0 ? Point2D{ch.ax / n, ch.ay / n} : Point2D{1, 0});
    }
    advance_character(t->font, ch, px, py);
  });
  return s;
}

void mark_starts(const CharacterStarts& s) {
  EndCommand2D();
  for (const Point2D& p : s.at) AddTempPoint2D(p.x, p.y);
}

// The text anchored at its start, carrying the spacing it is drawn with
// as its own codes; false when its font cannot be had or memory runs out.
bool take_over_spacing(Text2D* t) {
  const size_t n = std::strlen(t->string);
  auto* codes = static_cast<signed char*>(alloc2d(n + 1));
  if (!codes) return false;
  // A text without codes of its own is spaced by the font's pairs.
  const int mode = t->per_char_flag == kKernText && !t->per_char ? kKernFont : t->per_char_flag;
  for (size_t i = 0; i < n; ++i)
    codes[i] = static_cast<signed char>(char_spacing_units(t->font, t->string + i, mode, t->per_char, t->string));
  double x = t->x, y = t->y;
  TextAnchorPoint(t, &x, &y);
  free2d(t->per_char);
  t->per_char = codes;
  t->per_char_flag = kKernText;
  t->alignment = 0;
  t->x = x, t->y = y;
  return true;
}

// Esc: the text as it was picked.
void restore(const PickedText& r) {
  Text2D* t = r.t;
  free2d(t->per_char);
  t->per_char = nullptr;
  if (r.had_per_char) {
    t->per_char = static_cast<signed char*>(alloc2d(r.per_char.size() + 1));
    if (t->per_char) std::memcpy(t->per_char, r.per_char.data(), r.per_char.size());
  }
  t->per_char_flag = r.per_char_flag;
  t->alignment = r.alignment;
  t->x = r.x, t->y = r.y;
  redraw_text(t);
}

// The right button: the alignment back, the position found again from
// the text's start.
void finish(const PickedText& r) {
  Text2D* t = r.t;
  const double x = t->x, y = t->y;
  EraseText2D(t);
  t->alignment = r.alignment;
  layout_text(t);
  PlaceTextAtAnchor(t, x, y);
  DrawText2D(t);
  set_detail_changed(1);
}

// The character at `index` (its mark moved by (dx, dy)) moves along the
// baseline: the gap before it grows when it moves away from the character
// before it.
void move_character(Text2D* t, const CharacterStarts& s, size_t index, double nx, double ny) {
  const Point2D& p = s.at[index];
  const Point2D& d = s.along[index];
  const double along = (nx - p.x) * d.x + (ny - p.y) * d.y;
  const Point2D& before = s.at[index - 1];
  const double was = std::hypot(p.x - before.x, p.y - before.y);
  const double now = std::hypot(p.x + along * d.x - before.x, p.y + along * d.y - before.y);
  const double width = std::fabs(t->width) > 0 ? std::fabs(t->width) : std::fabs(t->height);
  if (width <= 0) return;
  const double delta = (now >= was ? 1 : -1) * std::fabs(along) / width;
  adjust_char_spacing(t->font, static_cast<int>(index) - 1, delta, t->per_char);
}

// The whole text moves: a straight text starts at the point, an arc text
// at the point's projection onto its circle.
void move_text(Text2D* t, double nx, double ny) {
  if (std::abs(t->layout) == 2 && t->arc_r > 0) {
    const double phi = std::atan2(ny - t->arc_cy, nx - t->arc_cx);
    t->x = t->arc_cx + t->arc_r * std::cos(phi);
    t->y = t->arc_cy + t->arc_r * std::sin(phi);
  } else {
    t->x = nx, t->y = ny;
  }
}

// The editing of one picked text: 1 the next text, -1 the command ends.
int edit_spacing(Text2D* t) {
  if (!t->string || !*t->string || !t->font || !ReadZkfFont(t->font)) return 1;
  const PickedText picked = remember(t);
  if (!take_over_spacing(t)) {
    release_font(t->font);
    return -1;
  }
  redraw_text(t);
  int result = 1;
  for (;;) {
    const CharacterStarts starts = character_starts(t);
    mark_starts(starts);
    TempPoint2D* p = nullptr;
    int status = PickTempPoint2D(&p);
    if (status == 0) {
      finish(picked);
      break;
    }
    double nx = p ? p->x : 0, ny = p ? p->y : 0;
    if (status > 0) status = pick_point(kNewPlace, &nx, &ny);
    if (status < 0) {
      restore(picked);
      result = -1;
      break;
    }
    const int index = TempPointIndex2D(p) - 1;
    if (status == 0 || index < 0 || static_cast<size_t>(index) >= starts.at.size()) continue;
    if (index == 0)
      move_text(t, nx, ny);
    else
      move_character(t, starts, static_cast<size_t>(index), nx, ny);
    redraw_text(t);
  }
  release_font(t->font);
  EndCommand2D();
  return result;
}

}  // namespace

void AdjustCharacterSpacingCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kPickText, 64, &ref) <= 0 || ref.kind != kKindText) break;
    if (edit_spacing(static_cast<Text2D*>(ref.object)) < 0) break;
  }
  EndCommand2D();
}

extern "C" int TextAlongCurve2D(int) {
  AdjustCharacterSpacingCommand();
  return 0;
}

}  // namespace zor2d
