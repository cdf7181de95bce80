#pragma once
// The TrueType font families installed on the machine (fontconfig), each
// family once under its first name, sorted: what a font dialog offers.
#include <string>
#include <vector>

#include "platform/export.h"

namespace plat {

ZORFONTS_API std::vector<std::string> truetype_font_families();

// The file of the regular style of a TrueType family (its name compared
// without regard to case), or empty when no installed family has that name.
ZORFONTS_API std::string truetype_font_file(const std::string& family);

}  // namespace plat
