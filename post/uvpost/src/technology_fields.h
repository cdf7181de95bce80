#pragma once
// The numeric fields of the settings file, line by line, with the name the
// user knows each by and the values it may take: a value outside them (not
// a number, not finite, beyond the range) is refused when it is read.
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "uvpost/technology_settings.h"

namespace uvpost {

struct SettingField {
  enum Kind { kReal, kInt, kInt16 };
  const char* name;
  Kind kind;
  double lo, hi;
  void* (*at)(TechnologySettings&);
  // A value outside the range that still means something (the working
  // height's mark of a 3D toolpath's operation); NaN when there is none.
  double mark = std::numeric_limits<double>::quiet_NaN();
  bool takes(double v) const { return (std::isfinite(v) && v >= lo && v <= hi) || v == mark; }
};

// The numeric fields of a line of the settings file (1..35); empty for the
// text lines.
std::span<const SettingField> settings_line(int line);

// Reads the words of a line into its fields in order. A missing word
// leaves its field as it is; a word that is no number, or a value outside
// the field's range, leaves it as well and is added to problems (the
// reading of the line stops at a word that is no number). Returns the
// number of words that were numbers; `taken`, when given, tells field by
// field whether the line gave it its value.
int scan_line(const std::string& line, std::span<const SettingField> fields, TechnologySettings* s,
              std::vector<SettingProblem>* problems, std::vector<bool>* taken = nullptr);

// A field's value in the record, as a double.
double field_value(const SettingField& f, TechnologySettings& s);

}  // namespace uvpost
