/*
 * Finds an executable file and starts it with fork and execv, either waiting for its end or
 * leaving it detached. The child sends errno back through a close-on-exec pipe when it cannot
 * start the program, so RunProgram returns 1 only after the exec has gone through. The exit status
 * of a waited program is kept in the session state, where last_exit_status reads it.
 */
#include "utils/program_runner.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "file_io.h"
#include "utils/file_utils.h"
#include "utils/program_path.h"
#include "utils/typed_states.h"

namespace {

struct LastStatus {
  int status = -1;
};
int& last_status() { return utils::session_states().get<LastStatus>().status; }

// Only s is folded to lower case, so tail must be given in lower case.
bool iends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

// Closes every descriptor from first upwards (in the child: only system
// calls, no allocation).
void close_from(unsigned first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, ~0u, 0u) == 0) return;
#endif
  // Reached when close_range is not available or fails; 1024 stands in when the system names no
  // limit.
  long max = sysconf(_SC_OPEN_MAX);
  for (long fd = first; fd < (max > 0 ? max : 1024); ++fd) close(static_cast<int>(fd));
}

// Runs in the child after fork: only async-signal-safe calls. A failed exec
// is reported through the pipe, which closes itself when exec succeeds.
[[noreturn]] void exec_child(const char* file, char* const argv[], int report_fd) {
  // The pipe moves to descriptor 3 so that everything from 4 up can be closed in one sweep. dup3
  // refuses equal descriptors, hence the test, and O_CLOEXEC must be given again because a
  // duplicate does not inherit it.
  if (report_fd != 3) {
    dup3(report_fd, 3, O_CLOEXEC);
    report_fd = 3;
  }
  close_from(4);
  execv(file, argv);
  int err = errno;
  ssize_t w = write(report_fd, &err, sizeof err);
  (void)w;
  _exit(127);
}

}  // namespace

namespace utils {

std::string resolve_program(const char* program) {
  if (!program || !*program) return {};
  std::string drive, folder;
  SplitPath(program, &drive, &folder, nullptr, nullptr);
  std::string path = program;
  // A bare name is looked for in this program's own folder; PATH is not searched.
  if (drive.empty() && folder.empty()) {
    std::string exe_drive, exe_folder;
    SplitPath(utils::exe_path().c_str(), &exe_drive, &exe_folder, nullptr, nullptr);
    path = MakePath(exe_drive.c_str(), exe_folder.c_str(), program, nullptr);
  }
  std::error_code ec;
  auto native = detail::native_path(path.c_str());
  if (std::filesystem::is_regular_file(native, ec)) return native.string();
  // A Windows-style name falls back to the one without its ending: tool.exe is tried first, then
  // tool.
  if (iends_with(path, ".exe")) {
    native = detail::native_path(path.substr(0, path.size() - 4).c_str());
    if (std::filesystem::is_regular_file(native, ec)) return native.string();
  }
  return {};
}

int last_exit_status() { return last_status(); }

}  // namespace utils

int RunProgram(int wait, const char* program, const std::vector<std::string>& arguments) {
  last_status() = -1;
  const std::string file = utils::resolve_program(program);
  if (file.empty() || access(file.c_str(), X_OK) != 0) return 0;

  std::vector<std::string> args;
  args.reserve(arguments.size() + 1);
  args.push_back(file);
  args.insert(args.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of args, so args must not change or go away before the
  // exec.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;

  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return 0;
  }
  if (pid == 0) {
    close(report[0]);
    if (!wait) {
      // A program not waited for is handed to a grandchild, so that no
      // finished child is left behind unreaped.
      setsid();
      pid_t inner = fork();
      if (inner < 0) {
        int err = errno;
        ssize_t w = ::write(report[1], &err, sizeof err);
        (void)w;
        _exit(127);
      }
      if (inner > 0) _exit(0);
    }
    exec_child(file.c_str(), argv.data(), report[1]);
  }
  // The parent must give up its own write end, or the read below would never see the end of the
  // pipe.
  close(report[1]);
  int child_errno = 0;
  ssize_t got;
  do {
    // Blocks until the exec succeeds, which closes the pipe and gives 0 bytes, or until an error
    // number arrives. This holds for the grandchild too, since it inherits the write end.
    got = read(report[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  // Without wait this reaps only the intermediate child, which exits right after its fork.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got > 0) return 0;  // exec failed
  // A program ended by a signal has no exit code, so the status stays -1 although the result is 1.
  if (wait && WIFEXITED(status)) last_status() = WEXITSTATUS(status);
  return 1;
}
