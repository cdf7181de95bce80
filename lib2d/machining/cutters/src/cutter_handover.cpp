/*
 * Writes one tool as text lines into the work folder and reads it back in the same order.
 * HandoverText collects the lines before anything touches the disk; HandoverLines loads the whole
 * file in open and then hands out line after line. Reader and writer must agree on the order,
 * since the lines carry no names.
 */
#include "lib2d/machining/cutter_handover.h"

#include <cstdio>
#include <system_error>

#include "utils/file_utils.h"
#include "lib2d/machining/work_folder.h"

namespace zor2d {

std::filesystem::path CutterHandoverPath() {
  // Without a work folder there is no hand-over file: never the user's folder.
  const auto folder = MachiningWorkFolder();
  return folder.empty() ? std::filesystem::path{} : folder / "cutter.tmp";
}

HandoverText& HandoverText::integer(int value) {
  text_ += std::to_string(value) + "\n";
  return *this;
}

HandoverText& HandoverText::real(double value) {
  char buf[64];
  // "%lg" keeps six significant digits, so 12.34567 is stored as 12.3457.
  std::snprintf(buf, sizeof buf, "%lg\n", value);
  text_ += buf;
  return *this;
}

HandoverText& HandoverText::line(const std::string& text) {
  text_ += text + "\n";
  return *this;
}

bool WriteCutterHandover(const HandoverText& text) { return WriteCutterHandoverBytes(text.text()); }

bool WriteCutterHandoverBytes(const std::string& bytes) {
  const auto path = CutterHandoverPath();
  return !path.empty() && utils::write_text_file(path.string().c_str(), bytes);
}

void RemoveCutterHandover() {
  std::error_code ec;
  const auto path = CutterHandoverPath();
  if (!path.empty()) std::filesystem::remove(path, ec);
}

// Starts afresh on each call, so one object can read several tools in turn.
bool HandoverLines::open() {
  lines_.clear();
  next_ = 0;
  ended_ = false;
  std::string text;
  const auto path = CutterHandoverPath();
  if (path.empty() || !utils::read_text_file(path.string().c_str(), text)) return false;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      lines_.push_back(line);
      line.clear();
    } else if (line.size() < 255) {
      line += text[i];
    }
  }
  // Accepts a last line without a line end.
  if (!line.empty()) lines_.push_back(line);
  for (auto& l : lines_)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return true;
}

// Only looks at the line; the caller advances next_ once the value is accepted, so taken() leaves
// out a line that failed to parse.
bool HandoverLines::next_line(std::string* line) {
  if (ended_ || next_ >= lines_.size()) {
    ended_ = true;
    return false;
  }
  *line = lines_[next_];
  return true;
}

bool HandoverLines::skip() {
  std::string line;
  if (!next_line(&line)) return false;
  ++next_;
  return true;
}

bool HandoverLines::integer(int* value) {
  std::string line;
  int v = 0;
  // Setting ended_ makes the later reads fail too, so they cannot take values from the wrong
  // lines.
  if (!next_line(&line) || std::sscanf(line.c_str(), "%d", &v) != 1) return ended_ = true, false;
  *value = v;
  ++next_;
  return true;
}

bool HandoverLines::real(double* value) {
  std::string line;
  double v = 0;
  if (!next_line(&line) || std::sscanf(line.c_str(), "%lg", &v) != 1) return ended_ = true, false;
  *value = v;
  ++next_;
  return true;
}

bool HandoverLines::text(std::string* value) {
  std::string line;
  if (!next_line(&line)) return false;
  *value = line;
  ++next_;
  return true;
}

}  // namespace zor2d
