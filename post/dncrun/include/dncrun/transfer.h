#pragma once
// One NC program sent to a machine port: the NC sender ncsend started with
// the port's settings, its progress read from the percent mailslot of the
// port, and the starter's answers (go on or stop) written to its confirm
// mailslot.
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "zvcnccom/mailslot.h"

namespace dncrun {

// The port number of a machine port: COM n = n, LPT n = 1000 + n (n = 1..8).
bool valid_port(int port);

// The sender's argument vector for a port: the program name, "-COM2" (or
// "-LPT1"), for a serial port its configured speed, parity, stop and data
// bits and flow control (the defaults of an unconfigured port otherwise),
// then the NC file.
std::vector<std::string> sender_arguments(int port, const std::string& nc_path);

enum class Outcome {
  kSent,        // the sender reported the whole program out and ended well
  kFailed,      // the sender ended without the program out whole
  kStopped,     // the user stopped the transfer
  kNotStarted,  // the sender could not be started
};

class Transfer {
 public:
  Transfer(int port, std::string nc_path);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Creates the percent mailslot and starts the sender; false (why in
  // error) when either fails.
  bool start(std::string* error);
  // Reads the progress that came within wait_ms and answers it; true while
  // the sender runs.
  bool poll(int wait_ms);
  // Asks the sender to stop at its next look at the confirm mailslot.
  void request_stop() { stop_ = true; }
  // Waits for the sender to end; the outcome of the transfer.
  Outcome finish();

  int percent() const { return percent_; }
  long long bytes() const { return bytes_; }
  int exit_code() const { return exit_code_; }

 private:
  void answer();

  int port_;
  std::string nc_path_;
  zvcnc::MailslotReader progress_;
  zvcnc::MailslotWriter confirm_;
  HANDLE process_ = nullptr;
  bool stop_ = false;
  int percent_ = -1;  // nothing reported yet
  long long bytes_ = 0;
  int exit_code_ = -1;
};

}  // namespace dncrun
