#pragma once
// Saving an edited NC program with the line end and tape parity the control
// expects, and splitting it into part files of limited size, each framed by
// a begin and an end template whose variables carry the machine position.
#include <cstdio>
#include <string>

#include "base/export.h"
#include "toolpath/program_lines.h"

namespace zor::toolpath {

// A program or part file that could not be written completely: the write
// error, not the statistics box that shares no number with it.
inline constexpr int kErrNcWrite = 801;

// Even parity on bit 7, outside "/" sections. The slash state carries over
// from line to line.
struct ParityState {
  bool slash = false;
};
void ApplyEvenParity(std::string& text, ParityState& state);

// The text without its trailing blanks (empty for a blank line).
std::string WithoutTrailingBlanks(const std::string& text);

// Writes every non-empty line (trailing blanks removed, a line of blanks
// keeping one space or tab; a line of nothing but carriage returns and zero
// bytes, blank tape, is empty) with the program's line end, with parity
// when the settings ask for it. 1 written; 0 on a write error (error kErrNcWrite) or a failed
// flush.
int WriteNcProgram(AptProgram& p, std::FILE* file);
// The same into path, replacing the file only after a complete write.
ZOR3D_API int SaveNcProgram(AptProgram& p, const char* path);

// Settings of the split dialog, kept by the caller from split to split.
struct SplitSettings {
  int mode = 0;             // 0 cut at the size, 1 cut at the last sharp corner
  double partSizeKb = 10.0;  // below 1.0 taken as 1.0
  int maxLines = 0;         // 0: 63000
  int firstPart = 0;        // goes on from split to split
  std::string nameTemplate;  // the program's name when empty
  std::string extensionTemplate = "m%";
  std::string beginTemplate = "begin.msh";
  std::string endTemplate = "end.msh";
};

// Template variables: X..S tracked from the written lines, the rest computed
// from a line and the home position.
inline constexpr int kNcVariableCount = 28;
struct NcVariable {
  const char* name;
  const char* letter;
  std::string value;
  std::string saved;
};

// State of one split (or of several in a row): the parity slash state, the
// block counter of number code 2 and the template variables.
struct NcSplitter {
  explicit NcSplitter(AptProgram& program);
  AptProgram& p;
  ParityState parity;
  bool readSlash = false;
  int blockCounter = 0;
  NcVariable vars[kNcVariableCount];
  SplitSettings settings;

  void saveVariables();
};

// One template line (its line end removed, zero bytes dropped, blank lines
// skipped): 1 read, 0 at the end of the file.
int ReadTemplateLine(NcSplitter& s, std::FILE* file, std::string& line);
// Appends the template's lines with variables and expressions filled in;
// a template that cannot be opened adds nothing.
void CopyTemplate(NcSplitter& s, const char* fileName, std::string& out);
void ComputeNcVariables(NcSplitter& s, const ProgramLine& line);

// Writes one part from startLine into fileName. Returns the line where the
// next part starts (null when none is left); *failed is set when the part
// could not be written (message 124).
ProgramLine* WriteNcPart(NcSplitter& s, double sizeBytes, int maxLines, ProgramLine* startLine,
                         const char* fileName, bool* failed);

// The name of part number `part` of the program at programPath.
// Empty when the templates would make every part overwrite the program.
std::string FormatPartName(const std::string& programPath, const SplitSettings& settings, int part);

// Splits the program at programPath into part files. 1 done, 0 when a part
// could not be written or the names are refused.
int SplitNcProgram(AptProgram& p, const char* programPath, SplitSettings& settings);

}  // namespace zor::toolpath
