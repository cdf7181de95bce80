/*
 * Runs the sender as a child process against a pseudo-terminal, inside a temporary folder that
 * holds its files, mailslots and captured output. The constructor prepares the environment and the
 * percent mailslot, start() launches the program, and tests then follow it through progress
 * messages, confirm answers, output and exit code. The destructor kills a child that is still
 * running before it removes the folder.
 */
#include "ncsend_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace ncsend_test {
namespace fs = std::filesystem;
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

SenderRig::SenderRig() {
  std::string pattern = (fs::temp_directory_path() / "ncsend_XXXXXX").string();
  // mkdtemp replaces the X characters in pattern itself, so the string holds the real path
  // afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  fs::create_directories(folder_ + "/home");
  env_.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_PORT_COM2", pty_.slave_path()));
  env_.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_PORT_LPT1", pty_.slave_path()));
  env_.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_MAILSLOT_DIR", folder_ + "/mailslot"));
  set_limit("XON_WAIT_MS", "3000");
  set_limit("STALL_MS", "3000");
  set_limit("REPLY_WAIT_MS", "3000");
  set_limit("NAK_RETRIES", "3");
  // The sender only opens this slot for writing and skips progress when it is missing, so it must
  // exist before start().
  if (!percent_.Create(zvcnc::percent_mailslot_name(2))) throw std::runtime_error("percent mailslot not created");
}

SenderRig::~SenderRig() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  percent_.Close();
  confirm_.Close();
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void SenderRig::set_limit(const std::string& name, const std::string& value) {
  // The child inherits the variable through environ, so a limit has to be set before start(). A
  // test's value comes after the constructor's default for the same name.
  env_.push_back(std::make_unique<zortest::ScopedEnv>("ZOR_NCSEND_" + name, value));
}

std::string SenderRig::write_file(const std::string& name, const std::string& content) const {
  const std::string path = folder_ + "/" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string SenderRig::read_file(const std::string& name) const { return slurp(folder_ + "/" + name); }

bool SenderRig::exists(const std::string& name) const { return fs::exists(folder_ + "/" + name); }

void SenderRig::start(const std::vector<std::string>& args) {
  std::vector<std::string> all = {NCSEND_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must stay unchanged until the spawn is done.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("ncsend did not start");
}

bool SenderRig::running() {
  if (status_ || pid_ <= 0) return false;
  int st = 0;
  if (::waitpid(pid_, &st, WNOHANG) == pid_) {
    // The exit status can be collected only once, so it is kept here for later calls. A child
    // ended by a signal counts as -1.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return false;
  }
  return true;
}

int SenderRig::wait(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A child still running at the deadline is killed and reported as -1, so a hang fails the test
  // instead of blocking it.
  if (running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    status_ = -1;
  }
  return *status_;
}

std::string SenderRig::out() const { return slurp(folder_ + "/stdout"); }
std::string SenderRig::err() const { return slurp(folder_ + "/stderr"); }

std::vector<std::string> SenderRig::progress() {
  while (auto m = percent_.Read()) {
    // One trailing zero byte is cut off, so messages compare equal whether or not the writer sent
    // it.
    if (!m->empty() && m->back() == '\0') m->pop_back();
    progress_.push_back(*m);
  }
  return progress_;
}

bool SenderRig::wait_progress(const std::string& text, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto all = progress();
    // Each wait looks only at what came after the message the last one found.
    for (; progress_seen_ < all.size(); ++progress_seen_)
      if (all[progress_seen_] == text) {
        ++progress_seen_;
        return true;
      }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool SenderRig::confirm(const std::string& answer, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The sender creates the confirm slot itself some time after it starts, so opening is tried
  // again until it succeeds or the time is up.
  while (!confirm_.IsOpen() && !confirm_.Open(zvcnc::confirm_mailslot_name(2))) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return confirm_.Write(answer);
}

}  // namespace ncsend_test
