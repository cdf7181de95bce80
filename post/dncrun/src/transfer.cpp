/*
 * Starts the sender as a child process and follows it through two mailslots, one bringing
 * progress, the other carrying answers. After a successful start, each poll waits on the process,
 * drains the progress and answers it; finish repeats this until the process ends and then settles
 * the outcome. A stop request is only a flag that travels with the next answer, so the transfer
 * must still be polled or finished for it to take effect.
 */
#include "dncrun/transfer.h"

#include <cstdio>
#include <utility>

#include "platform/process.h"
#include "platform/sync.h"
#include "zvcnccom/port_devices.h"
#include "zvcnccom/port_settings.h"

namespace dncrun {
namespace {

constexpr const char* kSender = "ncsend";
constexpr const char* kSpeeds[8] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
constexpr const char* kParity[3] = {"N", "E", "O"};

// The configured settings of serial port n (the defaults when none).
zvcnc::PortRecord port_settings(int port) {
  // The static makes the settings load once per process; later changes to them are not seen.
  static const bool read = [] {
    GetApplicationPath();
    zvcnc::ReadPortIni();
    return true;
  }();
  (void)read;
  for (const auto& r : zvcnc::configured_ports())
    if (r.port == port) return r;
  zvcnc::PortRecord r;
  r.port = port;
  return r;
}

// An index outside the table selects the fallback entry: speed 8 gives kSpeeds[3], "9600". The
// fallback itself is not checked and must lie inside the table.
template <size_t N>
const char* pick(const char* const (&table)[N], int index, int fallback) {
  return table[index >= 0 && index < static_cast<int>(N) ? index : fallback];
}

}  // namespace

bool valid_port(int port) { return (port >= 1 && port <= 8) || (port >= 1001 && port <= 1008); }

std::vector<std::string> sender_arguments(int port, const std::string& nc_path) {
  std::vector<std::string> args{kSender, "-" + zvcnc::port_name(port)};
  if (!zvcnc::is_parallel_port(port)) {
    const zvcnc::PortRecord r = port_settings(port);
    args.push_back(std::string("-") + pick(kSpeeds, r.speed, 3));
    args.push_back(std::string("-") + pick(kParity, r.parity, 0));
    // These fields are codes, not counts: stop_bits 1 means two stop bits and data_bits 0 means
    // seven. Other values give one stop bit and eight data bits.
    args.push_back(r.stop_bits == 1 ? "-S2" : "-S1");
    args.push_back(r.data_bits == 0 ? "-B7" : "-B8");
    if (r.flow == 1) args.push_back("-RTSCTS");
    if (r.wait_xon) args.push_back("-WAITXON");
  }
  args.push_back(nc_path);
  return args;
}

Transfer::Transfer(int port, std::string nc_path) : port_(port), nc_path_(std::move(nc_path)) {}

// Acts only when finish has not already collected the process, and blocks until the sender ends.
Transfer::~Transfer() {
  if (process_) {
    // A transfer left behind is stopped, never left sending unattended.
    stop_ = true;
    while (WaitForSingleObject(process_, 100) == WAIT_TIMEOUT) answer();
    CloseHandle(process_);
  }
}

bool Transfer::start(std::string* error) {
  // Made before the sender starts, so that its first report has somewhere to go.
  if (!progress_.Create(zvcnc::percent_mailslot_name(port_))) {
    *error = "the progress mailslot of " + zvcnc::port_name(port_) + " is in use or cannot be made";
    return false;
  }
  PROCESS_INFORMATION info{};
  if (!plat::start_process(sender_arguments(port_, nc_path_), nullptr, &info)) {
    *error = std::string("the NC sender ") + kSender + " cannot be started";
    progress_.Close();
    return false;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  return true;
}

// The sender reports progress only when an answer waits for it, and ends
// a run early on an answer other than '0'.
void Transfer::answer() {
  // The confirm mailslot may not exist yet just after the start; the next answer tries again.
  if (!confirm_.IsOpen() && !confirm_.Open(zvcnc::confirm_mailslot_name(port_))) return;
  confirm_.Write(stop_ ? "1" : "0");
}

bool Transfer::poll(int wait_ms) {
  if (!process_) return false;
  // Waiting comes before reading, so once the process is seen to have ended, the loop below still
  // collects its last reports.
  const bool running = WaitForSingleObject(process_, static_cast<DWORD>(wait_ms)) == WAIT_TIMEOUT;
  while (auto message = progress_.Read()) {
    long long bytes = 0;
    int percent = 0;
    // "5120 40" sets 5120 bytes and 40 %. A malformed or out-of-range message leaves the previous
    // values in place.
    if (std::sscanf(message->c_str(), "%lld %d", &bytes, &percent) == 2 && percent >= 0 && percent <= 100) {
      bytes_ = bytes;
      percent_ = percent;
    }
  }
  if (running) answer();
  return running;
}

Outcome Transfer::finish() {
  if (!process_) return Outcome::kNotStarted;
  while (poll(100)) {
  }
  // Starts at 1 so that an exit code that cannot be read counts as a failure.
  DWORD code = 1;
  GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  process_ = nullptr;
  exit_code_ = static_cast<int>(code);
  progress_.Close();
  confirm_.Close();
  // A requested stop decides the outcome even if the program went out whole in the meantime.
  if (stop_) return Outcome::kStopped;
  // The sender says 100 % only after its port queue ran empty; its exit
  // code says whether the program went out whole.
  return exit_code_ == 0 && percent_ == 100 ? Outcome::kSent : Outcome::kFailed;
}

}  // namespace dncrun
