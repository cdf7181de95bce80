/*
 * Drives a port channel against real descriptors: mostly a pseudo-terminal whose master side plays
 * the machine, once the write end of a pipe. ZOR_PORT_COM2 points port 2 at the slave side, so the
 * fixture's Open(2) lands on the pair. The channel's results are then checked from outside,
 * through the terminal settings seen on the test's own slave descriptor or the bytes on the master
 * side, and through the channel's own counters and flags.
 */
#include "zvcnccom/port_channel.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "pty_pair.h"
#include "zvcnccom/port_devices.h"

namespace {

using zortest::PtyPair;
using zortest::ScopedEnv;
using zvcnc::PortChannel;

struct ChannelOnPty : ::testing::Test {
  PtyPair pty;
  // Member order matters: the pair must exist before its path can be read, and the variable must
  // be set before SetUp opens port 2.
  ScopedEnv map{"ZOR_PORT_COM2", pty.slave_path()};
  PortChannel channel;
  void SetUp() override { ASSERT_EQ(channel.Open(2), 1); }
  void TearDown() override { channel.Close(); }
  termios line() const {
    termios tio {};
    ::tcgetattr(pty.slave(), &tio);
    return tio;
  }
};

TEST(PortDevices, NamesAndDefaultDevices) {
  EXPECT_EQ(zvcnc::port_name(3), "COM3");
  EXPECT_EQ(zvcnc::port_name(1002), "LPT2");
  ::unsetenv("ZOR_PORT_COM3");
  ::unsetenv("ZOR_PORT_LPT2");
  // Device numbers start at 0 and port numbers at 1, so COM3 is ttyS2. Printers count from 1001:
  // 1002 is LPT2 and becomes lp1.
  EXPECT_EQ(zvcnc::port_device_path(3), "/dev/ttyS2");
  EXPECT_EQ(zvcnc::port_device_path(1002), "/dev/lp1");
  ScopedEnv map("ZOR_PORT_COM3", "/dev/pts/99");
  EXPECT_EQ(zvcnc::port_device_path(3), "/dev/pts/99");
}

TEST_F(ChannelOnPty, PortIsExclusiveUntilClosed) {
  PortChannel second;
  EXPECT_EQ(second.Open(2), 0) << "a port in use must not open twice";
  channel.Close();
  EXPECT_EQ(second.Open(2), 1);
  second.Close();
  EXPECT_EQ(channel.Open(2), 1);
}

TEST(PortChannelOpen, RefusesMissingDevicesAndOrdinaryFiles) {
  const std::string file = ::testing::TempDir() + "not_a_port";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fclose(f);
  PortChannel channel;
  {
    ScopedEnv map("ZOR_PORT_COM4", file);
    EXPECT_EQ(channel.Open(4), 0);
  }
  ScopedEnv map("ZOR_PORT_COM4", "/nonexistent/tty");
  EXPECT_EQ(channel.Open(4), 0);
  std::filesystem::remove(file);
}

TEST(PortChannelLine, LineStateFollowsTheSettings) {
  termios tio {};
  // These flags are set beforehand to show that FillLineState clears them and does not merely add
  // its own.
  tio.c_iflag = IXON | IXOFF | ISTRIP;
  // The arguments after the speed are data bits, parity (0 none, 1 even, 2 odd), stop bits and
  // hardware flow control.
  ASSERT_TRUE(PortChannel::FillLineState(tio, 9600, 8, 1, 1, false));
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(tio.c_cflag & PARENB);
  EXPECT_FALSE(tio.c_cflag & PARODD);
  EXPECT_TRUE(tio.c_iflag & INPCK);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ISTRIP));
  EXPECT_EQ(tio.c_cc[VSTART], 0x11);
  EXPECT_EQ(tio.c_cc[VSTOP], 0x13);

  // The same record is filled again, so bits left from the call before must be replaced: CS8 has
  // to give way to CS7, and later parity has to go away again.
  ASSERT_TRUE(PortChannel::FillLineState(tio, 1200, 7, 2, 2, true));
  EXPECT_EQ(cfgetospeed(&tio), B1200);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(tio.c_cflag & PARODD);
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & CRTSCTS);

  ASSERT_TRUE(PortChannel::FillLineState(tio, 115200, 5, 0, 1, false));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS5));
  EXPECT_FALSE(tio.c_cflag & PARENB);
  EXPECT_FALSE(PortChannel::FillLineState(tio, 1234, 8, 0, 1, false));
}

TEST_F(ChannelOnPty, ConfigureWritesTheLine) {
  // A pseudo-terminal keeps speed, stop bits and flow control (it forces
  // 8 data bits without parity).
  ASSERT_EQ(channel.Configure(19200, 8, 0, 2, true), 1);
  termios tio = line();
  EXPECT_EQ(cfgetospeed(&tio), B19200);
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & CRTSCTS);
  EXPECT_EQ(channel.Configure(1234, 8, 0, 1, false), 0);

  channel.SetSoftwareFlow(true);
  EXPECT_TRUE(line().c_iflag & IXON);
  channel.SetSoftwareFlow(false);
  EXPECT_FALSE(line().c_iflag & IXON);
}

TEST_F(ChannelOnPty, TimeFactorScalesReadTimeouts) {
  channel.Configure(115200, 8, 0, 1, false);
  EXPECT_EQ(channel.time_factor(), 1);
  EXPECT_EQ(channel.read_per_byte(), 2);
  EXPECT_EQ(channel.read_timeout_constant(), 10000);
  // At 1200 baud the factor is 8, so the time per byte grows from 2 to 2 * 8 = 16. The constant
  // part is not scaled: the next call still finds 10000.
  channel.Configure(1200, 8, 0, 1, false);
  EXPECT_EQ(channel.time_factor(), 8);
  EXPECT_EQ(channel.read_per_byte(), 16);
  // SetReadTimeout hands back the constant it replaces, so a caller can put the old value back
  // later.
  EXPECT_EQ(channel.SetReadTimeout(250), 10000);
  EXPECT_EQ(channel.read_timeout_constant(), 250);
  EXPECT_EQ(channel.read_interval(), 100);
}

TEST_F(ChannelOnPty, DtrStaysOffAfterDropDtr) {
  EXPECT_TRUE(channel.dtr_flag());
  channel.DropDtr();
  // Both calls change the line settings, and neither may raise DTR again after DropDtr; a new Open
  // does.
  channel.Configure(9600, 8, 0, 1, false);
  channel.SetSoftwareFlow(true);
  EXPECT_FALSE(channel.dtr_flag());
  channel.Close();
  ASSERT_EQ(channel.Open(2), 1);
  EXPECT_TRUE(channel.dtr_flag());
}

TEST(PortChannelParallel, ConfigureOnlySetsTimeouts) {
  PtyPair pty;
  termios before {};
  ::tcgetattr(pty.slave(), &before);
  PortChannel channel;
  // The channel gets a duplicate, so that closing it leaves the pair's own slave descriptor open
  // for the pair to close.
  ASSERT_EQ(channel.Adopt(::dup(pty.slave()), true), 1);
  EXPECT_EQ(channel.Configure(9600, 7, 1, 2, true), 1);
  termios after {};
  ::tcgetattr(pty.slave(), &after);
  // The settings passed in (7 data bits, parity, two stop bits, flow control) would show up in
  // these flags if they were applied to a parallel port.
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(channel.write_total_constant(), 80000);
  channel.Close();
}

TEST_F(ChannelOnPty, ReadsWhatWaitsAndTimesOut) {
  channel.Configure(115200, 8, 0, 1, false);
  char buf[64];
  EXPECT_EQ(channel.ReadAvailable(buf, sizeof buf), 0);
  EXPECT_EQ(channel.WaitForInput(50), 0);
  pty.send("hello");
  EXPECT_EQ(channel.WaitForInput(500), 1);
  EXPECT_EQ(channel.InputCount(), 5);
  EXPECT_EQ(channel.ReadAvailable(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "hel");
  EXPECT_EQ(channel.ReadAvailable(buf, sizeof buf), 2);

  // A timed read ends after the bytes asked for, or when the line goes
  // quiet after some bytes, or at its time-out.
  pty.send("abcdef");
  // Six bytes were sent and four are taken, which leaves "ef" for the next read. That one asks for
  // ten and has to end with two, long before its 2000 ms are over.
  EXPECT_EQ(channel.ReadTimed(buf, 4, -1, 500), 4);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(channel.ReadTimed(buf, 10, -1, 2000), 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  const auto quiet = std::chrono::steady_clock::now();
  EXPECT_EQ(channel.ReadTimed(buf, 1, -1, 100), 0);
  // The limit is 90 and not 100 ms, to leave some room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(90));
}

TEST(PortChannelRead, FailedReadReturnsNothing) {
  // The write end of a pipe counts the bytes waiting in the pipe but
  // cannot be read: the read fails while a count is reported.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "12345", 5), 5);
  PortChannel channel;
  ASSERT_EQ(channel.Adopt(fds[1], false), 1);
  char buf[16];
  ASSERT_EQ(channel.InputCount(), 5);
  EXPECT_EQ(channel.ReadAvailable(buf, sizeof buf), 0);
  channel.Close();
  ::close(fds[0]);
}

TEST_F(ChannelOnPty, WritesArriveWholeAndXoffHoldsThem) {
  channel.Configure(115200, 8, 0, 1, false);
  ASSERT_EQ(channel.WriteAll("block", 5, -1), 1);
  EXPECT_EQ(pty.receive_bytes(5, 1000), "block");

  channel.SetSoftwareFlow(true);
  // 0x13 is XOFF and 0x11 is XON. They act on the slave's output only while IXON is set, so
  // software flow must be switched on first; the short sleep gives the terminal time to take the
  // byte in.
  pty.send("\x13");
  ::usleep(20000);
  const std::string data(300, 'x');
  ASSERT_EQ(channel.WriteAsync(data.data(), static_cast<int>(data.size())), 1);
  int queued = -1;
  // 0 means not finished here, with the bytes still queued; 1 comes once the queue is empty. After
  // a failed write PollWrite gives 0 as well, so WriteFailed is needed to tell the two apart.
  EXPECT_EQ(channel.PollWrite(&queued), 0);
  EXPECT_EQ(queued, 300) << "XOFF holds the output";
  EXPECT_EQ(pty.drain(50), "");
  pty.send("\x11");
  ::usleep(20000);
  EXPECT_EQ(channel.PollWrite(&queued), 1);
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(pty.receive_bytes(300, 1000), data);
}

TEST_F(ChannelOnPty, WriteToAVanishedPeerFails) {
  channel.Configure(115200, 8, 0, 1, false);
  // Hang the line up: the master side goes away with everything on it.
  pty.hang_up();
  // With the test's own slave descriptor closed too, the channel holds the last one on the dead
  // line.
  pty.close_slave();
  const std::string data(100, 'y');
  // The line is gone before the write: it cannot start, and says why.
  EXPECT_EQ(channel.WriteAsync(data.data(), 100), 0);
  EXPECT_TRUE(channel.WriteFailed());
  int queued = -1;
  EXPECT_EQ(channel.PollWrite(&queued), 0);
  EXPECT_EQ(channel.WriteAll(data.data(), 100, -1), 0);
}

}  // namespace
