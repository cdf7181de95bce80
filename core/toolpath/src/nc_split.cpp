// Splitting an NC program into part files framed by begin and end templates.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "toolpath/nc_program_writer.h"
#include "toolpath/toolpath_files.h"
#include "utils/calculator.h"
#include "utils/file_utils.h"

namespace zor::toolpath {
namespace {

constexpr int kTrackedCount = 11;  // X to S
constexpr int kDefaultLineLimit = 63000;
constexpr double kTinyLength = 1.0 / (1 << 23);

struct VariableName {
  const char* name;
  const char* letter;
};
// The order matters twice. ComputeNcVariables writes the entries from 11 on by index, and
// fill_variables searches from the end, so "$X0" finds X0 at 17 before X at 0.
constexpr VariableName kVariables[kNcVariableCount] = {
    {"X", "X"},   {"Y", "Y"},   {"Z", "Z"},   {"A", "A"},   {"B", "B"},   {"C", "C"},   {"U", "U"},
    {"V", "V"},   {"W", "W"},   {"F", "F"},   {"S", "S"},   {"DX0", "X"}, {"DY0", "Y"}, {"DZ0", "Z"},
    {"DX1", "X"}, {"DY1", "Y"}, {"DZ1", "Z"}, {"X0", "X"},  {"Y0", "Y"},  {"Z0", "Z"},  {"G", "G"},
    {"DA0", "A"}, {"DB0", "B"}, {"DA1", "A"}, {"DB1", "B"}, {"DC0", "C"}, {"DC1", "C"}, {"I", "%"},
};

std::string format(const char* fmt, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}
std::string format_int(const char* fmt, long long value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

const char* eol(const AptProgram& p) { return p.lineEnd == 1 ? "\r\n" : "\n"; }

// Number code 2: the block counter in place of the text before the first blank.
void renumber(NcSplitter& s, std::string& line) {
  if (s.p.nc.numberCode() != 2) return;
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return;
  // With the counter at 7, "N10 X5" becomes "7 X5". A result of 256 characters or more leaves the
  // line as it was but still uses up the number.
  std::string renumbered = std::to_string(s.blockCounter) + line.substr(blank);
  if (renumbered.size() < 256) line = renumbered;
  ++s.blockCounter;
}

// "$NAME" becomes the letter and the value; inside braces only the value.
std::string fill_variables(const NcSplitter& s, const std::string& line) {
  std::string out;
  bool in_braces = false;
  for (size_t n = 0; n < line.size(); ++n) {
    char c = line[n];
    if (c == '{') in_braces = true;
    if (c == '}') in_braces = false;
    if (c != '$') {
      out += c;
      continue;
    }
    bool matched = false;
    for (int v = kNcVariableCount - 1; v >= 0 && !matched; --v) {
      size_t len = std::strlen(s.vars[v].name);
      if (line.compare(n + 1, len, s.vars[v].name) != 0) continue;
      if (!in_braces) out += s.vars[v].letter;
      out += s.vars[v].value;
      n += len;
      matched = true;
    }
    // A "$" that names no variable stays as it is.
    if (!matched) out += c;
  }
  return out;
}

// Replaces a braced expression by its value with two decimals: "{12.5+1}" becomes "13.50". An
// unclosed brace is copied as it stands.
std::string evaluate_expressions(const std::string& line) {
  std::string out;
  size_t n = 0;
  while (n < line.size()) {
    size_t open = line.find('{', n);
    size_t close = open == std::string::npos ? std::string::npos : line.find('}', open);
    if (close == std::string::npos) {
      out += line.substr(n);
      break;
    }
    out += line.substr(n, open - n);
    std::string expression = line.substr(open + 1, close - open - 1);
    double value = 0.0;
    int used = expression.empty() ? 0 : EvalExpression(expression.c_str(), &value);
    // The evaluator has to account for the whole expression; otherwise its text goes out without
    // the braces.
    if (used > 0 && static_cast<size_t>(used) >= expression.size())
      out += format("%.2f", value);
    else
      out += expression;
    n = close + 1;
  }
  return out;
}

// Keeps values as text: "X12.5Y-3" sets X to "12.5" and Y to "-3", and letters absent from the
// line keep their earlier value. Must run before parity bits are added, which would change the
// characters compared here.
void track_variables(NcSplitter& s, const std::string& line) {
  for (int v = 0; v < kTrackedCount; ++v) {
    size_t at = line.find(s.vars[v].name[0]);
    if (at == std::string::npos) continue;
    size_t end = at + 1;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '+' ||
                                 line[end] == '-' || line[end] == '.'))
      ++end;
    s.vars[v].value = line.substr(at + 1, end - at - 1);
  }
}

bool is_move(const ProgramLine* line) { return line != nullptr && line->ncCode < 16; }

struct Vec {
  double x, y, z;
};
// Codes 2 to 7 are arcs, with the plane in bits 1 and 2: 2 is ZX, 4 is XY, 6 is YZ. Other codes
// return the chord. For code 4, centre (0,0) and point (0,1), ru is 0 and rv is 1, which gives
// (1,0,0).
Vec tangent(const ProgramLine& line, Vec at, Vec chord) {
  int code = line.ncCode & 0xF;
  if (code < 2 || code > 7) return chord;
  Vec r{at.x - line.i, at.y - line.j, at.z - line.k};
  // In the plane's pair, clockwise (direction bit 0) turns the radius back a quarter.
  int plane = code & 6;
  double ru = plane == 2 ? r.z : plane == 6 ? r.y : r.x;
  double rv = plane == 2 ? r.x : plane == 6 ? r.z : r.y;
  double tu = (code & 1) == 0 ? rv : -rv, tv = (code & 1) == 0 ? -ru : ru;
  if (plane == 2) return {tv, 0.0, tu};
  if (plane == 6) return {0.0, tu, tv};
  return {tu, tv, 0.0};
}

// A turn of 60 degrees or more between the previous move and this one.
bool is_sharp_corner(const AptProgram& p, const ProgramLine* line) {
  const ProgramLine* prev = line->prev;
  const ProgramLine* prev2 = prev ? prev->prev : nullptr;
  if (line == p.first || prev == nullptr || prev == p.first || prev2 == nullptr || prev2 == p.first) return false;
  if (!is_move(prev) || !is_move(line)) return false;
  Vec a{prev->x - prev2->x, prev->y - prev2->y, prev->z - prev2->z};
  Vec b{line->x - prev->x, line->y - prev->y, line->z - prev->z};
  a = tangent(*prev, {prev2->x, prev2->y, prev2->z}, a);
  b = tangent(*line, {line->x, line->y, line->z}, b);
  double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  if (la < kTinyLength || lb < kTinyLength) return false;
  // The cosine falls as the turn grows: 90 degrees gives 0 and counts as sharp, 45 degrees gives
  // about 0.71 and does not.
  return (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) <= 0.5;
}

bool write_part_file(const char* fileName, const std::string& bytes) {
  if (utils::write_text_file(fileName, bytes)) return true;
  zor_error_message(kErrNcWrite);
  return false;
}

// The integer part of a value read from the program, held to the range of
// the integers (a number of 300 digits is no coordinate).
long long whole(double value) {
  // NaN is unequal to itself. It is caught here because std::clamp would let it through and
  // converting it to an integer is undefined.
  if (!(value == value)) return 0;
  return static_cast<long long>(std::clamp(std::trunc(value), -9e18, 9e18));
}

}  // namespace

NcSplitter::NcSplitter(AptProgram& program) : p(program) {
  for (int v = 0; v < kNcVariableCount; ++v) vars[v] = {kVariables[v].name, kVariables[v].letter, "", ""};
}

void NcSplitter::saveVariables() {
  for (auto& v : vars) v.saved = v.value;
}

// Returns 1 with the next line that holds text, 0 at the end of the file. A CR LF pair sets
// lineEnd in the program itself, so from then on eol gives CR LF for program lines too.
int ReadTemplateLine(NcSplitter& s, std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\r' || c == '\n') {
      if (line.empty()) continue;  // line ends before any character
      if (c == '\r') {
        int next = std::fgetc(file);
        if (next == '\n')
          s.p.lineEnd = 1;
        else if (next != EOF)
          std::ungetc(next, file);
      }
      break;
    }
    if (c == 0) continue;
    if (c == '/') s.readSlash = !s.readSlash;
    // Takes off the bit that even parity added: 0xB1 has four ones and becomes 0x31, the digit 1.
    // While readSlash is set the high bit is kept.
    if (s.p.nc.parChk && !s.readSlash && (c & 0x80) != 0 && std::popcount(static_cast<unsigned>(c)) % 2 == 0)
      c &= 0x7f;
    line += static_cast<char>(c);
  }
  return line.empty() ? 0 : 1;
}

// A template that cannot be opened adds nothing and is not reported to the caller; the part is
// then written without it.
void CopyTemplate(NcSplitter& s, const char* fileName, std::string& out) {
  std::FILE* file = open_file(fileName, "rb");
  if (file == nullptr) return;
  s.readSlash = false;
  std::string line;
  while (ReadTemplateLine(s, file, line) != 0) {
    // line[0] exists because ReadTemplateLine returns 0 rather than an empty line. A control
    // character there, a tab included, ends the template.
    if (static_cast<unsigned char>(line[0]) < 30) break;
    renumber(s, line);
    // Variables go in first so that the expressions hold numbers. Parity comes last and covers the
    // line end as well.
    std::string text = evaluate_expressions(fill_variables(s, line)) + eol(s.p);
    if (s.p.nc.parChk) ApplyEvenParity(text, s.parity);
    out += text;
  }
  std::fclose(file);
}

// Needs an earlier saveVariables: the tracked values come from that snapshot, the others from the
// given line and home. The results stay in s.vars, where the next part's begin template finds
// them.
void ComputeNcVariables(NcSplitter& s, const ProgramLine& line) {
  for (int v = 0; v < kTrackedCount; ++v) s.vars[v].value = s.vars[v].saved;
  const Point3& home = s.p.nc.home;
  int code = s.p.nc.numberCode();
  // For 1250.7, number code 1 gives "+001250", code 2 gives "+1250.700" and other codes give
  // "1250.7".
  auto coordinate = [code](double value) {
    if (code == 1) return format_int("%+07lld", whole(value));
    if (code == 2) return format("%+.3f", value);
    return format("%g", value);
  };
  auto angle = [code](double value) {
    if (code == 1) return format_int("%+07lld", whole(value));
    if (code == 2) return format_int("%+lld", whole(value));
    return format("%g", value);
  };
  const double computed[] = {home.x - line.x, home.y - line.y, home.z - line.z, line.x - home.x,
                             line.y - home.y, line.z - home.z, home.x,          home.y,
                             home.z};
  for (int n = 0; n < 9; ++n) s.vars[kTrackedCount + n].value = coordinate(computed[n]);
  int low = line.ncCode & 0xF;
  int plane = (low & 6) == 2 ? 18 : (low & 6) == 6 ? 19 : 17;
  int motion = (line.ncFlags & 0x10) != 0 ? 0 : low >= 8 ? 1 : (low & 1) == 0 ? 2 : 3;
  char g[32];
  // The leading G is the variable's letter. Code 4 with no flags set gives "90G17G02", so "$G"
  // prints "G90G17G02".
  std::snprintf(g, sizeof g, "%2dG%2dG%02d", (line.ncFlags & 1) != 0 ? 91 : 90, plane, motion);
  s.vars[20].value = g;
  const double angles[] = {-line.a, -line.b, line.a, line.b, -line.c, line.c};
  for (int n = 0; n < 6; ++n) s.vars[21 + n].value = angle(angles[n]);
  s.vars[27].value = "1";
}

namespace {

// The latest sharp corner in the current part, with what is needed to go back to it: the line
// before it, and the output length and block counter at that point.
struct Corner {
  const ProgramLine* before = nullptr;
  size_t position = 0;
  int counter = 0;
};

}  // namespace

// Returns the line that starts the next part. A nullptr means that the program is finished or that
// writing failed; *failed tells which.
ProgramLine* WriteNcPart(NcSplitter& s, double sizeBytes, int maxLines, ProgramLine* startLine, const char* fileName,
                         bool* failed) {
  AptProgram& p = s.p;
  *failed = false;
  if (maxLines < 1) maxLines = kDefaultLineLimit;
  s.blockCounter = 0;
  std::string out;
  if (startLine != p.first) CopyTemplate(s, s.settings.beginTemplate.c_str(), out);
  double budget = sizeBytes;
  Corner corner;
  const ProgramLine* last_written = nullptr;
  bool program_ended = true;
  for (ProgramLine* line = startLine; line != nullptr; line = line->next) {
    int counter_before = s.blockCounter;
    std::string text = line->text;
    renumber(s, text);
    text = WithoutTrailingBlanks(text);
    if (line == p.last) {
      size_t n = text.size();
      // Character 26 in the last or last but one place ends the program, and the text before it is
      // written without a line end.
      size_t eot = n >= 1 && text[n - 1] == 26 ? n - 1 : n >= 2 && text[n - 2] == 26 ? n - 2 : std::string::npos;
      if (eot != std::string::npos) {
        std::string end = text.substr(0, eot);
        if (p.nc.parChk) ApplyEvenParity(end, s.parity);
        out += end;
        break;
      }
    }
    if (text.empty()) continue;  // empty lines are not carried into parts
    text += eol(p);
    --maxLines;
    // Template text is not charged to the budget, so a file can grow beyond sizeBytes.
    budget -= static_cast<double>(text.size());
    // The snapshot comes before this line is tracked or written, so it describes the state just
    // before the corner. Leaving out startLine keeps at least one line in the part, so the split
    // moves forward.
    if (s.settings.mode == 1 && line != startLine && is_sharp_corner(p, line)) {
      corner = {line->prev, out.size(), counter_before};
      s.saveVariables();
    }
    track_variables(s, text);
    if (p.nc.parChk) ApplyEvenParity(text, s.parity);
    out += text;
    last_written = line;
    // A cut waits for a line with a nonzero ncCode.
    if ((budget < 0.0 || maxLines == 0) && line->ncCode != 0) {
      program_ended = false;
      break;
    }
  }
  if (program_ended) {
    if (!write_part_file(fileName, out)) *failed = true;
    return nullptr;
  }
  ProgramLine* next = nullptr;
  if (s.settings.mode == 1 && corner.before != nullptr) {
    // If the output was 40000 bytes long at the corner and is 64000 now, the last 24000 are
    // dropped and the next part writes those lines again. saveVariables must not be called here,
    // as it would replace the snapshot taken at the corner.
    out.resize(corner.position);
    ComputeNcVariables(s, *corner.before);
    s.blockCounter = corner.counter;
    CopyTemplate(s, s.settings.endTemplate.c_str(), out);
    next = corner.before->next;
  } else {
    // The cut falls after the last written line, whose tracked values are still the current ones.
    s.saveVariables();
    ComputeNcVariables(s, *last_written);
    CopyTemplate(s, s.settings.endTemplate.c_str(), out);
    next = last_written->next;  // none after the program's last line
  }
  if (!write_part_file(fileName, out)) {
    *failed = true;
    return nullptr;
  }
  return next;
}

// Program name "plate", an empty name template, extension template "%" and part 7 give
// "plate.007". A "*" replaces its whole template by the program's own name or extension and wins
// over "%".
std::string FormatPartName(const std::string& programPath, const SplitSettings& settings, int part) {
  std::string drive, folder, name, extension;
  SplitPath(programPath.c_str(), &drive, &folder, &name, &extension);
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  const std::string& nt = settings.nameTemplate.empty() ? name : settings.nameTemplate;
  const std::string& et = settings.extensionTemplate;
  std::string name_part, ext_part;
  if (nt.find('*') != std::string::npos) {
    name_part = name;
  } else if (size_t at = nt.find('%'); at != std::string::npos) {
    name_part = nt == "%" ? format_int("%05lld", part) : nt.substr(0, at) + format_int("%05lld", part) + nt.substr(at + 1);
  } else {
    name_part = nt;
  }
  if (et.find('*') != std::string::npos) {
    ext_part = extension;
  } else if (size_t at = et.find('%'); at != std::string::npos) {
    // A "%" alone gives three digits, but two within other text: "T%" gives "T07".
    ext_part = et == "%" ? format_int("%03lld", part) : et.substr(0, at) + format_int("%02lld", part) + et.substr(at + 1);
  } else {
    ext_part = et;
  }
  // Without a part number in either template every part would get the
  // same name: the number goes after the name.
  bool numbered = (nt.find('%') != std::string::npos && nt.find('*') == std::string::npos) ||
                  (et.find('%') != std::string::npos && et.find('*') == std::string::npos);
  if (!numbered) name_part += format_int("%05lld", part);
  std::string result = drive + folder + name_part + "." + ext_part;
  // A part must not overwrite the program being split; the empty name makes SplitNcProgram stop
  // and return 0.
  if (result == programPath) return {};
  return result;
}

// One NcSplitter serves all parts, so variables and parity state carry over from part to part. On
// failure the parts already written stay on disk.
int SplitNcProgram(AptProgram& p, const char* programPath, SplitSettings& settings) {
  if (settings.partSizeKb < 1.0) settings.partSizeKb = 1.0;
  NcSplitter s(p);
  s.settings = settings;
  s.parity.slash = false;
  ProgramLine* start = p.first;
  while (start != nullptr) {
    std::string name = FormatPartName(programPath, settings, settings.firstPart);
    if (name.empty()) return 0;
    bool failed = false;
    start = WriteNcPart(s, settings.partSizeKb * 1024.0, settings.maxLines, start, name.c_str(), &failed);
    if (failed) return 0;
    // This advances the caller's settings, so after a complete run firstPart is the next number to
    // use.
    ++settings.firstPart;
  }
  return 1;
}

}  // namespace zor::toolpath
