/*
 * Turns the bytes of an APT file into statements and splits one statement into its parts.
 * AptReader::next gets physical lines from read_line, which refills a fixed buffer through fill,
 * and joins the lines continued with "$". ParseAptStatement takes one such joined string, cuts it
 * at the first "/" and sorts the comma-separated items into numbers and words by asking as_number.
 * The two halves share no state.
 */
#include "apt_statement.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace post {
namespace {

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

void assign_upper(std::string* out, std::string_view s) {
  out->assign(s);
  for (char& c : *out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether the item is a plain decimal number: [+-]digits[.digits][(e|E)[+-]digits].
bool plain_decimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point count, so "5." and ".5" pass while "." and "+" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t from = i;
    while (i < s.size() && digit(s[i])) ++i;
    if (i == from) return false;
  }
  return i == s.size();
}

// A value is a number when it reads whole as one, as strtod reads it. Plain
// decimals are read without strtod (both round correctly, so they agree);
// anything else (hexadecimal, infinity, an embedded NUL) goes to strtod.
bool as_number(std::string_view item, double* v) {
  if (item.empty()) return false;
  if (plain_decimal(item)) {
    // from_chars takes a leading minus but no plus, so "+2.5" is handed over as "2.5".
    if (item.front() == '+') item.remove_prefix(1);
    const std::from_chars_result r = std::from_chars(item.data(), item.data() + item.size(), *v);
    if (r.ec == std::errc() && r.ptr == item.data() + item.size()) return true;
    // out of range: strtod's infinity or zero below
  }
  char buffer[128];
  std::string copy;
  const char* text = buffer;
  // strtod needs a terminating NUL, which a view does not have. Items up to 127 characters are
  // copied to the stack, longer ones to a string.
  if (item.size() < sizeof buffer) {
    std::memcpy(buffer, item.data(), item.size());
    buffer[item.size()] = '\0';
  } else {
    copy.assign(item);
    text = copy.c_str();
  }
  char* end = nullptr;
  *v = std::strtod(text, &end);
  return end && *end == '\0';
}

}  // namespace

bool ParseAptStatement(const std::string& source, AptStatement* out) {
  const std::string_view all(source);
  const size_t slash = all.find('/');
  // Without a slash the count is npos and the whole source becomes the word: "rapid" gives RAPID.
  assign_upper(&out->word, trim(all.substr(0, slash)));
  if (slash == std::string_view::npos) out->text.clear();
  else out->text.assign(trim(all.substr(slash + 1)));
  out->numbers.clear();
  size_t words = 0;
  if (out->word.empty()) {
    out->words.clear();
    return false;
  }
  for (char c : out->word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      out->words.clear();
      return false;
    }
  const std::string_view text(out->text);
  size_t start = 0;
  // A trailing comma gives one last empty item. Empty items are dropped without a placeholder, so
  // "1,,XY" yields one number and one word.
  while (slash != std::string_view::npos && start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = trim(text.substr(start, comma - start));
    double v;
    if (as_number(item, &v)) {
      out->numbers.push_back(v);
    } else if (!item.empty()) {
      // The word strings are kept from statement to statement.
      if (words == out->words.size()) out->words.emplace_back();
      assign_upper(&out->words[words++], item);
    }
    start = comma + 1;
  }
  // Drops the strings left over from a longer statement parsed into the same object before.
  out->words.resize(words);
  return true;
}

bool AptReader::fill() {
  if (eof_) return false;
  // Runs when the buffer is used up: its length moves into offset_ before start_ returns to 0,
  // which keeps position() continuous.
  offset_ += static_cast<long>(end_);
  start_ = 0;
  end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (end_ == 0) eof_ = true;
  return end_ > 0;
}

bool AptReader::read_line(std::string* line) {
  line->clear();
  // Tells an empty line from the end of the file; a last line without LF still counts as a line.
  bool any = false;
  for (;;) {
    if (start_ == end_ && !fill()) break;
    any = true;
    const char* from = buffer_ + start_;
    const void* lf = std::memchr(from, '\n', end_ - start_);
    if (!lf) {
      line->append(from, end_ - start_);
      start_ = end_;
      continue;
    }
    const size_t n = static_cast<size_t>(static_cast<const char*>(lf) - from);
    line->append(from, n);
    start_ += n + 1;
    break;
  }
  if (!any) return false;
  ++line_;
  // Removed once the line is complete, so a CR LF split between two buffer fills is handled too.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool AptReader::next(std::string* text, int* line) {
  text->clear();
  for (;;) {
    // A file that ends after a "$" still delivers what was joined so far.
    if (!read_line(&piece_)) return !text->empty();
    if (text->empty()) {
      if (piece_.find_first_not_of(" \t") == std::string::npos) continue;
      *line = line_;
    }
    const size_t last = piece_.find_last_not_of(" \t");
    if (last != std::string::npos && piece_[last] == '$') {
      text->append(piece_, 0, last);
      continue;
    }
    *text += piece_;
    return true;
  }
}

}  // namespace post
