/*
 * Checks the file helpers and the program runner on real files in the test's own folder. The first
 * fixture covers paths, temporary names, searches, copies and text conversion. The second starts
 * the utils_argv_dump helper, which writes its arguments and inherited descriptors to a file, and
 * compares that file with what was passed. The open search and the program path outlast a single
 * call, so TearDown resets both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "test_support.h"
#include "utils/codepage_text.h"
#include "utils/file_utils.h"
#include "utils/program_path.h"
#include "utils/program_runner.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class FileUtilsTest : public utils_test::UtilsTest {
 protected:
  void TearDown() override {
    FindFileClose();
    utils::set_exe_path("");
    UtilsTest::TearDown();
  }
};

// The extension starts at the last dot, so "part.v2.mdl" splits into "part.v2" and ".mdl". Parts
// that are not wanted may be null. Joining adds a missing colon, separator or dot but does not
// double one that is there. In ReplacePathParts a null part keeps the old one.
TEST_F(FileUtilsTest, PathsSplitAndJoinAsTheRunTimeDoes) {
  std::string d, f, n, e;
  SplitPath("C:\\zor\\models\\part.v2.mdl", &d, &f, &n, &e);
  EXPECT_EQ(d, "C:");
  EXPECT_EQ(f, "\\zor\\models\\");
  EXPECT_EQ(n, "part.v2");
  EXPECT_EQ(e, ".mdl");
  SplitPath("/home/u/file", &d, &f, &n, &e);
  EXPECT_EQ(d, "");
  EXPECT_EQ(f, "/home/u/");
  EXPECT_EQ(n, "file");
  EXPECT_EQ(e, "");
  SplitPath("name.ext", nullptr, &f, &n, nullptr);
  EXPECT_EQ(f, "");
  EXPECT_EQ(n, "name");
  EXPECT_EQ(MakePath("c", "\\zor", "zorva", "ini"), "c:\\zor\\zorva.ini");
  EXPECT_EQ(MakePath(nullptr, "/opt/zor/", "a", ".b"), "/opt/zor/a.b");
  EXPECT_EQ(ReplacePathParts("/m/part.mdl", nullptr, ".001"), "/m/part.001");
  EXPECT_EQ(ReplacePathParts("C:\\m\\part.mdl", "mode", ".stg"), "C:\\m\\mode.stg");
}

TEST_F(FileUtilsTest, TemporaryNamesAreNewFilesWithTheirPrefix) {
  // Sends the temporary files into the test's folder, where the parent path can be checked.
  setenv("TMPDIR", dir().c_str(), 1);
  std::string a, b;
  ASSERT_EQ(MakeTempFileName(a, "zorchk"), 1);
  ASSERT_EQ(MakeTempFileName(b, "zorchk"), 1);
  unsetenv("TMPDIR");
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), dir());
  // Only the first three letters of the prefix are used: "zorchk" gives "zor", and "settings"
  // below gives "set".
  EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "zor");
  EXPECT_TRUE(fs::exists(a));
  // The name is claimed by creating an empty file, so a second call cannot return it again.
  EXPECT_EQ(fs::file_size(a), 0u);
  std::string beside = path("settings.ini");
  // The argument goes both ways: the path of a file in, the temporary name in the same folder out.
  ASSERT_EQ(MakeTempNameBeside(beside), 1);
  EXPECT_EQ(fs::path(beside).parent_path(), dir());
  EXPECT_EQ(fs::path(beside).filename().string().substr(0, 3), "set");
  EXPECT_EQ(TempWriteTest(), 1);
}

TEST_F(FileUtilsTest, SearchExistenceCopyAndDelete) {
  write_file(path("b.TXT"), "b");
  write_file(path("a.txt"), "a");
  write_file(path("noext"), "n");
  EXPECT_EQ(FileExists(path("*.txt").c_str()), 1);
  EXPECT_EQ(FileExists(path("A.TXT").c_str()), 1);  // letter case ignored
  EXPECT_EQ(FileExists(path("*.dat").c_str()), 0);
  char name[8] = "";
  std::vector<std::string> found;
  std::string pattern = path("*.txt");
  while (FindFileNext(pattern.c_str(), name, sizeof name)) found.emplace_back(name);
  // The order matters here: names come sorted, although b.TXT was written first.
  EXPECT_THAT(found, ElementsAre("a.txt", "b.TXT"));
  FindFileClose();
  // A new search starts from an empty name, after the previous one was closed.
  name[0] = 0;
  found.clear();
  pattern = path("*.*");
  while (FindFileNext(pattern.c_str(), name, sizeof name)) found.emplace_back(name);
  // "*.*" also matches a name without a dot.
  EXPECT_THAT(found, ElementsAre("a.txt", "b.TXT", "noext"));
  char tiny[4] = "";
  ASSERT_EQ(FindFileNext(path("noe*").c_str(), tiny, sizeof tiny), 1);
  EXPECT_STREQ(tiny, "noe");  // cut to the buffer

  // Longer than the source, so leftover bytes would show if the copy did not shorten the file.
  write_file(path("dest"), "old longer content");
  EXPECT_EQ(CopyFileOver(path("dest").c_str(), path("a.txt").c_str()), 1);
  EXPECT_EQ(read_file(path("dest")), "a");
  EXPECT_EQ(CopyFileOver(path("dest").c_str(), path("missing").c_str()), 0);
  // A missing source must be noticed before the destination is emptied.
  EXPECT_EQ(read_file(path("dest")), "a");
  EXPECT_EQ(DeleteFileByName(path("dest").c_str()), 1);
  EXPECT_EQ(DeleteFileByName(path("dest").c_str()), 0);
}

// Mixed line ends and bytes above 0x7F must pass through unchanged in both directions.
TEST_F(FileUtilsTest, WindowTextLoadsAndSavesWholeFilesAsBytes) {
  const std::string text = "line 1\r\nline 2\n\xCF\xF0\xE8";
  write_file(path("in.txt"), text);
  int window = 0;
  EXPECT_EQ(LoadTextFileToWindow(&window, path("in.txt").c_str()), 1);
  EXPECT_EQ(utils_test::fake_ui().windows[&window], text);
  EXPECT_EQ(LoadTextFileToWindow(&window, path("none.txt").c_str()), 0);
  EXPECT_EQ(SaveWindowTextToFile(&window, path("out.txt").c_str()), 1);
  EXPECT_EQ(read_file(path("out.txt")), text);
  EXPECT_EQ(SaveWindowTextToFile(&window, path("no/folder/out.txt").c_str()), 0);
}

// Each character is one byte in both code pages, so the text keeps its length and fits its buffer.
// A null text counts as success.
TEST_F(FileUtilsTest, OemAndAnsiTextsConvertInPlace) {
  char text[] = "\x8F\xE0\xA8\xA2\xA5\xE2 1";  // "Привет 1" in OEM 866
  EXPECT_EQ(OemToAnsiInPlace(text), 1);
  EXPECT_STREQ(text, "\xCF\xF0\xE8\xE2\xE5\xF2 1");
  EXPECT_EQ(AnsiToOemInPlace(text), 1);
  EXPECT_STREQ(text, "\x8F\xE0\xA8\xA2\xA5\xE2 1");
  EXPECT_EQ(OemToAnsiInPlace(nullptr), 1);
}

class ProgramRunnerTest : public FileUtilsTest {
 protected:
  // The helper must lie beside the test program; going through the running executable makes this
  // independent of the working directory.
  static std::string dump_program() { return (fs::read_symlink("/proc/self/exe").parent_path() / "utils_argv_dump").string(); }
};

TEST_F(ProgramRunnerTest, ArgumentsArriveExactlyWithoutAShell) {
  const std::string out = path("args.txt");
  // A shell would split this text, expand it and run the touch command, leaving the file "pwned"
  // behind.
  const std::string tricky = "a b;touch " + path("pwned") + " $(id) 'q' \"dq\" *";
  // A descriptor the caller has open is not passed on.
  int fd = open(path("held").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(RunProgram(1, dump_program().c_str(), out, "7", tricky, ""), 1);
  close(fd);
  EXPECT_EQ(utils::last_exit_status(), 7);
  // The helper lists arguments from the second on, so the output path is absent and the status 7
  // comes first. The empty argument arrives as a line of its own, and an inherited descriptor
  // would add an "fd:" line.
  EXPECT_EQ(read_file(out), "arg:7\narg:" + tricky + "\narg:\n");
  EXPECT_FALSE(fs::exists(path("pwned")));
}

TEST_F(ProgramRunnerTest, NameAloneIsTakenFromTheProgramFolder) {
  fs::copy_file(dump_program(), dir() / "helper");
  // Only the folder of this path is used; no zor.exe is created there.
  utils::set_exe_path((dir() / "zor.exe").c_str());
  const std::string out = path("ran.txt");
  EXPECT_EQ(RunProgram(1, "helper.exe", out, "0"), 1);  // found without ".exe"
  EXPECT_EQ(read_file(out), "arg:0\n");
  EXPECT_EQ(RunProgram(1, "nothing.exe", out, "0"), 0);
  EXPECT_EQ(RunProgram(1, path("notexecutable").c_str(), std::vector<std::string>{}), 0);
}

TEST_F(ProgramRunnerTest, WithoutWaitingTheProgramRunsOnItsOwn) {
  const std::string out = path("later.txt");
  ASSERT_EQ(RunProgram(0, dump_program().c_str(), out, "0"), 1);
  // Waits at most 200 times 10 ms, about two seconds. The helper's short output is buffered until
  // it closes the file, so text that can be seen is already complete.
  for (int i = 0; i < 200 && read_file(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_file(out), "arg:0\n");
}

}  // namespace
