/*
 * Writes the entities of a drawing as DXF text, one group code line and one value line at a time,
 * all on layer 0. The caller puts DxfBeginEntities first and DxfEnd last; a polyline is
 * DxfPolylineBegin, its DxfVertex calls and DxfSeqEnd, while Dxf3DPolyline writes its whole
 * sequence itself. Each writing function returns 1 on success and 0 on failure, and none closes
 * the file. DxfArcFromPoints writes nothing: it works out the angles and bulge of an arc.
 */
#include "lib2d/exchange/dxf_writer.h"

#include <cmath>
#include <string>

namespace zor2d {
namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kDegrees = 57.29577951308232;
constexpr double kQuarterRadiansPerDegree = 0.00436332312998575;

// The stream's error flag stays set, so after one failure later calls return 0 too. Output is
// buffered, so a full disk may show only at fflush or fclose.
int written(std::FILE* f, int r) { return r >= 0 && !std::ferror(f) ? 1 : 0; }

// A group value is one line: a line break inside a text would be read as
// the next group code, so control characters become blanks.
std::string one_line(const char* text) {
  std::string s(text ? text : "");
  // The cast keeps letters from 0x80 up: where char is signed they are negative and would all turn
  // into blanks.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

}  // namespace

int DxfBeginEntities(std::FILE* f) { return written(f, std::fprintf(f, "  0\nSECTION\n  2\nENTITIES\n")); }
int DxfEnd(std::FILE* f) { return written(f, std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n")); }

int DxfPoint(std::FILE* f, double x, double y, double z) {
  return written(f, std::fprintf(f, "  0\nPOINT\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n", x, y, z));
}

int DxfLine(std::FILE* f, double x1, double y1, double z1, double x2, double y2, double z2) {
  return written(f, std::fprintf(f, "  0\nLINE\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n 11\n%-f\n 21\n%-f\n 31\n%-f\n",
                                 x1, y1, z1, x2, y2, z2));
}

int DxfCircle(std::FILE* f, double cx, double cy, double cz, double r) {
  return written(f, std::fprintf(f, "  0\nCIRCLE\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n 40\n%-f\n", cx, cy, cz, r));
}

int DxfArc(std::FILE* f, double cx, double cy, double cz, double r, double start, double end) {
  return written(f, std::fprintf(f, "  0\nARC\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n 40\n%-f\n 50\n%-f\n 51\n%-f\n",
                                 cx, cy, cz, r, start, end));
}

int DxfText(std::FILE* f, double x, double y, double z, double height, const char* text, double rotation,
            double width_factor, double oblique, const char* style, int justification) {
  int ok = written(f, std::fprintf(f,
                                   "  0\nTEXT\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n 40\n%-f\n  1\n%-s\n 50\n%-f\n"
                                   " 41\n%-f\n 51\n%-f\n  7\n%-s\n",
                                   x, y, z, height, one_line(text).c_str(), rotation, width_factor, oblique,
                                   one_line(style).c_str()));
  // A justified text is positioned by its second point, groups 11 to 31, so the same point is
  // written there again.
  if (justification != 0)
    ok &= written(f, std::fprintf(f, " 72\n%-d\n 11\n%-f\n 21\n%-f\n 31\n%-f\n", justification, x, y, z));
  return ok;
}

int DxfPolylineBegin(std::FILE* f) {
  return written(f, std::fprintf(f, "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0\n 20\n0\n 30\n0\n 70\n     2\n"));
}

int DxfVertex(std::FILE* f, double x, double y, double z, double bulge) {
  int ok = written(f, std::fprintf(f, "  0\nVERTEX\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n", x, y, z));
  // A bulge this close to zero is left out and the segment reads as straight.
  if (std::fabs(bulge) > kTiny) ok &= written(f, std::fprintf(f, " 42\n%-f\n 70\n     2\n", bulge));
  return ok;
}

int DxfSeqEnd(std::FILE* f) { return written(f, std::fprintf(f, "  0\nSEQEND\n  8\n0\n")); }

// Takes n points as x, y, z triples, so the array must hold 3n values.
int Dxf3DPolyline(std::FILE* f, const double* points, int n) {
  int ok = written(f, std::fprintf(f, "  0\nPOLYLINE\n  8\n0\n 66\n     1\n 10\n0\n 20\n0\n 30\n0\n 70\n     8\n"));
  for (int i = 0; i < n; ++i)
    ok &= written(f, std::fprintf(f, "  0\nVERTEX\n  8\n0\n 10\n%-f\n 20\n%-f\n 30\n%-f\n 70\n    32\n", points[3 * i],
                                  points[3 * i + 1], points[3 * i + 2]));
  // A plain & always calls DxfSeqEnd, so the sequence is ended even after a vertex failed.
  return ok & DxfSeqEnd(f);
}

DxfArcAngles DxfArcFromPoints(double ax, double ay, double mx, double my, double ex, double ey, double cx,
                              double cy) {
  double u = std::atan2(ay - cy, ax - cx) * kDegrees;
  const double v = std::atan2(ey - cy, ex - cx) * kDegrees;
  // Positive when the path from start through middle to end turns counterclockwise, negative when
  // clockwise.
  const double w = (mx - ax) * (ey - ay) - (my - ay) * (ex - ax);
  // Shifts the start by a full turn so that v - u has the sign of the direction. From (0,1)
  // through (-1,0) to (0,-1) about the origin, u = 90 becomes -270 and v is -90: the sweep is 180
  // and the bulge 1.
  if (w > 0 && u > v) u -= 360;
  if (w < 0 && v > u) u += 360;
  DxfArcAngles a;
  a.bulge = std::tan((v - u) * kQuarterRadiansPerDegree);
  // The angles are put in rising order for a counterclockwise ARC, so only the sign of the bulge
  // still tells the direction. They may lie outside -180 to 180.
  a.start = v <= u ? v : u;
  a.end = v <= u ? u : v;
  return a;
}

}  // namespace zor2d
