/*
 * Exercises temporary names, private scratch folders, whole-file mapping and ini path lookup on
 * real files. Each test works in a directory of its own that already holds a Cfg subfolder and is
 * removed afterwards with whatever the test left in it. Windows-named calls and plat:: helpers are
 * checked against the same directory. Environment variables belong to the whole process, so a
 * changed TMPDIR is put back inside its test and ZORINI is cleared during tear-down.
 */
#include "platform/files.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep parallel runs and different tests out of each
    // other's directory.
    dir_ = fs::temp_directory_path() / ("zor_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "Cfg");
  }
  void TearDown() override {
    ::unsetenv("ZORINI");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FilesTest, TempNamesTakeThreeLettersAndNeverReuseAFile) {
  char a[MAX_PATH], b[MAX_PATH];
  UINT na = GetTempFileNameA(dir_.c_str(), "zorchk", 0, a);
  UINT nb = GetTempFileNameA(dir_.c_str(), "zorchk", 0, b);
  ASSERT_NE(na, 0u);
  ASSERT_NE(nb, 0u);
  EXPECT_STRNE(a, b);
  EXPECT_TRUE(fs::exists(a));  // created empty
  EXPECT_EQ(fs::file_size(a), 0u);
  // A work file in a folder every user lists is its owner's alone.
  EXPECT_EQ(fs::status(a).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  // rfind with start position 0 can match only at the front, so a result of 0 means "begins with".
  EXPECT_EQ(fs::path(a).filename().string().rfind("zor", 0), 0u);
  EXPECT_EQ(fs::path(a).extension(), ".tmp");
  EXPECT_EQ(fs::path(a).filename().string().find("chk"), std::string::npos);

  char named[MAX_PATH];
  EXPECT_EQ(GetTempFileNameA(dir_.c_str(), "ini", 0x1A2B, named), 0x1A2Bu);  // a given number only forms the name
  // The number goes into the name as upper-case hexadecimal without a prefix: 0x1A2B becomes 1A2B.
  EXPECT_EQ(fs::path(named).filename(), "ini1A2B.tmp");
  EXPECT_FALSE(fs::exists(named));

  // A folder that does not exist is reported by a return of 0.
  EXPECT_EQ(GetTempFileNameA((dir_ / "missing").c_str(), "zor", 0, named), 0u);
  fs::path made = plat::make_temp_file("##import", dir_);
  EXPECT_EQ(made.filename().string().rfind("##i", 0), 0u);
  char tmp[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof tmp, tmp), 0u);
  EXPECT_EQ(tmp[std::strlen(tmp) - 1], '/');
}

// A scratch folder lies in the temporary folder the run names, is new each
// time and only its owner may look inside; so do the work files.
TEST_F(FilesTest, TempFoldersAreNewAndPrivateInTheNamedTemporaryFolder) {
  const char* before = std::getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer getenv gave; after that, before
  // serves only to tell unset from set.
  const std::string kept = before ? before : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  const fs::path a = plat::make_temp_folder("zorchk"), b = plat::make_temp_folder("zorchk");
  const fs::path work = plat::make_temp_file("VOLUME");
  ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  const fs::path none = plat::make_temp_folder("zorchk");
  ::setenv("TMPDIR", "", 1);
  const fs::path fallback = plat::temp_folder();
  // TMPDIR is restored before the first assertion, since a failing ASSERT leaves the test at once
  // and would pass the changed value on.
  if (before) ::setenv("TMPDIR", kept.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(fallback, "/tmp");
  EXPECT_EQ(work.parent_path(), dir_);
  EXPECT_EQ(work.filename().string().rfind("VOL", 0), 0u);
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.parent_path(), dir_);
  EXPECT_EQ(a.filename().string().rfind("zorchk", 0), 0u);
  EXPECT_TRUE(fs::is_directory(a));
  EXPECT_EQ(fs::status(a).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_TRUE(none.empty());
}

TEST_F(FilesTest, FileMappingReadsTheWholeFile) {
  const std::string text = "REMARK/ Фреза D10\nGOTO/1,2,3\n";
  std::ofstream(dir_ / "a.apt", std::ios::binary) << text;
  plat::MappedFile m(dir_ / "a.apt");
  ASSERT_TRUE(m.is_open()) << m.error();
  // The text holds Cyrillic letters, so the sizes compared here are bytes, not characters.
  EXPECT_EQ(m.view(), text);

  HANDLE f = CreateFileA((dir_ / "A.APT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);  // the name's case does not matter, as on a Windows file system
  EXPECT_EQ(GetFileSize(f, nullptr), text.size());
  // Zero for both size halves maps the file at its full length.
  HANDLE map = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(map, nullptr);
  const char* view = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, text.size()), text);
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The first call released the view, so the same address must now be refused.
  EXPECT_FALSE(UnmapViewOfFile(view));
  CloseHandle(map);
  CloseHandle(f);

  std::ofstream(dir_ / "empty.txt");
  // mmap rejects a length of zero, so an empty file is a case of its own: open, with size 0.
  plat::MappedFile e(dir_ / "empty.txt");
  EXPECT_TRUE(e.is_open());
  EXPECT_EQ(e.size(), 0u);
  plat::MappedFile missing(dir_ / "none.txt");
  EXPECT_FALSE(missing.is_open());
  EXPECT_NE(missing.error().find("none.txt"), std::string::npos);
  EXPECT_EQ(CreateFileA((dir_ / "none.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, ZoriniNamesTheIniFolder) {
  EXPECT_EQ(plat::zorini_file("zorva.ini", dir_), dir_ / "zorva.ini");  // unset: the fallback
  ::setenv("ZORINI", (dir_.string() + "\\cfg\\").c_str(), 1);            // a folder, Windows-style
  // Both the backslashes and the lower-case cfg have to be resolved to reach the real Cfg folder.
  EXPECT_EQ(plat::zorini_file("zorva.ini", "/nowhere"), dir_ / "Cfg" / "zorva.ini");
  ::setenv("ZORINI", (dir_ / "Cfg" / "old.ini").c_str(), 1);             // a file: its name is replaced
  EXPECT_EQ(plat::zorini_file("zorva.ini", "/nowhere"), dir_ / "Cfg" / "zorva.ini");
}

}  // namespace
