// The numbered messages of the text-editing component.
#include <cstring>

#include "utils/text_buffer.h"

namespace utils {
namespace {

using namespace edit_msg;

// Two positions share one parameter, 16 bits each, so such messages reach positions up to 65535
// only.
long lo16(WPARAM w) { return long(w & 0xFFFF); }
long hi16(WPARAM w) { return long((w >> 16) & 0xFFFF); }
const char* str(LPARAM l) { return reinterpret_cast<const char*>(l); }
char* out(LPARAM l) { return reinterpret_cast<char*>(l); }

// Copies s with a terminator into buf (of at least s.size() + 1 bytes).
LRESULT put(const std::string& s, LPARAM buf) {
  // With a null buffer only the length is returned, so a caller can ask for the size first and
  // must then add one for the terminator.
  if (buf) std::memcpy(out(buf), s.c_str(), s.size() + 1);
  return LRESULT(s.size());
}

}  // namespace

// Translates a message number and its two untyped parameters into calls of the buffer's methods.
// The number decides whether w and l are integers, flags or pointers, and a wrong pairing is not
// noticed here.
LRESULT TextBuffer::message(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case kAddText: {
      // The text goes to the end whatever the caret's place, and w gives its length, so it need
      // not be terminated.
      const long at = length();
      insert(at, std::string_view(str(l), size_t(w)));
      return 0;
    }
    case kClearAll: clear_all(); return 0;
    case kGetLength: return length();
    case kGetCurrentPos: return caret_;
    case kGetStyleAt: return style_at(long(w));
    case kRedo: redo(); return 0;
    case kSetUndoCollection: set_undo_collection(w != 0); return 0;
    case kSelectAll: set_selection(0, length()); return 0;
    case kSetSavePoint: set_save_point(); return 0;
    case kCanRedo: return can_redo();
    case kGotoLine: goto_pos(line_start(int(w))); return 0;
    case kGotoPos: goto_pos(long(w)); return 0;
    case kGetCurLine: {  // the caret's line into a buffer of w bytes; returns the caret's place in it
      const int line = line_from_position(caret_);
      // The line's newline is included, except on the last line, which has none.
      std::string s = range(line_start(line), line_end(line) + (line + 1 < line_count() ? 1 : 0));
      if (l && w > 0) {
        // w counts the terminator too: a buffer of 5 bytes receives at most 4 characters.
        s.resize(std::min(s.size(), size_t(w) - 1));
        put(s, l);
      }
      return caret_ - line_start(line);
    }
    case kGetEndStyled: return end_styled_;
    case kStartStyling: start_styling(long(w)); return 0;
    case kSetStyling: set_styling(long(w), int(l)); return 0;
    case kSetTabWidth: tab_width_ = int(w); return 0;
    case kSetUseTabs: use_tabs_ = w != 0; return 0;
    case kBeginUndoAction: begin_undo_group(); return 0;
    case kEndUndoAction: end_undo_group(); return 0;
    case kAutoCShow:
      completion_prefix_ = int(w);
      // A null list is stored as an empty one.
      completion_ = str(l) ? str(l) : "";
      return 0;
    case kCallTipShow: call_tip_ = str(l) ? str(l) : ""; return 0;
    case kCallTipCancel: call_tip_.clear(); return 0;
    case kCallTipActive: return call_tip_active();
    case kSetIndentationGuides: guides_ = w != 0; return 0;
    case kGetIndentationGuides: return guides_;
    case kSetMarginWidthN:
      // Only margins 0 to 4 are kept; a larger index is ignored.
      if (w < 5) margins_[w] = int(l);
      return 0;
    case kGetMarginWidthN: return margin_width(int(w));
    case kGetLineEndPosition: return line_end(int(w));
    case kGetSelectionStart: return selection_start();
    case kGetSelectionEnd: return selection_end();
    // A negative end stands for the end of the text, so 0 and -1 select everything.
    case kSetSel: set_selection(long(w), l < 0 ? length() : long(l)); return 0;
    case kGetTextRange: {
      auto* r = reinterpret_cast<EditTextRange*>(l);
      // A negative max reads to the end of the text. The caller's buffer must hold the whole range
      // and a terminator, as no size is passed.
      return put(range(r->min, r->max < 0 ? length() : r->max), reinterpret_cast<LPARAM>(r->text));
    }
    case kFindText: {
      auto* f = reinterpret_cast<EditTextToFind*>(l);
      // The match is reported twice, as the return value and in the structure; when nothing is
      // found, both found fields are -1.
      long end = -1;
      const long at = find(f->text ? f->text : "", f->min, f->max, int(w), &end);
      f->found_min = at;
      f->found_max = at < 0 ? -1 : end;
      return at;
    }
    case kLineFromPosition:
    case kEmLineFromChar: return line_from_position(long(w));
    case kPositionFromLine: return line_start(int(w));
    case kLineLength: {
      const int line = int(w);
      // Counts the newline as part of the line, unlike kGetLineEndPosition, whose result lies
      // before it.
      return line_end(line) - line_start(line) + (line + 1 < line_count() ? 1 : 0);
    }
    case kReplaceSel:
    case kEmReplaceSel: {
      // The start is kept from before the replacement, so that the caret can be set behind the
      // inserted text.
      const long at = selection_start();
      const std::string s = str(l) ? str(l) : "";
      replace(at, selection_end(), s);
      goto_pos(at + long(s.size()));
      return 0;
    }
    case kCanPaste: return can_paste();
    case kCanUndo: return can_undo();
    case kEmptyUndoBuffer: empty_undo(); return 0;
    case kUndo: undo(); return 0;
    case kCut: cut(); return 0;
    case kCopy: copy(); return 0;
    case kPaste: paste(); return 0;
    // Deletes the selection like kCut but leaves the clipboard alone.
    case kClear: replace(selection_start(), selection_end(), ""); return 0;
    case kSetFoldLevel: set_fold_level(int(w), int(l)); return 0;
    case kGetFoldLevel: return fold_level(int(w));
    case kToggleFold: toggle_fold(int(w)); return 0;
    case kCopyRange: return put(range(lo16(w), hi16(w)), l);
    case kReplaceRange: {
      // Here l carries the range and w the text pointer, the reverse of kCopyRange. An l of
      // 0x00080003 replaces positions 3 up to, but not including, 8.
      const long b = lo16(WPARAM(l)), e = hi16(WPARAM(l));
      replace(b, e, reinterpret_cast<const char*>(w));
      return 0;
    }
    case kEmGetSel: {
      // The pointers are optional and receive 32-bit positions; the packed return value keeps only
      // the low 16 bits of each.
      if (w) *reinterpret_cast<DWORD*>(w) = DWORD(selection_start());
      if (l) *reinterpret_cast<DWORD*>(l) = DWORD(selection_end());
      return LRESULT((selection_start() & 0xFFFF) | ((selection_end() & 0xFFFF) << 16));
    }
    case kEmGetLineCount: return line_count();
    case kEmGetLine: {  // the first WORD of the buffer holds its size
      const std::string s = range(line_start(int(w)), line_end(int(w)));
      WORD size = 0;
      // The size must be read before the text overwrites it; memcpy also copes with an unaligned
      // buffer.
      std::memcpy(&size, out(l), sizeof size);
      const size_t n = std::min(s.size(), size_t(size));
      // No terminator is written, so the caller must rely on the returned count.
      std::memcpy(out(l), s.data(), n);
      return LRESULT(n);
    }
    default: return 0;  // looks (colours, fonts, markers, margins' types) are taken and not kept
  }
}

}  // namespace utils
