/*
 * Checks how the script folder is scanned and how groups.ini is read into a ScriptCatalog and
 * written back, on real files in a temporary folder. ScanPostFolder fills paths and comments
 * first; ReadGroupsIni then turns script names into indices of that list, so it needs the scan
 * done before it. The catalog is compared in memory and, after WriteGroupsIni, as file bytes or by
 * a second reading.
 */
#include "script_catalog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace postzor;

struct Folder : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("postzor_catalog_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "post");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The final separator is needed, since file names are appended to this text directly.
  std::string folder() const { return (dir / "post").string() + "/"; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / "post" / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / "post" / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST(ScriptFolder, IsTheProgramFoldersSibling) {
  EXPECT_EQ(PostFolderPath("/opt/zorva/bin/postzor"), "/opt/zorva/post/");
  EXPECT_EQ(PostFolderPath("C:\\X\\bin\\postzor.exe"), "C:\\X\\post/");
}

TEST_F(Folder, ScriptsAreListedWithTheirCommentLine) {
  // The first line that is not blank must begin with REM or rem, not Rem; when nothing follows the
  // word, the next line is the comment. The extension may be in capitals.
  const struct {
    const char* name;
    const char* text;
    const char* comment;  // null: not listed
  } cases[] = {
      {"a.pss", "REM Three axes\nSUB X()\n", "Three axes"},
      {"b.pss", "   \r\n\trem lower case\r\n", "lower case"},
      {"c.PSS", "REM\nsecond line\n", "second line"},
      {"d.pss", "Rem mixed case\n", nullptr},
      {"e.pss", "", nullptr},
      {"f.pss", "' a comment\nREM late\n", nullptr},
      {"g.txt", "REM not a script\n", nullptr},
  };
  for (const auto& c : cases) write(c.name, c.text);
  ScriptCatalog catalog;
  ScanPostFolder(&catalog, folder());
  std::vector<std::string> listed, comments;
  for (const auto& c : cases)
    if (c.comment) {
      listed.push_back(folder() + c.name);
      comments.push_back(c.comment);
    }
  EXPECT_EQ(catalog.paths, listed);
  EXPECT_EQ(catalog.comments, comments);
}

TEST_F(Folder, GroupsComeInKeyOrderAndGoBackAsWritten) {
  write("mill.pss", "REM Mill\n");
  write("lathe.pss", "REM Lathe\n");
  // Group numbers in [groups] are places among the names, not the values beside them: C=7 is in
  // place 2 and is written back as C=2. The x, the 9, which has no group, and gone.pss, which has
  // no script, are dropped.
  write("groups.ini", "[groupNames]\r\nB=0\r\nA=1\r\nC=7\r\n[groups]\r\nmill.pss=0, 2,x\r\ngone.pss=1\r\nlathe.pss=1,9\r\n");
  ScriptCatalog catalog;
  ScanPostFolder(&catalog, folder());
  ASSERT_EQ(catalog.paths.size(), 2u);  // lathe 0, mill 1
  ReadGroupsIni(&catalog, folder() + "groups.ini");
  EXPECT_EQ(catalog.group_names, (std::vector<std::string>{"B", "A", "C"}));
  // The outer index is the group, the inner values are scripts: B holds mill (1), A holds lathe
  // (0), C holds mill.
  EXPECT_EQ(catalog.groups, (std::vector<std::vector<int>>{{1}, {0}, {1}}));
  ASSERT_TRUE(WriteGroupsIni(catalog, folder() + "groups.ini"));
  EXPECT_EQ(read("groups.ini"), "[groupNames]\r\nB=0\r\nA=1\r\nC=2\r\n[groups]\r\nmill.pss=0,2\r\nlathe.pss=1\r\n");
}

// groups.ini files found by fuzzing: a group named twice is one group (the
// first), whether or not the letter case of the two differs (the file's keys
// are one key then), its members counted by the names' places in the file,
// and the catalog written reads back the same.
TEST_F(Folder, RepeatedGroupNamesAreOneGroup) {
  write("mill.pss", "REM Mill\n");
  write("lathe.pss", "REM Lathe\n");
  // Places count the repeats too. In the first case B, A, B take places 0, 1, 2, so lathe.pss=2
  // lands in the first B. In the second the line C[groupNames] has no = and takes no place; B, A,
  // B, A, C give C place 4, while it is group 2 in the catalog.
  const struct {
    const char* what;
    const char* ini;
    std::vector<std::string> names;
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {"a name twice", "[groupNames]\r\nB=0\r\nA=1\r\nB=2\r\n[groups]\r\nlathe.pss=2\r\nmill.pss=1\r\n",
       {"B", "A"}, {{0}, {1}}},
      {"the section twice",
       "[groupNames]\r\nB=0\r\nA=1\r\nC[groupNames]\r\nB=0\r\nA=1\r\nC=7\r\n[groups]\r\nlathe.pss=4\r\n",
       {"B", "A", "C"}, {{}, {}, {0}}},
      {"a name twice in other letter case",
       "; own sections\n[window]\nwidth=800\n[groupNames]\nMill=0\npunch=1\npunCh=2\n[groups]\nlathe.pss=2\nmill.pss=1\n",
       {"Mill", "punch"}, {{}, {0, 1}}},
  };
  for (const auto& c : cases) {
    write("groups.ini", c.ini);
    ScriptCatalog catalog;
    ScanPostFolder(&catalog, folder());
    ReadGroupsIni(&catalog, folder() + "groups.ini");
    EXPECT_EQ(catalog.group_names, c.names) << c.what;
    EXPECT_EQ(catalog.groups, c.groups) << c.what;
    ASSERT_TRUE(WriteGroupsIni(catalog, folder() + "groups.ini")) << c.what;
    ScriptCatalog again;
    ScanPostFolder(&again, folder());
    ReadGroupsIni(&again, folder() + "groups.ini");
    EXPECT_EQ(again.group_names, c.names) << c.what;
    EXPECT_EQ(again.groups, c.groups) << c.what;
  }
}

TEST_F(Folder, NoGroupsFileGivesNoGroups) {
  write("mill.pss", "REM Mill\n");
  ScriptCatalog catalog;
  ScanPostFolder(&catalog, folder());
  ReadGroupsIni(&catalog, folder() + "groups.ini");
  EXPECT_TRUE(catalog.group_names.empty());
  EXPECT_TRUE(catalog.groups.empty());
}

TEST(GroupNames, OnlyNamesTheFileKeeps) {
  const std::vector<std::string> names{"Фрезерные", "B"};
  for (const char* ok : {"Новая Группа", "C", "Все2"}) EXPECT_TRUE(CanCreateGroup(names, ok)) << ok;
  // Names are keys of an INI file: b would be the same key as B, a=b would be cut at the sign, and
  // a leading [ or ; would start a section or a comment.
  for (const char* bad : {"", "Все", "B", "Фрезерные", "b", "a=b", " lead", "trail ", "[x", ";x", "two\nlines"})
    EXPECT_FALSE(CanCreateGroup(names, bad)) << bad;
}

}  // namespace
