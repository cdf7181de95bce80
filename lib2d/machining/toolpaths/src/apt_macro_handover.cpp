// The hand-over of APT toolpaths to scripts and the APT contour procedures.
// Every line is read whole (a longer one's rest passed over), and every
// text built from the file is bounded.
#include "lib2d/machining/apt_macro_handover.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "contour/primitives.h"
#include "lib2d/context2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/macros2d.h"
#include "zsl/zsl.h"

namespace zor2d {
namespace {

// Reads an APT file line by line, turns its statements into script constants, moves and contours,
// and starts the script that its MACRO statement names. AptRemarksToMacro leads: the substitution
// values are formatted first, classify_line then sends each line to its place, and the contours
// gathered in the shared builder are taken over before the script starts. The session's Handover
// holds the values, the contours and the HSF number between these steps. The contour writer and
// reader use the same line forms, so procedures can pass both ways.
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kLineLimit = 255;    // characters of one line taken
constexpr size_t kTextLimit = 259;    // the cycle and remark texts
constexpr size_t kValueLimit = 55;    // a substitution value
constexpr size_t kNameLimit = 63;     // a constant's name

// A keyword's index is its place here plus one; the Keyword values and the arithmetic on arc
// indices rest on this order. MODE/ is matched as 4, but classify_line has no branch for it.
const char* const kKeywords[] = {"CYCLE/",        "MACRO/",         "RETRACT/",      "MODE/",         "GOTO/",
                                 "ARCSLP/XY,CLW", "ARCSLP/XY,CCLW", "ARCSLP/YZ,CLW", "ARCSLP/YZ,CCLW",
                                 "ARCSLP/ZX,CLW", "ARCSLP/ZX,CCLW", "REMARK/",       "PROCEDURE/"};
enum Keyword { kCycle = 1, kMacro = 2, kRetract = 3, kGoto = 5, kArcFirst = 6, kArcLast = 11, kRemark = 12,
               kProcedure = 13 };

struct AptName {
  const char* name;
  std::string value;
};

struct Handover {
  AptName names[14] = {{"TLN", {}},   {"HMAX", {}}, {"HSF", {}},  {"HWRK", {}},  {"HBEG", {}},
                       {"SLICE", {}}, {"FMAX", {}}, {"FSF", {}},  {"FPLNG", {}}, {"FWRK", {}},
                       {"FRDC", {}},  {"DELAY", {}}, {"SPND", {}}, {"FFST", {}}};
  // Outlives a hand-over: it is read from one file and formatted into the values used for the
  // next.
  double hsf = 0;
  BCnt* contours = nullptr;  // while the script runs
};
Handover& H() {
  return session_context2d().parts.get<Handover>();
}

std::string trimmed_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// "name = value": a constant of the name's type, defined when its value reads.
void define_named_value(const std::string& line) {
  // The caller has made sure of the '='. Trailing blanks go first, so that the last character left
  // is the type mark: "N# = 5" defines N# as the integer 5.
  const size_t eq = line.find('=');
  std::string name = trimmed_right(line.substr(0, eq));
  const size_t start = name.find_first_not_of(" \t");
  if (start == std::string::npos) return;
  name.erase(0, start);
  // A name that is too long is dropped whole, because a cut would lose its type mark and so change
  // the constant's type.
  if (name.size() > kNameLimit) return;
  std::string value = line.substr(eq + 1);
  switch (name.back()) {
    case '#': {
      int v = 0;
      if (std::sscanf(value.c_str(), "%d", &v) == 1) AddConstant(name.c_str(), v);
      break;
    }
    case '$': AddConstant(name.c_str(), value.substr(0, kTextLimit).c_str()); break;
    case '@': break;  // a handle cannot come from a file
    default: {
      double v = 0;
      // sscanf also reads "inf" and "nan", so a number that was read must be tested for being
      // finite as well.
      if (std::sscanf(value.c_str(), "%lg", &v) == 1 && std::isfinite(v)) AddConstant(name.c_str(), v);
    }
  }
}

// A move from the numbers of the text: kind, and the six values.
void append_move(int kind, const std::string& text) {
  double v[6] = {};
  // The arc keywords end before the comma that leads their numbers.
  const size_t start = text.find_first_not_of(" ,");
  const char* numbers = start == std::string::npos ? "" : text.c_str() + start;
  const int n = std::sscanf(numbers, "%lg,%lg,%lg,%lg,%lg,%lg", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  for (double& x : v)
    if (!std::isfinite(x)) x = 0;
  // A GOTO with fewer than four numbers goes on as kind 9: "1,2,3" gives n = 3 and the values 1,
  // 2, 3, 0, 0, 0. An empty text gives n below 0 and takes the same way.
  if (kind == 1 && n < 4) {
    kind = 9;
    v[3] = v[4] = v[5] = 0;
  }
  Set_move_in_array(kind, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The point at half the angles between the last point and the end.
void add_arc(double lx, double ly, double ex, double ey, double cx, double cy, double r, bool clockwise) {
  // One angle is shifted by a full turn when the plain difference would run against the sense.
  // Clockwise from (1,0) to (0,1) about the origin: a0 = 0 and a1 = 90 degrees, so a1 becomes -270
  // and the middle lies at -135 degrees, on the long way round.
  double a0 = std::atan2(ly - cy, lx - cx), a1 = std::atan2(ey - cy, ex - cx);
  if (clockwise && a0 < a1) a1 -= 2 * kPi;
  if (!clockwise && a0 > a1) a0 -= 2 * kPi;
  const double am = (a0 + a1) / 2;
  BCntBuilderAddSegment(cx + r * std::cos(am), cy + r * std::sin(am), ex, ey, cx, cy, r);
}

// Filled over the whole file: the first CYCLE and the first GOTO are kept, while a later MACRO
// replaces an earlier one.
struct ReadState {
  std::string cycle, first_goto, current_goto, macro;
  bool cycle_seen = false, goto_seen = false;
};

void classify_line(std::FILE* f, const std::string& line, ReadState& s) {
  int index = 0;
  const char* rest = MatchAptKeyword(line.c_str(), &index);
  // Remarks and procedures return before the test for '=', so an '=' inside a remark defines
  // nothing.
  if (index == kRemark) {
    AddConstant("REMARK$", std::string(rest).substr(0, kTextLimit).c_str());
    return;
  }
  // The contour reader goes on in the same stream up to RETURN, so the procedure's own GOTO and
  // arc lines do not enter the move array.
  if (index == kProcedure) {
    ReadAptContours(f);
    return;
  }
  if (line.find('=') != std::string::npos) define_named_value(line);
  if (!rest) return;
  const std::string after(rest);
  if (index == kMacro) {
    s.macro = after.substr(0, after.find_first_of(" \t\r\n"));
  } else if (index == kCycle && !s.cycle_seen) {
    s.cycle_seen = true;
    s.cycle = SubstituteAptNames(after).substr(0, kTextLimit);
  } else if (index == kGoto) {
    s.current_goto = SubstituteAptNames(after);
    if (!s.goto_seen) s.first_goto = s.current_goto;
    s.goto_seen = true;
    append_move(1, s.current_goto);
  } else if (index >= kArcFirst && index <= kArcLast) {
    // Indices 6 to 11 become move kinds 2 to 7: "ARCSLP/XY,CCLW" has index 7 and is kind 3.
    append_move(index - 4, SubstituteAptNames(after));
  }
}

}  // namespace

bool ReadBoundedLine(std::FILE* f, std::string& line, size_t limit) {
  line.clear();
  int c = 0;
  // Tells an empty line, which returns true with no text, from the end of the file. A last line
  // without a newline still counts.
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < limit) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

const char* MatchAptKeyword(const char* line, int* index) {
  *index = 0;
  if (!line || !*line) return nullptr;
  const size_t window = strnlen(line, 20);
  for (int k = 0; k < 13; ++k) {
    const char* word = kKeywords[k];
    size_t at = 0;
    // Blanks are passed over, also before the first letter; any other character that does not fit
    // ends the try for this word. "G O T O /5" matches GOTO/ and leaves "5".
    for (; *word && at < window; ++at) {
      if (line[at] == *word) {
        ++word;
      } else if (line[at] != ' ') {
        break;
      }
    }
    if (!*word) {
      *index = k + 1;
      // Points into the caller's line, so it is good only as long as that text is.
      return line + at;
    }
  }
  return nullptr;
}

void FormatAptNames() {
  Handover& h = H();
  char text[64];
  for (AptName& n : h.names) {
    double v = 0;
    if (std::strcmp(n.name, "HSF") == 0) v = h.hsf;
    if (std::strcmp(n.name, "FSF") == 0) v = -1;
    if (std::strcmp(n.name, "TLN") == 0)
      std::snprintf(text, sizeof text, "%d", 0);
    else
      std::snprintf(text, sizeof text, "%g", v);
    n.value.assign(text, strnlen(text, kValueLimit));
  }
}

// With HSF at 50, "10,$hsf" becomes "10, 50" and "{$HSF}" becomes "{50}". A '$' that no known name
// follows is copied as it stands.
std::string SubstituteAptNames(const std::string& text) {
  std::string upper = text, out;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool braces = false;
  for (size_t i = 0; i < upper.size() && out.size() < kLineLimit; ++i) {
    const char c = upper[i];
    if (c == '{' || c == '}') braces = c == '{';
    if (c == '$') {
      const AptName* found = nullptr;
      for (int k = 13; k >= 0 && !found; --k) {
        const AptName& n = H().names[k];
        if (upper.compare(i + 1, std::strlen(n.name), n.name) == 0) found = &n;
      }
      if (found) {
        if (!braces) out += ' ';
        out += found->value;
        // Moves to the name's last letter; the loop's own step then passes it.
        i += std::strlen(found->name);
        continue;
      }
    }
    out += c;
  }
  // A value put in close to the limit can run over it, hence this last cut.
  return out.substr(0, kLineLimit);
}

void ReadAptSettings(const char* path) {
  std::FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return;
  std::string line;
  while (ReadBoundedLine(f, line, kLineLimit)) {
    int index = 0;
    const char* rest = MatchAptKeyword(line.c_str(), &index);
    if (index != kRetract) continue;
    while (*rest == ' ') ++rest;
    if (std::strncmp(rest, "UP", 2) != 0) continue;
    rest += 2;
    while (*rest == ' ') ++rest;
    double v = 0;
    // "RETRACT/UP,50" sets 50; without the comma or a finite number the kept value stays.
    if (*rest == ',' && std::sscanf(rest + 1, "%lg", &v) == 1 && std::isfinite(v)) H().hsf = v;
  }
  std::fclose(f);
}

void WriteAptContour(std::FILE* f, const BCntElement* first) {
  if (!first) return;
  std::fprintf(f, "FROM/%lg,%lg,%lg\n", first->x, first->y, 0.0);
  for (const BCntElement* e = first->next; e; e = e->next) {
    // An element holds the end of its segment, so the start comes from the element before it.
    const BCntElement* start = e->prev;
    if (e->kind != 2) std::fprintf(f, "GOTO/%lg,%lg,%lg\n", e->x, e->y, 0.0);
    if (e->kind != 2 && e->arcDir == 0) continue;
    double mx = 0, my = 0, cx = 0, cy = 0, r = 0;
    int direction = 0, collinear = 0;
    ArcMidpoint(start->x, start->y, e, &mx, &my);
    // Centre, radius and sense are worked out from the start, middle and end points; a direction
    // above 0 is written as CCLW.
    dug(start->x, start->y, mx, my, e->x, e->y, &cx, &cy, &r, &direction, &collinear);
    if (collinear) continue;
    std::fprintf(f, "ARCSLP/XY,%s,%lg,%lg,%lg,%lg,%lg,%lg\n", direction > 0 ? "CCLW" : "CLW", e->x, e->y, 0.0, cx, cy,
                 r);
  }
}

void WriteAptContours(std::FILE* f, BCnt* list) {
  // Must come before the first line is written, since points and arc senses go out as they then
  // stand in the list.
  OrientOutersAndIslands(list);
  int n = 0;
  for (const BCnt* c = list; c; c = c->next) {
    std::fprintf(f, "PROCEDURE/%d\n", ++n);
    WriteAptContour(f, c->first);
    std::fprintf(f, "RETURN\n");
  }
}

// Called with the PROCEDURE line already read; adds one contour from the lines up to RETURN or the
// end of the file. Keywords must start at the first character here, unlike in MatchAptKeyword.
void ReadAptContours(std::FILE* f) {
  set_bcnt_exact_join(1);
  BCntBuilderNewContour();
  double lx = 0, ly = 0;
  std::string line;
  while (ReadBoundedLine(f, line, kLineLimit)) {
    const char* l = line.c_str();
    if (line.compare(0, 6, "RETURN") == 0) break;
    if (line.compare(0, 6, "TOOLLE") == 0 || line.compare(0, 6, "TOOLRI") == 0) continue;
    double v[6] = {};
    if (line.compare(0, 4, "FROM") == 0 || line.compare(0, 4, "GOTO") == 0) {
      if (line.size() < 5 || std::sscanf(l + 5, "%lg,%lg,%lg", &v[0], &v[1], &v[2]) < 2) continue;
      BCntElement e{};
      e.x = v[0], e.y = v[1];
      BCntBuilderAddElement(e);
    } else if (line.compare(0, 14, "ARCSLP/XY,CCLW") == 0 || line.compare(0, 13, "ARCSLP/XY,CLW") == 0) {
      const bool clockwise = line.compare(0, 13, "ARCSLP/XY,CLW") == 0;
      // Passes the keyword and its comma: 13 + 1 characters for CLW, 14 + 1 for CCLW.
      const size_t skip = clockwise ? 14 : 15;
      if (line.size() < skip ||
          std::sscanf(l + skip, "%lg,%lg,%lg,%lg,%lg,%lg", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 6)
        continue;
      // Written as a negation so that a NaN radius is refused too.
      if (!(v[5] > 0) || !std::isfinite(v[5])) continue;
      add_arc(lx, ly, v[0], v[1], v[3], v[4], v[5], clockwise);
    } else {
      continue;
    }
    // Both kinds of line leave their end point in v[0] and v[1], where the next arc starts. Lines
    // passed over leave the last point alone.
    lx = v[0], ly = v[1];
  }
}

BCnt* GetAptMacroContours() { return H().contours; }

void AptRemarksToMacro(const char* path) {
  if (!path || !*path) return;
  // Comes before the reading, because classify_line already substitutes these values; HSF is still
  // the number an earlier file set.
  FormatAptNames();
  FreeBCntBuilder();
  std::FILE* f = std::fopen(path, "r");
  if (!f) return;
  ReadState s;
  std::string line;
  while (ReadBoundedLine(f, line, kLineLimit)) classify_line(f, line, s);
  std::fclose(f);
  // The list now belongs to this function, which frees it after the script.
  H().contours = TakeBCntBuilderList();
  if (!s.macro.empty()) DoMacrosApt(s.macro.c_str(), path, s.cycle.c_str(), s.first_goto.c_str());
  // Runs after the script, so this file's RETRACT number counts only from the next hand-over.
  ReadAptSettings(path);
  FreeBCntList(&H().contours);
}

void ResetAptMacroHandover() {
  FreeBCntList(&H().contours);
  H().hsf = 0;
}

}  // namespace zor2d
