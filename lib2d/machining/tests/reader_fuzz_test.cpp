// Seeded mutation of valid files fed to the three readers (text toolpath,
// binary toolpath, record library): every damaged file must give an error
// status or a bounded result, never a crash, a hang or a read past its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::WriteAll;

constexpr auto kBudget = std::chrono::milliseconds(1500);
constexpr int kMaxRounds = 20000;
constexpr int kMinRounds = 200;

// Every random choice goes through Pick on the one generator, so a build given the same seed
// produces the same sequence of damaged files, and a failing round can be repeated.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : rng_(seed) {}
  std::string Mutate(std::string s) {
    int edits = 1 + Pick(4);
    for (int i = 0; i < edits; ++i) {
      switch (Pick(7)) {
        case 0:  // flip a bit
          if (!s.empty()) s[Pick(s.size())] ^= static_cast<char>(1 << Pick(8));
          break;
        case 1:  // an interesting byte
          if (!s.empty()) {
            // A plain char array without a terminator, so sizeof is the number of bytes to choose
            // from.
            static const char kBytes[] = {0, 1, 2, 7, '\n', '\r', ' ', '-', '/', '9', '\x7f', '\x80', '\xff'};
            s[Pick(s.size())] = kBytes[Pick(sizeof kBytes)];
          }
          break;
        case 2:  // cut the end off
          // The new size runs from 0 to the full length, so a file may end up empty; the edits
          // that follow must cope with that.
          s.resize(Pick(s.size() + 1));
          break;
        case 3: {  // drop a piece
          if (s.empty()) break;
          size_t at = Pick(s.size());
          s.erase(at, Pick(16) + 1);
          break;
        }
        case 4: {  // duplicate a piece
          if (s.empty()) break;
          size_t at = Pick(s.size());
          s.insert(Pick(s.size()), s.substr(at, Pick(40) + 1));
          break;
        }
        case 5: {  // a large or negative 32-bit word
          if (s.size() < 4) break;
          static const std::uint32_t kWords[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 100000u, 0u};
          std::uint32_t w = kWords[Pick(6)];
          // Pick(size - 3) keeps four bytes inside the string and the mask rounds down to a
          // multiple of four. With 10 bytes the pick is 0 to 6 and the word lands at 0 or 4, where
          // aligned 32-bit fields lie.
          size_t at = Pick(s.size() - 3) & ~static_cast<size_t>(3);
          std::memcpy(s.data() + at, &w, 4);
          break;
        }
        default:  // a long line
          s.insert(Pick(s.size() + 1), std::string(Pick(400), static_cast<char>('0' + Pick(10))));
          break;
      }
    }
    return s;
  }
  // Gives 0 to n - 1. For n = 0 the bound n - 1 would wrap to the largest size_t, so 0 is
  // returned; that is no valid index into an empty string, and the edits check for it first.
  size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

 private:
  std::mt19937 rng_;
};

// Runs body on mutations of the seeds: always the first kMinRounds (so a
// loaded machine still checks a fixed set of inputs), then on until the time
// budget or the round limit.
template <typename Body>
int Fuzz(unsigned seed, const std::vector<std::string>& seeds, Body body) {
  Mutator m(seed);
  auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  // The clock is read only between rounds, so a body that does not return is not cut off; the
  // bodies bound their own loops for that reason. A failed ASSERT inside a body ends that round
  // only.
  while (rounds < kMaxRounds && (rounds < kMinRounds || std::chrono::steady_clock::now() - start < kBudget)) {
    // Each round starts from an undamaged seed, so damage does not pile up from one round to the
    // next.
    body(m.Mutate(seeds[m.Pick(seeds.size())]));
    ++rounds;
  }
  return rounds;
}

// The writer calls pass no handle and act on the toolpath opened by CreateTextToolpath, so they
// must stay between create and close. The file is read back only after the close, when it is
// complete.
std::string ValidTextToolpath(const std::string& path) {
  int err = 0;
  CreateTextToolpath(path.c_str(), &err);
  WriteToolpathStart7(6, 0.5, 20, 1, 50, 30, 0.3);
  WriteToolpathHeader();
  WriteToolpathKind(11);
  WritePathMoveXY(1, 2, 0);
  WriteCodedPoint(3, 4, 0, -1);
  WriteCodedPoint(5, 4, 0, 0);
  WriteToolpathMark700();
  WritePunchShapeBlock({{0, 0, 0, 0, 0}, {2, 1, 0, 4, 0, 2, 0, 2}});
  WritePunchShapeOrigin(1, 1);
  PutToolpathLine("1\n1 2 3 1\n0 0 1\n");
  WriteToolpathEnd();
  CloseTextToolpath();
  return ReadAll(path);
}

TEST(ReaderFuzz, TextToolpathReader) {
  ScratchDir dir;
  const std::string path = dir.file("path.tmp");
  std::vector<std::string> seeds = {ValidTextToolpath(path), "C\r\n0\r\n3 6 10 5 1 90\r\n0\r\n1 1 0 1\r\n",
                                    "REMARK/ x\r\nGOTO/1,2,3\r\nGOTO/4,5,6,0,0,1\r\n"};
  int rounds = Fuzz(17, seeds, [&](const std::string& bytes) {
    WriteAll(path, bytes);
    int err = 0;
    // Opening must succeed whatever the bytes are; damage is to be reported by the reads that
    // follow.
    ASSERT_NE(OpenTextToolpath(path.c_str(), &err), nullptr);
    double D, R, L, K, d, H, x, y, z;
    int k, status, f, code;
    ReadToolpathStart(&D, &R, &L, &K, &d, &k, &H, &status);
    ASSERT_TRUE(status >= 0 && status <= 3);
    // A reader that uses up at least one byte for each record ends within this many calls: a 10
    // byte file gets 12 tries. Running down to 0 means it stands still.
    size_t guard = bytes.size() + 2;
    for (; guard > 0; --guard) {
      ReadToolpathRecord(&x, &y, &z, &f, &code, &status);
      if (status) break;
      PathElementChain chain;
      if (code == 1) ReadToolpathXYZ(&x, &y, &z, &status);
      if (code == 80) ReadPunchShapeBlock(&chain);
      if (code == 81) ReadPunchShapeBlock(&chain);
      if (code == 82) ReadPunchShapeOrigin(&x, &y);
      // A chain cannot hold more elements than the file has bytes, so a damaged count must not
      // make it grow further.
      ASSERT_LE(chain.size(), bytes.size());
    }
    ASSERT_GT(guard, 0u) << "reader did not reach the end";
    CloseTextToolpath();
    // Opened again so that the APT reader sees the same bytes from the start; it returns 0 at the
    // end.
    ASSERT_NE(OpenTextToolpath(path.c_str(), &err), nullptr);
    for (guard = bytes.size() + 2; guard > 0 && ReadAptGoto(&status, &x, &y, &z) != 0; --guard) {
    }
    ASSERT_GT(guard, 0u);
    CloseTextToolpath();
  });
  EXPECT_GE(rounds, kMinRounds);
}

std::string ValidBinaryToolpath(const std::string& path, int kind) {
  CreateBinaryToolpath(path.c_str(), kind, 0);
  const double six[6] = {80, 5, 0.8, 12, 1.5, -2};
  const double five[5] = {1, 2, 3, 4, 5};
  const int four[4] = {1, 2, 3, 4};
  // The arrays passed here set the sizes the reading test needs: six reals for the cutter record,
  // five for records 31 and 27, and four words for record 31.
  WriteBinaryCutterRecord(1, 2, 3, 4, 5, six);
  WriteBinaryRecord31(five, four);
  WriteBinaryRecord27(1, 2, five);
  WriteBinaryRecord32(1, 2, 3);
  WriteBinaryRecord34(1, 2);
  WriteBinaryRecord41(1, 2);
  WriteBinaryContourRecord(1, 0, 2, {{0, 0, 0, 0, 0}, {1, 0, 0, 5, 0}});
  WriteBinaryContourRecord(1, 1, 2, {{0, 0, 0, 0, 0}, {2, 1, 0, 5, 0, 2.5, 0, 2.5}});
  WriteBinaryElementChain(1, {{0, 0, -1, 0, 0}, {1, 0, 0, 3, 4}});
  CloseBinaryToolpath();
  RewriteBinaryComment(0, "");
  WriteBinaryToolpathHeader(path.c_str(), 12, "lathe rough");
  return ReadAll(path);
}

TEST(ReaderFuzz, BinaryToolpathReader) {
  ScratchDir dir;
  const std::string path = dir.file("path.tmp");
  std::vector<std::string> seeds = {ValidBinaryToolpath(path, 17), ValidBinaryToolpath(path, 21)};
  int rounds = Fuzz(29, seeds, [&](const std::string& bytes) {
    WriteAll(path, bytes);
    ASSERT_EQ(OpenBinaryToolpath(path.c_str()), kBinaryOk);
    BinaryToolpathSummary sum;
    int r = ReadBinaryToolpath(&sum);
    ASSERT_TRUE(r == kBinaryOk || r == kBinaryShortRead || (r >= 200 && r <= kBinaryForeignRecord)) << r;
    char comment[100];
    int length = 100;
    // length goes in as the room in comment and comes back as the length read. Only a file under
    // 100 bytes may fail here.
    ASSERT_TRUE(ReadBinaryComment(&length, comment) == kBinaryOk || bytes.size() < 100);
    ASSERT_LE(length, 100);
    PathElementChain chain;
    int w1 = 0, w2 = 0;
    for (int flag = 0; flag < 2; ++flag) {
      r = ReadBinaryContourRecord(1, flag, &w1, &w2, &chain);
      // A failed read must leave no half-filled chain behind, and a good one must fit its
      // elements, at their size on disk, into the file.
      ASSERT_TRUE(r == kBinaryOk || chain.empty());
      ASSERT_LE(chain.size() * kBinaryElementSize, bytes.size());
    }
    r = ReadBinaryElementChain(1, &chain);
    ASSERT_TRUE(r == kBinaryOk || chain.empty());
    int a, b, c, d, e;
    double reals[6];
    int words[4];
    ReadBinaryCutterRecord(&a, &b, &c, &d, &e, reals);
    ReadBinaryRecord31(reals, words);
    ReadBinaryRecord27(&a, &b, reals);
    ReadBinaryRecord33(reals, &a, &b, &c);
    CloseBinaryReader();
  });
  EXPECT_GE(rounds, kMinRounds);
}

std::string ValidLibrary(const std::string& path) {
  CreateLibrary(path.c_str());
  StoreLibraryRecordFromMemory(path.c_str(), "0123456789", 10, "01Mill");
  StoreLibraryRecordFromMemory(path.c_str(), "D=10\r\nR=1\r\n", 11, "02Drill");
  StoreLibraryRecordFromMemory(path.c_str(), "", 0, "03Empty");
  StoreLibraryRecordFromMemory(path.c_str(), "xyz", 3, "04Gone");
  // Deleting keeps the entry in the directory with a mark, so the seed also holds a dead entry to
  // damage.
  DeleteLibraryRecord(path.c_str(), "04Gone");
  return ReadAll(path);
}

TEST(ReaderFuzz, RecordLibraryReader) {
  ScratchDir dir;
  const std::string path = dir.file("tools.dbc");
  std::vector<std::string> seeds = {ValidLibrary(path)};
  const char* names[] = {"01Mill", "02Drill", "03Empty", "04Gone"};
  int rounds = Fuzz(41, seeds, [&](const std::string& bytes) {
    WriteAll(path, bytes);
    std::vector<LibraryEntry> list;
    int r = ListLibraryRecords(path.c_str(), &list);
    ASSERT_TRUE(r >= kLibDone && r <= kLibStreamEnd);
    for (const char* name : names) {
      std::uint32_t length = 0;
      // The length comes from a damaged file, so it is held against the file size before the
      // string is allocated.
      if (GetLibraryRecordLength(path.c_str(), &length, name) == kLibDone && length <= bytes.size()) {
        std::string data(length, '\0');
        r = ReadLibraryRecordToMemory(path.c_str(), data.data(), name);
        ASSERT_TRUE(r == kLibDone || r == kLibSeekError);
      }
      LibraryStream s = 0;
      if (OpenLibraryStream(path.c_str(), name, &s) == kLibDone) {
        char line[64];
        std::uint32_t total = 0;
        // Bounds the number of lines read from one stream; the positions checked below must stay
        // inside the file even when the bound is reached.
        for (int guard = 0; guard < 10000; ++guard) {
          std::uint32_t pos = 0;
          if (ReadLibraryStreamLine(s, line, sizeof line) != kLibDone) break;
          GetLibraryStreamPosition(s, &pos);
          ASSERT_LE(pos, bytes.size());
          total = pos;
        }
        ASSERT_LE(total, bytes.size());
        CloseLibraryStream(s);
      }
    }
    // Comes last in the round because it rewrites the file. A rebuild that reports success must
    // leave a directory that can be listed.
    r = RebuildLibrary(path.c_str());
    ASSERT_TRUE(r >= kLibDone && r <= kLibNameTaken);
    if (r == kLibDone) {
      ASSERT_EQ(ListLibraryRecords(path.c_str(), &list), kLibDone);
    }
  });
  EXPECT_GE(rounds, kMinRounds);
}

}  // namespace
}  // namespace zor2d
