/*
 * Runs the toolpath commands of the 2D view as a user would: drawing, confirming, editing,
 * deleting and showing several files. A test writes toolpath bytes into a scratch folder, queues
 * the answers and dialog results in the order the command will ask for them, calls the command,
 * and then looks at files, pixels or shown texts. An empty queue afterwards proves that no
 * expected question was left out. Display options, the binary drawer and the current folder are
 * shared by the whole process, so the fixture sets them anew around a test.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/machining/toolpath_group.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "platform/codepage.h"
#include "shell/command_handlers.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d;

// A detail's folder as the current folder, the model "part.mdl" in it
// (the toolpath store lists part.1 ... beside it).
class ToolpathTest : public SelectionTest {
 protected:
  // The base class comes first, as dir_ and path() are used right after it. The commands name
  // their work file "path.tmp" without a folder, so the scratch folder must be the current one.
  void SetUp() override {
    SelectionTest::SetUp();
    char cwd[4096];
    // An empty string notes that the old folder is unknown; TearDown then does not try to return
    // to it.
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    model_ = path("part.mdl");
    ZorSetPath(model_.c_str());
    // The confirmed toolpath is stored under this name, which is why the tests look for part.7.
    // The buffer is written in place, within 260 bytes.
    std::snprintf(CurrentToolpathFile(), 260, "%s", path("part.7").c_str());
    toolpath_display_options() = ToolpathDisplayOptions{};
    binary_toolpath_drawer() = BinaryToolpathDrawer{};
    DynamicDisplay() = 0;
  }
  // Takes out a drawer that a test has put in, so that it is not called in the next one, and
  // leaves the scratch folder before the base class cleans up.
  void TearDown() override {
    binary_toolpath_drawer() = BinaryToolpathDrawer{};
    if (!old_cwd_.empty()) {
      EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    SelectionTest::TearDown();
  }
  // A text toolpath: comment line, tool line, then records.
  static std::string text_toolpath(const std::string& records, const std::string& eol = "\r\n") {
    // Four numbers make the short tool line: diameter 6, corner radius 0, length 20, tool 3. Tests
    // that probe pixels count on the radius of 3 that follows from it.
    return "C" + std::string(39, ' ') + eol + "6 0 20 3" + eol + records;
  }
  // A code line and its data line, with z fixed at 0. In a punch toolpath f stands for the hits,
  // otherwise for the feed class.
  static std::string point(double x, double y, int f, int code = 0) {
    return std::to_string(code) + "\r\n" + std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(f) + "\r\n";
  }
  static bool is_file(const std::string& p) { return std::ifstream(p).good(); }

  std::string old_cwd_, model_;
};

TEST_F(ToolpathTest, AnswersToTheQuestionDecideWhatIsStored) {
  struct Case {
    const char* what;
    std::vector<int> answers;
    bool stored;
  };
  const Case cases[] = {
      {"Esc", {-1}, false},
      {"right button", {0}, false},
      {"another command started", {-2}, false},
      {"typed coordinates, then yes", {-4, 1}, true},
      {"take back, then yes", {-5, 1}, true},
      {"yes", {1}, true},
  };
  // A rapid to the start and one cut, so that there is something to draw before the question is
  // asked.
  const std::string work = text_toolpath(point(10, 10, 2) + point(60, 10, 1));
  for (const Case& k : cases) {
    // Written anew for every case, so that a file left alone can be told from one stored by the
    // case before.
    spit(path("part.7"), "old");
    spit("path.tmp", work);
    // -4 and -5 do not settle the question, so a second answer has to be waiting behind them. The
    // other answers end it at once.
    for (int a : k.answers) push_status(a);
    SaveToolpathWithComment("mill");
    // The work file goes in both outcomes: it is stored under the target name or thrown away.
    EXPECT_FALSE(is_file("path.tmp")) << k.what;
    const std::string target = slurp(path("part.7"));
    if (k.stored) {
      EXPECT_EQ(target.substr(0, 5), "Cmill") << k.what;
    }
    else EXPECT_EQ(target, "old") << k.what;
    // A question that ended too early would leave the second answer of {-4, 1} or {-5, 1} in the
    // queue.
    EXPECT_EQ(plat::ui::pending(), 0u) << k.what;
  }
}

TEST_F(ToolpathTest, CommentsKeep38CharactersInTextAnd39InBinaryForm) {
  const std::string comment = "123456789012345678901234567890123456789";  // 39
  spit("path.tmp", text_toolpath(point(10, 10, 2) + point(60, 10, 1)));
  push_status(1);
  SaveToolpathWithComment(comment.c_str());
  const std::string text = slurp(path("part.7"));
  // C, 38 characters, a blank and CR make the 41 bytes compared. The blank in column 39 stays, so
  // the line keeps its length.
  EXPECT_EQ(text.substr(0, 41), "C" + comment.substr(0, 38) + " \r") << "38 characters, the 39th and the line end kept";

  // The binary form's drawing stands in; the binary header takes 39.
  binary_toolpath_drawer().draw = [](const char* p, int, int*, int*, double, double) {
    std::ifstream in(p, std::ios::binary);
    // A binary toolpath begins with a byte of value 1; for other files this reports nothing drawn.
    return in.get() == 1 ? 1 : 0;
  };
  // The first save has used up path.tmp, so a new work file is made here under the same name, this
  // time in binary form.
  ASSERT_EQ(CreateBinaryToolpath("path.tmp", 3, 0), kBinaryOk);
  ASSERT_EQ(CloseBinaryToolpath(), 0);
  push_status(1);
  SaveToolpathWithComment(comment.c_str());
  ASSERT_EQ(OpenBinaryToolpath(path("part.7").c_str()), kBinaryOk);
  char buffer[80] = {};
  // One less than the zeroed buffer, so a terminating zero remains at its end.
  int length = 79;
  ReadBinaryComment(&length, buffer);
  CloseBinaryReader();
  EXPECT_EQ(std::string(buffer, 39), comment);
  EXPECT_EQ(buffer[39], ' ');
}

TEST_F(ToolpathTest, EditingACommentKeepsTheRestOfTheFile) {
  struct Case {
    const char* what;
    std::string line1, rest;
  };
  const Case cases[] = {
      {"CR LF, 39 blanks", "C" + std::string(39, ' ') + "\r\n", "6 0 20 3\r\n0\r\n1 2 0 1\r\n"},
      {"LF, 38 blanks", "C" + std::string(38, ' ') + "\n", "6 0 20 3\n0\n1 2 0 1\n"},
  };
  for (const Case& k : cases) {
    spit(path("t.1"), k.line1 + k.rest);
    // The limit of 39 is an upper bound. The second file has room for just 38 characters before
    // its line end, and the shorter of the two applies.
    EXPECT_TRUE(WriteTextToolpathComment(path("t.1").c_str(), "a new comment that is longer than the line allows", 39));
    const std::string after = slurp(path("t.1"));
    // The comment is overwritten in place. A change of size would mean that the tool line and the
    // records behind it had moved.
    ASSERT_EQ(after.size(), (k.line1 + k.rest).size()) << k.what;
    EXPECT_EQ(after.substr(0, 14), "Ca new comment") << k.what;
    const size_t end = k.line1.find_first_of("\r\n");
    EXPECT_EQ(after.substr(end), k.line1.substr(end) + k.rest) << k.what << ": the line end and what follows stay";
  }
  // The first line does not begin with C, so there is no place for a comment; the call refuses and
  // the bytes stay as they were.
  spit(path("t.2"), "no comment line\n");
  EXPECT_FALSE(WriteTextToolpathComment(path("t.2").c_str(), "x", 38));
  EXPECT_EQ(slurp(path("t.2")), "no comment line\n");
}

TEST_F(ToolpathTest, WhatCannotBeDrawn) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  };
  // 1 means drawn, 0 nothing to draw and -1 the APT form, which callers treat apart from an empty
  // file.
  const Case cases[] = {
      {"no point records", text_toolpath("1005\r\n1005 1\r\n"), 0},
      {"no tool line", "C" + std::string(39, ' ') + "\r\n", 0},
      {"APT form", "REMARK/part\nGOTO/1,2,3\n", -1},
      {"a line", text_toolpath(point(10, 10, 2) + point(60, 10, 1)), 1},
  };
  for (const Case& k : cases) {
    spit(path("f.1"), k.bytes);
    int status = 7, tool = 0;
    EXPECT_EQ(DrawToolpathFile(path("f.1").c_str(), 1, &status, &tool), k.result) << k.what;
  }
  int status = 0, tool = 0;
  EXPECT_EQ(DrawToolpathFile("", 1, &status, &tool), 0);
  EXPECT_EQ(DrawToolpathFile(path("missing.1").c_str(), 1, &status, &tool), 0);
  // f.1 still holds the last case of the loop, the line, so this call has something to draw.
  EXPECT_EQ(DrawToolpathFileSub(path("f.1").c_str(), 1, &status, &tool, 5, 5), 1);
}

// Files found by the fuzz target: a full circle of a huge radius draws in
// a bounded number of chords, a NaN coordinate ends the moves read, a punch
// kind that is no int draws no punch shape, an arc whose circle lies beyond
// the doubles draws as a line, a nibbling move of two billion hits draws
// the hits the view can tell apart.
TEST_F(ToolpathTest, FuzzFindingsDrawInBoundedTime) {
  // The numbers are picked to break a limit: 6333333333 is above the largest 32-bit int,
  // 2147483647, and the square of 1e160 is above the largest double, about 1.8e308. For the NaN
  // case the result is still 1, because the move before the bad one is drawn.
  const struct {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      // no tool start after the circle: drawn, then refused
      {"a circle of radius 1.1e14", "C\n0 3 3  4\n0\n7 7 7 4\n1020\n0 111111111111116\n", 0},
      {"a circle of radius 1e300", text_toolpath(point(10, 10, 2) + "1020\r\n1020 1e300 0 0 1\r\n" + point(5, 5, 1)), 1},
      {"an arc's end at NaN", text_toolpath(point(10, 10, 2) + point(20, 20, 1, -1) + "0\r\n5 nan 0 1\r\n"), 1},
      {"a punch kind beyond the ints", "0\n5 6333333333 0 0 5 3\n", 1},
      {"an arc through points at 1e160",
       text_toolpath(point(10, 10, 2) + "-1\r\n1e160 1e160 0 1\r\n0\r\n2e160 0 0 1\r\n"), 1},
      {"a nibbling line of 2e9 hits", "0\n5 6 0 0 5 3\n0\n1 1 0 1\n0\n20 1 0 2000000000\n999\n", 1},
      {"a nibbling arc of 2e9 hits", "0\n5 6 0 0 5 3\n0\n1 1 0 1\n-1\n10 10 0 1\n0\n20 1 0 2000000000\n999\n", 1},
  };
  for (const auto& c : cases) {
    spit(path("f.1"), c.bytes);
    int status = 7, tool = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DrawToolpathFile(path("f.1").c_str(), 1, &status, &tool), c.result) << c.what;
    // Twenty seconds is far more than a bounded drawing needs. It is there to catch work that
    // grows with the numbers in the file, such as one step for each of two billion hits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
  }
}

TEST_F(ToolpathTest, FeedClassesAndRecordsDrawInTheirColours) {
  const int expected[9] = {12, 13, 14, 15, 13, 10, 14, 0, 0};
  for (int f = 0; f < 9; ++f) EXPECT_EQ(FeedColour(f), expected[f]) << f;
  // One horizontal move per feed class 0..6 (classes 7 and 8 draw black).
  std::string records = point(10, 10, 2);
  // Each class gets a line of its own from x = 10 to x = 190, 15 apart: class 0 at y = 20, class 6
  // at y = 110. The probe at x = 100 is thus halfway along the line and clear of its neighbours.
  for (int f = 0; f < 7; ++f) records += point(10, 20 + 15 * f, 2) + point(190, 20 + 15 * f, f);
  // Radius 8 about (150, 140). The point that follows, (142, 140), lies on the circle at its left
  // end, and the top at y = 148 is probed below.
  records += "1020\r\n1020 8 150 140 1\r\n" + point(142, 140, 1);  // a full circle
  records += point(30, 140, 1) + "750\r\n";                        // a marker point there
  spit(path("c.1"), text_toolpath(records));
  // Direction marks could cover the pixels that are probed.
  toolpath_display_options().show_direction = 0;
  int status = 0, tool = 0;
  ASSERT_EQ(DrawToolpathFile(path("c.1").c_str(), 1, &status, &tool), 1);
  const plat::gdi::Image img = image();
  // Image rows run downwards from the top of a view 150 high, so y = 20 is row 130.
  auto at = [&](double x, double y) { return img.at(static_cast<int>(x), static_cast<int>(150 - y)); };
  for (int f = 0; f < 7; ++f)
    EXPECT_EQ(at(100, 20 + 15 * f), PaletteColour2D(expected[f])) << "feed class " << f;
  EXPECT_EQ(at(150, 148), PaletteColour2D(12)) << "the full circle";
  EXPECT_EQ(at(30, 140), PaletteColour2D(14)) << "the marker point";
  // The tool has diameter 6, so its outline around (10, 10) passes through x = 10 + 3.
  EXPECT_EQ(at(13, 10), PaletteColour2D(15)) << "the tool outline at the first point";
  const ShownToolpathSummary& s = shown_toolpath_summary();
  EXPECT_EQ(s.form, -1);
  EXPECT_EQ(s.tool_int, 3);
  EXPECT_EQ(s.a, 6);
}

TEST_F(ToolpathTest, PunchQuestionsNameTheirPunch) {
  const std::string punch = "C" + std::string(39, ' ') + "\r\n0\r\n4 6 8 5 0 0\r\n" + point(50, 50, 1) +
                            point(80, 50, 1) + "999\r\n";
  spit(path("p.1"), punch);
  int status = 0, tool = 0;
  // The 9 is the toolpath's number, which turns up again as the first value in the question.
  ASSERT_EQ(DrawToolpathFile(path("p.1").c_str(), 9, &status, &tool), 1);
  EXPECT_EQ(shown_toolpath_summary().form, 1001);
  // The question with its values filled in is kept under a negative number, which get_message
  // understands like an ordinary one.
  const int message = BuildToolpathQuestion(261);
  EXPECT_LT(message, 0) << "a prepared message";
  char expected[256];
  std::snprintf(expected, sizeof expected, get_message2d(708), 9, 4, 8.0, 5.0, 3);
  EXPECT_STREQ(get_message(message), expected);
}

TEST_F(ToolpathTest, EntryPoints) {
  // Prefrace on an APT toolpath: its number, no question.
  spit(path("part.1"), "REMARK/part\nGOTO/1,2,3\n");
  // Chooses row 0 of the list, part.1, and closes the dialog with button 1. No answer is queued
  // after it, as an APT file is taken without a question.
  plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", 0}}, 1});
  char chosen[260] = "";
  int status = 0, tool = 0;
  EXPECT_EQ(Prefrace(chosen, &status, &tool), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  // Dispatch_Operation kind 1 sub-command 3: 1 and nothing done.
  OperationRequest request{};
  request.kind = 1, request.sub_command = 3;
  EXPECT_EQ(Dispatch_Operation(&request), 1);
  EXPECT_TRUE(error_numbers_shown().empty());
  // Confirm_toolpathUp: the answer, and the file is shown no more.
  spit(path("part.2"), text_toolpath(point(10, 10, 2) + point(60, 10, 1)));
  push_status(1);
  // The result is the user's answer itself. For the missing file below it is 0 together with error
  // 804, and no question uses up an answer.
  EXPECT_EQ(Confirm_toolpathUp(260, path("part.2").c_str(), 2), 1);
  EXPECT_TRUE(view2d().toolpath_path.empty());
  EXPECT_EQ(Confirm_toolpathUp(260, path("none.3").c_str(), 3), 0);
  EXPECT_TRUE(error_was_shown(804));
}

TEST_F(ToolpathTest, ShowAllToolpathGivesEachFileItsPen) {
  // Static, so that the lambda can reach it without a capture. It outlives the test body and is
  // therefore cleared before use.
  static std::vector<int> pens;
  pens.clear();
  binary_toolpath_drawer().draw = [](const char*, int, int*, int*, double, double) {
    pens.push_back(toolpath_display_options().pen);
    return 1;
  };
  std::vector<std::string> names = {path("part.1"), path("part.2"), path("part.3")};
  std::vector<char*> paths;
  // The pointers lead into the strings of names, which must stay unchanged while paths is in use.
  for (auto& n : names) paths.push_back(n.data());
  plat::ui::push_dialog({"TPDRAW", {}, 1});
  push_status(1);
  EXPECT_EQ(ShowAllToolpath(3, paths.data()), 1);
  // The pen steps down by one from file to file, beginning at 15.
  EXPECT_EQ(pens, (std::vector<int>{15, 14, 13}));
  EXPECT_EQ(DynamicDisplay().load(), 0);
  // Button 2 cancels the options, so the command ends before a question and needs no answer.
  plat::ui::push_dialog({"TPDRAW", {}, 2});
  EXPECT_EQ(ShowAllToolpath(3, paths.data()), 0) << "the options cancelled";
  std::string odd = path("part.x");
  char* bad[1] = {odd.data()};
  pens.clear();
  plat::ui::push_dialog({"TPDRAW", {}, 1});
  ShowAllToolpath(1, bad);
  EXPECT_TRUE(pens.empty()) << "a path without a number shows nothing";
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace

namespace {

// A small toolpath over a detail: rapids, cuts, an arc, a full circle and
// a marker point, drawn into the view's raster, equals the golden picture
// (ZOR_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ToolpathTest, PictureOfAToolpathOverADetail) {
  line(20, 20, 180, 20);
  line(180, 20, 180, 130);
  line(180, 130, 20, 130);
  line(20, 130, 20, 20);
  // The detail has to be drawn before the toolpath, which goes on top of it in the same raster.
  RedrawDetail();
  const std::string records = point(10, 10, 2) + point(30, 30, 2) + point(170, 30, 1) + point(170, 120, 1) +
                              point(150, 100, 1, -1) + point(130, 120, 1) + point(30, 120, 1) + point(30, 30, 1) +
                              "750\r\n" + point(100, 75, 2) + "1020\r\n1020 20 100 75 1\r\n" + point(120, 75, 1) +
                              point(100, 140, 2);
  spit(path("picture.1"), text_toolpath(records));
  int status = 0, tool = 0;
  ASSERT_EQ(DrawToolpathFile(path("picture.1").c_str(), 1, &status, &tool), 1);
  const std::filesystem::path golden = std::filesystem::path(ZOR_MACHINING_TEST_DIR) / "data" / "toolpath_picture.png";
  const char* update = std::getenv("ZOR_UPDATE_GOLDEN");
  // An update does not skip the comparison: the new picture is read back below and must equal the
  // drawing.
  if (update && *update == '1') {
    ASSERT_TRUE(plat::gdi::write_png(image(), golden));
  }
  plat::gdi::Image expected;
  std::string error;
  ASSERT_TRUE(plat::gdi::read_png(golden, expected, &error)) << error;
  EXPECT_TRUE(image() == expected) << "the drawing differs from " << golden;
  // EXPECT lets the test run on after a difference, so that the picture actually drawn can be
  // written out and set beside the golden one.
  if (!(image() == expected)) plat::gdi::write_png(image(), path("toolpath_picture_actual.png"));
}

}  // namespace

namespace {

TEST_F(ToolpathTest, TheCommentOfAChosenToolpathIsEdited) {
  const std::string rest = "6 0 20 3\r\n" + point(10, 10, 2) + point(60, 10, 1);
  spit(path("part.1"), "C" + std::string(39, ' ') + "\r\n" + rest);
  using FV = plat::ui::FieldValue;
  // The command goes round in a loop: list, question, text box, then the list again. The second
  // list closes with button 2, which ends the loop.
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  push_status(1);  // question 260: this one
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, "edited"}}, 1});
  plat::ui::push_dialog({"GETLIST", {}, 2});  // nothing more
  EditToolpathComment();
  // "edited" and 33 blanks fill the 39 columns again, so the tool line and the records stay at
  // their old places.
  EXPECT_EQ(slurp(path("part.1")), "Cedited" + std::string(33, ' ') + "\r\n" + rest);
  EXPECT_EQ(plat::ui::pending(), 0u);
  // An APT toolpath: its remark, no question; a work file of a command
  // under way is left alone.
  spit(path("part.1"), "REMARK/old part\r\nGOTO/1,2,3\r\n");
  spit("path.tmp", "work");
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, FV::Kind::Text, "new part"}}, 1});
  plat::ui::push_dialog({"GETLIST", {}, 2});
  EditToolpathComment();
  EXPECT_EQ(slurp(path("part.1")), "REMARK/new part\r\nGOTO/1,2,3\r\n");
  EXPECT_EQ(slurp("path.tmp"), "work");
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ToolpathTest, OnlyARunThatWroteItsToolpathIsConfirmed) {
  spit("path.tmp", "stale");
  BeginToolpathRun2D();
  EXPECT_FALSE(is_file("path.tmp")) << "a stale work file goes before the run";
  // There is no work file at this point, so not even a question comes up.
  FinishToolpathRun2D(0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  spit("path.tmp", text_toolpath(point(10, 10, 2) + point(60, 10, 1)));
  // The run counts as failed because of the 0, although it left a complete file. No answer is
  // queued, so a question here would find none.
  FinishToolpathRun2D(0);
  EXPECT_FALSE(is_file("path.tmp")) << "a failed run's file is not kept for a later confirmation";
  EXPECT_FALSE(is_file(path("part.7")));
  spit("path.tmp", text_toolpath(point(10, 10, 2) + point(60, 10, 1)));
  push_status(1);
  // The same file with a result of 1 is asked about and, after yes, stored as part.7.
  FinishToolpathRun2D(1);
  EXPECT_TRUE(is_file(path("part.7")));
}

TEST_F(ToolpathTest, TwoThreadsDrawingAtOnceDoNotShareAFile) {
  std::string records = point(10, 10, 2);
  // 200 points in 20 rows of 10, against two points in the other file. The threads are thus in
  // different stages of their files, and a shared reader would hand one of them the other's
  // records.
  for (int i = 0; i < 200; ++i) records += point(20 + (i % 10) * 15, 20 + (i / 10) * 5, 1);
  spit(path("t.1"), text_toolpath(records));
  spit(path("t.2"), text_toolpath(point(5, 5, 2) + point(100, 100, 1)));
  // Counted up from both threads, so it has to be atomic.
  std::atomic<int> failures{0};
  auto draw = [&](const std::string& p) {
    for (int k = 0; k < 20; ++k) {
      int status = 0, tool = 0;
      if (DrawToolpathFile(p.c_str(), 1, &status, &tool) != 1) ++failures;
    }
  };
  std::thread a(draw, path("t.1")), b(draw, path("t.2"));
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  // Both threads have ended, so a value other than 0 would mean that a drawing did not sign off.
  EXPECT_EQ(DrawingActive().load(), 0);
}

}  // namespace

namespace {

// Registered through a void pointer, so the compiler cannot compare it with the type it is called
// by. The parameters must match the real Toolpath_params in number, order and type.
int fake_params(const char*, int*, double*, double*, double*, double*, double*, double*, double*, int*, int*,
                double* time, int*, int) {
  *time = 12.5;
  return 1;
}

TEST_F(ToolpathTest, TheMachiningTimeOfAChosenToolpathIsShown) {
  spit(path("part.1"), text_toolpath(point(10, 10, 2) + point(60, 10, 1)));
  ZorRegisterEntry("Toolpath_params", reinterpret_cast<void*>(&fake_params));
  using FV = plat::ui::FieldValue;
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  push_status(1);
  // The time is shown in a message box, which needs its own button press between the question and
  // the next list.
  plat::ui::push_message_box(1);
  plat::ui::push_dialog({"GETLIST", {}, 2});
  ShowToolpathTime();
  EXPECT_TRUE(plat::ui::was_shown("Time - 12.5"));
  EXPECT_EQ(plat::ui::pending(), 0u);
  ZorRegisterEntry("Toolpath_params", nullptr);
}

}  // namespace

namespace {

TEST_F(ToolpathTest, RapidsCanBeLeftOut) {
  // Class 6 is a rapid here: from (10, 50) to (190, 50). The cut then goes up along x = 190 to y =
  // 100.
  spit(path("r.1"), text_toolpath(point(10, 10, 2) + point(10, 50, 6) + point(190, 50, 6) + point(190, 100, 1)));
  toolpath_display_options().show_direction = 0;
  toolpath_display_options().show_rapids = 0;
  int status = 0, tool = 0;
  ASSERT_EQ(DrawToolpathFile(path("r.1").c_str(), 1, &status, &tool), 1);
  // Row 100 is y = 150 - 100 = 50, the middle of the rapid. Row 75 is y = 75, halfway up the cut.
  EXPECT_EQ(image().at(100, 100), 0u) << "the rapid along y = 50 is not drawn";
  EXPECT_EQ(image().at(190, 75), PaletteColour2D(13)) << "the cut is";
  toolpath_display_options().show_rapids = 1;
  ASSERT_EQ(DrawToolpathFile(path("r.1").c_str(), 1, &status, &tool), 1);
  // The second drawing proves that the probe sits on the rapid, so its black pixel before was no
  // mistake in the position.
  EXPECT_EQ(image().at(100, 100), PaletteColour2D(14));
}

}  // namespace

namespace {

TEST_F(ToolpathTest, CompensationShowsTheToolBesideThePath) {
  // D = 6: R = 3. Moves along y = 40 to the right; 705 puts the tool on
  // the left (+y), 800 back on the path.
  spit(path("k.1"), text_toolpath(point(20, 40, 2) + "705\r\n" + point(60, 40, 1) + point(100, 40, 1) +
                                  point(140, 40, 1) + "800\r\n" + point(180, 40, 1)));
  ToolpathDisplayOptions& o = toolpath_display_options();
  o.show_direction = 0, o.show_trace = 0, o.step_wait = 0;
  DynamicDisplay() = 1;
  int status = 0, tool = 0;
  ASSERT_EQ(DrawToolpathFile(path("k.1").c_str(), 1, &status, &tool), 1);
  DynamicDisplay() = 0;
  const plat::gdi::Image img = image();
  const COLORREF outline = PaletteColour2D(15);
  // Looks at the pixel and its eight neighbours, since rounding may shift the outline by one.
  auto outline_near = [&](double x, double y) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (img.at(static_cast<int>(x) + dx, static_cast<int>(150 - y) + dy) == outline) return true;
    return false;
  };
  struct Case {
    const char* what;
    double x, y;
    bool outline;
  };
  // With R = 3 a tool offset to the left has its centre at y = 43 and the top of its outline at
  // 46. On the path the centre is at 40 and the outline runs from 37 to 43. The probe at 47 is
  // close enough to 46 to notice an offset that 800 did not end.
  const Case cases[] = {
      {"first move: at its end moved back by R", 57, 43, true},
      {"second move: offset to the left", 100, 46, true},
      {"third move: offset to the left", 140, 46, true},
      {"not on the path meanwhile", 100, 37, false},
      {"after 800 on the path again", 180, 43, true},
      {"and not beside it", 180, 47, false},
  };
  for (const Case& k : cases) EXPECT_EQ(outline_near(k.x, k.y), k.outline) << k.what;
}

}  // namespace

namespace {

// The Toolpaths menu: deleting asks question 272 per chosen toolpath;
// joining needs its command; showing several draws the chosen files even
// when the view names its detail elsewhere.
TEST_F(ToolpathTest, TheToolpathsMenu) {
  using FV = plat::ui::FieldValue;
  const std::string moves = text_toolpath(point(10, 10, 2) + point(60, 10, 1));
  struct Case {
    const char* what;
    int answer;
    bool kept, asked_again;
  };
  // Yes and no both bring the list back for another choice, so a cancelling dialog must be
  // waiting. Esc ends the command, and a further dialog would stay in the queue.
  const Case cases[] = {
      {"yes deletes", 1, false, true}, {"right button keeps", 0, true, true}, {"Esc keeps and ends", -1, true, false}};
  for (const Case& k : cases) {
    spit(path("part.1"), moves);
    // A second file, so that the list still has an entry once part.1 is deleted.
    spit(path("part.2"), moves);
    plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
    push_status(k.answer);
    if (k.asked_again) plat::ui::push_dialog({"GETLIST", {}, 2});
    M2D_Path(3);
    EXPECT_EQ(is_file(path("part.1")), k.kept) << k.what;
    EXPECT_EQ(plat::ui::pending(), 0u) << k.what;
  }

  // Joining with nothing chosen writes nothing.
  plat::ui::push_dialog({"GETLIST", {}, 2});
  M2D_Path(2);
  EXPECT_FALSE(is_file("path.tmp"));
  EXPECT_EQ(plat::ui::pending(), 0u);

  static std::vector<std::string> drawn;
  // Notes which files are drawn and in what order, and reports success for them.
  binary_toolpath_drawer().draw = [](const char* p, int, int*, int*, double, double) {
    drawn.emplace_back(p);
    return 1;
  };
  for (const char* n : {"part.1", "part.2", "part.3"}) spit(path(n), std::string(1, '\1'));
  SetDetailPath2D("/elsewhere/other.det");
  // Showing several: the answer decides whether more are added, the
  // options come again or the command ends.
  using Step = std::function<void()>;
  const Step options = [] { plat::ui::push_dialog({"TPDRAW", {}, 1}); };
  const Step no_options = [] { plat::ui::push_dialog({"TPDRAW", {}, 2}); };
  // Ticks the given rows and confirms; with no rows the dialog is cancelled by button 2.
  auto rows = [](std::vector<int> r) {
    return Step([r] {
      std::vector<FV> f;
      for (int i : r) f.push_back({3200, FV::Kind::CheckRow, "", 1, i});
      plat::ui::push_dialog({"GETLISTN", f, r.empty() ? 2 : 1});
    });
  };
  auto answer = [](int a) { return Step([a] { push_status(a); }); };
  struct Show {
    const char* what;
    std::vector<Step> steps;
    std::vector<int> drawn;
  };
  // Adding redraws the whole list: rows 0 and 1 draw 1, 2, and after row 2 is added 1, 2, 3 are
  // drawn, hence 1, 2, 1, 2, 3. Answering no empties the list and asks for the options again.
  const Show shows[] = {
      {"Esc ends", {options, rows({0, 1}), answer(-1)}, {1, 2}},
      {"yes adds to the list", {options, rows({0, 1}), answer(1), rows({2}), answer(-1)}, {1, 2, 1, 2, 3}},
      {"no starts over", {options, rows({0, 1}), answer(0), options, rows({0}), answer(-1)}, {1, 2, 1}},
      {"yes, then nothing more: the options again", {options, rows({1}), answer(1), rows({}), no_options}, {2}},
  };
  for (const Show& k : shows) {
    drawn.clear();
    for (const Step& step : k.steps) step();
    M2D_Path(5);
    std::vector<std::string> expected;
    for (int n : k.drawn) expected.push_back(path("part." + std::to_string(n)));
    EXPECT_EQ(drawn, expected) << k.what;
    EXPECT_EQ(plat::ui::pending(), 0u) << k.what;
    EXPECT_EQ(DynamicDisplay().load(), 0) << k.what;
  }
  // The detail path is shared with other tests and would otherwise still point elsewhere.
  SetDetailPath2D(nullptr);
}

}  // namespace

namespace {

// The tool line of a chosen text toolpath edited in PROHODPAR: the short
// form edits four values, the long form seven; a refused value takes its
// limit and ends the reading; Cancel leaves the file alone; the file keeps
// its line ends and every line after the tool line.
TEST_F(ToolpathTest, TheToolLineOfAChosenToolpathIsEdited) {
  using FV = plat::ui::FieldValue;
  const std::string moves = "0\r\n1 2 0 1\r\n";
  struct Case {
    const char* what;
    std::string eol, tool_line;
    std::vector<FV> fields;
    int button;
    std::string comment_line, expected_tool_line;
  };
  const std::string blank39(39, ' ');
  // Control 1027 holds the first number of the tool line, 1058 the fourth, 1438 the fifth, 1054
  // the seventh and 1059 the comment. In the range case 2000 becomes 1000 and reading stops there,
  // so 99 and the comment are not taken although OK was pressed.
  const Case cases[] = {
      {"short form", "\r\n", "6 0 20 3", {{1027, FV::Kind::Text, "8"}, {1059, FV::Kind::Text, "finish"}}, 1,
       "Cfinish" + std::string(33, ' '), "8 0 20 3"},
      {"long form, line feeds", "\n", "6 1 20 3 30 2 50", {{1438, FV::Kind::Text, "35"}, {1054, FV::Kind::Text, "60"}}, 1,
       "C" + blank39, "6 1 20 3 35 2 60"},
      {"a number above its range", "\r\n", "6 1 20 3 30 2 50",
       {{1058, FV::Kind::Text, "2000"}, {1438, FV::Kind::Text, "99"}, {1059, FV::Kind::Text, "not taken"}}, 1,
       "C" + blank39, "6 1 20 1000 30 2 50"},
      {"cancelled", "\r\n", "6 0 20 3", {{1027, FV::Kind::Text, "8"}}, 2, "C" + blank39, "6 0 20 3"},
      // Typed in UTF-8, kept in the file's OEM code page.
      {"a Cyrillic comment", "\r\n", "6 0 20 3", {{1059, FV::Kind::Text, "Чистовая №2"}}, 1,
       "C" + plat::utf8_to_cp866("Чистовая №2") + std::string(28, ' '), "6 0 20 3"},
  };
  for (const Case& k : cases) {
    // The long form runs with bare line feeds throughout, so that a CR added by the editing would
    // show. The std::string makes this a comparison of text and not of pointers.
    const std::string rest = k.what == std::string("long form, line feeds") ? "0\n1 2 0 1\n" : moves;
    spit(path("part.1"), "C" + blank39 + k.eol + k.tool_line + k.eol + rest);
    plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
    push_status(1);  // question 260: this one
    plat::ui::push_dialog({"PROHODPAR", k.fields, k.button});
    // After OK the list comes up once more and has to be closed; Cancel ends the command directly.
    if (k.button == 1) plat::ui::push_dialog({"GETLIST", {}, 2});
    EditToolpathStart();
    EXPECT_EQ(slurp(path("part.1")), k.comment_line + k.eol + k.expected_tool_line + k.eol + rest) << k.what;
    EXPECT_EQ(plat::ui::pending(), 0u) << k.what;
  }
  EXPECT_TRUE(plat::ui::was_shown("Значение больше допустимого: 1000")) << "the range message names the limit";
  // A toolpath in another form is passed over.
  spit(path("part.1"), "REMARK/part\nGOTO/1,2,3\n");
  plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", 0}}, 1});
  plat::ui::push_dialog({"GETLIST", {}, 2});
  EditToolpathStart();
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace

namespace {

// Punch toolpaths: every block draws in its own pen, one below the one
// before; a rectangular punch with rounded corners or turned is drawn by
// its outline and questioned as a shaped punch.
TEST_F(ToolpathTest, PunchBlocksAndTheirPunchShapes) {
  // A complete punch toolpath with a single hit and its own 999. Two of these joined make a file
  // of two blocks.
  auto block = [](const std::string& punch_line, double x, double y) {
    return "C" + std::string(39, ' ') + "\r\n0\r\n" + punch_line + "\r\n" + point(x, y, 1) + "999\r\n";
  };
  struct Probe {
    double x, y;
    int pen;  // -1: nothing drawn
  };
  struct Case {
    const char* what;
    std::string file;
    int form;
    std::vector<Probe> probes;
  };
  // The probes follow from the shapes. Turned by 45 degrees, the 20 by 4 punch reaches (106, 81),
  // about 8.5 along its axis, but not (108, 75), 5.7 to the side where half its width is 2. With
  // corner radius 5, (109, 79) is 5.7 from the corner centre (105, 75) and so outside. For two
  // blocks the form is that of the last one.
  const Case cases[] = {
      {"two blocks step the pen down", block("1 6 8 6 0 0", 50, 50) + block("2 5 10 10 0 0", 120, 50), 1002,
       {{50, 50, 15}, {52, 51, 15}, {120, 50, 14}, {122, 50, 14}}},
      {"turned by 45 degrees", block("3 6 20 4 0 45", 100, 75), 1003, {{100, 75, 15}, {106, 81, 15}, {108, 75, -1}}},
      {"rounded corners", block("4 6 20 10 5 0", 100, 75), 1003, {{107, 75, 15}, {100, 78, 15}, {109, 79, -1}}},
      {"square corners", block("5 6 20 10 0 0", 100, 75), 1001, {{108, 78, 15}}},
  };
  // Searches 4 pixels to each side for anything not black, as the exact shape of a direction mark
  // does not matter here.
  auto marked_near = [this](int x, int y) {
    const plat::gdi::Image img = image();
    for (int dx = -4; dx <= 4; ++dx)
      for (int dy = -4; dy <= 4; ++dy)
        if (img.at(x + dx, 150 - y + dy) != 0u) return true;
    return false;
  };
  // The direction of a nibbling move: a line of feed index 2 or more, or
  // an arc through a middle point; a single hit moved to has none.
  const struct {
    const char* what;
    std::string records;
    int mx, my;
    bool marked;
  } nibbling[] = {
      {"nibbling line", point(30, 75, 1) + point(170, 75, 2), 100, 75, true},
      {"hit to hit", point(30, 75, 1) + point(170, 75, 1), 100, 75, false},
      {"nibbling arc", point(30, 75, 1) + point(100, 135, 1, -1) + point(170, 75, 1), 100, 135, true},
  };
  for (const auto& k : nibbling) {
    // Clears the view, so that a mark from the case before is not found again.
    canvas(200, 150, 0, 0, 200, 150);
    spit(path("n.1"), "C" + std::string(39, ' ') + "\r\n0\r\n1 5 4 4 0 0\r\n" + k.records + "999\r\n");
    int status = 0, tool = 0;
    ASSERT_EQ(DrawToolpathFile(path("n.1").c_str(), 1, &status, &tool), 1) << k.what;
    EXPECT_EQ(marked_near(k.mx, k.my), k.marked) << k.what;
  }
  for (const Case& k : cases) {
    canvas(200, 150, 0, 0, 200, 150);  // a black window again
    spit(path("p.1"), k.file);
    int status = 0, tool = 0;
    ASSERT_EQ(DrawToolpathFile(path("p.1").c_str(), 1, &status, &tool), 1) << k.what;
    EXPECT_EQ(shown_toolpath_summary().form, k.form) << k.what;
    // The pen steps down from block to block while drawing, so the option must hold its first
    // value again afterwards.
    EXPECT_EQ(toolpath_display_options().pen, 15) << k.what << ": the pen is given back";
    const plat::gdi::Image img = image();
    for (const Probe& p : k.probes)
      EXPECT_EQ(img.at(static_cast<int>(p.x), static_cast<int>(150 - p.y)), p.pen < 0 ? 0u : PaletteColour2D(p.pen))
          << k.what << " at " << p.x << "," << p.y;
  }
}

}  // namespace
