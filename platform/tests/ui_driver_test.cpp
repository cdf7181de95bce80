/*
 * Plays the person at the screen from a queue: answers are pushed or parsed from a script, and
 * message boxes, dialogs, file dialogs and input requests take them from the front. A request that
 * finds no answer, or one of the wrong kind, throws instead of waiting. What was shown and what
 * failed is recorded and can be asked for afterwards. Queue and records are shared by the process,
 * so each test starts from a reset.
 */
#include "platform/message_box.h"
#include "platform/program_script.h"
#include "platform/ui_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ui = plat::ui;

namespace {

class UiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::reset(); }
  void TearDown() override {
    ui::reset();
    // A test's taker may hold references to its locals, so it must not outlive the test.
    ui::set_picture_taker(nullptr);
  }
};

TEST_F(UiDriverTest, MessageBoxTakesQueuedAnswerAndRecordsIt) {
  ui::push_message_box(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Сохранить модель?", "Зорва", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  auto last = ui::last_shown(ui::ShownKind::MessageBox);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->title, "Зорва");
  EXPECT_EQ(last->text, "Сохранить модель?");
  // The record keeps the button's name, not its number.
  EXPECT_EQ(last->answer, "No");
  EXPECT_TRUE(ui::was_shown("модель"));
  EXPECT_EQ(ui::pending(), 0u);
}

TEST_F(UiDriverTest, OneButtonBoxAnswersItselfButUsesAQueuedAnswerFirst) {
  EXPECT_EQ(MessageBoxA(nullptr, "Готово", "Зорва", MB_OK), IDOK);
  // With a single button the result is IDOK either way; only the empty queue afterwards shows that
  // the answer was used.
  ui::push_message_box(IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Готово", "Зорва", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(ui::pending(), 0u);
}

TEST_F(UiDriverTest, UnansweredQuestionFailsAtOnceWithAClearError) {
  try {
    MessageBoxA(nullptr, "Удалить траекторию?", "Зорва", MB_YESNO);
    // Reached only if the call returns, which would mean the driver had made up an answer.
    FAIL() << "an unanswered question must not return";
  } catch (const ui::UnansweredPrompt& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("Удалить траекторию?"), std::string::npos) << what;
    EXPECT_NE(what.find("queue is empty"), std::string::npos) << what;
    EXPECT_NE(what.find("Yes/No"), std::string::npos) << what;
  }
  ASSERT_EQ(ui::errors().size(), 1u);
  EXPECT_TRUE(ui::last_shown(ui::ShownKind::Error));
}

TEST_F(UiDriverTest, AnswerOfAnotherKindOrButtonIsAMismatch) {
  ui::push_file("a.mdl");
  EXPECT_THROW(MessageBoxA(nullptr, "?", "Зорва", MB_YESNO), ui::AnswerMismatch);  // the script has drifted
  // Needed between the cases because a mismatched answer stays at the front of the queue and would
  // meet the next request.
  ui::reset();
  ui::push_message_box(IDOK);
  EXPECT_THROW(MessageBoxA(nullptr, "?", "Зорва", MB_YESNO), ui::AnswerMismatch);  // OK is not offered
  ui::reset();
  ui::push_message_box(IDYES);
  EXPECT_THROW(ui::take_file("Открыть", false), ui::AnswerMismatch);
  ui::reset();
  ui::push_dialog({"OTHER", {}, IDOK});
  EXPECT_THROW(ui::take_dialog("NEWPATHNUM"), ui::AnswerMismatch);
  EXPECT_EQ(ui::pending(), 1u);  // the mismatched answer stays for the report
}

TEST_F(UiDriverTest, DefaultAnswerServesBoxesWithAChoice) {
  ui::set_default_message_box_answer(IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "?", "Зорва", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "?", "Зорва", MB_RETRYCANCEL), IDCANCEL);  // Yes not offered: the last button
}

TEST_F(UiDriverTest, DialogAutoAnswerOnlyWhenNothingIsQueuedForIt) {
  // The second argument is the button to give when nothing is queued.
  auto a = ui::take_dialog("ERRMES", IDOK);
  EXPECT_EQ(a.button, IDOK);
  // Dialog names match without regard to case, and a queued answer goes before the automatic one.
  ui::push_dialog({"errmes", {}, IDCANCEL});
  EXPECT_EQ(ui::take_dialog("ERRMES", IDOK).button, IDCANCEL);
}

TEST_F(UiDriverTest, ScriptQueuesAnswersInOrderAndReturnsSteps) {
  // The last argument of the call names the host's own keywords. Their lines come back as steps,
  // while the other lines become answers or settings.
  auto script = ui::parse_script(R"(# a run
default msgbox no
command 2306            # a step for the host
point 10 -20
key "x"
esc
right
undo
dialog NEWPATHNUM
  text 3387 "12"
  check 3386 1
  select 3390 "Фреза"
  select 3391 2
  tab 3392 1
  pos 3388 5
  press ok
end
dialog ERRMES press 1
msgbox yes
file "c:\\models\\a.mdl"
file cancel
menu none
text "Деталь 1"
)", "run.zui", {"command"});
  ASSERT_EQ(script.steps.size(), 1u);
  EXPECT_EQ(script.steps[0].verb, "command");
  EXPECT_EQ(script.steps[0].args, std::vector<std::string>{"2306"});
  EXPECT_EQ(script.steps[0].origin, "run.zui:3");
  EXPECT_EQ(script.default_message_box, IDNO);
  // Five inputs, two dialogs, one message box, two files, one menu and one text. The default line
  // and the host's command are not answers.
  ASSERT_EQ(script.answers.size(), 12u);
  // The status tells the inputs apart: 1 for a point, -1 for esc, 0 for right, -5 for undo.
  EXPECT_EQ(script.answers[0].input.status, 1);
  EXPECT_EQ(script.answers[0].input.y, -20);
  EXPECT_EQ(script.answers[1].input.key, 'x');
  EXPECT_EQ(script.answers[2].input.status, -1);
  EXPECT_EQ(script.answers[3].input.status, 0);
  EXPECT_EQ(script.answers[4].input.status, -5);
  const auto& d = script.answers[5].dialog;
  EXPECT_EQ(d.name, "NEWPATHNUM");
  EXPECT_EQ(d.button, IDOK);
  // The press line sets the button and is not counted as a field.
  ASSERT_EQ(d.fields.size(), 6u);
  EXPECT_EQ(d.fields[0].text, "12");
  // A quoted value selects by text, a bare number by index.
  EXPECT_EQ(d.fields[2].kind, ui::FieldValue::Kind::SelectText);
  EXPECT_EQ(d.fields[3].kind, ui::FieldValue::Kind::Select);
  EXPECT_EQ(d.fields[3].number, 2);
  // A dialog's origin is its opening line; comment lines count too.
  EXPECT_EQ(script.answers[5].origin, "run.zui:9");
  EXPECT_EQ(script.answers[6].dialog.button, 1);
  // In the script a doubled backslash stands for one, so the path holds single ones.
  EXPECT_EQ(script.answers[8].text, "c:\\models\\a.mdl");
  EXPECT_TRUE(script.answers[9].cancel);
  EXPECT_EQ(script.answers[10].number, 0);
  EXPECT_EQ(script.answers[11].text, "Деталь 1");

  // Parsing alone queues nothing; the answers count only from here.
  ui::queue_script(script);
  EXPECT_EQ(ui::pending(), 12u);
  EXPECT_EQ(ui::take_input("Укажите точку").x, 10);
}

TEST_F(UiDriverTest, MalformedScriptNamesFileAndLine) {
  struct Case {
    const char* text;
    // Only the start of the message is compared. The line named is where the problem is noticed: a
    // dialog without its end is reported at its last line, a field after press at the field's own
    // line.
    const char* expected;
  } cases[] = {
      {"msgbox maybe\n", "s.zui:1: expected: msgbox"},
      {"\n\nfly 3\n", "s.zui:3: unknown keyword 'fly'"},
      {"dialog X\n text 1 \"a\"\n", "s.zui:2: dialog X has no 'end'"},
      {"dialog X\nend\n", "s.zui:2: dialog X needs a 'press BUTTON' line"},
      {"dialog X\n press ok\n text 1 \"a\"\nend\n", "s.zui:3: 'press' must be the last line"},
      {"point 1\n", "s.zui:1: expected: point X Y"},
      {"file a.txt\n", "s.zui:1: expected: file"},
      {"text \"open\n", "s.zui:1: quoted string is not closed"},
      {"picture a.png\n", "s.zui:1: expected: picture \"FILE.png\""},
      {"open a.html\n", "s.zui:1: expected: open \"DOCUMENT\""},
      {"dialog X\n click 1 2 -1\n press ok\nend\n", "s.zui:2: expected: click ID ROW [COLUMN]"},
      {"dialog X\n activate 1 2 3 4\n press ok\nend\n", "s.zui:2: expected: activate ID ROW [COLUMN]"},
  };
  for (const auto& c : cases) {
    try {
      ui::parse_script(c.text, "s.zui");
      // Does not stop the test, so the remaining scripts are still tried.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ui::DriverError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(ui::load_script("/nonexistent/x.zui"), ui::DriverError);
}

}  // namespace

#include "platform/file_dialog.h"

namespace {

// Pictures before an input are taken first, in order, by the taker; one
// it cannot write, or a run without a taker, fails the input request.
TEST_F(UiDriverTest, PicturesAreTakenBeforeTheInputTheyStandBefore) {
  auto script = ui::parse_script("picture \"a.png\"\npicture \"b.png\"\nenter\n", "p.zui");
  ASSERT_EQ(script.answers.size(), 3u);
  EXPECT_EQ(script.answers[0].kind, ui::AnswerKind::Picture);
  EXPECT_EQ(script.answers[1].text, "b.png");
  std::vector<std::string> taken;
  ui::set_picture_taker([&](const std::string& path, std::string*) {
    // For the first picture 3 - 0 - 1 = 2 answers are left, for the second 3 - 1 - 1 = 1, the
    // input itself.
    EXPECT_EQ(ui::pending(), 3u - taken.size() - 1);  // taken off the queue first
    taken.push_back(path);
    return true;
  });
  ui::queue_script(script);
  EXPECT_EQ(ui::take_input("Укажите точку").status, 1);
  EXPECT_EQ(taken, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(ui::pending(), 0u);

  // A false result fails the request, and the text put into why ends up in the error.
  ui::set_picture_taker([](const std::string&, std::string* why) {
    *why = "no window";
    return false;
  });
  ui::push_picture("c.png");
  ui::push_input({});
  try {
    ui::take_input("Укажите точку");
    ADD_FAILURE() << "a picture not written was taken for written";
  } catch (const ui::DriverError& e) {
    EXPECT_NE(std::string(e.what()).find("picture \"c.png\" was not written: no window"), std::string::npos) << e.what();
  }
  ui::reset();
  ui::set_picture_taker(nullptr);
  ui::push_picture("d.png");
  ui::push_input({});
  EXPECT_THROW(ui::take_input("Укажите точку"), ui::DriverError);
  // A picture is no answer to other requests.
  ui::reset();
  ui::push_picture("e.png");
  // A menu request neither takes the picture nor skips it.
  EXPECT_THROW(ui::take_menu("popup"), ui::AnswerMismatch);
}

TEST_F(UiDriverTest, FileDialogTakesThePathOrACancel) {
  char file[260] = "";
  char title[64] = "";
  OPENFILENAMEA ofn{};
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrDefExt = "mdl";
  ofn.lpstrTitle = "Сохранить модель";
  // Given without an extension, so the default one is added: "part" becomes "part.mdl".
  ui::push_file("models\\part");
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(file, "models\\part.mdl");
  EXPECT_STREQ(title, "part.mdl");
  // Both offsets count from the start of the path: "models\" is 7 characters long, so the name
  // begins at 7.
  EXPECT_EQ(ofn.nFileOffset, 7);
  EXPECT_STREQ(file + ofn.nFileExtension, "mdl");
  ui::push_file_cancel();
  // A queued cancel is a normal answer and returns false without an exception.
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  ofn.Flags = OFN_FILEMUSTEXIST;
  ui::push_file("/nonexistent/part.mdl");
  EXPECT_THROW(GetOpenFileNameA(&ofn), ui::AnswerMismatch);
  // The refused path was used up by the call before, so this one finds the queue empty.
  EXPECT_THROW(GetOpenFileNameA(&ofn), ui::UnansweredPrompt);
  EXPECT_EQ(ui::last_shown(ui::ShownKind::FileDialog)->title, "Сохранить модель");
}

// Files compared from a line up to a later line: what lies outside (a date,
// a folder) may differ; what lies between may not.
TEST(SameFiles, FromALineUntilALine) {
  const std::string dir = ::testing::TempDir();
  const std::string a = dir + "/same_a.txt", b = dir + "/same_b.txt";
  // Binary mode keeps the line feeds as written on every platform.
  const auto write = [](const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
  };
  write(a, "date 1\nD one\nP two\nT 12\n");
  write(b, "date 2\nD one\nP two\nT 13\n");
  std::string why;
  // Comparison starts at the line beginning with D, which skips the differing dates, but runs to
  // the end and meets T 12 against T 13.
  EXPECT_FALSE(ui::same_files(a, b, "D", &why));
  // The line beginning with T ends the comparison and is itself left out.
  EXPECT_TRUE(ui::same_files(a, b, "D", &why, "T"));
  write(b, "date 2\nD one\nP 2\nT 12\n");
  EXPECT_FALSE(ui::same_files(a, b, "D", &why, "T"));
  // Lines are counted from the starting line: D is 1, so the differing P is 2 although it is third
  // in the file.
  EXPECT_NE(why.find("line 2"), std::string::npos) << why;
  std::remove(a.c_str());
  std::remove(b.c_str());
}

}  // namespace
