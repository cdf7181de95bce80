/*
 * Splits PostScript text into lines and turns each into operands, a text and one operator code,
 * without keeping any state between lines. The caller moves through the text with a position that
 * the line reader advances, then hands each line to the parser. The parser scans from left to
 * right, gathering numbers until a word, name or string decides the rest of the line. What it does
 * not recognise yields the code for no operator rather than an error.
 */
#include "eps_lines.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zor2d {
namespace {

constexpr size_t kNameLength = 26, kStringLength = 251;

struct Word {
  const char* word;
  int code;
};

// Words are matched whole and by case. The capital forms with bare numbers have codes of their
// own, which the importer lists beside the small-letter ones.
constexpr Word EpsOperatorTable[] = {
    {"c", kEpsCurve},   {"curveto", kEpsCurve}, {"cv", kEpsCurve},         {"C", 67},
    {"l", kEpsLine},    {"lineto", kEpsLine},   {"li", kEpsLine},          {"L", 76},
    {"m", kEpsMove},    {"moveto", kEpsMove},   {"mo", kEpsMove},          {"M", kEpsMoveIgnored},
    {"v", kEpsCurveV},  {"V", 86},              {"y", kEpsCurveY},         {"Y", 89},
    {"@tm", kEpsSetMatrix}, {"e", kEpsSetMatrix}, {"@E", kEpsResetMatrix}, {"Tl", kEpsOffsets},
    {"scale", kEpsScale}, {"@w", kEpsWidth4},   {"Tp", kEpsTextAt},        {"Tx", kEpsText},
    {"Tf", kEpsFont},   {"rgb", kEpsRgb},       {"Ln", kEpsLayer},         {"w", kEpsWidth},
};

constexpr Word kSections[] = {
    {"%%BeginSetup", kEpsBeginSetup},
    {"%%EndSetup", kEpsEndSetup},
    {"%%BeginProlog", kEpsBeginProlog},
    {"%%EndProlog", kEpsEndProlog},
};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A number at the front of s: its length, 0 when none.
size_t number_at(std::string_view s, double* value) {
  size_t n = 0;
  while (n < s.size() && (std::isdigit(static_cast<unsigned char>(s[n])) || s[n] == '+' || s[n] == '-' || s[n] == '.'))
    ++n;
  if (n == 0) return 0;
  // The view has no terminating zero, which strtod needs, so the run is copied. A run without
  // digits, such as a lone "-", converts to nothing and is reported as no number.
  const std::string digits(s.substr(0, n));
  char* end = nullptr;
  const double v = std::strtod(digits.c_str(), &end);
  if (end == digits.c_str() || !std::isfinite(v)) return 0;
  *value = v;
  return n;
}

// The operator of the rest of the line: one table word and nothing after it.
int rest_code(std::string_view rest) { return EpsOperatorCode(trim(rest)); }

}  // namespace

int EpsOperatorCode(std::string_view word) {
  for (const Word& w : EpsOperatorTable)
    if (word == w.word) return w.code;
  return kEpsNone;
}

bool EpsReadLine(std::string_view text, size_t* pos, std::string_view* line) {
  const size_t start = *pos;
  if (start >= text.size()) return false;
  size_t i = text.find_first_of("\r\n", start);
  if (i == std::string_view::npos) {
    *line = text.substr(start);
    *pos = text.size();
    return true;
  }
  *line = text.substr(start, i - start);
  // CR LF counts as one line end: in "a\r\nb" the next line starts at position 3, not at an empty
  // line between the two.
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  *pos = i + 1;
  return true;
}

EpsLine EpsParseLine(std::string_view line) {
  EpsLine out;
  // Only the beginning is compared, so a section comment may carry further text after its keyword.
  for (const Word& w : kSections)
    if (line.substr(0, std::strlen(w.word)) == w.word) {
      out.code = w.code;
      return out;
    }
  size_t i = 0;
  double last = 0;
  while (i < line.size()) {
    const std::string_view rest = line.substr(i);
    const char c = line[i];
    if (blank(c) || c == '[' || c == ']') {
      // Skipping brackets lets "[1 0 0 1 10 20] e" arrive as six plain operands.
      ++i;
    } else if (rest.size() > 1 && blank(rest[1]) && (c == 'w' || c == 'j' || c == 'J')) {
      // The setting is taken in passing and scanning goes on, but its number stays among the
      // operands. "0.5 w" gives 0.176389 mm. At the very end of a line the letter has no blank
      // after it and is looked up as an operator instead.
      if (c == 'w') out.width = last * kPointMm;
      i += 2;
    } else if (c == '/') {
      size_t end = rest.find_first_of(" \t");
      if (end == std::string_view::npos) end = rest.size();
      // The slash is not counted: in "/Helvetica 12 Tf" the blank is at 10, leaving a name of 9
      // characters.
      out.text = std::string(rest.substr(1, std::min(end - 1, kNameLength)));
      out.has_text = true;
      std::string_view after = trim(rest.substr(end));
      double v = 0;
      const size_t n = number_at(after, &v);
      if (n == 0) return out;  // a name without its number: no operator
      out.operands.push_back(v);
      out.code = rest_code(after.substr(n)) == kEpsFont ? kEpsFont : kEpsNone;
      return out;
    } else if (c == '(') {
      size_t end = rest.find(')');
      if (end == std::string_view::npos) end = rest.size();
      out.text = std::string(rest.substr(1, std::min(end - 1, kStringLength)));
      out.has_text = true;
      // Without a closing bracket the string runs to the end of the line and no operator can
      // follow.
      out.code = end < rest.size() ? rest_code(rest.substr(end + 1)) : kEpsNone;
      return out;
    } else {
      double v = 0;
      const size_t n = number_at(rest, &v);
      if (n == 0) {
        out.code = rest_code(rest);
        return out;
      }
      // Numbers past the limit are dropped but still remembered in last, so a width after them is
      // read correctly.
      if (out.operands.size() < kEpsMaxOperands) out.operands.push_back(v);
      last = v;
      i += n;
    }
  }
  return out;
}

}  // namespace zor2d
