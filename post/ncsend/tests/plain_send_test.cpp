// The sender as a program, sending plainly over a pseudo-terminal to a test
// that plays the machine.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ncsend_run.h"

namespace {

using ncsend_test::SenderRig;

// The rig maps COM2 to its pseudo-terminal, so a test only has to add the file name, and further
// options if it needs them.
const std::vector<std::string> kLine = {"-COM2", "-115200", "-N", "-S1"};

// args is taken by value, so kLine itself stays unchanged for the other tests.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Builds a text of exactly size bytes, the same on each call, from numbered lines; the last line
// may be cut in the middle. The first line takes 16 bytes, so program(20) is that line followed by
// "N2 G". The text contains neither an XON nor an XOFF byte.
std::string program(size_t size) {
  std::string text;
  for (int n = 1; text.size() < size; ++n) text += "N" + std::to_string(n) + " G01 X" + std::to_string(n % 97) + " Y1.5\r\n";
  text.resize(size);
  return text;
}

TEST(PlainSend, XoffPausesAndXonResumesTheTransmission) {
  SenderRig rig;
  const std::string text = program(9000);
  rig.start(with(kLine, {rig.write_file("prog.nc", text)}));

  // Hold the line as soon as the first bytes come.
  std::string got = rig.line().receive_bytes(1, 3000);
  ASSERT_FALSE(got.empty());
  rig.line().send("\x13");
  // Bytes already on their way when the XOFF was sent still arrive; they are collected first, so
  // that the silence checked below is due to the hold.
  got += rig.line().drain(250);
  const size_t held_at = got.size();
  // If the whole program had already come, the silence that follows would prove nothing about
  // XOFF.
  EXPECT_LT(held_at, text.size());
  EXPECT_EQ(rig.line().drain(400), "") << "nothing may come while XOFF holds the line";
  EXPECT_TRUE(rig.running());

  rig.line().send("\x11");
  got += rig.line().receive_bytes(text.size() - got.size(), 5000);
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_EQ(got, text) << "the program arrives byte for byte";
  EXPECT_NE(rig.err().find("\n\nAll sent OK."), std::string::npos);
  EXPECT_NE(rig.out().find(text), std::string::npos) << "what was sent is echoed";
}

TEST(PlainSend, ProgressAndConfirmationsOverTheMailslots) {
  SenderRig rig;
  const std::string text = program(5000);
  rig.start(with(kLine, {rig.write_file("prog.nc", text)}));
  // The starter answers "go on" all the time.
  std::string got;
  // Confirming and reading have to alternate: the sender wants its answers while the line must be
  // emptied for it to go on.
  while (rig.running() || got.size() < text.size()) {
    rig.confirm("0", 1000);
    got += rig.line().receive_until([](const std::string& s) { return !s.empty(); }, 20);
    if (!rig.running() && got.size() >= text.size()) break;
    // The sender has ended but bytes are still short: one last drain, then leave, so that a loss
    // shows up in the comparison below instead of looping forever.
    if (!rig.running()) {
      got += rig.line().drain(50);
      break;
    }
  }
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_EQ(got, text);
  const auto progress = rig.progress();
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), "0 0");
  // Progress is the byte count and the percentage: 2000 of 5000 bytes is 40.
  EXPECT_EQ(progress[1], "2000 40");
  EXPECT_EQ(progress.back(), "5000 100");
}

TEST(PlainSend, StopAnswerEndsTheTransmission) {
  SenderRig rig;
  const std::string text = program(20000);
  rig.start(with(kLine, {rig.write_file("prog.nc", text)}));
  // Without a delivered stop answer the checks below would have no meaning, so a failure ends the
  // test here.
  ASSERT_TRUE(rig.confirm("1"));
  const std::string got = rig.line().drain(500);
  // A stop on request still counts as a normal end: the status is 0 although the program is
  // incomplete, and only the missing "All sent OK" tells the difference.
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_LT(got.size(), text.size());
  EXPECT_EQ(rig.err().find("All sent OK"), std::string::npos);
  for (const auto& m : rig.progress()) EXPECT_NE(m, "20000 100");
}

TEST(PlainSend, WithoutConfirmationsNoProgressIsWritten) {
  SenderRig rig;
  // A size that is an exact multiple of the chunk covers the case where the end of the file is
  // noticed only by a further read.
  const std::string text = program(2000);  // one full chunk, then an empty read
  rig.start(with(kLine, {rig.write_file("prog.nc", text)}));
  EXPECT_EQ(rig.line().receive_bytes(text.size(), 3000), text);
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_NE(rig.err().find("\n\nAll sent OK."), std::string::npos);
  // No answer within the final wait: only the opening message went out.
  EXPECT_EQ(rig.progress(), std::vector<std::string>{"0 0"});
}

TEST(PlainSend, WaitsForXonBeforeSending) {
  SenderRig rig;
  const std::string text = program(300);
  rig.start(with(kLine, {"-WAITXON", rig.write_file("prog.nc", text)}));
  // The XON goes out once the sender says it waits for it, however slowly
  // a loaded machine started it; nothing was sent before.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (rig.out().find("\nWaiting for XOn..") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(rig.out().find("\nWaiting for XOn.."), std::string::npos) << rig.err();
  EXPECT_EQ(rig.line().drain(50), "");
  // The "x" in front of the XON must neither start the transmission nor spoil the wait.
  rig.line().send("x\x11");
  EXPECT_EQ(rig.line().receive_bytes(text.size(), 3000), text);
  EXPECT_EQ(rig.wait(), 0);
  EXPECT_NE(rig.out().find("\nWaiting for XOn.."), std::string::npos);
  EXPECT_NE(rig.out().find(" OK"), std::string::npos);
}

TEST(PlainSend, ParallelPortIgnoresTheLineSettings) {
  SenderRig rig;
  const std::string text = program(700);
  rig.start({"-LPT1", "-9600", "-N", "-S1", "-B7", rig.write_file("prog.nc", text)});
  EXPECT_EQ(rig.line().receive_bytes(text.size(), 3000), text);
  EXPECT_EQ(rig.wait(), 0);
  // The given settings are still reported, -B7 included, although the port is a parallel one.
  EXPECT_NE(rig.err().find("\nPort LPT1 configuration: speed:9600, parity:N, stop bits:1\n data bits:7  XON\\XOFF \n"),
            std::string::npos);
}

// Each block has a rig of its own, so the output of one failure can't satisfy the check of
// another.
TEST(PlainSend, FileAndPortFailures) {
  {
    SenderRig rig;
    rig.start(with(kLine, {rig.write_file("empty.nc", "")}));
    EXPECT_EQ(rig.wait(), 1);
    EXPECT_NE(rig.err().find("\nFile empty."), std::string::npos);
  }
  {
    SenderRig rig;
    rig.start(with(kLine, {rig.folder() + "/missing.nc"}));
    EXPECT_EQ(rig.wait(), 1);
    EXPECT_NE(rig.out().find("\nSpecified file open failure: " + rig.folder() + "/missing.nc"), std::string::npos);
  }
  {
    SenderRig rig;
    // It has to be set before start(), because ncsend inherits the environment of the test. The
    // file exists, so the port is what fails.
    zortest::ScopedEnv none("ZOR_PORT_COM3", "/nonexistent/tty");
    rig.start({"-COM3", "-9600", "-N", "-S1", rig.write_file("p.nc", "G0\n")});
    EXPECT_EQ(rig.wait(), 1);
    EXPECT_NE(rig.out().find("\nPort not opened"), std::string::npos);
  }
  {
    SenderRig rig;
    rig.start({});
    EXPECT_EQ(rig.wait(), 0);
    EXPECT_EQ(rig.err(), "\nNC file sender.\nFor help run without parameters.\n");
    EXPECT_NE(rig.out().find("<HEIDENBLOCK options>"), std::string::npos);
  }
  {
    SenderRig rig;
    rig.start({"-COM2", "-9600", "-19200", "-E", "-S1", "f"});
    EXPECT_EQ(rig.wait(), 1);
    // "f" was never written, yet no open failure is reported: the options are refused before the
    // file is touched.
    EXPECT_EQ(rig.out(), "\nSpeed not specified.");
  }
}

}  // namespace
