#pragma once
// A 2D toolpath written by the 2D library's writer: an approach at the
// safe level, a plunge, a 40 x 30 square at the working level and the
// retract, in the coded heights of 2D toolpaths (1000 safe, 0 working).
#include <string>

#include "lib2d/machining/text_toolpath.h"

namespace agentest {

struct SquarePoint {
  double x, y, z;
};
inline constexpr SquarePoint kSquare[] = {{0, 0, 1000}, {0, 0, 0}, {40, 0, 0}, {40, 30, 0},
                                          {0, 30, 0},  {0, 0, 0}, {0, 0, 1000}};

// true when the file was written whole.
inline bool write_square_toolpath(const std::string& path) {
  int error = 0;
  if (!zor2d::CreateTextToolpath(path.c_str(), &error)) return false;
  bool ok = zor2d::WriteToolpathStart(10, 0, 60, 1) == 0;
  for (const SquarePoint& p : kSquare) ok = ok && zor2d::WriteCodedPoint(p.x, p.y, p.z, 0) == 0;
  ok = ok && zor2d::WriteToolpathEnd() == 0;
  return zor2d::CloseTextToolpath() == 0 && ok;
}

}  // namespace agentest
