/*
 * Holds an editable text with its selection, undo history, styles, fold levels and search. Typing,
 * cutting and pasting go through replace, which records an Action and then calls apply; undo and
 * redo call apply directly and so record nothing new. apply keeps styles_, fold_ and the selection
 * in step with text_ and drops the line index, which rebuild_lines makes again on demand. It ends
 * in changed, which updates the modified state and emits the notifications.
 */
#include "utils/text_buffer.h"

#include <cctype>
#include <cstring>

#include "utils/typed_states.h"

namespace utils {
namespace {

// The editors' own clipboard, shared by every editor of the session.
struct Clipboard {
  std::string text;
  bool filled = false;
};
std::string& clipboard() { return utils::session_states().get<Clipboard>().text; }
bool& clipboard_filled() { return utils::session_states().get<Clipboard>().filled; }

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::string TextBuffer::range(long begin, long end) const {
  begin = std::clamp(begin, 0L, length());
  // The end is clamped against the clamped begin, so a reversed range gives an empty string
  // instead of a negative length.
  end = std::clamp(end, begin, length());
  return text_.substr(size_t(begin), size_t(end - begin));
}

void TextBuffer::rebuild_lines() const {
  if (lines_valid_) return;
  // The first line starts at 0 even in an empty text. "ab\ncd" gives the starts 0 and 3, and a
  // final newline opens one more, empty line.
  line_starts_.assign(1, 0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') line_starts_.push_back(long(i + 1));
  lines_valid_ = true;
}

int TextBuffer::line_count() const {
  rebuild_lines();
  return int(line_starts_.size());
}

int TextBuffer::line_from_position(long pos) const {
  rebuild_lines();
  pos = std::clamp(pos, 0L, length());
  return int(std::upper_bound(line_starts_.begin(), line_starts_.end(), pos) - line_starts_.begin()) - 1;
}

long TextBuffer::line_start(int line) const {
  rebuild_lines();
  if (line < 0) return 0;
  if (line >= int(line_starts_.size())) return length();
  return line_starts_[size_t(line)];
}

long TextBuffer::line_end(int line) const {
  rebuild_lines();
  if (line < 0) return 0;
  if (line + 1 >= int(line_starts_.size())) return length();
  // The next line's start less one is the newline itself, which is left out; the last line ends
  // with the text.
  return line_starts_[size_t(line + 1)] - 1;
}

void TextBuffer::set_selection(long anchor, long caret) {
  anchor_ = std::clamp(anchor, 0L, length());
  caret_ = std::clamp(caret, 0L, length());
  emit({EditNotification::UpdateUi});
}

// ---- Changes ------------------------------------------------------------------

void TextBuffer::apply(long pos, long remove, std::string_view insert) {
  // The line and the removed newlines must be worked out before text_ changes, since both refer to
  // the old text.
  const int line = line_from_position(pos);
  const int lines_removed = int(std::count(text_.begin() + pos, text_.begin() + pos + remove, '\n'));
  const int lines_added = int(std::count(insert.begin(), insert.end(), '\n'));
  text_.replace(size_t(pos), size_t(remove), insert);
  // styles_ has one entry for each character of text_; inserted characters start with style 0.
  styles_.erase(styles_.begin() + pos, styles_.begin() + pos + remove);
  styles_.insert(styles_.begin() + pos, insert.size(), 0);
  // Fold levels follow their lines; new lines take the level of the line they split.
  if (int(fold_.size()) <= line) fold_.resize(size_t(line) + 1, kFoldLevelBase);
  const int level = fold_[size_t(line)] & kFoldLevelNumberMask;
  const auto at = fold_.begin() + line + 1;
  // fold_ may be shorter than the number of lines, so no more entries are dropped than exist after
  // this line.
  const int drop = std::min(lines_removed, int(fold_.end() - at));
  fold_.erase(at, at + drop);
  fold_.insert(fold_.begin() + line + 1, size_t(lines_added), level);
  lines_valid_ = false;
  // Positions after the change move with the text; one at an insertion stays.
  auto shift = [&](long p) {
    // Replacing 3 characters at 10 by 5 moves position 13 to 15, while 11, inside the removed
    // part, falls back to 10.
    if (p > pos + remove || (remove > 0 && p == pos + remove)) return p - remove + long(insert.size());
    if (p > pos) return pos;
    return p;
  };
  anchor_ = shift(anchor_);
  caret_ = shift(caret_);
  changed(pos);
}

void TextBuffer::changed(long from) {
  // Styles from the change onwards are out of date, so the styled part shrinks to end there at the
  // latest.
  end_styled_ = std::min(end_styled_, from);
  const bool was = modified_;
  // The text counts as unmodified when the history stands exactly at a save point that can still
  // be reached, so undoing back to it clears the flag. Save point notifications go out only when
  // the flag flips.
  modified_ = !save_point_valid_ || done_ != save_point_;
  if (modified_ != was) emit({modified_ ? EditNotification::SavePointLeft : EditNotification::SavePointReached});
  if (end_styled_ < length()) emit({EditNotification::StyleNeeded, length()});
  emit({EditNotification::UpdateUi});
}

void TextBuffer::record(Action a) {
  if (!collect_) return;
  // A new change after an undo discards the actions that could have been redone.
  if (done_ < actions_.size()) {
    actions_.resize(done_);
    if (save_point_ > done_) save_point_valid_ = false;  // the saved state cannot be reached again
  }
  actions_.push_back(std::move(a));
  ++done_;
}

void TextBuffer::replace(long begin, long end, std::string_view s) {
  begin = std::clamp(begin, 0L, length());
  end = std::clamp(end, begin, length());
  // The removed text is copied while it still exists. Outside a group an action gets a number of
  // its own and is undone singly. Recording comes before apply because changed compares done_ with
  // the save point.
  Action a{begin, text_.substr(size_t(begin), size_t(end - begin)), std::string(s), group_depth_ > 0 ? group_ : next_group_++};
  record(a);
  apply(begin, end - begin, s);
}

void TextBuffer::clear_all() {
  replace(0, length(), "");
  goto_pos(0);
}

void TextBuffer::type(char ch) {
  // Taken before the replacement, which moves the selection.
  const long at = selection_start();
  replace(at, selection_end(), std::string_view(&ch, 1));
  goto_pos(at + 1);
  emit({EditNotification::CharAdded, at + 1, static_cast<unsigned char>(ch)});
}

void TextBuffer::begin_undo_group() {
  // Only the outermost call takes a new number, so nested groups are undone together with the
  // outer one.
  if (group_depth_++ == 0) group_ = next_group_++;
}

void TextBuffer::end_undo_group() {
  if (group_depth_ > 0) --group_depth_;
}

void TextBuffer::undo() {
  if (!can_undo()) return;
  const int group = actions_[done_ - 1].group;
  // Actions are taken back from the newest to the oldest, because each position refers to the text
  // as it was when that action was made. done_ goes down before apply so that the modified state
  // is judged for the new place in the history.
  while (done_ > 0 && actions_[done_ - 1].group == group) {
    const Action& a = actions_[--done_];
    apply(a.pos, long(a.inserted.size()), a.removed);
    goto_pos(a.pos + long(a.removed.size()));
  }
  changed(length());
}

void TextBuffer::redo() {
  if (!can_redo()) return;
  const int group = actions_[done_].group;
  // Repeats the group in its original order, with the roles of removed and inserted text swapped
  // against undo.
  while (done_ < actions_.size() && actions_[done_].group == group) {
    const Action& a = actions_[done_++];
    apply(a.pos, long(a.removed.size()), a.inserted);
    goto_pos(a.pos + long(a.inserted.size()));
  }
  changed(length());
}

void TextBuffer::empty_undo() {
  actions_.clear();
  done_ = 0;
  save_point_ = 0;
  // With the history gone, its new start is the saved state only if the text is unmodified now;
  // otherwise the text stays modified until the next set_save_point.
  save_point_valid_ = !modified_;
}

void TextBuffer::set_save_point() {
  save_point_ = done_;
  save_point_valid_ = true;
  note_save_point();
}

void TextBuffer::note_save_point() {
  const bool was = modified_;
  modified_ = false;
  if (was) emit({EditNotification::SavePointReached});
}

// ---- Clipboard ---------------------------------------------------------------

void TextBuffer::cut() {
  copy();
  replace(selection_start(), selection_end(), "");
}

void TextBuffer::copy() const {
  // An empty selection leaves the clipboard's content alone, which also holds for cut.
  if (selection_start() == selection_end()) return;
  clipboard() = range(selection_start(), selection_end());
  clipboard_filled() = true;
}

void TextBuffer::paste() {
  if (!clipboard_filled()) return;
  const long at = selection_start();
  replace(at, selection_end(), clipboard());
  goto_pos(at + long(clipboard().size()));
}

bool TextBuffer::can_paste() { return clipboard_filled(); }

// ---- Styles and folding --------------------------------------------------------

void TextBuffer::set_styling(long n, int style) {
  // Styles a run from styling_at_ and moves that place on, so successive calls continue one
  // another. A run past the end is cut short and a negative n counts as 0.
  const long end = std::min(length(), styling_at_ + std::max(n, 0L));
  for (long i = styling_at_; i < end; ++i) styles_[size_t(i)] = uint8_t(style);
  styling_at_ = end;
  end_styled_ = std::max(end_styled_, end);
}

int TextBuffer::fold_level(int line) const {
  return line >= 0 && line < int(fold_.size()) ? fold_[size_t(line)] : kFoldLevelBase;
}

void TextBuffer::set_fold_level(int line, int level) {
  if (line < 0 || line >= line_count()) return;
  if (int(fold_.size()) <= line) fold_.resize(size_t(line) + 1, kFoldLevelBase);
  fold_[size_t(line)] = level;
}

void TextBuffer::toggle_fold(int line) {
  if (!(fold_level(line) & kFoldLevelHeaderFlag)) return;
  // erase returns 0 when the line was not contracted, and then it is added.
  if (!contracted_.erase(line)) contracted_.insert(line);
}

// ---- Search ---------------------------------------------------------------------

long TextBuffer::find(std::string_view what, long min, long max, int flags, long* match_end) const {
  if (what.empty()) return -1;
  // A max below min asks for a search backwards, which yields the match nearest to min first.
  const bool backwards = max < min;
  const long lo = std::clamp(backwards ? max : min, 0L, length());
  const long hi = std::clamp(backwards ? min : max, 0L, length());
  const long n = long(what.size());
  auto matches = [&](long at) {
    for (long k = 0; k < n; ++k) {
      char a = text_[size_t(at + k)], b = what[size_t(k)];
      if (!(flags & kFindMatchCase)) {
        a = char(std::tolower(static_cast<unsigned char>(a)));
        b = char(std::tolower(static_cast<unsigned char>(b)));
      }
      if (a != b) return false;
    }
    // Only the characters next to the match are tested; the text's two ends count as word
    // boundaries.
    if (flags & kFindWholeWord) {
      if (at > 0 && word_char(text_[size_t(at - 1)])) return false;
      if (at + n < length() && word_char(text_[size_t(at + n)])) return false;
    }
    return true;
  };
  // Forwards the match lies within [lo, hi); backwards it starts at hi or before.
  const long first = backwards ? std::min(hi, length() - n) : lo;
  // For 3 characters in a text of 10, the range 2 to 8 tries the starts 2 to 5. Backwards from 8
  // to 2 it tries 7 down to 2, so a match may reach beyond 8.
  const long last = backwards ? lo : hi - n;
  for (long at = first; backwards ? at >= last : at <= last; at += backwards ? -1 : 1) {
    if (matches(at)) {
      if (match_end) *match_end = at + n;
      return at;
    }
  }
  return -1;
}

}  // namespace utils
