/*
 * Exercises the store of toolpaths that lie beside a model as files with a numeric extension:
 * listing them, finding a free number, reading and rewriting their comments, and choosing them in
 * list dialogs. Each test starts in the fixture's fresh folder with body.mdl as the model, so the
 * files it puts there are the only toolpaths found. Dialog answers are queued before the call that
 * takes them, and expected failures are checked through the numbers in the titles of the errors
 * shown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "toolpath/toolpath_store.h"
#include "toolpath_fixture.h"
#include "platform/fault_injection.h"

namespace zor::toolpath::test {
namespace {

// A binary toolpath: words 1, kind, value, 1, comment length, 80 comment bytes, data.
std::string binary_toolpath(const std::string& comment) {
  // Five 4-byte words fill bytes 0 to 19, so the comment length sits at 16 and the comment field
  // at 20 to 99. Setting one byte per word is enough because the words are little-endian and the
  // values here are small.
  std::string bytes(100, '\0');
  bytes[0] = 1;
  bytes[16] = static_cast<char>(comment.size());
  std::string field = comment;
  field.resize(80, ' ');
  bytes.replace(20, 80, field);
  // The explicit length 8 keeps the zero bytes, which would otherwise end the literal after its
  // first character.
  return bytes + std::string("\x07\x00\x00\x00tail", 8);
}

using ToolpathStore = ToolpathFolder;

TEST_F(ToolpathStore, ListsOnlyPlainNumbersAndGivesTheNextFreeOne) {
  put(file("body.1"), "Cfirst\n10 2 30 1 50\n");
  put(file("body.3"), "Cthird\n10 2 30 1 50\n");
  put(file("body.007"), "Cseven\n");
  put(file("body.abc"), "Cabc\n");
  put(file("other.2"), "Cother\n");
  char path[260];
  // Numbers 1 and 3 are taken, so the lowest gap, 2, is given rather than 4; body.007 and other.2
  // take no number.
  EXPECT_EQ(zor_init_path_name(path), 2);
  EXPECT_EQ(std::string(path), file("body.2"));
  int count = -5;
  char** list = ListToolpaths(&count);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(list[0]), std::string(" ") + "  1  " + " * " + "   first");
  EXPECT_NE(std::string(list[1]).find("  3"), std::string::npos);
  EXPECT_NE(std::string(list[1]).find("third"), std::string::npos);
  // The array holds two strings per toolpath: first the count list rows, then the count
  // descriptions. With two toolpaths the description of the first is therefore at index 2, and the
  // array is freed with 2 * count.
  EXPECT_EQ(std::string(list[2]), "Траектория 1: инструмент 1, D=10 R=2 L=30, угол 0");
  zor_free_toolpath_n(2 * count, list);
}

TEST_F(ToolpathStore, NoToolpathGives602AndAllTakenGives603) {
  int count = 7;
  EXPECT_EQ(ListToolpaths(&count), nullptr);
  // An empty listing returns null without touching the count, so a caller must test the pointer
  // first.
  EXPECT_EQ(count, 7);
  for (int n = 1; n <= 999; ++n) put(file("body." + std::to_string(n)), "");
  char path[260];
  EXPECT_EQ(zor_init_path_name(path), -1);
  // On failure the path still holds the last number tried, so only the return value tells that no
  // number is free.
  EXPECT_EQ(std::string(path), file("body.999"));
  EXPECT_EQ(error_numbers(), (std::vector<int>{602, 603}));
}

TEST_F(ToolpathStore, EmptyAndUnreadableFilesAreListed) {
  put(file("body.1"), "");
  put(file("body.2"), "C" + std::string(60, 'x') + "\n1 0 1 1\n");
  int count = 0;
  char** list = ListToolpaths(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(list[0]), "   1   *    ");
  // The list shows 38 characters of a comment.
  EXPECT_EQ(std::string(list[1]), "   2   *    " + std::string(38, 'x'));
  zor_free_toolpath_n(2 * count, list);
}

TEST_F(ToolpathStore, FiftyCharacterCommentKeeps39InTextAnd50InBinary) {
  const std::string comment = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  ASSERT_EQ(comment.size(), 50u);
  // The mixed line ends show that everything after the comment line is carried over byte for byte.
  const std::string rest = "10 2 30 1 50\r\n0\n1 2 3 4\n";
  put(file("body.1"), "Cold comment\n" + rest);
  put(file("body.2"), binary_toolpath("old"));
  EXPECT_EQ(IsTextToolpath(file("body.1").c_str()), 1);
  EXPECT_EQ(IsTextToolpath(file("body.2").c_str()), 0);
  EXPECT_EQ(WriteToolpathComment(file("body.1").c_str(), comment.c_str()), 1);
  EXPECT_EQ(WriteToolpathComment(file("body.2").c_str(), comment.c_str()), 1);
  char buffer[256];
  EXPECT_EQ(ReadToolpathComment(file("body.1").c_str(), buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), comment.substr(0, 39));
  EXPECT_EQ(get(file("body.1")), "C" + comment.substr(0, 39) + "\n" + rest);
  EXPECT_EQ(ReadToolpathComment(file("body.2").c_str(), buffer, sizeof buffer), 1);
  // The full 50 characters come back although the length word still says 3, so reading must not
  // depend on that word.
  EXPECT_EQ(std::string(buffer), comment);
  // Only the comment bytes changed; the stored length stays.
  std::string expected = binary_toolpath(comment);
  expected[16] = 3;
  EXPECT_EQ(get(file("body.2")), expected);
  EXPECT_FALSE(std::filesystem::exists(file("body.#t#")));
  // A small buffer takes size - 1 characters.
  EXPECT_EQ(ReadToolpathComment(file("body.2").c_str(), buffer, 5), 1);
  EXPECT_EQ(std::string(buffer), "0123");
}

TEST_F(ToolpathStore, CommentsAreOemOnDisk) {
  put(file("body.1"), "C\n");
  // Characters are converted both ways: the first byte, 0xd4 in memory, is 0x94 on disk and 0xd4
  // again after reading.
  const char* ansi = "\xd4\xf0\xe5\xe7\xe0";  // a Russian word in Windows-1251
  EXPECT_EQ(WriteToolpathComment(file("body.1").c_str(), ansi), 1);
  std::string bytes = get(file("body.1"));
  EXPECT_EQ(bytes.substr(1, 5), "\x94\xe0\xa5\xa7\xa0");  // OEM 866
  char buffer[64];
  ReadToolpathComment(file("body.1").c_str(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), ansi);
}

TEST_F(ToolpathStore, FailedCommentRewriteLeavesTheToolpathAlone) {
  EXPECT_EQ(WriteToolpathComment(file("body.5").c_str(), "x"), 0);
  EXPECT_EQ(error_numbers(), std::vector<int>{120});
  // The temporary file cannot be made, or cannot take the toolpath's name.
  put(file("body.1"), "Cold\n1 2 3 4\n");
  for (auto step : {plat::fault::Point::file_open, plat::fault::Point::file_rename}) {
    plat::fault::Injection fault(step, 0);
    EXPECT_EQ(WriteToolpathComment(file("body.1").c_str(), "new"), 0);
    // Proves that the chosen step was reached and failed; without it an unchanged file could mean
    // that the fault never fired.
    EXPECT_EQ(fault.injected(), 1);
    EXPECT_EQ(get(file("body.1")), "Cold\n1 2 3 4\n");
  }
}

}  // namespace
}  // namespace zor::toolpath::test

namespace zor::toolpath::test {
namespace {

using FV = plat::ui::FieldValue;

// Button 1 accepts the dialog and 2 leaves it without a choice.
void answer_list(const char* name, std::vector<FV> fields, int button = 1) {
  plat::ui::push_dialog({name, std::move(fields), button});
}

TEST_F(ToolpathStore, ChoosingOneToolpath) {
  char path[260] = "untouched";
  EXPECT_EQ(zor_get_toolpath_number(path), -1);  // no toolpath
  EXPECT_EQ(std::string(path), "untouched");
  put(file("body.2"), "Ctwo\n");
  put(file("body.12"), "Ctwelve\n");
  // Rows count from 0 in order of number, not of text: row 0 is toolpath 2 and row 1 is toolpath
  // 12.
  answer_list("GETLIST", {{3200, FV::Kind::Select, "", 1}});
  EXPECT_EQ(zor_get_toolpath_number(path), 12);
  EXPECT_EQ(std::string(path), file("body.12"));
  answer_list("GETLIST", {}, 2);
  EXPECT_LT(zor_get_toolpath_number(path), 1);
  // Cancelling empties the path, whereas having no toolpath to choose from leaves it as it was.
  EXPECT_EQ(std::string(path), "");
}

TEST_F(ToolpathStore, ChoosingSeveralToolpaths) {
  for (int n : {1, 3, 4}) put(file("body." + std::to_string(n)), "C\n");
  // The last value of each field is the row, so rows 0 and 2 of the files 1, 3 and 4 give
  // toolpaths 1 and 4.
  answer_list("GETLISTN", {{3200, FV::Kind::CheckRow, "", 1, 0}, {3200, FV::Kind::CheckRow, "", 1, 2}});
  int count = 0;
  char** paths = zor_get_toolpath_n(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(paths[0]), file("body.1"));
  EXPECT_EQ(std::string(paths[1]), file("body.4"));
  zor_free_toolpath_n(count, paths);
  answer_list("GETLISTN", {});
  EXPECT_EQ(zor_get_toolpath_n(&count), nullptr);
  // Both accepting with nothing checked and cancelling return null; only the count, 0 or -1, tells
  // them apart.
  EXPECT_EQ(count, 0);
  answer_list("GETLISTN", {}, 2);
  EXPECT_EQ(zor_get_toolpath_n(&count), nullptr);
  EXPECT_EQ(count, -1);
}

}  // namespace
}  // namespace zor::toolpath::test
