/*
 * Picks numbers out of text by a small format, and reads and writes text with the line ends
 * handled by hand. ReadTextLine turns CR LF into a single newline, WriteTextMode puts the CR back,
 * and PrintTextMode formats into memory and hands the result to WriteTextMode.
 */
#include "text_scan.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <string>

namespace zor2d::detail {

// In the format a blank skips white space, d takes an int, g a double, and other characters must
// match themselves. "d,g" on "3, 4.5" stores both and returns 2; on "3;4" it stops at the
// semicolon and returns 1.
int ScanValues(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* p = text;
  int stored = 0;
  for (const char* s = format; *s; ++s) {
    if (*s == ' ') {
      while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
      continue;
    }
    if (*s == 'd' || *s == 'g') {
      while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
      if (!*p) break;
      char* end = nullptr;
      if (*s == 'd') {
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        // Where long is wider than int, a large number is held at the int limit instead of
        // wrapping.
        if (v > INT_MAX) v = INT_MAX;
        if (v < INT_MIN) v = INT_MIN;
        *va_arg(args, int*) = static_cast<int>(v);
      } else {
        double v = std::strtod(p, &end);
        // "nan" and "inf" are no coordinates: the value is not taken.
        if (end == p || !std::isfinite(v)) break;
        *va_arg(args, double*) = v;
      }
      p = end;
      ++stored;
      continue;
    }
    if (*p != *s) break;
    ++p;
  }
  va_end(args);
  return stored;
}

int ReadTextLine(std::FILE* f, char* buffer, std::size_t size) {
  if (!f || !buffer || size == 0) return 0;
  std::size_t n = 0;
  int c = EOF;
  // A line longer than the buffer comes back in pieces over several calls, only the last of them
  // ending in a newline.
  while (n + 1 < size) {
    c = std::getc(f);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::getc(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // A CR standing alone is kept as a character, and what follows it is read again.
        std::ungetc(next, f);
      }
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0 ? 1 : 0;
}

int WriteTextMode(std::FILE* f, const char* text) {
  if (!f) return -1;
  std::string out;
  for (const char* p = text; *p; ++p) {
    // "a\nb\r\n" is written as "a\r\nb\r\n": a newline that already has its CR gets no second one.
    if (*p == '\n' && (p == text || p[-1] != '\r')) out.push_back('\r');
    out.push_back(*p);
  }
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f) != out.size()) return -1;
  return std::ferror(f) ? -1 : 0;
}

int PrintTextMode(std::FILE* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so it works on a copy and the original is left for the
  // real formatting.
  va_copy(copy, args);
  int len = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (len < 0) {
    va_end(args);
    return -1;
  }
  std::string text(static_cast<std::size_t>(len) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<std::size_t>(len));
  return WriteTextMode(f, text.c_str());
}

}  // namespace zor2d::detail
