#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "fiveaxis/path5x_points.h"
// The 5-axis toolpath file: a comment line "C" + comment, a start line
// "x y z n 100.000000", then three lines per point (record kind; x y z and
// the move code; the tool axis i j k).

namespace zor::fiveaxis {

inline constexpr int kCommentWidth5x = 39;

struct Toolpath5xStart {
  double x = 0, y = 0, z = 0;
  int number = 0;
};

// The whole file text written to file; false on a write error.
bool write_toolpath5x(std::FILE* file, const char* comment, const Toolpath5xStart& start, const Path5xPoint* list);

struct Toolpath5xPoint {
  int kind = 0;
  double x = 0, y = 0, z = 0;
  int code = 0;
  double i = 0, j = 0, k = 0;
};

struct Toolpath5x {
  std::string comment;
  Toolpath5xStart start;
  double scale = 0;  // the last number of the start line
  std::vector<Toolpath5xPoint> points;
};

// Reads a 5-axis toolpath file (LF or CRLF). Empty string when read, else
// the reason with the line number; out is then partly filled.
std::string read_toolpath5x(std::FILE* file, Toolpath5x& out);

}  // namespace zor::fiveaxis

extern "C" {

// Writes the list as the model's next toolpath, has it confirmed (prompt
// 261) and asks for its comment. The file is removed when refused. The
// list stays with the caller. 1 kept, 0 refused or not written.
int SaveToolpath5x(Path5xPoint** head, double x, double y, double z, int number);

}  // extern "C"
