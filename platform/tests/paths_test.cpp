/*
 * Checks how Windows-style paths become POSIX ones, against a real folder tree with mixed-case
 * names.
 */
#include "platform/paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("zor_paths_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "Post" / "lib");
    std::ofstream(root_ / "Post" / "Groups.ini") << "[x]\n";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

// The base is bin, so the two dots lead back to the root, where post finds Post; the result holds
// no dots.
TEST_F(PathsTest, WindowsStyleRelativePathResolvesCaseInsensitively) {
  EXPECT_EQ(plat::resolve_path("..\\post\\groups.ini", root_ / "bin"), root_ / "Post" / "Groups.ini");
  EXPECT_EQ(plat::resolve_path("POST\\LIB", root_), root_ / "Post" / "lib");
}

// Only post exists and takes its real case; new and a.txt stay as written.
TEST_F(PathsTest, MissingComponentsAreKeptForFilesAboutToBeCreated) {
  EXPECT_EQ(plat::resolve_path("post\\new\\a.txt", root_), root_ / "Post" / "new" / "a.txt");
}

// The drive letter is dropped, not mapped to a folder.
TEST(Paths, SeparatorsAndDrivePrefix) {
  EXPECT_EQ(plat::to_posix_separators("c:\\zortr.txt"), "/zortr.txt");
  EXPECT_EQ(plat::to_posix_separators("a\\b/c"), "a/b/c");
}

}  // namespace
