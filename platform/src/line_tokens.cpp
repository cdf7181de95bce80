#include "line_tokens.h"

#include <cctype>
#include <charconv>

namespace plat::detail {

bool tokenize_line(std::string_view line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token tok;
    if (c == '"') {
      tok.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          tok.text.push_back(d);
          continue;
        }
        if (i >= n) break;
        char e = line[i++];
        switch (e) {
          case '"': tok.text.push_back('"'); break;
          case '\\': tok.text.push_back('\\'); break;
          case 'n': tok.text.push_back('\n'); break;
          case 'r': tok.text.push_back('\r'); break;
          case 't': tok.text.push_back('\t'); break;
          default:
            error = std::string("unknown escape \\") + e + " in a quoted string";
            return false;
        }
      }
      if (!closed) {
        error = "quoted string is not closed";
        return false;
      }
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') {
        tok.text.push_back(line[i++]);
      }
    }
    out.push_back(std::move(tok));
  }
  return true;
}

bool parse_int(std::string_view word, long long& value) {
  if (word.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (word[0] == '-' || word[0] == '+') {
    neg = word[0] == '-';
    i = 1;
  }
  int base = 10;
  if (word.size() > i + 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= word.size()) return false;
  unsigned long long v = 0;
  auto [p, ec] = std::from_chars(word.data() + i, word.data() + word.size(), v, base);
  if (ec != std::errc() || p != word.data() + word.size()) return false;
  value = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string quote(std::string_view text) {
  std::string q = "\"";
  for (char c : text) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      default: q.push_back(c);
    }
  }
  q.push_back('"');
  return q;
}

}  // namespace plat::detail
