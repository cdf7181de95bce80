#pragma once
// The .rcc dialog script: a resource-script-like text that defines a dialog
// and its controls with symbolic identifiers and numbers. The designer
// writes it and reads it back; the dialog compiler turns it into an .rrc
// dialog file. On disk it is Windows-1251 text with CRLF line ends (LF is
// read as well); the description read from it keeps the file's code page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design_model.h"

namespace dlgbuild {

// The tokens of one script line: blanks, tabs and commas separate; a quoted
// token may hold blanks and commas and may be empty.
std::vector<std::string> tokenize_line(std::string_view line);

// Name -> value; the first definition of a name holds. No fixed capacity.
class RccDefines {
 public:
  void add(const std::string& name, int value) { entries_.emplace_back(name, value); }
  int lookup(const std::string& name) const;  // -1 when not defined
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, int>> entries_;
};
RccDefines read_defines(std::string_view text);

struct RccControlRecord {
  int number = -1;
  std::string symbol;
  int x = 0, y = 0, width = 0, height = 0;
  std::optional<std::string> caption;  // absent for edit texts
  int state = 0;                       // check boxes and radio buttons
};
struct RccDropListRecord : RccControlRecord {
  int selected = -1;
  std::vector<std::string> items;
};
struct RccBitmapRecord : RccControlRecord {
  std::string path;
  std::optional<std::vector<uint8_t>> picture;  // absent when the file cannot be read
};

struct RccDialogDescription {
  RccControlRecord header;  // caption absent without a CAPTION statement
  std::vector<RccControlRecord> push_buttons, edits, statics, group_boxes, checks, radios;
  std::vector<RccDropListRecord> drop_lists;
  std::vector<RccBitmapRecord> bitmaps;
};

// Reads the whole script text. Statements with fewer tokens than their
// keyword needs, a missing END or an unclosed quote never fail: missing
// values read as 0 and a missing caption as empty.
RccDialogDescription ReadResourceScript(std::string_view text);

// Fills a new, empty design from a script: its caption, identifier and size
// (not its number: a later save writes the design's own), and its
// controls in the order push buttons, edit texts, static texts, group
// boxes, check boxes, radio buttons, each made as a drawn one (advancing
// the counters) and then given the script's number, identifier, rectangle,
// caption and state; their identifiers join the registry. Drop lists and
// pictures are left out. Texts become UTF-8. The controls have no windows yet.
void fill_design(const RccDialogDescription& s, Design& d, DesignerState& state);

// The script of a design (its window texts are UTF-8; the script is
// Windows-1251), with LF line ends. Controls whose window has been deleted
// are left out.
std::string WriteResourceScript(const Design& design);

}  // namespace dlgbuild
