#pragma once
// The number format of NC fields: "[+][0]width[(.|!)fraction[0]]", and the
// field formats that hold it. A format is read once, when it is set; texts
// are appended to the caller's buffer.
#include <string>
#include <string_view>

#include "postaux/export.h"

namespace postaux {

struct Digits {
  // Room for the integer part of the largest double.
  static constexpr int kMax = 320;
  char digits[kMax];  // without sign or point
  int count = 0;
  int point = 0;      // how many digits stand before the point
  bool negative = false;
  std::string_view text() const { return std::string_view(digits, static_cast<size_t>(count)); }
};

// The value rounded to seven significant digits (always seven digits).
POSTAUX_API Digits real_digits(double value);
// The digits of the integer part (truncated toward zero).
POSTAUX_API Digits integer_digits(double value);

// A number format, read.
struct NumberFormat {
  bool empty = true;  // no format: the digits as they stand
  bool always_sign = false, leading_zero = false, zero_fill = false;
  bool write_point = false, bare_point = false, keep_zeros = false;
  int width = 0, count = 0;
};
NumberFormat read_number_format(std::string_view format);
// Appends the digits shaped by the format.
void append_number(std::string& out, const Digits& d, const NumberFormat& format);

// The format of a field or kind: its text, read once for what a field
// writes with it (the "$$" template, a leading "$" that separates the
// address by a blank, the number format after it).
class POSTAUX_API FieldFormat {
 public:
  FieldFormat() = default;
  FieldFormat(std::string text) : text_(std::move(text)) { read(); }  // NOLINT: formats are given as texts
  FieldFormat(const char* text) : FieldFormat(std::string(text)) {}   // NOLINT
  FieldFormat& operator=(const std::string& text) {
    text_ = text;
    read();
    return *this;
  }
  const std::string& text() const { return text_; }
  bool operator==(const std::string& text) const { return text_ == text; }

  // A text field: the template's "$$" replaced by the text (empty stays empty).
  void append_template(std::string& out, std::string_view text) const;
  // A numeric field: the separating blank, the address code through the
  // template, and the number.
  void append_numeric(std::string& out, std::string_view code, const Digits& d) const;

 private:
  void read();
  std::string text_;
  size_t template_at_ = std::string::npos;
  bool blank_ = false;
  NumberFormat number_;
};

// The same as texts of their own.
POSTAUX_API std::string format_number(const Digits& d, const std::string& format);
POSTAUX_API std::string numeric_field_text(const std::string& code, const std::string& format, const Digits& d);
POSTAUX_API std::string template_text(const std::string& text, const std::string& format);

}  // namespace postaux
