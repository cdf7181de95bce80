/*
 * Measures text in average character cells and splits it at a separator, with fixed sizes standing
 * in when no font metrics are known.
 */
#include "text_extent.h"

#include "shell/shell_state.h"

namespace zor::shell {
namespace {
// The font of a window that was never measured (tests, before start-up).
constexpr int kDefaultCharWidth = 8, kDefaultCharHeight = 16;
constexpr int kTabColumns = 8;
}  // namespace

int char_width() {
  int w = 0, h = 0;
  zor_get_char_met(&w, &h);
  return w > 0 ? w : kDefaultCharWidth;
}

int char_height() {
  int w = 0, h = 0;
  zor_get_char_met(&w, &h);
  return h > 0 ? h : kDefaultCharHeight;
}

// A tab advances to the next multiple of 8 columns: "ab\tc" goes 2, 8, 9, which is 72 at a
// character width of 8.
int tabbed_text_width(std::string_view line) {
  int columns = 0;
  for (char c : line) {
    if (c == '\t')
      columns = (columns / kTabColumns + 1) * kTabColumns;
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)  // a UTF-8 continuation byte adds nothing
      ++columns;
  }
  return columns * char_width();
}

// The views point into text, which must outlive them. Empty text gives one empty piece, and a '\n'
// opening a piece is dropped, so "\r\n" is one break.
std::vector<std::string_view> split_lines(std::string_view text, char separator) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace zor::shell
