#pragma once
// Bounded printf into fixed buffers: the text is cut to the buffer, never
// in the middle of a UTF-8 character.
#include <cstdarg>
#include <string>

namespace zor::shell {

std::string vformat(const char* format, va_list args);
// Formats into buf (size bytes, terminator included); returns the bytes written.
int vformat_bounded(char* buf, int size, const char* format, va_list args);

}  // namespace zor::shell
