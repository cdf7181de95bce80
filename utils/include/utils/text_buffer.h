#pragma once
#include "utils/export.h"
// The text-editing component: one document of bytes with LF line ends, a
// style byte per character, a fold level per line, a selection, undo and
// redo with a save point, a search, call tips and a completion list. It is
// driven the way editors drive such components, by numbered messages
// (message()), and reports what happened through notifications; the
// methods below serve callers that hold the buffer itself.
//
// Positions are byte offsets from the start of the text. Lines are
// counted from 0. Fold levels keep the level number in the low 12 bits
// (the base level is 0x400) and the header flag 0x2000.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace utils {

// Message numbers of the component (the subset editors of this system use).
namespace edit_msg {
enum : UINT {
  kAddText = 2001, kClearAll = 2004, kGetLength = 2006, kGetCurrentPos = 2008, kGetStyleAt = 2010, kRedo = 2011,
  kSetUndoCollection = 2012, kSelectAll = 2013, kSetSavePoint = 2014, kCanRedo = 2016, kGotoLine = 2024,
  kGotoPos = 2025, kGetCurLine = 2027, kGetEndStyled = 2028, kSetEolMode = 2031, kStartStyling = 2032,
  kSetStyling = 2033, kSetTabWidth = 2036, kMarkerDefine = 2040, kMarkerSetFore = 2041, kMarkerSetBack = 2042,
  kStyleClearAll = 2050, kStyleSetFore = 2051, kStyleSetBack = 2052, kStyleSetBold = 2053, kStyleSetItalic = 2054,
  kStyleSetSize = 2055, kStyleSetFont = 2056, kStyleSetUnderline = 2059, kStyleSetCharacterSet = 2066,
  kBeginUndoAction = 2078, kEndUndoAction = 2079, kAutoCShow = 2100, kAutoCSetChooseSingle = 2113,
  kAutoCSetIgnoreCase = 2115, kSetUseTabs = 2124, kSetIndentationGuides = 2132, kGetIndentationGuides = 2133,
  kGetLineEndPosition = 2136, kGetSelectionStart = 2143, kGetSelectionEnd = 2145, kFindText = 2150,
  kSetSel = 2160, kGetTextRange = 2162, kLineFromPosition = 2166, kPositionFromLine = 2167, kReplaceSel = 2170,
  kCanPaste = 2173, kCanUndo = 2174, kEmptyUndoBuffer = 2175, kUndo = 2176, kCut = 2177, kCopy = 2178,
  kPaste = 2179, kClear = 2180, kGetDirectFunction = 2184, kGetDirectPointer = 2185, kCallTipShow = 2200,
  kCallTipCancel = 2201, kCallTipActive = 2202, kCallTipSetBack = 2205, kSetFoldLevel = 2222,
  kGetFoldLevel = 2223, kToggleFold = 2231, kSetFoldFlags = 2233, kSetMarginTypeN = 2240,
  kSetMarginWidthN = 2242, kGetMarginWidthN = 2243, kSetMarginMaskN = 2244, kSetMarginSensitiveN = 2246,
  kLineLength = 2350, kSetModEventMask = 2359,
  // Copies the text of a range into a buffer; the first argument packs the
  // range's start in its low and its end in its high 16 bits.
  kCopyRange = 2452,
  // Replaces a range (packed as above, second argument) with a text (first argument).
  kReplaceRange = 2451,
  // Edit-control messages.
  kEmGetSel = 176, kEmGetLineCount = 186, kEmReplaceSel = 194, kEmGetLine = 196, kEmLineFromChar = 201,
};
}  // namespace edit_msg

constexpr int kFoldLevelBase = 0x400;
constexpr int kFoldLevelNumberMask = 0x0FFF;
constexpr int kFoldLevelHeaderFlag = 0x2000;
constexpr int kFindWholeWord = 2;
constexpr int kFindMatchCase = 4;

// The range and text of a search (kFindText); found receives the match.
struct EditTextToFind {
  long min = 0, max = 0;  // max < min searches backwards from min
  const char* text = nullptr;
  long found_min = -1, found_max = -1;
};
// A range to copy (kGetTextRange) into text, which holds max - min + 1 bytes.
struct EditTextRange {
  long min = 0, max = 0;
  char* text = nullptr;
};

// What the component reports to its owner.
struct EditNotification {
  enum Code : int {
    StyleNeeded = 2000, CharAdded = 2001, SavePointReached = 2002, SavePointLeft = 2003, UpdateUi = 2007,
    MarginClick = 2010,
  };
  int code = 0;
  long position = 0;  // StyleNeeded: the position styling must reach; MarginClick: the line's start
  int ch = 0;         // CharAdded
  int margin = 0;
};

class UTILS_API TextBuffer {
 public:
  using Notify = std::function<void(const EditNotification&)>;
  explicit TextBuffer(Notify notify = {}) : notify_(std::move(notify)) {}

  LRESULT message(UINT msg, WPARAM w, LPARAM l);

  // ---- Text ----
  const std::string& text() const { return text_; }
  long length() const { return long(text_.size()); }
  std::string range(long begin, long end) const;
  // Replaces [begin, end) by s as one undo step (unless inside a group).
  void replace(long begin, long end, std::string_view s);
  void insert(long pos, std::string_view s) { replace(pos, pos, s); }
  void clear_all();
  // What typing a character does: replaces the selection, moves the caret
  // behind it and reports the character.
  void type(char ch);

  // ---- Lines ----
  int line_count() const;
  int line_from_position(long pos) const;
  long line_start(int line) const;
  long line_end(int line) const;  // before the line feed

  // ---- Selection ----
  long caret() const { return caret_; }
  long anchor() const { return anchor_; }
  long selection_start() const { return std::min(anchor_, caret_); }
  long selection_end() const { return std::max(anchor_, caret_); }
  void set_selection(long anchor, long caret);
  void goto_pos(long pos) { set_selection(pos, pos); }

  // ---- Undo ----
  void begin_undo_group();
  void end_undo_group();
  bool can_undo() const { return done_ > 0; }
  bool can_redo() const { return done_ < actions_.size(); }
  void undo();
  void redo();
  void empty_undo();
  void set_undo_collection(bool on) { collect_ = on; }
  void set_save_point();
  bool modified() const { return modified_; }

  // ---- Clipboard (one for the process) ----
  void cut();
  void copy() const;
  void paste();
  static bool can_paste();

  // ---- Styles and folding ----
  int style_at(long pos) const { return pos >= 0 && pos < length() ? styles_[size_t(pos)] : 0; }
  long end_styled() const { return end_styled_; }
  void start_styling(long pos) { styling_at_ = std::clamp(pos, 0L, length()); }
  void set_styling(long n, int style);
  int fold_level(int line) const;
  void set_fold_level(int line, int level);
  void toggle_fold(int line);
  bool folded(int line) const { return contracted_.count(line) != 0; }

  // ---- Search ----
  // The first match of what in [min, max) (or the last one in [max, min)
  // when max < min); -1 when none.
  long find(std::string_view what, long min, long max, int flags, long* match_end) const;

  // ---- Call tip and completion list (recorded; the owner shows them) ----
  bool call_tip_active() const { return !call_tip_.empty(); }
  const std::string& call_tip() const { return call_tip_; }
  const std::string& completion_list() const { return completion_; }
  int completion_prefix() const { return completion_prefix_; }
  // Margin widths, indentation guides, tab settings as set by messages.
  int margin_width(int margin) const { return margin >= 0 && margin < 5 ? margins_[margin] : 0; }
  bool indentation_guides() const { return guides_; }
  int tab_width() const { return tab_width_; }
  bool use_tabs() const { return use_tabs_; }

 private:
  struct Action {
    long pos;
    std::string removed, inserted;
    int group;
  };
  void apply(long pos, long remove, std::string_view insert);
  void record(Action a);
  void changed(long from);
  void note_save_point();
  void emit(EditNotification n) const {
    if (notify_) notify_(n);
  }
  void rebuild_lines() const;

  std::string text_;
  std::vector<uint8_t> styles_;
  std::vector<int> fold_;  // per line, grown on demand
  std::set<int> contracted_;
  mutable std::vector<long> line_starts_;
  mutable bool lines_valid_ = false;
  long anchor_ = 0, caret_ = 0;
  std::vector<Action> actions_;
  size_t done_ = 0;
  size_t save_point_ = 0;
  bool save_point_valid_ = true;
  bool modified_ = false;
  bool collect_ = true;
  int group_depth_ = 0;
  int group_ = 0;
  int next_group_ = 1;
  long end_styled_ = 0;
  long styling_at_ = 0;
  std::string call_tip_;
  std::string completion_;
  int completion_prefix_ = 0;
  int margins_[5] = {0, 16, 0, 0, 0};
  bool guides_ = false;
  int tab_width_ = 8;
  bool use_tabs_ = true;
  Notify notify_;
};

}  // namespace utils
