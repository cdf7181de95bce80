// Sketch text through the clipboard: which lines of a pasted text reach the
// drawing commands, and the clipboard's round trip.
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/entry_table.h"
#include "lib2d/clipboard_text2d.h"
#include "platform/window_input.h"

namespace {

std::vector<std::string>& pasted() {
  static std::vector<std::string> lines;
  return lines;
}
int record_line(const char* line) {
  pasted().emplace_back(line);
  return 1;
}

class ClipboardText : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    pasted().clear();
    ZorRegisterEntry("PasteCommandLine2D", reinterpret_cast<void*>(&record_line));
  }
  void TearDown() override {
    ZorRegisterEntry("PasteCommandLine2D", nullptr);
    plat::set_clipboard_text("");
    SelectionTest::TearDown();
  }
  // The text as the clipboard hands it over: its terminating zero counted.
  static int paste(const std::string& text) { return PasteSymbolText2D(text.c_str(), text.size() + 1); }
};

TEST_F(ClipboardText, LinesThatReachTheDrawingCommands) {
  const std::string long_line = "l " + std::string(249, '1');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"zorva\nm 0 0\nl 10 0\n", {"zorva", "m 0 0", "l 10 0"}},
      {"ZORVA\nm 0 0\n", {}},                            // the first line is case-sensitive
      {"zorva\nm\nl 10 0\n", {"zorva"}},                 // a one-character line stops the paste
      {"zorva\n\nl 10 0\n", {"zorva"}},                  // so does an empty one
      {"zorva\nm 0 0\nl 10 0", {"zorva", "m 0 0"}},      // the last line has no line feed
      {"zorva\r\nm 0 0\r\n", {"zorva\r", "m 0 0\r"}},    // a carriage return stays in the line
      {"zorva\n" + long_line + "\nl 1 1\n", {"zorva"}},  // over 250 characters
      {"zorva\n" + long_line.substr(1) + "\n", {"zorva", long_line.substr(1)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    pasted().clear();
    EXPECT_EQ(paste(c.text), static_cast<int>(c.lines.size())) << c.text;
    EXPECT_EQ(pasted(), c.lines) << c.text;
  }
}

TEST_F(ClipboardText, TextGoesToTheClipboardAndIsPastedBack) {
  EXPECT_EQ(CopyTextToClipboard2D("zorva\nm 1 2\nl 3 4\n"), 1);
  EXPECT_EQ(plat::clipboard_text(), "zorva\nm 1 2\nl 3 4\n");
  EXPECT_EQ(PasteClipboardText2D(), 1);
  EXPECT_EQ(pasted(), (std::vector<std::string>{"zorva", "m 1 2", "l 3 4"}));

  // The clipboard held open elsewhere: nothing is put, nothing pasted.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(CopyTextToClipboard2D("zorva\nm 5 5\n"), 0);
  pasted().clear();
  EXPECT_EQ(PasteClipboardText2D(), 1);
  EXPECT_TRUE(pasted().empty());
  CloseClipboard();
  EXPECT_EQ(plat::clipboard_text(), "zorva\nm 1 2\nl 3 4\n");
}

}  // namespace
