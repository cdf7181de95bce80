/*
 * Drives one serial or parallel port through a nonblocking descriptor, adding time limits, queued
 * output and error collection on top of it. Open or Adopt must supply the descriptor first, and
 * Configure then sets the line and the speed from which the time limits are computed. Output waits
 * in out_ from out_pos_ onward, and flush_pending moves it to the driver whenever a write is
 * started or polled; there is no background thread. Errors gather in pending_errors_ and in the
 * driver's counters until ClearErrors folds them into last_errors_.
 */
#include "zvcnccom/port_channel.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "zvcnccom/port_devices.h"

namespace zvcnc {
namespace {

using Clock = std::chrono::steady_clock;

// Negative once the deadline has passed, so callers clamp or test it before waiting.
long long ms_left(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// B0 marks a speed outside the table; FillLineState refuses it, since setting B0 on a terminal
// would hang up the line.
speed_t speed_constant(int speed) {
  switch (speed) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

tcflag_t size_flag(int data_bits) {
  switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// Waits up to ms for fd to become readable (or writable); true when it did.
// extra_fd, when not -1, ends the wait too and sets *extra_fired.
bool wait_fd(int fd, short events, int extra_fd, long long ms, bool* extra_fired = nullptr) {
  pollfd fds[2] = {{fd, events, 0}, {extra_fd, POLLIN, 0}};
  const nfds_t count = extra_fd >= 0 ? 2 : 1;
  // Clamping matters because poll takes a negative time as waiting forever.
  const int r = ::poll(fds, count, static_cast<int>(std::max(0LL, ms)));
  if (r <= 0) return false;
  // The extra descriptor wins even when fd is ready as well.
  if (count == 2 && (fds[1].revents & POLLIN)) {
    if (extra_fired) *extra_fired = true;
    return false;
  }
  return (fds[0].revents & events) != 0;
}

}  // namespace

PortChannel::~PortChannel() {
  // The owner closes the port; an object that goes away still open must
  // not keep the device locked.
  if (fd_ >= 0) ::close(fd_);
}

// Scales time limits for slow lines, with 9600 as the unit: 1200 gives 8 and 2400 gives 4. For
// 19200 the integer division gives 0, which is raised to 1.
int PortChannel::time_factor() const {
  const int f = speed_ > 0 ? 9600 / speed_ : 1;
  return f < 1 ? 1 : f;
}

int PortChannel::Open(int port) {
  if (fd_ >= 0) Close();
  parallel_ = is_parallel_port(port);
  const std::string path = port_device_path(port);
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // A printer device may not allow reading, so a parallel port is tried again for writing alone.
  if (fd < 0 && parallel_ && (errno == EACCES || errno == EINVAL || errno == EPERM))
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  // Only devices are ports: a setting that names an ordinary file must not
  // make the sender write into that file.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 0;
  }
  // The lock above stops only programs that also use flock; this makes the terminal driver itself
  // refuse further ordinary opens.
  if (!parallel_) ::ioctl(fd, TIOCEXCL);
  return Adopt(fd, parallel_);
}

// Takes ownership of the descriptor, which Close or the destructor later closes, and starts from a
// clean state: old input, unsent output and old errors are dropped. Adopting the descriptor
// already held does not close it.
int PortChannel::Adopt(int fd, bool parallel) {
  if (fd < 0) return 0;
  if (fd_ >= 0 && fd_ != fd) Close();
  fd_ = fd;
  parallel_ = parallel;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  ::tcflush(fd_, TCIFLUSH);
  if (!parallel_) discard_driver_output();
  out_.clear();
  out_pos_ = 0;
  write_failed_ = false;
  last_errors_ = 0;
  pending_errors_ = 0;
  // -1 means no baseline yet, so the ClearErrors call below records the driver's counters without
  // reporting errors from before this opening.
  frame_seen_ = overrun_seen_ = buf_overrun_seen_ = -1;
  dtr_ = true;
  ClearErrors();
  last_errors_ = 0;
  return 1;
}

void PortChannel::apply_dtr() {
  int bits = TIOCM_DTR;
  ::ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &bits);
}

int PortChannel::Configure(int speed, int data_bits, int parity, int stop, bool hardware_flow) {
  speed_ = speed;
  // The limits are computed even when the port is closed; this must follow the assignment of
  // speed_, which time_factor reads.
  SetTimeouts();
  if (fd_ < 0) return 0;
  if (parallel_) return 1;
  termios tio {};
  if (::tcgetattr(fd_, &tio) != 0) return 0;
  if (!FillLineState(tio, speed, data_bits, parity, stop, hardware_flow)) return 0;
  const bool ok = ::tcsetattr(fd_, TCSANOW, &tio) == 0;
  // With hardware flow the driver moves RTS by itself; without it the line is raised here and left
  // up.
  if (!hardware_flow) {
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &rts);
  }
  apply_dtr();
  return ok ? 1 : 0;
}

// Takes real values, not list indexes: parity 0 is none, 1 even and others odd; stop 1 is one stop
// bit and others two. For 9600, 7, 1, 1 the result is CS7 with PARENB, without PARODD or CSTOPB.
// An unknown speed returns false before tio is touched.
bool PortChannel::FillLineState(termios& tio, int speed, int data_bits, int parity, int stop, bool hardware_flow) {
  const speed_t code = speed_constant(speed);
  if (code == B0) return false;
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, code);
  ::cfsetospeed(&tio, code);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= size_flag(data_bits) | CREAD | CLOCAL;
  // Software flow is switched off here, so SetSoftwareFlow has to be called after Configure to
  // have an effect.
  tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY | IGNPAR | PARMRK | ISTRIP);
  if (parity != 0) {
    tio.c_cflag |= PARENB;
    if (parity != 1) tio.c_cflag |= PARODD;
    tio.c_iflag |= INPCK;
  }
  if (stop != 1) tio.c_cflag |= CSTOPB;
  if (hardware_flow) tio.c_cflag |= CRTSCTS;
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;
  // With both at zero a read returns at once with what is there; the waiting is done by poll in
  // the read methods.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return true;
}

void PortChannel::SetTimeouts() {
  if (parallel_) {
    write_total_constant_ = 80000;
    return;
  }
  read_interval_ = 100;
  read_per_byte_ = 2 * time_factor();
  read_total_constant_ = 10000;
  write_total_constant_ = 0;
}

// Returns the previous constant so that a caller can restore it. The new one stays in force, also
// after ReadTimed, which sets it through this method.
int PortChannel::SetReadTimeout(int ms) {
  const int previous = read_total_constant_;
  read_interval_ = 100;
  read_per_byte_ = 2 * time_factor();
  read_total_constant_ = ms;
  return previous;
}

void PortChannel::SetSoftwareFlow(bool on) {
  if (fd_ < 0 || parallel_) return;
  termios tio {};
  if (::tcgetattr(fd_, &tio) != 0) return;
  // IXON lets the other side pause our output; IXOFF is untouched, so the driver does not start
  // sending pause characters for input.
  if (on)
    tio.c_iflag |= IXON;
  else
    tio.c_iflag &= ~IXON;
  tio.c_cc[VSTART] = 0x11;
  tio.c_cc[VSTOP] = 0x13;
  ::tcsetattr(fd_, TCSANOW, &tio);
  apply_dtr();
}

void PortChannel::note_error(unsigned bits) { pending_errors_ |= bits; }

// Returns the errors new since the last call. The driver's counters only grow, so they are
// compared with the values seen before: frame going from 3 to 5 reports kErrFrame once.
// last_errors_ keeps the latest nonempty result and is not erased by a call that finds nothing.
unsigned PortChannel::ClearErrors() {
  unsigned bits = pending_errors_;
  pending_errors_ = 0;
  if (fd_ >= 0 && !parallel_) {
    serial_icounter_struct counts {};
    if (::ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
      if (frame_seen_ >= 0) {
        if (counts.frame > frame_seen_) bits |= kErrFrame;
        if (counts.overrun > overrun_seen_) bits |= kErrOverrun;
        if (counts.buf_overrun > buf_overrun_seen_) bits |= kErrRxOverflow;
      }
      frame_seen_ = counts.frame;
      overrun_seen_ = counts.overrun;
      buf_overrun_seen_ = counts.buf_overrun;
    }
  }
  bits &= kKeptErrors;
  if (bits) last_errors_ = bits;
  return bits;
}

void PortChannel::purge_output() {
  out_.clear();
  out_pos_ = 0;
  discard_driver_output();
}

void PortChannel::discard_driver_output() {
  // Only what still waits in the driver is thrown away. (On a
  // pseudo-terminal the driver keeps nothing, and flushing would instead
  // drop bytes that already reached the other side.)
  if (fd_ >= 0 && driver_output_count() > 0) ::tcflush(fd_, TCOFLUSH);
}

void PortChannel::Reset() {
  if (fd_ >= 0) {
    ::tcflush(fd_, TCIFLUSH);
    discard_driver_output();
    // Ends a break condition that may still hold the line.
    if (!parallel_) ::ioctl(fd_, TIOCCBRK);
  }
  out_.clear();
  out_pos_ = 0;
  write_failed_ = false;
  ClearErrors();
  // Comes after ClearErrors, which may just have stored errors from before the reset.
  last_errors_ = 0;
}

int PortChannel::InputCount() {
  if (fd_ < 0) return 0;
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) return 0;
  return count;
}

// A device that does not support the query counts as holding nothing, so discard_driver_output
// leaves it alone.
int PortChannel::driver_output_count() const {
  int count = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &count) != 0) return 0;
  return count;
}

// Pushes output on before counting. If the driver has taken 60 of 100 bytes and still holds 20,
// the result is 40 + 20 = 60.
int PortChannel::OutputBusy() {
  flush_pending();
  return static_cast<int>(out_.size() - out_pos_) + driver_output_count();
}

// Gives 1 as soon as input waits and 0 when the time is up; nothing is read.
int PortChannel::WaitForInput(int ms) {
  ClearErrors();
  if (InputCount() > 0) return 1;
  if (fd_ < 0) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    pollfd p {fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max(0LL, ms_left(deadline))));
    if (r > 0 && (p.revents & POLLIN)) break;
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      // Nobody on the other side: do not spin, just let the time pass.
      note_error(kErrIo);
      const long long left = ms_left(deadline);
      if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
      break;
    }
    // The deadline is fixed, so a signal does not lengthen the wait.
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  ClearErrors();
  return InputCount() > 0 ? 1 : 0;
}

// Never waits for more: it asks for what has already arrived, up to max.
int PortChannel::ReadAvailable(void* buffer, int max) {
  int count = std::min(InputCount(), max);
  if (count <= 0) return 0;
  ClearErrors();
  ssize_t got;
  do {
    got = ::read(fd_, buffer, static_cast<size_t>(count));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // A failed read hands back nothing: the buffer holds no received bytes.
    note_error(kErrIo);
    ::tcflush(fd_, TCIFLUSH);
    ClearErrors();
    return 0;
  }
  ClearErrors();
  return static_cast<int>(got);
}

// Reads up to n bytes and returns how many came. The total limit is ms plus a share per byte: 50
// bytes at 1200 with ms 1000 allow 16 * 50 + 1000 = 1800 ms. After the first byte a gap of 100 ms
// also ends the read. The extra descriptor ends it too and discards input still in the driver, but
// bytes already read are returned.
int PortChannel::ReadTimed(void* buffer, int n, int extra_fd, int ms) {
  if (n <= 0 || fd_ < 0) return 0;
  ClearErrors();
  SetReadTimeout(ms);
  auto* out = static_cast<unsigned char*>(buffer);
  const auto start = Clock::now();
  const auto total_deadline =
      start + std::chrono::milliseconds(static_cast<long long>(read_per_byte_) * n + read_total_constant_);
  int got = 0;
  while (got < n) {
    long long wait = ms_left(total_deadline);
    if (wait <= 0) break;
    if (got > 0) wait = std::min<long long>(wait, read_interval_);
    bool extra = false;
    if (!wait_fd(fd_, POLLIN, extra_fd, wait, &extra)) {
      if (extra) ::tcflush(fd_, TCIFLUSH);
      if (extra || got > 0) break;
      // Time-out without data, or a hang-up: keep to the total time-out
      // without busy waiting.
      if (ms_left(total_deadline) > 0 && InputCount() == 0) {
        pollfd p {fd_, POLLIN, 0};
        // An immediate answer without POLLIN is a hang-up or error, which would make the loop
        // spin; the pause of at most 20 ms prevents that.
        if (::poll(&p, 1, 0) > 0 && !(p.revents & POLLIN)) {
          note_error(kErrIo);
          std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(ms_left(total_deadline), 20)));
        }
      }
      continue;
    }
    const ssize_t r = ::read(fd_, out + got, static_cast<size_t>(n - got));
    if (r > 0) {
      got += static_cast<int>(r);
    } else if (r < 0 && errno != EAGAIN && errno != EINTR) {
      note_error(kErrIo);
      break;
    }
  }
  ClearErrors();
  return got;
}

// True means no failure, not that everything went out; the rest stays in out_ for the next call. A
// failure drops the remaining output and sets write_failed_, which lasts until the next accepted
// write, Reset or Adopt.
bool PortChannel::flush_pending() {
  while (fd_ >= 0 && out_pos_ < out_.size()) {
    const ssize_t r = ::write(fd_, out_.data() + out_pos_, out_.size() - out_pos_);
    if (r > 0) {
      out_pos_ += static_cast<size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else if (r == 0 || errno == EAGAIN) {
      return true;  // the device takes no more now (full, or held by XOFF)
    } else {
      write_failed_ = true;
      note_error(errno == ENOSPC ? kErrOutOfPaper : kErrIo);
      purge_output();
      return false;
    }
  }
  if (out_pos_ >= out_.size()) {
    out_.clear();
    out_pos_ = 0;
  }
  return true;
}

// Copies the bytes, so the caller's buffer may be reused at once. 1 means accepted, perhaps not
// yet sent; PollWrite or OutputBusy must be called to move the rest along.
int PortChannel::WriteAsync(const void* buffer, int n) {
  if (fd_ < 0 || n < 0) return 0;
  if (out_pos_ < out_.size()) return 0;  // the previous write still runs
  write_failed_ = false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  out_.assign(bytes, bytes + n);
  out_pos_ = 0;
  return flush_pending() ? 1 : 0;
}

// Gives 1 once the driver has taken everything, although *queued may still show bytes it has not
// sent. 0 covers both an unfinished and a failed write.
int PortChannel::PollWrite(int* queued) {
  const bool ok = flush_pending();
  const int left = static_cast<int>(out_.size() - out_pos_);
  if (queued) *queued = left + driver_output_count();
  if (!ok || write_failed_) {
    ClearErrors();
    return 0;
  }
  return left == 0 ? 1 : 0;
}

// Succeeds only when the driver's queue is empty as well. The limit grows with length and
// slowness: 1000 bytes at 1200 allow 3 * 1000 * 8 + 20000 = 44000 ms.
int PortChannel::WriteAll(const void* buffer, int n, int extra_fd) {
  ClearErrors();
  if (fd_ < 0) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(3LL * n * time_factor() + 20000);
  if (!WriteAsync(buffer, n)) {
    ClearErrors();
    return 0;
  }
  for (;;) {
    if (!flush_pending()) break;
    if (OutputBusy() == 0) {
      ClearErrors();
      return 1;
    }
    const long long left = ms_left(deadline);
    if (left <= 0) break;
    bool extra = false;
    // Poll can tell when the driver has room, but not when its queue has drained, so the final
    // stage checks again every 10 ms.
    if (out_pos_ < out_.size())
      wait_fd(fd_, POLLOUT, extra_fd, std::min<long long>(left, 10), &extra);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 10)));
    if (extra) break;
  }
  // Time-out, the extra event or a failure: nothing more of it goes out.
  purge_output();
  ClearErrors();
  return 0;
}

// The choice is remembered in dtr_, so a later Configure keeps the line low until Adopt raises the
// flag again.
void PortChannel::DropDtr() {
  dtr_ = false;
  if (fd_ >= 0 && !parallel_) apply_dtr();
}

void PortChannel::Close() {
  if (fd_ >= 0) {
    DropDtr();
    out_.clear();
    out_pos_ = 0;
    ::tcflush(fd_, TCIFLUSH);
    // Waiting output is dropped before closing, since closing a serial device can otherwise block
    // while it drains.
    discard_driver_output();
    ::close(fd_);
  }
  fd_ = -1;
  last_errors_ = 0;
  pending_errors_ = 0;
}

}  // namespace zvcnc
