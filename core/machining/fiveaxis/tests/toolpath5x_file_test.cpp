/*
 * Takes a toolpath through its text form: the writer's exact output, the reader's result or error
 * for good and broken text, then the whole save with its dialogs. The save tests answer the
 * confirmation from a queue and the comment dialog through a replaced entry, so both answers must
 * be set before SaveToolpath5x is called. One shared body text is the expected result for the
 * writer and the saved files, and input for the reader.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "fiveaxis/toolpath5x_file.h"
#include "platform/ui_driver.h"
#include "shell/command_thread.h"

namespace zor::fiveaxis {
namespace {

// A file that cannot be opened reads as empty, which fails the comparison with the expected text.
std::string read_all(const std::filesystem::path& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

// A list of two points: an approach point above and the contact point.
struct TwoPoints {
  Path5xPoint* head = nullptr;
  TwoPoints() {
    Path5xPoint p{};
    p.x = 1, p.y = 2, p.z = 13, p.k = 1, p.code = 6, p.kind = 1;
    Path5xPoint_Append(&head, &p);
    // p is reused, so x = 1, y = 2 and kind = 1 carry over; the list must hold its own copy of the
    // first point.
    p.z = 3, p.i = 0.6, p.k = 0.8, p.code = 0;
    Path5xPoint_Append(&head, &p);
  }
  ~TwoPoints() { Path5xPoint_FreeList(&head); }
};

// After the start line x y z n scale, each point takes three lines: kind, then x y z code, then i
// j k.
const char* const kBody =
    "10.000000 5.000000 0.000000 2 100.000000\n"
    "1\n1.000000 2.000000 13.000000 6\n0.000000 0.000000 1.000000\n"
    "1\n1.000000 2.000000 3.000000 0\n0.600000 0.000000 0.800000\n";

TEST(Toolpath5xFile, WrittenTextIsExact) {
  TwoPoints list;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  ASSERT_TRUE(write_toolpath5x(f, "ball", Toolpath5xStart{10, 5, 0, 2}, list.head));
  // The stream's text and size are final only once it is closed; the buffer is then the caller's
  // to free.
  std::fclose(f);
  EXPECT_EQ(std::string(text, size), std::string("Cball\n") + kBody);
  std::free(text);
}

TEST(Toolpath5xFile, ReaderTakesWhatTheWriterWrites) {
  struct Case {
    std::string text;
    size_t points;
    std::string error;
  };
  std::string crlf = std::string("Cball\n") + kBody;
  // Each insert pushes the newline one place on, so a step of 2 lands past it and it is not found
  // again.
  for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  const Case cases[] = {
      {std::string("Cball\n") + kBody, 2, ""},
      {crlf, 2, ""},
      {std::string("Cball\r\r\n") + kBody, 2, ""},
      {"C\n0 0 0 0 100\n", 0, ""},
      {"", 0, "line 1: no comment line"},
      {"X\n", 0, "line 1: the comment line does not start with C"},
      {"C\n0 0 0 100\n", 0, "line 2: the start line is not x y z n scale"},
      {"C\n0 0 0 0 nan\n", 0, "line 2: the start line is not x y z n scale"},
      {"C\n0 0 0 0 1e10\n", 0, "line 2: the start line is not x y z n scale"},
      {"C\n0 0 0 0 100 7\n", 0, "line 2: the start line is not x y z n scale"},
      {"C\n0 0 0 0 100\n1\n1 2 3\n0 0 1\n", 0, "line 4: the point line is not x y z code"},
      {"C\n0 0 0 0 100\n1\n1 2 3 0\n", 0, "line 5: the axis line is not i j k"},
      {"C\n0 0 0 0 100\nx\n", 0, "line 3: the record kind is not a number"},
      {"C\n0 0 0 0 100\n" + std::string(600, '1') + "\n", 0, "line 3: too long"},
  };
  for (const Case& c : cases) {
    // fmemopen may refuse a zero size, so empty text is read from an empty temporary file.
    std::FILE* f = c.text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
    ASSERT_NE(f, nullptr);
    Toolpath5x path;
    EXPECT_EQ(read_toolpath5x(f, path), c.error) << c.text;
    std::fclose(f);
    if (!c.error.empty()) continue;
    EXPECT_EQ(path.points.size(), c.points) << c.text;
    if (c.points == 2) {
      EXPECT_EQ(path.comment, "ball");
      EXPECT_EQ(path.start.number, 2);
      EXPECT_EQ(path.scale, 100.0);
      EXPECT_EQ(path.points[1].code, 0);
      EXPECT_DOUBLE_EQ(path.points[1].i, 0.6);
    }
  }
}

// The comment the person types, and whether the comment dialog is accepted.
struct CommentAnswer {
  std::string text;
  int result = 1;
};
CommentAnswer g_answer;

// Replaces the parameter dialog: the first variable argument is the comment buffer, filled with up
// to 255 characters whatever the result.
int answer_comment(int, int, ...) {
  va_list args;
  va_start(args, 0);
  char* buffer = va_arg(args, char*);
  va_end(args);
  std::snprintf(buffer, 256, "%s", g_answer.text.c_str());
  return g_answer.result;
}

class SaveToolpath5xTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shell::init_command_locks();
    shell::create_input_events();
  }
  void SetUp() override {
    plat::ui::reset();
    folder_ = std::filesystem::temp_directory_path() / ("tp5x_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Saved files take their folder and stem from this path: body.mdl gives body.1, then body.2.
    ZorSetPath((folder_ / "body.mdl").c_str());
    previous_ = shell::find_entry("zor_edit_params");
    ZorRegisterEntry("zor_edit_params", reinterpret_cast<void*>(answer_comment));
  }
  void TearDown() override {
    ZorRegisterEntry("zor_edit_params", previous_);
    std::filesystem::remove_all(folder_);
  }
  static void confirm(int status) {
    plat::ui::InputAnswer a;
    a.status = status;
    plat::ui::push_input(a);
  }
  std::filesystem::path folder_;
  void* previous_ = nullptr;
};

TEST_F(SaveToolpath5xTest, AcceptedToolpathKeepsItsComment) {
  struct Case {
    CommentAnswer answer;
    std::string first_line;
  };
  // The comment keeps 39 characters, 40 with the leading C, and ends at a line break; declining
  // the dialog still saves, with an empty comment.
  const Case cases[] = {
      {{"ball end", 1}, "Cball end"},
      {{std::string(50, 'a'), 1}, "C" + std::string(39, 'a')},
      {{"typed then declined", 0}, "C"},
      {{"line\r\nbreak", 1}, "Cline"},
  };
  // Files from earlier cases stay in the folder, so each save takes the next number.
  int number = 1;
  for (const Case& c : cases) {
    TwoPoints list;
    g_answer = c.answer;
    confirm(1);
    EXPECT_EQ(SaveToolpath5x(&list.head, 10, 5, 0, 2), 1);
    EXPECT_NE(list.head, nullptr);  // the list stays with the caller
    const auto path = folder_ / ("body." + std::to_string(number++));
    EXPECT_EQ(read_all(path), c.first_line + "\n" + kBody) << c.first_line;
  }
}

TEST_F(SaveToolpath5xTest, RefusedToolpathLeavesNoFile) {
  for (int status : {0, -1}) {
    TwoPoints list;
    confirm(status);
    EXPECT_EQ(SaveToolpath5x(&list.head, 10, 5, 0, 2), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "body.1"));
  }
}

TEST_F(SaveToolpath5xTest, UnwritableFolderIsReportedAndLeavesNothing) {
  ZorSetPath((folder_ / "missing" / "body.mdl").c_str());
  TwoPoints list;
  EXPECT_EQ(SaveToolpath5x(&list.head, 0, 0, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
  EXPECT_TRUE(plat::ui::was_shown(get_message(20124)));
}

}  // namespace
}  // namespace zor::fiveaxis
