/*
 * Checks the protocol functions on plain byte strings, with no port or process: block check, file
 * types, request blocks, commands, name rules and directory text. Request blocks are built by
 * ControlPeer, which takes its check byte from hh::block_check just as the parser's tests do. The
 * first test therefore works out that XOR independently.
 */
#include "heidenhain_protocol.h"

#include "control_peer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace hh = ncsend::heidenhain;
using hh::Request;
using hh::RequestKind;

std::string request_block(char letter, const std::string& name, char terminator, bool dc1 = false) {
  return ncsend_test::ControlPeer::request(letter, name, terminator) + (dc1 ? std::string(1, hh::DC1) : std::string());
}

TEST(HeidenhainProtocol, BlockCheckIsTheXorFromLeadThroughEtb) {
  const std::string head = std::string(1, hh::SOH) + "HPART1E" + hh::ETB;
  char x = 0;
  for (char c : head) x = static_cast<char>(x ^ c);
  EXPECT_EQ(hh::block_check(head), x);
  // The loop above takes SOH and ETB from the constants; the literal 0x01 and 0x17 here also pin
  // their values.
  EXPECT_EQ(hh::block_check(head), static_cast<char>(0x01 ^ 'H' ^ 'P' ^ 'A' ^ 'R' ^ 'T' ^ '1' ^ 'E' ^ 0x17));
  EXPECT_EQ(hh::make_block(hh::STX, "G01 X10\n"),
            std::string(1, hh::STX) + "G01 X10\n" + hh::ETB +
                hh::block_check(std::string(1, hh::STX) + "G01 X10\n" + hh::ETB) + hh::DC1);
}

TEST(HeidenhainProtocol, FileTypes) {
  const std::pair<char, const char*> table[] = {{'H', "H"}, {'D', "I"}, {'T', "T"}, {'L', "P"},
                                                {'N', "D"}, {'U', "PNT"}, {'A', "A"}};
  for (const auto& [letter, ext] : table) {
    EXPECT_STREQ(hh::type_letter_to_extension(letter), ext);
    EXPECT_EQ(hh::extension_to_type_letter(ext), letter);
  }
  EXPECT_EQ(hh::type_letter_to_extension('X'), nullptr);
  EXPECT_EQ(hh::extension_to_type_letter("pnt"), 'U');
  EXPECT_EQ(hh::extension_to_type_letter("NC"), 0);
  EXPECT_EQ(hh::extension_to_type_letter("PNTX"), 0);
  EXPECT_EQ(hh::extension_to_type_letter(""), 0);
}

TEST(HeidenhainProtocol, RequestsAreCheckedStepByStep) {
  Request r;
  std::string shown, error;
  ASSERT_TRUE(hh::parse_request_block(request_block('H', "PART1", 'E'), "NC", &r, &shown, &error));
  // shown holds the letters of "equest" reached so far: a parity error stops at "equ", an unknown
  // type letter at "eque". A bad terminator still yields all six, so the text alone does not mean
  // success.
  EXPECT_EQ(shown, "equest");
  EXPECT_EQ(r.kind, RequestKind::kSend);
  EXPECT_EQ(r.name, "PART1");
  EXPECT_EQ(r.extension, "H");

  // DC1 bytes before the SOH and after the check byte are tolerated. '%' carries no file type, so
  // the extension passed in, "NC", is used.
  ASSERT_TRUE(hh::parse_request_block(std::string("\x11\x11") + request_block('%', "5", 'A', true), "NC", &r, &shown, &error));
  EXPECT_EQ(r.kind, RequestKind::kStore);
  EXPECT_EQ(r.letter, '%');
  EXPECT_EQ(r.extension, "NC");

  struct Case {
    std::string bytes;
    const char* shown;
    const char* error;
  };
  std::string flipped = request_block('H', "PART1", 'E');
  // Changing one bit of the check byte leaves the block's layout intact, so the parity check is
  // what fails.
  flipped.back() = static_cast<char>(flipped.back() ^ 0x20);
  const Case cases[] = {
      {std::string("HPART1E") + hh::ETB + 'x', "e", "\n Ooops! SOH not found!"},
      {std::string(1, hh::SOH) + "H" + hh::ETB + hh::block_check(std::string(1, hh::SOH) + "H" + hh::ETB), "e",
       "\n Ooops! SOH not found!"},
      {flipped, "equ", "\n Ooops! Parity error!"},
      {request_block('X', "PART1", 'E'), "eque", "\n Ooops! Unsupported protocol: X!"},
      {request_block('H', "ABCDEFGHI", 'E'), "eques", "\n Ooops! Program name terminator not found!"},
      {request_block('H', "PART1", 'Q'), "equest", "\n Ooops! Invalid program name terminator!"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(hh::parse_request_block(c.bytes, "NC", &r, &shown, &error)) << c.error;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(error, c.error);
  }
  // Eight characters is the longest name a request block may carry; with the nine of ABCDEFGHI
  // above, the terminator is not found.
  EXPECT_TRUE(hh::parse_request_block(request_block('H', "ABCDEFGH", 'E'), "NC", &r, &shown, &error));
}

TEST(HeidenhainProtocol, ReceivedBytesAreClassified) {
  using hh::Received;
  EXPECT_EQ(hh::classify(""), Received::kNothing);
  EXPECT_EQ(hh::classify(std::string(1, hh::EOT) + "x"), Received::kAbort);
  EXPECT_EQ(hh::classify(request_block('H', "P", 'E')), Received::kBlock);
  EXPECT_EQ(hh::classify(request_block('H', "P", 'E', true)), Received::kBlock);
  // An SOH without an ETB is an unfinished block, which counts as nothing received yet.
  EXPECT_EQ(hh::classify(std::string(1, hh::SOH) + "HP"), Received::kNothing);
  EXPECT_EQ(hh::classify("\x13\x1b\x11O\r\n"), Received::kCommand);

  Request r;
  // The literal is split after \x11 because a hex escape swallows every hex digit that follows,
  // and D is one. The O command needs no split.
  ASSERT_TRUE(hh::parse_command("\x13\x1b\x11" "D HPART1\r\n", &r));
  EXPECT_EQ(r.kind, RequestKind::kDelete);
  EXPECT_EQ(r.name, "PART1");
  EXPECT_EQ(r.extension, "H");
  ASSERT_TRUE(hh::parse_command("\x13\x1b\x11" "D UABCDEFGHIJKL\r\n", &r));
  EXPECT_EQ(r.name, "ABCDEFGHIJ");
  EXPECT_FALSE(hh::parse_command("\x13\x1b\x11" "D XPART1\r\n", &r));
  ASSERT_TRUE(hh::parse_command("\x13\x1b\x11O\r\n", &r));
  EXPECT_EQ(r.kind, RequestKind::kDirectory);
}

TEST(HeidenhainProtocol, ProgramNamesFromTheLineStayInTheHomeFolder) {
  for (const char* good : {"PART1", "5", "A-B_C", "X.Y"}) EXPECT_TRUE(hh::valid_program_name(good)) << good;
  for (const char* bad : {"", "..", "..X", "A/B", "A\\B", "C:X", "A B", "\x01X", "\xC0X"})
    EXPECT_FALSE(hh::valid_program_name(bad)) << bad;
  EXPECT_EQ(hh::file_path("/home/nc", "PART1", "H"), "/home/nc/PART1.H");
  EXPECT_EQ(hh::file_path("/home/nc/", "PART1", "H"), "/home/nc/PART1.H");
}

TEST(HeidenhainProtocol, DirectoryLinesAndListing) {
  // Sizes are whole units of 1024 bytes, rounded down but at least 1: 3000 gives 2, 500 gives 1,
  // 2048000 gives 2000.
  EXPECT_EQ(hh::directory_line('U', "ABC", 3000), "UABC        2  \r\n");
  EXPECT_EQ(hh::directory_line('H', "SMALL", 500), "HSMALL      1  \r\n");
  EXPECT_EQ(hh::directory_line('H', "ABCDEFGHIJKL", 2048000), "HABCDEFGHIJ 2000\r\n");

  // Two entries are listed. X.NC has no type letter, SUB.H is a folder, and the last two have no
  // extension. USED adds the rounded sizes, 2 + 1 = 3.
  const std::vector<hh::DirectoryEntry> entries = {
      {"ABC.PNT", 3000, false}, {"SMALL.h", 500, false}, {"X.NC", 999999, false},
      {"SUB.H", 0, true},       {"NODOT", 10, false},    {"TRAIL.", 10, false},
  };
  const std::string listing = hh::directory_listing("/nc", entries, 10 * 1024 * 1024ULL + 5);
  EXPECT_EQ(listing,
            "O D\r\n\f/nc\r\nFILENAMES\r\n"
            "UABC        2  \r\n"
            "HSMALL      1  \r\n"
            "FREE:  10240\r\n"
            "USED: 3\r\n");
  EXPECT_EQ(hh::directory_listing("/nc", {}, std::nullopt), "O D\r\n\f/nc\r\nFILENAMES\r\nUSED: 0\r\n");
}

}  // namespace
