#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "utils/ini_file.h"
#include "utils/program_path.h"

namespace {

class IniFileTest : public utils_test::UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    setenv("ZORINI", (dir().string() + "/").c_str(), 1);
    LocateIniFile();
    ini_ = path("zorva.ini");
  }
  void TearDown() override {
    IniClose();
    unsetenv("ZORINI");
    UtilsTest::TearDown();
  }
  // Rewrites section name with the given lines.
  void rewrite(const char* name, const std::vector<std::string>& lines) {
    ASSERT_EQ(IniBeginSection(name), 1);
    for (const auto& l : lines) ASSERT_EQ(IniWriteLine(l.c_str()), 1);
    ASSERT_EQ(IniEndSection(), 1);
  }
  std::vector<std::string> section(const char* name) {
    std::vector<std::string> lines;
    if (!IniFindSection(name)) return lines;
    while (const char* l = IniNextLine()) lines.emplace_back(l);
    IniClose();
    return lines;
  }
  std::string ini_;
};

TEST_F(IniFileTest, LocatedByZoriniFolderOrFileOrProgramPath) {
  EXPECT_EQ(std::string(IniFilePath()), ini_);
  setenv("ZORINI", "C:\\Zorva\\cfg\\", 1);
  LocateIniFile();
  EXPECT_STREQ(IniFilePath(), "/Zorva/cfg/zorva.ini");  // a Windows folder, resolved here
  setenv("ZORINI", "/etc/zorva/other.cfg", 1);
  LocateIniFile();
  EXPECT_STREQ(IniFilePath(), "/etc/zorva/zorva.ini");
  unsetenv("ZORINI");
  utils::set_exe_path("\"/opt/zor va/zor.exe\" -x");
  LocateIniFile();
  EXPECT_STREQ(IniFilePath(), "/opt/zor va/zorva.ini");
  EXPECT_EQ(utils::param_file_path(), "/opt/zor va/zorparam.ini");
  // ZORPARAM moves the parameter file, named as a folder or by a file in it.
  setenv("ZORPARAM", "/tmp/run 1/", 1);
  EXPECT_EQ(utils::param_file_path(), "/tmp/run 1/zorparam.ini");
  setenv("ZORPARAM", "/tmp/run 2/old.ini", 1);
  EXPECT_EQ(utils::param_file_path(), "/tmp/run 2/zorparam.ini");
  unsetenv("ZORPARAM");
  utils::set_exe_path("/opt/zor/zor.exe model.mdl");
  EXPECT_EQ(utils::exe_path(), "/opt/zor/zor.exe");
  utils::set_exe_path("");  // back to the running program
}

TEST_F(IniFileTest, SectionsAreReadUpToTheNextHeader) {
  write_file(ini_, "; top comment\n#APT  settings of APT\nfeed 100\r\nspeed 2\n#POST\npost x\n");
  EXPECT_EQ(section("APT"), (std::vector<std::string>{"feed 100\r\n", "speed 2\n"}));
  EXPECT_EQ(section("POST"), (std::vector<std::string>{"post x\n"}));
  EXPECT_TRUE(section("apt").empty());  // names are compared exactly
  EXPECT_EQ(IniFindSection("NONE"), 0);
  std::string long_line(300, 'x');
  write_file(ini_, "#L\n" + long_line + "\n");
  auto pieces = section("L");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 127u);
}

TEST_F(IniFileTest, RewriteReplacesAPresentSectionAndKeepsTheRest) {
  write_file(ini_,
             "; comment before\n#A first section\na1\n; comment in A\n#B   keeps this?\nb1\nb2\n"
             "; comment in C\n#C trailing words\nc1\n");
  rewrite("B", {"new1", "new2"});
  EXPECT_EQ(read_file(ini_),
            "; comment before\n#A\na1\n; comment in A\n#B\nnew1\nnew2\n\n"
            "#C trailing words\nc1\n");
}

TEST_F(IniFileTest, RewriteAppendsAnAbsentSectionAndMakesAMissingFile) {
  write_file(ini_, "; only a comment\n#A x\na1");
  rewrite("NEW", {"v 1"});
  EXPECT_EQ(read_file(ini_), "; only a comment\n#A\na1\n#NEW\nv 1\n\n");
  std::remove(ini_.c_str());
  rewrite("S", {});
  EXPECT_EQ(read_file(ini_), "#S\n\n");
}

// Files found by fuzzing: a section reads the same lines before and after
// another section is rewritten. The rest of a header line longer than a
// piece is no line of its section, a later piece of a long line that begins
// with '#' ends no section, and a zero byte inside a line hides nothing of
// where the line ends.
TEST_F(IniFileTest, RewritingAnotherSectionKeepsTheLinesRead) {
  using namespace std::string_literals;
  const std::string x127(127, 'x');
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> a;
  } cases[] = {
      {"a header longer than a piece", "#A\0\0"s + std::string(140, 's') + "\r\na1\n", {"a1\n"}},
      {"'#' at the start of a later piece", "#A\n" + x127 + "#B\na1\n#B\n", {x127, "#B\n", "a1\n"}},
      {"a zero byte before a line end", "#A\na\0b\n#B\nb1\n"s, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(ini_, c.text);
    EXPECT_EQ(section("A"), c.a);
    const std::vector<std::string> b = section("B");
    rewrite("NEW", {"n"});
    EXPECT_EQ(section("A"), c.a);
    EXPECT_EQ(section("B"), b);
    EXPECT_EQ(section("NEW"), (std::vector<std::string>{"n\n", "\n"}));
  }
}

TEST_F(IniFileTest, FailedRewriteLeavesTheFileAndNoTemporaryBehind) {
  write_file(ini_, "#A\na1\n");
  EXPECT_EQ(IniEndSection(), 0);  // no rewrite begun
  EXPECT_EQ(IniWriteLine("x"), 0);
  ASSERT_EQ(IniBeginSection("A"), 1);
  IniWriteLine("changed");
  // A new rewrite before the end drops the unfinished one.
  ASSERT_EQ(IniBeginSection("A"), 1);
  ASSERT_EQ(IniEndSection(), 1);
  EXPECT_EQ(read_file(ini_), "#A\n\n");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
