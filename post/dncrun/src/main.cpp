// dncrun: sends one NC program to a machine port with a progress window.
// Started by the DNC sending of the core with the port number (COM n = n,
// LPT n = 1000 + n) and the NC file:  dncrun <port> <nc file>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dncrun/progress_window.h"
#include "platform/ui_driver.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dncrun <port> <nc file>\n  port: COM n as n, LPT n as 1000 + n\n");
    return 2;
  }
  char* end = nullptr;
  const long port = std::strtol(argv[1], &end, 10);
  if (!end || *end || !dncrun::valid_port(static_cast<int>(port))) {
    std::fprintf(stderr, "dncrun: %s is not a machine port (1..8 for COM, 1001..1008 for LPT)\n", argv[1]);
    return 2;
  }
  try {
    const auto outcome = dncrun::RunTransferWindow(static_cast<int>(port), argv[2]);
    return outcome == dncrun::Outcome::kSent ? 0 : 1;
  } catch (const plat::ui::DriverError& e) {
    std::fprintf(stderr, "dncrun: %s\n", e.what());
    return 1;
  }
}
