/*
 * Colours script text and computes its fold levels from the scanner's tokens, and prepares the
 * component's margins, markers and looks. UpdateFolding reads the range once and walks it token by
 * token, sending a style for each token and a fold level at each line feed token. The fold level
 * stored on the first line is the starting point, and the last step stores the level for the line
 * where the next range can begin. The token kinds are the style numbers, so kLooks and the scanner
 * must agree on them.
 */
#include "styling.h"

#include <algorithm>
#include <string>

#include "platform/message_box.h"
#include "utils/text_buffer.h"

namespace zsledit {
namespace {

using namespace utils::edit_msg;

// Red sits in the lowest byte, so rgb(0, 0, 168) is 0xA80000.
constexpr COLORREF rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares whole tokens, so "EXIT FOR" and "FOR INPUT", which the scanner returns as one keyword
// each, give 0 and open no block. IF and END IF do not fold either.
int fold_change(std::string_view token) {
  const std::string t = lower(token);
  for (const char* k : {"function", "sub", "for", "while", "do"})
    if (t == k) return 1;
  for (const char* k : {"endfunction", "endsub", "next", "wend", "loop"})
    if (t == k) return -1;
  return 0;
}

struct StyleLook {
  int style;
  COLORREF fore;
  bool bold, italic, underline;
  COLORREF back;  // 0xFFFFFFFF: none
};
// Kinds without an entry, such as kName and kOther, keep the common look that SetupEditorStyles
// gives them.
const StyleLook kLooks[] = {
    {kKeyword, rgb(0, 0, 168), true, false, false, 0xFFFFFFFF},
    {kOperator, rgb(128, 128, 0), false, false, false, 0xFFFFFFFF},
    {kComment, rgb(128, 128, 128), false, true, false, 0xFFFFFFFF},
    {kIntegerName, rgb(200, 0, 0), false, false, false, 0xFFFFFFFF},
    {kHandleName, rgb(0, 128, 0), false, false, false, 0xFFFFFFFF},
    {kStringName, rgb(0, 128, 128), false, false, false, 0xFFFFFFFF},
    {kBuiltin, 0, true, false, false, 0xFFFFFFFF},
    {kString, rgb(180, 180, 50), false, false, false, 0xFFFFFFFF},
    {kLabel, 0, false, false, true, rgb(255, 255, 230)},
    {kDirective, rgb(10, 80, 192), true, false, false, 0xFFFFFFFF},
};

}  // namespace

void UpdateFolding(const Component& sci, ScriptScanner& scanner, const ApiWordList& api, long start, long end) {
  // A negative start is reported but still processed after the clamping below, whereas a negative
  // length ends the call.
  if (start < 0) MessageBoxA(nullptr, "start < 0", "start < 0", MB_OK);
  if (end - start < 0) {
    MessageBoxA(nullptr, "length < 0", "length < 0!!!", MB_OK);
    return;
  }
  start = std::max(start, 0L);
  end = std::min(end, long(sci(kGetLength)));
  // A start beyond the end of the text gives an empty range instead of a negative length.
  if (end < start) end = start;
  const std::string text = sci.text(start, end);
  scanner.set_range(text);
  sci(kStartStyling, WPARAM(start), 255);
  int line = int(sci(kLineFromPosition, WPARAM(start)));
  // The stored level may carry the header flag from an earlier run; only its number part may enter
  // the sums.
  int start_level = int(sci(kGetFoldLevel, WPARAM(line))) & utils::kFoldLevelNumberMask;
  int level = start_level;
  for (int kind = scanner.next(); kind != kEnd; kind = scanner.next()) {
    const std::string_view token = scanner.token();
    int style = kind;
    if (kind == kName && api.find(token)) style = kBuiltin;
    // The mark is read for each token, whatever its kind, or it would pass to a later one.
    if (scanner.take_error()) style += kErrorStyle;
    sci(kSetStyling, token.size(), style);
    if (kind == kKeyword) level += fold_change(token);
    if (kind == kLineFeed) {
      // A line is stored with the level at its start, so ENDFUNCTION still lies inside its block
      // and the line after it drops back. FOR and NEXT on one line cancel out and make no header.
      sci(kSetFoldLevel, WPARAM(line), start_level | (level > start_level ? utils::kFoldLevelHeaderFlag : 0));
      ++line;
      start_level = level;
    }
  }
  const int old = int(sci(kGetFoldLevel, WPARAM(line)));
  // The line after the last line feed gets its level number but keeps its flags, since its own
  // tokens may not have been scanned to the end.
  sci(kSetFoldLevel, WPARAM(line), (old & ~utils::kFoldLevelNumberMask) | (start_level & utils::kFoldLevelNumberMask));
}

void SetupEditorStyles(const Component& sci) {
  sci(kCallTipSetBack, rgb(255, 255, 192));
  sci(kSetModEventMask, 8);
  auto fold_margin = [&] {
    sci(kSetMarginTypeN, 2, 0);
    // The mask has bits 30 and 31 set, for the two markers defined below.
    sci(kSetMarginMaskN, 2, 0xC0000000L);
    sci(kSetMarginSensitiveN, 2, 1);
  };
  fold_margin();
  sci(kSetMarginWidthN, 2, 14);
  for (const auto& [marker, symbol] : {std::pair{31, 6}, std::pair{30, 2}}) {
    sci(kMarkerDefine, WPARAM(marker), symbol);
    sci(kMarkerSetFore, WPARAM(marker), rgb(255, 255, 255));
    sci(kMarkerSetBack, WPARAM(marker), rgb(0, 0, 0));
  }
  fold_margin();
  sci(kSetFoldFlags, 16);
  sci(kSetEolMode, 2);
  sci(kSetIndentationGuides, 1);
  sci(kSetMarginTypeN, 0, 1);
  sci(kSetMarginWidthN, 0, 30);
  sci(kSetMarginWidthN, 1, 0);
  // Clearing has to come before the font, colour and attribute calls below, or it would undo them.
  sci(kStyleClearAll);
  sci(kStyleSetFore, 0, rgb(255, 0, 0));
  static const char kFont[] = "Courier New";
  // Styles 0 to 19 take in all token kinds, 1 to 16.
  for (int s = 0; s < 20; ++s) {
    sci(kStyleSetFont, WPARAM(s), kFont);
    sci(kStyleSetSize, WPARAM(s), 10);
    sci(kStyleSetCharacterSet, WPARAM(s), 204);
  }
  for (const StyleLook& l : kLooks) {
    sci(kStyleSetFore, WPARAM(l.style), LPARAM(l.fore));
    // Attributes are sent only when wanted; the others rely on the clearing above.
    if (l.bold) sci(kStyleSetBold, WPARAM(l.style), 1);
    if (l.italic) sci(kStyleSetItalic, WPARAM(l.style), 1);
    if (l.underline) sci(kStyleSetUnderline, WPARAM(l.style), 1);
    if (l.back != 0xFFFFFFFF) sci(kStyleSetBack, WPARAM(l.style), LPARAM(l.back));
  }
}

}  // namespace zsledit
