/*
 * Converts text between UTF-8 and two single-byte Cyrillic code pages, putting a question mark
 * where iconv cannot convert a character. convert picks the way: equal pages copy the text, a pair
 * of single-byte pages goes through lookup tables, and a pair with UTF-8 goes through iconv. The
 * tables are filled with iconv on first use and shared by convert and the C functions, which write
 * into buffers the caller provides.
 */
#include "platform/codepage.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <mutex>

namespace plat {
namespace {

const char* iconv_name(CodePage cp) {
  switch (cp) {
    case CodePage::Utf8: return "UTF-8";
    case CodePage::Cp1251: return "CP1251";
    case CodePage::Cp866: return "CP866";
  }
  return "UTF-8";
}

// Converts one character at a time so that an unmappable or invalid
// character is replaced without losing the rest of the text.
std::string convert_iconv(std::string_view text, CodePage from, CodePage to) {
  iconv_t cd = iconv_open(iconv_name(to), iconv_name(from));
  // With no converter for the pair the text comes back unchanged, not empty.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  out.reserve(text.size() * (to == CodePage::Utf8 ? 2 : 1));
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  std::array<char, 256> buf;
  while (in_left > 0) {
    char* o = buf.data();
    size_t o_left = buf.size();
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf.data(), static_cast<size_t>(o - buf.data()));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG means that buf is full: its bytes are already in out, so the next round goes on from
      // where iconv left in and in_left.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one input character, emit '?'.
      size_t skip = 1;
      if (from == CodePage::Utf8) {
        unsigned char c = static_cast<unsigned char>(*in);
        // The lead byte gives the length to skip: 0xD0 >> 5 is 6, so two bytes go and one '?'
        // stands for them; a stray byte counts as one.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        skip = len <= in_left ? len : in_left;
      }
      in += skip;
      in_left -= skip;
      out.push_back('?');
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// Byte tables between the two single-byte code pages, built once.
struct ByteTables {
  std::array<unsigned char, 256> ansi_to_oem{};
  std::array<unsigned char, 256> oem_to_ansi{};
  // Calls convert_iconv directly, because convert would enter tables() again while its static is
  // still being built.
  ByteTables() {
    for (int i = 0; i < 256; ++i) {
      char c = static_cast<char>(i);
      std::string a = convert_iconv(std::string_view(&c, 1), CodePage::Cp1251, CodePage::Cp866);
      std::string o = convert_iconv(std::string_view(&c, 1), CodePage::Cp866, CodePage::Cp1251);
      ansi_to_oem[i] = a.size() == 1 ? static_cast<unsigned char>(a[0]) : '?';
      oem_to_ansi[i] = o.size() == 1 ? static_cast<unsigned char>(o[0]) : '?';
    }
  }
};

const ByteTables& tables() {
  static const ByteTables t;
  return t;
}

}  // namespace

std::string convert(std::string_view text, CodePage from, CodePage to) {
  if (from == to) return std::string(text);
  if (from != CodePage::Utf8 && to != CodePage::Utf8) {
    const auto& map = from == CodePage::Cp1251 ? tables().ansi_to_oem : tables().oem_to_ansi;
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(map[static_cast<unsigned char>(ch)]);
    return out;
  }
  return convert_iconv(text, from, to);
}

}  // namespace plat

extern "C" {

// Writes exactly length bytes and adds no terminator.
int CharToOemBuffA(const char* src, char* dst, unsigned long length) {
  if (!src || !dst) return 0;
  const auto& map = plat::tables().ansi_to_oem;
  for (unsigned long i = 0; i < length; ++i) dst[i] = static_cast<char>(map[static_cast<unsigned char>(src[i])]);
  return 1;
}

int OemToCharBuffA(const char* src, char* dst, unsigned long length) {
  if (!src || !dst) return 0;
  const auto& map = plat::tables().oem_to_ansi;
  for (unsigned long i = 0; i < length; ++i) dst[i] = static_cast<char>(map[static_cast<unsigned char>(src[i])]);
  return 1;
}

int CharToOemA(const char* src, char* dst) {
  if (!src || !dst) return 0;
  // The + 1 converts the terminating zero too, so dst needs room for strlen(src) + 1 bytes.
  return CharToOemBuffA(src, dst, static_cast<unsigned long>(std::strlen(src) + 1));
}

int OemToCharA(const char* src, char* dst) {
  if (!src || !dst) return 0;
  return OemToCharBuffA(src, dst, static_cast<unsigned long>(std::strlen(src) + 1));
}

}  // extern "C"
