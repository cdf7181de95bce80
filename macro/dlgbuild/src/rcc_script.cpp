/*
 * Reads and writes the dialog script and moves a read script into the designer's model. Reading
 * goes over the text twice: read_defines gathers the names, then ReadResourceScript splits each
 * line with tokenize_line and passes the statements inside a dialog to read_statement. The script
 * and the design hold corners while the records between them hold width and height, so read_box
 * subtracts and fill_design adds back. WriteResourceScript must put out the token counts that
 * read_captioned expects.
 */
#include "rcc_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/codepage.h"

namespace dlgbuild {
namespace {

// The views point into text, which must outlive them. Blank lines are kept as empty views, but a
// final line feed adds no extra line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// A missing token and one that does not start with a number both read as 0.
int number_at(const std::vector<std::string>& t, size_t i) {
  return i < t.size() ? int(std::strtol(t[i].c_str(), nullptr, 10)) : 0;
}
std::string text_at(const std::vector<std::string>& t, size_t i) { return i < t.size() ? t[i] : std::string(); }

// to - from, cut at the ends of the ints (corners at either end of them).
int span(int from, int to) {
  // The difference is taken in long long because it may not fit an int: from -2147483648 to
  // 2147483647 it is 4294967295, which is cut to 2147483647.
  const long long d = static_cast<long long>(to) - from;
  return static_cast<int>(std::clamp<long long>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Fills symbol and rectangle from tokens at i (symbol, left, top, right, bottom).
void read_box(RccControlRecord& r, const std::vector<std::string>& t, size_t i, const RccDefines& defines) {
  r.symbol = text_at(t, i);
  r.number = defines.lookup(r.symbol);
  r.x = number_at(t, i + 1);
  r.y = number_at(t, i + 2);
  r.width = span(r.x, number_at(t, i + 3));
  r.height = span(r.y, number_at(t, i + 4));
}

// A captioned statement: caption, symbol, left, top, right, bottom [, state].
// A statement one token short was written without its caption.
RccControlRecord read_captioned(const std::vector<std::string>& t, bool has_state, const RccDefines& defines) {
  RccControlRecord r;
  // Keyword, caption, symbol and four corners make 7 tokens, or 8 with a state. PUSHBUTTON
  // "ID_SHORT", 1, 2, 3, 4 has 6, so i stays at 1 and the first text becomes the symbol instead of
  // the caption.
  const size_t needed = 1 + 6 + (has_state ? 1 : 0);
  size_t i = 1;
  if (t.size() + 1 == needed) {
    r.caption = std::string();
  } else {
    r.caption = text_at(t, i++);
  }
  read_box(r, t, i, defines);
  if (has_state) r.state = number_at(t, i + 5) != 0 ? 1 : 0;
  return r;
}

// A picture is a file: a device or a pipe the script names (/dev/zero, a
// FIFO) is no picture, and reading it would never end.
std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  // With an error code the check returns false for a path it cannot examine, where the other
  // overload would throw.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// Needs at least one token, which the caller ensures by skipping empty lines. Keywords match by
// exact case; a line with another first word, BEGIN among them, adds nothing.
void read_statement(const std::vector<std::string>& t, const RccDefines& defines, RccDialogDescription& d) {
  const std::string& k = t[0];
  if (k == "CAPTION") {
    // A repeated CAPTION overwrites the one before, so the last one holds.
    d.header.caption = text_at(t, 1);
  } else if (k == "PUSHBUTTON" || k == "DEFPUSHBUTTON") {
    d.push_buttons.push_back(read_captioned(t, false, defines));
  } else if (k == "EDITTEXT") {
    // The caption stays unset, which tells an edit text from a control with an empty caption.
    RccControlRecord r;
    read_box(r, t, 1, defines);
    d.edits.push_back(r);
  } else if (k == "STATICTEXT") {
    d.statics.push_back(read_captioned(t, false, defines));
  } else if (k == "GROUPBOX") {
    d.group_boxes.push_back(read_captioned(t, false, defines));
  } else if (k == "CHECKBOX") {
    d.checks.push_back(read_captioned(t, true, defines));
  } else if (k == "RADIOBUTTON") {
    d.radios.push_back(read_captioned(t, true, defines));
  } else if (k == "DROPLIST") {
    RccDropListRecord r;
    read_box(r, t, 1, defines);
    // A negative count becomes 0. The loop is also bounded by the tokens present, so a huge count
    // ends with the line.
    const int n = std::max(0, number_at(t, 6));
    for (int i = 0; i < n && size_t(7 + i) < t.size(); ++i) r.items.push_back(t[size_t(7 + i)]);
    // The selection follows the items: with a count of 2 it is token 9. The index is computed in
    // size_t since 7 plus the largest int would overflow an int.
    r.selected = number_at(t, size_t{7} + static_cast<size_t>(n));
    d.drop_lists.push_back(std::move(r));
  } else if (k == "BITMAP") {
    RccBitmapRecord r;
    r.path = text_at(t, 1);
    read_box(r, t, 2, defines);
    r.picture = read_file(r.path);
    d.bitmaps.push_back(std::move(r));
  }
}

}  // namespace

std::vector<std::string> tokenize_line(std::string_view line) {
  std::string s(line);
  // This runs before quotes are looked at, so a tab inside a quoted text becomes a blank too.
  for (char& c : s)
    if (c == '\t') c = ' ';
  std::vector<std::string> tokens;
  size_t pos = 0;
  while (pos < s.size()) {
    // Each round ends at a separator or a quote. Text before it is pushed only when there is some,
    // so a run of blanks and commas yields no empty tokens; only a quoted text can be empty.
    const size_t found = s.find_first_of(" ,\"", pos);
    if (found == std::string::npos) {
      tokens.push_back(s.substr(pos));
      break;
    }
    if (s[found] == '"') {
      if (found > pos) tokens.push_back(s.substr(pos, found - pos));  // text glued to an opening quote
      const size_t close = s.find('"', found + 1);
      // An unclosed quote takes the rest of the line, and pos then passes the end and stops the
      // loop.
      const size_t end = close == std::string::npos ? s.size() : close;
      tokens.push_back(s.substr(found + 1, end - found - 1));  // kept even when empty
      pos = end + 1;
    } else {
      if (found > pos) tokens.push_back(s.substr(pos, found - pos));
      pos = found + 1;
    }
  }
  return tokens;
}

int RccDefines::lookup(const std::string& name) const {
  // The search runs from the front, which is what makes the first of several definitions win.
  for (const auto& [n, v] : entries_)
    if (n == name) return v;
  return -1;
}

RccDefines read_defines(std::string_view text) {
  RccDefines defines;
  for (std::string_view line : lines_of(text)) {
    std::vector<std::string> t = tokenize_line(line);
    // A name without a value is defined as 0, since number_at finds no third token.
    if (t.size() >= 2 && t[0] == "#define") defines.add(t[1], number_at(t, 2));
  }
  return defines;
}

RccDialogDescription ReadResourceScript(std::string_view text) {
  // Names are collected from the whole text first, so a #define may also stand after the statement
  // that uses it.
  const RccDefines defines = read_defines(text);
  RccDialogDescription d;
  bool in_dialog = false;
  for (std::string_view line : lines_of(text)) {
    std::vector<std::string> t = tokenize_line(line);
    if (t.empty()) continue;
    if (t[0] == "DIALOG" || t[0] == "DIALOG_DISCARDABLE") {
      // The header uses the same box layout as a control: DIALOG IDD, 10, 20, 110, 220 gives width
      // 100 and height 200. A further dialog line replaces this box, while its controls join the
      // same lists.
      read_box(d.header, t, 1, defines);
      in_dialog = true;
    } else if (in_dialog && t[0] == "END") {
      in_dialog = false;
    } else if (in_dialog) {
      read_statement(t, defines, d);
    }
  }
  return d;
}

void fill_design(const RccDialogDescription& s, Design& d, DesignerState& state) {
  // Only the size is taken over; the header's x and y are dropped.
  d.client_width = s.header.width;
  d.client_height = s.header.height;
  d.caption = plat::cp1251_to_utf8(s.header.caption.value_or(""));
  d.symbol = plat::cp1251_to_utf8(s.header.symbol);
  const std::pair<Kind, const std::vector<RccControlRecord>*> lists[] = {
      {Kind::PushButton, &s.push_buttons}, {Kind::EditText, &s.edits},  {Kind::StaticText, &s.statics},
      {Kind::GroupBox, &s.group_boxes},    {Kind::CheckBox, &s.checks}, {Kind::RadioButton, &s.radios}};
  for (const auto& [kind, records] : lists)
    for (const RccControlRecord& r : *records) {
      DesignControl c = make_control(kind, state);
      c.number = r.number;
      c.symbol = plat::cp1251_to_utf8(r.symbol);
      // Adding the width back restores the right corner, 20 + 100 = 120. The sum stays within int
      // even where span cut the width: -2147483648 + 2147483647 is -1.
      c.rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
      c.caption = plat::cp1251_to_utf8(r.caption.value_or(""));
      c.checked = r.state != 0;
      c.is_new = false;
      state.ids.add(c.symbol);
      d.lists[int(kind)].push_back(c);
    }
}

std::string WriteResourceScript(const Design& design) {
  auto cp = [](const std::string& s) { return plat::utf8_to_cp1251(s); };
  std::string out = "// Resource File\n\n";
  out += "#define " + cp(design.symbol) + " " + std::to_string(design.number) + "\n\n";
  for (const auto& list : design.lists) {
    bool any = false;
    for (const DesignControl& c : list) {
      // The statement loop below skips by the same test, so each written control has both its
      // #define and its statement.
      if (!c.window) continue;
      out += "#define " + cp(c.symbol) + " " + std::to_string(c.number) + "\n";
      any = true;
    }
    if (any) out += "\n";
  }
  // The origin is written as 0, 0, so the right and bottom corners equal the client width and
  // height.
  out += "DIALOG_DISCARDABLE \"" + cp(design.symbol) + "\", 0, 0, " + std::to_string(design.client_width) + ", " +
         std::to_string(design.client_height) + "\n";
  out += "CAPTION \"" + cp(design.caption) + "\"\n";
  out += "BEGIN\n";
  for (const auto& list : design.lists)
    for (const DesignControl& c : list) {
      if (!c.window) continue;
      out += "\t" + std::string(kind_info(c.kind).keyword) + " ";
      // Every kind but the edit text carries its caption, an empty one too,
      // so that the line reads back as it was written.
      if (c.kind != Kind::EditText) out += "\"" + cp(c.caption) + "\", ";
      out += "\"" + cp(c.symbol) + "\", " + std::to_string(c.rect.left) + ", " + std::to_string(c.rect.top) + ", " +
             std::to_string(c.rect.right) + ", " + std::to_string(c.rect.bottom);
      // These are the two kinds that read_statement reads with a state. The extra value must match
      // there, because the token count decides whether a caption is present.
      if (c.kind == Kind::RadioButton || c.kind == Kind::CheckBox) out += ", " + std::to_string(c.checked ? 1 : 0);
      out += "\n";
    }
  out += "END\n";
  return out;
}

}  // namespace dlgbuild
