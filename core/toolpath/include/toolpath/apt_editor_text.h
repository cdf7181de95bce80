#pragma once
// The text side of the program editor: a program file's bytes split into
// the text and the zero bytes around it, the tape parity of NC programs,
// the recognition of the text into program lines, saving, the status line,
// the statistics box and the find record.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/export.h"
#include "toolpath/program_lines.h"

namespace zor::toolpath {

// Messages of the editor.
inline constexpr int kMsgNoLines = 127;       // the text has no line to draw
inline constexpr int kMsgStatistics = 124;    // the statistics box
inline constexpr int kMsgStatisticsCaption = 125;
inline constexpr int kMsgStatusShown = 421;   // line:column, time, new runs shown
inline constexpr int kMsgStatusHidden = 422;  // the same with new runs hidden
inline constexpr int kMsgHighBits = 128;      // clear bit 7 of a text that is not a parity tape?

// The editor's status line before the caret has moved.
inline constexpr const char* kInitialStatus = "0:0\tT:0";

struct ProgramBytes {
  std::string text;             // the bytes between the zero bytes
  size_t leading_zeros = 0;     // zero bytes before the first other byte
  size_t trailing_zeros = 0;    // zero bytes after the last other byte
};
ZOR3D_API ProgramBytes SplitProgramBytes(std::string_view file);
// What an APT program is saved as: the zero bytes kept around the text.
std::string JoinProgramBytes(const ProgramBytes& bytes);

// Bit 7 of an NC text: none set; every byte with it set has even parity
// (a tape punched with parity); or set on bytes of odd parity as well
// (a text in a code page with letters above 127).
enum class HighBits { None, EvenParity, Mixed };
ZOR3D_API HighBits ClassifyHighBits(std::string_view text);
ZOR3D_API void ClearBit7(std::string& text);

// The text recognised into program lines (the current program is
// replaced). With detect, a text without a line feed gives 0 and the line
// end is taken from the text. The result is the length of the longest line
// that ends in a line feed (0 also when all of them are empty); 0 when
// memory runs out. progress, when given, is told the fraction of the text
// done each time it grew by more than 0.01; its true cancels (result 0).
using RecognizeProgress = std::function<bool(double)>;
ZOR3D_API size_t RecognizeText(AptProgram& p, std::string_view text, bool detect, ProgramKind kind,
                     const RecognizeProgress& progress = {});

// Saves an APT program: the kept zero bytes, the text, the zero bytes; the
// file is replaced only after a complete write. 1 written, 0 after error 801.
int SaveAptProgram(const char* path, const ProgramBytes& bytes);

// The status line: caret line and column from 1, and the program time in
// minutes up to the shown line, as message 421 (runs shown) or 422.
std::string StatusLine(int line, int column, double minutes, bool shown);
// The statistics box of the whole program (message 124); its text.
std::string ShowProgramStatistics(AptProgram& p);

// The find-and-replace record; the find and replace dialogs start with it.
struct FindRecord {
  std::string find = "GOTO";
  std::string replace = "FROM";
  bool down = true;
  bool match_case = false;
  bool whole_word = false;
  long last_hit = -1;
};

}  // namespace zor::toolpath
