// Macro cycles of APT-form toolpaths. Lines are read whole, whatever their
// length, and every number a line does not give reads as 0.
#include "uvpost/macro_cycles.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/entry_table.h"
#include "utils/file_utils.h"
#include "uvpost/apt_rewrite.h"
#include "uvpost/operation_list.h"
#include "uvpost/technology_settings.h"
#include "uvpost_context.h"
#include "zsl/zsl.h"

namespace uvpost {
namespace {

// MatchAptStatement reports a match as a Keyword number, which is the position here plus one. A
// keyword added or moved here needs the same change in the enum and in the count of 12 given to
// both calls.
const char* const kKeywords[] = {"CYCLE/",         "MACRO/",        "RETRACT/",       "MODE/",
                                 "GOTO/",          "ARCSLP/XY,CLW", "ARCSLP/XY,CCLW", "ARCSLP/YZ,CLW",
                                 "ARCSLP/YZ,CCLW", "ARCSLP/ZX,CLW", "ARCSLP/ZX,CCLW", "REMARK/"};
enum Keyword { kCycle = 1, kMacro = 2, kRetract = 3, kMode = 4, kGoto = 5, kArcFirst = 6, kArcLast = 11, kRemark = 12 };

// Splits the file at line feeds and drops one carriage return before each. Empty lines inside the
// text are kept, but a final line feed adds none: "A\r\n\r\nB\r\n" gives "A", "" and "B". A null
// path counts as not opened.
std::vector<std::string> file_lines(const char* path, bool* opened) {
  std::string text;
  *opened = path && utils::read_text_file(path, text);
  std::vector<std::string> lines;
  size_t start = 0;
  while (*opened && start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string skip_blanks(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

// Six reals separated by commas (a comma may lead them); how many read.
int read_reals(const std::string& text, double v[6]) {
  for (int k = 0; k < 6; ++k) v[k] = 0;
  // Skipping blanks and commas first lets ",10,20" read as 10 and 20. Without it sscanf would stop
  // at the leading comma.
  const size_t start = text.find_first_not_of(" ,");
  if (start == std::string::npos) return 0;
  // Reading stops at the first gap, so "1,2,,4" yields two numbers and the 4 is not reached.
  const int n = std::sscanf(text.c_str() + start, "%lg ,%lg ,%lg ,%lg ,%lg ,%lg", &v[0], &v[1], &v[2], &v[3], &v[4],
                            &v[5]);
  // A value that is not finite becomes 0 but still counts in n: "1,nan,3" returns 3 with 1, 0, 3.
  for (int k = 0; k < 6; ++k)
    if (k >= n || !std::isfinite(v[k])) v[k] = 0;
  // The sscanf result is negative when it meets the end of the text before any number, as with a
  // text of tabs alone.
  return n < 0 ? 0 : n;
}

// "name = value": a constant when the value reads for the name's type.
void read_constant(const std::string& line, std::vector<CycleConstant>* constants) {
  // The caller has already found an '=' in the line, so eq is a valid position.
  const size_t eq = line.find('=');
  CycleConstant c;
  c.name = trim_right(line.substr(0, eq));
  const std::string value = trim_right(line.substr(eq + 1));
  // An empty name must not get into the list: the switch below and RunCycleFile both look at the
  // last character of the name.
  if (c.name.empty()) return;
  // The last character of the name sets the type: '#' a whole number, '$' a text, anything else a
  // real. A number that does not read drops the constant.
  switch (c.name.back()) {
    case '#':
      if (std::sscanf(value.c_str(), "%d", &c.whole) != 1) return;
      break;
    case '$': c.text = value; break;
    default:
      if (std::sscanf(value.c_str(), "%lg", &c.real) != 1 || !std::isfinite(c.real)) return;
  }
  constants->push_back(std::move(c));
}

// Sorts one line into the CycleFile. The two flags belong to the caller and live across lines: the
// first CYCLE/ and the first GOTO/ are kept, while for MACRO/ and the current point the last one
// wins.
void read_line(const std::string& line, bool* cycle_seen, bool* goto_seen, CycleFile* cycle) {
  int kind = 0;
  const char* rest = MatchAptStatement(kKeywords, 12, line.c_str(), &kind);
  // Remarks are handled before the search for '=', so a remark that contains one is not also taken
  // for a constant.
  if (kind == kRemark) {
    cycle->constants.push_back(CycleConstant{"REMARK$", 0, 0, rest});
    return;
  }
  if (line.find('=') != std::string::npos) read_constant(line, &cycle->constants);
  if (!rest) return;
  std::string after = rest;
  if (kind == kMacro) {
    // The macro name ends at the first blank or tab. Without one, find_first_of gives npos and the
    // whole rest is the name.
    cycle->macro = after.substr(0, after.find_first_of(" \t"));
  } else if (kind == kCycle && !*cycle_seen) {
    *cycle_seen = true;
    cycle->cycle_text = ExpandMacroVariables(after);
  } else if (kind == kGoto || (kind >= kArcFirst && kind <= kArcLast)) {
    cycle->current_point = ExpandMacroVariables(after);
    if (kind == kGoto && !*goto_seen) cycle->first_point = cycle->current_point;
    CycleMove m;
    const int n = read_reals(cycle->current_point, m.v);
    if (kind == kGoto) {
      *goto_seen = true;
      // Fewer than four numbers make code 9, a point alone; four or more make code 1. "10,20,30"
      // becomes code 9 with three zeros behind it, and "10,20,30,0,0,1" becomes code 1.
      m.code = n < 4 ? 9 : 1;
      if (n < 4) m.v[3] = m.v[4] = m.v[5] = 0;
    } else {
      // Arc keywords 6 to 11 become move codes 2 to 7, so "ARCSLP/XY,CLW" gives 2 and
      // "ARCSLP/ZX,CCLW" gives 7. The order of the arcs in kKeywords therefore fixes these codes.
      m.code = kind - 4;
    }
    cycle->moves.push_back(m);
  }
}

void set_value(MacroVariable& var, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  // At most 55 characters of the formatted number are kept.
  var.value.assign(text, strnlen(text, 55));
}

}  // namespace

MacroVariableTable& MacroVariables() { return context().macro_variables; }

void FillMacroVariables() {
  const TechnologySettings& s = settings();
  const ParamBlock& v = operation_values();
  MacroVariableTable& t = MacroVariables();
  char tool[32];
  // Converting a value that is not finite to int is undefined in C++, so such a tool number
  // becomes 0 first.
  std::snprintf(tool, sizeof tool, "%d", static_cast<int>(std::isfinite(v[kToolNumber]) ? v[kToolNumber] : 0));
  t[0].value = tool;
  set_value(t[1], "%g", s.height_max);
  set_value(t[2], "%g", s.height_safe);
  set_value(t[3], "%g", s.height_work);
  set_value(t[4], "%g", s.height_begin);
  set_value(t[5], "%g", s.height_slice);
  t[6].value = "0";
  set_value(t[7], "%g", s.feed_safe);
  set_value(t[8], "%g", s.feed_plunge);
  set_value(t[11], "%g", v[25]);
  set_value(t[12], "%g", s.spindle_speed);
  const int kind = s.machine_kind;
  // For any other machine kind, slots 9, 10 and 13 keep what they held before this call.
  if (kind == kMilling || kind == kTurning || kind == kWireEdm) {
    set_value(t[9], "%g", kind == kTurning ? s.feed_reduced : s.feed_work);
    set_value(t[10], "%g", s.feed_reduced);
    set_value(t[13], "%g", s.feed_work);
  }
}

// Replaces each '$' followed by a known name with that variable's lead and value. The source is
// turned to upper case in place, so the caller's string changes too. A '$' without a known name is
// copied as it stands.
std::string ExpandMacroVariables(std::string& source) {
  for (char& c : source)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const MacroVariableTable& t = MacroVariables();
  std::string out;
  bool braces = false;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    // Between braces only the value is inserted, without its lead. The braces themselves are
    // copied to the output.
    if (c == '{' || c == '}') braces = c == '{';
    const MacroVariable* found = nullptr;
    // The table is searched from slot 13 down, so when two names fit at this place the one in the
    // higher slot wins.
    if (c == '$')
      for (int k = 13; k >= 0 && !found; --k)
        if (source.compare(i + 1, std::strlen(t[k].name), t[k].name) == 0) found = &t[k];
    if (!found) {
      out += c;
      continue;
    }
    if (!braces) out += found->lead;
    out += found->value;
    // Skips the name only; the loop's own step passes the '$'.
    i += std::strlen(found->name);
  }
  return out;
}

bool ReadCycleFile(const char* path, CycleFile* cycle) {
  *cycle = CycleFile{};
  bool opened = false;
  const std::vector<std::string> lines = file_lines(path, &opened);
  bool cycle_seen = false, goto_seen = false;
  for (const std::string& line : lines) read_line(line, &cycle_seen, &goto_seen, cycle);
  return opened;
}

// Applies MODE/ and RETRACT/ lines straight to the settings, in file order. A RETRACT/ line tests
// the machine kind valid at that moment, so a MODE/ line counts for it only when it comes earlier.
void ReadCycleFileHeader(const char* path) {
  bool opened = false;
  TechnologySettings& s = settings();
  for (const std::string& line : file_lines(path, &opened)) {
    int kind = 0;
    const char* rest = MatchAptStatement(kKeywords, 12, line.c_str(), &kind);
    if (kind == kMode) {
      const std::string word = skip_blanks(rest);
      const char* const words[] = {"MILL", "LATHE", "EDM", "PUNCH"};
      const int kinds[] = {kMilling, kTurning, kWireEdm, kPunching};
      for (int k = 0; k < 4; ++k)
        if (word.compare(0, std::strlen(words[k]), words[k]) == 0) s.machine_kind = kinds[k];
    } else if (kind == kRetract) {
      const std::string after = skip_blanks(rest);
      const char* const words[] = {"RIGHT,", "LEFT,", "UP,", "DOWN,"};
      // The words and lathe_heights are ordered differently, and this array maps one to the other:
      // "UP,5" is word 2 and goes to slot 0. It also sets height_safe to 5, and on a turning
      // machine it sets the radius side to 2, the word's own index.
      const int slot[] = {2, 3, 0, 1};  // lathe_heights: up, down, right, left
      for (int k = 0; k < 4; ++k) {
        if (after.compare(0, std::strlen(words[k]), words[k]) != 0) continue;
        double value = 0;
        if (std::sscanf(after.c_str() + std::strlen(words[k]), "%lg", &value) != 1 || !std::isfinite(value)) value = 0;
        s.lathe_heights[slot[k]] = value;
        if (k == 2) s.height_safe = value;
        if (s.machine_kind == kTurning) operation_values()[kRadiusSide] = k;
      }
    }
  }
}

// The order counts: constants and moves are handed over before the macro that may use them, and
// the constants are cleared after it. A file that cannot be opened changes nothing.
void RunCycleFile(const char* path) {
  CycleFile cycle;
  if (!ReadCycleFile(path, &cycle)) return;
  for (const CycleConstant& c : cycle.constants) {
    // The same suffix rule as in read_constant picks the AddConstant overload, so each constant is
    // passed from the member that was filled.
    switch (c.name.back()) {
      case '#': AddConstant(c.name.c_str(), c.whole); break;
      case '$': AddConstant(c.name.c_str(), c.text.c_str()); break;
      default: AddConstant(c.name.c_str(), c.real);
    }
  }
  if (auto move = zor::shell::entry<int(int, double, double, double, double, double, double)>("Set_move_in_array"))
    for (const CycleMove& m : cycle.moves) move(m.code, m.v[0], m.v[1], m.v[2], m.v[3], m.v[4], m.v[5]);
  if (!cycle.macro.empty())
    if (auto run = zor::shell::entry<int(const char*, const char*, const char*, const char*)>("DoMacrosApt"))
      run(cycle.macro.c_str(), path, cycle.cycle_text.c_str(), cycle.first_point.c_str());
  // A run takes its constants with it; when no run started (no macro, or
  // its script is missing) they must not wait for the next script.
  ZSL_ClearConstants();
  // The header is applied last, so its machine kind and retract heights reach the settings only
  // after the macro call.
  ReadCycleFileHeader(path);
}

}  // namespace uvpost
