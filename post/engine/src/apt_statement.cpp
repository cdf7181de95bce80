#include "apt_statement.h"

#include <cctype>
#include <cstdlib>

namespace post {
namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A value is a number when it reads whole as one.
bool as_number(const std::string& item, double* v) {
  if (item.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(item.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

bool ParseAptStatement(const std::string& source, AptStatement* out) {
  const size_t slash = source.find('/');
  out->word = upper(trim(source.substr(0, slash)));
  out->text = slash == std::string::npos ? std::string() : trim(source.substr(slash + 1));
  out->numbers.clear();
  out->words.clear();
  if (out->word.empty()) return false;
  for (char c : out->word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  size_t start = 0;
  while (slash != std::string::npos && start <= out->text.size()) {
    size_t comma = out->text.find(',', start);
    if (comma == std::string::npos) comma = out->text.size();
    const std::string item = trim(out->text.substr(start, comma - start));
    double v;
    if (as_number(item, &v))
      out->numbers.push_back(v);
    else if (!item.empty())
      out->words.push_back(upper(item));
    start = comma + 1;
  }
  return true;
}

bool AptReader::read_line(std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!any) return false;
  ++line_;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool AptReader::next(std::string* text, int* line) {
  std::string piece;
  text->clear();
  for (;;) {
    if (!read_line(&piece)) return !text->empty();
    if (text->empty()) {
      if (piece.find_first_not_of(" \t") == std::string::npos) continue;
      *line = line_;
    }
    const size_t last = piece.find_last_not_of(" \t");
    if (last != std::string::npos && piece[last] == '$') {
      *text += piece.substr(0, last);
      continue;
    }
    *text += piece;
    return true;
  }
}

}  // namespace post
