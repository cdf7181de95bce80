#pragma once
// Macro cycles of APT-form toolpaths: the technology a cycle file carries,
// the macro variables through which the current technology reaches the
// cycle text, and the run of the cycle: its constants, its moves and the
// macro that turns them into machining.
#include <array>
#include <string>
#include <vector>

#include "uvpost/export.h"

namespace uvpost {

// One macro variable: "$NAME" in a cycle text stands for its value.
struct MacroVariable {
  const char* name;
  std::string value;  // empty until first filled
  char lead = ' ';    // put before the value outside braces
};
using MacroVariableTable = std::array<MacroVariable, 14>;
UVPOST_API MacroVariableTable& MacroVariables();

// Writes the variables from the current technology; the feeds FWRK, FRDC
// and FFST keep their last text for punching and cutting.
UVPOST_API void FillMacroVariables();
// Upper-cases the Latin letters of `source` in place and returns it with
// every "$NAME" replaced: outside braces by a blank and the value, inside
// braces by the value alone. A "$" that names no variable stays.
UVPOST_API std::string ExpandMacroVariables(std::string& source);

// A move of a cycle: code 1 a GOTO with at least four numbers, 9 one with
// fewer (the rest 0), 2..7 the arcs in the XY, YZ and ZX planes, clockwise
// then counter-clockwise.
struct CycleMove {
  int code = 0;
  double v[6] = {0, 0, 0, 0, 0, 0};
};
// A constant of a cycle: a name ending in "#" is whole, in "$" text, else
// real.
struct CycleConstant {
  std::string name;
  int whole = 0;
  double real = 0;
  std::string text;
};
// What a cycle file asks of the macro run.
struct CycleFile {
  std::string macro = "CYCL4";
  std::string cycle_text, first_point, current_point;
  std::vector<CycleConstant> constants;
  std::vector<CycleMove> moves;
};
// Reads a cycle file with the current macro variables; false when it
// cannot be opened (nothing then runs).
UVPOST_API bool ReadCycleFile(const char* path, CycleFile* cycle);
// The technology a cycle file carries: the machine kind after "MODE/" and
// the retract distances after "RETRACT/".
UVPOST_API void ReadCycleFileHeader(const char* path);
// Runs the cycle: its constants into the macro language, its moves to the
// 2D library, then its macro over the file; then its header.
UVPOST_API void RunCycleFile(const char* path);

}  // namespace uvpost
