// The program editor's text: zero bytes kept aside, tape parity, line-wise
// recognition, saving and the status and statistics texts.
#include "toolpath/apt_editor_text.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "base/messages.h"
#include "platform/message_box.h"
#include "toolpath/toolpath_files.h"

namespace zor::toolpath {

// Splits a program file into editor text and the zero bytes around it, recognises the text as
// program lines, and writes text and zeros back to a file. The zeros at each end are kept as
// counts, so a save puts the same number back; zeros between other characters stay in the text.
// RecognizeText resets the program before it sets kind and line end, and reads the lines last.
ProgramBytes SplitProgramBytes(std::string_view file) {
  ProgramBytes out;
  const size_t first = file.find_first_not_of('\0');
  // A file of nothing but zero bytes counts them all as leading, so joining the parts gives the
  // same length again.
  if (first == std::string_view::npos) {
    out.leading_zeros = file.size();
    return out;
  }
  const size_t last = file.find_last_not_of('\0');
  out.leading_zeros = first;
  out.trailing_zeros = file.size() - last - 1;
  out.text.assign(file.substr(first, last - first + 1));
  return out;
}

std::string JoinProgramBytes(const ProgramBytes& bytes) {
  std::string out(bytes.leading_zeros, '\0');
  out += bytes.text;
  out.append(bytes.trailing_zeros, '\0');
  return out;
}

HighBits ClassifyHighBits(std::string_view text) {
  bool any = false;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte & 0x80) == 0) continue;
    any = true;
    // Under even parity a set bit 7 makes the number of ones even: 'C' is 0x43 with three ones and
    // becomes 0xC3 with four. A single byte with bit 7 and an odd count settles the answer.
    if (std::popcount(static_cast<unsigned>(byte)) % 2 != 0) return HighBits::Mixed;
  }
  return any ? HighBits::EvenParity : HighBits::None;
}

void ClearBit7(std::string& text) {
  for (char& ch : text) ch = static_cast<char>(static_cast<unsigned char>(ch) & 0x7f);
}

size_t RecognizeText(AptProgram& p, std::string_view text, bool detect, ProgramKind kind,
                     const RecognizeProgress& progress) {
  if (detect && text.find('\n') == std::string_view::npos) return 0;
  // Taken before the reset, so that the old line end carries over whatever the reset does to it.
  const int line_end = detect ? DetectLineEnd(text) : p.lineEnd;
  ResetProgram(p);
  p.kindOfProgram = kind;
  p.lineEnd = line_end;
  size_t longest = 0;
  return RecognizeLines(p, text, progress, &longest) ? longest : 0;
}

int SaveAptProgram(const char* path, const ProgramBytes& bytes) {
  const std::string all = JoinProgramBytes(bytes);
  const bool saved = replace_file_with(
      path, [&](std::FILE* file) { return std::fwrite(all.data(), 1, all.size(), file) == all.size(); });
  if (!saved) zor_error_message(801);
  return saved ? 1 : 0;
}

std::string StatusLine(int line, int column, double minutes, bool shown) {
  const double whole = std::trunc(minutes);
  // Truncated, so the seconds stay below 60: 2.75 minutes give 2 and 45.
  const int seconds = static_cast<int>(std::trunc((minutes - whole) * 60.0));
  return get_message(zor_make_message_tmp(shown ? kMsgStatusShown : kMsgStatusHidden, line, column, whole, seconds));
}

std::string ShowProgramStatistics(AptProgram& p) {
  ComputeProgramStats(p);
  const ProgramStats& s = p.stats;
  const double whole = std::trunc(s.time);
  const int seconds = static_cast<int>(std::trunc((s.time - whole) * 60.0));
  std::string text = get_message(zor_make_message_tmp(kMsgStatistics, whole, seconds, s.moves, s.minFeed, s.maxFeed,
                                                      s.gotoMoves, s.arcMoves, s.min.x, s.min.y, s.min.z, s.max.x,
                                                      s.max.y, s.max.z));
  const std::string caption = get_message(kMsgStatisticsCaption);
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
  return text;
}

}  // namespace zor::toolpath
