/*
 * Searches the document and replaces matches, using the component's selection both as the starting
 * point and as the result. FindNext chooses between PCRE2 and the component's own search, and
 * either one selects the match and sets found. Replacing relies on that: it overwrites the
 * selection, so the selection must still be the match. The new text stays selected, and the next
 * search starts from its edge, so it is not searched again.
 */
#include "find_replace.h"

// Must come before the header, which maps the generic pcre2 names to their 8-bit versions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "utils/text_buffer.h"

namespace zsledit {
namespace {

using namespace utils::edit_msg;

// Owns both PCRE2 objects and must not be copied, or they would be freed twice.
struct Pattern {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  ~Pattern() {
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

// The first match in subject at or after offset: its begin and end; false when none.
bool match_at(const Pattern& p, const std::string& subject, size_t offset, size_t* begin, size_t* end) {
  const int rc = pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, 0, p.data, nullptr);
  // Covers errors as well as no match.
  if (rc < 0) return false;
  const PCRE2_SIZE* v = pcre2_get_ovector_pointer(p.data);
  *begin = v[0];
  *end = v[1];
  return true;
}


bool find_regex(const Component& sci, SearchState& st) {
  const long sel_start = sci(kGetSelectionStart), sel_end = sci(kGetSelectionEnd);
  const long begin = st.up ? 0 : sel_end;
  const long end = st.up ? sel_start : sci(kGetLength);
  const std::string subject = sci.text(begin, end);
  int error = 0;
  PCRE2_SIZE error_at = 0;
  Pattern p;
  p.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(st.find_text.data()), st.find_text.size(),
                         st.match_case ? 0 : PCRE2_CASELESS, &error, &error_at, nullptr);
  if (!p.code) return st.found = false;
  p.data = pcre2_match_data_create_from_pattern(p.code, nullptr);
  // A match of no characters at the end the search starts from (the range's
  // start going down, its end going up) is passed over by one character,
  // so that every search, and every replacement, moves on.
  size_t b = 0, e = 0;
  bool have = false;
  if (!st.up) {
    have = match_at(p, subject, 0, &b, &e);
    // With "x*" on "abx" the first match is empty at 0; the retry from 1 lets the caret advance.
    if (have && b == e && b == 0) have = !subject.empty() && match_at(p, subject, 1, &b, &e);
  } else {
    size_t nb = 0, ne = 0, next = 0;
    // PCRE2 only searches forwards, so going up walks through all matches and keeps the last: for
    // "ab" in "ab ab" that is 3 to 5.
    while (next <= subject.size() && match_at(p, subject, next, &nb, &ne)) {
      if (nb == ne && nb == subject.size()) break;
      b = nb, e = ne, have = true;
      next = ne > nb ? ne : ne + 1;
    }
  }
  if (!have) return st.found = false;
  // Offsets count from the start of the extracted range, hence the added begin.
  sci(kSetSel, WPARAM(begin + long(b)), begin + long(e));
  return st.found = true;
}

bool find_plain(const Component& sci, SearchState& st) {
  const int flags = (st.match_case ? utils::kFindMatchCase : 0) | (st.whole_word ? utils::kFindWholeWord : 0);
  utils::EditTextToFind f;
  f.text = st.find_text.c_str();
  if (st.up) {
    f.min = sci(kGetSelectionStart) - 1;
    f.max = 0;
    if (f.min < 0) return st.found = false;
  } else {
    f.min = sci(kGetSelectionEnd);
    f.max = sci(kGetLength);
  }
  if (sci(kFindText, WPARAM(flags), &f) < 0) return st.found = false;
  sci(kSetSel, WPARAM(f.found_min), f.found_max);
  return st.found = true;
}

void replace_selection(const Component& sci, SearchState& st, const std::string& with) {
  const long at = sci(kGetSelectionStart);
  sci(kReplaceSel, 0, with.c_str());
  sci(kSetSel, WPARAM(at), at + long(with.size()));
  st.found = false;
}

}  // namespace

bool FindNext(const Component& sci, SearchState& st) {
  if (st.find_text.empty()) return false;
  return st.regex ? find_regex(sci, st) : find_plain(sci, st);
}

void Replace(const Component& sci, SearchState& st, const std::string& with) {
  if (!st.found) return;
  replace_selection(sci, st, with);
  FindNext(sci, st);
}

int ReplaceAll(const Component& sci, SearchState& st, const std::string& with) {
  if (!st.found && !FindNext(sci, st)) return 0;
  int n = 0;
  // Groups the replacements so that one undo reverts them all. The early return above comes before
  // the group is opened.
  sci(kBeginUndoAction);
  while (st.found) {
    replace_selection(sci, st, with);
    ++n;
    FindNext(sci, st);
  }
  sci(kEndUndoAction);
  return n;
}

}  // namespace zsledit
