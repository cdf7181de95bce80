#pragma once
// The width of a line of dialog text in pixels of the main window font:
// characters (UTF-8 code points) times the font's average character width,
// tabs expanded to the next multiple of eight columns.
#include <string_view>
#include <vector>
#include "base/export.h"

namespace zor::shell {

ZOR3D_API int char_width();
int char_height();
int tabbed_text_width(std::string_view line);
// Splits text at carriage returns (a line feed after one is dropped).
std::vector<std::string_view> split_lines(std::string_view text, char separator = '\r');

}  // namespace zor::shell
