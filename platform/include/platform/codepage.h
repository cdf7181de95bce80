#pragma once
// Conversions between the code pages the system's files use and the UTF-8
// that sources, resource tables and the terminal use.
// Windows-1251 is the code page of every text shown to the user;
// OEM 866 is the code page of toolpath comments and names.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

enum class CodePage { Utf8, Cp1251, Cp866 };

// Converts text between two code pages. A character that the target code
// page cannot hold becomes '?'; an invalid byte sequence in UTF-8 input
// becomes '?' as well, so conversion never fails and never loses length
// information silently beyond that substitution.
std::string convert(std::string_view text, CodePage from, CodePage to);

inline std::string cp1251_to_utf8(std::string_view s) { return convert(s, CodePage::Cp1251, CodePage::Utf8); }
inline std::string utf8_to_cp1251(std::string_view s) { return convert(s, CodePage::Utf8, CodePage::Cp1251); }
// A text the person typed (UTF-8), for a model file: the program holds it
// in Windows-1251 and the file in OEM 866. Nothing when a character has no
// place in both (a caller refuses the text rather than keeping a '?').
inline std::optional<std::string> typed_to_cp1251(std::string_view s) {
  std::string t = utf8_to_cp1251(s);
  const std::string in_file = convert(convert(t, CodePage::Cp1251, CodePage::Cp866), CodePage::Cp866, CodePage::Cp1251);
  if (in_file != t || cp1251_to_utf8(t) != s) return std::nullopt;
  return t;
}
inline std::string cp866_to_utf8(std::string_view s) { return convert(s, CodePage::Cp866, CodePage::Utf8); }
inline std::string utf8_to_cp866(std::string_view s) { return convert(s, CodePage::Utf8, CodePage::Cp866); }

}  // namespace plat

// Win32-shaped OEM/ANSI conversions: ANSI is Windows-1251, OEM is 866.
// Both work in place when src == dst (the byte lengths are equal).
extern "C" {
int CharToOemBuffA(const char* src, char* dst, unsigned long length);
int OemToCharBuffA(const char* src, char* dst, unsigned long length);
int CharToOemA(const char* src, char* dst);
int OemToCharA(const char* src, char* dst);
}
