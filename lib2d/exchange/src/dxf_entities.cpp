// The DXF entities other than polylines and splines: LINE and 3DLINE, POINT, ARC,
// CIRCLE, TRACE, ELLIPSE, TEXT and the text of DIMENSION. Each reader takes
// the entity's groups up to the next code-0 group, which it leaves current;
// a group the entity omits has its DXF default, never a value of the entity
// before it.
#include "dxf_entities.h"

#include <cmath>
#include <cstring>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/create2d.h"
#include "lib2d/pick_state2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "utils/codepage_text.h"

namespace zor2d {
namespace {

constexpr double kDegrees = 0.017453292519943;
constexpr double kPi = 3.141592653589793;
// Lines shorter than this on both axes, and arcs and ellipses whose radius or major axis does not
// exceed it, are not made.
constexpr double kCoincide = 1.1920929e-7;
constexpr double kEllipseTolerance = 0.01;
// Two limits on purpose of the test below: 256 characters stay whole, 257 are cut to 250.
constexpr size_t kLongText = 256, kCutText = 250;

// Groups every entity reads the same way; false when the group is not one.
bool common_group(DxfImport& im, int* colour_out) {
  switch (im.reader.code()) {
    case 8: im.take_layer(); return true;
    // Only noted here; the reader applies it through take_colour after its loop, and a reader's
    // initial -1 means that the entity had no group 62.
    case 62: *colour_out = im.mapped_colour(); return true;
    default: return false;
  }
}

}  // namespace

DxfLine DxfReadLine(DxfImport& im) {
  DxfLine l;
  DxfXyz& a = l.a;
  DxfXyz& b = l.b;
  int colour = -1;
  // Two ways out: the next entity's code-0 group, or the end of the file, where next_in records
  // the entity name as truncated. 3DLINE is recorded as LINE too, since both use this reader.
  while (im.next_in("LINE") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      // The tens digit picks the axis: 10, 20 and 30 give the indices 0, 1 and 2.
      case 10: case 20: case 30: a.v[r.code() / 10 - 1] = r.number(); break;
      case 11: case 21: case 31: b.v[r.code() / 10 - 1] = r.number(); break;
      // The elevation sets both heights at once; a group 30 or 31 that comes later overrides it
      // for its own point.
      case 38: a.v[2] = b.v[2] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kLine);
  // The extrusion is reader state that outlives an entity, so it is set back before the points are
  // placed; otherwise the one left by an earlier arc or text would still apply.
  im.reader.extrusion = DxfExtrusion{};
  im.reader.DxfPlacePoint(a.v[0], a.v[1], a.v[2]);
  im.reader.DxfPlacePoint(b.v[0], b.v[1], b.v[2]);
  return l;
}

void DxfMakeLine(DxfImport& im, const DxfLine& l) {
  const DxfXyz &a = l.a, &b = l.b;
  // The points are already placed and only x and y count, so a line that runs along z alone makes
  // nothing. NaN fails both comparisons and goes on to im.line, which refuses it.
  if (std::fabs(a.v[0] - b.v[0]) <= kCoincide && std::fabs(a.v[1] - b.v[1]) <= kCoincide) return;
  im.line(a.v[0], a.v[1], b.v[0], b.v[1], im.colour.line);
}

DxfXyz DxfReadPoint(DxfImport& im) {
  DxfXyz a;
  int colour = -1;
  while (im.next_in("POINT") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      case 10: case 20: case 30: a.v[r.code() / 10 - 1] = r.number(); break;
      case 38: a.v[2] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kMarker);
  im.reader.extrusion = DxfExtrusion{};
  im.reader.DxfPlacePoint(a.v[0], a.v[1], a.v[2]);
  return a;
}

void DxfMakePoint(DxfImport& im, const DxfXyz& a) {
  // The check comes before create_point, so an unusable position leaves no point behind.
  if (!std::isfinite(a.v[0]) || !std::isfinite(a.v[1])) return;
  DetailPoint* p = create_point(a.v[0], a.v[1]);
  // A marker has no extent: the same point serves as its start and its end.
  if (Element2D* e = new_element(kElemMarker, nullptr, p, p)) e->level = im.level, e->colour = im.colour.marker;
}

// Reads ARC and CIRCLE alike; a circle without groups 50 and 51 keeps the defaults 0 and 360. The
// centre stays unplaced because the points on the arc must first be computed around it in the
// entity's own coordinates.
DxfArc DxfReadArc(DxfImport& im, const char* entity) {
  DxfArc g;
  double n[3] = {0, 0, 0};
  int colour = -1;
  while (im.next_in(entity) && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      case 10: case 20: case 30: g.c[r.code() / 10 - 1] = r.number(); break;
      case 38: g.c[2] = r.number(); break;
      case 40: g.r = r.number(); break;
      case 50: g.a1 = r.number(); break;
      case 51: g.a2 = r.number(); break;
      // 210, 220 and 230 divided by 10 give 21, 22 and 23, hence the indices 0 to 2.
      case 210: case 220: case 230: n[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kArc | DxfImport::kSpline);
  // Set even when the entity gave no direction; n is then (0, 0, 0), and the extrusion of an
  // earlier entity is replaced all the same.
  im.reader.SetDxfExtrusion(n[0], n[1], n[2]);
  return g;
}

namespace {

// The arc between the angles (degrees) about the groups' centre.
Element2D* arc_between(DxfImport& im, const DxfArc& g, double from, double to) {
  const double a1 = from * kDegrees, a2 = to * kDegrees;
  // When the start angle is the larger one the arc passes through 0 degrees and the plain mean
  // lies on the opposite side. From 350 to 10 the mean is 180, and half a turn more gives 360, the
  // true middle.
  const double am = (a1 + a2) / 2 + (a1 > a2 ? kPi : 0);
  const double c[2] = {g.c[0], g.c[1]};
  const double s[2] = {c[0] + g.r * std::cos(a1), c[1] + g.r * std::sin(a1)};
  const double m[2] = {c[0] + g.r * std::cos(am), c[1] + g.r * std::sin(am)};
  const double e[2] = {c[0] + g.r * std::cos(a2), c[1] + g.r * std::sin(a2)};
  // Written as a negation so that a NaN radius is refused along with a zero or negative one.
  if (!(g.r > kCoincide)) return nullptr;
  return dxf_placed_arc(im, s, m, e, c, g.r, im.colour.arc, false);
}

}  // namespace

void DxfMakeArc(DxfImport& im, const DxfArc& g) { arc_between(im, g, g.a1, g.a2); }

void DxfMakeCircle(DxfImport& im, const DxfArc& g) {
  Element2D* a = arc_between(im, g, 0, 180);
  Element2D* b = arc_between(im, g, 180, 360);
  // Under a distorting placement the halves come back as splines and stay free elements. Testing
  // this before the contour is made avoids leaving an empty one.
  if (!a || !b || a->type != kElemArc || b->type != kElemArc) return;
  Contour2D* c = im.contour(current_contour_color());
  im.append(c, a);
  im.append(c, b);
  // The slots of a circle record as the circle command makes it and its
  // copy, edit and measure read it: radius in d[2], centre in d[4], d[5].
  const double d[7] = {0, 0, a->geom.arc.r, 0, a->geom.arc.cx, a->geom.arc.cy, 0};
  // Radius and centre come from the first half as placed, not from the groups, so the record
  // agrees with the geometry of a circle inside a scaled insert.
  if (c) attach_record(&c->record, new_primitive(kPrimCircle, 0, 0, d));
}

DxfTrace DxfReadTrace(DxfImport& im) {
  DxfTrace t;
  auto& p = t.p;
  int colour = -1;
  while (im.next_in("TRACE") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    const int code = r.code();
    // The last digit is the corner and the tens digit the axis: 23 is y of corner 3. Codes such as
    // 14 to 19 pass the range test but fail the one on the last digit.
    if (code >= 10 && code <= 33 && code % 10 <= 3) p[code % 10][code / 10 - 1] = r.number();
  }
  im.take_colour(colour, DxfImport::kContour);
  im.reader.extrusion = DxfExtrusion{};
  for (auto& q : p) im.reader.DxfPlacePoint(q[0], q[1], q[2]);
  return t;
}

void DxfMakeTrace(DxfImport& im, const DxfTrace& t) {
  const auto& p = t.p;
  Contour2D* c = im.contour(im.colour.contour);
  // TRACE lists its corners crosswise. For (0,0), (4,0), (0,1), (4,1) the walk 0, 1, 3, 2 goes
  // round the rectangle, while 0, 1, 2, 3 would cross it.
  static const int kOrder[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  for (const auto& k : kOrder) {
    Element2D* e = create_line_nodraw(p[k[0]][0], p[k[0]][1], p[k[1]][0], p[k[1]][1]);
    if (!e) continue;
    e->level = im.level, e->colour = im.colour.contour;
    im.append(c, e);
  }
  // If no side could be made the contour is still empty, and finish deletes it.
  im.finish(c);
}

DxfEllipse DxfReadEllipse(DxfImport& im) {
  DxfEllipse el;
  double(&c)[3] = el.c;
  double(&axis)[3] = el.axis;
  double n[3] = {0, 0, 0};
  double &ratio = el.ratio, &from = el.from, &to = el.to;
  int colour = -1;
  while (im.next_in("ELLIPSE") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      case 10: case 20: case 30: c[r.code() / 10 - 1] = r.number(); break;
      case 11: case 21: case 31: axis[r.code() / 10 - 1] = r.number(); break;
      case 40: ratio = r.number(); break;
      case 41: from = r.number(); break;
      case 42: to = r.number(); break;
      case 210: case 220: case 230: n[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kArc | DxfImport::kSpline);
  im.reader.SetDxfExtrusion(n[0], n[1], n[2]);
  return el;
}

void DxfMakeEllipse(DxfImport& im, const DxfEllipse& el) {
  double c[3] = {el.c[0], el.c[1], el.c[2]};
  const double ratio = el.ratio;
  // The axis is relative to the centre, so it becomes a point before placing; the difference of
  // the two placed points then gives the length and direction of the axis without the shift of the
  // placement.
  double end[3] = {c[0] + el.axis[0], c[1] + el.axis[1], c[2] + el.axis[2]};
  im.reader.DxfPlacePoint(c[0], c[1], c[2]);
  im.reader.DxfPlacePoint(end[0], end[1], end[2]);
  const double a = std::hypot(end[0] - c[0], end[1] - c[1]);
  // The ratio test is negated to refuse NaN as well; its bound also keeps the size computed below
  // finite for ordinary axes.
  if (!(a > kCoincide) || !std::isfinite(a) || !std::isfinite(c[0] + c[1]) || !(std::fabs(ratio) <= 1e6)) return;
  double from = el.from, to = el.to;
  // Adjusts the range in place, and has to run before the estimate below, which uses to - from.
  utils::dxf_ellipse_span(&from, &to);
  // The fit steps by (384 tolerance / size)^(1/4) radians: an ellipse too
  // large for its tolerance would take more points than any entity may.
  const double size = a * std::hypot(1.0, ratio);
  // Three points per span and one to close. An axis of 100 with ratio 0.5 has size 111.8 and a
  // step of about 0.43, so a full turn takes 15 spans and 46 points.
  const double points = 3 * std::ceil((to - from) / std::pow(384 * kEllipseTolerance / size, 0.25)) + 1;
  // Checked before the fit, so that the oversized arrays are not asked for; the negation also
  // catches a NaN estimate.
  if (!(points < static_cast<double>(im.reader.limits().max_vertices)))
    im.reader.fail(kDxfTooLarge, "эллипс больше " + std::to_string(im.reader.limits().max_vertices) + " вершин");
  double *xs = nullptr, *ys = nullptr;
  const int count = ellipse_to_bezier(c[0], c[1], a, ratio * a, std::atan2(end[1] - c[1], end[0] - c[0]), from, to,
                                      kEllipseTolerance, &xs, &ys);
  // Takes over xs and ys and frees them in every case, also when count is too small for a spline.
  im.spline_taking(xs, ys, count, im.colour.spline);
}

namespace {

// The text's string: cut at its line end, a long one to 250 characters.
char* text_string(const std::string& value, bool convert) {
  // Without a line end find_first_of gives npos, and substr then takes the whole value.
  std::string s = value.substr(0, value.find_first_of("\r\n"));
  if (s.size() > kLongText) s.resize(kCutText);
  char* t = dup_text2d(s.c_str(), s.size());
  // Converts the copy, so the reader's own value is left as it was.
  if (t && convert) OemToAnsiInPlace(t);
  return t;
}

Text2D text_block(FontEntry* font, int colour) {
  // Clears what is not set below, the string among it: a text entity without group 1 thus reaches
  // make_text with a null string and makes nothing.
  Text2D t{};
  t.font = font;
  t.colour = colour;
  t.layout = 1;
  t.width = t.height = 0;
  t.spacing2 = 0;
  t.arc_r = -1;
  return t;
}

// Makes the text; its string goes to the new text or is freed.
void make_text(DxfImport& im, Text2D& t) {
  char* string = t.string;
  // Ownership leaves t at once, so the DxfText destructor cannot free the string a second time.
  // From here each path either frees it or hands it to the new text.
  t.string = nullptr;
  if (!string) return;
  if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.width) || !std::isfinite(t.height)) {
    free2d(string);
    return;
  }
  Text2D block = t;
  block.string = string;
  Text2D* made = new_text(&block);
  if (!made) {
    free2d(string);
    return;
  }
  made->level = im.level;
  // Set again because the block got its colour before the groups were read, and a group 62 may
  // have changed it since.
  made->colour = im.colour.text;
  layout_text(made);
}

// The text's two alignment points placed like every other point, so that
// a justified text of an inserted block lands where the block puts it; in
// a block the baseline also turns and the sizes scale with the insert.
void place_text(const DxfReader& r, DxfText& text) {
  Text2D& t = text.t;
  double* p1 = text.first;
  if (r.inside_insert()) {
    // Placing the base point and a point one unit along and one unit up from it measures the
    // insert's effect. With angle 0 and scales 2 and 3 they land 2 and 3 away, so the width
    // doubles and the height triples.
    const double a = t.angle * kDegrees;
    double along[3] = {p1[0] + std::cos(a), p1[1] + std::sin(a), p1[2]};
    double up[3] = {p1[0] - std::sin(a), p1[1] + std::cos(a), p1[2]};
    double at[3] = {p1[0], p1[1], p1[2]};
    r.DxfPlacePoint(along[0], along[1], along[2]);
    r.DxfPlacePoint(up[0], up[1], up[2]);
    // A copy is placed here because p1 itself is placed below, once, for texts inside and outside
    // an insert alike.
    r.DxfPlacePoint(at[0], at[1], at[2]);
    t.angle = std::atan2(along[1] - at[1], along[0] - at[0]) / kDegrees;
    t.width *= std::hypot(along[0] - at[0], along[1] - at[1]);
    t.height *= std::hypot(up[0] - at[0], up[1] - at[1]);
  }
  r.DxfPlacePoint(p1[0], p1[1], p1[2]);
  r.DxfPlacePoint(text.second[0], text.second[1], text.second[2]);
  t.x = p1[0], t.y = p1[1];
}

}  // namespace

// Frees a string that never reached a maker, for instance when an error ends the reading.
DxfText::~DxfText() { free2d(t.string); }

void DxfReadText(DxfImport& im, DxfText& text) {
  text.t = text_block(get_font("STANDART.ZKF", 0), im.colour.text);
  Text2D& t = text.t;
  double(&p1)[3] = text.first;
  double(&p2)[3] = text.second;
  double n[3] = {0, 0, 0};
  double width_factor = 1;
  int& justify = text.justify;
  int colour = -1;
  while (im.next_in("TEXT") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      case 1:
        // A repeated group 1 replaces the text, so the earlier string is released first.
        free2d(t.string);
        t.string = text_string(r.value(), im.oem_texts);
        break;
      case 10: case 20: case 30: p1[r.code() / 10 - 1] = r.number(); break;
      case 11: case 21: case 31: p2[r.code() / 10 - 1] = r.number(); break;
      case 40: t.height = r.number(); break;
      case 41: width_factor = r.number(); break;
      case 50: t.angle = r.number(); break;
      case 51: t.slant = r.number(); break;
      case 72: justify = r.integer(); break;
      case 210: case 220: case 230: n[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kText);
  // Computed after the loop because groups 40 and 41 may come in either order: height 5 and factor
  // 0.8 give width 4. Without group 41 the width equals the height.
  t.width = t.height * width_factor;
  im.reader.SetDxfExtrusion(n[0], n[1], n[2]);
  // Needs the extrusion just set and the final width and height, which it scales inside an insert.
  place_text(im.reader, text);
}

// Applies the justification to points that the reader has already placed, then gives the string
// away; a second call with the same text would make nothing.
void DxfMakeText(DxfImport& im, DxfText& text) {
  Text2D& t = text.t;
  const double(&p1)[3] = text.first;
  const double(&p2)[3] = text.second;
  const double between = std::hypot(p2[0] - p1[0], p2[1] - p1[1]);
  switch (text.justify) {
    case 1: t.x = (p1[0] + p2[0]) / 2, t.y = (p1[1] + p2[1]) / 2, t.alignment = 2; break;
    case 2: t.x = p2[0], t.y = p2[1], t.alignment = 1; break;
    case 3: t.height = between; break;
    case 4: t.alignment = 2; break;
    case 5:
      // Spreads the characters over the distance between the two points: 50 units and 10
      // characters give a width of 5. The test for an empty string prevents a division by zero.
      if (t.string && *t.string) t.width = between / static_cast<double>(std::strlen(t.string));
      break;
    default: break;
  }
  make_text(im, t);
}

// Takes only the dimension's text, at the point of groups 11, 21 and 31. The justification stays
// 0, so DxfMakeText leaves the position set here untouched.
void DxfReadDimension(DxfImport& im, DxfText& text) {
  text.t = text_block(get_font("STANDART", 0), im.colour.text);
  Text2D& t = text.t;
  // The size comes from the header's $DIMTXT, which read_header has stored before any entity is
  // read.
  t.height = t.width = im.dim_text_height;
  double at[3] = {0, 0, 0}, n[3] = {0, 0, 0};
  int colour = -1;
  while (im.next_in("DIMENSION") && im.reader.code() != 0) {
    DxfReader& r = im.reader;
    if (common_group(im, &colour)) continue;
    switch (r.code()) {
      case 1:
        free2d(t.string);
        t.string = text_string(r.value(), false);
        break;
      case 11: case 21: case 31: at[r.code() / 10 - 1] = r.number(); break;
      case 210: case 220: case 230: n[r.code() / 10 - 21] = r.number(); break;
      default: break;
    }
  }
  im.take_colour(colour, DxfImport::kText);
  im.reader.SetDxfExtrusion(n[0], n[1], n[2]);
  im.reader.DxfPlacePoint(at[0], at[1], at[2]);
  t.x = at[0], t.y = at[1];
}

}  // namespace zor2d
