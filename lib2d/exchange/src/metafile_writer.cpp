/*
 * Writes drawings as Windows metafile records, with a placeable header in front. WMF_Init fixes
 * the mapping from drawing to metafile units and must come first; the drawing calls map their
 * points and append records, and WMF_Term ends the file and goes back to complete its header. The
 * mapping, pen widths and running size are kept in the session's state, so one metafile can be
 * written at a time in a session. Curves end up as straight chords, while circles are ellipse
 * records.
 */
#include "lib2d/exchange/metafile_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "lib2d/context2d.h"
#include "lib2d/exchange/curve_segments.h"
#include "lib2d/exchange/view_arc_chords.h"

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
// The longer side of the enlarged window is scaled to this many units.
constexpr double kFrame = 10000;
constexpr double kPenUnits = 60;  // metafile units per unit of pen width
// The placeable header in front takes 4 + 8 * 2 + 2 = 22 bytes.
constexpr long kMetafileHeaderAt = 22;
constexpr uint16_t kMoveTo = 0x0214, kLineTo = 0x0213, kEllipse = 0x0418, kArc = 0x0817, kPie = 0x081A;
constexpr uint16_t kSelectObject = 0x012D, kDeleteObject = 0x01F0, kCreatePen = 0x02FA, kCreateBrush = 0x02FC;
constexpr int kMarkerArm = 30, kSymbolRadius = 80, kSymbolArm = 140;
constexpr int kPen = 0, kBrush = 1;
// Brush colours by palette index (red, green, blue).
constexpr int kPalette[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                 {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                 {84, 84, 84},  {84, 84, 255},  {84, 255, 84},  {84, 255, 255},
                                 {255, 84, 84}, {252, 84, 255}, {255, 255, 84}, {255, 255, 255}};

struct Metafile {
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1, scale = 1;
  int rotate = 0;
  double pen1 = 0, pen2 = 0;
  uint32_t words = 0;
  uint8_t header[18] = {};
};
Metafile& M() {
  return session_context2d().parts.get<Metafile>();
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  // Low byte first on any machine: 0x0214 is written as 14 02.
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

int WriteBytes(std::FILE* f, const std::vector<uint8_t>& b) {
  return std::fwrite(b.data(), 1, b.size(), f) == b.size() && !std::ferror(f) ? 1 : 0;
}

// One record: its size in words, its function and its parameters.
int Record(std::FILE* f, uint16_t function, std::initializer_list<int> params) {
  std::vector<uint8_t> b;
  // Two words of size and one of function come before the parameters, so a line record with two
  // parameters has 5 words, or 10 bytes.
  const uint32_t words = 3 + static_cast<uint32_t>(params.size());
  Put32(b, words);
  Put16(b, function);
  // Going through int16_t keeps the low 16 bits, so a negative coordinate arrives in two's
  // complement.
  for (int p : params) Put16(b, static_cast<uint16_t>(static_cast<int16_t>(p)));
  M().words += words;
  return WriteBytes(f, b);
}

void Map(double x, double y, int* X, int* Y) {
  const Metafile& m = M();
  // Metafile y grows downwards, hence y1 - y. When rotated, the drawing's y supplies the
  // horizontal position and its x the vertical one. For a window of 0 .. 100 by 0 .. 50 the scale
  // is about 90.9, and the origin lands near X = 500, Y = 4795.
  const double mx = m.rotate ? m.scale * (m.y1 - y) : m.scale * (x - m.x0);
  const double my = m.rotate ? m.scale * (m.x1 - x) : m.scale * (m.y1 - y);
  *X = static_cast<int>(std::trunc(mx));
  *Y = static_cast<int>(std::trunc(my));
}

int Point(std::FILE* f, uint16_t function, double x, double y) {
  int X, Y;
  Map(x, y, &X, &Y);
  // Metafile records list their parameters in reverse, so Y goes before X.
  return Record(f, function, {Y, X});
}

std::vector<uint8_t> MetafileHeader(uint32_t words) {
  std::vector<uint8_t> h;
  Put16(h, 1);
  Put16(h, 9);
  Put16(h, 0x0300);
  // The total size in words: zero as a placeholder from WMF_Init, the real count from WMF_Term.
  // The header has the same 18 bytes both times, so it can be overwritten in place.
  Put32(h, words);
  Put16(h, 16);
  Put32(h, 200);
  Put16(h, 0);
  return h;
}

// Splines are broken into lines and arcs with these two writers, and the arcs in turn into chords.
const CurvePieceWriter kPieces{WmfLine, WmfArcThroughPoints};

}  // namespace

int WMF_Init(std::FILE* f, double xmin, double xmax, double ymin, double ymax, int rotate, double width1,
             double width2) {
  Metafile& m = M();
  m.pen1 = kPenUnits * width1;
  m.pen2 = kPenUnits * width2;
  const double W = 1.1 * std::fabs(xmax - xmin), H = 1.1 * std::fabs(ymax - ymin);
  // Refuses a window without extent before the division below. A drawing flat in one direction
  // only still passes, as the larger side sets the scale.
  if (std::max(W, H) < kTiny) return 0;
  // The window was enlarged by a tenth, and shifting its start by 0.05 of that leaves a margin on
  // both sides.
  m.x0 = xmin - 0.05 * W, m.x1 = xmax + 0.05 * W;
  m.y0 = ymin - 0.05 * H, m.y1 = ymax + 0.05 * H;
  m.scale = kFrame / std::max(W, H);
  m.rotate = rotate;
  // A rotated drawing stands on its side: the frame's width is the
  // window's height.
  const double wide = rotate ? H : W, high = rotate ? W : H;
  const int right = static_cast<int>(std::trunc(m.scale * wide)), bottom = static_cast<int>(std::trunc(m.scale * high));
  std::vector<uint8_t> placeable;
  Put32(placeable, 0x9AC6CDD7u);
  for (int v : {0, 0, 0, right, bottom, 1000, 0, 0}) Put16(placeable, static_cast<uint16_t>(v));
  uint16_t checksum = 0;
  // The exclusive or of the ten words written so far, each put together low byte first, as the
  // placeable format requires.
  for (size_t i = 0; i < placeable.size(); i += 2) checksum ^= static_cast<uint16_t>(placeable[i] | placeable[i + 1] << 8);
  Put16(placeable, checksum);
  // Counting starts with the 9 words of the standard header; the placeable header is not part of
  // the total.
  m.words = 9;
  if (!WriteBytes(f, placeable) || !WriteBytes(f, MetafileHeader(0))) return 0;
  const int pen = static_cast<int>(std::trunc(m.pen1));
  // The pen is the first object created and so gets slot 0, which the select record after it
  // relies on. The chain stops at the first record that fails.
  return Record(f, 0x0102, {0, 0, 0}) && Record(f, 0x02FA, {0, pen, 0, 0, 0, 0x4000}) &&
         Record(f, 0x012D, {0}) && Record(f, 0x0106, {1}) && Record(f, 0x0103, {0}) &&
         Record(f, 0x020B, {0, 0}) && Record(f, 0x020C, {bottom, right});
}

int WMF_Polyline(std::FILE* f, const double* xs, const double* ys, int n) {
  if (n < 1) return 1;
  WmfMoveTo(f, xs[0], ys[0]);
  for (int i = 1; i < n; ++i) WmfLineTo(f, xs[i], ys[i]);
  return 1;
}

int WMF_Term(std::FILE* f) {
  // The end record must be written before the header is, because it is part of the word count.
  if (!Record(f, 0x0000, {})) return 0;
  if (std::fseek(f, kMetafileHeaderAt, SEEK_SET) != 0) return 0;
  const int written = WriteBytes(f, MetafileHeader(M().words));
  // Back to the end, so the stream is not left inside the header.
  std::fseek(f, 0, SEEK_END);
  return written;
}

int WmfMoveTo(std::FILE* f, double x, double y) { return Point(f, kMoveTo, x, y); }
int WmfLineTo(std::FILE* f, double x, double y) { return Point(f, kLineTo, x, y); }
int WmfLine(std::FILE* f, double x1, double y1, double x2, double y2) {
  // The single & makes both calls run whatever the first returns; the result is 1 only if both
  // succeed.
  return WmfMoveTo(f, x1, y1) & WmfLineTo(f, x2, y2);
}

int WmfSegment(std::FILE* f, const double x[2], const double y[2]) { return WmfLine(f, x[0], y[0], x[1], y[1]); }

int WmfMarker(std::FILE* f, double x, double y) {
  int X, Y;
  Map(x, y, &X, &Y);
  // The arms are added after mapping, so a marker is 60 units across at any drawing scale.
  return Record(f, kMoveTo, {Y, X - kMarkerArm}) & Record(f, kLineTo, {Y, X + kMarkerArm}) &
         Record(f, kMoveTo, {Y - kMarkerArm, X}) & Record(f, kLineTo, {Y + kMarkerArm, X});
}

int WmfCircle(std::FILE* f, double cx, double cy, double r) {
  int X1, Y1, X2, Y2;
  // Two opposite corners of the bounding box are mapped; flipping or rotating turns them into
  // other opposite corners of the same box.
  Map(cx + r, cy + r, &X1, &Y1);
  Map(cx - r, cy - r, &X2, &Y2);
  return Record(f, kEllipse, {Y1, X1, Y2, X2});
}

int WmfSelectColourBrush(std::FILE* f, int colour) {
  // The double remainder also brings negative indices into 0 .. 15: -1 gives 15.
  const int* c = kPalette[((colour % 16) + 16) % 16];
  // Deleting first frees the slot, and the new brush takes the lowest free one, so the index stays
  // the same. Red and green share a word: entry 6 gives 168 + 84 * 256 = 21672, with blue in the
  // next word.
  return Record(f, kDeleteObject, {kBrush}) & Record(f, kCreateBrush, {0, c[0] | c[1] << 8, c[2], 0}) &
         Record(f, kSelectObject, {kBrush});
}

int WmfStartPointSymbol(std::FILE* f, double x, double y) {
  int X, Y;
  Map(x, y, &X, &Y);
  const int r = kSymbolRadius, a = kSymbolArm;
  // Two arcs form the circle and two pies fill opposite quarters; the brush is then set to entry 0
  // and a cross is drawn whose arms of 140 reach beyond the radius of 80.
  return WmfSelectColourBrush(f, 7) & Record(f, kArc, {Y, X + r, Y + r, X, Y + r, X + r, Y - r, X - r}) &
         Record(f, kArc, {Y, X - r, Y - r, X, Y + r, X + r, Y - r, X - r}) &
         Record(f, kPie, {Y + r, X, Y, X - r, Y + r, X + r, Y - r, X - r}) &
         Record(f, kPie, {Y - r, X, Y, X + r, Y + r, X + r, Y - r, X - r}) & WmfSelectColourBrush(f, 0) &
         Record(f, kMoveTo, {Y, X - a}) & Record(f, kLineTo, {Y, X + a}) & Record(f, kMoveTo, {Y - a, X}) &
         Record(f, kLineTo, {Y + a, X});
}

int WmfSelectSecondPen(std::FILE* f) {
  const int pen = static_cast<int>(std::trunc(M().pen2));
  // The old pen is deleted so that the new one takes over slot 0; everything drawn from here on
  // uses it.
  return Record(f, kDeleteObject, {kPen}) & Record(f, kCreatePen, {0, pen, 0, 0, 0, 0x4000}) &
         Record(f, kSelectObject, {kPen});
}

int WmfBeginFigure(std::FILE*) { return 1; }
int WmfEndFigure(std::FILE*) { return 1; }
void WmfCloseFigure(std::FILE*, double, double) {}
void WmfSelectColourPen(std::FILE*, int) {}

int WmfArcThroughPoints(std::FILE* f, double x1, double y1, double x2, double y2, double x3, double y3) {
  struct Chords {
    std::FILE* f;
    double x1, y1;
    bool started = false;
  } c{f, x1, y1};
  ViewArcChords(x1, y1, x2, y2, x3, y3,
                [](double x, double y, void* u) {
                  auto* c = static_cast<Chords*>(u);
                  // The move waits for the first chord, so an arc that yields none leaves no
                  // record.
                  if (!c->started) WmfMoveTo(c->f, c->x1, c->y1);
                  c->started = true;
                  WmfLineTo(c->f, x, y);
                },
                &c);
  return 1;
}

int MetafileBezier(std::FILE* f, const double xs[4], const double ys[4]) { return WriteBezierPieces(f, xs, ys, kPieces); }
int MetafileSpline(std::FILE* f, const SplineData2D& spline) {
  return WriteSplinePieces(f, spline, kPieces, nullptr, nullptr);
}

}  // namespace zor2d
