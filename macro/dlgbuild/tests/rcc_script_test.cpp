// The .rcc dialog script: tokens, defines, writing and reading back, and
// compiling into an .rrc dialog file.
#include <gtest/gtest.h>

#include "rcc_compile.h"
#include "rcc_script.h"

using namespace dlgbuild;

namespace {

// A handle that is only good for being non-null, which is what WriteResourceScript tests. It must
// not reach a real window call.
HWND some_window() { return reinterpret_cast<HWND>(static_cast<intptr_t>(1)); }

// Expects a fresh state, since the tests compare exact numbers. The check box is made first and
// uses up push button number 1, so the button becomes ID_BUTTON_2 with number 2002.
Design three_controls(DesignerState& s) {
  Design d = make_design(s, 300, 200);
  d.caption = "Проба";
  // Drawn as check box, push button, edit: written push button, edit, check box.
  DesignControl c = make_control(Kind::CheckBox, s);
  c.rect = RECT{20, 80, 120, 100};
  c.checked = true;
  DesignControl b = make_control(Kind::PushButton, s);
  b.rect = RECT{20, 20, 100, 50};
  b.caption = "";  // an empty caption is written and read back
  DesignControl e = make_control(Kind::EditText, s);
  e.rect = RECT{110, 20, 200, 40};
  for (DesignControl* x : {&c, &b, &e}) {
    // Without a handle the writer would leave the control out.
    x->window = some_window();
    // Filing by kind drops the drawing order, so the output follows the order of the lists.
    d.lists[int(x->kind)].push_back(*x);
  }
  return d;
}

// The cases cover a comma inside quotes, an empty quoted text that must still count as a token, a
// quote left open and an empty line, which yields no tokens at all.
TEST(RccScript, TokensSkipSeparatorsAndKeepQuotedTexts) {
  const struct {
    const char* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {"\tPUSHBUTTON \"A, b\", \"ID_B\", 1, 2,  3 ,4", {"PUSHBUTTON", "A, b", "ID_B", "1", "2", "3", "4"}},
      {"  CHECKBOX \"\", \"ID_C\",1,2,3,4, 1", {"CHECKBOX", "", "ID_C", "1", "2", "3", "4", "1"}},
      {"CAPTION \"unclosed", {"CAPTION", "unclosed"}},
      {"", {}},
      {"END", {"END"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenize_line(c.line), c.tokens) << c.line;
}

// The size is 151 because add stores the repeated ID_7 as well; lookup then stops at its first
// entry, 100 + 7 = 107. Names are compared by case, so id_7 is unknown. The last line ends in LF
// alone while the others have CRLF.
TEST(RccScript, DefinesKeepTheFirstValueAndGrowPast100) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "#define ID_" + std::to_string(i) + " " + std::to_string(100 + i) + "\r\n";
  text += "#define ID_7 9999\n";
  const RccDefines d = read_defines(text);
  EXPECT_EQ(d.size(), 151u);
  EXPECT_EQ(d.lookup("ID_7"), 107);
  EXPECT_EQ(d.lookup("ID_149"), 249);
  EXPECT_EQ(d.lookup("id_7"), -1);
  EXPECT_EQ(d.lookup("ID_NONE"), -1);
}

// Goes the full circle: design to text, text to description, description to a second design, and
// that back to the same text. The expected captions are spelled as Windows-1251 bytes, while the
// design holds UTF-8.
TEST(RccScript, WritesKindsInOrderAndReadsThemBack) {
  DesignerState s;
  const Design d = three_controls(s);
  const std::string text = WriteResourceScript(d);
  EXPECT_EQ(text,
            "// Resource File\n\n#define IDD_MAIN_DIALOG_1 1001\n\n"
            "#define ID_BUTTON_2 2002\n\n#define ID_EDIT_1 3001\n\n#define ID_CHECK_1 7001\n\n"
            "DIALOG_DISCARDABLE \"IDD_MAIN_DIALOG_1\", 0, 0, 300, 200\n"
            "CAPTION \"\xCF\xF0\xEE\xE1\xE0\"\nBEGIN\n"
            "\tPUSHBUTTON \"\", \"ID_BUTTON_2\", 20, 20, 100, 50\n"
            "\tEDITTEXT \"ID_EDIT_1\", 110, 20, 200, 40\n"
            "\tCHECKBOX \"\xCC\xEE\xFF \xEA\xED\xEE\xEF\xEA\xE0-\xF4\xEB\xE0\xE6\xEE\xEA 1\", \"ID_CHECK_1\", 20, 80, 120, 100, 1\n"
            "END\n");
  const RccDialogDescription r = ReadResourceScript(text);
  EXPECT_EQ(r.header.number, 1001);
  EXPECT_EQ(r.header.width, 300);
  ASSERT_EQ(r.push_buttons.size(), 1u);
  EXPECT_EQ(r.push_buttons[0].caption, "");
  EXPECT_EQ(r.push_buttons[0].number, 2002);
  // The script holds corners, so the width is 100 - 20 = 80.
  EXPECT_EQ(r.push_buttons[0].width, 80);
  ASSERT_EQ(r.edits.size(), 1u);
  // The edit text has no caption at all, unlike the push button above, whose caption is present
  // but empty.
  EXPECT_FALSE(r.edits[0].caption);
  EXPECT_EQ(r.edits[0].symbol, "ID_EDIT_1");
  ASSERT_EQ(r.checks.size(), 1u);
  EXPECT_EQ(r.checks[0].state, 1);
  EXPECT_EQ(r.checks[0].height, 20);

  // A second, fresh state shows that the identifiers are registered by fill_design and not left
  // over from the first design.
  DesignerState s2;
  Design back = make_design(s2, 600, 360);
  fill_design(r, back, s2);
  EXPECT_EQ(back.number, 1001);  // its own, not the script's
  EXPECT_EQ(back.caption, "Проба");
  const DesignControl& cb = back.lists[int(Kind::CheckBox)].at(0);
  EXPECT_EQ(cb.caption, "Моя кнопка-флажок 1");
  EXPECT_TRUE(cb.checked);
  EXPECT_EQ(cb.rect.right, 120);
  EXPECT_EQ(back.lists[int(Kind::PushButton)].at(0).symbol, "ID_BUTTON_2");
  EXPECT_FALSE(s2.ids.is_free("ID_EDIT_1"));
  for (auto& list : back.lists)
    for (auto& c : list) c.window = some_window();
  back.symbol = "IDD_MAIN_DIALOG_1";
  back.number = 1001;
  // The comparison covers the whole text, so a change in order, spacing or blank lines fails here
  // as well.
  EXPECT_EQ(WriteResourceScript(back), text);
}

// Uses forms the designer itself does not write: unquoted identifiers, a blank before a comma, a
// dialog origin other than 0, a repeated CAPTION, a repeated #define and statements with too few
// tokens.
TEST(RccScript, ReadsWhatOtherWritersWrite) {
  const std::string text =
      "#define IDD 5\r\n#define ID_A 11\r\n#define ID_A 12\r\n#define ID_S1 41\r\n"
      "DIALOG IDD, 10, 20, 110, 220\r\nCAPTION \"first\"\r\nCAPTION \"last\"\r\nBEGIN\r\n"
      "DEFPUSHBUTTON \"OK\" , ID_A ,1,2,3,4\r\n"
      "  STATICTEXT \"s1\", ID_S1, 0, 0, 10, 10\r\n\tSTATICTEXT \"s2\", ID_S2, 0, 0, 10, 10\r\n"
      "PUSHBUTTON \"ID_SHORT\", 1, 2, 3, 4\r\n"
      "RADIOBUTTON \"r\"\r\n"
      "DROPLIST ID_L, 1, 2, 3, 4, 2, \"a\", \"b\", 1\r\n"
      "BITMAP \"no-such.bmp\", ID_P, 1, 2, 3, 4\r\n"
      "unknown line\r\nEND\r\n";
  const RccDialogDescription r = ReadResourceScript(text);
  EXPECT_EQ(r.header.number, 5);
  EXPECT_EQ(r.header.x, 10);
  // The height is the bottom corner less the top one, 220 - 20 = 200.
  EXPECT_EQ(r.header.height, 200);
  EXPECT_EQ(r.header.caption, "last");
  ASSERT_EQ(r.push_buttons.size(), 2u);
  EXPECT_EQ(r.push_buttons[0].number, 11);  // the first definition holds
  EXPECT_EQ(r.push_buttons[0].caption, "OK");
  // The line has 6 tokens, one short of the 7 a captioned statement needs, so its only text is the
  // identifier.
  EXPECT_EQ(r.push_buttons[1].symbol, "ID_SHORT");  // written without its caption
  EXPECT_EQ(r.push_buttons[1].caption, "");
  ASSERT_EQ(r.statics.size(), 2u);
  // ID_S2 has no #define, and lookup answers -1 for it.
  EXPECT_EQ(r.statics[1].number, -1);
  // Two tokens are far from one short of 8, so "r" is read as the caption and the remaining values
  // are empty or 0.
  ASSERT_EQ(r.radios.size(), 1u);  // too few tokens: read, not refused
  ASSERT_EQ(r.drop_lists.size(), 1u);
  EXPECT_EQ(r.drop_lists[0].items, (std::vector<std::string>{"a", "b"}));
  // With two items the selection is token 9, right after "b".
  EXPECT_EQ(r.drop_lists[0].selected, 1);
  ASSERT_EQ(r.bitmaps.size(), 1u);
  // The entry itself stays in the list; only its picture is absent.
  EXPECT_FALSE(r.bitmaps[0].picture);
  // Found reviewing the fuzz target: a device or folder is no picture (the
  // read of /dev/zero never ended).
  for (const char* named : {"/dev/zero", "/dev/null", "/"}) {
    const RccDialogDescription device =
        ReadResourceScript(std::string("DIALOG IDD, 0, 0, 10, 10\r\nBEGIN\r\nBITMAP \"") + named +
                             "\", ID_P, 1, 2, 3, 4\r\nEND\r\n");
    // The statement is still read, so the entry must exist even though the named path gives no
    // picture.
    ASSERT_EQ(device.bitmaps.size(), 1u) << named;
    EXPECT_FALSE(device.bitmaps[0].picture) << named;
  }

  // A DEFPUSHBUTTON is saved back as PUSHBUTTON; drop lists and pictures are not kept.
  DesignerState s;
  Design d = make_design(s, 100, 200);
  fill_design(r, d, s);
  // Handles are given to all the controls, so what is missing from the text below was dropped by
  // fill_design and not by the writer's window test.
  for (auto& list : d.lists)
    for (auto& c : list) c.window = some_window();
  const std::string again = WriteResourceScript(d);
  // The corners 1, 2, 3, 4 were kept as a width and height of 2 and are added up again here. The
  // default button shares the push button list, and nothing in its record tells the two keywords
  // apart.
  EXPECT_NE(again.find("\tPUSHBUTTON \"OK\", \"ID_A\", 1, 2, 3, 4\n"), std::string::npos) << again;
  EXPECT_EQ(again.find("DEFPUSHBUTTON"), std::string::npos);
  EXPECT_EQ(again.find("DROPLIST"), std::string::npos);
  EXPECT_EQ(again.find("BITMAP"), std::string::npos);
}

// Found by fuzzing: a drop list's item count and a control's corners at the
// ends of the ints read without overflowing (the selection after the items
// is then missing, 0; a span beyond the ints is cut at their end).
TEST(RccScript, CountsAndCornersAtTheEndsOfTheIntsRead) {
  // The item loop ends with the tokens, after "a". The button's true width is 4294967295 and its
  // true height -4294967295; both exceed an int and are cut to its nearest end.
  const RccDialogDescription r = ReadResourceScript(
      "DIALOG IDD, 0, 0, 10, 10\r\nBEGIN\r\nDROPLIST ID_L, 1, 2, 3, 4, 2147483647, \"a\"\r\n"
      "PUSHBUTTON \"b\", ID_B, -2147483648, 2147483647, 2147483647, -2147483648\r\nEND\r\n");
  ASSERT_EQ(r.drop_lists.size(), 1u);
  EXPECT_EQ(r.drop_lists[0].items, (std::vector<std::string>{"a"}));
  EXPECT_EQ(r.drop_lists[0].selected, 0);
  ASSERT_EQ(r.push_buttons.size(), 1u);
  EXPECT_EQ(r.push_buttons[0].width, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
  // apply only after the literal is read.
  EXPECT_EQ(r.push_buttons[0].height, -2147483647 - 1);
}

// The text also lacks a final line feed, so this checks that lines_of still delivers the last
// line.
TEST(RccScript, AFileEndingBeforeEndStillReads) {
  const RccDialogDescription r = ReadResourceScript("DIALOG_DISCARDABLE \"D\", 0, 0, 10, 10\nPUSHBUTTON \"a\", \"B\", 1, 1, 5, 5");
  EXPECT_EQ(r.push_buttons.size(), 1u);
}

// Runs the compiler's chain in memory, without compile_file or any files: write, read, compile,
// encode and decode.
TEST(RccScript, CompilesIntoTheDialogFile) {
  DesignerState s;
  const RccDialogDescription r = ReadResourceScript(WriteResourceScript(three_controls(s)));
  const zsldlg::RrcDialog d = compile_description(r);
  EXPECT_EQ(d.header.name, "IDD_MAIN_DIALOG_1");
  EXPECT_EQ(d.header.number, 1001);
  ASSERT_EQ(d.checks.size(), 1u);
  EXPECT_EQ(d.checks[0].state, 1);
  EXPECT_EQ(d.checks[0].number, 7001);
  // Decoding the encoded bytes shows that the edit text's name survives the file format as well as
  // the mapping.
  std::optional<zsldlg::RrcDialog> back = zsldlg::decode_rrc(zsldlg::encode_rrc(d));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->edits.at(0).name, "ID_EDIT_1");
}

// The flags carry over from click to click, so the order of the calls matters. Button 124 maps to
// pressed[0] and 129 to pressed[5]. Pressing another button releases the one before, and button
// 130 does so too although it returns -1. A number that is no toolbox button, such as 99, also
// gives -1.
TEST(DesignModel, ToolboxButtonsToggle) {
  bool pressed[8] = {};
  EXPECT_EQ(toolbox_click(pressed, 124), 32780);
  EXPECT_EQ(toolbox_click(pressed, 129), 32785);
  EXPECT_FALSE(pressed[0]);
  EXPECT_EQ(toolbox_click(pressed, 130), -1);  // drop lists set no tool
  EXPECT_FALSE(pressed[5]);
  EXPECT_EQ(toolbox_click(pressed, 130), 0);  // pressing the active button again releases it
  EXPECT_EQ(toolbox_click(pressed, 99), -1);
}

}  // namespace
