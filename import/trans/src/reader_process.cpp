#include "reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/libraries.h"
#include "utils/typed_states.h"

extern char** environ;

namespace trans {
namespace {

// What tests and hosts set in place of the defaults: the reader program
// and its time limit.
struct ReaderSettings {
  std::string program;
  std::chrono::milliseconds deadline{0};
};
ReaderSettings& settings() { return utils::session_states().get<ReaderSettings>(); }

// Kills and reaps the child unless it was reaped already.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ReaderRun run_reader(const std::string& program, const std::vector<std::string>& args,
                     std::chrono::milliseconds deadline, bool (*break_test)()) {
  ReaderRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.why = std::strerror(errno);
    return run;
  }
  Fd read_end{fds[0]}, write_end{fds[1]};
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, STDOUT_FILENO);
  Child child;
  const int spawned = ::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    child.pid = -1;
    run.why = std::strerror(spawned);
    return run;
  }
  ::close(write_end.fd);
  write_end.fd = -1;
  const auto until = std::chrono::steady_clock::now() + deadline;
  bool open = true;
  for (;;) {
    if (open) {
      pollfd p{read_end.fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[256];
        const ssize_t got = ::read(read_end.fd, buf, sizeof buf);
        if (got > 0) run.output.append(buf, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR) open = false;
      }
    } else {
      ::usleep(20000);
    }
    int status = 0;
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      child.pid = -1;
      // What the program wrote before it ended is all in the pipe.
      char buf[256];
      ssize_t got;
      while (open && (got = ::read(read_end.fd, buf, sizeof buf)) > 0) run.output.append(buf, static_cast<size_t>(got));
      if (WIFEXITED(status)) {
        run.end = ReaderRun::End::Exited;
        run.status = WEXITSTATUS(status);
      } else {
        run.end = ReaderRun::End::Crashed;
      }
      return run;
    }
    if (done < 0 && errno != EINTR) {
      run.end = ReaderRun::End::Crashed;
      return run;
    }
    if (break_test && break_test()) {
      run.end = ReaderRun::End::Stopped;
      return run;  // the child is killed and reaped on the way out
    }
    if (std::chrono::steady_clock::now() >= until) {
      run.end = ReaderRun::End::TimedOut;
      return run;
    }
  }
}

std::string iges_reader_program() {
  if (!settings().program.empty()) return settings().program;
  return (plat::library_folder() / "igesread").string();
}
void set_iges_reader_program(const std::string& path) { settings().program = path; }

std::chrono::milliseconds iges_reader_deadline(long long bytes) {
  if (settings().deadline.count() > 0) return settings().deadline;
  // Two minutes and one more a megabyte: far beyond what a sound file
  // takes, so that only a reader that hangs meets it.
  const long long megabytes = bytes > 0 ? bytes / (1 << 20) : 0;
  return std::chrono::minutes(2) + std::chrono::minutes(1) * megabytes;
}
void set_iges_reader_deadline(std::chrono::milliseconds deadline) { settings().deadline = deadline; }

}  // namespace trans
