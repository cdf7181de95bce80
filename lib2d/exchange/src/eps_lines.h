#pragma once
// The line-oriented PostScript of illustration programs: one operator at
// the end of a line, its operands before it. A line is parsed into its
// operands, its name or string and the code of its operator.
#include <string>
#include <string_view>
#include <vector>

namespace zor2d {

enum EpsCode {
  kEpsNone = 0,
  kEpsSetMatrix = 1,    // @tm, e
  kEpsResetMatrix = 3,  // @E
  kEpsOffsets = 4,      // Tl
  kEpsScale = 5,        // scale
  kEpsWidth4 = 6,       // @w
  kEpsTextAt = 7,       // Tp
  kEpsText = 8,         // Tx
  kEpsFont = 9,         // Tf
  kEpsRgb = 10,         // rgb
  kEpsLayer = 11,       // Ln
  kEpsWidth = 12,       // w
  kEpsCurve = 99,       // c, curveto, cv, C
  kEpsLine = 108,       // l, lineto, li, L
  kEpsMove = 109,       // m, moveto, mo
  kEpsMoveIgnored = 77, // M
  kEpsCurveV = 118,     // v, V
  kEpsCurveY = 121,     // y, Y
  kEpsBeginSetup = 112,
  kEpsEndSetup = 113,
  kEpsBeginProlog = 114,
  kEpsEndProlog = 115,
};

inline constexpr size_t kEpsMaxOperands = 10;
inline constexpr double kPointMm = 0.352778;

struct EpsLine {
  int code = kEpsNone;
  std::vector<double> operands;  // at most kEpsMaxOperands, in order
  std::string text;              // the name after "/" or the string in "( )"
  bool has_text = false;
  double width = -1;             // a "w" inside the line: the width in mm
};

// The code of an operator word; 0 for a word not in the table.
int EpsOperatorCode(std::string_view word);
EpsLine EpsParseLine(std::string_view line);
// The line of the text that starts at *pos, without its line end (CR, LF
// or CR LF), and *pos moved past it; false when the text is used up.
bool EpsReadLine(std::string_view text, size_t* pos, std::string_view* line);

// The palette index nearest to the colour (components 0 .. 255): the
// first of the entries at the smallest squared distance.
int NearestPaletteColor(int r, int g, int b);
// Walks a Bezier polygon in groups of four points: a group whose three
// sides are all shorter than eps is removed, one with two such sides made
// straight; the point count left.
int StraightenBezierGroups(std::vector<double>* xs, std::vector<double>* ys, double eps);

}  // namespace zor2d
