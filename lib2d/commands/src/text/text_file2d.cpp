// The lines of a text file written as texts: a rule of 21 or more table
// characters switches table mode on, in which bars cut a line into cells,
// each framed by vertical lines and written centred.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/messages.h"
#include "file_lines2d.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

// Reads a text file line by line and turns it into text objects and table lines, running down from
// a picked point or inwards on ever smaller circles about a centre. The command asks for the file
// and the start, then feeds the lines to a writer object inside one undo step. The writer carries
// the current position and the table switch from line to line, so lines must reach it in file
// order. Sizes, spacing and angle come from the shared text settings, which a table rule also
// changes.
constexpr double kEps = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943;
constexpr int kTextFilter = 756, kStartPrompt = 54, kCentrePrompt = 28, kArcValues = 172;
constexpr size_t kRuleLength = 21;

struct FilePlacement {
  double angle = 0, radius = 10;  // the held arc placement of this command
};

FilePlacement& held() {
  return session_context2d().parts.get<FilePlacement>();
}

bool rule_character(char c) {
  return c == '+' || c == '-' || c == 'L' || c == 'T' || static_cast<unsigned char>(c) == 0xAC;
}

// Counts back from the line's end, so words before the run do not matter: "Total" followed by 21
// dashes is still a rule.
bool is_rule(const std::string& line) {
  size_t n = 0;
  for (size_t k = line.size(); k > 0 && rule_character(line[k - 1]); --k) ++n;
  return n >= kRuleLength;
}

bool writable(const std::string& s) {
  return s.size() >= 2 && s.find_first_not_of(' ') != std::string::npos;
}

class TextFileWriter {
 public:
  // The angle a_ of the start about the centre stays fixed while r_ shrinks, which keeps the line
  // starts on one ray.
  TextFileWriter(double x, double y, const double* arc) : x_(x), y_(y) {
    if (arc) {
      arc_ = true;
      cx_ = arc[0], cy_ = arc[1], r_ = arc[2], a_ = std::atan2(y - cy_, x - cx_);
    }
  }

  // 0 on to the next line, 1 the arc's radius ran out, 103 a control
  // character (said).
  int Line(std::string line) {
    for (char c : line)
      if (c >= 1 && c <= 19) {
        error_message2d(103);
        return 103;
      }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Returning before Advance means a blank line takes no height; Cells also relies on this when
    // it reads line[0].
    if (line.empty()) return 0;
    const TextParams2D& tp = settings2d().text;
    const double pitch = (std::fabs(tp.width) < kEps ? tp.height : tp.width) + tp.spacing2;
    if (!arc_ && is_rule(line)) {
      // The frame is drawn parallel to the axes, so the text must be level too. The angle stays 0
      // in the settings after the command.
      settings2d().text.angle = 0;
      table_ = true;
      create_line(x_, y_ + tp.height / 2, x_ + pitch * static_cast<double>(line.size()), y_ + tp.height / 2);
    } else if (table_ && !arc_) {
      Cells(line, pitch + tp.spacing2);
    } else if (writable(line)) {
      Record(line, x_, y_, tp.alignment);
    }
    return Advance() ? 0 : 1;
  }

 private:
  void Cells(std::string line, double P) {
    for (char& c : line)
      if (static_cast<unsigned char>(c) == 0xA6) c = '|';
    // A leading bar would make an empty first cell; the left frame line is drawn at the start
    // anyway.
    if (line[0] == '|') line[0] = ' ';
    const double h = settings2d().text.height;
    double start = x_;
    size_t from = 0;
    // With P = 2 and x_ = 0, "|ab|cde" gives a line at 0 and " ab" centred at 3; start becomes 8,
    // so the next line stands at 7, the middle of the bar's column, and "cde" is centred at 11. A
    // closing bar leaves an empty last cell, which draws just the right edge.
    for (bool first = true;; first = false) {
      const size_t bar = line.find('|', from);
      const std::string cell = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      const double at = first ? start : start - P / 2;
      create_line(at, y_, at, y_ + h);
      if (writable(cell)) Record(cell, start + static_cast<double>(cell.size()) * P / 2, y_, 2);
      if (bar == std::string::npos) break;
      start += static_cast<double>(cell.size() + 1) * P;
      from = bar + 1;
    }
  }

  void Record(const std::string& s, double x, double y, int alignment) {
    const double arc[3] = {cx_, cy_, r_};
    if (Text2D* t = CreateTextFromParams(s.c_str(), x, y, alignment, arc_ ? arc : nullptr))
      Undo_createT(t);
  }

  bool Advance() {
    const TextParams2D& tp = settings2d().text;
    const double pitch = std::fabs(tp.height) + tp.spacing1;
    if (!arc_) {
      x_ += pitch * std::sin(tp.angle * kDegree);
      y_ -= pitch * std::cos(tp.angle * kDegree);
      return true;
    }
    r_ -= pitch;
    // Kept so that the next arc placement is offered the radius following the last line.
    held().radius = r_;
    if (r_ < kEps) return false;
    x_ = cx_ + r_ * std::cos(a_);
    y_ = cy_ + r_ * std::sin(a_);
    return true;
  }

  double x_, y_;
  bool arc_ = false, table_ = false;
  double cx_ = 0, cy_ = 0, r_ = 0, a_ = 0;
};

// Where the file's first line goes; false when the user ends.
bool ask_start(double* x, double* y, double arc[3], bool* alongArc) {
  *alongArc = settings2d().text.layout == 2;
  if (!*alongArc) return pick_point(kStartPrompt, x, y) >= 1;
  FilePlacement& p = held();
  if (pick_point(kCentrePrompt, &arc[0], &arc[1]) < 1) return false;
  if (edit_params2d(0, kArcValues, &p.angle, &p.radius) < 1 || p.radius < kEps) return false;
  arc[2] = p.radius;
  *x = arc[0] + p.radius * std::cos(p.angle * kDegree);
  *y = arc[1] + p.radius * std::sin(p.angle * kDegree);
  return true;
}

}  // namespace

int WriteTextFile(const char* path, double x, double y, const double* arc) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    error_message2d(110, path);
    return 110;
  }
  TextFileWriter writer(x, y, arc);
  Undo_beginStep();
  std::string line;
  int result = 0;
  while (!result && ReadWholeLine(f, &line)) result = writer.Line(line);
  Undo_closeStep();
  std::fclose(f);
  // An exhausted radius ends the writing early but counts as success; 103 is passed on, with the
  // earlier lines kept.
  return result == 1 ? 0 : result;
}

void TextFileCommand() {
  char buf[260] = {};
  if (const Detail* d = current_detail()) std::snprintf(buf, sizeof buf, "%s.txt", d->name);
  if (file_open_dialog2d(buf, nullptr, 1, 1, kTextFilter) < 1) return;
  double x = 0, y = 0, arc[3] = {0, 0, 0};
  bool alongArc = false;
  if (!ask_start(&x, &y, arc, &alongArc)) return;
  WriteTextFile(buf, x, y, alongArc ? arc : nullptr);
}

extern "C" int TextsFromFile2D(int) {
  TextFileCommand();
  return 0;
}

}  // namespace zor2d
