// ncsend: sends one NC program to a machine over a serial or parallel port,
// or serves a Heidenhain control in block transfer mode.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "heidenhain_server.h"
#include "options.h"
#include "plain_sender.h"
#include "session.h"

namespace {

// Ctrl+C and Ctrl+\ (the console break) beep and then end the program the
// default way.
extern "C" void on_break(int sig) {
  const char bell = '\a';
  [[maybe_unused]] auto r = ::write(2, &bell, 1);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const ncsend::Options options = ncsend::parse_options(args);
  std::fprintf(stderr, "\nNC file sender.");
  std::fprintf(stderr, "\nFor help run without parameters.\n");
  if (!options.any_argument) {
    ncsend::print_usage(stdout);
    return 0;
  }
  const auto settings = ncsend::check_options(options, stdout, stderr);
  if (!settings) return 1;

  std::signal(SIGINT, on_break);
  std::signal(SIGQUIT, on_break);

  ncsend::Session session(stdout, stderr, ncsend::Limits::from_environment());
  session.open_mailslots(settings->port);
  ncsend::Outcome outcome;
  if (settings->debug_requester) {
    outcome = ncsend::HeidenhainDebugRequest(*settings, session);
  } else if (settings->block_mode) {
    outcome = ncsend::HeidenhainServe(*settings, session);
  } else {
    session.report("0 0");
    outcome = ncsend::SendFile(*settings, session);
  }
  session.close_mailslots();
  std::fflush(stdout);
  std::fflush(stderr);
  // A run the starter stopped is not an error; a program that did not go
  // out whole is.
  return outcome == ncsend::Outcome::kFailed ? 1 : 0;
}
