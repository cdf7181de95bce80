// The editor as a person uses it: the main dialog, its pages and their
// answers through the UI driver.
#include <gtest/gtest.h>

#include "base/entry_table.h"
#include "ptable/ptable.h"
#include "ptable_fixture.h"

namespace {

using namespace ptable;
using namespace ptable_test;
using S = ptable::TablePostSettings;
using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

// An answer for one control, found by its number on the page: the text typed into it or, for
// check(), the state of a check box or radio button.
FieldValue text(int id, const char* t) { return FieldValue{id, FieldValue::Kind::Text, t, 0, 0}; }
FieldValue check(int id, int v) { return FieldValue{id, FieldValue::Kind::Check, "", v, 0}; }
// Answers are queued and used in order, so a page's answer has to follow the main dialog's answer
// whose button opens that page. Button 1 confirms and 2 cancels; on the main dialog 3 reads a
// script, and the larger numbers used here open a page or the file dialog.
void answer(const char* name, std::vector<FieldValue> fields, int button = 1) {
  plat::ui::push_dialog(DialogAnswer{name, std::move(fields), button});
}

class Editor : public PtableTest {
 protected:
  void SetUp() override {
    PtableTest::SetUp();
    put_library();
  }
  // The checks have to run before the base TearDown, which resets the UI driver. An answer still
  // pending means that a dialog the test expected did not open.
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u);
    EXPECT_TRUE(plat::ui::errors().empty());
    PtableTest::TearDown();
  }
};

// Button 1290 opens POSTPR, the confirmed page leads back to the main dialog, and confirming that
// one writes mill.pss. The two checks together give the H33 arc mode with incremental moves, hence
// MODER$, pr_abs# and move_incr.pss on neighbouring lines.
TEST_F(Editor, SavingWritesThePagesValues) {
  answer("POST_MAIN2", {}, 1290);
  answer("POSTPR", {check(1267, 1), check(1262, 1), text(1145, "999999.9")});
  answer("POST_MAIN2", {text(1288, "mill"), text(1291, "Фреза 6Р13")});
  EXPECT_EQ(POSTPAR_infc_new(), 1);
  const std::string script = script_utf8("mill");
  // rfind from position 0 can match only at the very start, so this asks whether the script begins
  // with the comment line.
  EXPECT_EQ(script.rfind("REM Фреза 6Р13  \n", 0), 0u);
  EXPECT_NE(script.find("\nMODER$ = \"INCR\"   ' Задание центра дуги по правилам стойки Н33\n"
                        "pr_abs# = TRUE#      ' Задание центра дуги по правилам стойки Н33\n"
                        "#uses <lib/move_incr.pss> \n"),
            std::string::npos);
  EXPECT_NE(script.find("\nCONST RMAX = 999999.9 "), std::string::npos);
  EXPECT_TRUE(errors_shown().empty());
}

TEST_F(Editor, CancellingWritesNothingButKeepsRadioChoices) {
  answer("POST_MAIN2", {}, 1290);
  // The answer holds both kinds of control on purpose: cancelling the page drops the typed 5, but
  // the radio choice has already reached the settings.
  answer("POSTPR", {check(1268, 1), text(1145, "5")}, 2);
  answer("POST_MAIN2", {text(1288, "never")}, 2);
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  EXPECT_FALSE(fs::exists(post("never.pss")));
  EXPECT_EQ(table_post_settings().arc_mode, kArcRadius);  // chosen on the page, in force at once
  EXPECT_EQ(table_post_settings().rmax, 999999);          // the page was cancelled
  EXPECT_EQ(table_post_settings().script_name, "test");   // the main dialog was cancelled
}

// A refused number keeps its page open on the field, which shows the
// bound; accepting again takes it.
TEST_F(Editor, RefusedNumbersKeepThePageOpen) {
  const struct {
    int button;
    const char* page;
    std::vector<FieldValue> before;
    int field;
    const char* typed;
    const char* message;
    const char* retyped;  // null: accept the bound the field shows
    double stored;
    // A case sets just one of real and whole, the member that is compared with stored; the other
    // is null.
    double TablePostSettings::*real;
    int TablePostSettings::*whole;
  } cases[] = {
      {1290, "POSTPR", {}, 1145, "2000000", "767", nullptr, 999999.9, &S::rmax, nullptr},
      {1290, "POSTPR", {}, 1278, "-1", "766", nullptr, 0, &S::rdiscr, nullptr},
      {1292, "GFUN", {check(1223, 1)}, 1295, "1e7", "767", nullptr, 999999.9, &S::rfeed, nullptr},
      {1299, "GENERAL1", {}, 1317, "30000", "767", nullptr, 22222, nullptr, &S::nmaxnom},
      {1299, "GENERAL1", {}, 1315, "256", "767", nullptr, 255, nullptr, &S::nstart},
      {1296, "ENDPROG", {}, 1100, "abc", "763", "13", 13, nullptr, &S::end_ascii},
      {1298, "ONCOR", {}, 1314, "-3", "766", nullptr, 0, nullptr, &S::cto_sdw},
  };
  for (const auto& c : cases) {
    // The shown errors and the settings outlive a call of the editor, so both are cleared for each
    // case; otherwise the count of exactly one error would fail from the second case on.
    plat::ui::reset();
    reset_table_post_settings();
    answer("POST_MAIN2", {}, c.button);
    // The before values go ahead of the typed number: on GFUN the feed field is closed until check
    // box 1223 is set, and the driver cannot type into a closed field.
    std::vector<FieldValue> fields = c.before;
    fields.push_back(text(c.field, c.typed));
    answer(c.page, fields);
    // The second answer for the same page is used only if the first was refused. For 2000000 in
    // field 1145 it is empty and accepts the 999999.9 now shown; "abc" breaks no bound that could
    // be shown, so that case types 13 instead.
    answer(c.page, c.retyped ? std::vector<FieldValue>{text(c.field, c.retyped)} : std::vector<FieldValue>{});
    // Cancelling the main dialog makes the call return 0 and writes no script, yet the values of
    // the page confirmed before it stay in the settings.
    answer("POST_MAIN2", {}, 2);
    EXPECT_EQ(POSTPAR_infc_new(), 0) << c.page << " " << c.field;
    ASSERT_EQ(errors_shown().size(), 1u) << c.page << " " << c.field;
    EXPECT_NE(errors_shown()[0].title.find(c.message), std::string::npos) << errors_shown()[0].title;
    const TablePostSettings& s = table_post_settings();
    // The two branches have the common type double, so a whole setting is converted and one
    // comparison serves both kinds.
    EXPECT_EQ(c.real ? s.*c.real : s.*c.whole, c.stored) << c.page << " " << c.field;
  }
}

TEST_F(Editor, CheckBoxesSteerTheirFieldsAndValues) {
  // With rapid emulation the feed is open and the positioning code closed,
  // and the other way round (the driver cannot type into a closed field).
  answer("POST_MAIN2", {}, 1292);
  // The same page is visited twice with opposite choices, so both states of its fields are passed
  // through within one call; the second visit decides the check boxes.
  answer("GFUN", {check(1223, 1), text(1295, "500"), check(1327, 0), check(1222, 1)});
  answer("POST_MAIN2", {}, 1292);
  answer("GFUN", {check(1223, 0), text(1322, "G00"), check(1327, 1), check(1328, 0)});
  // Numbering off closes its fields.
  answer("POST_MAIN2", {}, 1299);
  answer("GENERAL1", {check(1224, 0), check(1229, 1), check(1236, 1)});
  answer("POST_MAIN2", {}, 1297);
  // Control numbers are known only within their page: 1224 switches the numbering on GENERAL1 but
  // feed_before_cycle here.
  answer("CICLEPAR", {check(1226, 1), check(1224, 0), check(1223, 1), text(1341, "drill_cycles")});
  answer("POST_MAIN2", {}, 1298);
  answer("ONCOR", {check(1222, 1), check(1315, 1), check(1233, 1), check(1234, 1)});
  answer("POST_MAIN2", {}, 1294);
  answer("THCOM", {check(1310, 1), check(1309, 1)}, 2);
  answer("POST_MAIN2", {}, 1);
  ASSERT_EQ(POSTPAR_infc_new(), 1);
  const TablePostSettings& s = table_post_settings();
  // The 500 typed on the first visit survives the second one, which closes the feed field without
  // clearing its value.
  EXPECT_EQ(s.rfeed, 500);
  EXPECT_EQ(s.emul_rapid, 0);
  EXPECT_EQ(s.g_locate, "G00");
  EXPECT_EQ(s.first_tool_gfun, 1);
  EXPECT_EQ(s.pr_prim[0], 1);
  EXPECT_EQ(s.pr_prim[1], 0);
  EXPECT_EQ(s.numbering, 0);
  EXPECT_EQ(s.sub_begin, 1);
  EXPECT_EQ(s.type_nom_proc, 2);
  EXPECT_EQ(s.pr_cycl_end_z, 2);
  EXPECT_EQ(s.feed_before_cycle, 0);
  EXPECT_EQ(s.cycl_first_z, 1);
  EXPECT_EQ(s.cycle_library, "drill_cycles");
  EXPECT_EQ(s.ctor_k, 2);
  EXPECT_EQ(s.pr_tool_comp, 1);
  EXPECT_EQ(s.ctor_n, 3);
  EXPECT_EQ(s.lup_n, 2);
  // The cancelled page kept its radio choice and the check box stored with it.
  EXPECT_EQ(s.pr_s_pol, 3);
  EXPECT_EQ(s.pr_skadr_tool, 1);
  const std::string script = script_utf8("test");
  EXPECT_NE(script.find("\nNKADRFORM$=\"\"       ' Формат номера кадра \n"), std::string::npos);
  EXPECT_NE(script.find("\n#uses <lib/drill_cycles.pss> \n"), std::string::npos);
  // The key states the opposite of the setting: first_tool_gfun is 1 here and the line reads
  // FALSE#.
  EXPECT_NE(script.find("\ncansel_first_gfun# = FALSE# 'Выводить для первого инструмента \n"), std::string::npos);
}

// The first answer is refused for its double quote and the page stays open with the check box
// already set. The second answer sends only the text, and pr_comments still ends as 1.
TEST_F(Editor, QuotedTextKeepsThePageOpen) {
  answer("POST_MAIN2", {}, 1302);
  answer("COMMENTS", {text(1156, "\"("), check(1364, 1)});
  answer("COMMENTS", {text(1156, "<")});
  answer("POST_MAIN2", {}, 2);
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("1608"), std::string::npos);
  EXPECT_EQ(table_post_settings().beg_comments, "<");
  EXPECT_EQ(table_post_settings().pr_comments, 1);
}

// Button 3 reads the script named in the field. GENERAL1 is then confirmed untouched, so nstart
// stays 9 only if the page was filled from the values just read and not from the defaults.
TEST_F(Editor, ReadingTakesTheNamedScript) {
  write_file(post("other.pss"), plat::utf8_to_cp1251("REM Другой  \r\nPTABLE# = TRUE#\r\nNSTART#  =  9\r\n"));
  answer("POST_MAIN2", {text(1288, "other")}, 3);
  answer("POST_MAIN2", {}, 1299);
  answer("GENERAL1", {});
  answer("POST_MAIN2", {}, 2);
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  EXPECT_EQ(table_post_settings().nstart, 9);
  EXPECT_EQ(table_post_settings().comment, "Другой");
  // Reading takes the typed name into the settings at once, so cancelling the main dialog
  // afterwards does not bring the old name back.
  EXPECT_EQ(table_post_settings().script_name, "other");
  // A name that is no script reads nothing and says nothing.
  answer("POST_MAIN2", {text(1288, "absent")}, 3);
  answer("POST_MAIN2", {}, 2);
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  EXPECT_EQ(table_post_settings().nstart, 9);
  EXPECT_TRUE(errors_shown().empty());
}

// The chosen file's name replaces the typed one, but choosing does not read the file: the saved
// script starts with the default comment, not with "old". The file may be overwritten because its
// second line marks it as a table postprocessor.
TEST_F(Editor, BrowsingNamesTheChosenScript) {
  write_file(post("chosen.pss"), "REM old\r\nPTABLE# = TRUE#\r\n");
  answer("POST_MAIN2", {text(1288, "typed")}, 1323);
  plat::ui::push_file(post("chosen.pss").string());
  answer("POST_MAIN2", {});
  EXPECT_EQ(POSTPAR_infc_new(), 1);
  EXPECT_EQ(script_utf8("chosen").rfind("REM Постпроцессор test.pss  \n", 0), 0u);
  EXPECT_FALSE(fs::exists(post("typed.pss")));
  // A cancelled file dialog leaves the name.
  answer("POST_MAIN2", {}, 1323);
  plat::ui::push_file_cancel();
  answer("POST_MAIN2", {}, 2);
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  EXPECT_EQ(table_post_settings().script_name, "chosen");
}

// The settings belong to the process and a call does not reset them, so the second save, with
// nothing typed, writes the first call's comment again.
TEST_F(Editor, ASecondCallStartsWithTheFirstCallsValues) {
  answer("POST_MAIN2", {text(1291, "Первый")}, 1);
  ASSERT_EQ(POSTPAR_infc_new(), 1);
  answer("POST_MAIN2", {});
  ASSERT_EQ(POSTPAR_infc_new(), 1);
  EXPECT_EQ(script_utf8("test").rfind("REM Первый  \n", 0), 0u);
}

// With nothing typed the name is the default "test", which here belongs to a script without the
// PTABLE# line. The save is refused with error 1607, and the file keeps its bytes.
TEST_F(Editor, HandWrittenScriptIsNotReplaced) {
  write_file(post("test.pss"), "REM mine\r\nDIM A\r\n");
  answer("POST_MAIN2", {});
  EXPECT_EQ(POSTPAR_infc_new(), 0);
  EXPECT_EQ(read_file(post("test.pss")), "REM mine\r\nDIM A\r\n");
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("1607"), std::string::npos);
}

// The test form is the main dialog from the 2D templates: whatever names
// it shows, confirmed it writes "test" over the template "shape_iso"; its
// pages edit the same settings; cancelled it writes nothing.
TEST_F(Editor, TestFormWritesTheTestScriptOverShapeIso) {
  // SetUp has already put shablon.pss with its CALL MAIN into LIB, so that line would turn up in
  // the script if the template name typed below were used.
  write_file(lib("shape_iso.pss"), "' shape template\nCALL SHAPE\n");
  answer("POST_MAIN", {}, 1290);
  answer("POSTPR", {text(1145, "4321")});
  answer("POST_MAIN", {text(1288, "other"), text(1289, "shablon"), text(1291, "Проба")});
  EXPECT_EQ(TablePostTestForm(), 1);
  EXPECT_FALSE(fs::exists(post("other.pss")));
  const std::string script = script_utf8("test");
  EXPECT_EQ(script.rfind("REM Проба  \n", 0), 0u);
  EXPECT_NE(script.find("\nCONST RMAX = 4321 "), std::string::npos);
  EXPECT_NE(script.find("CALL SHAPE"), std::string::npos);
  EXPECT_EQ(script.find("CALL MAIN"), std::string::npos);  // not the template typed in
  EXPECT_TRUE(errors_shown().empty());
}

TEST_F(Editor, TestFormCancelledWritesNothing) {
  answer("POST_MAIN", {text(1291, "never")}, 2);
  EXPECT_EQ(TablePostTestForm(), 0);
  EXPECT_FALSE(fs::exists(post("test.pss")));
  EXPECT_TRUE(errors_shown().empty());
}

TEST_F(Editor, TestFormIsRegisteredBesideTheEditor) {
  // Both names are emptied first, so entries registered earlier in the process cannot make the
  // checks below pass; only PtableRegisterEntries can fill them again.
  ZorRegisterEntry("TablePostTestForm", nullptr);
  ZorRegisterEntry("POSTPAR_infc_new", nullptr);
  PtableRegisterEntries();
  EXPECT_EQ(zor::shell::find_entry("TablePostTestForm"), reinterpret_cast<void*>(&TablePostTestForm));
  EXPECT_EQ(zor::shell::find_entry("POSTPAR_infc_new"), reinterpret_cast<void*>(&POSTPAR_infc_new));
}

}  // namespace
