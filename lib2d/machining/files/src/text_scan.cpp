/*
 * Reads and writes lines of text and the numbers in them, handling line ends itself. ReadTextLine
 * turns CR LF into LF, ScanValues takes the numbers out of a text, and PrintTextMode formats text
 * that WriteTextMode sends out with CR LF.
 */
#include "text_scan.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zor2d::detail {
namespace {

// A number as strtod reads it. from_chars reads the same decimal numbers
// exactly and far faster; what only strtod takes (a leading '+', a
// hexadecimal number) and what from_chars cannot hold goes to strtod.
double read_double(const char* p, char** end) {
  const char* digits = *p == '-' ? p + 1 : p;
  const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (*p != '+' && !hex) {
    double v = 0;
    const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), v);
    if (r.ec == std::errc()) {
      *end = const_cast<char*>(r.ptr);
      return v;
    }
    if (r.ec == std::errc::invalid_argument) {
      *end = const_cast<char*>(p);
      return 0;
    }
  }
  // A number out of range for from_chars also ends here: strtod gives infinity for 1e999, which
  // ScanValues then refuses.
  return std::strtod(p, end);
}

}  // namespace

// In the format a space skips blanks, d reads an int and g a double; other characters must match
// exactly. The scan stops at the first mismatch and returns the count stored, leaving later
// targets unchanged: "d,g" takes 12 and 3.5 from "12, 3.5" but only 12 from "12;3.5".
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
        if (v > INT_MAX) v = INT_MAX;
        if (v < INT_MIN) v = INT_MIN;
        *va_arg(args, int*) = static_cast<int>(v);
      } else {
        double v = read_double(p, &end);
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
  buffer[0] = '\0';
  // With size 1 there is room for the ending zero alone, so no call could move on in the file; it
  // counts as nothing read.
  if (size == 1 || !std::fgets(buffer, static_cast<int>(size), f)) return 0;
  std::size_t n = std::strlen(buffer);
  // CR LF reads as LF, also when the LF did not fit into the buffer.
  if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
    buffer[n - 2] = '\n';
    buffer[n - 1] = '\0';
  } else if (n >= 1 && buffer[n - 1] == '\r') {
    const int next = std::getc(f);
    if (next == '\n')
      buffer[n - 1] = '\n';
    else if (next != EOF)
      std::ungetc(next, f);
  }
  return 1;
}

int WriteTextMode(std::FILE* f, const char* text) {
  if (!f) return -1;
  std::string out;
  for (const char* p = text; *p; ++p) {
    // A CR is added only where none stands before the LF: "a\nb\r\n" goes out as "a\r\nb\r\n".
    if (*p == '\n' && (p == text || p[-1] != '\r')) out.push_back('\r');
    out.push_back(*p);
  }
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f) != out.size()) return -1;
  return std::ferror(f) ? -1 : 0;
}

int PrintTextMode(std::FILE* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf only measures the text but uses up its va_list, so it gets a copy and args
  // stays good for the second.
  va_list copy;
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
