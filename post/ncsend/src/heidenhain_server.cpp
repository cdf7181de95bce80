/*
 * Answers requests that a control sends over a serial port: send a file, store one, list the home
 * folder or delete from it. One Server object owns the port for a run. Its loop waits for input,
 * parses it into a Request, hands that to the matching method and reports ready again. File blocks
 * go out one at a time, each waiting for a one-byte answer. A second entry point takes the
 * control's side and asks for one program. The port has to be opened and configured before either
 * side waits on it.
 */
#include "heidenhain_server.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "heidenhain_protocol.h"
#include "platform/replace_file.h"
#include "zvcnccom/port_channel.h"

namespace ncsend {
namespace fs = std::filesystem;
using namespace heidenhain;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kReplyMs = 100;
constexpr size_t kRequestBuffer = 4000;
// Upper limit for what read_more gathers. Its room is this size less what is already buffered, so
// a caller has to clear a full buffer or nothing more can be read.
constexpr size_t kReceiveBuffer = 2000;
// Eight frames, each sign twice: at up to 100 ms per step a sign stays for about 200 ms on a quiet
// line.
constexpr char kSpinner[] = "||\\\\--//";

long long elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// How the block loop ended. The caller closes kDone and kEndedByControl with ETX, but kFailed and
// kStopped with EOT, so a new value needs its place in that choice.
enum class Sent { kDone, kEndedByControl, kFailed, kStopped };

// Keeps settings and session by reference, so both must outlive it. The methods share channel_ and
// blocks_ without locking and rely on running one after another.
class Server {
 public:
  Server(const RunSettings& s, Session& session) : s_(s), session_(session), out_(session.out()) {}

  Outcome Serve();
  Outcome DebugRequest();

 private:
  bool send(const std::string& bytes) { return channel_.WriteAll(bytes.data(), static_cast<int>(bytes.size()), -1) == 1; }
  bool send_byte(char c) { return send(std::string(1, c)); }
  void read_eot();
  bool read_more(std::string& buffer, Clock::time_point& last_data, long long* received = nullptr);
  bool ReceiveRequest(Request* r);
  Outcome SendRequestedFile(const Request& r);
  Sent SendLineBlocks(std::FILE* file, long long size, const Request& r);
  void StoreReceivedFile(const Request& r);
  void SendDirectoryInfo();
  void DeleteFile(const Request& r);
  void ready() {
    std::fprintf(out_, "\nREADY");
    std::fflush(out_);
    session_.report("READY");
  }

  const RunSettings& s_;
  Session& session_;
  std::FILE* out_;
  zvcnc::PortChannel channel_;
  // Blocks acknowledged in the current request. Serve sets it back to 0 before each request, and
  // only the window titles show it.
  int blocks_ = 0;
  int spinner_ = 0;
};

Outcome Server::Serve() {
  if (!channel_.Open(s_.port)) {
    std::fprintf(out_, "\nPort not opened");
    return Outcome::kFailed;
  }
  ready();
  channel_.Configure(s_.speed, s_.data_bits, s_.parity, s_.stop_bits, false);
  channel_.ArmReceiveEvent();
  for (;;) {
    std::fprintf(out_, ", WAITING REQUEST...");
    std::fflush(out_);
    for (;;) {
      spinner_ = (spinner_ + 1) % 8;
      session_.set_title(format("Zorva DNC: READY for request on port COM%d %c", s_.port, kSpinner[spinner_]));
      const bool data = channel_.WaitForInput(kReplyMs) == 1;
      if (data) std::fprintf(out_, "\nR");
      // A stop is looked at on each pass before a waiting request is taken up, so it wins when
      // both come together. '0' or no answer leaves the loop running.
      const auto answer = session_.confirm();
      if (answer && *answer != '0') {
        std::fprintf(out_, "\nExit requested");
        channel_.Close();
        return Outcome::kStopped;
      }
      if (data) break;
    }
    blocks_ = 0;
    Request r;
    if (ReceiveRequest(&r)) {
      switch (r.kind) {
        case RequestKind::kSend:
          std::fprintf(out_, " to send file %s\n", r.name.c_str());
          if (SendRequestedFile(r) == Outcome::kStopped) {
            channel_.Close();
            return Outcome::kStopped;
          }
          break;
        case RequestKind::kStore:
          std::fprintf(out_, " to store file %s\n", r.name.c_str());
          StoreReceivedFile(r);
          break;
        case RequestKind::kDirectory:
          std::fprintf(out_, " to send directory info\n");
          SendDirectoryInfo();
          break;
        case RequestKind::kDelete:
          std::fprintf(out_, " to delete file %s.%s\n", r.name.c_str(), r.extension.c_str());
          DeleteFile(r);
          break;
      }
    } else {
      // ReceiveRequest has sent nothing when it returns false, so the control gets its one refusal
      // here.
      channel_.Reset();
      send_byte(NAK);
    }
    ready();
  }
}

// Gathers a request over at most five reads and classifies the whole buffer after each, so one
// that arrives in pieces is still recognised. A request block gets its ACK here; a plain command
// gets none, as its answer comes from the method that carries it out.
bool Server::ReceiveRequest(Request* r) {
  std::string buffer;
  Received what = Received::kNothing;
  for (int i = 0; i < 5 && what == Received::kNothing; ++i) {
    char chunk[512];
    // Five reads of 512 bytes make at most 2560, so the buffer stays below 4000 and the room never
    // reaches zero.
    const int room = static_cast<int>(std::min<size_t>(sizeof chunk, kRequestBuffer - buffer.size()));
    const int n = channel_.ReadTimed(chunk, room, -1, kReplyMs);
    buffer.append(chunk, static_cast<size_t>(std::max(n, 0)));
    what = classify(buffer);
  }
  if (what == Received::kNothing || what == Received::kAbort) {
    std::fprintf(session_.err(), "\n Ooops! Block unfinished!");
    return false;
  }
  if (what == Received::kCommand) {
    if (!parse_command(buffer, r)) return false;
    if (r->kind == RequestKind::kDelete && !valid_program_name(r->name)) {
      std::fprintf(session_.err(), "\n Ooops! Invalid program name!");
      return false;
    }
    return true;
  }
  std::string shown, error;
  const bool ok = parse_request_block(buffer, s_.ext, r, &shown, &error);
  std::fputs(shown.c_str(), out_);
  if (!ok) {
    // The parity error is the one check that reports on the console.
    std::fputs(error.c_str(), error.find("Parity") != std::string::npos ? out_ : session_.err());
    return false;
  }
  if (!valid_program_name(r->name) || !valid_program_name(r->extension)) {
    std::fprintf(session_.err(), "\n Ooops! Invalid program name!");
    return false;
  }
  send_byte(ACK);
  return true;
}

// Waits up to the reply time for data and appends what waits, keeping the
// buffer within its size. false when the line has been silent longer than
// the reply limit.
bool Server::read_more(std::string& buffer, Clock::time_point& last_data, long long* received) {
  // A silent wait still returns true until the limit has passed, so true does not promise new
  // bytes. Callers have to cope with an unchanged or empty buffer.
  if (channel_.WaitForInput(kReplyMs)) {
    char chunk[kReceiveBuffer];
    const int n = channel_.ReadAvailable(chunk, static_cast<int>(kReceiveBuffer - buffer.size()));
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      if (received) *received += n;
      last_data = Clock::now();
    }
    return true;
  }
  return elapsed_ms(last_data) <= session_.limits().reply_wait_ms;
}

void Server::read_eot() {
  char c = 0;
  if (channel_.ReadTimed(&c, 1, -1, kReplyMs) != 1 || c != EOT) std::fprintf(out_, "\nNo EOT (who cares?)");
}

Outcome Server::SendRequestedFile(const Request& r) {
  const std::string path = file_path(s_.home, r.name, r.extension);
  std::error_code ec;
  // The type is checked first because fopen can open a folder for reading on Linux. unique_ptr
  // does not call fclose on a null pointer, so the refusal path can simply return.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fs::is_regular_file(path, ec) ? std::fopen(path.c_str(), "r") : nullptr, &std::fclose);
  if (!file) {
    std::fprintf(out_, "\nSpecified file open failure: %s", path.c_str());
    send(make_block(SOH, r.name + "." + r.letter + " NOT FOUND"));
    return Outcome::kFailed;
  }
  std::fseek(file.get(), 0, SEEK_END);
  const long long size = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);
  Sent sent = Sent::kDone;
  if (size <= 0)
    std::fprintf(session_.err(), "\nFile empty.");
  else
    sent = SendLineBlocks(file.get(), size, r);
  file.reset();
  if (sent == Sent::kFailed || sent == Sent::kStopped) {
    // The program did not go out whole: EOT tells the control to drop
    // it, where ETX would close it as complete.
    send_byte(EOT);
    return sent == Sent::kStopped ? Outcome::kStopped : Outcome::kFailed;
  }
  send_byte(ETX);
  std::fprintf(out_, "\nEnd of transmission");
  read_eot();
  return Outcome::kDone;
}

// Sends one block per line and repeats it until the control acknowledges it. fgets takes at most
// 99 characters, so a line of 150 goes out as two blocks, of 99 and 51 characters.
Sent Server::SendLineBlocks(std::FILE* file, long long size, const Request& r) {
  session_.report("0 0");
  long long block_bytes = 0;
  char line[100];
  for (;;) {
    const long long before = std::ftell(file);
    if (!std::fgets(line, sizeof line, file)) break;
    std::string data;
    for (const char* p = line; *p; ++p)
      if (*p != CR) data += *p;
    const std::string block = make_block(STX, data);
    // Tenths of a percent, from the offset before the line: 250 of 2000 bytes give 125, shown as
    // 12.5%.
    const int p = static_cast<int>(before * 1000 / size);
    for (int refusals = 0;;) {
      if (!send(block)) {
        std::fprintf(out_, "\n\nPort write failure. Terminated.");
        return Sent::kFailed;
      }
      block_bytes += static_cast<long long>(block.size());
      session_.set_title(format("Zorva DNC: sending (%d.%d%%, %lld bytes, block %d) file %s.%s to port COM%d", p / 10,
                                p % 10, block_bytes, blocks_, r.name.c_str(), r.extension.c_str(), s_.port));
      const auto answers = session_.confirm_all();
      if (!answers.empty()) {
        if (std::any_of(answers.begin(), answers.end(), [](char a) { return a != '0'; })) {
          std::fprintf(out_, "\nExit requested");
          return Sent::kStopped;
        }
        session_.report(format("%lld %d", block_bytes, p));
      }
      std::fwrite(data.data(), 1, data.size(), out_);
      std::fflush(out_);
      channel_.ClearErrors();

      char reply = 0;
      const auto asked = Clock::now();
      // Bytes other than ACK, NAK and EOT are ignored. The limit is checked after each of them
      // too, so noise on the line does not extend the wait.
      for (;;) {
        if (channel_.ReadTimed(&reply, 1, -1, kReplyMs) == 1 && (reply == ACK || reply == NAK || reply == EOT)) break;
        if (elapsed_ms(asked) > session_.limits().reply_wait_ms) {
          std::fprintf(out_, "\nNo answer from the control. Terminated.");
          return Sent::kFailed;
        }
      }
      if (reply == ACK) {
        ++blocks_;
        break;
      }
      if (reply == EOT) {
        std::fprintf(out_, "\nEOT ");
        return Sent::kEndedByControl;
      }
      std::fprintf(out_, "\nNAK ");
      // The count starts anew with each block. With nak_retries at 3, the fourth NAK ends the
      // transfer, after four sendings of the block.
      if (++refusals > session_.limits().nak_retries) {
        std::fprintf(out_, "\nBlock refused %d times. Terminated.", refusals);
        return Sent::kFailed;
      }
    }
  }
  // fgets returns null at the end of the file and on a read error alike. Without this check a cut
  // program would be closed with ETX as complete.
  if (std::ferror(file)) {
    std::fprintf(out_, "\nSpecified file read failure");
    return Sent::kFailed;
  }
  return Sent::kDone;
}

void Server::StoreReceivedFile(const Request& r) {
  const std::string path = file_path(s_.home, r.name, r.extension);
  // The file is received through a replacement and takes its own name only
  // when the control has closed it with ETX.
  plat::FileReplacement replacement(path);
  std::FILE* file = replacement.file();
  if (!file) {
    std::fprintf(out_, "\nSpecified file open failure: %s", path.c_str());
    send(make_block(SOH, r.name + "." + r.letter + " NOT OPENED"));
    return;
  }
  auto discard = [&](const char* message) {
    replacement.abandon();
    std::fprintf(out_, "%s", message);
  };

  std::string buffer;
  long long received = 0;
  auto last_data = Clock::now();
  for (;;) {
    if (!read_more(buffer, last_data, &received)) {
      discard("\nReception timed out. Terminated.");
      return;
    }
    const size_t start = buffer.find_first_of(std::string{STX, ETX, EOT});
    if (start == std::string::npos) {
      buffer.clear();
      continue;
    }
    if (buffer[start] == ETX) {
      if (!replacement.commit()) {
        std::fprintf(out_, "\nSpecified file write failure: %s", path.c_str());
        return;
      }
      std::fprintf(out_, "\nEnd of reception");
      return;
    }
    if (buffer[start] == EOT) {
      discard("\nReception aborted by the control.");
      return;
    }
    // A block is whole once the byte after ETB, its check byte, has arrived. Until then the buffer
    // is kept and grows with the next read.
    const size_t etb = buffer.find(ETB, start + 1);
    if (etb == std::string::npos || etb + 1 >= buffer.size()) {
      if (buffer.size() >= kReceiveBuffer) {
        // No block fits: ask for it again.
        buffer.clear();
        send_byte(NAK);
        std::fprintf(out_, " nak");
      }
      continue;
    }
    const std::string data = buffer.substr(start + 1, etb - start - 1);
    // The range handed over runs from STX to just past ETB. For STX N 1 0 ETB at start 0, etb is 4
    // and the result is compared with the byte at index 5. A block without data is refused too.
    const bool good = !data.empty() && buffer[etb + 1] == block_check(buffer.data() + start, buffer.data() + etb + 1);
    if (good) {
      const std::string line = data + CR + LF;
      if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) {
        discard("\nSpecified file write failure. Terminated.");
        send_byte(EOT);
        return;
      }
      // ACK follows the write, so a block that could not be written is never acknowledged.
      send_byte(ACK);
      ++blocks_;
      session_.set_title(format("Zorva DNC: receiving (%lld bytes, block %d) file %s.%s from port COM%d", received,
                                blocks_, r.name.c_str(), r.extension.c_str(), s_.port));
    } else {
      send_byte(NAK);
      std::fprintf(out_, " nak");
    }
    buffer.clear();
  }
}

// Sends the whole listing in one piece, then ETX. The error_code overloads do not throw, so a
// folder that can't be read gives an empty or shorter list.
void Server::SendDirectoryInfo() {
  std::vector<DirectoryEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(s_.home, ec), end; !ec && it != end; it.increment(ec)) {
    DirectoryEntry e;
    e.name = it->path().filename().string();
    std::error_code e2;
    e.folder = it->is_directory(e2);
    if (!e.folder) e.size = it->file_size(e2);
    if (e2) continue;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::optional<unsigned long long> free_bytes;
  struct statvfs vfs {};
  // f_bavail counts units of f_frsize: 1000 units of 4096 bytes give 4096000. If the call fails,
  // the value stays empty.
  if (::statvfs(s_.home.c_str(), &vfs) == 0) free_bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  send(directory_listing(s_.home, entries, free_bytes));
  send_byte(ETX);
  std::fprintf(out_, "\nEnd of transmission");
  read_eot();
}

void Server::DeleteFile(const Request& r) {
  const std::string path = file_path(s_.home, r.name, r.extension);
  std::error_code ec;
  const bool removed = fs::is_regular_file(path, ec) && ::unlink(path.c_str()) == 0;
  std::fprintf(out_, removed ? "Deleted %s\n" : "Could not delete %s\n", path.c_str());
  send_byte(ETX);
}

// Requests one program and acknowledges its blocks until ETX, an SOH block or too long a silence
// ends the exchange.
Outcome Server::DebugRequest() {
  if (!channel_.Open(s_.port)) {
    std::fprintf(out_, "\nPort not opened");
    return Outcome::kFailed;
  }
  std::fprintf(out_, "\nREADY");
  channel_.Configure(s_.speed, s_.data_bits, s_.parity, s_.stop_bits, false);
  channel_.ArmReceiveEvent();
  std::fprintf(out_, ", SENDING REQUEST...");
  const std::string request = make_block(SOH, "%5E");
  bool acknowledged = false;
  for (int attempt = 0; attempt < 3 && !acknowledged; ++attempt) {
    std::fprintf(out_, "\nAttempt %d ", attempt);
    std::fflush(out_);
    send(request);
    char c = 0;
    // Takes a single byte, so a block that follows the ACK closely is left for the loop below.
    acknowledged = channel_.WaitForInput(5000) && channel_.ReadAvailable(&c, 1) == 1 && c == ACK;
    std::fprintf(out_, acknowledged ? "ack" : "nak");
  }
  if (!acknowledged) {
    std::fprintf(out_, "\nAbnormal termination 3 NAKs");
    send_byte(EOT);
    std::fprintf(out_, "\n EOT sent");
    channel_.Close();
    return Outcome::kFailed;
  }
  std::string buffer;
  auto last_data = Clock::now();
  for (;;) {
    if (!read_more(buffer, last_data)) {
      std::fprintf(out_, "\nNo answer from the server. Terminated.");
      channel_.Close();
      return Outcome::kFailed;
    }
    const size_t n = buffer.size();
    // A whole block ends with ETB, one byte and DC1. With 10 bytes received these are indexes 7, 8
    // and 9. Testing n > 2 first keeps n - 3 from wrapping around.
    if (n > 2 && buffer[n - 3] == ETB && buffer[n - 1] == DC1) {
      send_byte(ACK);
      std::fprintf(out_, "+");
      std::fflush(out_);
      // SendRequestedFile refuses a missing file with an SOH block and sends no ETX after it, so
      // the exchange is over here.
      if (buffer[0] == SOH) {
        channel_.Close();
        return Outcome::kDone;
      }
      buffer.clear();
    } else if (n > 0 && buffer[0] == ETX) {
      std::fprintf(out_, "\nETX received");
      send_byte(EOT);
      channel_.Close();
      std::fprintf(out_, "\nExit");
      return Outcome::kDone;
    } else if (n >= kReceiveBuffer) {
      buffer.clear();
    }
  }
}

}  // namespace

Outcome HeidenhainServe(const RunSettings& settings, Session& session) { return Server(settings, session).Serve(); }

Outcome HeidenhainDebugRequest(const RunSettings& settings, Session& session) {
  return Server(settings, session).DebugRequest();
}

}  // namespace ncsend
