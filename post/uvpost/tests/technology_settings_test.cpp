#include <algorithm>
#include <cmath>
#include <sstream>

#include "shown_errors.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

// The settings of a folder whose settings file holds the text, read into a
// fresh record with nothing shown yet.
class SettingsText : public UvpostTest {
 protected:
  void read_fresh(const std::string& text) {
    reset_settings();
    current_detail_path() = path("part.det");
    plat::ui::reset();
    spit(path("mode.stg"), text);
    ModeStgRead();
  }
};

TEST_F(UvpostTest, DefaultsWriteThirtyFiveLines) {
  ASSERT_EQ(ModeStgWrite(), 0);
  const std::string text = slurp(path("mode.stg"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(line(text, 3), "-1 -1 100 100 100");
  EXPECT_EQ(line(text, 4), "50 5 0 0 ");
  EXPECT_EQ(line(text, 25), "1 1 1 1 0 1 0 1 1 1 1 ");
  EXPECT_EQ(line(text, 35), "500 350 0");
}

// The defaults make a program a machine can run: no feed of 0, the safe
// height above the work height.
TEST_F(UvpostTest, WithoutFilesTheFeedratesAreTheDefaults) {
  double f[8];
  EXPECT_EQ(Get_feedrates(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]), 0);
  const double expected[8] = {-1, -1, 100, 100, 100, 100, 100, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], expected[i]) << i;
  double h[4];
  EXPECT_EQ(Get_heights(&h[0], &h[1], &h[2], &h[3]), 0);
}

TEST_F(UvpostTest, ValuesAndNamesRoundTripWhole) {
  const double safe = 1234.5678, begin = 10, work = -2.25, slice = 0.1;
  Set_heights(&safe, &begin, &work, &slice, 1);
  settings().machine_name = "Mill 2";
  settings().post_name = "fanuc 0i.pss";
  ASSERT_EQ(ModeStgWrite(), 0);
  reset_settings();
  current_detail_path() = path("part.det");
  double h[4];
  EXPECT_EQ(Get_heights(&h[0], &h[1], &h[2], &h[3]), 1);
  EXPECT_EQ(h[0], 1234.5678);
  EXPECT_EQ(h[2], -2.25);
  EXPECT_EQ(settings().machine_name, "Mill 2");
  EXPECT_EQ(settings().post_name, "fanuc 0i.pss");
}

TEST_F(UvpostTest, CrLfSettingsReadLikeLf) {
  ModeStgWrite();
  std::string text = slurp(path("mode.stg")), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  settings().block_size[0] = 1;
  settings().user_name = "x";
  spit(path("mode.stg"), crlf);
  ModeStgRead();
  EXPECT_EQ(settings().block_size[0], 500);
  EXPECT_EQ(settings().user_name, "user");
}

// A line ending in CR CR LF (a file converted twice) reads as its text: the
// extra CR is no part of a name, which would otherwise be written back and
// read as a line end the next time.
TEST_F(UvpostTest, ExtraCarriageReturnsAreNoPartOfANameAndReadBackTheSame) {
  settings().post_name = "fanuc.pss";
  ModeStgWrite();
  std::string text = slurp(path("mode.stg")), doubled;
  for (char c : text) doubled += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
  spit(path("mode.stg"), doubled);
  ModeStgRead();
  EXPECT_EQ(settings().post_name, "fanuc.pss");
  ASSERT_EQ(ModeStgWrite(), 0);
  EXPECT_EQ(slurp(path("mode.stg")), text);
}

TEST_F(UvpostTest, AShortLineTwelveStopsReading) {
  ModeStgWrite();
  std::string text = slurp(path("mode.stg"));
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == 12 ? std::string("2 7 ") : l) + "\n";
  spit(path("mode.stg"), out);
  settings().post_number = 9;
  settings().nc_number_base = 5;
  settings().post_name = "kept";
  ModeStgRead();
  EXPECT_EQ(settings().post_number, 1);
  EXPECT_EQ(settings().nc_number_base, 0);
  EXPECT_EQ(settings().post_name, "kept");
}

TEST_F(UvpostTest, StartPointAndProgramOutputNames) {
  Set_startpoint(1, 10, 20, 30);
  double x, y, z;
  int shown;
  Get_startpoint(&x, &y, &z, &shown);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(z, 30);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(settings().start_point_mode, 1);
  EXPECT_EQ(ProgramOutputNames("d:\\parts\\a.p05"), "d:\\parts\\a.A05");
  EXPECT_EQ(ProgramOutputNames("/work/a.P999"), "/work/a.A999");
}

// A value that is no number, not finite or out of range is refused: the
// setting keeps its value, the message names it (once for a text of the
// file) and no program is made until the file reads clean.
TEST_F(SettingsText, DamagedSettingsAreRefusedAndNamed) {
  const std::string huge(300, '9');
  const struct {
    std::string text;
    const char* setting;
  } cases[] = {
      {"0 0\nnan \n", "скорость шпинделя"},
      {"0 0\n1200 \n-1 -1 inf 100 300\n", "подача врезания"},
      {"0 0\n1200 \n-1 -1 150 100 " + huge + "\n", "рабочая подача"},
      {"0 0\n-2147484 \n", "скорость шпинделя"},
      {"0 0\n1200 \n-1 -1 150 100 300\nabc 5 -2 0\n", "безопасная высота"},
      {"0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0\n0 0 0\n0 0 0\n0 0 0\n0\n0 0\n0 0 0 0\n0 0 0\n9 1 0\n",
       "вид станка"},
      {"", "все параметры"},
      {"\x01\x02garbage\n", "охлаждение"},
  };
  for (const auto& c : cases) {
    read_fresh(c.text);
    const TechnologySettings defaults;
    EXPECT_NE(settings().refused.find(c.setting), std::string::npos) << settings().refused;
    EXPECT_EQ(settings().spindle_speed, c.text.find("1200") == std::string::npos ? 0 : 1200) << c.setting;
    EXPECT_EQ(settings().feed_work, c.text.find(" 300") == std::string::npos ? defaults.feed_work : 300);
    EXPECT_EQ(settings().machine_kind, kMilling);
    ASSERT_EQ(errors_shown().size(), 1u) << c.setting;
    EXPECT_NE(errors_shown()[0].title.find("942"), std::string::npos);
    EXPECT_NE(errors_shown()[0].text.find(c.setting), std::string::npos) << errors_shown()[0].text;
    // Read again by the next query: not shown again.
    double h[4];
    Get_heights(&h[0], &h[1], &h[2], &h[3]);
    EXPECT_EQ(errors_shown().size(), 1u);
    EXPECT_FALSE(TechnologyProblem(settings(), program()).empty()) << c.setting;
  }
  // Fixed: read clean.
  spit(path("mode.stg"), "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n");
  ModeStgRead();
  EXPECT_EQ(settings().refused, "");
  EXPECT_EQ(TechnologyProblem(settings(), program()), "");
}

// A settings file without the lines a program cuts with (coolant, spindle
// speed, feedrates, heights), or with one of their values missing, is
// refused as a damaged one: the program would cut with values the file
// never gave.
TEST_F(SettingsText, AFileWithoutTheCuttingValuesIsRefused) {
  const struct {
    std::string text;
    const char* setting;
    const char* why;
  } cases[] = {
      {"0 0\n1200 \n-1 -1 150 100 300\n", "безопасная высота", "строки нет"},
      {"0 0\n1200 \n-1 -1 150 100 300\n20 5\n", "рабочая высота", "значения нет"},
      {"0 0\n1200 \n", "первая подача", "строки нет"},
      {"0 0\n1200 \n-1 -1 150\n20 5 -2 0\n", "сниженная подача", "значения нет"},
      {"0\n1200 \n-1 -1 150 100 300\n20 5 -2 0\n", "проверка смены инструмента", "значения нет"},
      {"0 0\n\n-1 -1 150 100 300\n20 5 -2 0\n", "скорость шпинделя", "значения нет"},
  };
  for (const auto& c : cases) {
    read_fresh(c.text);
    EXPECT_NE(settings().refused.find(c.setting), std::string::npos) << settings().refused;
    EXPECT_NE(settings().refused.find(c.why), std::string::npos) << settings().refused;
    ASSERT_EQ(errors_shown().size(), 1u) << c.setting;
    EXPECT_NE(errors_shown()[0].title.find("942"), std::string::npos);
    EXPECT_FALSE(TechnologyProblem(settings(), program()).empty());
  }
}

// What a read refused is never replaced by the value the record holds in
// its place: a write keeps the file's words there (a missing one stays
// missing), until a value is given for the field; values given elsewhere
// on the line are written.
TEST_F(SettingsText, AWriteKeepsWhatTheReadRefused) {
  const struct {
    const char* what;
    std::string text;
    void (*change)(TechnologySettings&);  // what a dialog or setter does
    std::string line3, line4;               // the lines written
    bool refused;                           // after reading them back
  } cases[] = {
      {"a feed no number, nothing changed", "0 0\n1200 \n-1 -1 nan 100 300\n20 5 -2 0 \n",
       [](TechnologySettings&) {}, "-1 -1 nan 100 300", "20 5 -2 0 ", true},
      {"a feed no number, another feed changed", "0 0\n1200 \n-1 -1 nan 100 300\n20 5 -2 0 \n",
       [](TechnologySettings& s) { s.feed_work = 350; }, "-1 -1 nan 100 350", "20 5 -2 0 ", true},
      {"a feed no number, that feed given", "0 0\n1200 \n-1 -1 nan 100 300\n20 5 -2 0 \n",
       [](TechnologySettings& s) { s.feed_plunge = 120; }, "-1 -1 120 100 300", "20 5 -2 0 ", false},
      {"garbage stops the line: the words after it kept", "0 0\n1200 \n-1 -1 150 100 300\n20 abc -7 3 \n",
       [](TechnologySettings&) {}, "-1 -1 150 100 300", "20 abc -7 3 ", true},
      {"the heights line missing", "0 0\n1200 \n-1 -1 150 100 300\n", [](TechnologySettings&) {},
       "-1 -1 150 100 300", "", true},
      {"the heights line missing, heights given", "0 0\n1200 \n-1 -1 150 100 300\n",
       [](TechnologySettings& s) { s.height_safe = 30, s.height_begin = 4, s.height_work = -1, s.height_slice = 1; },
       "-1 -1 150 100 300", "30 4 -1 1 ", false},
      {"an infinite height, another height changed", "0 0\n1200 \n-1 -1 150 100 300\n20 inf -2 0 \n",
       [](TechnologySettings& s) { s.height_safe = 25; }, "-1 -1 150 100 300", "25 inf -2 0 ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    read_fresh(c.text);
    ASSERT_FALSE(settings().refused.empty());
    c.change(settings());
    ASSERT_EQ(ModeStgWrite(), 0);
    const std::string written = slurp(path("mode.stg"));
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 35u) << written;
    EXPECT_EQ(lines[2], c.line3);
    EXPECT_EQ(lines[3], c.line4);
    ModeStgRead();
    EXPECT_EQ(settings().refused.empty(), !c.refused) << settings().refused;
  }
}

// The heights of milling in their order: a begin height below the work
// height, in the settings or an operation, refuses the program with the
// heights named.
TEST_F(UvpostTest, TheBeginHeightMayNotLieBelowTheWorkHeight) {
  TechnologySettings s;
  s.height_safe = 20, s.height_begin = -5, s.height_work = -2;
  MachiningProgram p;
  std::string why = TechnologyProblem(s, p);
  EXPECT_NE(why.find("HBEG"), std::string::npos) << why;
  EXPECT_NE(why.find("HWRK"), std::string::npos) << why;
  s.height_begin = -2;  // at the work height: rapid traverse ends there
  EXPECT_EQ(TechnologyProblem(s, p), "");
  ProgOperation op;
  op.name = "pocket";
  op.type = OP_2D;
  op.params[4] = 300;
  op.params[5] = 20, op.params[6] = -5, op.params[7] = -2;
  p.operations = {op};
  why = TechnologyProblem(s, p);
  EXPECT_NE(why.find("«pocket»"), std::string::npos) << why;
  EXPECT_NE(why.find("HBEG"), std::string::npos) << why;
  // A 3D toolpath carries its own heights.
  p.operations[0].type = OP_3D;
  EXPECT_EQ(TechnologyProblem(s, p), "");
}

// No APT program from technology a machine cannot run.
TEST_F(UvpostTest, TechnologyProblemsNameTheSettingAndValue) {
  auto cut = [] {
    ProgOperation op;
    op.name = "square";
    op.type = OP_2D;
    op.number = 7;
    op.params[4] = 200;
    op.params[5] = 20;
    op.params[9] = 1200;
    return op;
  };
  struct Case {
    const char* what;
    void (*spoil)(TechnologySettings&, ProgOperation&);
    const char* named;
  };
  const Case cases[] = {
      {"safe height at the work height", [](TechnologySettings& s, ProgOperation&) { s.height_safe = s.height_work = 0; },
       "HSF"},
      {"safe height below the begin height", [](TechnologySettings& s, ProgOperation&) { s.height_safe = 2; }, "HBEG"},
      {"working feed 0", [](TechnologySettings&, ProgOperation& o) { o.params[4] = 0; }, "FWRK"},
      {"plunge feed beyond the limit", [](TechnologySettings&, ProgOperation& o) { o.params[2] = 1e20; }, "FPLNG"},
      {"spindle infinite", [](TechnologySettings&, ProgOperation& o) { o.params[9] = HUGE_VAL; }, "SPND"},
      {"height not a number", [](TechnologySettings&, ProgOperation& o) { o.params[5] = NAN; }, "HSF"},
  };
  for (const Case& c : cases) {
    TechnologySettings s;
    MachiningProgram p;
    p.operations = {cut()};
    EXPECT_EQ(TechnologyProblem(s, p), "") << c.what;
    c.spoil(s, p.operations[0]);
    EXPECT_NE(TechnologyProblem(s, p).find(c.named), std::string::npos) << c.what << ": " << TechnologyProblem(s, p);
    // A disabled operation is not written out.
    if (p.operations[0].params[4] == 0) {
      p.operations[0].flag = 0;
      EXPECT_EQ(TechnologyProblem(s, p), "") << c.what;
    }
  }
  // The operation is named, or told by its place when it has no name.
  MachiningProgram p;
  p.operations = {cut(), cut()};
  p.operations[1].params[9] = -2147484;
  EXPECT_EQ(TechnologyProblem(TechnologySettings{}, p),
            "«square»: скорость шпинделя (SPND) = -2147484 — недопустимое значение");
  p.operations[1].name.clear();
  EXPECT_EQ(TechnologyProblem(TechnologySettings{}, p),
            "операция 2: скорость шпинделя (SPND) = -2147484 — недопустимое значение");
}

// A 3D toolpath's operation has no working height and carries the mark in
// its place: read back from the settings file and accepted for that
// operation alone; any other height beyond the range stays refused.
TEST_F(UvpostTest, WorkHeightMarkBelongsTo3DToolpaths) {
  struct Read {
    const char* height;
    bool refused;
  };
  const Read reads[] = {{"-2000000", false}, {"-2000001", true}, {"-1999999", true}, {"-1000000", false}};
  for (const Read& r : reads) {
    reset_settings();
    current_detail_path() = path("part.det");
    plat::ui::reset();
    spit(path("mode.stg"), std::string("0 0\n1200 \n-1 -1 150 100 300\n20 5 ") + r.height + " 0 \n");
    ModeStgRead();
    EXPECT_EQ(settings().refused.empty(), !r.refused) << r.height << ": " << settings().refused;
    EXPECT_EQ(errors_shown().size(), r.refused ? 1u : 0u) << r.height;
    if (!r.refused) {
      EXPECT_EQ(settings().height_work, std::stod(r.height));
    }
  }
  struct Operation {
    int16_t type;
    double height;
    bool refused;
  };
  const Operation ops[] = {{OP_3D, kNoWorkHeight, false}, {OP_2D, kNoWorkHeight, true},
                           {OP_CYCL, kNoWorkHeight, true}, {OP_3D, -2000001.0, true},
                           {OP_3D, 2e6, true},             {OP_3D, -5, false}};
  for (const Operation& o : ops) {
    TechnologySettings s;
    s.height_work = o.height;
    MachiningProgram p;
    ProgOperation op;
    op.type = o.type;
    op.params[4] = 200;
    op.params[5] = 20;
    op.params[7] = o.height;
    p.operations = {op};
    const std::string why = TechnologyProblem(s, p);
    EXPECT_EQ(why.empty(), !o.refused) << o.type << " " << o.height << ": " << why;
    if (o.refused) {
      EXPECT_NE(why.find("HWRK"), std::string::npos) << why;
    }
  }
}

TEST_F(UvpostTest, AWriteFailureIsReportedAndKeepsTheRecord) {
  current_detail_path() = path("missing/folder/part.det");
  EXPECT_EQ(ModeStgWrite(), 801);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("801"), std::string::npos);
}

}  // namespace
