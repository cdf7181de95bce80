// The 23 dialog functions through real script runs, with the dialog shown
// headless and answered by the UI driver.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui_driver.h"
#include "sample_dialog.h"
#include "script_host.h"
#include "zsldlg/zsldlg.h"

using namespace zsltest;
namespace ui = plat::ui;

namespace {

// Each test gets a fresh fixture, so its own script host and dlg.rrc. Resetting the driver before
// and after keeps queued answers from passing between tests. Scripts that must finish without
// errors go through run; host.run is called directly where the raw output is compared.
class DlgFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::reset();
    host.prepare = [] { RegisterDlgFunc(nullptr); };
    write_rrc("dlg.rrc", zsldlg::encode_rrc(zsldlgtest::sample_dialog()));
  }
  void TearDown() override { ui::reset(); }
  std::string write_rrc(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (host.dir() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  // Runs body after loading dlg.rrc; D$ holds the dialog's name.
  std::string run(const std::string& body) {
    // Every run loads the file again, so changes made by an earlier script are gone and a test
    // that rewrites dlg.rrc first gets the new dialog.
    RunResult r = host.run("CALL LOADDIALOG(\"" + (host.dir() / "dlg.rrc").string() + "\", N#)\nD$ = \"IDD_MAIN_DIALOG_1\"\n" + body);
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0].text + " " + r.errors[0].message);
    return squeeze(r.out);
  }
  // PRINT pads numbers to columns: one blank between items, none at line ends.
  static std::string squeeze(const std::string& out) {
    // The text " 0  1 \n" comes out as "0 1\n". Runs are already cut to one blank when the line
    // end arrives, so a single pop_back is enough.
    std::string s;
    for (char c : out) {
      if (c == ' ' && (s.empty() || s.back() == ' ' || s.back() == '\n')) continue;
      if (c == '\n' && !s.empty() && s.back() == ' ') s.pop_back();
      s += c;
    }
    return s;
  }
  ScriptHost host;
};

// The name is judged before the file is looked for: .RRC and dlg.rcc are not written here, yet
// they give -1 and not the -2 of a missing file. A load that succeeds gives the header's number,
// 1001 in the sample.
TEST_F(DlgFunctions, LoadGivesTheNumberOrTheReason) {
  // With this file in place, the -1 for DLG.RRC comes from how the name is spelled, not from a
  // missing file.
  write_rrc("DLG.RRC", zsldlg::encode_rrc(zsldlgtest::sample_dialog()));
  write_rrc("empty.rrc", {0, 0, 0, 0});
  write_rrc("broken.rrc", {1, 0, 0, 0, 16, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 99, 0, 0, 0});
  const struct {
    const char* name;
    int result;
  } cases[] = {{"dlg.rrc", 1001}, {"DLG.RRC", -1}, {".RRC", -1}, {"dlg.rcc", -1},
               {"missing.rrc", -2}, {"empty.rrc", -3}, {"broken.rrc", -3}};
  for (const auto& c : cases) {
    RunResult r = host.run("CALL LOADDIALOG(\"" + (host.dir() / c.name).string() + "\", N#)\nPRINT N#\n");
    EXPECT_EQ(r.out, std::to_string(c.result) + "\n") << c.name;
  }
}

// An unknown dialog gives -1, an unknown control -2. A radio button passed to ISCHECKED gives -2
// as well, so a control of the wrong kind counts as not found.
TEST_F(DlgFunctions, WrongDialogOrControlNames) {
  EXPECT_EQ(run("CALL SETINTVALUE(\"OTHER\", \"ID_EDIT_1\", 5, R#)\nPRINT R#\n"
                "CALL SETINTVALUE(D$, \"ID_NONE\", 5, R#)\nPRINT R#\n"
                "CALL ISCHECKED(D$, \"ID_RADIOBUTTON_1\", S#, R#)\nPRINT R#\n"
                "CALL RESETDIALOG(\"OTHER\", R#)\nPRINT R#\nCALL RESETDIALOG(D$, R#)\nPRINT R#\n"),
            "-1\n-2\n-2\n-1\n0\n");
}

// The steps of the first script share one loaded dialog. An edit without a value reads as 0 with
// result 0; 2.5 reads as the integer 2 but keeps its text; a cleared edit reads as 0 again.
TEST_F(DlgFunctions, EditValues) {
  EXPECT_EQ(run("CALL GETINTVALUE(D$, \"ID_EDIT_1\", I#, R#)\nPRINT I#; R#\n"
                "CALL SETREALVALUE(D$, \"ID_EDIT_1\", 2.5, R#)\nCALL GETINTVALUE(D$, \"ID_EDIT_1\", I#, R#)\nPRINT I#\n"
                "CALL GETTEXTVALUE(D$, \"ID_EDIT_1\", T$, R#)\nPRINT T$\n"
                "CALL SETINTVALUE(D$, \"ID_EDIT_2\", -17, R#)\nCALL GETREALVALUE(D$, \"ID_EDIT_2\", X, R#)\nPRINT X\n"
                "CALL CLEARVALUE(D$, \"ID_EDIT_2\", R#)\nCALL GETINTVALUE(D$, \"ID_EDIT_2\", I#, R#)\nPRINT I#\n"),
            "0 0\n2\n2.5\n-17\n0\n");
  // No length limit on values.
  EXPECT_EQ(run("CALL SETTEXTVALUE(D$, \"ID_EDIT_1\", SPACE$(400) + \"x\", R#)\n"
                "CALL GETTEXTVALUE(D$, \"ID_EDIT_1\", T$, R#)\nPRINT LEN(T$)\n"),
            "401\n");
}

// The sample starts with radio buttons 1 and 3 set, one in each group box. Selecting button 2 must
// clear both, so the clearing crosses the group boxes and gives 0 1 0 0. A check value of 5 reads
// back as 1.
TEST_F(DlgFunctions, SelectingARadioButtonClearsAllOthers) {
  EXPECT_EQ(run("CALL SETSELECT(D$, \"ID_RADIOBUTTON_2\", 1, R#)\n"
                "CALL ISSELECTED(D$, \"ID_RADIOBUTTON_1\", S1#, R#)\nCALL ISSELECTED(D$, \"ID_RADIOBUTTON_2\", S2#, R#)\n"
                "CALL ISSELECTED(D$, \"ID_RADIOBUTTON_3\", S3#, R#)\nCALL ISSELECTED(D$, \"ID_RADIOBUTTON_4\", S4#, R#)\n"
                "PRINT S1#; S2#; S3#; S4#\n"
                "CALL SETSELECT(D$, \"ID_RADIOBUTTON_2\", 0, R#)\nCALL ISSELECTED(D$, \"ID_RADIOBUTTON_2\", S#, R#)\nPRINT S#\n"
                "CALL SETCHECK(D$, \"ID_CHECK_1\", 5, R#)\nCALL ISCHECKED(D$, \"ID_CHECK_1\", S#, R#)\nPRINT S#\n"),
            "0 1 0 0\n0\n1\n");
}

// Positions count from 0, so the three items are 0 to 2. Adding at 99 is accepted and makes four,
// while deleting at 3 gives -3 and changes nothing. Selecting -1 also gives -3, yet it drops the
// selection the sample starts with: GETELEMENT then gives -1 and an empty text. Where the first
// call's result is printed after a second call, the second one writes to R2#.
TEST_F(DlgFunctions, DropLists) {
  struct Case {
    const char* body;
    const char* out;
  } cases[] = {
      {"CALL ADDELEMENT(D$, \"ID_LIST\", \"четыре\", 99, R#)\nCALL GETLISTDIMENSION(D$, \"ID_LIST\", C#, R2#)\nPRINT R#; C#\n", "0 4\n"},
      {"CALL ADDELEMENT(D$, \"ID_LIST\", \"ноль\", 0, R#)\nCALL SETSELELEMENTNUM(D$, \"ID_LIST\", 0, R#)\n"
       "CALL GETELEMENT(D$, \"ID_LIST\", T$, I#, R#)\nPRINT T$; I#\n", "ноль 0\n"},
      {"CALL DELETEELEMENTNUM(D$, \"ID_LIST\", 3, R#)\nCALL GETLISTDIMENSION(D$, \"ID_LIST\", C#, R2#)\nPRINT R#; C#\n", "-3 3\n"},
      {"CALL DELETEELEMENTNUM(D$, \"ID_LIST\", 0, R#)\nCALL GETLISTDIMENSION(D$, \"ID_LIST\", C#, R2#)\nPRINT R#; C#\n", "0 2\n"},
      {"CALL DELETEELEMENT(D$, \"ID_LIST\", \"два\", I#, R#)\nPRINT I#; R#\n"
       "CALL DELETEELEMENT(D$, \"ID_LIST\", \"два\", I#, R#)\nPRINT I#; R#\n", "1 0\n-1 -3\n"},
      {"CALL SETSELELEMENTNUM(D$, \"ID_LIST\", -1, R#)\nCALL GETELEMENT(D$, \"ID_LIST\", T$, I#, R2#)\nPRINT R#; I#; LEN(T$)\n", "-3 -1 0\n"},
      {"CALL SETSELELEMENT(D$, \"ID_LIST\", \"три\", I#, R#)\nPRINT I#; R#\n"
       "CALL SETSELELEMENT(D$, \"ID_LIST\", \"пять\", I#, R#)\nPRINT I#; R#\n", "2 0\n-1 -3\n"},
      {"CALL DELETEALLELEMENTS(D$, \"ID_LIST\", R#)\nCALL GETLISTDIMENSION(D$, \"ID_LIST\", C#, R#)\nPRINT C#\n", "0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.body), c.out) << c.body;
}

TEST_F(DlgFunctions, ShowTakesTheUsersEntriesAndTheButtonName) {
  ui::DialogAnswer a;
  a.name = "IDD_MAIN_DIALOG_1";
  // Fields are matched by control number as set in the sample. Index 2 of the list is its third
  // item, so the script reads back три 2.
  a.fields = {{3001, ui::FieldValue::Kind::Text, "12.5"},
              {6004, ui::FieldValue::Kind::Check, "", 1},
              {7001, ui::FieldValue::Kind::Check, "", 1},
              {8001, ui::FieldValue::Kind::Select, "", 2}};
  a.button = 2001;  // shared by ID_OK and ID_TWIN: the first is named
  ui::push_dialog(a);
  EXPECT_EQ(run("CALL SETTEXTVALUE(D$, \"ID_EDIT_2\", \"shown\", R#)\n"
                "CALL SHOWDIALOG(D$, B$, R#)\nPRINT R#; B$\n"
                "CALL GETREALVALUE(D$, \"ID_EDIT_1\", X, R#)\nCALL GETTEXTVALUE(D$, \"ID_EDIT_2\", T$, R#)\nPRINT X; T$\n"
                "CALL ISSELECTED(D$, \"ID_RADIOBUTTON_4\", S#, R#)\nCALL ISCHECKED(D$, \"ID_CHECK_1\", C#, R#)\n"
                "CALL GETELEMENT(D$, \"ID_LIST\", T$, I#, R#)\nPRINT S#; C#; T$; I#\n"),
            "0 ID_OK\n12.5 shown\n1 1 три 2\n");
  EXPECT_EQ(ui::pending(), 0u);
  std::optional<ui::Shown> shown = ui::last_shown(ui::ShownKind::Dialog);
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->text.find("shown"), std::string::npos) << shown->text;  // the set value was in the field
}

// Closing gives -3 and must leave both the values and B$ as they were. S# takes the show result
// because the GETTEXTVALUE that follows overwrites R#.
TEST_F(DlgFunctions, ClosingTheDialogKeepsTheOldValues) {
  ui::DialogAnswer a;
  a.name = "IDD_MAIN_DIALOG_1";
  a.fields = {{3001, ui::FieldValue::Kind::Text, "typed"}};
  a.button = 2;  // the close box
  ui::push_dialog(a);
  EXPECT_EQ(run("B$ = \"before\"\nCALL SETTEXTVALUE(D$, \"ID_EDIT_1\", \"kept\", R#)\nCALL SHOWDIALOG(D$, B$, S#)\n"
                "CALL GETTEXTVALUE(D$, \"ID_EDIT_1\", T$, R#)\nPRINT S#; B$; T$\n"),
            "-3 before kept\n");
}

TEST_F(DlgFunctions, DisabledButtonCannotBePressed) {
  ui::DialogAnswer a;
  a.name = "IDD_MAIN_DIALOG_1";
  a.button = 2002;
  ui::push_dialog(a);
  // Calls host.run directly, so the script's error list need not be empty. Only ENABLECONTROL's 0
  // is compared, which leaves open what the script does after the driver's refusal.
  RunResult r = host.run("CALL LOADDIALOG(\"" + (host.dir() / "dlg.rrc").string() +
                         "\", N#)\nCALL ENABLECONTROL(\"IDD_MAIN_DIALOG_1\", \"ID_CANCEL\", 0, R#)\nPRINT R#\n"
                         "CALL SHOWDIALOG(\"IDD_MAIN_DIALOG_1\", B$, R#)\n");
  EXPECT_EQ(r.out.substr(0, 2), "0\n");
  EXPECT_FALSE(ui::errors().empty());  // the driver refused to press a disabled button
}

}  // namespace

namespace {

// Dialog files found by fuzzing: positions and sizes at the ends of the
// ints convert to dialog units without overflow, and the dialog shows and
// closes.
TEST_F(DlgFunctions, FarPositionsAndSizesShowAndClose) {
  const struct {
    const char* what;
    int32_t x, y, width, height;
  } cases[] = {
      {"a header 1342177280 wide", 0, 0, 1342177280, 300},
      {"a header at the largest ints", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {"a header at the smallest ints", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
  };
  for (const auto& c : cases) {
    zsldlg::RrcDialog d = zsldlgtest::sample_dialog();
    // Both the header and a button get the extreme values. Even twice 1342177280 is more than an
    // int32_t holds (2147483647), so multiplying it in 32 bits would overflow.
    d.header.x = c.x, d.header.y = c.y, d.header.width = c.width, d.header.height = c.height;
    d.push_buttons[0].x = c.x, d.push_buttons[0].height = c.height;
    write_rrc("dlg.rrc", zsldlg::encode_rrc(d));
    ui::DialogAnswer a;
    a.name = "IDD_MAIN_DIALOG_1";
    a.button = 2;  // the close box
    ui::push_dialog(a);
    EXPECT_EQ(run("CALL SHOWDIALOG(D$, B$, R#)\nPRINT R#\n"), "-3\n") << c.what;
    // Keeps an answer that a failed case left in the queue from reaching the next case.
    ui::reset();
  }
}

}  // namespace
