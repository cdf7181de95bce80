#include "toolpath/nc_program_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shown_errors.h"
#include "apt_program_fixture.h"
#include "toolpath/apt_editor_text.h"

namespace zor::toolpath::test {
namespace {

TEST(EvenParity, OddCharactersGetBit7OutsideSlashSections) {
  ParityState state;
  std::string text = "X0";
  ApplyEvenParity(text, state);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xD8);
  EXPECT_EQ(text[1], '0');
  text = "/X1/X";
  ApplyEvenParity(text, state);
  EXPECT_EQ(text.substr(0, 4), "/X1/");
  EXPECT_EQ(static_cast<unsigned char>(text[4]), 0xD8);
  // The slash state carries over to the next line.
  std::string open = "A/", next = "X/X";
  ApplyEvenParity(open, state);
  ApplyEvenParity(next, state);
  EXPECT_EQ(next[0], 'X');
  EXPECT_EQ(static_cast<unsigned char>(next[2]), 0xD8);
}

constexpr const char* kProgram = "%\nN1 G0 X0 Y0   \n\nN2 G1 X10 F100\n   \nN3 Y10\nN4 M30\n";

// A line of blanks keeps one blank: only empty lines are dropped.
TEST_F(ProgramTest, SavingDropsEmptyLinesAndTrailingBlanks) {
  load_nc(kProgram);
  std::string out = file("lf.nc");
  ASSERT_EQ(SaveNcProgram(p_, out.c_str()), 1);
  EXPECT_EQ(read_bytes(out), "%\nN1 G0 X0 Y0\nN2 G1 X10 F100\n \nN3 Y10\nN4 M30\n");
  // Zero bytes are blank tape: a line of them alone is empty, with a blank
  // it is a line of blanks; inside a line they stay. A line of carriage
  // returns is empty too.
  using namespace std::string_literals;
  load_nc("\0\0\nN1\n\0 \nN\0\0"s + "2\n\r\r\r\n\r\t\r\nN3\n");
  ASSERT_EQ(SaveNcProgram(p_, out.c_str()), 1);
  EXPECT_EQ(read_bytes(out), "N1\n \nN\0\0"s + "2\n\t\nN3\n");
}

TEST_F(ProgramTest, SavingKeepsTheDetectedLineEndAndAppliesParity) {
  std::string crlf = kProgram;
  for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  load_nc(crlf);
  EXPECT_EQ(p_.lineEnd, 1);
  p_.nc.parChk = 1;
  std::string out = file("crlf.nc");
  ASSERT_EQ(SaveNcProgram(p_, out.c_str()), 1);
  expect_golden(read_bytes(out), "parity_crlf.nc");
  // Read back: the carriage return carries parity, the line feed does not.
  AptProgram again;
  ASSERT_EQ(LoadProgramText(again, read_bytes(out), ProgramKind::Nc), 1);
  EXPECT_EQ(again.lineCount, 7);  // six written, and the empty one after the last line end
}

// Programs found by the fuzz target whose save, read again (its zero bytes
// at either end taken for the tape's leader and trailer, as the editor opens
// it) and saved again, differed: a line that begins with a carriage return
// (kept in its text) made the saved program read as one with LF line ends;
// a line of zero bytes alone, saved first, read back as leader and an empty
// line, and a line of carriage returns in a program of LF line ends as an
// empty line (both are saved as an empty line is: not at all).
TEST_F(ProgramTest, FuzzFindingsSaveWhatTheyRead) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    int line_end;
  } programs[] = {
      {"\r\n\r%\nN1 G1 X1\r\n", 1},
      {"N1\r\n\rN2 X1\r\n\r\rN3\r\n", 1},
      {"\r\n\0\0\0\r\nN1 G1 X1\r\n\0\0 \r\nN2\r\n"s, 1},
      {"N1 X1\n\r\r\r\nN2\n", 0},
  };
  for (const auto& [text, line_end] : programs) {
    SCOPED_TRACE(text);
    load_nc(text);
    EXPECT_EQ(p_.lineEnd, line_end);
    ASSERT_EQ(SaveNcProgram(p_, file("first.nc").c_str()), 1);
    AptProgram again;
    ASSERT_EQ(LoadProgramText(again, SplitProgramBytes(read_bytes(file("first.nc"))).text, ProgramKind::Nc), 1);
    EXPECT_EQ(again.lineEnd, line_end);
    ASSERT_EQ(SaveNcProgram(again, file("second.nc").c_str()), 1);
    EXPECT_EQ(read_bytes(file("first.nc")), read_bytes(file("second.nc")));
  }
}

TEST_F(ProgramTest, SaveFailureKeepsTheOldFileAndReportsTheWriteError) {
  load_nc(kProgram);
  EXPECT_EQ(SaveNcProgram(p_, file("no/such/folder/x.nc").c_str()), 0);
  auto last = last_error_shown();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->title, "Ошибка 801");
}

struct NameCase {
  const char* name;
  const char* extension;
  int part;
  const char* expected;
};

TEST(PartNames, TemplatesFillThePartNumber) {
  const NameCase cases[] = {
      {"P%", "m%", 3, "/d/P00003.m03"},     {"P%", "m%", 4, "/d/P00004.m04"},   {"%", "%", 7, "/d/00007.007"},
      {"*", "m%", 1, "/d/prog.m01"},        {"a%b", "*", 2, "/d/a00002b.nc"},   {"", "m%", 5, "/d/prog.m05"},
      // Without any "%" every part would get one name: the number is appended.
      {"part", "nc", 2, "/d/part00002.nc"}, {"*", "*", 0, "/d/prog00000.nc"},
  };
  for (const NameCase& c : cases) {
    SplitSettings s;
    s.nameTemplate = c.name;
    s.extensionTemplate = c.extension;
    EXPECT_EQ(FormatPartName("/d/prog.nc", s, c.part), c.expected) << c.name << " " << c.extension;
  }
}

class SplitTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    const char begin[] = "\n(BEGIN $G)\n\0G0 {$X0+10} $Z0\n\n";
    write_bytes(file("begin.msh"), std::string(begin, sizeof begin - 1) + std::string(90, 'B') + "\n(NO $Q)");
    write_bytes(file("end.msh"), "(END $X $Y {$DX1*2})\nM30\n");
    p_.nc.home = {1.5, 2, 50};
    settings_.nameTemplate = "P%";
    settings_.extensionTemplate = "m%";
    settings_.beginTemplate = file("begin.msh");
    settings_.endTemplate = file("end.msh");
    settings_.firstPart = 3;
  }
  std::string program_path() const { return file("prog.nc"); }
  std::string moves(int count) {
    std::string text = "%\n";
    for (int n = 1; n <= count; ++n) text += "N" + std::to_string(n) + " G1 X" + std::to_string(n) + " Y" + std::to_string(n % 3) + " F100\n";
    return text + "M30\n";
  }
  SplitSettings settings_;
};

TEST_F(SplitTest, PartsAreFramedByTemplatesAndMatchGoldenFiles) {
  load_nc(moves(7));
  settings_.maxLines = 4;
  ASSERT_EQ(SplitNcProgram(p_, program_path().c_str(), settings_), 1);
  EXPECT_EQ(settings_.firstPart, 6);
  expect_golden(read_bytes(file("P00003.m03")), "split_P00003.m03");
  expect_golden(read_bytes(file("P00004.m04")), "split_P00004.m04");
  // The last part holds the program's own end, without an end template.
  expect_golden(read_bytes(file("P00005.m05")), "split_P00005.m05");
}

TEST_F(SplitTest, PartSizeBelowOneKbIsOneKbAndLineLimitZeroIs63000) {
  load_nc(moves(120));  // about 2.4 KB
  settings_.partSizeKb = 0.5;
  settings_.maxLines = 0;
  settings_.firstPart = 0;
  ASSERT_EQ(SplitNcProgram(p_, program_path().c_str(), settings_), 1);
  EXPECT_DOUBLE_EQ(settings_.partSizeKb, 1.0);
  std::string first = read_bytes(file("P00000.m00"));
  // The part ends right after the line that took it past 1024 bytes.
  std::string moves_only = first.substr(0, first.find("(END"));
  EXPECT_GT(moves_only.size(), 1024u);
  EXPECT_LT(moves_only.size(), 1024u + 24u);
  EXPECT_TRUE(std::filesystem::exists(file("P00002.m02")));
  // Line limit 0: only the size splits a short program.
  load_nc(moves(10));
  settings_.partSizeKb = 100;
  settings_.firstPart = 10;
  ASSERT_EQ(SplitNcProgram(p_, program_path().c_str(), settings_), 1);
  EXPECT_FALSE(std::filesystem::exists(file("P00011.m11")));
}

TEST_F(SplitTest, CornerModeCutsBackToTheLineBeforeTheTurn) {
  load_nc("%\nG1 X0 Y0 F100\nX10\nX20\nX30\nY10\nY20\nY30\nY40\nM30\n");
  settings_.mode = 1;
  settings_.maxLines = 6;
  settings_.beginTemplate = file("none.msh");  // a missing template is skipped
  ASSERT_EQ(SplitNcProgram(p_, program_path().c_str(), settings_), 1);
  EXPECT_EQ(read_bytes(file("P00003.m03")), "%\nG1 X0 Y0 F100\nX10\nX20\nX30\n(END X30 Y0 57.00)\nM30\n");
  EXPECT_EQ(read_bytes(file("P00004.m04")), "Y10\nY20\nY30\nY40\nM30\n");
}

TEST_F(SplitTest, AFailedPartWriteFailsTheSplit) {
  load_nc(moves(7));
  settings_.maxLines = 4;
  settings_.nameTemplate = "missing/P%";
  EXPECT_EQ(SplitNcProgram(p_, program_path().c_str(), settings_), 0);
  auto last = last_error_shown();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->title, "Ошибка 801");
}

TEST_F(SplitTest, TemplatesFillVariablesAndExpressions) {
  load_nc(moves(2));
  NcSplitter s(p_);
  ComputeNcVariables(s, line(1));
  write_bytes(file("t.msh"), "{$X0+10}\n$X0 $DX1 $G $I {1/0} $\n");
  std::string out;
  CopyTemplate(s, file("t.msh").c_str(), out);
  EXPECT_EQ(out, "11.50\nX1.5 X-0.5 G90G17G01 %1 1/0 $\n");
  p_.nc.codF = 2;
  ComputeNcVariables(s, line(1));
  write_bytes(file("n.msh"), "N5 $DX0 $DA1\nN6 G0\n");
  out.clear();
  CopyTemplate(s, file("n.msh").c_str(), out);
  EXPECT_EQ(out, "0 X+0.500 A+0\n1 G0\n");
  // A carriage return before the line feed switches the line end to CR LF.
  write_bytes(file("crlf.msh"), "G0\r\nG1\r\n");
  out.clear();
  CopyTemplate(s, file("crlf.msh").c_str(), out);
  EXPECT_EQ(out, "G0\r\nG1\r\n");
  EXPECT_EQ(p_.lineEnd, 1);
}

// A coordinate of 300 digits (or one that is no number) fills the integer
// variables with the largest integer, not with an undefined conversion.
TEST_F(SplitTest, VariablesOfNumbersBeyondTheIntegersStayIntegers) {
  load_nc("%\nG1 X1" + std::string(300, '0') + " Y0 F100\n");
  NcSplitter s(p_);
  p_.nc.codF = 1;
  ComputeNcVariables(s, line(1));
  write_bytes(file("big.msh"), "$DX1 $DA1\n");
  std::string out;
  CopyTemplate(s, file("big.msh").c_str(), out);
  EXPECT_EQ(out, "X+9000000000000000000 A+000000\n");
}

}  // namespace
}  // namespace zor::toolpath::test

namespace zor::toolpath::test {
namespace {

TEST_F(ProgramTest, LineLimitZeroAllows63000Lines) {
  std::string text = "%\n";
  for (int n = 0; n < 63005; ++n) text += "X1\n";
  load_nc(text);
  NcSplitter s(p_);
  s.settings.endTemplate = file("none.msh");
  bool failed = true;
  ProgramLine* next = WriteNcPart(s, 1e9, 0, p_.first, file("part.nc").c_str(), &failed);
  EXPECT_FALSE(failed);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(std::count(next->prev->text.begin(), next->prev->text.end(), 'X'), 1);
  std::string part = read_bytes(file("part.nc"));
  EXPECT_EQ(std::count(part.begin(), part.end(), '\n'), 63000);
}

TEST_F(ProgramTest, TemplateParityIsTakenOffOnReadingAndPutBackOnWriting) {
  write_bytes(file("p.msh"), "\xD8" "1/\xD8/\n");
  NcSplitter s(p_);
  std::FILE* f = std::fopen(file("p.msh").c_str(), "rb");
  std::string line;
  p_.nc.parChk = 1;
  ASSERT_EQ(ReadTemplateLine(s, f, line), 1);
  EXPECT_EQ(line, "X1/\xD8/");  // inside the slashes the byte is left alone
  EXPECT_EQ(ReadTemplateLine(s, f, line), 0);
  std::fclose(f);
  std::string out;
  CopyTemplate(s, file("p.msh").c_str(), out);
  EXPECT_EQ(out, "\xD8\xB1/\xD8/\n");
}

}  // namespace
}  // namespace zor::toolpath::test
