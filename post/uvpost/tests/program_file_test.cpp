/*
 * Checks the binary program file from both sides: its exact layout as written by ProgFileWrite,
 * and what ProgFileRead brings back from whole, older, empty, short and damaged files. Most tests
 * fill the shared program and settings, write them, reset the memory and read again, so a value
 * found afterwards must come from the file. Older versions are imitated by writing a current file
 * and changing the number in its last record.
 */
#include <cstring>
#include <random>

#include "shown_errors.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

// Slot 4 gets the working feed and slot 5 the value 25. The version tests rely on both, because
// the conversions copy them into later slots.
ProgOperation op(int16_t type, int16_t number, double feed_work) {
  ProgOperation o;
  o.name = "op " + std::to_string(number);
  o.type = type;
  o.number = number;
  o.params[4] = feed_work;
  o.params[5] = 25;
  return o;
}

// A file takes 2376 bytes and 502 more for each operation, so three operations give 3882. The last
// 98 bytes are the version record.
TEST_F(UvpostTest, ProgramFileSizeAndVersionRecord) {
  for (int n : {0, 1, 3}) {
    reset_program();
    for (int k = 0; k < n; ++k) program().operations.push_back(op(OP_2D, static_cast<int16_t>(k + 1), 100));
    const std::string p = path("a.p01");
    ASSERT_EQ(ProgFileWrite(p.c_str()), 0);
    const std::string bytes = slurp(p);
    EXPECT_EQ(bytes.size(), 2376u + 502u * n);
    const std::string last = bytes.substr(bytes.size() - 98);
    EXPECT_EQ(std::string(last.c_str()), "Version 1.16");
    // The number lies in two bytes, low one first. The casts to unsigned char keep a byte above
    // 127 from turning negative before the two are joined.
    EXPECT_EQ(static_cast<unsigned char>(last[80]) | static_cast<unsigned char>(last[81]) << 8, 117);
    // The reference slots of a head are zeros in the file.
    EXPECT_EQ(last.substr(86, 12), std::string(12, '\0'));
  }
}

TEST_F(UvpostTest, ProgramRoundTripKeepsOperationsAndSettings) {
  program().title = "12,Housing";
  program().operations.push_back(op(OP_2D, 7, 250));
  program().operations.push_back(op(OP_3D, 8, 300));
  // Too large for 16 bits: 70000 = 65536 + 4464, so the record holds 4464 and a flag of 1 for the
  // carried part.
  settings().nc_number_base = 70000;
  settings().post_name = "post/fanuc.pss";
  settings().card_switches[5] = 0;
  settings().block_size[1] = 77;
  const std::string p = path("a.p02");
  ASSERT_EQ(ProgFileWrite(p.c_str()), 0);
  const std::string bytes = slurp(p);
  // Record 12: number 4464 and flag 1 for 70000.
  const size_t r12 = 184 + 2 * 502 + 502 + 98;
  // With two operations r12 comes to 184 + 1004 + 502 + 98 = 1788, so the record's own number is
  // at byte 1868 and the stored value at 1870. Another count of operations would move the record.
  EXPECT_EQ(static_cast<unsigned char>(bytes[r12 + 80]), 12);
  EXPECT_EQ(static_cast<unsigned char>(bytes[r12 + 82]) | static_cast<unsigned char>(bytes[r12 + 83]) << 8, 4464);
  EXPECT_EQ(bytes[r12 + 84], 1);

  reset_settings();
  reset_program();
  ASSERT_EQ(ProgFileRead(p.c_str()), 1);
  EXPECT_EQ(settings().nc_number_base, 70000);
  EXPECT_EQ(settings().post_name, "post/fanuc.pss");
  // The current post is the file name part of post_name, without its folder.
  EXPECT_EQ(program().current_post, "fanuc.pss");
  EXPECT_EQ(settings().card_switches[5], 0);
  EXPECT_EQ(settings().block_size[1], 77);
  ASSERT_EQ(program().operations.size(), 2u);
  EXPECT_EQ(program().operations[1].name, "op 8");
  EXPECT_EQ(program().operations[1].params[4], 300);
  EXPECT_EQ(program().title, "12,Housing");
}

// The bytes of a program file with the version record changed.
std::string with_version(std::string bytes, int version) {
  // Replaces the low byte alone, which is enough for versions below 256, since the high byte of
  // the 117 written before is already 0.
  bytes[bytes.size() - 98 + 80] = static_cast<char>(version & 0xFF);
  return bytes;
}

// Version 110 gets only the later conversion, where slots 39 and 40 take the working feed 250,
// even over the 5 stored there. Version 102 also gets the older one: slot 35 takes the 25 of slot
// 5, and the flag becomes 1.
TEST_F(UvpostTest, OlderVersionsAreBroughtUpToDate) {
  program().operations.push_back(op(OP_2D, 1, 250));
  program().operations[0].params[35] = 0;
  program().operations[0].params[39] = 5;
  program().operations[0].flag = 0;
  const std::string p = path("a.p03");
  ProgFileWrite(p.c_str());
  const std::string bytes = slurp(p);

  spit(p, with_version(bytes, 110));
  reset_program();
  ASSERT_EQ(ProgFileRead(p.c_str()), 1);
  const ProgOperation& o = program().operations[0];
  EXPECT_EQ(o.params[35], 0);  // only versions below 103 copy HSF
  EXPECT_EQ(o.params[39], 250);
  EXPECT_EQ(o.params[40], 250);
  EXPECT_EQ(o.flag, 0);

  spit(p, with_version(bytes, 102));
  reset_program();
  ASSERT_EQ(ProgFileRead(p.c_str()), 1);
  // Indexed afresh, because the reference taken above points to an operation that the reset has
  // removed.
  EXPECT_EQ(program().operations[0].params[35], 25);
  EXPECT_EQ(program().operations[0].flag, 1);
}

// The conversions reach every operation: a command operation at the
// insertion point hands its values to the operations made after it.
TEST_F(UvpostTest, OlderVersionsBringCommandOperationsUpToDateToo) {
  const char text[] = "COOLNT/ MIST";
  for (int16_t type : {OP_STOP, OP_ROT, OP_ORG, OP_CMD, OP_INC}) {
    reset_program();
    ProgOperation o = op(type, 0, 250);
    // A command operation keeps its text in the bytes of the parameter slots. The 13 bytes,
    // terminator included, are few enough to leave slots 4 and 5 with the values the conversions
    // copy.
    if (type == OP_CMD) std::memcpy(o.params.data(), text, sizeof text);
    program().operations.push_back(o);
    const std::string p = path("cmd.p05");
    ProgFileWrite(p.c_str());
    spit(p, with_version(slurp(p), 102));
    reset_program();
    ASSERT_EQ(ProgFileRead(p.c_str()), 1);
    const ProgOperation& r = program().operations.at(0);
    EXPECT_EQ(r.params[35], 25) << type;
    EXPECT_EQ(r.params[39], 250) << type;
    EXPECT_EQ(r.params[40], 250) << type;
    if (type == OP_CMD) {
      EXPECT_STREQ(reinterpret_cast<const char*>(r.params.data()), text);
    }
  }
}

// The file is written while the program is empty and the operation is added only afterwards.
// Reading reports success, yet the operation in memory must survive.
TEST_F(UvpostTest, AFileWithoutOperationsLeavesTheProgram) {
  const std::string p = path("empty.p04");
  ProgFileWrite(p.c_str());
  program().operations.push_back(op(OP_2D, 3, 1));
  settings().start_point[0] = 42;
  ASSERT_EQ(ProgFileRead(p.c_str()), 1);
  EXPECT_EQ(program().operations.size(), 1u);
}

// The two refused reads show one error between them. A failed write returns 801, while a failed
// read returns 0, which for ProgFileWrite would mean success.
TEST_F(UvpostTest, UnreadableOrShortFiles) {
  EXPECT_EQ(ProgFileRead(path("none.p01").c_str()), 0);
  spit(path("short.p01"), std::string(100, 'x'));
  EXPECT_EQ(ProgFileRead(path("short.p01").c_str()), 0);
  EXPECT_EQ(errors_shown().size(), 1u);
  EXPECT_EQ(ProgFileWrite(path("no/such/dir/a.p01").c_str()), 801);
}

TEST_F(UvpostTest, DamagedProgramFilesNeverCrash) {
  program().operations.push_back(op(OP_2D, 1, 250));
  program().operations.push_back(op(OP_CMD, 0, 0));
  const std::string p = path("fuzz.p01");
  ProgFileWrite(p.c_str());
  const std::string good = slurp(p);
  // A fixed seed gives the same 300 files in each run, so a failing round can be repeated.
  std::mt19937 rng(5);
  plat::ui::set_default_message_box_answer(1);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    // One round in three is also cut, to any length from 0 up to one byte less than the whole
    // file.
    if (round % 3 == 0) bad.resize(rng() % bad.size());
    spit(p, bad);
    reset_program();
    const int r = ProgFileRead(p.c_str());
    EXPECT_TRUE(r == 0 || r == 1);
    // The good file has two operations; a damaged count must not make the list grow past three.
    EXPECT_LE(program().operations.size(), 3u);
    plat::ui::reset();
  }
}

}  // namespace
