// Saving an NC program: line ends, trailing blanks and tape parity.
#include <bit>
#include <cstdlib>

#include "shell/messages.h"
#include "toolpath/nc_program_writer.h"
#include "utils/file_utils.h"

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

namespace {

std::string trimmed_line(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

int WriteNcProgram(AptProgram& p, std::FILE* file) {
  ParityState parity;
  const char* eol = p.lineEnd == 1 ? "\r\n" : "\n";
  for (const ProgramLine* line = p.first; line != nullptr; line = line->next) {
    std::string text = trimmed_line(line->text);
    if (text.empty()) continue;
    text += eol;
    if (p.nc.parChk) ApplyEvenParity(text, parity);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
      zor_error_message(124);
      return 0;
    }
  }
  return std::fflush(file) == 0 && std::ferror(file) == 0 ? 1 : 0;
}

int SaveNcProgram(AptProgram& p, const char* path) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) {
    zor_error_message(201);
    return 0;
  }
  int ok = WriteNcProgram(p, memory);
  std::fclose(memory);
  std::string text(buffer, size);
  std::free(buffer);
  if (ok == 0) return 0;
  if (!utils::write_text_file(path, text)) {
    zor_error_message(124);
    return 0;
  }
  return 1;
}

}  // namespace zor::toolpath
