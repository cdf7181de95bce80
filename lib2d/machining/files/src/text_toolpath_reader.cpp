/*
 * Reads text toolpaths back: the start lines, coded records, punch shape blocks and APT GOTO
 * statements. Functions without a stream argument work on the current file in TextState and fail
 * when it is absent or open for writing, while the From variants take the caller's stream. Each
 * call continues where the previous one stopped, so the start must be read before the records.
 * Lines are fetched by ReadTextLine and parsed by ScanValues, whose count of stored values decides
 * between success and failure.
 */
#include <cctype>
#include <cmath>
#include <cstring>

#include "text_scan.h"
#include "text_toolpath_state.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace {

using detail::ReadTextLine;
using detail::ScanValues;
using detail::TextState;

constexpr double kZero = 1.1920928955078125e-07;

// The readers' line buffer: lines of at most 255 characters.
struct LineBuffer {
  char text[256];
};

std::FILE* ReaderFile() {
  auto& s = TextState();
  return s.file && !s.writing ? s.file : nullptr;
}

int ReadLine(std::FILE* f, LineBuffer& line) { return ReadTextLine(f, line.text, sizeof line.text); }

// First number of a line as an int; 0 values when the line holds none.
bool FirstInt(const char* text, int* v) { return ScanValues(text, "d", v) == 1; }

}  // namespace

int ReadToolpathLine(char* buffer, int size) {
  std::FILE* f = ReaderFile();
  if (!f || !buffer || size <= 0) return 0;
  return ReadTextLine(f, buffer, static_cast<size_t>(size));
}

// Outputs that the line does not supply keep the caller's values: four numbers leave H and Konus
// untouched, so initialise them before the call. A failed read and a line with too few numbers
// give the same status.
void ReadToolpathStart(double* D, double* R, double* L, double* Konus, double* d, int* k, double* H,
                       int* status) {
  *status = kStartRead;
  std::FILE* f = ReaderFile();
  LineBuffer line;
  if (!f || !ReadLine(f, line)) {
    *status = kStartNoToolLine;
    return;
  }
  if (std::strncmp(line.text, "REMARK", 6) == 0) {
    *status = kStartAptForm;
    return;
  }
  // One comment line is skipped here; a second one would be parsed as the tool line and rejected.
  if (line.text[0] == 'C' && !ReadLine(f, line)) {
    *status = kStartNoToolLine;
    return;
  }
  int n = ScanValues(line.text, "g g g d g g g", D, R, L, k, H, Konus, d);
  // The punch writer puts a lone 0 before its tool line, which shows up as one value equal to
  // zero. The next line then holds number, kind, width, height, corner or step, and angle,
  // returned in k, Konus, D, R, L and d.
  if (n == 1 && std::fabs(*D) < kZero) {
    LineBuffer punch;
    if (!ReadLine(f, punch) || ScanValues(punch.text, "d g g g g g", k, Konus, D, R, L, d) < 6) {
      *status = kStartNoToolLine;
      return;
    }
    *status = kStartPunchForm;
    return;
  }
  if (n < 4) {
    *status = kStartNoToolLine;
    return;
  }
  // Short lines carry no d, so it is derived as the flat left between the corner radii: D = 10
  // with R = 2 gives 6, and R = 5 gives 0.
  if (n <= 5) {
    double tip = *D - 2.0 * *R;
    *d = tip > 0.0 ? tip : 0.0;
  }
}

// The code line decides whether a data line follows. Codes from 2 to 699 return at once with the
// coordinates and f unchanged; codes below 2 need a data line with all four values.
void ReadToolpathRecord(double* x, double* y, double* z, int* f, int* code, int* status) {
  *status = 0;
  std::FILE* file = ReaderFile();
  LineBuffer line;
  if (!file || !ReadLine(file, line) || !FirstInt(line.text, code)) {
    *status = 1;
    return;
  }
  // This range must be tested before the 700 test below, which would otherwise take these codes
  // and leave their data line to be read as the next code.
  if (*code >= 1000 && *code <= 1100) {
    *f = 0;
    LineBuffer data;
    if (!ReadLine(file, data)) {
      *status = 1;
      return;
    }
    int repeated = 0;
    // The count is ignored because header records differ in length: "1005 3" sets x to 3 and
    // leaves y and z as they were.
    ScanValues(data.text, "d g g g d", &repeated, x, y, z, f);
    return;
  }
  if (*code >= 700) {
    *f = 0;
    return;
  }
  if (*code >= 2) return;
  LineBuffer data;
  if (!ReadLine(file, data) || ScanValues(data.text, "g g g d", x, y, z, f) < 4) *status = 1;
}

void ReadToolpathXYZ(double* x, double* y, double* z, int* status) {
  *status = 0;
  std::FILE* f = ReaderFile();
  LineBuffer line;
  if (!f || !ReadLine(f, line) || ScanValues(line.text, "g g g", x, y, z) < 3) *status = 1;
}

// Returns how many of the five fields were stored, so a caller can still use a short line although
// status is 1. The leading integer is counted but not handed back.
int ReadCodedPointLine(double* x, double* y, double* z, int* f, int* status) {
  *status = 0;
  std::FILE* file = ReaderFile();
  LineBuffer line;
  if (!file || !ReadLine(file, line)) {
    *status = 1;
    return 0;
  }
  int dropped = 0;
  int n = ScanValues(line.text, "d g g g d", &dropped, x, y, z, f);
  if (n < 5) *status = 1;
  return n;
}

namespace {

// Reads the elements of an 81 block whose code line has been read: lines of
// at most 119 characters until "/" or the end of the file.
void ReadShapeElements(std::FILE* f, PathElementChain* chain) {
  char line[120];
  while (ReadTextLine(f, line, sizeof line)) {
    PathElement e;
    // The closing "/" fails to parse as an integer, which ends the block; an unparsable or short
    // line ends it in the same way.
    if (ScanValues(line, "d g g ", &e.kind, &e.x, &e.y) < 3) return;
    if (e.kind == 2) {
      // An element of kind 2 has a second line. If the file ends before it, the element is
      // dropped.
      if (!ReadTextLine(f, line, sizeof line)) return;
      ScanValues(line, "d g g g", &e.arc_mark, &e.cx, &e.cy, &e.radius);
    }
    chain->push_back(e);
  }
}

int ReadOrigin(std::FILE* f, double* x, double* y) {
  char line[120];
  int code = 0;
  if (!ReadTextLine(f, line, sizeof line) || !FirstInt(line, &code) || code != 82) return 0;
  if (!ReadTextLine(f, line, sizeof line)) return 0;
  return ScanValues(line, "g g", x, y) == 2 ? 1 : 0;
}

}  // namespace

// Skips lines until one starts with 81, so other records may precede the block.
// ReadPunchShapeBlockFrom instead demands 81 on the very next line; both replace the chain's
// contents.
int ReadPunchShapeBlock(PathElementChain* chain) {
  chain->clear();
  std::FILE* f = ReaderFile();
  if (!f) return 0;
  char line[120];
  int code = 0;
  for (;;) {
    if (!ReadTextLine(f, line, sizeof line)) return 0;
    if (FirstInt(line, &code) && code == 81) break;
  }
  ReadShapeElements(f, chain);
  return 1;
}

int ReadPunchShapeBlockFrom(std::FILE* file, PathElementChain* chain) {
  chain->clear();
  if (!file) return 0;
  char line[120];
  int code = 0;
  if (!ReadTextLine(file, line, sizeof line) || !FirstInt(line, &code) || code != 81) return 0;
  ReadShapeElements(file, chain);
  return 1;
}

int ReadPunchShapeOrigin(double* x, double* y) {
  std::FILE* f = ReaderFile();
  return f ? ReadOrigin(f, x, y) : 0;
}

int ReadPunchShapeOriginFrom(std::FILE* file, double* x, double* y) { return file ? ReadOrigin(file, x, y) : 0; }

namespace {

// A line matches a statement keyword when the keyword's characters appear in
// order within the line's first 20 characters with only blanks between them.
// Returns the position after the keyword, or -1.
int MatchAptKeyword(const char* line, const char* keyword) {
  int i = 0;
  for (const char* k = keyword; *k; ++k) {
    while (i < 20 && line[i] == ' ') ++i;
    // A short line stops here, because its terminator differs from every keyword character. "GO
    // TO/1" matches "GOTO/" and returns 6, the index of the 1.
    if (i >= 20 || line[i] != *k) return -1;
    ++i;
  }
  return i;
}

}  // namespace

// Returns 1 with a point, 0 at the end of the file and -1 for a GOTO with fewer than three
// numbers; status gets the same value. Numbers four to six are parsed but discarded.
int ReadAptGoto(int* status, double* x, double* y, double* z) {
  *status = 0;
  std::FILE* f = ReaderFile();
  if (!f) return 0;
  static const char* const kKeywords[] = {"GOTO/", "ARCSLP/", "FEDRAT/"};
  LineBuffer line;
  while (ReadLine(f, line)) {
    int matched = -1;
    int after = -1;
    for (int k = 0; k < 3 && matched < 0; ++k) {
      after = MatchAptKeyword(line.text, kKeywords[k]);
      if (after >= 0) matched = k;
    }
    if (matched != 0) continue;
    double v[6];
    if (ScanValues(line.text + after, "g,g,g,g,g,g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 3) {
      *status = -1;
      return -1;
    }
    *x = v[0];
    *y = v[1];
    *z = v[2];
    *status = 1;
    return 1;
  }
  return 0;
}

}  // namespace zor2d
