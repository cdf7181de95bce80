/*
 * Drives the way from 2D toolpaths through an operation list to program, APT and NC files, and
 * checks what each step leaves on disk. A test seeds files in its own folder, queues the dialog
 * answers before the call that opens the dialogs, and then looks at the return value, the files
 * and the errors shown. The settings, the operation list, the composition state and the recorded
 * messages are shared by the calls, so the loops over cases set or reset what they depend on
 * before every pass. Refusals are told apart by the number in the message title, such as 605, 904,
 * 908 or 943.
 */
#include <cstdarg>

#include "agen/agen.h"
#include "base/shell_state.h"
#include "drawing_picks.h"
#include "shown_errors.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/postprocessing.h"
#include "uvpost_fixture.h"
#include "lib2d/machining/text_toolpath.h"

namespace {

using namespace uvpost;

// Makes part.dsw in the test folder the current path, so the names built with path(), such as
// part.7 or part.p01, belong to the same detail. The toolpath helper writes one straight move from
// (0, 0) to (10, 0) at level 0, and the tests look for that end point in the GOTO lines.
class CompositionTest : public UvpostTest {
 protected:
  void SetUp() override {
    UvpostTest::SetUp();
    AgenRegisterEntries();
    ZorSetPath(path("part.dsw").c_str());
  }
  void write_toolpath(const std::string& name) {
    int error = 0;
    // A failed ASSERT here leaves only this helper; the calling test goes on and then fails on its
    // own checks.
    ASSERT_TRUE(zor2d::CreateTextToolpath(path(name).c_str(), &error));
    zor2d::WriteToolpathStart(6, 0, 40, 2);
    zor2d::WriteCodedPoint(0, 0, 1000, 0);
    zor2d::WriteCodedPoint(0, 0, 0, 0);
    zor2d::WriteCodedPoint(10, 0, 0, 0);
    zor2d::WriteToolpathEnd();
    ASSERT_EQ(zor2d::CloseTextToolpath(), 0);
  }
};

// Lets a test pass message arguments directly, while PostOutMessage wants a va_list. The result is
// held in a variable because va_end has to run before the function returns.
int show(const char* text, int code, ...) {
  va_list args;
  va_start(args, code);
  const int r = PostOutMessage(text, code, args);
  va_end(args);
  return r;
}

TEST_F(CompositionTest, ProgramNumbers) {
  // Programs 1, 2 and 4 exist, so the first gap, 3, must be offered and not 5, the number after
  // the highest.
  for (const char* p : {"part.p01", "part.p02", "part.p04"}) spit(path(p), "x");
  std::string next;
  EXPECT_EQ(NextFreeProgramNumber(path("part.dsw"), "p", &next), 3);
  EXPECT_EQ(next, path("part.p03"));
  // Takes all the numbers from 1 to 99, so a new program has none left: MakeProgAPT gives 0 and
  // shows the single error 605.
  for (int n = 1; n <= 99; ++n) spit(ProgramPath(path("part.dsw"), n), "x");
  EXPECT_EQ(MakeProgAPT(0), 0);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("605"), std::string::npos);
  // Only the letter of the extension changes, and the two digits stay, so A05 gives m05.
  EXPECT_EQ(SuggestedNcPath("d.A05"), "d.m05");
}

// The toolpath number becomes the APT extension, 7 giving A07. The conversion must also leave no
// trace elsewhere: no 999 work files, an unchanged mode.stg, the technology switch at 0 and an
// empty operation list.
TEST_F(CompositionTest, SingleToolpathConversionLeavesOnlyTheAptFile) {
  write_toolpath("part.7");
  // The CR LF line ends and the trailing blanks are there on purpose: if the conversion wrote the
  // settings back in its own layout, the byte comparison below would show it. The -2 in the fourth
  // row is the working height, and with the toolpath at level 0 it gives Z = 0 + -2 = -2 in the
  // GOTO line.
  const std::string settings_text = "0 0\r\n1200 \r\n-1 -1 150 100 300\r\n20 5 -2 0 \r\n";
  spit(path("mode.stg"), settings_text);
  char apt[260] = "";
  ASSERT_EQ(MakeProgAPT_by_toolpath(path("part.7").c_str(), apt, sizeof apt), 1);
  EXPECT_EQ(std::string(apt), path("part.A07"));
  // The working level 0 of the 2D toolpath at the folder's working height.
  EXPECT_NE(slurp(apt).find("GOTO/ 10, 0, -2\n"), std::string::npos) << slurp(apt);
  EXPECT_FALSE(std::filesystem::exists(path("part.P999")));
  EXPECT_FALSE(std::filesystem::exists(path("part.A999")));
  EXPECT_EQ(slurp(path("mode.stg")), settings_text);
  EXPECT_EQ(use_toolpath_technology(), 0);
  EXPECT_EQ(CountOperations(), 0);
  // A toolpath without a readable comment makes nothing and keeps the
  // caller's APT file.
  spit(path("part.A08"), "callers");
  char kept[260];
  std::snprintf(kept, sizeof kept, "%s", path("part.A08").c_str());
  // No part.8 was written in this test, so there is no comment to read. The buffer goes in already
  // holding the path of an existing APT file, which the failed call must neither delete nor
  // overwrite.
  EXPECT_EQ(MakeProgAPT_by_toolpath(path("part.8").c_str(), kept, sizeof kept), 0);
  EXPECT_EQ(slurp(path("part.A08")), "callers");
  // A buffer too small for the APT path is refused.
  char small[8] = "";
  // The name part.A07 alone needs 8 characters and a terminator, so 8 bytes are too few whatever
  // the folder is. The buffer must stay empty and not receive a cut path.
  EXPECT_EQ(MakeProgAPT_by_toolpath(path("part.7").c_str(), small, sizeof small), 0);
  EXPECT_EQ(std::string(small), "");
}

// The 2D commands' programs of a single toolpath (the postprocessing of a
// marking copy, the DNC queue) are never made from settings that were
// refused or whose heights are out of order; the settings file stays as
// it was and no APT file is left.
TEST_F(CompositionTest, SingleToolpathConversionRefusesRefusedSettings) {
  write_toolpath("part.7");
  // The texts cover a value that is not a number, an infinite one, an empty file, a word in place
  // of a number and a missing fourth row. In the last one each value is readable, but the second
  // height, -5, lies below the working height -2, so the order is broken.
  const char* texts[] = {
      "0 0\nnan \n-1 -1 150 100 300\n20 5 -2 0 \n",
      "0 0\n1200 \n-1 -1 150 100 300\n20 inf -2 0 \n",
      "",
      "0 0\n1200 \n-1 -1 abc 100 300\n20 5 -2 0 \n",
      "0 0\n1200 \n-1 -1 150 100 300\n",
      "0 0\n1200 \n-1 -1 150 100 300\n20 -5 -2 0 \n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Default settings and an empty message list at the start of each pass make sure that the 943
    // found below comes from this text and not from the one before.
    reset_settings();
    current_detail_path() = path("part.det");
    plat::ui::reset();
    spit(path("mode.stg"), text);
    char apt[260] = "";
    EXPECT_EQ(MakeProgAPT_by_toolpath(path("part.7").c_str(), apt, sizeof apt), 0);
    EXPECT_FALSE(std::filesystem::exists(path("part.A07")));
    EXPECT_FALSE(std::filesystem::exists(path("part.A999")));
    EXPECT_EQ(slurp(path("mode.stg")), text);
    // Only the last message is compared, so other messages shown before it do not fail the test.
    auto last = last_error_shown();
    ASSERT_TRUE(last.has_value());
    EXPECT_NE(last->title.find("943"), std::string::npos) << last->title;
  }
}

// Codes -15 and 15 lead to the same message, with the argument 7 put in as the row number. A null
// text gives the message alone, while a given text comes first, with a carriage return between the
// two.
TEST_F(CompositionTest, EngineMessagesShowTheTextThenTheMessage) {
  EXPECT_EQ(show(nullptr, -15, 7), 1);
  EXPECT_EQ(show("Line 12", 15, 7), 1);
  const auto shown = errors_shown();
  ASSERT_EQ(shown.size(), 2u);
  const std::string message = "Строка 7 файла APT не разобрана";
  EXPECT_NE(shown[0].text.find(message), std::string::npos) << shown[0].text;
  EXPECT_EQ(shown[0].text.find("Line"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the shown text begins with this string.
  EXPECT_EQ(shown[1].text.rfind("Line 12\r" + message, 0), 0u) << shown[1].text;
  // A long text is cut, never overrun.
  plat::ui::reset();
  // The temporary string lives until the end of the whole call, so its pointer stays valid while
  // the message is put together. Of the 400 characters at most 255 may be shown.
  show(std::string(400, 'x').c_str(), 15, 7);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_LE(errors_shown()[0].text.size(), 255u);
}

// The lookup of the script has to come before anything is written. With 904 as the only error,
// even the program file must be absent, although its path was set and an operation was ready.
TEST_F(CompositionTest, MissingScriptMakesNeitherAptNorNc) {
  write_toolpath("part.7");
  composition().program_path = path("part.p01");
  OperationFromToolpath(path("part.7").c_str(), 0, 7, 0, 0, 2, 0, "square");
  current_post() = "NOSUCHPOST";
  MakeAptAndPostprocess(nullptr);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("904"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("part.p01")));
  EXPECT_FALSE(std::filesystem::exists(path("part.A01")));
  EXPECT_FALSE(std::filesystem::exists(path("part.m01")));
}

// The operation number holds the toolpath number times 256 plus 1 in 16 signed bits. For 127 that
// is 32513, which fits below the limit of 32767; 128 would already give 32768 from the product
// alone, so it is refused with 908.
TEST_F(CompositionTest, SubroutinesTakeToolpathsUpToNumber127) {
  using plat::ui::DialogAnswer;
  using plat::ui::FieldValue;
  const FieldValue first_row{3200, FieldValue::Kind::Select, "", 0, 0};
  struct Case {
    const char* toolpath;
    int added;
    int16_t number;
  };
  for (const Case& c : {Case{"part.128", 0, 0}, Case{"part.127", 1, 127 * 256 + 1}}) {
    // Both possible toolpaths are removed first, so that the list has the one toolpath of this
    // pass and its first row is the right one.
    std::filesystem::remove(path("part.128"));
    std::filesystem::remove(path("part.127"));
    ClearOperations();
    plat::ui::reset();
    write_toolpath(c.toolpath);
    plat::ui::push_dialog(DialogAnswer{"GETLIST", {first_row}, 1});
    // The answer for the second dialog is queued only for the accepted toolpath, since the refusal
    // is expected before that dialog opens.
    if (c.added) plat::ui::push_dialog(DialogAnswer{"EDITSTR_BOX", {}, 1});
    // The reference point picked on the drawing.
    uvpost_test::DrawingPicks picks({{5, 6}});
    EXPECT_EQ(AddProcOperation(nullptr), c.added) << c.toolpath;
    if (!c.added) {
      EXPECT_EQ(CountOperations(), 0);
      ASSERT_EQ(errors_shown().size(), 1u);
      EXPECT_NE(errors_shown()[0].title.find("908"), std::string::npos);
      EXPECT_NE(errors_shown()[0].text.find("128"), std::string::npos);
    } else {
      ASSERT_EQ(CountOperations(), 1);
      EXPECT_EQ(program().operations[0].type, OP_PROC);
      EXPECT_EQ(program().operations[0].number, c.number);
      EXPECT_EQ(program().operations[0].params[kCycleCode], 0);
      // Slots 23 and 24 carry the X and Y of the picked reference point, here 5 and 6.
      EXPECT_EQ(program().operations[0].params[23], 5);
      EXPECT_EQ(program().operations[0].params[24], 6);
      EXPECT_EQ(picks.shifts.size(), 1u);
    }
  }
}

// The final dialog is closed with 2 in both halves and MakeProgAPT(1) still returns 1. The checks
// therefore rest on the program path and the operation list that the call leaves behind.
TEST_F(CompositionTest, OpeningWithoutSavedProgramsContinuesWithProgramOne) {
  using plat::ui::DialogAnswer;
  plat::ui::push_dialog(DialogAnswer{"MAKEPROG", {}, 2});
  EXPECT_EQ(MakeProgAPT(1), 1);
  EXPECT_TRUE(plat::ui::was_shown("У детали нет сохранённых программ"));
  EXPECT_EQ(composition().program_path, path("part.p01"));
  EXPECT_EQ(CountOperations(), 0);
  // A saved program is listed and read.
  OperationFromToolpath(path("part.7").c_str(), 0, 7, 0, 0, 2, 0, "kept");
  program().title = "12,first";
  // Saved under number 5, so that the path checked later cannot be confused with part.p01, the one
  // used when nothing is saved.
  ASSERT_EQ(ProgFileWrite(path("part.p05").c_str()), 0);
  // Empties the list before opening, so the operation found afterwards can only have come from the
  // file.
  ClearOperations();
  plat::ui::reset();
  plat::ui::push_dialog(DialogAnswer{"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", 0, 0}}, 1});
  plat::ui::push_dialog(DialogAnswer{"MAKEPROG", {}, 2});
  EXPECT_EQ(MakeProgAPT(1), 1);
  EXPECT_EQ(composition().program_path, path("part.p05"));
  ASSERT_EQ(CountOperations(), 1);
  EXPECT_EQ(program().operations[0].name, "kept");
}

// The APT file is made in every case and the call returns 1; the cases differ only in whether the
// rewriter then replaces it. Two marks tell the results apart: the first word of the file, and the
// GOTO coordinates, which the generator separates with blanks and the rewriter does not.
TEST_F(CompositionTest, AptRewriteReplacesTheAptFileOnlyWhenItWasMadeWhole) {
  write_toolpath("part.7");
  composition().program_path = path("part.p01");
  settings().height_work = -1;  // the operation's working height
  OperationFromToolpath(path("part.7").c_str(), 0, 7, 0, 0, 2, 0, "line");
  struct Case {
    int machine_kind, method, variant;
    double step;
    bool rewritten;
  };
  const Case cases[] = {
      {kMilling, -1, -1, 0.01, false},  // no rewrite chosen
      {kMilling, -1, 0, -1.0, false},   // a 2.5D step the rewriter refuses: the APT file stays
      {kTurning, -1, 0, 0.5, false},    // only milling programs are rewritten
      {kMilling, -1, 0, 0.5, true},
  };
  for (const Case& c : cases) {
    settings().machine_kind = c.machine_kind;
    settings().apt_rewrite_choice[0] = c.method;
    settings().apt_rewrite_choice[1] = c.variant;
    settings().apt_rewrite_params[0] = c.step;
    ASSERT_EQ(MakeAptForProgram(nullptr), 1);
    const std::string apt = slurp(path("part.A01"));
    // The rewrite opens with its own remarks before the generator's PARTNO/.
    EXPECT_EQ(apt.rfind("PARTNO/", 0) != 0, c.rewritten) << apt;
    EXPECT_NE(apt.find(c.rewritten ? "GOTO/10,0,-1" : "GOTO/ 10, 0, -1"), std::string::npos) << apt;
    size_t files = 0;
    // Adds 1 for a regular file and 0 for a folder. The count of five shows that a refused rewrite
    // leaves no half-made output behind either.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 5u);  // part.7, part.p01, part.A01, part.T01, mode.stg: no work file left
  }
}

TEST_F(CompositionTest, PostprocessorScriptsLieInPostBesideTheProgramFolder) {
  std::filesystem::create_directories(dir_ / "bin");
  std::filesystem::create_directories(dir_ / "POST");
  spit(path("POST/MILL.PSS"), "REM Three axes\n");
  // The program is placed in bin, so the scripts are looked for in POST, the folder next to bin,
  // and not below it.
  ZorSetExePath(path("bin/zor").c_str());
  std::string script;
  EXPECT_EQ(PostScriptPath(&script, "MILL"), 1);
  EXPECT_EQ(script, path("POST/MILL.PSS"));
  // A name without a script and an empty name both give 0, so a folder path alone is not taken for
  // a script.
  EXPECT_EQ(PostScriptPath(&script, "LATHE"), 0);
  EXPECT_EQ(PostScriptPath(&script, ""), 0);
  current_post() = "MILL";
  // The current post is kept as the bare name MILL, and GetCurrentPost turns it into the full path
  // of the script.
  EXPECT_EQ(std::string(GetCurrentPost()), path("POST/MILL.PSS"));
  // The choice lists the scripts with the descriptions of their first line.
  std::string name;
  plat::ui::push_dialog(plat::ui::DialogAnswer{"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", 0, 0}}, 1});
  ASSERT_EQ(ChoosePostprocessor(nullptr, &name), 1);
  EXPECT_EQ(name, "MILL");
  EXPECT_TRUE(plat::ui::was_shown("Three axes"));
  // Puts the program path back to empty, so that later tests do not look for scripts in this
  // test's folder.
  ZorSetExePath("");
}

}  // namespace

namespace {

// Several toolpaths ticked at once become operations under their comments,
// in list order, without a question.
TEST_F(CompositionTest, SeveralToolpathsBecomeOperationsAtOnce) {
  using plat::ui::FieldValue;
  for (const char* name : {"part.1", "part.2", "part.3"}) write_toolpath(name);
  FieldValue first{3200, FieldValue::Kind::CheckRow, "", 1, 0};
  FieldValue third = first;
  third.row = 2;
  // Rows count from 0, so rows 0 and 2 stand for part.1 and part.3. The toolpath between them is
  // not ticked and must be left out, which gives the operation numbers 1 and 3.
  plat::ui::push_dialog(plat::ui::DialogAnswer{"GETLISTN", {first, third}, 1});
  EXPECT_EQ(AddToolpathOperations(nullptr), 1);
  ASSERT_EQ(CountOperations(), 2);
  EXPECT_EQ(program().operations[0].number, 1);
  EXPECT_EQ(program().operations[1].number, 3);
  EXPECT_EQ(program().operations[0].type, OP_2D);
  // Cancelled: nothing added.
  plat::ui::push_dialog(plat::ui::DialogAnswer{"GETLISTN", {}, 2});
  EXPECT_EQ(AddToolpathOperations(nullptr), 0);
  EXPECT_EQ(CountOperations(), 2);
}

}  // namespace
