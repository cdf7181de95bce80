// Saving an NC program: line ends, trailing blanks and tape parity.
#include <bit>

#include "base/messages.h"
#include "toolpath/nc_program_writer.h"
#include "toolpath/toolpath_files.h"

namespace zor::toolpath {

void ApplyEvenParity(std::string& text, ParityState& state) {
  for (char& ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte == '/') {
      state.slash = !state.slash;
      continue;
    }
    if (state.slash) continue;
    if (std::popcount(static_cast<unsigned>(byte & 0x7f)) % 2 != 0) ch = static_cast<char>(byte | 0x80);
  }
}

std::string WithoutTrailingBlanks(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

int WriteNcProgram(AptProgram& p, std::FILE* file) {
  ParityState parity;
  const char* eol = p.lineEnd == 1 ? "\r\n" : "\n";
  for (const ProgramLine* line = p.first; line != nullptr; line = line->next) {
    std::string text = WithoutTrailingBlanks(line->text);
    // A line of blanks keeps one space or tab; only an empty line is
    // dropped. Zero bytes (blank tape) and carriage returns are no blanks
    // to keep: a line of nothing else is empty, as it would read back (the
    // first line's zero bytes taken for the tape's leader, a carriage
    // return before the line feed for part of the line end).
    if (text.find_first_not_of('\0') == std::string::npos) {
      const size_t blank = line->text.find_first_of(" \t");
      text = blank == std::string::npos ? std::string() : line->text.substr(blank, 1);
    }
    if (text.empty()) continue;
    text += eol;
    if (p.nc.parChk) ApplyEvenParity(text, parity);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
      zor_error_message(kErrNcWrite);
      return 0;
    }
  }
  return std::fflush(file) == 0 && std::ferror(file) == 0 ? 1 : 0;
}

int SaveNcProgram(AptProgram& p, const char* path) {
  bool program_written = false;
  bool replaced = replace_file_with(path, [&](std::FILE* file) {
    program_written = WriteNcProgram(p, file) == 1;
    return program_written;
  });
  if (replaced) return 1;
  // A failed line write has already been reported.
  if (program_written) zor_error_message(kErrNcWrite);
  return 0;
}

}  // namespace zor::toolpath
