#pragma once
// MIL geometry files: statements of points, lines, circles, contours and
// groups, read into the current detail as contours of lines and arcs.
#include <string>
#include <string_view>

#include "lib2d/detail.h"

namespace zor2d::mil {
// Reads a MIL text into the current detail and shows the report of a
// fault; the error code (0 read through). The contours before a fault stay.
int ReadMilText(std::string_view text);

// The next free number of each kind of name in a MIL text: a contour
// appended to a file is numbered on from the names already in it.
struct MilNames {
  int p = 1, w = 1, s = 1, c = 1, k = 1;
};
MilNames MilNamesOfText(std::string_view text);
// A number as the format writes it: plain decimals, never an exponent.
std::string MilNumber(double v);
// The statements of one contour appended to out, named on from names;
// false when the contour has no member the format can hold.
bool MilContourStatements(const Contour2D& contour, MilNames* names, std::string* out);
// The contour's statements appended to the file at path (made when it is
// not there) through the one file replacement; false when it could not
// be read or written, the file then as it was.
bool AppendMilContour(const std::string& path, const Contour2D& contour);
}  // namespace zor2d::mil

extern "C" {
// The import entry the MIL import command calls by name: 1 when the file
// was read through, 0 when it could not be read or reading stopped at a
// fault (the report naming the line shown; the contours before it kept).
int ReadMilFile(const char* path);
// Appends each contour the user picks to "PEPS.mil" in the current
// folder until picking ends; the last pick's result (0 or less).
int WriteMilFile();
}
