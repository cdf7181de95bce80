/*
 * Sends one file unchanged over a serial or parallel port, echoing it to the console as it leaves.
 * The file goes out in chunks: each is queued, then polled until the queue is empty, and only then
 * is the next one read. Between polls the starter can ask for progress or stop the run through the
 * session. Flow control may hold the line, but only up to a stall limit.
 */
#include "plain_sender.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "zvcnccom/port_channel.h"
#include "zvcnccom/port_devices.h"

namespace ncsend {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChunk = 2000;
constexpr int kPollMs = 100;
// At 100 ms per poll this is about 500 seconds without progress in one chunk. After that each
// further idle poll looks for a stop.
constexpr int kIdlePollsBeforeConfirm = 5000;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// WAITXON: reads single bytes until an XON comes, for at most the limit.
bool wait_for_xon(zvcnc::PortChannel& channel, Session& session) {
  std::fprintf(session.out(), "\nWaiting for XOn..");
  std::fflush(session.out());  // seen at once by whoever watches the console
  const auto deadline = Clock::now() + std::chrono::milliseconds(session.limits().xon_wait_ms);
  for (;;) {
    // Each read waits at most a second, so the dots keep coming, and the last wait is cut to what
    // is left before the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      std::fprintf(session.out(), "\nNo XOn received. Terminated.");
      return false;
    }
    std::fprintf(session.out(), ".");
    std::fflush(session.out());
    unsigned char byte = 0;
    if (channel.ReadTimed(&byte, 1, -1, static_cast<int>(std::min<long long>(left, 1000))) == 1 && byte == 0x11) {
      std::fprintf(session.out(), " OK");
      return true;
    }
  }
}

}  // namespace

std::string sending_title(int percent, long long sent, const std::string& file, int port) {
  return format("Zorva DNC: sending (%d%%, %lld bytes) file %s to port %s%d", percent, sent,
                std::filesystem::path(file).filename().c_str(), zvcnc::port_kind_name(port), zvcnc::port_digit(port));
}

Outcome SendFile(const RunSettings& s, Session& session) {
  std::FILE* out = session.out();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(s.file.c_str(), "rb"), &std::fclose);
  if (!file) {
    std::fprintf(out, "\nSpecified file open failure: %s", s.file.c_str());
    return Outcome::kFailed;
  }
  // The size is the divisor for the percentage, so an empty file has to be refused before the port
  // is opened.
  std::fseek(file.get(), 0, SEEK_END);
  const long long size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  if (size <= 0) {
    std::fprintf(session.err(), "\nFile empty.");
    return Outcome::kFailed;
  }

  zvcnc::PortChannel channel;
  if (!channel.Open(s.port)) {
    std::fprintf(out, "\nPort not opened");
    return Outcome::kFailed;
  }
  channel.Configure(s.speed, s.data_bits, s.parity, s.stop_bits, s.hardware_flow);
  Outcome outcome = Outcome::kDone;
  // Returns after a successful Open go through here, so the port is closed on each of them.
  auto finish = [&](Outcome o) {
    channel.Close();
    return o;
  };

  if (s.wait_xon && !wait_for_xon(channel, session)) return finish(Outcome::kFailed);
  // Comes after the wait for XON: with software flow control on, a port driver normally consumes
  // that byte itself and the wait would not see it.
  if (!s.hardware_flow) channel.SetSoftwareFlow(true);

  // The output may stand still (held by flow control) only this long.
  const int stall_ms = session.limits().stall_ms > 0 ? session.limits().stall_ms
                                                      : 3 * kChunk * channel.time_factor() + 20000;
  char chunk[kChunk];
  long long sent_before = 0;
  for (;;) {
    const int n = static_cast<int>(std::fread(chunk, 1, kChunk, file.get()));
    if (n <= 0) break;
    if (!channel.WriteAsync(chunk, n)) {
      std::fprintf(out, "\n\nPort write failure. Terminated.");
      return finish(Outcome::kFailed);
    }
    // previous_q starts at 0, so a first poll with bytes still queued never counts as progress.
    // With n at 2000 and polls of 1500, 1200 and 0, the second echoes 800 bytes and the third the
    // other 1200.
    int previous_q = 0;
    int echoed = 0;
    int idle = 0;
    auto last_move = Clock::now();
    for (;;) {
      sleep_ms(kPollMs);
      int q = 0;
      channel.PollWrite(&q);
      if (channel.WriteFailed()) {
        std::fprintf(out, "\n\nPort write failure. Terminated.");
        return finish(Outcome::kFailed);
      }
      if (q < previous_q) last_move = Clock::now();
      // Progress when the queue shrank, or when it emptied before a poll
      // could see it shrink (a fast line): the bytes that left are echoed
      // and reported, and the starter's stop is looked at.
      if ((q < previous_q || q == 0) && n - echoed - q > 0) {
        idle = 0;
        // With 4000 bytes sent before, n at 2000 and q at 500, sent is 5500, which is 55% of
        // 10000.
        const long long sent = sent_before + n - q;
        const int percent = static_cast<int>(sent * 100 / size);
        session.set_title(sending_title(percent, sent, s.file, s.port));
        const auto answer = session.confirm();
        if (answer && *answer != '0') return finish(Outcome::kStopped);
        if (answer) session.report(format("%lld %d", sent, percent));
        std::fwrite(chunk + echoed, 1, static_cast<size_t>(n - q - echoed), out);
        std::fflush(out);
        echoed = n - q;
      } else if (++idle > kIdlePollsBeforeConfirm) {
        const auto answer = session.confirm();
        if (answer && *answer != '0') return finish(Outcome::kStopped);
      }
      // When no limit above 0 is set, a time factor of 1 gives 3 * 2000 * 1 + 20000 = 26000 ms.
      if (q > 0 && Clock::now() - last_move > std::chrono::milliseconds(stall_ms)) {
        // The machine holds the line (XOFF, CTS) and never lets it go.
        std::fprintf(out, "\n\nPort write failure. Terminated.");
        return finish(Outcome::kFailed);
      }
      previous_q = q;
      if (q == 0) {
        sent_before += n;
        channel.ClearErrors();
        break;
      }
    }
    // A short chunk is the last one. A file of exactly 4000 bytes ends at the next fread instead,
    // which returns 0.
    if (n < kChunk) break;
  }
  if (std::ferror(file.get())) {
    std::fprintf(out, "\nSpecified file read failure: %s", s.file.c_str());
    return finish(Outcome::kFailed);
  }

  std::fprintf(session.err(), "\n\nAll sent OK.");
  std::fflush(session.err());
  // Waits about a second for the starter. A '0' gets the closing report, followed by a second
  // wait, since main closes the mailslots once this returns. Another answer no longer changes the
  // outcome.
  std::optional<char> answer;
  for (int i = 0; i < 10 && !answer; ++i) {
    answer = session.confirm();
    if (!answer) sleep_ms(100);
  }
  if (answer && *answer == '0') {
    session.report(format("%lld %d", size, 100));
    std::optional<char> any;
    for (int i = 0; i < 10 && !any; ++i) {
      any = session.confirm();
      if (!any) sleep_ms(100);
    }
  }
  return finish(outcome);
}

}  // namespace ncsend
