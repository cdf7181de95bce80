#pragma once
// The machine's side of the Heidenhain block protocol, played by a test on
// the master side of the pseudo-terminal.
#include <chrono>
#include <functional>
#include <string>

#include "heidenhain_protocol.h"
#include "pty_pair.h"

namespace ncsend_test {

namespace hh = ncsend::heidenhain;

struct Frame {
  enum Kind { kNone, kBlock, kEtx, kEot, kAck, kNak, kOther } kind = kNone;
  char lead = 0;         // SOH or STX of a block
  std::string data;      // a block's bytes between lead and ETB
  bool bcc_ok = false;   // the block's BCC matched
  bool dc1 = false;      // the block ended with DC1
  std::string raw;       // every byte of the frame
};

class ControlPeer {
 public:
  explicit ControlPeer(zortest::PtyPair& line) : line_(line) {}

  void send(const std::string& bytes) { line_.send(bytes); }
  // SOH, letter, name, terminator, ETB, BCC: a request as a control sends it.
  static std::string request(char letter, const std::string& name, char terminator) {
    std::string r(1, hh::SOH);
    r += letter;
    r += name;
    r += terminator;
    r += hh::ETB;
    r += hh::block_check(r);
    return r;
  }
  // STX, data, ETB, BCC: a data block of a program the control sends.
  static std::string data_block(const std::string& data) {
    std::string b(1, hh::STX);
    b += data;
    b += hh::ETB;
    b += hh::block_check(b);
    return b;
  }

  // The next frame, or kNone when ms pass without one.
  Frame next(int ms) {
    Frame f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    auto byte = [&](char* c) {
      while (pending_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pending_ += line_.receive_until([](const std::string& s) { return !s.empty(); }, static_cast<int>(left));
      }
      *c = pending_[0];
      pending_.erase(0, 1);
      f.raw += *c;
      return true;
    };
    char c;
    if (!byte(&c)) return f;
    switch (c) {
      case hh::ETX: f.kind = Frame::kEtx; return f;
      case hh::EOT: f.kind = Frame::kEot; return f;
      case hh::ACK: f.kind = Frame::kAck; return f;
      case hh::NAK: f.kind = Frame::kNak; return f;
      case hh::SOH:
      case hh::STX: break;
      default: f.kind = Frame::kOther; return f;
    }
    f.lead = c;
    while (byte(&c) && c != hh::ETB) f.data += c;
    char bcc = 0;
    if (c != hh::ETB || !byte(&bcc)) return f;
    f.kind = Frame::kBlock;
    f.bcc_ok = bcc == hh::block_check(f.raw.substr(0, f.raw.size() - 1));
    char dc1 = 0;
    f.dc1 = byte(&dc1) && dc1 == hh::DC1;
    return f;
  }

  // Receives a program block by block: a good block is acknowledged, a
  // damaged one refused, until ETX (answered with EOT). fault may change a
  // block's bytes as the line delivers them (block index, attempt, raw).
  // Returns the program's text; *complete tells whether ETX closed it.
  std::string receive_program(bool* complete, int ms,
                              const std::function<void(int, int, std::string&)>& fault = nullptr) {
    std::string text;
    *complete = false;
    int index = 0, attempt = 0;
    for (;;) {
      Frame f = next(ms);
      if (f.kind == Frame::kEtx) {
        send(std::string(1, hh::EOT));
        *complete = true;
        return text;
      }
      if (f.kind != Frame::kBlock) return text;
      if (fault) {
        fault(index, attempt, f.raw);
        f.bcc_ok = f.raw.size() >= 3 && f.raw[f.raw.size() - 3] == hh::ETB &&
                   f.raw[f.raw.size() - 2] == hh::block_check(f.raw.substr(0, f.raw.size() - 2));
        f.data = f.bcc_ok ? f.raw.substr(1, f.raw.size() - 4) : std::string();
      }
      if (f.bcc_ok) {
        text += f.data;
        send(std::string(1, hh::ACK));
        ++index;
        attempt = 0;
      } else {
        send(std::string(1, hh::NAK));
        ++attempt;
      }
    }
  }

 private:
  zortest::PtyPair& line_;
  std::string pending_;
};

}  // namespace ncsend_test
