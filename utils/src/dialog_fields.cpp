/*
 * Moves values between dialog fields and variables. Reading a number runs the field's text through
 * the calculator, writes the result back into the field and then parses that same text, so the
 * variable agrees with what the user sees. Refused input shows an error, puts the focus on the
 * field and returns 0. The range, feed and dash readers add their own rules on top, and further
 * helpers serve radio groups, message lines and a cycling index.
 */
#include "utils/dialog_fields.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "utils/calculator.h"
#include "utils/param_store.h"

namespace {

constexpr int kFieldSize = 256;  // field texts are read up to 255 characters

void set_text(utils::WindowRef dlg, int id, const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  utils::set_item_text(dlg, id, buf);
}

void complain(utils::WindowRef dlg, int id, int error, const std::string& arg = {}) {
  utils::show_error(dlg, error, arg.empty() ? nullptr : arg.c_str());
  utils::set_item_focus(dlg, id);
}

// A finite number that is the whole text (blanks around it allowed): an
// item the calculator left as typed, such as "1/0", is no number, even
// though it starts with one.
bool parse_number(const char* text, double* out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // Overflowing input such as 1e999 becomes an infinity and is refused here.
  if (end == text || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

std::string field_text(utils::WindowRef dlg, int id) {
  char buf[kFieldSize];
  utils::get_item_text(dlg, id, buf, sizeof buf);
  return buf;
}

// The field's text through the calculator, the result shown in the field.
bool evaluate_field(utils::WindowRef dlg, int id, std::string text, double* out) {
  // Works on its own copy because the calculator lowers the text in place.
  text.resize(std::min<size_t>(text.size(), kFieldSize - 1));
  const std::string result = EvalExpressionList(text.data());
  utils::set_item_text(dlg, id, result.c_str());
  // Two values such as "1,2" leave a comma after the first number and are refused. The field
  // already shows the calculated text by then.
  if (!parse_number(result.c_str(), out)) {
    complain(dlg, id, 763);
    return false;
  }
  return true;
}

std::string upper_trimmed(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t b = s.find_first_not_of(" \t");
  // Blank text must return here, since npos is no valid start for substr.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A limit shown in the message and put back into the field must read back
// as itself: 999999.9 written as "1e+06" would be refused again for ever.
std::string format_limit(double v) { return utils::format_table_real(v); }

void show_limit(utils::WindowRef dlg, int id, double v) { utils::set_item_text(dlg, id, format_limit(v).c_str()); }

}  // namespace

void SetDlgItemIntText(utils::WindowRef dlg, int id, int value) {
  utils::set_item_text(dlg, id, std::to_string(value).c_str());
}

void SetDlgItemDoubleText(utils::WindowRef dlg, int id, double value) { set_text(dlg, id, "%lg", value); }

void SetDlgItemFeed(utils::WindowRef dlg, int id, double value) {
  if (value == kFeedRapid) utils::set_item_text(dlg, id, "RAPID");
  else set_text(dlg, id, "%lg", value);
}

void SetDlgItemDoubleOrDash(utils::WindowRef dlg, int id, double value) {
  // Every value at or below the limit shows as a dash, which GetDlgItemDoubleOrDash reads back as
  // kNoValue itself.
  if (value <= kNoValue) utils::set_item_text(dlg, id, "-");
  else set_text(dlg, id, "%lg", value);
}

int GetDlgItemIntExpr(utils::WindowRef dlg, int id, int* out) {
  double v;
  if (!evaluate_field(dlg, id, field_text(dlg, id), &v)) return 0;
  // Read as a number, so that "1e+06" is a million; the fraction is dropped.
  if (v <= static_cast<double>(INT_MIN) - 1.0 || v >= static_cast<double>(INT_MAX) + 1.0) {
    complain(dlg, id, 763);
    return 0;
  }
  if (out) *out = static_cast<int>(v);
  return 1;
}

int GetDlgItemDoubleExpr(utils::WindowRef dlg, int id, double* out) {
  double v;
  if (!evaluate_field(dlg, id, field_text(dlg, id), &v)) return 0;
  if (out) *out = v;
  return 1;
}

namespace {

// A value read by read(); outside [min, max] the limit passed takes its
// place in the field and in out, with message 766 (below) or 767 (above).
template <typename T, typename Read, typename Show>
int read_in_range(utils::WindowRef dlg, int id, T* out, T min, T max, Read read, Show show) {
  T v;
  // The reader has already shown its error, and out stays untouched.
  if (!read(dlg, id, &v)) return 0;
  if (v >= min && v <= max) {
    if (out) *out = v;
    return 1;
  }
  const bool below = v < min;
  v = below ? min : max;
  utils::show_error(dlg, below ? 766 : 767, format_limit(static_cast<double>(v)).c_str());
  show(dlg, id, v);
  utils::set_item_focus(dlg, id);
  if (out) *out = v;
  // Still 0 although out holds a usable limit: with the range 1 to 10, typing 15 shows message
  // 767, puts 10 in the field and in out, and tells the caller that the entry was changed.
  return 0;
}

}  // namespace

int GetDlgItemIntRange(utils::WindowRef dlg, int id, int* out, int min, int max) {
  return read_in_range(dlg, id, out, min, max, GetDlgItemIntExpr, SetDlgItemIntText);
}

int GetDlgItemDoubleRange(utils::WindowRef dlg, int id, double* out, double min, double max) {
  return read_in_range(dlg, id, out, min, max, GetDlgItemDoubleExpr, show_limit);
}

int GetDlgItemFeed(utils::WindowRef dlg, int id, double* out) {
  const std::string text = upper_trimmed(field_text(dlg, id));
  // Tested before the calculator, which would leave the word as typed and have it refused as no
  // number.
  if (text == "RAPID") {
    if (out) *out = kFeedRapid;
    return 1;
  }
  double v;
  if (!evaluate_field(dlg, id, text, &v)) return 0;
  // Unlike the range readers, this leaves the field and out as they are.
  if (v < 0) {
    complain(dlg, id, 766, "0");
    return 0;
  }
  if (out) *out = v;
  return 1;
}

int GetDlgItemDoubleOrDash(utils::WindowRef dlg, int id, double* out) {
  const std::string text = upper_trimmed(field_text(dlg, id));
  if (text == "-") {
    if (out) *out = kNoValue;
    return 1;
  }
  double v;
  if (!evaluate_field(dlg, id, text, &v)) return 0;
  // kNoValue is reserved for the dash, so a typed number may not reach it.
  if (v <= kNoValue) {
    complain(dlg, id, 766, format_limit(kNoValue).c_str());
    return 0;
  }
  if (out) *out = v;
  return 1;
}

void CheckRadioGroup(utils::WindowRef dlg, const int* ids, int n, int index) {
  // An index outside the group unchecks all of its buttons.
  for (int i = 0; ids && i < n; ++i) utils::check_item(dlg, ids[i], i == index ? 1 : 0);
}

// Finds the first match; without one, index is not written.
int FindInArray(int value, const int* array, int n, int* index) {
  for (int i = 0; array && i < n; ++i) {
    if (array[i] == value) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

int SetRadioGroupValue(utils::WindowRef dlg, int id, const int* ids, int n, int* index) {
  int i;
  // An unknown id changes no button.
  if (!FindInArray(id, ids, n, &i)) return 0;
  CheckRadioGroup(dlg, ids, n, i);
  if (index) *index = i;
  return 1;
}

int GetMessageLine(int id, int line, char* buffer, int size) {
  if (!buffer || size <= 0 || line < 1) return 0;
  // Emptied before the lookups, so a missing message or line leaves an empty string.
  buffer[0] = 0;
  const std::string text = utils::message_text(id);
  if (text.empty()) return 0;
  size_t start = 0;
  for (int k = 1; k < line; ++k) {
    size_t cr = text.find('\r', start);
    if (cr == std::string::npos) return 0;
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  // On the last line find returns npos, and substr stops at the end of the text.
  const std::string piece = text.substr(start, text.find('\r', start) - start);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", piece.c_str());
  return 1;
}

void SetOrCycleIndex(int* index, int value) {
  if (!index) return;
  // The value 12 steps the index through 0 to 11: 5 becomes 6, while 11 and negative ones become
  // 0. Other values are stored unchecked.
  if (value == 12) *index = *index < 0 || *index >= 11 ? 0 : *index + 1;
  else *index = value;
}
