/*
 * Holds what one run needs besides its port: wait limits read from the environment, the console
 * title, and two mailslots, one for outgoing progress and one for incoming answers. The mailslots
 * are opened by port number after construction and closed by the destructor. While they are not
 * open, reports are dropped and both confirm calls answer '0'.
 */
#include "session.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

namespace ncsend {
namespace {

void read_limit(const char* name, int* value) {
  const char* text = std::getenv((std::string("ZOR_NCSEND_") + name).c_str());
  if (!text || !*text) return;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The default stays unless the whole text is a number from 0 to 99999999: "500" is taken,
  // "500ms" and "-1" are not.
  if (*end == '\0' && v >= 0 && v < 100000000) *value = static_cast<int>(v);
}

}  // namespace

Limits Limits::from_environment() {
  Limits l;
  read_limit("XON_WAIT_MS", &l.xon_wait_ms);
  read_limit("STALL_MS", &l.stall_ms);
  read_limit("REPLY_WAIT_MS", &l.reply_wait_ms);
  read_limit("NAK_RETRIES", &l.nak_retries);
  return l;
}

std::string format(const char* fmt, ...) {
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

Session::Session(std::FILE* out, std::FILE* err, Limits limits) : out_(out), err_(err), limits_(limits) {}

Session::~Session() { close_mailslots(); }

void Session::set_title(const std::string& title) {
  title_ = title;
  if (::isatty(::fileno(err_))) {
    std::fprintf(err_, "\033]0;%s\007", title.c_str());
    std::fflush(err_);
  }
}

void Session::open_mailslots(int port) {
  percent_.Open(zvcnc::percent_mailslot_name(port));
  confirm_.Create(zvcnc::confirm_mailslot_name(port), 256);
}

void Session::close_mailslots() {
  confirm_.Close();
  percent_.Close();
}

void Session::report(const std::string& text) {
  if (percent_.IsOpen()) percent_.Write(text);
}

std::optional<char> Session::confirm() {
  if (!confirm_.IsOpen()) return '0';
  if (confirm_.Waiting() <= 0) return std::nullopt;
  // Reading on empties the slot, so of "0" followed by "1" only '1' is returned and no older
  // answer is left for the next call.
  std::optional<char> answer;
  while (auto message = confirm_.Read()) answer = message->empty() ? '\0' : (*message)[0];
  return answer;
}

std::vector<char> Session::confirm_all() {
  if (!confirm_.IsOpen()) return {'0'};
  std::vector<char> answers;
  while (auto message = confirm_.Read()) answers.push_back(message->empty() ? '\0' : (*message)[0]);
  return answers;
}

}  // namespace ncsend
