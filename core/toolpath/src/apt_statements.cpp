// The editor's APT dialect: the statement table and its argument readers.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolpath/program_lines.h"

namespace zor::toolpath {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n)
    if (std::toupper(static_cast<unsigned char>(a[n])) != std::toupper(static_cast<unsigned char>(b[n])))
      return false;
  return true;
}

// Numbers one after another, one separator character skipped after each;
// reading stops when a number is followed by the end of the text. Returns
// the number of fields read (also beyond max; only max are kept), or -1
// when a field reads as no finite number ("nan", "inf", 1e999): no
// statement takes such a value.
int read_numbers(const char* text, double* values, int max) {
  int count = 0;
  const char* s = text;
  while (true) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (!std::isfinite(v)) return -1;
    if (count < max) values[count] = v;
    ++count;
    if (*end == '\0') break;
    s = end + 1;
  }
  return count;
}

// The text after the "/" (null when the line has none).
using Handler = void (*)(ProgramLine&, const char* args);

void set_point_values(ProgramLine& line, const char* args, int kind) {
  if (args == nullptr) return;
  double v[6];
  int n = read_numbers(args, v, 6);
  if (n != 3 && n != 6) return;
  line.x = v[0];
  line.y = v[1];
  line.z = v[2];
  if (n == 6) {
    line.i = v[3];
    line.j = v[4];
    line.k = v[5];
  }
  line.count = n;
  line.kind = kind;
}

void on_goto(ProgramLine& line, const char* args) { set_point_values(line, args, kKindGoto); }
void on_from(ProgramLine& line, const char* args) { set_point_values(line, args, kKindFrom); }
void on_origin(ProgramLine& line, const char* args) { set_point_values(line, args, kKindOrigin); }

void on_fedrat(ProgramLine& line, const char* args) {
  if (args == nullptr) return;
  double v;
  if (read_numbers(args, &v, 1) != 1) return;
  line.feed = v;
  line.kind = kFeedChange;
}

void on_rapid(ProgramLine& line, const char*) {
  line.feed = -1.0;
  line.kind = kFeedChange;
}

void on_no_effect(ProgramLine& line, const char*) { line.kind = kKindNone; }

void on_numbered(ProgramLine& line, const char* args, int kind) {
  if (args == nullptr) return;
  double v;
  if (read_numbers(args, &v, 1) != 1) return;
  line.x = v;
  line.kind = kind;
}
void on_procedure(ProgramLine& line, const char* args) { on_numbered(line, args, kKindProcedure); }
void on_call(ProgramLine& line, const char* args) { on_numbered(line, args, kKindCall); }
void on_return(ProgramLine& line, const char*) { line.kind = kKindReturn; }
void on_fini(ProgramLine& line, const char*) { line.kind = kKindFini; }

void on_synctr(ProgramLine& line, const char* args) {
  if (args == nullptr) return;
  // Compared with letter case, directly after the slash.
  if (std::strncmp(args, "DOWN", 4) == 0) {
    line.x = 0.0;
  } else if (std::strncmp(args, "UP", 2) == 0) {
    line.x = 1.0;
  } else {
    return;
  }
  line.kind = kKindSynctr;
}

// ARCSLP/plane,direction,x,y,z,p,q,r
void on_arcslp(ProgramLine& line, const char* args) {
  if (args == nullptr) return;
  const char* comma = std::strchr(args, ',');
  if (comma == nullptr) return;
  std::string_view plane = trim(std::string_view(args, comma - args));
  const char* dir_start = comma + 1;
  const char* comma2 = std::strchr(dir_start, ',');
  if (comma2 == nullptr) return;
  std::string_view dir = trim(std::string_view(dir_start, comma2 - dir_start));
  double v[6];
  if (read_numbers(comma2 + 1, v, 6) != 6) return;
  line.plane = kPlaneXY;
  if (same_ignoring_case(plane, "ZX")) line.plane = kPlaneZX;
  if (same_ignoring_case(plane, "YZ")) line.plane = kPlaneYZ;
  line.direction = same_ignoring_case(dir, "CCLW") ? -1 : 1;
  if (line.plane == kPlaneZX) line.direction = -line.direction;
  line.x = v[0];
  line.y = v[1];
  line.z = v[2];
  // p, q are the centre in the plane's own order; r (the writer's radius)
  // fills the remaining coordinate.
  switch (line.plane) {
    case kPlaneXY: line.i = v[3], line.j = v[4], line.k = v[5]; break;
    case kPlaneZX: line.k = v[3], line.i = v[4], line.j = v[5]; break;
    default: line.j = v[3], line.k = v[4], line.i = v[5]; break;
  }
  line.kind = kKindArc;
}

struct Statement {
  const char* keyword;
  Handler handler;
};

// The 21 rows in their order: the first match wins.
constexpr Statement kStatements[] = {
    {"GOTO", on_goto},           {"ARCSLP", on_arcslp},      {"FEDRAT", on_fedrat},    {"RAPID", on_rapid},
    {"CUTTER", on_no_effect},    {"PROCEDURE", on_procedure}, {"RETURN", on_return},   {"CALL", on_call},
    {"SPINDL", on_no_effect},    {"COOLNT", on_no_effect},    {"TOOLLEFT", on_no_effect}, {"TOOLRIGHT", on_no_effect},
    {"TOOLON", on_no_effect},    {"CUTCOM", on_no_effect},    {"STOP", on_no_effect},   {"TOOLNO", on_no_effect},
    {"FROM", on_from},           {"ORIGIN", on_origin},       {"PARTNO", on_no_effect}, {"FINI", on_fini},
    {"SYNCTR", on_synctr},
};
static_assert(sizeof(kStatements) / sizeof(kStatements[0]) == 21);

}  // namespace

void ParseEditorAptLine(AptProgram&, ProgramLine& line) {
  std::string_view text = trim(line.text);
  if (text.empty()) {
    line.kind = kKindNone;
    return;
  }
  size_t slash = line.text.find('/');
  std::string_view keyword = trim(std::string_view(line.text).substr(0, slash));
  const char* args = slash == std::string::npos ? nullptr : line.text.c_str() + slash + 1;
  for (const Statement& s : kStatements) {
    if (!same_ignoring_case(keyword, s.keyword)) continue;
    line.kind = kKindRefused;
    s.handler(line, args);
    return;
  }
  line.kind = kKindNone;
}

}  // namespace zor::toolpath
