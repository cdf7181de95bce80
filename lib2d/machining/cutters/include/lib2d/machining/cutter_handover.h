#pragma once
// The tool hand-over file "cutter.tmp": a short text, one value a line
// ("%d" integers, "%lg" reals), through which the tool dialogs and the
// cutter database exchange one tool. It lies in the run's work folder and
// never outlives one button action. It is written whole beside its place
// and renamed over it, so a reader never sees half a tool.
#include <filesystem>
#include <string>
#include <vector>

namespace zor2d {

std::filesystem::path CutterHandoverPath();

// Lines of a tool being written.
class HandoverText {
 public:
  HandoverText& integer(int value);
  HandoverText& real(double value);
  HandoverText& line(const std::string& text);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// true when the whole text is in place.
bool WriteCutterHandover(const HandoverText& text);
bool WriteCutterHandoverBytes(const std::string& bytes);
void RemoveCutterHandover();

// Reads a tool line by line (lines of at most 255 characters); a missing
// line, or one that does not hold a number, ends the reading and leaves the
// value as it was.
class HandoverLines {
 public:
  // false when the file is missing (nothing can be read then).
  bool open();
  bool skip();
  bool integer(int* value);
  bool real(double* value);
  bool text(std::string* value);
  // Number of lines taken so far.
  size_t taken() const { return next_; }

 private:
  bool next_line(std::string* line);
  std::vector<std::string> lines_;
  size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace zor2d
