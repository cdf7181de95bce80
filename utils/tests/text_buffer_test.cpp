// The text-editing component: edits, undo with the save point, lines,
// folding, search and its numbered messages.
#include <gtest/gtest.h>

#include "utils/text_buffer.h"

using namespace utils;

namespace {

TEST(TextBuffer, UndoGroupsAndTheSavePoint) {
  std::vector<int> codes;
  TextBuffer b([&](const EditNotification& n) {
    if (n.code == EditNotification::SavePointLeft || n.code == EditNotification::SavePointReached) codes.push_back(n.code);
  });
  // A new buffer counts as saved, so this insert already reports SavePointLeft, the first code in
  // the list below.
  b.insert(0, "abc");
  b.set_save_point();
  EXPECT_FALSE(b.modified());
  b.begin_undo_group();
  b.insert(3, "d");
  // Within the group "abc" becomes "abcd" and then "xabcd".
  b.insert(0, "x");
  b.end_undo_group();
  EXPECT_EQ(b.text(), "xabcd");
  EXPECT_TRUE(b.modified());
  b.undo();  // the group goes back as one step
  EXPECT_EQ(b.text(), "abc");
  EXPECT_FALSE(b.modified());
  b.redo();
  EXPECT_EQ(b.text(), "xabcd");
  // The first insert, the save point, the group, its undo and its redo.
  EXPECT_EQ(codes, (std::vector<int>{EditNotification::SavePointLeft, EditNotification::SavePointReached,
                                     EditNotification::SavePointLeft, EditNotification::SavePointReached,
                                     EditNotification::SavePointLeft}));
  b.undo();
  b.insert(0, "y");
  b.undo();
  // An edit made at the save point and then undone leads back to it, so the buffer counts as
  // unmodified again.
  EXPECT_FALSE(b.modified());
  b.empty_undo();
  EXPECT_FALSE(b.can_undo());
}

TEST(TextBuffer, LinesAndFoldLevelsFollowEdits) {
  TextBuffer b;
  b.insert(0, "one\ntwo\nthree");
  EXPECT_EQ(b.line_count(), 3);
  EXPECT_EQ(b.line_start(1), 4);
  EXPECT_EQ(b.line_end(1), 7);
  EXPECT_EQ(b.line_from_position(8), 2);
  b.set_fold_level(1, 0x401 | kFoldLevelHeaderFlag);
  b.set_fold_level(2, 0x402);
  b.insert(0, "zero\n");
  EXPECT_EQ(b.fold_level(2), 0x401 | kFoldLevelHeaderFlag);
  EXPECT_EQ(b.fold_level(3), 0x402);
  b.toggle_fold(2);
  EXPECT_TRUE(b.folded(2));
  b.toggle_fold(3);  // not a header
  EXPECT_FALSE(b.folded(3));
}

TEST(TextBuffer, SearchesBothWays) {
  TextBuffer b;
  b.insert(0, "Foo foo food foo");
  long end = 0;
  // The words start at 0, 4, 8 and 13. A min above max searches backwards: from 12 the nearest
  // match is the start of "food" at 8, and with whole words only it is 4. From 2 back to 0 the
  // match at 0 counts although it ends at 3, so a backward match may reach past min. From 14 no
  // room is left for three characters, which gives -1.
  const struct {
    long min, max;
    int flags;
    long at;
  } cases[] = {{0, 16, 0, 0},  {1, 16, 0, 4},  {1, 16, kFindMatchCase, 4}, {0, 16, kFindMatchCase, 4},
               {9, 16, kFindWholeWord, 13}, {12, 0, 0, 8}, {12, 0, kFindWholeWord, 4}, {2, 0, 0, 0}, {13, 16, 0, 13},
               {14, 16, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(b.find("foo", c.min, c.max, c.flags, &end), c.at) << c.min << " " << c.max;
}

TEST(TextBuffer, Messages) {
  TextBuffer b;
  const char text[] = "alpha\nbeta\n";
  b.message(edit_msg::kAddText, sizeof text - 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(b.message(edit_msg::kGetLength, 0, 0), 11);
  char buf[32] = {};
  // Both ends are packed into one number, the start in the low 16 bits and the end above them.
  // Here 6 to 10 is "beta", and the result is its length, 4.
  EXPECT_EQ(b.message(edit_msg::kCopyRange, 6 | (10 << 16), reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "beta");
  // Packed the same way, 0 to 5 covers "alpha". The new word is as long, so the later positions
  // stay valid.
  b.message(edit_msg::kReplaceRange, reinterpret_cast<WPARAM>("gamma"), 0 | (5 << 16));
  EXPECT_EQ(b.text(), "gamma\nbeta\n");
  b.message(edit_msg::kSetSel, 6, 6);
  EXPECT_EQ(b.message(edit_msg::kGetCurLine, sizeof buf, reinterpret_cast<LPARAM>(buf)), 0);
  EXPECT_STREQ(buf, "beta\n");
  EditTextRange r{0, 5, buf};
  b.message(edit_msg::kGetTextRange, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_STREQ(buf, "gamma");
  // Starting at 11 and ending at 0 makes this a backward search. The last "a" of "gamma\nbeta\n"
  // is at 9, and found_max is the position behind it.
  EditTextToFind f{11, 0, "a"};
  EXPECT_EQ(b.message(edit_msg::kFindText, 0, reinterpret_cast<LPARAM>(&f)), 9);
  EXPECT_EQ(f.found_max, 10);
  b.message(edit_msg::kStartStyling, 0, 255);
  // Styles five characters from the start set above, so position 4 is the last with style 7 and
  // the styled part ends at 5.
  b.message(edit_msg::kSetStyling, 5, 7);
  EXPECT_EQ(b.message(edit_msg::kGetStyleAt, 4, 0), 7);
  EXPECT_EQ(b.message(edit_msg::kGetEndStyled, 0, 0), 5);
  b.message(edit_msg::kSetSel, 0, 5);
  b.message(edit_msg::kCopy, 0, 0);
  b.message(edit_msg::kSetSel, 11, 11);
  b.message(edit_msg::kPaste, 0, 0);
  EXPECT_EQ(b.text(), "gamma\nbeta\ngamma");
  EXPECT_EQ(b.message(edit_msg::kLineLength, 1, 0), 5);
  EXPECT_EQ(b.message(edit_msg::kEmGetLineCount, 0, 0), 3);
}

TEST(TextBuffer, TypingReportsTheCharacterAndAsksForStyling) {
  std::vector<EditNotification> seen;
  TextBuffer b([&](const EditNotification& n) { seen.push_back(n); });
  b.type('(');
  bool styled = false, added = false;
  for (const auto& n : seen) {
    // Notifications of other kinds may come in between and in any order, so each flag collects
    // over the whole list. Position 1 is the end of the text after one typed character.
    styled |= n.code == EditNotification::StyleNeeded && n.position == 1;
    added |= n.code == EditNotification::CharAdded && n.ch == '(';
  }
  EXPECT_TRUE(styled);
  EXPECT_TRUE(added);
  EXPECT_EQ(b.caret(), 1);
}

}  // namespace
