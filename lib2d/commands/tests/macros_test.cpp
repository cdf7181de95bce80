// The 2D library's script functions run by the interpreter: the call
// table, the constants, the APT writer, the parameter block of a
// machining-macro run, geometry and the names of scripts and files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "macro_run_fixture.h"
#include "lib2d/macros2d.h"
#include "lib2d/view2d.h"
#include "platform/paths.h"
#include "shown_errors.h"
#include "zsl/zsl.h"

namespace {

using namespace macro_test;

// The row count, the first and last names and the placed indexes (counted from 0) together catch a
// row that is added, dropped or moved. One inserted ahead of CROSS_POINTS, for instance, would
// push it from 65 to 66, so these numbers change along with the table.
TEST_F(Macros, TableRowsAndConstants) {
  const std::vector<zor2d::ZslCallRow2D> rows = zor2d::MacroCallRows2D();
  ASSERT_EQ(rows.size(), 137u);
  EXPECT_STREQ(rows.front().name, "BEEP");
  // Rows from each stretch of the table, in place.
  const std::pair<size_t, const char*> placed[] = {{11, "CREATE_SPLINE"}, {18, "CREATE_BORDER"}, {29, "GET_FILENAME"},
                                                   {65, "CROSS_POINTS"}, {79, "TEST_PROCEDURE"},
                                                   {83, "TEST_PROCEDURE3"}, {87, "DELPHI1"}, {90, "DLG_BOX"},
                                                   {115, "GET_BASEARRAYS"}, {116, "APT_OPEN"}};
  for (const auto& [index, name] : placed) EXPECT_STREQ(rows[index].name, name) << index;
  EXPECT_STREQ(rows.back().name, "APT_FINI");
  // A signature has two letters for each argument of the call. CREATE_ARC_CR2A has seven pairs:
  // five vr for the centre, radius and angles, ve for the object variable and vi for the status.
  // In CROSS_POINTS the four ar pairs are the real arrays.
  for (const auto& r : rows) {
    if (std::string(r.name) == "APT_CYCLE") { EXPECT_STREQ(r.signature, "vivrvrvrvrvrvrvrvrvrvrvi"); }
    if (std::string(r.name) == "CREATE_ARC_CR2A") { EXPECT_STREQ(r.signature, "vrvrvrvrvrvevi"); }
    if (std::string(r.name) == "GET_BASEARRAYS") { EXPECT_STREQ(r.signature, "veviviarararararaivi"); }
    if (std::string(r.name) == "CROSS_POINTS") { EXPECT_STREQ(r.signature, "veveararararvivi"); }
  }
  // ALL# is the sum 1 + 2 + 4 + 8 + 16 = 31, so it covers points to contours but not the 64 of
  // TXT#.
  EXPECT_EQ(run("PRINT PNT#; LIN#; ARC#; SPL#; CTR#; TXT#; ALL#\n"), "1 2 4 8 16 64 31");
  EXPECT_TRUE(output().errors.empty());
}

// The thirteen statuses follow the state of the output file. A call with no file open gives 1, as
// the first GOTO, the second CLOSE and the last RAPID do, and so does the tool number -1 although
// a file is open then.
TEST_F(Macros, AptLinesAndStatuses) {
  const std::string script =
      "CALL APT_GOTO(1.0, 2.0, 3.0, S0#)\n"
      "CALL APT_OPEN(\"" + at("demo.apt") + "\", S1#)\n"
      "CALL APT_PARTNO(\"DEMO\", S2#)\n"
      "CALL APT_GOTO(1.0, 2.5, -3.0, S3#)\n"
      "CALL APT_CYCLE(0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, S4#)\n"
      "CALL APT_CYCLE(81, 1.0, 2.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, S5#)\n"
      "CALL APT_TOOLNO(-1, S6#)\n"
      "CALL APT_TOOLNO(3, S7#)\n"
      "CALL APT_OPEN(\"" + at("second.apt") + "\", S8#)\n"
      "CALL APT_FINI(S9#)\n"
      "CALL APT_CLOSE(SA#)\n"
      "CALL APT_CLOSE(SB#)\n"
      "CALL APT_RAPID(SC#)\n"
      "PRINT S0#; S1#; S2#; S3#; S4#; S5#; S6#; S7#; S8#; S9#; SA#; SB#; SC#\n";
  EXPECT_EQ(run(script), "1 0 0 0 0 0 1 0 0 0 0 1 1");
  // The refused GOTO and TOOLNO leave no line behind. GOTO writes two fixed decimals, while CYCLE
  // writes its values as short as they go (2.5, 0). Cycle 0 drops all ten values it was given.
  // Each line ends in CR LF, hence the binary read in file_text.
  EXPECT_EQ(file_text("demo.apt"), "PARTNO/DEMO\r\nGOTO/1.00,2.50,-3.00\r\nCYCLE/0\r\nCYCLE/81,1,2.5,0,0,0,0,0,0,0,0\r\n"
                                   "TOOLNO/3\r\n");
  EXPECT_EQ(file_text("second.apt"), "FINI\r\n") << "a second open closes the first file";
}

TEST_F(Macros, ParameterBlockOfAMachiningMacroRun) {
  zor2d::SetMacroAptParameters2D("part.apt", "1,2,3,4,5", "7,8");
  // The reference stays bound to the one parameter block, so the checks after the reset below see
  // the changed values without fetching it again.
  const zor2d::MacroParameterBlock2D& b = zor2d::macro_parameters2d();
  EXPECT_EQ(b.no_parameters, 0);
  EXPECT_EQ(b.p[4], 5);
  // Five numbers fill p[0] to p[4], and the place after them reads 0, unlike the start-point
  // values, which keep what they held.
  EXPECT_EQ(b.p[5], 0);
  EXPECT_EQ(b.s[0], 7);
  EXPECT_EQ(b.s[1], 8);
  EXPECT_EQ(b.s[5], 1) << "the start-point values missing keep theirs";
  // The loop index goes in as the first coordinate, so move 44 can be recognised by the value 44
  // when the script reads it back as A[44].
  for (int i = 0; i < 45; ++i) Set_move_in_array(1, i, 0, 0, 0, 0, 0);
  // This pins the room reserved for the moves, not their number: 45 moves leave 60 places. A
  // change to how the list grows shows up here.
  EXPECT_EQ(b.moves.capacity(), 60u);
  // The arrays are declared with DIM [1] yet have to hold 45 values afterwards, so the row itself
  // must enlarge them.
  EXPECT_EQ(run("CALL GET_MACRO_PATH(P$, F#)\nDIM K#[1]\nDIM A[1]\nDIM B[1]\nDIM C[1]\nDIM D[1]\nDIM E[1]\nDIM G[1]\n"
                "CALL GET_MACRO_GEO_POINTS(N#, K#, A, B, C, D, E, G)\nPRINT P$; F#; N#; A[44]\n"),
            "part.apt 0 45 44");
  zor2d::SetMacroAptParameters2D("", "", "");
  EXPECT_EQ(b.no_parameters, 1);
  EXPECT_TRUE(b.path.empty());
  // A capacity of 0 means the storage itself is given back. Clearing the vector alone would leave
  // the 60 places reserved.
  EXPECT_EQ(b.moves.capacity(), 0u);
  EXPECT_EQ(b.s[0], 7) << "the start point survives the reset";
}

TEST_F(Macros, AMissingMachiningMacroIsNotRun) {
  // The block starts out empty, so no_parameters still being 1 after the call shows that a macro
  // that was not found leaves no parameters for a later run.
  zor2d::SetMacroAptParameters2D("", "", "");
  EXPECT_EQ(DoMacrosApt("NOSUCH", "part.apt", "1,2", "3"), -1);
  EXPECT_EQ(zor2d::macro_parameters2d().no_parameters, 1);
  EXPECT_EQ(DoMacrosApt("../x", "part.apt", "1,2", "3"), -1);
}

TEST_F(Macros, GeometryRows) {
  const std::string script =
      "CALL CREATE_LINE_AR(0.0, 0.0, 90.0, 10.0, L@, M#)\n"
      "CALL OBJ_END_POINTS(L@, X1, Y1, X2, Y2)\n"
      "CALL CREATE_ARC_CR2A(0.0, 0.0, 5.0, 0.0, 180.0, A@, F1#)\n"
      "CALL CREATE_ARC_CR2A(0.0, 0.0, 0.0, 0.0, 180.0, Z@, F2#)\n"
      "CALL CREATE_ARC_3P(1.0, 0.0, 0.70710678, 0.70710678, 0.0, 1.0, Q@, M2#)\n"
      "CALL ARC_PAR(Q@, CX, CY, R, A0, A1, S#)\n"
      "CALL OBJ_TYPE(Q@, T#)\n"
      "DIM XS[1]\nDIM YS[1]\n"
      "CALL ARC3P_APPR_BY_LINES(10.0, 0.0, 7.0710678, 7.0710678, 0.0, 10.0, 0.1, XS, YS, N#, S2#)\n"
      "CALL ARC3P_APPR_BY_LINES(10.0, 0.0, 7.0710678, 7.0710678, 0.0, 10.0, 0.0, XS, YS, N2#, S3#)\n"
      "CALL ARC3P_APPR_BY_LINES(0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 0.1, XS, YS, N3#, S4#)\n"
      "PRINT M#; ROUND(X2 * 1000); ROUND(Y2 * 1000); F1#; F2#; M2#; S#; ROUND(A0 * 1000); ROUND(A1 * 1000); T#; "
      "N#; S2#; S3#; S4#\n"
      "CALL REMOVE(L@)\n"
      "CALL REMOVE(L@)\n";
  // The line at 90 degrees with length 10 ends at (0, 10), printed as 0 and 10000. ARC_PAR answers
  // in radians: the quarter arc ends at 1.571, while CREATE_ARC_CR2A takes degrees. The failures,
  // each with status 1, are the zero radius, the zero tolerance and the three points on one
  // straight line.
  EXPECT_EQ(run(script), "1 0 10000 0 1 1 0 0 1571 4 16 0 1 1");
  EXPECT_EQ(output().errors, (std::vector<int>{311})) << "a second REMOVE finds the variable empty";
  int lines = 0;
  for (const Element2D* e = current_detail()->first_element; e; e = e->next) lines += e->type == kElemLine;
  EXPECT_EQ(lines, 0);
}

// Hidden twice stays hidden; shown again afterwards. Temporary points
// come and go.
TEST_F(Macros, HideDisplayAndTemporaryPoints) {
  run("CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, L@, M#)\nCALL HIDE(L@)\nCALL HIDE(L@)\n"
      "CALL CREATE_TMP_POINT(1.0, 2.0)\n");
  const Element2D* e = current_detail()->first_element;
  ASSERT_NE(e, nullptr);
  // A hidden element carries a negative colour. Merely flipping the sign on each HIDE would show
  // the line again at the second call.
  EXPECT_LT(e->colour, 0);
  EXPECT_EQ(TempPointCount2D(), 1);
  output() = Output{};
  run("CALL CREATE_LINE(0.0, 5.0, 10.0, 5.0, K@, M#)\nCALL HIDE(K@)\nCALL DISPLAY(K@)\nCALL REMOVE_TMP_POINTS()\n");
  // The hidden line of the first run is still in the detail as its first element, so the new line
  // is looked up as the last one. The temporary point has also outlived its run, which gives
  // REMOVE_TMP_POINTS something to remove.
  EXPECT_GE(current_detail()->last_element->colour, 0);
  EXPECT_EQ(TempPointCount2D(), 0);
  EXPECT_TRUE(output().errors.empty());
}

TEST_F(Macros, ScriptNamesFoldersAndDescriptions) {
  // The script folder lies beside the program folder: the last part of the path is replaced by
  // ZSL2, with or without a trailing separator, and the separator style of the input is kept.
  EXPECT_EQ(zor2d::MacroFolderOf("C:\\CAM\\BIN"), "C:\\CAM\\ZSL2\\");
  EXPECT_EQ(zor2d::MacroFolderOf("C:\\CAM\\BIN\\"), "C:\\CAM\\ZSL2\\");
  EXPECT_EQ(zor2d::MacroFolderOf("/opt/zorva/bin"), "/opt/zorva/ZSL2/");
  const std::string folder = zor2d::MacroFolder2D();
  EXPECT_EQ(zor2d::MacroScriptPath2D("DRILL"), folder + "DRILL.zsl");
  // Names are cut to eight characters, so LONGNAME12 and LONGNAME lead to the same script.
  EXPECT_EQ(zor2d::MacroScriptPath2D("LONGNAME12"), folder + "LONGNAME.zsl");
  // Folder parts are dropped before the path is built, so a name can't lead out of the script
  // folder.
  EXPECT_EQ(zor2d::MacroScriptPath2D("../../etc/passwd"), folder + "passwd.zsl");
  EXPECT_EQ(zor2d::MacroScriptPath2D("a.txt"), folder + "a.zsl");
  EXPECT_EQ(zor2d::MacroScriptPath2D(""), "");
  std::ofstream(dir_ / "d.zsl", std::ios::binary) << "REM Drill a row of holes\r\nBEEP\n";
  std::ofstream(dir_ / "e.zsl", std::ios::binary) << "' no description\n";
  // The description is what follows REM on the first line, with its leading blank kept and the CR
  // dropped. A comment begun with an apostrophe doesn't count, and a file that can't be found
  // gives an empty text.
  EXPECT_EQ(zor2d::MacroDescription2D(at("d.zsl")), " Drill a row of holes");
  EXPECT_EQ(zor2d::MacroDescription2D(at("e.zsl")), "");
  EXPECT_EQ(zor2d::MacroDescription2D(at("none.zsl")), "");
}

TEST_F(Macros, DatesTimesAndToolpathNames) {
  // 15 January 2024, 12:00 local time.
  std::tm t{};
  t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 15, t.tm_hour = 12, t.tm_isdst = -1;
  // Each variable starts at a value that differs from the expected one, so a result that was never
  // written fails the test. That is why month, expected to be 0, starts at -1.
  int day = 0, month = -1, year = 0, weekday = -1;
  zor2d::MacroDate2D(std::mktime(&t), &day, &month, &year, &weekday);
  EXPECT_EQ(day, 15);
  // Months count from 0 and years from 1900, as in std::tm, so January 2024 is 0 and 124. Weekday
  // 1 is Monday.
  EXPECT_EQ(month, 0);
  EXPECT_EQ(year, 124);
  EXPECT_EQ(weekday, 1);
  SetDetailPath2D((dir_ / "bolt.det").string().c_str());
  // The number takes the place of the detail's extension, so bolt.det with 5 gives bolt.5. The
  // whole printed text is that one path because the run ends at the second call, ahead of its
  // PRINT.
  EXPECT_EQ(run("CALL PATH_FILENAME(5, P$)\nPRINT P$\nCALL PATH_FILENAME(0, Q$)\nPRINT \"not here\"\n"),
            (dir_ / "bolt.5").string());
  EXPECT_TRUE(output().errors.empty()) << "a number below 1 stops the run without a message";
  SetDetailPath2D(nullptr);
}

// TEST_PROCEDURE (its two texts unused) and TEST_PROCEDURE3 open the
// table postprocessor's test form through the entry its editor
// registers; without the editor the run is told it is not there (996) and
// goes on.
int g_test_form_calls = 0;
int counting_test_form() { return ++g_test_form_calls, 1; }

TEST_F(Macros, TestRowsOpenTheTablePostTestForm) {
  g_test_form_calls = 0;
  // The table holds a plain void pointer, so the compiler can't check the signature. The function
  // registered here must keep the type that the caller casts it back to.
  ZorRegisterEntry("TablePostTestForm", reinterpret_cast<void*>(&counting_test_form));
  EXPECT_EQ(run("CALL TEST_PROCEDURE(\"a\", \"b\")\nCALL TEST_PROCEDURE3()\nPRINT 1\n"), "1");
  EXPECT_EQ(g_test_form_calls, 2);
  // The entry table outlives this test. Clearing the entry sets up the case without an editor and
  // also keeps later tests from calling the counter.
  ZorRegisterEntry("TablePostTestForm", nullptr);
  output() = Output{};
  EXPECT_EQ(run("CALL TEST_PROCEDURE3()\nPRINT 2\n"), "2");
  EXPECT_EQ(g_test_form_calls, 2);
  // The 996 is shown as a message and doesn't pass through the interpreter's error handler, so
  // output().errors stays empty and the script reaches its PRINT.
  EXPECT_EQ(error_numbers_shown(), (std::vector<int>{996}));
  EXPECT_TRUE(output().errors.empty());
}

TEST_F(Macros, ErrorsShowTheirMessageAndTheLine) {
  run("CALL ERROR_MESSAGE(\"watch out\")\nCALL REMOVE(E@)\n", true);
  EXPECT_TRUE(plat::ui::was_shown("watch out"));
  EXPECT_TRUE(plat::ui::was_shown("Line 2"));
}

using Field = plat::ui::FieldValue;
Field typed(int id, const std::string& text) { return {id, Field::Kind::Text, text, 0, 0}; }

// The dialog a script builds: identifiers from 10, values read at OK and
// at a button of code 1 or more, a field left empty keeps the dialog open.
TEST_F(Macros, RunTimeDialogs) {
  // The controls are numbered in the order they are made: Count 10, Depth 11, Name 12, the list
  // 13, Keep 14 and Five 15. The last call names 99, which none of them has, and the first run
  // still expects no error.
  const std::string build =
      "CALL DLG_SET_INT(\"Count\", 80, 10, 60, 14, 3, 0, I0#)\n"
      "CALL DLG_SET_REAL(\"Depth\", 80, 30, 60, 14, 1.5, 0, I1#)\n"
      "CALL DLG_SET_STR(\"Name\", 80, 50, 60, 14, \"a\", 0, I2#)\n"
      "DIM L$[3]\nL$[0] = \"one\"\nL$[1] = \"two\"\n"
      "CALL DLG_LIST(\"Kind\", L$, 5, 1, 80, 70, 60, 60, I3#)\n"
      "CALL DLG_BUTTON(\"Keep\", 10, 100, 40, 14, 0, I4#)\n"
      "CALL DLG_BUTTON(\"Five\", 60, 100, 40, 14, 5, I5#)\n"
      "CALL DLG_CTL_GRAY(99, 1)\n";
  // Each PRINT gives the result of DLG_SHOW first, then Count, Depth, Name and the chosen list
  // entry. The expected texts below read in that order.
  const std::string read =
      "CALL DLG_GET_INT(I0#, N#)\nCALL DLG_GET_REAL(I1#, D)\nCALL DLG_GET_STR(I2#, S$)\n"
      "CALL DLG_GET_LIST(I3#, K#)\nPRINT R#; N#; D; S$; K#\n";
  // OK with 2*3 typed: 6 is stored.
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "2*3"), typed(12, "b")}, 1});
  EXPECT_EQ(run(build + "X# = -1\nY# = -1\nCALL DLG_SHOW(\"Holes\", X#, Y#, 300, 200, R#)\n" + read),
            "1 6 1.5 b 1");
  EXPECT_TRUE(output().errors.empty());
  // A button of code 0 reads nothing; of code 5 reads and returns 5.
  output() = Output{};
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "7")}, 14});
  plat::ui::push_dialog({"EMPTYBOX", {typed(16, "8")}, 21});
  // Keep (14) has code 0, so the typed 7 is thrown away and Count stays 3. The second show in the
  // same run has the six controls under 16 to 21, so 16 is Count again and 21 is Five.
  EXPECT_EQ(run(build + "X# = -1\nY# = -1\nCALL DLG_SHOW(\"A\", X#, Y#, 300, 200, R#)\n" + read +
                "CALL DLG_SHOW(\"B\", X#, Y#, 300, 200, R#)\n" + read),
            "0 3 1.5 a 1 5 8 1.5 a 1");
  // An empty field: message 763 and the dialog stays open for the next answer.
  output() = Output{};
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "")}, 1});
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "4")}, 1});
  EXPECT_EQ(run(build + "X# = -1\nY# = -1\nCALL DLG_SHOW(\"C\", X#, Y#, 300, 200, R#)\n" + read),
            "1 4 1.5 a 1");
  // The message says that the field must contain a number.
  EXPECT_TRUE(plat::ui::was_shown("В поле должно быть число"));
  // Wrong kinds, a list of no entries; identifiers start again at 10.
  struct Case {
    const char* script;
    int code;
  } cases[] = {{"CALL DLG_SET_REAL(\"x\", 1, 1, 1, 1, 1.0, 0, I#)\nCALL DLG_GET_INT(I#, N#)\n", 312},
               {"DIM L$[1]\nCALL DLG_LIST(\"k\", L$, 0, 0, 1, 1, 1, 1, I#)\n", 312},
               {"CALL DLG_GET_STR(4, S$)\n", 312}};
  // The output is emptied for each case because errors add up across runs. The last script asks
  // for identifier 4, below the first one handed out.
  for (const Case& c : cases) {
    output() = Output{};
    run(c.script);
    EXPECT_EQ(output().errors, (std::vector<int>{c.code})) << c.script;
  }
  // Numbering is back at 10 once a run is over, which is what lets every run above address Count
  // as 10.
  EXPECT_EQ(zor2d::NextMacroDialogId2D(), 10);
}

// Delete: No keeps the script and lists again, Yes deletes it, a
// cancelled list ends.
TEST_F(Macros, DeletingAScriptAsksFirst) {
  // This is the library's real script folder, not the fixture's temporary one, so TearDown doesn't
  // clean it. The script is gone afterwards only because the command deletes it.
  fs::create_directories(zor2d::MacroFolder2D());
  const std::string script = zor2d::MacroScriptPath2D("ZDELTEST");
  std::ofstream(script, std::ios::binary) << "REM to delete\n";
  const Field row{3200, Field::Kind::SelectText, "ZDELTEST  to delete", 0, 0};
  // The answers are taken in the order they are queued: pick the row, No, pick it again, Yes, then
  // cancel the third list with 2.
  plat::ui::push_dialog({"GETLIST", {row}, 1});
  plat::ui::push_message_box(IDNO);
  plat::ui::push_dialog({"GETLIST", {row}, 1});
  plat::ui::push_message_box(IDYES);
  plat::ui::push_dialog({"GETLIST", {}, 2});
  M2D_Macro(4);
  // The question reads "Delete ZDELTEST?".
  EXPECT_TRUE(plat::ui::was_shown("Удалить ZDELTEST?"));
  EXPECT_FALSE(fs::exists(script));
  // Nothing left in the queue proves that the list opened three times and the question twice. Had
  // No ended the command, answers would remain.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
