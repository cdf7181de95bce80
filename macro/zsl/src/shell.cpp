// SHELL: starts a program and waits for it.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "interp.h"
#include "platform/paths.h"

extern char** environ;

namespace zsl {

void exec_shell() {
  // The program and each further text are handed over as separate
  // arguments and never pass through a command interpreter, so no text of
  // a script can change what is started.
  std::vector<std::string> args;
  size_t length = 0;
  while (true) {
    Val v = eval();
    if (v.t() != ZSL_STRING) fail(kSyntax);
    if (args.empty()) {
      if (!v.v.v.s) fail(kSyntax);
      length = std::strlen(v.v.v.s);
      if (length >= 512) fail(kTooLong);
      args.emplace_back(v.v.v.s);
    } else if (v.v.v.s) {
      length += 1 + std::strlen(v.v.v.s);
      if (length >= 512) fail(kTooLong);
      args.emplace_back(v.v.v.s);
    }
    const Token& t = next();
    if (t.kind == TK_EOL) break;
    if (!is_delim(t, ',')) fail(kSyntax);
  }
  const std::string program = plat::resolve_path(args[0]).string();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);  // the program may read what the script has written
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) fail_str(kOpenFailed, args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace zsl
