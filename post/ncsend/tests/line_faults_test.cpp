// Faults on the line between the sender and the machine: bytes dropped,
// a block check flipped, the machine going silent or away. The sender must
// report each failure and never report a program as sent (or stored) when
// it did not arrive whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control_peer.h"
#include "ncsend_run.h"

namespace {

using ncsend_test::ControlPeer;
using ncsend_test::Frame;
using ncsend_test::SenderRig;
namespace hh = ncsend::heidenhain;

// Byte 0 is the lead, so this removes the second data byte. The check byte stays as it was and no
// longer matches: "L Y+20" loses its space, which shifts the XOR by 0x20.
void drop_data_byte(std::string& raw) { raw.erase(2, 1); }
// A raw frame ends with ETB, check byte and DC1, so the check byte is the second from the end.
void flip_bcc(std::string& raw) { raw[raw.size() - 2] = static_cast<char>(raw[raw.size() - 2] ^ 0x04); }

const std::string kProgram = "BEGIN PGM P MM\r\nL X+10 F100\r\nL Y+20\r\nL Z+5\r\nEND PGM P MM\r\n";
const std::string kArrived = "BEGIN PGM P MM\nL X+10 F100\nL Y+20\nL Z+5\nEND PGM P MM\n";

// Unlike a SetUp, start() is called by each test itself, because the child takes its limits from
// the environment when it starts. A set_limit() after start() would not reach it.
struct FaultyBlockLine : ::testing::Test {
  SenderRig rig;
  ControlPeer control{rig.line()};
  void start() {
    rig.write_file("home/P.H", kProgram);
    rig.start({"-COM2", "-115200", "-N", "-S1", "-HEIDENBLOCK", "-DIR" + rig.folder() + "/home", "x"});
    ASSERT_TRUE(rig.wait_progress("READY", 3000));
  }
  void request(char terminator) {
    // 'E' asks for P, which start() has written; the other terminator stores to Q, so the two
    // directions never touch the same file.
    control.send(ControlPeer::request('H', terminator == 'E' ? "P" : "Q", terminator));
    ASSERT_EQ(control.next(3000).kind, Frame::kAck);
  }
  void stop() {
    // READY must come before the stop answer: it shows that the failure ended one transfer and not
    // the server.
    ASSERT_TRUE(rig.wait_progress("READY", 5000)) << "the server goes on after the failure";
    rig.confirm("1");
    EXPECT_EQ(rig.wait(3000), 0);
  }
};

TEST_F(FaultyBlockLine, DamagedBlocksAreSentAgainUntilTheProgramIsWhole) {
  start();
  request('E');
  bool complete = false;
  // The block index moves on only after an ACK, and attempt counts the refusals of the current
  // block. One and two refusals stay within the rig's limit of 3 retries.
  const std::string text = control.receive_program(&complete, 3000, [](int block, int attempt, std::string& raw) {
    if (block == 1 && attempt == 0) drop_data_byte(raw);
    if (block == 3 && attempt < 2) flip_bcc(raw);
  });
  EXPECT_TRUE(complete);
  EXPECT_EQ(text, kArrived);
  stop();
  EXPECT_NE(rig.out().find("\nNAK "), std::string::npos);
  EXPECT_NE(rig.out().find("\nEnd of transmission"), std::string::npos);
}

TEST_F(FaultyBlockLine, ABlockThatNeverArrivesWholeEndsTheTransmissionWithoutEtx) {
  // Three retries mean four sendings with the first one, hence "refused 4 times" below. Blocks 0
  // and 1 were accepted before, so their two lines are the text returned.
  rig.set_limit("NAK_RETRIES", "3");
  start();
  request('E');
  bool complete = true;
  const std::string text = control.receive_program(&complete, 3000, [](int block, int, std::string& raw) {
    if (block == 2) drop_data_byte(raw);
  });
  EXPECT_FALSE(complete) << "the control must never see the program closed";
  EXPECT_EQ(text, "BEGIN PGM P MM\nL X+10 F100\n");
  stop();
  EXPECT_NE(rig.out().find("\nBlock refused 4 times. Terminated."), std::string::npos);
  EXPECT_EQ(rig.out().find("End of transmission"), std::string::npos);
}

TEST_F(FaultyBlockLine, SilentControlEndsTheTransmissionWithoutEtx) {
  // The limit is far below the 3000 ms the control waits for its next frame, so the sender gives
  // up first and its EOT is seen.
  rig.set_limit("REPLY_WAIT_MS", "400");
  start();
  request('E');
  const Frame first = control.next(3000);
  ASSERT_EQ(first.kind, Frame::kBlock);  // and no answer to it
  EXPECT_EQ(control.next(3000).kind, Frame::kEot);
  stop();
  EXPECT_NE(rig.out().find("\nNo answer from the control. Terminated."), std::string::npos);
  EXPECT_EQ(rig.out().find("End of transmission"), std::string::npos);
}

TEST_F(FaultyBlockLine, StopDuringTheTransmissionIsNoEndOfProgram) {
  start();
  request('E');
  ASSERT_EQ(control.next(3000).kind, Frame::kBlock);
  // The stop is sent while the first block still waits for its ACK, so the program is certain to
  // be unfinished.
  ASSERT_TRUE(rig.confirm("1"));
  control.send(std::string(1, hh::ACK));
  // The sender sees the stop answer when it next polls the mailslot: before
  // or after one more block, depending on timing. Either way the
  // transmission must end with EOT, never with ETX.
  Frame frame = control.next(3000);
  for (int more = 0; frame.kind == Frame::kBlock && more < 2; ++more) {
    control.send(std::string(1, hh::ACK));
    frame = control.next(3000);
  }
  EXPECT_EQ(frame.kind, Frame::kEot) << "ETX would close the half program as complete";
  // The stop answer ends the server itself, so no further READY is awaited and stop() is not used.
  EXPECT_EQ(rig.wait(3000), 0);
  EXPECT_NE(rig.out().find("\nExit requested"), std::string::npos);
}

TEST_F(FaultyBlockLine, DamagedReceivedBlocksAreRefusedAndNotStored) {
  start();
  request('A');
  std::string bad_bcc = ControlPeer::data_block("G01 X10");
  // data_block() adds no DC1, so here the check byte is the last byte, not the second from the
  // end.
  bad_bcc.back() = static_cast<char>(bad_bcc.back() ^ 0x40);
  control.send(bad_bcc);
  EXPECT_EQ(control.next(3000).kind, Frame::kNak);
  control.send(ControlPeer::data_block("G01 X10"));
  EXPECT_EQ(control.next(3000).kind, Frame::kAck);
  std::string dropped = ControlPeer::data_block("G00 Y5");
  // Removes one '0' of "G00" (STX is at 0, G at 1) and leaves the old check byte, which then no
  // longer matches.
  dropped.erase(3, 1);
  control.send(dropped);
  EXPECT_EQ(control.next(3000).kind, Frame::kNak);
  control.send(ControlPeer::data_block("G00 Y5"));
  EXPECT_EQ(control.next(3000).kind, Frame::kAck);
  control.send(std::string(1, hh::ETX));
  stop();
  // Each line appears once: the refused copies left nothing in the file.
  EXPECT_EQ(rig.read_file("home/Q.H"), "G01 X10\r\nG00 Y5\r\n");
}

TEST_F(FaultyBlockLine, ControlGoingSilentLeavesNoStoredProgram) {
  rig.set_limit("REPLY_WAIT_MS", "400");
  // An older Q.H is put in place first, so the test can tell an untouched file from one replaced
  // by the half program.
  rig.write_file("home/Q.H", "old program\r\n");
  start();
  request('A');
  control.send(ControlPeer::data_block("G01 X10"));
  EXPECT_EQ(control.next(3000).kind, Frame::kAck);
  stop();  // no more blocks, no ETX
  EXPECT_NE(rig.out().find("\nReception timed out. Terminated."), std::string::npos);
  EXPECT_EQ(rig.read_file("home/Q.H"), "old program\r\n") << "the half program must not replace the old one";
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(rig.folder() + "/home")) ++files;
  // The two files are P.H, written by start(), and the old Q.H.
  EXPECT_EQ(files, 2u) << "no temporary file is left";
}

TEST_F(FaultyBlockLine, ControlAbortingTheStoreLeavesNoStoredProgram) {
  start();
  request('A');
  control.send(ControlPeer::data_block("G01 X10"));
  EXPECT_EQ(control.next(3000).kind, Frame::kAck);
  // EOT in place of ETX abandons the program, so the acknowledged block must not become a file.
  control.send(std::string(1, hh::EOT));
  stop();
  EXPECT_FALSE(rig.exists("home/Q.H"));
}

const std::vector<std::string> kPlain = {"-COM2", "-115200", "-N", "-S1"};

std::string program(size_t size) { return std::string(size, 'G'); }

TEST(FaultyPlainLine, MachineHoldingTheLineForeverFailsTheTransmission) {
  SenderRig rig;
  rig.set_limit("STALL_MS", "500");
  rig.start({"-COM2", "-115200", "-N", "-S1", rig.write_file("p.nc", program(9000))});
  // Waiting for a first byte makes sure that the XOFF arrives during the transmission and not
  // before it.
  ASSERT_FALSE(rig.line().receive_bytes(1, 3000).empty());
  rig.line().send("\x13");  // XOFF, then silence
  EXPECT_EQ(rig.wait(5000), 1);
  EXPECT_NE(rig.out().find("\n\nPort write failure. Terminated."), std::string::npos);
  EXPECT_EQ(rig.err().find("All sent OK"), std::string::npos);
  // "9000 100" would report all 9000 bytes as sent, 100 percent, which must not happen while the
  // line is held.
  for (const auto& m : rig.progress()) EXPECT_NE(m, "9000 100");
}

TEST(FaultyPlainLine, MachineHangingUpFailsTheTransmission) {
  SenderRig rig;
  // Whole chunks go out until the machine's XOFF reaches the sender (on a
  // busy machine the sender may write a few before it does); the machine
  // holds the rest and goes away.
  rig.start({"-COM2", "-115200", "-N", "-S1", rig.write_file("p.nc", program(40000))});
  std::string got = rig.line().receive_bytes(1, 3000);
  ASSERT_FALSE(got.empty());
  rig.line().send("\x13");
  got += rig.line().drain(300);
  EXPECT_EQ(got.size() % 2000, 0u);
  // Less than the whole file has arrived, so the hang-up below really interrupts it.
  EXPECT_LT(got.size(), 40000u);
  rig.line().hang_up();
  rig.line().close_slave();
  EXPECT_EQ(rig.wait(5000), 1);
  EXPECT_NE(rig.out().find("\n\nPort write failure. Terminated."), std::string::npos);
  EXPECT_EQ(rig.err().find("All sent OK"), std::string::npos);
}

TEST(FaultyPlainLine, NoXonWithinTheLimitSendsNothing) {
  SenderRig rig;
  rig.set_limit("XON_WAIT_MS", "300");
  rig.start({"-COM2", "-115200", "-N", "-S1", "-WAITXON", rig.write_file("p.nc", program(100))});
  EXPECT_EQ(rig.wait(3000), 1);
  // Not one byte may go out before XON, and the wait is over by now, so a short drain is enough.
  EXPECT_EQ(rig.line().drain(50), "");
  EXPECT_NE(rig.out().find("\nNo XOn received. Terminated."), std::string::npos);
  EXPECT_EQ(rig.err().find("All sent OK"), std::string::npos);
}

}  // namespace
