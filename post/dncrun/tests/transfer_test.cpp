/*
 * Checks the sender's arguments and the port numbers directly, and real transfers over a
 * pseudo-terminal that plays the machine. The fixture sets environment variables before each test,
 * which a forked runner inherits and a Transfer made in the test process sees as well. Success and
 * an unopenable port are tested through the runner's exit status and output; stopping and a busy
 * mailslot are tested on Transfer itself, where the test can step in.
 */
#include "dncrun/transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "pty_pair.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private folder for the NC file and the mailslots, COM2 on a
// pseudo-terminal whose master side plays the machine, short waits.
struct Line : ::testing::Test {
  fs::path folder;
  zortest::PtyPair pty;
  std::vector<std::unique_ptr<zortest::ScopedEnv>> env;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dncrun_XXXXXX").string();
    // mkdtemp replaces the X's in the buffer with a unique name, so folder can be set only
    // afterwards.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder = pattern;
    env.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_PORT_COM2", pty.slave_path()));
    // A path that does not exist, which makes opening COM3 fail.
    env.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_PORT_COM3", (folder / "no-such-port").string()));
    env.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_MAILSLOT_DIR", (folder / "slots").string()));
    env.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_NCSEND_STALL_MS", "3000"));
    env.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_NCSEND_XON_WAIT_MS", "3000"));
    // The runner finds the sender beside itself; a transfer made here finds it on the path.
    const char* path = std::getenv("PATH");
    env.push_back(std::make_unique<zortest::ScopedEnv>(
        "PATH", fs::path(NCSEND_PROGRAM).parent_path().string() + (path ? std::string(":") + path : std::string())));
  }
  void TearDown() override {
    // With an error code, a failed clean-up does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string nc_file(const std::string& content) {
    const fs::path p = folder / "part.msh";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Runs the real runner; its exit status, its standard output in out.
  int run_runner(const std::string& port, const std::string& nc, std::string* out, std::string* received,
                 size_t expect_bytes) {
    // Output goes to a file rather than a pipe, so the runner cannot block on it while the test is
    // busy reading the terminal.
    const fs::path out_file = folder / "runner.out";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::execl(DNCRUN_PROGRAM, "dncrun", port.c_str(), nc.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    *received = pty.receive_until([&](const std::string& got) { return got.size() >= expect_bytes; }, 10000);
    // The wait comes after the reading: a runner whose port nobody drains might not finish its
    // program.
    int status = 0;
    ::waitpid(pid, &status, 0);
    *out = slurp(out_file);
    // -1 stands for a runner that did not exit normally; it cannot be mistaken for an exit status,
    // which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(SenderArguments, FollowThePortKind) {
  // These are the defaults, so COM2 must have no configured record where the test runs.
  EXPECT_EQ(dncrun::sender_arguments(2, "/nc/part.msh"),
            (std::vector<std::string>{"ncsend", "-COM2", "-9600", "-N", "-S1", "-B8", "/nc/part.msh"}));
  // A parallel port gets no serial settings, and a file name with a blank stays one argument.
  EXPECT_EQ(dncrun::sender_arguments(1002, "/nc/a b.msh"), (std::vector<std::string>{"ncsend", "-LPT2", "/nc/a b.msh"}));
}

TEST(SenderArguments, PortNumbers) {
  // Both edges of each range, then the numbers just outside them.
  for (int p : {1, 8, 1001, 1008}) EXPECT_TRUE(dncrun::valid_port(p)) << p;
  for (int p : {0, 9, 1000, 1009, -1}) EXPECT_FALSE(dncrun::valid_port(p)) << p;
}

TEST_F(Line, RunnerReportsSuccessOnlyWhenTheMachineHasTheWholeProgram) {
  std::string program;
  // Blocks run from "N0 G01 X0. Y0." to "N1990 G01 X199. Y0.", each different, so a lost or
  // repeated block shows up in the comparison.
  for (int i = 0; i < 200; ++i) program += "N" + std::to_string(10 * i) + " G01 X" + std::to_string(i) + ". Y0.\r\n";
  std::string out, received;
  EXPECT_EQ(run_runner("2", nc_file(program), &out, &received, program.size()), 0) << out;
  EXPECT_EQ(received, program);
  EXPECT_NE(out.find("100 %\n"), std::string::npos) << out;
  EXPECT_NE(out.find("передана в COM2"), std::string::npos) << out;
}

TEST_F(Line, RunnerReportsFailureWhenThePortDoesNotOpen) {
  std::string out, received;
  // No bytes are expected from this run; it must still print its result and exit with 1.
  EXPECT_EQ(run_runner("3", nc_file("N10 M30\r\n"), &out, &received, 0), 1) << out;
  EXPECT_EQ(out.find("100 %"), std::string::npos) << out;
  EXPECT_NE(out.find("не передана в COM3"), std::string::npos) << out;
}

TEST_F(Line, StopEndsATransferTheMachineHolds) {
  pty.send("\x13");  // XOFF: the machine holds the line
  std::string program(20000, 'X');
  dncrun::Transfer transfer(2, nc_file(program));
  std::string error;
  ASSERT_TRUE(transfer.start(&error)) << error;
  // Without a deadline, a sender that never reports would hang the test instead of failing it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (transfer.percent() < 0 && std::chrono::steady_clock::now() < deadline) transfer.poll(20);
  EXPECT_EQ(transfer.percent(), 0);
  // The request only sets the flag; the polling inside finish delivers it to the sender.
  transfer.request_stop();
  EXPECT_EQ(transfer.finish(), dncrun::Outcome::kStopped);
}

TEST_F(Line, ABusyProgressMailslotIsReported) {
  // Holds the mailslot name for the whole test, so start fails before any sender is launched and
  // finish has no process to wait for.
  zvcnc::MailslotReader other;
  ASSERT_TRUE(other.Create(zvcnc::percent_mailslot_name(2)));
  dncrun::Transfer transfer(2, nc_file("N10\r\n"));
  std::string error;
  EXPECT_FALSE(transfer.start(&error));
  EXPECT_NE(error.find("COM2"), std::string::npos) << error;
  EXPECT_EQ(transfer.finish(), dncrun::Outcome::kNotStarted);
}

}  // namespace
