#pragma once
// PortChannel: one serial (COM) or parallel (LPT) machine port, driven
// without blocking so that the owner can watch other things (its mailslot,
// the clock) between polls. Time-outs scale with the line speed through the
// character time factor F = 9600 / speed (at least 1).
//
// The port is a POSIX terminal (termios) or a printer device. Output that
// the device cannot take at once is kept in the channel's own queue and
// pushed on by PollWrite, so "bytes still queued" means everything that has
// not yet left for the device.
#include <termios.h>

#include <cstddef>
#include <vector>

#include "zvcnccom/export.h"

namespace zvcnc {

// Line errors that are kept (same bit values as the communications errors
// the port settings and the sender report).
enum LineError : unsigned {
  kErrRxOverflow = 0x0001,
  kErrOverrun = 0x0002,
  kErrFrame = 0x0008,
  kErrTxFull = 0x0100,
  kErrIo = 0x0400,
  kErrOutOfPaper = 0x1000,
  kErrMode = 0x8000,
  kKeptErrors = 0x950B,
};

class ZVCNCCOM_API PortChannel {
 public:
  PortChannel() = default;
  ~PortChannel();
  PortChannel(const PortChannel&) = delete;
  PortChannel& operator=(const PortChannel&) = delete;

  // Opens the device of the port (COM n = n, LPT n = 1000 + n) for reading
  // and writing, exclusively: a port another program holds does not open.
  // Purges its queues and sets the DTR flag. 1 on success, else 0.
  int Open(int port);
  // Takes an already open descriptor as the port (for tests and for callers
  // that open devices themselves). The channel closes it.
  int Adopt(int fd, bool parallel);
  bool IsOpen() const { return fd_ >= 0; }
  bool IsParallel() const { return parallel_; }

  // Parity code 0 none, 1 even, other odd; stop code 1 one, other two.
  // A parallel port only gets its time-outs. 1 when the line state was set.
  int Configure(int speed, int data_bits, int parity, int stop, bool hardware_flow);
  // The serial line state Configure writes, built from the device's
  // present state (false: the speed is not one of the line speeds).
  static bool FillLineState(termios& tio, int speed, int data_bits, int parity, int stop, bool hardware_flow);
  void SetTimeouts();
  // Sets the constant part of the read time-out; returns the previous one.
  int SetReadTimeout(int ms);
  // XON/XOFF output flow control (the driver pauses output on a received
  // XOFF 0x13 and resumes on XON 0x11).
  void SetSoftwareFlow(bool on);
  void ArmReceiveEvent() { receive_armed_ = true; }
  void DisarmEvents() { receive_armed_ = false; }

  unsigned ClearErrors();
  void Reset();
  int InputCount();
  int OutputBusy();
  int WaitForInput(int ms);
  // Reads what is waiting, at most max bytes; the bytes read, 0 when
  // nothing waits or the read failed.
  int ReadAvailable(void* buffer, int max);
  // Reads up to n bytes: the read ends when n bytes came, when 100 ms pass
  // between two bytes, when the total time-out (2 * F ms per byte plus ms)
  // runs out, or when extra_fd (-1: none) becomes readable.
  int ReadTimed(void* buffer, int n, int extra_fd, int ms);
  // Starts a write; 1 when it completed or is under way, 0 when it failed.
  int WriteAsync(const void* buffer, int n);
  // Pushes the started write on. *queued gets the bytes not yet sent.
  // 1 when the write has completed, 0 while it runs or when it failed.
  int PollWrite(int* queued);
  // True after a started write failed (the bytes it held are dropped).
  bool WriteFailed() const { return write_failed_; }
  // Writes n bytes and waits until they have left; bounded by
  // 3 * n * F + 20000 ms. 1 on success, else 0 (output purged).
  int WriteAll(const void* buffer, int n, int extra_fd);
  void DropDtr();
  void Close();

  unsigned last_errors() const { return last_errors_; }
  int speed() const { return speed_; }
  int time_factor() const;
  bool dtr_flag() const { return dtr_; }
  int read_timeout_constant() const { return read_total_constant_; }
  int read_interval() const { return read_interval_; }
  int read_per_byte() const { return read_per_byte_; }
  int write_total_constant() const { return write_total_constant_; }

 private:
  void apply_dtr();
  void purge_output();
  void discard_driver_output();
  void note_error(unsigned bits);
  bool flush_pending();
  int driver_output_count() const;

  int fd_ = -1;
  bool parallel_ = false;
  bool dtr_ = false;
  bool receive_armed_ = false;
  int speed_ = 0;
  unsigned last_errors_ = 0;
  unsigned pending_errors_ = 0;
  int read_interval_ = 100;
  int read_per_byte_ = 0;
  int read_total_constant_ = 0;
  int write_total_constant_ = 0;
  // Output handed to WriteAsync that the device has not taken yet.
  std::vector<unsigned char> out_;
  size_t out_pos_ = 0;
  bool write_failed_ = false;
  // Counters of the serial driver at the last ClearErrors (-1: unknown).
  long frame_seen_ = -1, overrun_seen_ = -1, buf_overrun_seen_ = -1;
};

}  // namespace zvcnc
