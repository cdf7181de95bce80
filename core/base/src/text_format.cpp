/*
 * Formats printf-style arguments into a string, measuring first so that no length is guessed.
 */
#include "base/text_format.h"

#include <cstdio>

#include "platform/messages.h"

namespace zor::shell {

std::string vformat(const char* format, va_list args) {
  if (!format) return {};
  // Measuring uses up a va_list, so it works on a copy and args stays fresh for the writing pass.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

int vformat_bounded(char* buf, int size, const char* format, va_list args) {
  return plat::copy_bounded(vformat(format, args), buf, size);
}

}  // namespace zor::shell
