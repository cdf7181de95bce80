#pragma once
// The records of a toolpath file's text form, after its tool line: a code
// line, then the data lines the code calls for (a point line for codes 1
// and below, with the tool axis on a line of its own for code 1; one text
// line for the header records 1000 to 1100; none for the others).
#include <cstdio>
#include <string>

namespace agen {

struct PathRecord {
  int code = 0;
  double x = 0, y = 0, z = 0;  // points (codes 1 and below)
  int feed = 0;                // the point's feed index
  std::string text;            // the data line of a header record
  int line = 0;                // line of the code in the file
};

// Record codes of the text form.
inline constexpr int kPassEnd = 900;
inline constexpr int kPathEnd = 999;
inline constexpr int kArcRecord = 1020;
inline constexpr int kAxisMarker = 2000;

class RecordReader {
 public:
  // file positioned after the tool line, which is line `line`.
  RecordReader(std::FILE* file, int line) : file_(file), line_(line) {}
  enum Status { kRecord, kEnd, kDamaged };
  // kDamaged: the record at `r->line` lacks a line or a value.
  Status next(PathRecord* r);

 private:
  bool read_line(std::string* line);
  std::FILE* file_;
  int line_;
};

// Reads one line (LF or CR LF, without its end); false at the end.
bool ReadTextLine(std::FILE* file, std::string* line);

}  // namespace agen
