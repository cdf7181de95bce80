/*
 * Works out completions, call tips, indentation and tab changes by querying the editing component,
 * computing on copied text and sending the result back as messages. No state is kept between
 * calls: caret, lines and selection are asked for anew. Positions are offsets in the component's
 * text and can shift with a replacement, so the order of queries and edits matters.
 */
#include "editing_aids.h"

#include <algorithm>
#include <cctype>

#include "script_scanner.h"
#include "utils/text_buffer.h"

namespace zsledit {
namespace {

using namespace utils::edit_msg;


std::string caret_line(const Component& sci, long* caret_in_line) {
  const int line = int(sci(kLineFromPosition, WPARAM(sci(kGetCurrentPos))));
  const long start = sci(kPositionFromLine, WPARAM(line));
  *caret_in_line = sci(kGetCurrentPos) - start;
  return sci.text(start, sci(kGetLineEndPosition, WPARAM(line)));
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The word that ends at position end of s.
std::string word_before(std::string_view s, size_t end) {
  size_t b = end;
  while (b > 0 && IsWordChar(s[b - 1])) --b;
  return std::string(s.substr(b, end - b));
}

// Widens the selection to whole lines: the first and last line of the block.
std::pair<int, int> selected_lines(const Component& sci) {
  const long s = sci(kGetSelectionStart), e = sci(kGetSelectionEnd);
  const int first = int(sci(kLineFromPosition, WPARAM(s)));
  int last = int(sci(kLineFromPosition, WPARAM(e)));
  // A selection that ends 0 or 1 characters into its last line does not count that line, so
  // selecting full lines does not take in the one below.
  if (last > first && e - sci(kPositionFromLine, WPARAM(last)) < 2) --last;
  return {first, last};
}

}  // namespace

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> CollectCompletions(std::string_view prefix, const ApiWordList& api, std::string_view text) {
  std::vector<std::string> out;
  for (const ApiEntry& e : api.entries())
    if (istarts_with(e.name, prefix)) out.push_back(e.name);
  ScriptScanner scanner;
  scanner.set_range(text);
  for (int kind = scanner.next(); kind != kEnd; kind = scanner.next()) {
    // A range test, so the name kinds must stay next to each other in the scanner's numbering.
    if (kind < kIntegerName || kind > kName) continue;
    const std::string name(scanner.token());
    // The whole text is scanned, so the word being typed can turn up here too and is left out as
    // equal to the prefix.
    if (api.find(name) || !istarts_with(name, prefix) || iequals(name, prefix)) continue;
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

void CompleteWord(const Component& sci, const ApiWordList& api) {
  long caret = 0;
  const std::string line = caret_line(sci, &caret);
  const std::string prefix = word_before(line, size_t(caret));
  if (prefix.empty()) return;
  const std::vector<std::string> words = CollectCompletions(prefix, api, sci.text(0, sci(kGetLength)));
  if (words.empty()) return;
  std::string list;
  // Blanks separate the entries, which works because names hold none.
  for (const std::string& w : words) list += (list.empty() ? "" : " ") + w;
  sci(kAutoCSetChooseSingle, 1);
  sci(kAutoCSetIgnoreCase, 0);
  sci(kAutoCShow, prefix.size(), list.c_str());
}

void ShowCallTip(const Component& sci, const ApiWordList& api, long p) {
  if (p >= 2 && (sci(kGetStyleAt, WPARAM(p - 2)) & 31) == kComment) return;
  const int line = int(sci(kLineFromPosition, WPARAM(p)));
  const long start = sci(kPositionFromLine, WPARAM(line));
  // For "CALL BEEP (" i starts at the bracket, 10, goes back over the blank to 9, takes BEEP, then
  // reaches 4, where CALL ends.
  const std::string s = sci.text(start, p);
  size_t i = s.size() > 0 ? s.size() - 1 : 0;  // the "("
  while (i > 0 && is_blank(s[i - 1])) --i;
  const std::string name = word_before(s, i);
  i -= name.size();
  while (i > 0 && is_blank(s[i - 1])) --i;
  const std::string call = word_before(s, i);
  if (!iequals(call, "CALL")) return;
  if (const ApiEntry* e = api.find(name)) sci(kCallTipShow, WPARAM(p), e->description.c_str());
}

void AutoIndent(const Component& sci) {
  const long caret = sci(kGetCurrentPos);
  const int line = int(sci(kLineFromPosition, WPARAM(caret)));
  // The length includes the line end, so 2 still admits an empty line ending in CR LF.
  if (line == 0 || sci(kLineLength, WPARAM(line)) > 2) return;
  const long prev = sci(kPositionFromLine, WPARAM(line - 1));
  const std::string p = sci.text(prev, std::min(prev + 999, sci(kGetLineEndPosition, WPARAM(line - 1))));
  size_t n = 0;
  while (n < p.size() && is_blank(p[n])) ++n;
  if (n == 0) return;
  sci(kReplaceSel, 0, p.substr(0, n).c_str());
}

void IndentLines(const Component& sci) {
  const auto [first, last] = selected_lines(sci);
  sci(kBeginUndoAction);
  for (int l = first; l <= last; ++l) {
    // Asked for in each pass, since every inserted tab moves the lines below it.
    const long at = sci(kPositionFromLine, WPARAM(l));
    sci(kSetSel, WPARAM(at), at);
    sci(kReplaceSel, 0, "\t");
  }
  sci(kEndUndoAction);
  // With an LF line end the + 1 lands at the start of the next line, which selected_lines leaves
  // out, so indenting again takes the same block.
  sci(kSetSel, WPARAM(sci(kPositionFromLine, WPARAM(first))), sci(kGetLineEndPosition, WPARAM(last)) + 1);
}

void UnindentLines(const Component& sci) {
  const auto [first, last] = selected_lines(sci);
  sci(kBeginUndoAction);
  for (int l = first; l <= last; ++l) {
    const long at = sci(kPositionFromLine, WPARAM(l));
    const std::string c = sci.text(at, at + 1);
    if (c == "\t" || c == " ") {
      sci(kSetSel, WPARAM(at), at + 1);
      sci(kReplaceSel, 0, "");
    }
  }
  sci(kEndUndoAction);
  sci(kSetSel, WPARAM(sci(kPositionFromLine, WPARAM(first))), sci(kGetLineEndPosition, WPARAM(last)));
}

std::string ConvertTabsText(std::string_view text, const TabOptions& o) {
  const int width = o.width < 1 ? 4 : o.width;
  std::string out;
  if (o.direction == 1) {
    const std::string run(size_t(width), ' ');
    for (size_t i = 0; i < text.size();) {
      // With width 4, six blanks become a tab and two blanks. Fewer characters than a run at the
      // end of the text never match and are copied.
      if (text.compare(i, run.size(), run) == 0) {
        out += '\t';
        i += run.size();
      } else {
        out += text[i++];
      }
    }
  } else {
    for (char c : text) out += c == '\t' ? std::string(size_t(width), ' ') : std::string(1, c);
  }
  return out;
}

void ConvertTabs(const Component& sci, TabOptions o) {
  if (o.width < 1) o.width = 4;
  sci(kSetUseTabs, o.direction == 1);
  sci(kSetTabWidth, WPARAM(2 * o.width));
  const long begin = o.whole_text ? 0 : sci(kGetSelectionStart);
  const long end = o.whole_text ? sci(kGetLength) : sci(kGetSelectionEnd);
  const std::string converted = ConvertTabsText(sci.text(begin, end), o);
  sci(kBeginUndoAction);
  sci(kSetSel, WPARAM(begin), end);
  sci(kReplaceSel, 0, converted.c_str());
  sci(kEndUndoAction);
  // Going to tabs can shorten the text, so the old end may lie past it: a text of ten blanks at
  // width 4 becomes 4 characters, and the caret is held at 4 instead of 10.
  const long caret = o.direction == 1 ? end : begin + long(converted.size());
  sci(kGotoPos, WPARAM(std::min(caret, long(sci(kGetLength)))));
}

void GoToLine(const Component& sci, int n) {
  // The component counts lines from 0.
  if (n != 0) sci(kGotoLine, WPARAM(n - 1));
}

std::string ContextWord(const Component& sci) {
  long caret = 0;
  const std::string line = caret_line(sci, &caret);
  // The line comes without its line end, while the caret may stand inside a CR LF, so it is held
  // to the line's length.
  size_t b = size_t(std::min<long>(caret, long(line.size())));
  size_t e = b;
  while (b > 0 && IsWordChar(line[b - 1])) --b;
  while (e < line.size() && IsWordChar(line[e])) ++e;
  return line.substr(b, e - b);
}

}  // namespace zsledit
