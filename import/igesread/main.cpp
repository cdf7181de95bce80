// igesread: the IGES reader that the IGES import runs for each file, so
// that a file that crashes or hangs the reader costs no more than this
// program.
//
//   igesread INPUT OUTPUT -2|-3 PARENT-PID
//
// Reads the IGES file INPUT and writes OUTPUT: the drawing of the 2D mode
// for -2, the model text of the 3D model for -3. It writes "skipped N" (the
// objects left out) on standard output, and its exit status says how it
// ended: 0 written, 1 unreadable, 2 no geometry, 3 the output not written,
// 4 the reader crashed, 5 a usage error. It ends with its parent, the
// process that waits for it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "trans/trans.h"

namespace {

constexpr int kUsage = 5;

// A fault of the reader ends the program at once with its own status: no
// core dump, and no slow crash report from a sanitizer's handler.
void end_on_fault() {
  struct sigaction action {};
  action.sa_handler = [](int) { ::_exit(kIgesReaderCrashed); };
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::strcmp(argv[3], "-2") && std::strcmp(argv[3], "-3"))) {
    std::fprintf(stderr, "usage: igesread INPUT OUTPUT -2|-3 PARENT-PID\n");
    return kUsage;
  }
  // The parent may have gone while this program started: then nobody waits.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != static_cast<pid_t>(std::atol(argv[4]))) return kUsage;
  end_on_fault();
  long skipped = 0;
  const int status = TransIgesReadFile(argv[1], argv[2], std::strcmp(argv[3], "-2") == 0, &skipped);
  std::printf("skipped %ld\n", skipped);
  // Ends here: the reader's libraries need no tidying at exit, which only
  // costs time (and may trip over what a damaged file left behind).
  std::_Exit(std::fflush(stdout) == 0 ? status : kIgesReaderNotWritten);
}
