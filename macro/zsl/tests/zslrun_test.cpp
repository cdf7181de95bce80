// zslrun as a person runs it on a terminal: Esc typed while a script loops
// stops the run, which says so with status 3.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pty_pair.h"

extern char** environ;

namespace {

TEST(Zslrun, EscOnTheTerminalStopsAnEndlessLoop) {
  zortest::PtyPair pty;
  const std::string out = (std::filesystem::temp_directory_path() / ("zslrun_esc_" + std::to_string(::getpid()))).string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pty.slave(), 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::string program = ZSLRUN, script = ENDLESS_LOOP;
  char* argv[] = {program.data(), script.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  // Typed once the run is well under way, and again should the first come
  // before the terminal was read from.
  int status = 0;
  pid_t done = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pty.send("\x1b");
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "Esc did not stop the run";
  }
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(out);
  ASSERT_TRUE(WIFEXITED(status)) << text.str();
  EXPECT_EQ(WEXITSTATUS(status), 3) << text.str();
  EXPECT_NE(text.str().find("endless_loop.zsl: stopped"), std::string::npos) << text.str();
}

}  // namespace
