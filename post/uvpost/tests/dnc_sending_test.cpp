/*
 * Drives DncSend without a user or a machine: a test first queues the dialog answers and file
 * choices, then runs DncSend, which uses them up, and checks the runner's arguments, the errors
 * shown, the files and the queue. DncTest empties the shared dnc_state() queue around each test
 * and puts a recorder in place of the transfer runner. Port names, queue rows and the toolpath
 * choice are tested by direct calls.
 */
#include "uvpost/dnc_sending.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "base/entry_table.h"
#include "base/shell_state.h"
#include "platform/registry.h"
#include "shown_errors.h"
#include "utils/registry.h"
#include "uvpost/make_program.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;
using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

FieldValue text(int id, const std::string& t) { return FieldValue{id, FieldValue::Kind::Text, t, 0, 0}; }
FieldValue pick(int id, const std::string& t) { return FieldValue{id, FieldValue::Kind::SelectText, t, 0, 0}; }
// As the tests use them, button 3213 asks for an APT file, 3214 for an NC program and 3215 sends;
// field 3255 holds the port and 3217 the postprocessor.
DialogAnswer dnc(int button, std::vector<FieldValue> fields = {}) { return DialogAnswer{"DNCDLG", std::move(fields), button}; }

constexpr const char* kApt = "PARTNO/ DNC\nSPINDL/ 1000, CLW\nRAPID\nGOTO/ 0, 0, 20\nFEDRAT/ 200\nGOTO/ 10, 0, -1\nFINI\n";

struct DncTest : UvpostTest {
  std::vector<std::vector<std::string>> started;
  void SetUp() override {
    UvpostTest::SetUp();
    dnc_state().queue.clear();
    dnc_state().selected_row = 0;
    // Records the arguments and returns 1, which counts as started; 0 would be reported as an
    // error.
    dnc_state().start_runner = [this](const std::vector<std::string>& args) {
      started.push_back(args);
      return 1;
    };
  }
  void TearDown() override {
    dnc_state().queue.clear();
    UvpostTest::TearDown();
  }
  bool error_shown(const std::string& fragment) {
    for (const auto& e : errors_shown())
      if (e.text.find(fragment) != std::string::npos) return true;
    return false;
  }
};

TEST(DncPorts, TextsAndNumbers) {
  // LPT numbers are raised by 1000 to keep them apart from COM ones, so LPT2 is 1002. Case
  // matters, and COM without digits gives 0, not the -1 of an unknown name.
  const struct {
    const char* text;
    int port;
  } cases[] = {{"COM2", 2}, {"COM8", 8}, {"LPT2", 1002}, {"LPT1", 1001}, {"USB1", -1}, {"", -1}, {"com2", -1}, {"COM", 0}};
  for (const auto& c : cases) EXPECT_EQ(DncPortNumber(c.text), c.port) << c.text;
  EXPECT_EQ(DncPortText(3), "COM3");
  EXPECT_EQ(DncPortText(1002), "LPT2");
}

TEST(DncQueueRows, DeletingKeepsTheEmptyRow) {
  DncQueue q;
  q.list();
  EXPECT_FALSE(q.remove(0)) << "the empty last row is never deleted";
  // Row 0 now holds a program; the count of 2 includes the empty row 1 behind it, which is also
  // the current one.
  q.entries[0] = DncQueueEntry{kDncProgram, "a.msh", "/x/a.msh", "..."};
  q.count = 2;
  q.current = 1;
  q.list();
  EXPECT_EQ(q.current, 1);
  EXPECT_FALSE(q.remove(1)) << "the current (empty) row";
  EXPECT_FALSE(q.remove(2));
  // With the program gone the empty row moves up to 0, and the count and the current row follow
  // it.
  EXPECT_TRUE(q.remove(0));
  q.list();
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(q.current, 0);
  EXPECT_EQ(q.entries[0].kind, kDncEmptyRow);
  EXPECT_FALSE(q.select(0));
}

TEST_F(DncTest, AnNcProgramGoesToTheTypedPortUnchanged) {
  const std::string nc = path("part.msh");
  spit(nc, "N10 G00 X0\r\nN20 M30\r\n");
  plat::ui::push_dialog(dnc(3214));
  plat::ui::push_file(nc);
  plat::ui::push_dialog(dnc(3215, {text(3255, "LPT2")}));
  plat::ui::push_dialog(dnc(IDOK, {text(3255, "LPT2")}));
  EXPECT_EQ(DncSend(), 1);
  ASSERT_EQ(started.size(), 1u);
  // The runner gets the port as a decimal number, LPT2 as 1002, and the path of the program
  // itself.
  EXPECT_EQ(started[0], (std::vector<std::string>{"1002", nc}));
  EXPECT_EQ(slurp(nc), "N10 G00 X0\r\nN20 M30\r\n");
  int port = 0;
  EXPECT_EQ(RegReadValue("PortNum", "\\DNC", sizeof port, &port), 1);
  EXPECT_EQ(port, 1002);
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(DncTest, NoValidPortStartsNothing) {
  const std::string nc = path("part.msh");
  spit(nc, "N10 M30\r\n");
  plat::ui::push_dialog(dnc(3214));
  plat::ui::push_file(nc);
  // USB1 is no port name, so both buttons end in error 117 before the runner is reached.
  plat::ui::push_dialog(dnc(3216, {text(3255, "USB1")}));
  plat::ui::push_dialog(dnc(3235, {text(3255, "USB1")}));
  plat::ui::push_dialog(dnc(IDCANCEL));
  EXPECT_EQ(DncSend(), 1);
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(errors_shown().size(), 2u) << "one for sending, one for deleting the port";
  for (const auto& e : errors_shown()) {
    EXPECT_EQ(e.title, "Ошибка 117");
    EXPECT_EQ(e.text, "Не выбран порт станка");
  }
}

TEST_F(DncTest, AnEmptyQueueSendsNothingAndASecondFileIsNotAsked) {
  // Sending from an empty queue is silent: no runner, no error.
  plat::ui::push_dialog(dnc(3215, {text(3255, "COM1")}));
  plat::ui::push_dialog(dnc(3213));
  plat::ui::push_file(path("a.A01"));
  plat::ui::push_dialog(dnc(3214));  // a file is queued: no file dialog
  plat::ui::push_dialog(dnc(IDCANCEL));
  spit(path("a.A01"), kApt);
  EXPECT_EQ(DncSend(), 1);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(errors_shown().empty());
  // One file and the empty row after it.
  EXPECT_EQ(dnc_state().queue.count, 2);
  EXPECT_EQ(dnc_state().queue.entries[0].name, "a.A01");
  EXPECT_EQ(dnc_state().queue.entries[0].status, "...");
  // Nothing left over means that DncSend asked for each queued answer and for the one file.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(DncTest, AQueuedAptFileIsPostprocessedThenSent) {
  std::filesystem::create_directories(dir_ / "POST");
  std::filesystem::copy_file(SAMPLE_PSS, dir_ / "POST" / "SAMPLE.PSS");
  // The POST directory is found from the executable's path, here as a neighbour of bin; bin/zor
  // itself need not exist.
  ZorSetExePath(path("bin/zor").c_str());
  const std::string apt = path("part.A05");
  spit(apt, kApt);
  plat::ui::push_dialog(dnc(3213));
  plat::ui::push_file(apt);
  plat::ui::push_dialog(dnc(3215, {pick(3217, "SAMPLE"), text(3255, "COM2")}));
  plat::ui::push_dialog(dnc(IDCANCEL));
  EXPECT_EQ(DncSend(), 1);
  ASSERT_EQ(started.size(), 1u);
  // The runner gets part.msh, written beside part.A05, and not the APT file that was queued.
  EXPECT_EQ(started[0], (std::vector<std::string>{"2", path("part.msh")}));
  EXPECT_NE(slurp(path("part.msh")).find("M30"), std::string::npos);
  EXPECT_EQ(current_post(), "SAMPLE");
  // The path is global and would otherwise outlive this test's directory.
  ZorSetExePath("");
}

TEST_F(DncTest, AStaleNcFileIsNeverSentInPlaceOfAFailedPostprocessing) {
  const std::string nc = path("part.msh");
  spit(nc, "N10 OLD\r\n");
  // An hour-old part.msh stands where the result would go. The unknown postprocessor writes
  // nothing there, so the file's mere presence must not count as success.
  std::filesystem::last_write_time(nc, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const std::string apt = path("part.A05");
  spit(apt, kApt);
  plat::ui::push_dialog(dnc(3213));
  plat::ui::push_file(apt);
  plat::ui::push_dialog(dnc(3215, {text(3217, "NOSUCHPOST"), text(3255, "COM2")}));
  plat::ui::push_dialog(dnc(IDCANCEL));
  // Answers any message box met during the failed run; set back to 0 straight after it.
  plat::ui::set_default_message_box_answer(IDOK);
  EXPECT_EQ(DncSend(), 1);
  plat::ui::set_default_message_box_answer(0);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(slurp(nc), "N10 OLD\r\n");
  EXPECT_TRUE(error_shown("part.msh"));
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 16");
}

TEST_F(DncTest, ARunnerThatCannotStartIsReported) {
  dnc_state().start_runner = [](const std::vector<std::string>&) { return 0; };
  const std::string nc = path("part.msh");
  spit(nc, "N10 M30\r\n");
  plat::ui::push_dialog(dnc(3214));
  plat::ui::push_file(nc);
  plat::ui::push_dialog(dnc(3215, {text(3255, "COM1")}));
  plat::ui::push_dialog(dnc(IDCANCEL));
  EXPECT_EQ(DncSend(), 1);
  EXPECT_TRUE(error_shown("dncrun"));
  ASSERT_TRUE(last_error_shown());
  EXPECT_EQ(last_error_shown()->title, "Ошибка 110");
}

}  // namespace

// The 2D library's toolpath choice fills a status and a tool number beside the
// path; the queue must hand it all three.
struct PrefraceCall {
  bool got_outputs = false;
};
PrefraceCall g_prefrace_call;

// Returns 0 and writes nothing when either pointer is null, so a caller passing only the path
// would queue no toolpath.
extern "C" int PrefraceStandIn(char* path, int* status, int* tool_int) {
  g_prefrace_call.got_outputs = status && tool_int;
  if (!g_prefrace_call.got_outputs) return 0;
  *status = 1;
  *tool_int = 6;
  std::snprintf(path, zor::shell::kPathSize, "%s", "/work/part.3");
  return 3;
}

TEST_F(DncTest, AToolpathOfThe2DModeIsChosenThroughTheFullToolpathChoice) {
  g_prefrace_call = {};
  ZorRegisterEntry("Prefrace", reinterpret_cast<void*>(&PrefraceStandIn));
  zor::shell::set_mode(1);
  const int queued = ChooseFileToSend(kDncToolpath);
  // The mode and the entry are global, so both are put back before the ASSERT below, which leaves
  // the test at once when it fails.
  zor::shell::set_mode(0);
  ZorRegisterEntry("Prefrace", nullptr);
  EXPECT_TRUE(g_prefrace_call.got_outputs);
  ASSERT_EQ(queued, 1);
  EXPECT_EQ(dnc_state().queue.entries[0].kind, kDncToolpath);
  EXPECT_EQ(dnc_state().queue.entries[0].path, "/work/part.3");
  EXPECT_EQ(dnc_state().queue.entries[0].name, "part.3");
}
