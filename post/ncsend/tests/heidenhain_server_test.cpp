// The block mode server as a program, with the test as the Heidenhain
// control on the other side of a pseudo-terminal.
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

// Runs the server as a child process for each test. SetUp waits for READY so that nothing is sent
// before the server listens, and TearDown stops it with the answer "1" and expects exit code 0. A
// test must therefore leave the server alive and waiting for a request.
struct BlockMode : ::testing::Test {
  SenderRig rig;
  ControlPeer control{rig.line()};

  void SetUp() override {
    rig.start({"-COM2", "-115200", "-E", "-S1", "-HEIDENBLOCK", "-DIR" + rig.folder() + "/home", "-EXTNC", "x"});
    ASSERT_TRUE(rig.wait_progress("READY", 3000));
  }
  void TearDown() override {
    rig.confirm("1");
    EXPECT_EQ(rig.wait(3000), 0);
    EXPECT_NE(rig.out().find("\nExit requested"), std::string::npos);
  }
  Frame answer() { return control.next(3000); }
  // wait_progress skips messages it has already passed, so this needs a new READY and shows that
  // the server has finished the last request.
  void ready() { ASSERT_TRUE(rig.wait_progress("READY", 3000)); }
};

TEST_F(BlockMode, SendsTheRequestedProgramLineByLine) {
  rig.write_file("home/PART1.H", "BEGIN PGM PART1 MM\r\nL X+10 R0 F100\r\nEND PGM PART1 MM\r\n");
  control.send(ControlPeer::request('H', "PART1", 'E'));
  EXPECT_EQ(answer().kind, Frame::kAck);
  std::vector<std::string> lines;
  for (;;) {
    const Frame f = answer();
    if (f.kind != Frame::kBlock) {
      EXPECT_EQ(f.kind, Frame::kEtx);
      break;
    }
    EXPECT_EQ(f.lead, hh::STX);
    EXPECT_TRUE(f.bcc_ok);
    EXPECT_TRUE(f.dc1);
    lines.push_back(f.data);
    // The next block comes only after this ACK, so leaving it out would stall the loop until
    // answer() times out with kNone.
    control.send(std::string(1, hh::ACK));
  }
  // The control confirms the ETX with EOT, which completes the exchange before the server reports
  // the end.
  control.send(std::string(1, hh::EOT));
  // Each line of the file travels as one block, with its CR LF reduced to LF.
  EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN PGM PART1 MM\n", "L X+10 R0 F100\n", "END PGM PART1 MM\n"}));
  ready();
  EXPECT_NE(rig.out().find("\nRequest to send file PART1\n"), std::string::npos);
  EXPECT_NE(rig.out().find("\nEnd of transmission"), std::string::npos);
}

TEST_F(BlockMode, RequestWithoutTypeUsesTheExtensionOption) {
  // '%' names no type, so -EXTNC supplies the extension and the request for "5" opens 5.NC.
  rig.write_file("home/5.NC", "G01 X10\n");
  control.send(ControlPeer::request('%', "5", 'E') + hh::DC1);
  EXPECT_EQ(answer().kind, Frame::kAck);
  const Frame f = answer();
  ASSERT_EQ(f.kind, Frame::kBlock);
  EXPECT_EQ(f.data, "G01 X10\n");
  control.send(std::string(1, hh::ACK));
  EXPECT_EQ(answer().kind, Frame::kEtx);
  control.send(std::string(1, hh::EOT));
  ready();
}

TEST_F(BlockMode, MissingProgramIsAnsweredNotFound) {
  control.send(ControlPeer::request('H', "NOPE", 'E'));
  EXPECT_EQ(answer().kind, Frame::kAck);
  const Frame f = answer();
  ASSERT_EQ(f.kind, Frame::kBlock);
  // The message is led by SOH where program data is led by STX, so the control can tell them
  // apart. No answer to it is needed before READY.
  EXPECT_EQ(f.lead, hh::SOH);
  EXPECT_EQ(f.data, "NOPE.H NOT FOUND");
  EXPECT_TRUE(f.bcc_ok);
  ready();
}

TEST_F(BlockMode, BadRequestsAreRefusedAndTheServerGoesOn) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  std::string flipped = ControlPeer::request('H', "PART1", 'E');
  // With one bit changed in the check byte, the request is well formed except for its parity.
  flipped.back() = static_cast<char>(flipped.back() ^ 1);
  const Case cases[] = {
      {ControlPeer::request('X', "PART1", 'E'), "\n Ooops! Unsupported protocol: X!"},
      {ControlPeer::request('H', "ABCDEFGHI", 'E'), "\n Ooops! Program name terminator not found!"},
      {flipped, "\n Ooops! Parity error!"},
      {ControlPeer::request('H', "..SECRET", 'E'), "\n Ooops! Invalid program name!"},
      {ControlPeer::request('H', "../x", 'A'), "\n Ooops! Invalid program name!"},
      {std::string(1, hh::EOT), "\n Ooops! Block unfinished!"},
  };
  // All cases share one running server. Waiting for READY after each NAK keeps a case from sending
  // while the last one is still being handled. Both output streams are searched, since a message
  // may be on either.
  for (const auto& c : cases) {
    control.send(c.bytes);
    EXPECT_EQ(answer().kind, Frame::kNak) << c.message;
    ready();
    EXPECT_NE((rig.out() + rig.err()).find(c.message), std::string::npos) << c.message;
  }
  // The request for "../x" with terminator 'A' asks to store; followed literally, it would have
  // made x.H in the folder above home.
  EXPECT_FALSE(std::filesystem::exists(rig.folder() + "/x.H"));
}

TEST_F(BlockMode, StoresTheProgramTheControlSends) {
  control.send(ControlPeer::request('H', "PART2", 'A'));
  EXPECT_EQ(answer().kind, Frame::kAck);
  // The first block ends with DC1 and the second does not; both must be accepted.
  control.send(ControlPeer::data_block("G01 X10") + hh::DC1);
  EXPECT_EQ(answer().kind, Frame::kAck);
  control.send(ControlPeer::data_block("G00 Y5"));
  EXPECT_EQ(answer().kind, Frame::kAck);
  EXPECT_FALSE(rig.exists("home/PART2.H")) << "not there before the control closes it";
  control.send(std::string(1, hh::ETX));
  ready();
  // Each data block becomes one line of the file, closed with CR LF although the blocks carried no
  // line end.
  EXPECT_EQ(rig.read_file("home/PART2.H"), "G01 X10\r\nG00 Y5\r\n");
  EXPECT_NE(rig.out().find("\nEnd of reception"), std::string::npos);
}

TEST_F(BlockMode, ListsTheHomeFolder) {
  rig.write_file("home/ABC.PNT", std::string(3000, 'p'));
  rig.write_file("home/SMALL.H", std::string(500, 'h'));
  rig.write_file("home/X.NC", std::string(5000, 'n'));
  std::filesystem::create_directories(rig.folder() + "/home/SUB.H");
  control.send("\x13\x1b\x11O\r\n");
  // The listing is bare text without a lead byte or check byte, so it is read raw up to its ETX
  // and not through control.next().
  const std::string listing = rig.line().receive_until([](const std::string& s) { return !s.empty() && s.back() == hh::ETX; }, 3000);
  const std::string head = "O D\r\n\f" + rig.folder() + "/home\r\nFILENAMES\r\nUABC        2  \r\nHSMALL      1  \r\nFREE:  ";
  // The free space depends on the disk, so only the text before and after that number is compared.
  EXPECT_EQ(listing.substr(0, head.size()), head);
  EXPECT_TRUE(listing.ends_with("\r\nUSED: 3\r\n\x03"));
  control.send(std::string(1, hh::EOT));
  ready();
}

TEST_F(BlockMode, DeletesOnlyInTheHomeFolder) {
  rig.write_file("home/PART1.H", "G0\n");
  rig.write_file("OUTSIDE.H", "G0\n");
  control.send("\x13\x1b\x11" "D HPART1\r\n");
  // A finished deletion is confirmed by ETX, not by the ACK that answers a request block.
  EXPECT_EQ(answer().kind, Frame::kEtx);
  ready();
  EXPECT_FALSE(rig.exists("home/PART1.H"));
  EXPECT_NE(rig.out().find("Deleted " + rig.folder() + "/home/PART1.H\n"), std::string::npos);

  control.send("\x13\x1b\x11" "D H../OUTSI\r\n");
  EXPECT_EQ(answer().kind, Frame::kNak);
  ready();
  EXPECT_TRUE(rig.exists("OUTSIDE.H"));
}

// Here the roles are swapped: the program asks for a file and the test serves it. The order is
// request, ACK, data block, ACK, ETX, EOT.
TEST(BlockModeRequester, RequestsAProgramAndAcknowledgesItsBlocks) {
  SenderRig rig;
  ControlPeer server(rig.line());
  rig.start({"-COM2", "-115200", "-E", "-S1", "-HEIDENDEBUG", "x"});
  Frame request = server.next(3000);
  ASSERT_EQ(request.kind, Frame::kBlock);
  EXPECT_EQ(request.lead, hh::SOH);
  // The request data is type '%', name "5" and terminator 'E', which asks the other side to send.
  EXPECT_EQ(request.data, "%5E");
  EXPECT_TRUE(request.bcc_ok);
  EXPECT_TRUE(request.dc1);
  server.send(std::string(1, hh::ACK));
  server.send(hh::make_block(hh::STX, "G01 X10\n"));
  EXPECT_EQ(server.next(3000).kind, Frame::kAck);
  server.send(std::string(1, hh::ETX));
  EXPECT_EQ(server.next(3000).kind, Frame::kEot);
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_NE(rig.out().find("\nAttempt 0 ack+\nETX received\nExit"), std::string::npos);
}

TEST(BlockModeRequester, GivesUpAfterThreeRefusals) {
  SenderRig rig;
  ControlPeer server(rig.line());
  rig.start({"-COM2", "-115200", "-E", "-S1", "-HEIDENDEBUG", "x"});
  // Each refused request is sent once more until the third NAK; then EOT and exit code 1 set the
  // failure apart from a finished run's 0.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(server.next(6000).kind, Frame::kBlock);
    server.send(std::string(1, hh::NAK));
  }
  EXPECT_EQ(server.next(3000).kind, Frame::kEot);
  EXPECT_EQ(rig.wait(), 1);
  EXPECT_NE(rig.out().find("\nAbnormal termination 3 NAKs\n EOT sent"), std::string::npos);
}

}  // namespace
