#pragma once
// The IGES entities of the drawing export (the record writer's drawing
// form, every point at z = 0): points 116, lines 110, arcs 100 (counter-
// clockwise; a circle is one with equal ends), splines 112 of one cubic
// interval per node interval, contours 102 over their members. Each
// writer returns 1 when written, 0 when the record writer failed.
#include <ctime>
#include <string>

struct SplineData2D;

namespace zor2d {

// A real field as "%-.14G" (1.0 is "1").
int IgesReal(double value, int last);
int IgesDirectoryEntry(int type, int subordinate);
// YYMMDD.HHNNSS of the time.
std::string IgesDateText(const std::tm& when);
int IgesGlobalSection(const char* product, const char* file_name, const char* system, const char* author,
                      const char* organisation);

// The entity state: directory lines so far and the open composite curve.
class IgesDrawingEntities {
 public:
  int point(double x, double y);
  int line(double x1, double y1, double x2, double y2);
  // From A through M to E; nothing for points on a line.
  int arc(double cx, double cy, double ax, double ay, double mx, double my, double ex, double ey);
  int circle(double cx, double cy, double r);
  int spline(const SplineData2D& s);
  void composite_begin();
  int composite_end();

 private:
  int directory(int type);
  long entries_ = 0;  // entities written (two directory lines each)
  bool subordinate_ = false;
  long first_member_ = 0;
};

}  // namespace zor2d
