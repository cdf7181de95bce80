// The hand-over of APT toolpaths to scripts: keywords, substitutions, the
// moves, constants and contours a script gets, and the contour procedures
// written and read back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/machining/apt_macro_handover.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/macros2d.h"
#include "lib2d/undo2d.h"

namespace {

// The hand-over, the builder and the macro parameters are global state, so each test resets them
// at its end. script_ is filled only by tests that write a script into the macro folder.
class AptHandover : public DetailTest {
 protected:
  void TearDown() override {
    zor2d::ResetAptMacroHandover();
    zor2d::FreeBCntBuilder();
    zor2d::SetMacroAptParameters2D("", "", "");
    zor2d::CloseMacroAptFile2D();
    std::error_code ec;
    // The error code overload is used so that a script that was never written does not throw
    // during the clean-up.
    if (!script_.empty()) std::filesystem::remove(script_, ec);
    DetailTest::TearDown();
  }
  std::string script_;
};

TEST_F(AptHandover, KeywordsAreMatchedInTableOrderOverBlanks) {
  struct Case {
    const char* line;
    int index;
    const char* rest;
  } cases[] = {
      {"ARCSLP/XY,CCLW,1,2", 7, ",1,2"},  // the clockwise keyword fails at its 11th character
      {"ARCSLP/XY,CLW,1,2", 6, ",1,2"},
      {"G O T O/1,2,3", 5, "1,2,3"},
      {"REMARK/first", 12, "first"},
      {"PROCEDURE/1", 13, "1"},
      {"MACRO/DRILL x", 2, "DRILL x"},
      {"FEDRAT/100", 0, nullptr},
      {"", 0, nullptr},
      {"                    GOTO/1", 0, nullptr},  // beyond the first 20 characters
  };
  for (const Case& c : cases) {
    // Starts at -1, a value no case expects, so a call that leaves the index unset is noticed even
    // where 0 is wanted.
    int index = -1;
    const char* rest = zor2d::MatchAptKeyword(c.line, &index);
    EXPECT_EQ(index, c.index) << c.line;
    if (c.rest) EXPECT_STREQ(rest, c.rest) << c.line;
    else EXPECT_EQ(rest, nullptr) << c.line;
  }
}

TEST_F(AptHandover, NamesAreSubstitutedAndTheRetractHeightKept) {
  zor2d::FormatAptNames();
  // Names are found in either case and inside braces. Before any settings are read the two plain
  // heights and the length come out as " 0", with a blank in the place of the sign, and $FSF as
  // -1.
  EXPECT_EQ(zor2d::SubstituteAptNames("81,$hsf,{$FSF},$TLN"), "81, 0,{-1}, 0");
  // An unknown name stays in the text as it is.
  EXPECT_EQ(zor2d::SubstituteAptNames("$NOPE"), "$NOPE");
  const std::string apt = path("settings.apt");
  // The two lines end differently on purpose of the test: CR LF and a bare newline must both be
  // accepted. Of the two heights only the one after UP goes into $HSF, hence " 5" below.
  spit(apt, "RETRACT/UP,5\r\nRETRACT/DOWN,7\n");
  zor2d::ReadAptSettings(apt.c_str());
  zor2d::FormatAptNames();
  EXPECT_EQ(zor2d::SubstituteAptNames("$HSF"), " 5");
  // The result is cut to 255 characters, however long the input.
  EXPECT_EQ(zor2d::SubstituteAptNames(std::string(1000, 'a')).size(), 255u);
}

// A closed outline of a line, a half circle and two more lines is written as APT text, read again,
// and compared point by point.
TEST_F(AptHandover, ContoursWrittenAndReadBackAreEqual) {
  Contour2D* c = new_contour();
  add_contour_element(c, create_line_nodraw(0, 0, 10, 0));
  add_contour_element(c, create_arc_nodraw(10, 0, 15, 5, 10, 10, 10, 5, 5));
  add_contour_element(c, create_line_nodraw(10, 10, 0, 10));
  add_contour_element(c, create_line_nodraw(0, 10, 0, 0));
  ObjectRef2D ref{kKindContour, c, nullptr, 0, 0, 0, 0};
  ObjectList2D node{nullptr, &ref, 0};
  zor2d::BuildBCnts(&node, 1, 0);
  // Taking the list hands it to the test, which therefore frees it at the end. The same holds for
  // the list read back.
  BCnt* list = zor2d::TakeBCntBuilderList();
  const std::string file = path("conts.tmp");
  std::FILE* f = std::fopen(file.c_str(), "w");
  zor2d::WriteAptContours(f, list);
  std::fclose(f);
  const std::string text = slurp(file);
  // rfind with position 0 looks only at the beginning, so this checks that the text starts with
  // these two statements.
  EXPECT_EQ(text.rfind("PROCEDURE/1\nFROM/", 0), 0u) << text;
  EXPECT_NE(text.find("ARCSLP/XY,"), std::string::npos) << text;
  EXPECT_NE(text.find("RETURN\n"), std::string::npos) << text;

  f = std::fopen(file.c_str(), "r");
  std::string line;
  // The PROCEDURE line is consumed here, because ReadAptContours expects the file to stand behind
  // it.
  zor2d::ReadBoundedLine(f, line, 255);
  zor2d::ReadAptContours(f);
  std::fclose(f);
  BCnt* back = zor2d::TakeBCntBuilderList();
  ASSERT_NE(back, nullptr);
  std::vector<std::pair<double, double>> a, b;
  for (const BCntElement* e = list->first; e; e = e->next) a.emplace_back(e->x, e->y);
  for (const BCntElement* e = back->first; e; e = e->next) b.emplace_back(e->x, e->y);
  ASSERT_EQ(a.size(), b.size());
  // The coordinates went through printed decimals, so they are compared within 1e-5 and not
  // exactly.
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].first, b[i].first, 1e-5);
    EXPECT_NEAR(a[i].second, b[i].second, 1e-5);
  }
  FreeBCntList(&list);
  FreeBCntList(&back);
}

// The script writes everything it is given into stored.apt, so one comparison of that file covers
// the remark, text, number, cycle parameters, start point, moves and contours.
TEST_F(AptHandover, AMacroNamedInTheFileRunsWithWhatTheFileHolds) {
  std::filesystem::create_directories(zor2d::MacroFolder2D());
  script_ = zor2d::MacroScriptPath2D("HOTEST");
  const std::string out = path("stored.apt");
  spit(script_,
       "CALL APT_OPEN(\"" + out + "\", S#)\n"
       "CALL APT_REMARK(REMARK$, S#)\n"
       "CALL APT_PARTNO(T$, S#)\n"
       "CALL APT_TOOLNO(N#, S#)\n"
       "CALL GET_MACRO_PARAMETERS(P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17, "
       "P18, P19, P20, P21)\n"
       "CALL APT_FROM(P1, P2, P3, S#)\n"
       "CALL GET_MACRO_STARTPOINT(S1, S2, S3, S4, S5, S6)\n"
       "CALL APT_GOTO(S1, S2, S3, S#)\n"
       "DIM K#[1]\nDIM A[1]\nDIM B[1]\nDIM C[1]\nDIM D[1]\nDIM E[1]\nDIM G[1]\n"
       "CALL GET_MACRO_GEO_POINTS(N2#, K#, A, B, C, D, E, G)\n"
       "CALL APT_TOOLNO(N2#, S#)\n"
       "CALL APT_TOOLNO(K#[0], S#)\nCALL APT_TOOLNO(K#[1], S#)\nCALL APT_TOOLNO(K#[2], S#)\n"
       "DIM H@[1]\n"
       "CALL CREATE_MACRO_CONTS(NC#, H@)\n"
       "CALL APT_TOOLNO(NC#, S#)\n"
       "CALL APT_CLOSE(S#)\n");
  const std::string apt = path("part.apt");
  spit(apt,
       "REMARK/first\r\nREMARK/second\r\nMACRO/HOTEST more\r\nN# = 12\r\nT$ =hello\r\nCYCLE/81,$HSF,2\r\n"
       "G O T O/1,2,3\r\nGOTO/4,5,6,0,0,1\r\nARCSLP/XY,CCLW,1,2,3,4,5,6\r\nPROCEDURE/1\r\nFROM/0,0,0\r\n"
       "GOTO/10,0,0\r\nGOTO/10,10,0\r\nGOTO/0,0,0\r\nRETURN\r\nRETRACT/UP,5\r\n");
  zor2d::AptRemarksToMacro(apt.c_str());
  // REMARK shows that the first of the two remarks wins. FROM carries the CYCLE parameters 81,
  // $HSF and 2, where $HSF is still 0 because RETRACT comes only at the end of the file. The GOTO
  // is the start point, taken from the first move. Then follow 3 for the number of geometry
  // points, their K# values 9, 1 and 3 for the two GOTO and the ARCSLP, and 1 for the single
  // contour. The moves inside PROCEDURE are not counted among the points.
  EXPECT_EQ(slurp(out),
            "REMARK/first\r\nPARTNO/hello\r\nTOOLNO/12\r\nFROM/81.00,0.00,2.00\r\nGOTO/1.00,2.00,3.00\r\n"
            "TOOLNO/3\r\nTOOLNO/9\r\nTOOLNO/1\r\nTOOLNO/3\r\nTOOLNO/1\r\n");
  EXPECT_EQ(zor2d::GetAptMacroContours(), nullptr) << "the contours live only while the script runs";
  // The moves are emptied after the run as well, so a later hand-over does not start with old
  // ones.
  EXPECT_EQ(zor2d::macro_parameters2d().moves.size(), 0u);
  // The second hand-over finds the retract height of the first.
  zor2d::FormatAptNames();
  EXPECT_EQ(zor2d::SubstituteAptNames("$HSF"), " 5");
}

// Lines are read whole: a remark of 100 characters reaches the script
// entire, and the rest of a line beyond 255 characters is passed over, not
// read as a line of its own (here a MACRO statement that would run another
// script).
TEST_F(AptHandover, LongLinesAreReadWholeAndTheirExcessPassedOver) {
  std::filesystem::create_directories(zor2d::MacroFolder2D());
  script_ = zor2d::MacroScriptPath2D("HOLONG");
  const std::string out = path("long.apt");
  spit(script_, "CALL APT_OPEN(\"" + out + "\", S#)\nCALL APT_REMARK(REMARK$, S#)\nCALL APT_CLOSE(S#)\n");
  const std::string remark(100, 'r');
  const std::string apt = path("part.apt");
  // The last line has 10 characters of GOTO and 250 blanks, so MACRO/NOSUCH begins at character
  // 261, past the limit of 255. Were the excess read as a new line, it would name another macro
  // than HOLONG.
  spit(apt, "REMARK/" + remark + "\r\nMACRO/HOLONG\r\nGOTO/1,2,3" + std::string(250, ' ') + "MACRO/NOSUCH\r\n");
  zor2d::AptRemarksToMacro(apt.c_str());
  EXPECT_EQ(slurp(out), "REMARK/" + remark + "\r\n");
}

}  // namespace
