#pragma once
// The TrueType font families installed on the machine (fontconfig), each
// family once under its first name, sorted: what a font dialog offers.
#include <string>
#include <vector>

namespace plat {

std::vector<std::string> truetype_font_families();

}  // namespace plat
