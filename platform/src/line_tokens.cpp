/*
 * Splits lines of text into plain and quoted tokens and converts between strings and their quoted
 * form. The tokenizer hands each opening quote to the quoted-string reader, which moves the shared
 * index past the closing quote, so scanning resumes right behind it. Failures return false, with a
 * message where the function has an error argument.
 */
#include "line_tokens.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>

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
    // A # starts a comment only where a token would begin; "a#b" is one word.
    if (c == '#') break;
    Token tok;
    if (c == '"') {
      tok.quoted = true;
      if (!read_quoted(line, i, tok.text, error)) return false;
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') {
        tok.text.push_back(line[i++]);
      }
    }
    out.push_back(std::move(tok));
  }
  return true;
}

bool read_quoted(std::string_view text, size_t& i, std::string& out, std::string& error) {
  out.clear();
  if (i >= text.size() || text[i] != '"') {
    error = "a quoted string is expected";
    return false;
  }
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= text.size()) break;
    switch (text[i]) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; };
        // Exactly two digits are read, so "\x414" is the letter A followed by the character 4.
        if (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2])) {
          error = "\\x needs two hex digits";
          return false;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + text[i] + " in a quoted string";
        return false;
    }
  }
  error = "quoted string is not closed";
  return false;
}

// Accepts a sign and a 0x prefix, so "-0x1F" gives -31. The whole word must be a number; otherwise
// value is left unchanged.
bool parse_int(std::string_view word, long long& value) {
  if (word.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (word[0] == '-' || word[0] == '+') {
    neg = word[0] == '-';
    i = 1;
  }
  int base = 10;
  // At least one character must follow the prefix. A bare "0x" is read as decimal and fails at the
  // x.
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
  // The unsigned type keeps bytes from 0x80 up out of the control-character test, so UTF-8 text
  // passes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Room for the backslash, the x, two digits and the terminator; read_quoted turns this
          // form back into the byte.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          q += buf;
        } else {
          q.push_back(static_cast<char>(c));
        }
    }
  }
  q.push_back('"');
  return q;
}

}  // namespace plat::detail
