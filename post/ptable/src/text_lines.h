#pragma once
// The lines of a script or library file without their line ends (CR LF or
// LF); a last line without a line end is a line as well.
#include <string_view>
#include <vector>

namespace ptable {

inline std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    if (end > at && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(at, end - at));
    at = next;
  }
  return lines;
}

}  // namespace ptable
