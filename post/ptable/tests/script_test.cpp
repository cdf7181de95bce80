/*
 * Checks that the settings record survives being written as a script and read back, and that
 * scripts and failures of other kinds are handled without loss. TablePostWriter and
 * TablePostReader take no settings as arguments: both work on the process-wide record, so a test
 * fills it before writing and resets or alters it before reading, to see what the script really
 * restored. The files lie in the fixture's own folder, where put_library supplies the shared file
 * and the template that the writer copies in. Errors pile up in the UI driver until it is reset,
 * which is why loops that count them reset it for each case.
 */
#include <gtest/gtest.h>

#include "platform/fault_injection.h"
#include "ptable_fixture.h"

namespace {

using namespace ptable;

// Repeats a whole string, since a Cyrillic letter is two bytes in UTF-8 and the std::string fill
// constructor repeats single bytes only.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
using namespace ptable_test;

// Every value changed from its default, so that a round trip shows each one.
TablePostSettings all_changed() {
  // The numbering switch is left at its default: with numbering off the script omits the number
  // lines, and nstart, nstep, nmaxnom and type_nom_proc could not come back. A setting added to
  // the record needs a line here, or the round trip does not show its loss.
  TablePostSettings s;
  s.comment = "Фрезерный станок 6Р13";
  s.rdiscr = 0.0025;
  s.rmax = 999999.9;
  s.emul_q = s.pr_must_ij = 1;
  s.format = "!4";
  s.coord_system = "X-Y+Z+";
  s.radius_system = "I-J+K+";
  s.units_impulses = s.move_incremental = 1;
  s.arc_mode = kArcIncremental;
  s.pr_xiyj = 1;
  s.nkadrform = "N5";
  s.nstart = 10;
  s.nstep = 5;
  s.nmaxnom = 9999;
  s.type_nom_proc = 2;
  s.sub_begin = 1;
  s.str_procedure = "P%.3d";
  s.str_procret = "/M99/";
  s.str_call = "M98P%d";
  s.str_proc_begin = "G91 G17";
  s.str_proc_after = "G90 G17";
  s.str_prog_begin = "G54";
  s.from_x0y0z0 = s.all_x0y0z0 = 1;
  s.pr_x0_y0_z0 = 2;
  s.before_x0_y0_z0 = "G28";
  s.after_x0_y0_z0 = "M1";
  s.lcomp_x0y0z0 = s.only_x0y0z0 = 1;
  s.pr_par_tools = s.list_tools_at_start = s.pr_comments = 1;
  s.beg_comments = "[";
  s.end_comments = "]";
  s.c_diam = "Диаметр=";
  s.c_rad = "R:";
  s.c_rf = "r:";
  s.c_len = "Длина=";
  s.c_conus = "A:";
  s.c_dt = "T:";
  s.str_header = {"%%/O%d/", "/(%s)/", "/G40 G80/", "/G21/"};
  s.pr_header = {1, 1, 2, 1};
  s.str_end = {"/M30/", "/%/", "/O%d/", "/M2/"};
  s.pr_end = {2, 1, 1, 2};
  s.end_ascii = 37;
  s.g_planexy = "G17.1";
  s.g_planeyz = "G19.1";
  s.g_planezx = "G18.1";
  s.g_locate = "G00";
  s.g_line = "G01";
  s.g_arc_clw = "G02";
  s.g_arc_cclw = "G03";
  s.first_gfun = "G43";
  s.first_gfun_m = "M6";
  s.gfun_g9 = "G9";
  s.gfun_g9fmax = "F500";
  s.pr_plane = {0, 1};
  s.pr_prim = {0, 0, 0};
  // Has to be on together with the changed rfeed below, because the feed reaches the script only
  // with rapid emulation.
  s.emul_rapid = 1;
  s.rfeed = 12345.5;
  s.first_tool_gfun = 1;
  s.only_first_gfun = 1;
  s.pr_condg9 = 4;
  s.strtool_bef1 = "M5";
  s.strtool_form1 = "T%d";
  s.strtool_bef2 = "G28";
  s.strtool_form2 = "T%dM06";
  s.str_return = "G28 Z0";
  s.strtool_aft_fsf = "G54";
  s.strtool_aft = "G55";
  s.strtool_nxt = "T%d/";
  s.strtool_fst_end = "T1";
  s.prtool_k = 3;
  s.cancel_first_tool = s.pr_2fstmove = s.pr_3endmove = 1;
  s.sclw = "M03";
  s.scclw = "M04";
  s.soff = "M05";
  s.cool_on = "M07";
  s.cool_off = "M09";
  s.pr_s_pol = 3;
  s.pr_skadr_tool = 1;
  s.pr_skadr = 1;
  s.pr_soff = 1;
  s.pr_cool = 2;
  s.cycle_library = "sh_cycles_fanuc";
  s.cycl_adr = "G8";
  s.cycl_call = "M99";
  s.cycl_end = "G80 G98";
  s.nom_cycl_st = 0;
  s.cycl_first_z = 1;
  s.feed_before_cycle = 0;
  s.cycl_first_point = 1;
  s.pr_cycl_end_z = 2;
  s.cool_before_cycl = 1;
  s.cyclp_adr_pol = 2;
  s.cycl_call_subr = 1;
  s.ctor_form = "G42 D%d";
  s.ctol_form = "G41 D%d";
  s.cfromr_form = "G40 D0";
  s.cfroml_form = "G40";
  s.lup_form = "G44 H%d";
  s.ldown_form = "G43 H%d";
  s.loff_form = "G49";
  s.ctor_n = 3;
  s.cto_sdw = 20;
  s.lup_n = 1;
  s.ctor_k = s.cfromr_k = s.lup_k = s.loff_k = 2;
  s.pr_comp_vect = s.flag_g36g38 = 1;
  s.pr_tool_comp = 1;
  return s;
}

// The comparison is byte for byte, so code page, CR LF ends and spacing all count. The golden
// script also contains the lines from put_library; changing those means changing defaults.pss too.
TEST_F(PtableTest, DefaultsWriteTheGoldenScript) {
  put_library();
  ASSERT_EQ(TablePostWriter("test", "shablon"), 1);
  const std::string bytes = read_file(post("test.pss"));
  EXPECT_EQ(bytes.rfind(plat::utf8_to_cp1251("REM Постпроцессор test.pss  \r\n \r\nPTABLE# = TRUE#"), 0), 0u);
  EXPECT_EQ(bytes, read_file(GOLDEN_DIR "/defaults.pss"));
  EXPECT_TRUE(errors_shown().empty());
}

// Saved and read back, every value of every page is restored, whatever the
// choices that steer which lines the script holds.
TEST_F(PtableTest, WriteThenReadRestoresEveryValue) {
  put_library();
  const struct {
    const char* name;
    // Each change is applied on top of all_changed(), so a case names only what differs. The
    // lambdas capture nothing and therefore convert to plain function pointers.
    void (*change)(TablePostSettings&);
  } cases[] = {
      {"all changed", [](TablePostSettings&) {}},
      {"defaults", [](TablePostSettings& s) { s = TablePostSettings{}; }},
      {"absolute arcs", [](TablePostSettings& s) { s.arc_mode = kArcAbsolute, s.move_incremental = 0; }},
      {"H33 absolute", [](TablePostSettings& s) { s.arc_mode = kArcH33, s.move_incremental = 0; }},
      {"radius", [](TablePostSettings& s) { s.arc_mode = kArcRadius; }},
      {"flags off", [](TablePostSettings& s) {
         // The optional features are switched off while their texts keep the changed values, so
         // the script must carry those texts even when the feature is unused.
         s.emul_rapid = s.flag_g36g38 = s.pr_tool_comp = s.nom_cycl_st = 0;
         s.first_tool_gfun = s.list_tools_at_start = 0;
         s.pr_cool = 1;
         s.rfeed = TablePostSettings{}.rfeed;  // written only for the rapid emulation
       }},
      // Empty texts everywhere a text is allowed to be empty.
      {"empty texts", [](TablePostSettings& s) {
         s.format = s.coord_system = s.radius_system = s.str_procedure = s.str_call = "";
         s.str_header = {};
         s.str_end = {};
         s.sclw = s.cycl_adr = s.cycl_end = s.ctor_form = s.loff_form = "";
         s.comment = "";
       }},
      // Texts at their capacity: the value lines grow past 255 characters.
      {"long texts", [](TablePostSettings& s) {
         s.str_procedure = std::string(kCommentChars, 'P');
         // The limits count characters, not bytes: kCommentChars of this letter take twice as many
         // bytes in the record and one byte each in the cp1251 script. The Latin text above covers
         // the case where both counts agree.
         s.str_prog_begin = repeat("Ж", kCommentChars);
         // The prefix takes three characters, so the name is exactly kNameChars long.
         s.cycle_library = "sh_" + std::string(kNameChars - 3, 'c');
         s.comment = repeat("Я", kCommentChars);
         s.g_line = std::string(kPageTextChars, 'G');
         s.sclw = repeat("Ш", kCommandTextChars);
       }},
  };
  for (const auto& c : cases) {
    TablePostSettings want = all_changed();
    c.change(want);
    table_post_settings() = want;
    ASSERT_EQ(TablePostWriter("round", "shablon"), 1) << c.name;
    // Without the reset the reader could leave a value alone and the comparison would still pass.
    reset_table_post_settings();
    // Where the wanted library is the default one, the reset has already put it there; another
    // name is set so that the reader has to restore it.
    if (want.cycle_library == TablePostSettings{}.cycle_library) table_post_settings().cycle_library = "sh_other";
    ASSERT_EQ(TablePostReader("round"), 1) << c.name;
    TablePostSettings got = table_post_settings();
    // The pages' script and template names are not in the script.
    got.script_name = want.script_name, got.template_name = want.template_name;
    EXPECT_TRUE(got == want) << c.name;
    // The whole-record comparison above does not say which value differs; these repeat three of
    // them so that a failure shows both sides.
    EXPECT_EQ(got.comment, want.comment) << c.name;
    EXPECT_EQ(got.cycle_library, want.cycle_library) << c.name;
    EXPECT_EQ(got.rmax, want.rmax) << c.name;
  }
  EXPECT_TRUE(errors_shown().empty());
}

// The incremental choice matters for the library only in the incremental and H33 modes; absolute
// and radius use the same file either way. MOVE$ is still written for it in all modes, so the
// choice itself is not lost.
TEST_F(PtableTest, ArcCentreModesChooseTheirMoveLibrary) {
  put_library();
  const struct {
    int arc_mode, incremental;
    const char* moder;
    const char* library;
    bool h33;
  } cases[] = {
      {kArcAbsolute, 0, "MODER$ = \"ABS\"", "#uses <lib/move_abs.pss> ", false},
      {kArcAbsolute, 1, "MODER$ = \"ABS\"", "#uses <lib/move_abs.pss> ", false},
      {kArcIncremental, 0, "MODER$ = \"INCR\"", "#uses <lib/move_abs_incr.pss> ", false},
      {kArcIncremental, 1, "MODER$ = \"INCR\"", "#uses <lib/move_incr.pss> ", false},
      {kArcH33, 0, "MODER$ = \"INCR\"", "#uses <lib/move_abs_incr.pss> ", true},
      {kArcH33, 1, "MODER$ = \"INCR\"", "#uses <lib/move_incr.pss> ", true},
      {kArcRadius, 0, "MODER$ = \"R\"", "#uses <lib/move_abs_rad.pss> ", false},
      {kArcRadius, 1, "MODER$ = \"R\"", "#uses <lib/move_abs_rad.pss> ", false},
  };
  for (const auto& c : cases) {
    reset_table_post_settings();
    table_post_settings().arc_mode = c.arc_mode;
    table_post_settings().move_incremental = c.incremental;
    ASSERT_EQ(TablePostWriter("moves", "shablon"), 1);
    // script_utf8 drops the CR bytes and converts from cp1251, so the expected texts can use plain
    // line feeds and UTF-8.
    const std::string text = script_utf8("moves");
    const size_t moder = text.find(c.moder);
    ASSERT_NE(moder, std::string::npos) << c.arc_mode << c.incremental;
    // H33 and incremental arcs share MODER$ = "INCR" and the same libraries; this line is what
    // tells them apart when the script is read.
    const std::string h33 = "\npr_abs# = TRUE#      ' Задание центра дуги по правилам стойки Н33\n";
    EXPECT_EQ(text.find(h33) != std::string::npos, c.h33);
    // The search starts at the MODER$ line, so the library line has to come after it; the line
    // feeds on both sides demand a whole line.
    EXPECT_NE(text.find("\n" + std::string(c.library) + "\n", moder), std::string::npos) << c.library;
    EXPECT_EQ(text.find("\nMOVE$ = \"INCR\"") != std::string::npos, c.incremental == 1);
    // No mode has the value -1, so the check below passes only if the reader sets the mode from
    // the script.
    table_post_settings().arc_mode = -1;
    ASSERT_EQ(TablePostReader("moves"), 1);
    EXPECT_EQ(table_post_settings().arc_mode, c.arc_mode);
    EXPECT_EQ(table_post_settings().move_incremental, c.incremental);
  }
}

TEST_F(PtableTest, NumberingOffWritesAnEmptyFormatAndKeepsTheNumbers) {
  put_library();
  // Refers to the process's own record, so the checks at the end see what the reader stored
  // without fetching it again.
  TablePostSettings& s = table_post_settings();
  s.numbering = 0;
  s.nstart = 7;
  ASSERT_EQ(TablePostWriter("nonum", "shablon"), 1);
  const std::string text = script_utf8("nonum");
  EXPECT_NE(text.find("\nNKADRFORM$=\"\"       ' Формат номера кадра \n \nfrom_x0y0z0#"), std::string::npos);
  // The line feed before type_nom_proc# limits the search to a line that starts with the key.
  for (const char* key : {"NSTART#", "NSTEP#", "NMAXNOM#", "\ntype_nom_proc#"})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  // These differ from what was written. The empty format in the script must switch numbering off
  // again, while nstart stays 3, not 7, because the script has no NSTART# line to read.
  s.numbering = 1;
  s.nkadrform = "N4";
  s.nstart = 3;
  ASSERT_EQ(TablePostReader("nonum"), 1);
  EXPECT_EQ(s.numbering, 0);
  EXPECT_EQ(s.nkadrform, "");
  EXPECT_EQ(s.nstart, 3);
}

// Looks at places where the exact line breaks and spacing matter: a flag written as a number, the
// cycle library with its blank line, a percent sign that must come through literally, and the
// joins where the shared file and the template are copied in.
TEST_F(PtableTest, LinesThatShareOrSplitAreWrittenAsOne) {
  put_library();
  ASSERT_EQ(TablePostWriter("lines", "shablon"), 1);
  const std::string text = script_utf8("lines");
  EXPECT_NE(text.find("\npr_tool_comp# = 0  \n"), std::string::npos);
  EXPECT_NE(text.find("\n#uses <lib/sh_cycles_own.pss> \n\n'--cycl_adr$"), std::string::npos);
  EXPECT_NE(text.find("\n'--задаются символы %d. При"), std::string::npos);
  EXPECT_NE(text.find("\nCONST RMAX = 999999             '"), std::string::npos);
  // The template follows the closing line; the shared file the check line.
  EXPECT_NE(text.find("\nEND_PAR#=TRUE# ' -\n' template\nCALL MAIN\n"), std::string::npos);
  EXPECT_NE(text.find("\nPTABLE# = TRUE#      ' Табличный постпроцессор \nDIM X(10)\n \n"), std::string::npos);
}

// Saving and reading again leaves the comment and the largest radius as
// they were, however often it is done.
TEST_F(PtableTest, RepeatedSavesKeepTheCommentAndTheLargestRadius) {
  put_library();
  table_post_settings().rmax = 999999.9;
  // A small loss would add up or show here. The comment line is written with two spaces after the
  // text, which the reader must strip, and 999999.9 needs seven significant digits: with six it
  // would become 1e+06.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(TablePostWriter("again", "shablon"), 1);
    ASSERT_EQ(TablePostReader("again"), 1);
  }
  EXPECT_EQ(table_post_settings().comment, "Постпроцессор test.pss");
  EXPECT_EQ(table_post_settings().rmax, 999999.9);
  EXPECT_NE(script_utf8("again").find("CONST RMAX = 999999.9 "), std::string::npos);
}

TEST_F(PtableTest, CycleLibraryOfAnyNameIsReadBack) {
  put_library();
  // The name lacks the sh_ prefix of the default, so the reader cannot find the library line by
  // that prefix.
  table_post_settings().cycle_library = "heidenhain_cycles";
  ASSERT_EQ(TablePostWriter("cycles", "shablon"), 1);
  // Set back to the default name, so that the expected one can come only from the script.
  table_post_settings().cycle_library = "sh_cycles_own";
  ASSERT_EQ(TablePostReader("cycles"), 1);
  EXPECT_EQ(table_post_settings().cycle_library, "heidenhain_cycles");
}

TEST_F(PtableTest, ScriptsThatAreNotTablePostprocessorsAreRefusedAndLeftAlone) {
  put_library();
  const std::string hand_written = "REM my own\r\nPTABLE# = FALSE#\r\nNSTART# = 99\r\n";
  const struct {
    const char* text;
    // The expected result: 1 for a table postprocessor and 0 for any other script; a missing file
    // gives -1, checked after the loop. With both a TRUE# and a later FALSE# line the result is 0.
    int kind;
  } cases[] = {{"REM x\nDIM A\n", 0},
               {"PTABLE# = TRUE#\nDIM A\n", 0},  // the first line is never the check line
               {"REM x\n' PTABLE# = TRUE#\n", 0},
               {"REM x\nPTABLE# = TRUE#\nPTABLE# = FALSE#\n", 0},
               {"REM x\r\nPTABLE# = TRUE#  ' yes\r\n", 1},
               {"REM x\nPTABLE# = TRUE#\n", 1}};
  for (const auto& c : cases) {
    write_file(post("kind.pss"), c.text);
    EXPECT_EQ(IsTablePostScript(post("kind.pss").c_str()), c.kind) << c.text;
  }
  EXPECT_EQ(IsTablePostScript(post("absent.pss").c_str()), -1);

  write_file(post("own.pss"), hand_written);
  EXPECT_EQ(TablePostWriter("own", "shablon"), 0);
  EXPECT_EQ(TablePostReader("own"), 0);
  EXPECT_EQ(read_file(post("own.pss")), hand_written);
  // The refused script says 99; the default 1 shows that the reader stopped before taking any
  // value.
  EXPECT_EQ(table_post_settings().nstart, 1);
  const auto errors = error_titles();
  // One error comes from the writer and one from the reader, since both refuse the script.
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& e : errors) EXPECT_NE(e.find("1607"), std::string::npos) << e;

  // A script that is not there reads nothing and says nothing.
  plat::ui::reset();
  // The driver was reset just before, so the two errors above do not count in the next check.
  EXPECT_EQ(TablePostReader("absent"), 0);
  EXPECT_TRUE(errors_shown().empty());
}

// A missing library file is reported but does not stop the save: the writer still returns 1.
// Without the shared file the template is left out as well, even when it exists, as the first case
// shows.
TEST_F(PtableTest, MissingLibraryFilesAreNamedAndLeftOut) {
  const struct {
    bool shared, templ;
    int errors;
    bool has_shared, has_template;
  } cases[] = {{false, true, 1, false, false}, {true, false, 1, true, false}, {false, false, 2, false, false}};
  for (const auto& c : cases) {
    plat::ui::reset();
    // The files of the case before are removed first; fs::remove does not mind a file that is not
    // there.
    fs::remove(lib("defdim.pss"));
    fs::remove(lib("shablon.pss"));
    if (c.shared) write_file(lib("defdim.pss"), "DIM X(10)\n");
    if (c.templ) write_file(lib("shablon.pss"), "CALL MAIN\n");
    ASSERT_EQ(TablePostWriter("nolib", "shablon"), 1);
    const auto errors = error_titles();
    ASSERT_EQ(static_cast<int>(errors.size()), c.errors);
    for (const auto& e : errors) EXPECT_NE(e.find("110"), std::string::npos) << e;
    // The count alone would not tell which file was reported, so one message must hold the full
    // path of the shared file.
    if (!c.shared) {
      bool named = false;
      for (const auto& e : errors) named = named || e.find(lib("defdim.pss").string()) != std::string::npos;
      EXPECT_TRUE(named);
    }
    const std::string text = script_utf8("nolib");
    EXPECT_EQ(text.find("DIM X(10)") != std::string::npos, c.has_shared);
    EXPECT_EQ(text.find("CALL MAIN") != std::string::npos, c.has_template);
    // The closing line with its line feed is 19 characters long. It ends the script in all three
    // cases because none of them gets a template appended.
    EXPECT_EQ(text.substr(text.size() - 19), "END_PAR#=TRUE# ' -\n");
  }
}

TEST_F(PtableTest, ReadingTakesLfLinesAndIgnoresKeysInComments) {
  const std::string script =
      "REM Фрезерный   \n"
      "PTABLE# = TRUE#\n"
      "'--При pr_s_pol# = 3 в одном кадре\n"
      "pr_list_tools# = TRUE#\n"
      "pr_list_tools# = FALSE#\n"
      "NSTART#  =  x\n"
      "NSTEP# =  4\n"
      "pr_s_pol# = 7     '  \n"
      "SCLW$ = \"M13\n"
      "CONST RFEED = 1500\n"
      "END_PAR#=TRUE# ' -\n"
      "NMAXNOM# = 5\n";
  write_file(post("lf.pss"), plat::utf8_to_cp1251(script));
  TablePostSettings& s = table_post_settings();
  // Starts at 1 so that the 0 expected below proves the FALSE# line was read.
  s.list_tools_at_start = 1;
  ASSERT_EQ(TablePostReader("lf"), 1);
  EXPECT_EQ(s.comment, "Фрезерный");
  EXPECT_EQ(s.list_tools_at_start, 0);  // the later line decides
  EXPECT_EQ(s.nstart, 1);               // not a number: unchanged
  EXPECT_EQ(s.nstep, 4);
  EXPECT_EQ(s.pr_s_pol, 7);             // out of range: kept as read
  EXPECT_EQ(s.sclw, "M3");              // one quote only: unchanged
  EXPECT_EQ(s.rfeed, 1500);
  EXPECT_EQ(s.nmaxnom, 0);              // after the closing line
}

// A text holding a double quote would end its value early and break the
// script: nothing is written.
TEST_F(PtableTest, QuotedTextsAreRefusedAndTheScriptKept) {
  put_library();
  ASSERT_EQ(TablePostWriter("quote", "shablon"), 1);
  const std::string before = read_file(post("quote.pss"));
  // The library name stands between angle brackets in its #uses line, so a ">" would end it early
  // just as a quote ends a text.
  const struct {
    const char* name;
    void (*change)(TablePostSettings&);
  } cases[] = {{"header", [](TablePostSettings& s) { s.str_header[2] = "(\"A\")"; }},
               {"format", [](TablePostSettings& s) { s.format = "\""; }},
               {"library", [](TablePostSettings& s) { s.cycle_library = "sh_a>b"; }}};
  for (const auto& c : cases) {
    plat::ui::reset();
    // Brings back valid settings, so that each case has one bad text and shows exactly one error.
    reset_table_post_settings();
    c.change(table_post_settings());
    EXPECT_EQ(TablePostWriter("quote", "shablon"), 0) << c.name;
    ASSERT_EQ(errors_shown().size(), 1u) << c.name;
    EXPECT_NE(errors_shown()[0].title.find("1608"), std::string::npos) << c.name;
    EXPECT_EQ(read_file(post("quote.pss")), before) << c.name;
  }
}

// A save that fails at any step leaves the user's script as it was and no
// temporary beside it.
TEST_F(PtableTest, FailedSaveLeavesTheScriptIntact) {
  put_library();
  ASSERT_EQ(TablePostWriter("keep", "shablon"), 1);
  const std::string before = read_file(post("keep.pss"));
  // Makes the new script differ from the saved one; otherwise an overwritten file would still
  // compare equal.
  table_post_settings().comment = "changed";
  using plat::fault::Point;
  for (Point p : {Point::file_open, Point::file_write, Point::file_flush, Point::file_close, Point::file_rename}) {
    // Lives for one turn of the loop, so each turn breaks a single kind of step, and the save
    // after the loop runs without faults.
    plat::fault::Injection fault(p, 0, plat::fault::Repeat::always);
    EXPECT_EQ(TablePostWriter("keep", "shablon"), 0) << static_cast<int>(p);
    // Proves that the save reached this step; a return of 0 for some other reason would say
    // nothing about it.
    EXPECT_GT(fault.injected(), 0) << static_cast<int>(p);
    EXPECT_EQ(read_file(post("keep.pss")), before) << static_cast<int>(p);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "POST")) ++files;
  EXPECT_EQ(files, 2);  // keep.pss and LIB
  // The same settings now save, so the failures above came from the injected faults and left
  // nothing behind that blocks a later save.
  EXPECT_EQ(TablePostWriter("keep", "shablon"), 1);
  EXPECT_NE(read_file(post("keep.pss")), before);
}

}  // namespace
