#pragma once
// The number format of NC fields: "[+][0]width[(.|!)fraction[0]]".
#include <string>

#include "postaux/export.h"

namespace postaux {

struct Digits {
  std::string digits;  // without sign or point
  int point = 0;       // how many digits stand before the point
  bool negative = false;
};

// The value rounded to seven significant digits (always seven digits).
POSTAUX_API Digits real_digits(double value);
// The digits of the integer part (truncated toward zero).
POSTAUX_API Digits integer_digits(double value);
// Shapes the digits by the format.
POSTAUX_API std::string format_number(Digits d, const std::string& format);
// Address part and number text of a numeric field: code through the "$$"
// template, a leading "$" of the format gives a separating blank.
POSTAUX_API std::string numeric_field_text(const std::string& code, const std::string& format, const Digits& d);
// Text of a text field: the template's "$$" replaced by the text.
std::string template_text(const std::string& text, const std::string& format);

}  // namespace postaux
