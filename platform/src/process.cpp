/*
 * Starts programs for the Win32 process calls on top of posix_spawn. CreateProcessA splits its
 * command line into arguments and hands them to start_process, which looks the program up, spawns
 * it and starts a thread that waits for it. That thread's handle stands for the process, so
 * waiting on the process and reading its exit code are the thread calls under another name.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "line_tokens.h"
#include "platform/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace plat {
namespace {

// The regular-file test is needed beside access, since a folder one may enter passes X_OK too. The
// error_code form keeps a missing path from throwing.
bool runnable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The file to start, or empty when none is found.
fs::path find_program(const std::string& name) {
  std::vector<std::string> names{name};
  // "tool.exe" is tried as written and then as "tool". The length test keeps a bare ".exe" from
  // adding an empty name.
  if (name.size() > 4 && detail::iequals(std::string_view(name).substr(name.size() - 4), ".exe"))
    names.push_back(name.substr(0, name.size() - 4));
  const std::string posix = to_posix_separators(name);
  const bool has_folder = posix.find('/') != std::string::npos;
  for (const auto& n : names) {
    // A name with a folder part is never searched for in the program folder, the current folder or
    // PATH.
    if (has_folder) {
      fs::path p = resolve_path(n);
      if (runnable(p)) return p;
      continue;
    }
    for (const fs::path& dir : {program_folder(), fs::current_path()}) {
      fs::path p = resolve_path(n, dir);
      if (runnable(p)) return p;
    }
    if (fs::path p = find_in_path(n); !p.empty()) return p;
  }
  return {};
}

}  // namespace

std::filesystem::path find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // Empty entries, as between the colons of "/bin::/usr/bin", are skipped and do not mean the
    // current folder.
    if (!dir.empty() && runnable(fs::path(dir) / name)) return fs::path(dir) / name;
  }
  return {};
}

// Quotes group but do not end an argument: a"b c"d e gives "ab cd" and "e". An unclosed quote runs
// to the end of the line.
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      // A backslash is special only right before a quote, so C:\dir\x passes through unchanged.
      if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        arg.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if ((c == ' ' || c == '\t') && !quoted) {
        break;
      } else {
        arg.push_back(c);
      }
    }
    // Pushed even when empty, so that "" on the command line gives an empty argument.
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace plat

namespace plat {

BOOL start_process(std::vector<std::string> args, const char* current_folder, PROCESS_INFORMATION* info,
                   const std::string& program) {
  if (args.empty()) args.push_back(program);
  const std::string name = program.empty() ? args.front() : program;
  if (name.empty()) return FALSE;
  // The lookup does not use current_folder; that applies to the started program alone.
  fs::path file = find_program(name);
  if (file.empty()) return FALSE;

  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change until posix_spawn has returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string folder;
  if (current_folder && *current_folder) {
    folder = resolve_path(current_folder).string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly.
  if (rc != 0) return FALSE;

  // The handle is a waiter for the program's end that gives its exit code.
  HANDLE process = start_thread([pid]() -> DWORD {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    // An end by signal is given as the shell does: SIGKILL, 9, becomes 137.
    if (WIFSIGNALED(status)) return static_cast<DWORD>(128 + WTERMSIG(status));
    return 1;
  });
  if (info) {
    info->hProcess = process;
    // There is no main thread to hand out, so the caller gets an event that is already signalled
    // and stays so: waiting on it returns at once and it can be closed like any handle.
    info->hThread = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = 0;
  } else {
    CloseHandle(process);
  }
  return TRUE;
}

}  // namespace plat

// The unnamed parameters have no effect; in particular the program gets this process's
// environment, whatever block is passed. When application is given, it chooses the file, while the
// first word of the command line still becomes argv[0].
BOOL CreateProcessA(const char* application, char* command_line, void*, void*, BOOL, DWORD, void*, const char* current_folder,
                    STARTUPINFOA*, PROCESS_INFORMATION* info) {
  std::vector<std::string> args = plat::split_command_line(command_line ? command_line : "");
  std::string program = application && *application ? application : (args.empty() ? std::string{} : args.front());
  if (program.empty()) return FALSE;
  if (args.empty()) args.push_back(program);
  return plat::start_process(std::move(args), current_folder, info, program);
}

// Works because hProcess is the handle of the waiter thread, whose return value is the program's
// exit code.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code) { return GetExitCodeThread(process, exit_code); }
