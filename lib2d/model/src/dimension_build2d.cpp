/*
 * Builds linear, radial, angular and leader dimensions from picked points. A create function
 * rejects degenerate points, computes five geometry points and an angle, formats the value, fills
 * a text block and hands both to make_dimension, which creates the record and lays out the text.
 * Text is then shifted if the session's orientation mode forces it horizontal or vertical. That
 * mode and the text sizes in settings2d are shared by the constructions, and a null result means
 * that no dimension was made.
 */
#include "lib2d/dimension_build2d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib2d/alloc2d.h"
#include "lib2d/context2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/transform2d.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegrees = 57.29577951308232;
constexpr double kTinyLeg = 1.1920929e-7;  // 2^-23
// Passed to %c, which converts to unsigned char, so byte 130 is written even where char is signed.
constexpr char kDiameterSign = static_cast<char>(130);
constexpr char kDegreeSign = static_cast<char>(128);
constexpr const char* kDimensionFont = "Standart.zkf";

// How new dimensions are laid: 0 along the geometry, 1 horizontal, 2
// vertical. A drafting mode of the session.
struct DimensionOrientation2D {
  int mode = 0;
};
int& orientation() { return session_context2d().parts.get<DimensionOrientation2D>().mode; }

double text_height() { return settings2d().dim_text_height; }

double distance(Point2D a, Point2D b) { return Hypot2D(b.x - a.x, b.y - a.y); }

Point2D foot(Point2D a, Point2D b, Point2D p) {
  Point2D f;
  pl(a.x, a.y, b.x, b.y, p.x, p.y, &f.x, &f.y);
  return f;
}

// a is an atan2 result in radians. At 180 degrees left is set and below is not; at 0 it is the
// other way round.
void side_flags(double a, DimensionGeometry2D& g) {
  g.left = a >= kPi / 2 || a <= -kPi / 2;
  g.below = a <= 0;
}

// The text block of a new dimension (steps of every construction but the leader).
Text2D dimension_block(const char* text, Point2D at, double angle_degrees) {
  int32_t colours[7];
  get_colour_settings(colours);
  Text2D t{};
  // The string is allocated here and passes to make_dimension, which also deals with a failed
  // copy.
  t.string = dup_text2d(text, std::strlen(text));
  t.font = get_font(kDimensionFont, 0);
  t.x = at.x, t.y = at.y;
  t.layout = 1;
  t.alignment = 2;
  t.angle = angle_degrees;
  t.per_char_flag = settings2d().text.per_char_flag;
  t.colour = colours[0];
  t.height = std::fabs(text_height());
  // No width of its own: the characters are as wide as they are high.
  const double width = std::fabs(settings2d().dim_text_size2);
  t.width = width < kTinyLeg ? t.height : width;
  t.spacing1 = settings2d().text.spacing1;
  t.spacing2 = 0;
  t.slant = settings2d().dim_text_slant;
  // A radius of -1 marks straight text; create_angular_dimension replaces it with a real arc.
  t.arc_r = -1;
  return t;
}

// Makes the dimension with its text; null when the text or the record
// cannot be had.
Dimension2D* make_dimension(int32_t made_kind, int32_t kind, const DimensionGeometry2D& g, const Text2D& block) {
  if (!block.string) return nullptr;
  const int32_t style[3] = {-1, 0, 0};
  Dimension2D* d = new_dimension(made_kind, g.g, style);
  if (!d) {
    free2d(block.string);
    return nullptr;
  }
  d->dim_kind = kind;
  d->orientation = orientation();
  d->text = block;
  // The text follows the colour and level the new record received, replacing the colour set in
  // dimension_block. This precedes layout_text, and the corrections that use laid_length come
  // after it.
  d->text.colour = d->colour;
  d->text.level = d->level;
  layout_text(&d->text);
  return d;
}

double angle_for_mode(double geometry_angle_degrees) {
  return orientation() == 1 ? 0 : orientation() == 2 ? 90 : geometry_angle_degrees;
}

// Beside the dimension when the text stands horizontal or vertical.
void correct_orientation(Dimension2D* d, bool left) {
  Text2D& t = d->text;
  // Half the laid text plus two character widths: a length of 20 and a width of 3 give a shift of
  // 16, negative when the text is on the left. The absolute width matters because angular text may
  // carry negative sizes.
  const double s = t.laid_length / 2 + 2 * std::fabs(t.width);
  const double shift = left ? -s : s;
  if (orientation() == 1) {
    t.x += shift;
    // pts[4] moves with the text and stays 0.3 of the text height off its base line, 1.5 for a
    // height of 5. In mode 0 neither is touched.
    d->pts[4].x += shift;
    d->pts[4].y = t.y - 0.3 * std::fabs(t.height);
  } else if (orientation() == 2) {
    t.y += shift;
    d->pts[4].y += shift;
    d->pts[4].x = t.x + 0.3 * std::fabs(t.height);
  }
}

// t0 is the point as picked, before radial_dimension_geometry moved the text. Horizontal text
// takes back only its y and keeps the computed x; vertical text takes back both.
void correct_radial(Dimension2D* d, Point2D t0) {
  Text2D& t = d->text;
  if (orientation() == 1) {
    t.y = t0.y + 0.3 * std::fabs(t.height);
    d->pts[2].y = t0.y;
  } else if (orientation() == 2) {
    t.y = t0.y;
    t.x = t0.x - 0.3 * std::fabs(t.height);
    d->pts[2] = t0;
  }
}

Dimension2D* aligned(Point2D p1, Point2D p2, Point2D p3, const char* format, double value, int arrows) {
  // Must come before the geometry, which divides by the distance between p1 and p2.
  if (distance(p1, p2) < get_Zor_epsilon_2d()) return nullptr;
  const DimensionGeometry2D g = aligned_dimension_geometry(p1, p2, p3);
  char text[64];
  format_dimension_value(text, sizeof text, format, value);
  Dimension2D* d = make_dimension(kDimAligned, kDimAligned, g, dimension_block(text, p3, angle_for_mode(g.angle * kDegrees)));
  if (!d) return nullptr;
  // Zero leaves the arrows as new_dimension set them.
  if (arrows) d->arrows = arrows;
  correct_orientation(d, g.left);
  return d;
}

Dimension2D* along_axis(int32_t kind, Point2D p1, Point2D p2, Point2D p3) {
  const bool horizontal = kind == kDimHorizontal;
  // Measures along one axis: from (0, 0) to (30, 40) the horizontal value is 30 and the vertical
  // 40. Points with the same x therefore give no horizontal dimension, however far apart they are.
  const double value = horizontal ? std::fabs(p2.x - p1.x) : std::fabs(p2.y - p1.y);
  if (value < get_Zor_epsilon_2d()) return nullptr;
  const DimensionGeometry2D g =
      horizontal ? horizontal_dimension_geometry(p1, p2, p3) : vertical_dimension_geometry(p1, p2, p3);
  char text[64];
  format_dimension_value(text, sizeof text, "%lg", value);
  return make_dimension(kDimAligned, kind, g, dimension_block(text, p3, g.angle * kDegrees));
}

Dimension2D* radial(int32_t kind, Point2D p1, Point2D p2, Point2D p3, const char* format, double value) {
  if (distance(p1, p2) < get_Zor_epsilon_2d()) return nullptr;
  // The geometry call overwrites t with the text position, so p3 is kept intact for
  // correct_radial.
  Point2D t = p3;
  const DimensionGeometry2D g = radial_dimension_geometry(p1, p2, &t);
  char text[64];
  format_dimension_value(text, sizeof text, format, value);
  Dimension2D* d = make_dimension(kind, kind, g, dimension_block(text, t, angle_for_mode(g.angle * kDegrees)));
  if (!d) return nullptr;
  correct_radial(d, p3);
  return d;
}

}  // namespace

// A mode outside 0 to 2 falls back to 0, along the geometry.
void set_dimension_orientation(int mode) { orientation() = mode >= 0 && mode <= 2 ? mode : 0; }
int dimension_orientation() { return orientation(); }

void format_dimension_value(char* out, int size, const char* format, double value) {
  double rounded;
  {
    DraftingToleranceScope2D scope;
    rounded = round_to_tolerance(value);
  }
  // The first and last percent sign differ when the format has two conversions. It must then be %c
  // followed by %lg, as in the diameter format, and the sign is passed before the value; a format
  // such as R%lg gets the value alone.
  if (std::strchr(format, '%') != std::strrchr(format, '%')) std::snprintf(out, size, format, kDiameterSign, rounded);
  else std::snprintf(out, size, format, rounded);
}

void format_angle_value(char* out, int size, double degrees) {
  double d, m, s;
  {
    DraftingToleranceScope2D scope;
    split_degrees(degrees, &d, &m, &s);
  }
  // snprintf returns the length it needed, which may exceed size, so n is checked before each
  // further part is written.
  int n = std::snprintf(out, size, "%lg%c", d, kDegreeSign);
  // Minutes are also written when only the seconds reach 1: 12 degrees, 0 minutes and 5 seconds
  // end in 0'5", so the seconds do not follow the degrees directly.
  if ((m >= 1 || s >= 1) && n < size) n += std::snprintf(out + n, size - n, "%lg'", m);
  if (s >= 1 && n < size) std::snprintf(out + n, size - n, "%lg\"", s);
}

// g[0] and g[1] are the measured points, g[2] and g[3] the ends of the dimension line and g[4] the
// text's place on it. The line runs 0.3 of the text height under p3: a height of 5 and p3.y = 20
// put it at 18.5.
DimensionGeometry2D horizontal_dimension_geometry(Point2D p1, Point2D p2, Point2D p3) {
  DimensionGeometry2D r;
  const double y = p3.y - 0.3 * text_height();
  r.g[0] = p1, r.g[1] = p2, r.g[2] = {p1.x, y}, r.g[3] = {p2.x, y}, r.g[4] = {p3.x, y};
  r.angle = 0;
  return r;
}

DimensionGeometry2D vertical_dimension_geometry(Point2D p1, Point2D p2, Point2D p3) {
  DimensionGeometry2D r;
  // Text at 90 degrees has its underside to the right, so the line lies to the right of p3.
  const double x = p3.x + 0.3 * text_height();
  r.g[0] = p1, r.g[1] = p2, r.g[2] = {x, p1.y}, r.g[3] = {x, p2.y}, r.g[4] = {x, p3.y};
  r.angle = kPi / 2;
  return r;
}

// p1 and p2 must differ. For p1 (0, 0), p2 (10, 0), p3 (5, 8), a text height of 5 and a foot of
// (5, 0), a is 90 degrees, the angle becomes 0 and d is 8 - 1.5 = 6.5, so the line runs at y =
// 6.5, just under the text.
DimensionGeometry2D aligned_dimension_geometry(Point2D p1, Point2D p2, Point2D p3) {
  DimensionGeometry2D r;
  const double L = distance(p1, p2);
  const Point2D f = foot(p1, p2, p3);
  double d = distance(f, p3);
  const double a = std::atan2(p3.y - f.y, p3.x - f.x);
  side_flags(a, r);
  // From -135 to 45 degrees the line lies on the far side of the text, so the gap is added. With
  // p3 at (5, -8) in the example above, d becomes 9.5 and the line runs at y = -9.5, again under
  // the text.
  if (a >= -3 * kPi / 4 && a <= kPi / 4) {
    r.angle = a + kPi / 2;
    d += 0.3 * text_height();
  } else {
    r.angle = a - kPi / 2;
    d -= 0.3 * text_height();
  }
  // n points to the left of the direction p1 to p2; a positive cross product means p3 is on the
  // right, so d is negated.
  if ((p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x) > 0) d = -d;
  const Point2D n{-(p2.y - p1.y) / L, (p2.x - p1.x) / L};
  r.g[0] = p1, r.g[1] = p2;
  r.g[2] = {p1.x + d * n.x, p1.y + d * n.y};
  r.g[3] = {p2.x + d * n.x, p2.y + d * n.y};
  r.g[4] = foot(r.g[2], r.g[3], p3);
  return r;
}

// t enters as the picked point and leaves as the text position; p1 and p2 must differ.
DimensionGeometry2D radial_dimension_geometry(Point2D p1, Point2D p2, Point2D* t) {
  DimensionGeometry2D r;
  const double L = distance(p1, p2);
  double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
  const Point2D f = foot(p1, p2, *t);
  // The side flags need the true direction, so they are set before the angle is folded.
  side_flags(a, r);
  double o = 0.3 * text_height();
  // Folding into -90 to 90 degrees keeps the text upright, and o changes sign with it. For p1 (0,
  // 0), p2 (-10, 0) and a height of 5, the angle goes from 180 to 0 and o to -1.5, which puts the
  // text 1.5 above the line.
  if (a > kPi / 2) a -= kPi, o = -o;
  else if (a < -kPi / 2) a += kPi, o = -o;
  *t = Point2D{f.x + o * -(p2.y - p1.y) / L, f.y + o * (p2.x - p1.x) / L};
  r.g[0] = p1, r.g[1] = p2, r.g[2] = f;
  r.angle = a;
  return r;
}

DimensionGeometry2D angular_dimension_geometry(Point2D p0, Point2D p1, Point2D p2, Point2D p3) {
  DimensionGeometry2D r;
  const double r1 = distance(p0, p1), r2 = distance(p0, p2), r3 = distance(p0, p3);
  const double a = std::atan2(p3.y - p0.y, p3.x - p0.x);
  side_flags(a, r);
  double rho;
  // Above the centre, or where p3 is at least as far sideways as down, the arc passes inside the
  // text. Otherwise it passes outside, and the negative radius tells create_angular_dimension to
  // turn the text over. With a height of 5, p3 20 above the centre gives 18.5, and 20 below gives
  // rho 24.5 and radius -24.5.
  if (p3.y - p0.y >= 0 || std::fabs(p3.y - p0.y) <= std::fabs(p3.x - p0.x)) {
    rho = r3 - 0.3 * text_height();
    r.radius = rho;
  } else {
    rho = r3 + 0.9 * text_height();
    r.radius = -rho;
  }
  auto along = [&](Point2D p, double len) {
    // Moves p along its ray from p0 to distance rho; a point on the centre has no ray and yields
    // p0.
    return len > 0 ? Point2D{p0.x + (p.x - p0.x) * rho / len, p0.y + (p.y - p0.y) * rho / len} : p0;
  };
  r.g[0] = p1, r.g[1] = p2, r.g[2] = along(p1, r1), r.g[3] = along(p2, r2), r.g[4] = along(p3, r3);
  r.angle = a;
  return r;
}

Dimension2D* create_aligned_dimension(Point2D p1, Point2D p2, Point2D p3) {
  return aligned(p1, p2, p3, "%lg", distance(p1, p2), 0);
}

Dimension2D* create_aligned_diameter_dimension(Point2D p1, Point2D p2, Point2D p3, double r) {
  // The value comes from r, not from the distance between p1 and p2.
  return aligned(p1, p2, p3, "%c%lg", 2 * r, 1);
}

Dimension2D* create_vertical_dimension(Point2D p1, Point2D p2, Point2D p3) { return along_axis(kDimVertical, p1, p2, p3); }
Dimension2D* create_horizontal_dimension(Point2D p1, Point2D p2, Point2D p3) {
  return along_axis(kDimHorizontal, p1, p2, p3);
}

Dimension2D* create_angular_dimension(Point2D p0, Point2D p1, Point2D p2, Point2D p3) {
  const double r1 = distance(p0, p1), r2 = distance(p0, p2), r3 = distance(p0, p3);
  if (r1 < kTinyLeg && r2 < kTinyLeg) return nullptr;
  if (r1 < kTinyLeg || r2 < kTinyLeg) return nullptr;  // no angle to measure at a point
  const double c = ((p1.x - p0.x) * (p2.x - p0.x) + (p1.y - p0.y) * (p2.y - p0.y)) / (r1 * r2);
  // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN, hence the clamp. The
  // result lies between 0 and 180 degrees, so the larger angle between the legs is not measured.
  const double degrees = std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * kDegrees;
  const DimensionGeometry2D g = angular_dimension_geometry(p0, p1, p2, p3);
  char text[64];
  format_angle_value(text, sizeof text, degrees);
  // g.angle points from the centre to the text, and the text runs across it: p3 straight above at
  // 90 degrees gives a text angle of 0.
  Text2D block = dimension_block(text, p3, angle_for_mode(g.angle * kDegrees - 90));
  block.arc_cx = p0.x, block.arc_cy = p0.y, block.arc_r = r3;
  // Negative height and width mark text below the centre, so later steps take absolute values of
  // both.
  if (g.radius <= 0) block.height = -block.height, block.width = -block.width;
  Dimension2D* d = make_dimension(kDimAngular, kDimAngular, g, block);
  if (d) correct_orientation(d, g.left);
  return d;
}

Dimension2D* create_radius_dimension(Point2D p1, Point2D p2, Point2D p3, double r) {
  Dimension2D* d = radial(kDimRadius, p1, p2, p3, "R%lg", r);
  // The radius geometry leaves g[3] unset, and its x is used to carry the radius itself.
  if (d) d->pts[3].x = r;
  return d;
}

Dimension2D* create_diameter_dimension(Point2D p1, Point2D p2, Point2D p3, double r) {
  return radial(kDimDiameter, p1, p2, p3, "%c%lg", 2 * r);
}

Dimension2D* create_leader_dimension(Point2D p1, Point2D p2, const char* text) {
  const Point2D g[5] = {p1, p2, p2, {0, 0}, {0, 0}};
  const int32_t style[3] = {-1, 0, 0};
  // The session mode 0 counts as horizontal for a leader.
  const int mode = orientation() == 2 ? 2 : 1;
  Text2D block = dimension_block(text ? text : "", p2, mode == 1 ? 0 : 90);
  // The leader does not go through make_dimension, so it checks and frees the string itself.
  if (!block.string) return nullptr;
  // Alignment is 1 when the leader runs left, or down for vertical text: p1 (0, 0) and p2 (-10, 5)
  // give 1 in the horizontal case.
  block.alignment = (mode == 1 ? p2.x <= p1.x : p2.y <= p1.y) ? 1 : 0;
  Dimension2D* d = new_dimension(kDimRadius, g, style);
  if (!d) {
    free2d(block.string);
    return nullptr;
  }
  d->orientation = mode;
  d->text = block;
  d->text.colour = d->colour;
  d->text.level = d->level;
  layout_text(&d->text);
  // Raises the text off the end of the leader, by 1.5 for a height of 5: upwards for horizontal
  // text, to the left for vertical.
  const double lift = 0.3 * std::fabs(d->text.height);
  if (orientation() == 1) d->text.x = p2.x, d->text.y = p2.y + lift, d->pts[2] = p2;
  if (orientation() == 2) d->text.x = p2.x - lift, d->text.y = p2.y, d->pts[2] = p2;
  return d;
}
