#pragma once
// What one run of the sender works with besides its port: the console
// (messages, echo, title), the two mailslots and the limits of its waits.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "zvcnccom/mailslot.h"

namespace ncsend {

// Bounds of the waits on the machine. Each can be set through the
// environment (ZOR_NCSEND_<NAME> in milliseconds or counts), so that a
// slow control can be given more time and tests can use short times.
struct Limits {
  int xon_wait_ms = 120000;  // XON_WAIT_MS: WAITXON waits this long for XON
  int stall_ms = 0;          // STALL_MS: output may not move this long (0: 3 * chunk * F + 20000)
  int reply_wait_ms = 30000; // REPLY_WAIT_MS: a Heidenhain control may stay silent this long
  int nak_retries = 10;      // NAK_RETRIES: a refused block is sent again at most this often
  static Limits from_environment();
};

class Session {
 public:
  Session(std::FILE* out, std::FILE* err, Limits limits);
  ~Session();

  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }
  const Limits& limits() const { return limits_; }

  // The console title ("Zorva DNC: ..."); shown when the console is a terminal.
  void set_title(const std::string& title);
  const std::string& title() const { return title_; }

  // Opens the percent mailslot of the port (missing: progress is skipped)
  // and creates the confirm mailslot (failing: every answer is "0").
  void open_mailslots(int port);
  void close_mailslots();
  // One message to the percent mailslot.
  void report(const std::string& text);
  // The answer of the confirm mailslot: the first byte of the last waiting
  // message, '0' without a mailslot, nothing when no message waits.
  std::optional<char> confirm();
  // The first bytes of all waiting messages ("0" without a mailslot).
  std::vector<char> confirm_all();

 private:
  std::FILE* out_;
  std::FILE* err_;
  Limits limits_;
  std::string title_;
  zvcnc::MailslotWriter percent_;
  zvcnc::MailslotReader confirm_;
};

// Formats like printf into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ncsend
