/*
 * Checks the record library against the bytes it leaves on disk as well as through its own calls.
 * A library is an 8 byte header with the directory's offset and entry count, then data blocks led
 * by a 4 byte length, then the directory of 32 byte entries. The fixture makes a new library for
 * each test, and the tests store, delete, pack or rebuild, then compare contents, directory and
 * status. Damage is made by editing the bytes and writing them back. Calls on records name the
 * file by path, so its state lives on disk; open streams live in the process and are reset after
 * each test.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <string>
#include <vector>

#include "test_files.h"
#include "lib2d/machining/record_library.h"

namespace zor2d {
namespace {

using testing::ReadAll;
using testing::ScratchDir;
using testing::WriteAll;

// Puts the value together low byte first, whatever the host's order. The cast to unsigned char
// matters: a plain char of 0x80 or more may be negative and would fill the upper bits.
std::uint32_t U32At(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}
unsigned U16At(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

class RecordLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateLibrary(lib().c_str()), kLibDone); }
  void TearDown() override { ResetLibraryStreams(); }
  std::string lib() const { return dir_.file("tools.dbc"); }
  int Store(const char* name, const std::string& data) {
    return StoreLibraryRecordFromMemory(lib().c_str(), data.data(), static_cast<std::uint32_t>(data.size()), name);
  }
  // (number, deleted, name) of every directory entry, read from the file itself.
  std::vector<std::string> RawDirectory() {
    // Decodes the directory without the library's own code. An entry holds the number at 0, the
    // deleted mark at 2, the block offset at 4, the length at 8 and the name at 12, which must end
    // in a zero byte. Number 2, deleted, named B reads "2-B"; a live one has a plus.
    std::string b = ReadAll(lib());
    std::uint32_t dir = U32At(b, 0);
    unsigned count = U16At(b, 4);
    std::vector<std::string> out;
    for (unsigned i = 0; i < count; ++i) {
      size_t e = dir + 32 * i;
      out.push_back(std::to_string(U16At(b, e)) + (U16At(b, e + 2) ? "-" : "+") + std::string(b.c_str() + e + 12));
    }
    return out;
  }
  // The length is asked first because the read call is given no buffer size. A missing record
  // comes back as a marker text, so tests can compare it like any data.
  std::string Record(const char* name) {
    std::uint32_t len = 0;
    if (GetLibraryRecordLength(lib().c_str(), &len, name) != kLibDone) return "<none>";
    std::string data(len, '\0');
    EXPECT_EQ(ReadLibraryRecordToMemory(lib().c_str(), data.data(), name), kLibDone);
    return data;
  }
  ScratchDir dir_;
};

TEST_F(RecordLibraryTest, NewLibraryAndOneRecordAreByteExact) {
  // The explicit count of 8 keeps the zero bytes in the string. With no blocks yet, the directory
  // offset is 8, right behind the header.
  EXPECT_EQ(ReadAll(lib()), std::string("\x08\0\0\0\0\0\0\0", 8));
  ASSERT_EQ(Store("01Mill", "0123456789"), kLibDone);
  std::string b = ReadAll(lib());
  ASSERT_EQ(b.size(), 8u + 4u + 10u + 32u);
  // The directory follows the only block: 8 for the header, 4 for the length and 10 for the data
  // make 22.
  EXPECT_EQ(U32At(b, 0), 22u);
  EXPECT_EQ(U16At(b, 4), 1u);
  EXPECT_EQ(U16At(b, 6), 0u);
  EXPECT_EQ(U32At(b, 8), 10u);
  EXPECT_EQ(b.substr(12, 10), "0123456789");
  EXPECT_EQ(U16At(b, 22), 1u);       // number
  EXPECT_EQ(U16At(b, 24), 0u);       // live
  EXPECT_EQ(U32At(b, 26), 8u);       // data block offset
  EXPECT_EQ(U32At(b, 30), 10u);      // length
  EXPECT_EQ(b.substr(34, 20), std::string("01Mill") + std::string(14, '\0'));
}

TEST_F(RecordLibraryTest, NumberingReusesTheNumberOfADeletedRecord) {
  ASSERT_EQ(Store("A", "a"), kLibDone);
  ASSERT_EQ(Store("B", "bb"), kLibDone);
  ASSERT_EQ(Store("C", "ccc"), kLibDone);
  ASSERT_EQ(DeleteLibraryRecord(lib().c_str(), "B"), kLibDone);
  ASSERT_EQ(Store("D", "dddd"), kLibDone);
  // D takes the freed number 2, and its entry goes behind the dead B and before C: the directory
  // stays in the order of numbers, and a number may occur twice as long as only one of its entries
  // is live.
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+A", "2-B", "2+D", "3+C"}));
  int number = 0;
  ASSERT_EQ(FindLibraryRecord(lib().c_str(), "D", &number), kLibDone);
  EXPECT_EQ(number, 2);
  ASSERT_EQ(DeleteLibraryRecord(lib().c_str(), "D"), kLibDone);
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+A", "2-B", "2-D", "3+C"}));
  EXPECT_EQ(Store("B", "new b"), kLibDone);  // a deleted entry's name is free
  EXPECT_EQ(Store("B", "x"), kLibNameTaken);
  // The dead entry of the same name still holds "bb"; the lookup must pass over it.
  EXPECT_EQ(Record("B"), "new b");
  EXPECT_EQ(DeleteLibraryRecord(lib().c_str(), "A"), kLibDone);
  EXPECT_EQ(DeleteLibraryRecord(lib().c_str(), "A"), kLibNotFound);

  std::vector<LibraryEntry> list;
  ASSERT_EQ(ListLibraryRecords(lib().c_str(), &list), kLibDone);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[0].name, "B");
  EXPECT_STREQ(list[1].name, "C");
  char name[kLibNameSize];
  // 3 is the record's number, not its place in the list, where C is second.
  ASSERT_EQ(GetLibraryRecordName(lib().c_str(), 3, name), kLibDone);
  EXPECT_STREQ(name, "C");
  EXPECT_EQ(GetLibraryRecordName(lib().c_str(), 0, name), kLibNotFound);
}

TEST_F(RecordLibraryTest, FilesInAndOut) {
  std::string src = dir_.file("cutter.tmp");
  WriteAll(src, "D=10\r\nR=1\r\n");
  // A length of -1 takes the whole source and 4 only its first four bytes. The source has 11
  // bytes, so asking for 400 fails, and the lookup of 07Long further down shows that no record was
  // left behind.
  ASSERT_EQ(StoreLibraryRecord(lib().c_str(), src.c_str(), -1, "05End mill"), kLibDone);
  ASSERT_EQ(StoreLibraryRecord(lib().c_str(), src.c_str(), 4, "06Head"), kLibDone);
  EXPECT_EQ(StoreLibraryRecord(lib().c_str(), src.c_str(), 400, "07Long"), kLibOpenError);  // source too short
  EXPECT_EQ(StoreLibraryRecord(lib().c_str(), dir_.file("none").c_str(), -1, "08"), kLibOpenError);
  EXPECT_EQ(Record("06Head"), "D=10");
  std::string out = dir_.file("out.tmp");
  ASSERT_EQ(ReadLibraryRecordToFile(lib().c_str(), out.c_str(), "05End mill"), kLibDone);
  EXPECT_EQ(ReadAll(out), "D=10\r\nR=1\r\n");
  EXPECT_EQ(ReadLibraryRecordToFile(lib().c_str(), out.c_str(), "07Long"), kLibNotFound);
  EXPECT_EQ(CreateLibrary(dir_.file("no/such/lib").c_str()), kLibOpenError);
  EXPECT_EQ(FindLibraryRecord(dir_.file("absent").c_str(), "A", nullptr), kLibOpenError);
}

TEST_F(RecordLibraryTest, NamesAreCutTo19Characters) {
  // Lookups cut the name as well, so the 23 character name still finds its record. Two long names
  // that agree in the first 19 characters therefore clash.
  ASSERT_EQ(Store("0123456789abcdefghijXYZ", "x"), kLibDone);
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+0123456789abcdefghi"}));
  EXPECT_EQ(Record("0123456789abcdefghijXYZ"), "x");
  EXPECT_EQ(CheckLibraryRecordName(lib().c_str(), "0123456789abcdefghi"), kLibNameTaken);
  EXPECT_EQ(CheckLibraryRecordName(lib().c_str(), "other"), kLibDone);
}

TEST_F(RecordLibraryTest, Rename) {
  ASSERT_EQ(Store("A", "a"), kLibDone);
  ASSERT_EQ(Store("B", "b"), kLibDone);
  // The new name is checked against every live entry, the renamed one included, so renaming to
  // itself is refused.
  EXPECT_EQ(RenameLibraryRecord(lib().c_str(), "A", "A"), kLibNameTaken);
  EXPECT_EQ(RenameLibraryRecord(lib().c_str(), "A", "B"), kLibNameTaken);
  EXPECT_EQ(RenameLibraryRecord(lib().c_str(), "Z", "Y"), kLibNotFound);
  ASSERT_EQ(RenameLibraryRecord(lib().c_str(), "A", "Q"), kLibDone);
  EXPECT_EQ(Record("Q"), "a");
  EXPECT_EQ(Record("A"), "<none>");
}

TEST_F(RecordLibraryTest, PackAndRemoveReclaimSpace) {
  ASSERT_EQ(Store("A", "0123456789"), kLibDone);
  ASSERT_EQ(Store("B", "bbbbb"), kLibDone);
  ASSERT_EQ(DeleteLibraryRecord(lib().c_str(), "B"), kLibDone);
  ASSERT_EQ(PackLibrary(lib().c_str()), kLibDone);
  std::string b = ReadAll(lib());
  // Packing drops B's block of 4 + 5 bytes and its 32 byte entry; the header, A's block of 4 + 10
  // and one entry remain, 54 bytes in all.
  EXPECT_EQ(b.size(), 8u + 14u + 32u);
  EXPECT_EQ(U32At(b, 0), 22u);
  EXPECT_EQ(U16At(b, 4), 1u);
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+A"}));
  auto before = std::filesystem::last_write_time(lib());
  ASSERT_EQ(PackLibrary(lib().c_str()), kLibDone);  // nothing deleted: nothing written
  EXPECT_EQ(std::filesystem::last_write_time(lib()), before);
  EXPECT_EQ(ReadAll(lib()), b);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("delme.tmp")));

  ASSERT_EQ(Store("B", "bbbbb"), kLibDone);
  // Removing reclaims the space at once, without a separate pack. B's block moves from 22 to 8 but
  // B keeps number 2, so the C stored next gets the free 1 and stands before it.
  ASSERT_EQ(RemoveLibraryRecord(lib().c_str(), "A"), kLibDone);
  b = ReadAll(lib());
  EXPECT_EQ(U32At(b, 8), 5u);  // B's block moved to offset 8
  EXPECT_EQ(b.substr(12, 5), "bbbbb");
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"2+B"}));
  ASSERT_EQ(Store("C", "c"), kLibDone);
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+C", "2+B"}));
  EXPECT_EQ(RemoveLibraryRecord(lib().c_str(), "A"), kLibNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("delme.tmp")));
}

TEST_F(RecordLibraryTest, RebuildKeepsLiveRecordsAndDropsDeletedOnes) {
  ASSERT_EQ(Store("A", "aaaa"), kLibDone);
  ASSERT_EQ(Store("C", "cccccc"), kLibDone);
  ASSERT_EQ(Store("B", "bb"), kLibDone);
  ASSERT_EQ(DeleteLibraryRecord(lib().c_str(), "C"), kLibDone);
  ASSERT_EQ(RebuildLibrary(lib().c_str()), kLibDone);
  // A rebuild numbers the records anew: B was stored as 3 and becomes 2, unlike after a removal,
  // which keeps the numbers.
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+A", "2+B"}));
  EXPECT_EQ(Record("A"), "aaaa");
  EXPECT_EQ(Record("B"), "bb");
  EXPECT_EQ(ReadAll(lib()).find("cccccc"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("delme.tmp")));
}

TEST_F(RecordLibraryTest, RebuildRecoversBlocksWithoutADirectory) {
  ASSERT_EQ(Store("A", "aaaa"), kLibDone);
  ASSERT_EQ(Store("B", "bbbbbb"), kLibDone);
  std::string b = ReadAll(lib());
  // The directory is lost: the header points past the end of the file.
  std::string damaged = b.substr(0, 8 + 8 + 10);
  // Only the low byte of the directory offset needs changing. The file now holds the header, A's
  // block of 8 bytes and B's block of 10; cutting two more leaves B with 4 of the 6 bytes it
  // claims. The names went with the directory, so the records come back named after their numbers.
  damaged[0] = 100;
  WriteAll(lib(), damaged.substr(0, damaged.size() - 2));  // and the last block is cut short
  ASSERT_EQ(RebuildLibrary(lib().c_str()), kLibDone);
  EXPECT_EQ(RawDirectory(), (std::vector<std::string>{"1+1", "2+2"}));
  EXPECT_EQ(Record("1"), "aaaa");
  EXPECT_EQ(Record("2"), "bbbb");

  WriteAll(lib(), "abc");  // not even a header: a new empty library
  ASSERT_EQ(RebuildLibrary(lib().c_str()), kLibDone);
  EXPECT_EQ(ReadAll(lib()).size(), 8u);
  EXPECT_EQ(RebuildLibrary(dir_.file("absent").c_str()), kLibOpenError);
}

TEST_F(RecordLibraryTest, CorruptDirectoriesAreReportedNotRead) {
  ASSERT_EQ(Store("A", "aaaa"), kLibDone);
  std::string good = ReadAll(lib());
  std::string bad = good;
  // The low byte of the entry count; nine entries would need 288 bytes, and only 32 are there.
  bad[4] = 9;  // nine entries claimed, one present
  WriteAll(lib(), bad);
  EXPECT_EQ(FindLibraryRecord(lib().c_str(), "A", nullptr), kLibSeekError);
  EXPECT_EQ(Store("B", "b"), kLibSeekError);
  bad = good;
  // Header 8, A's block 8, then the entry's number and mark (4) and offset (4): index 24 is the
  // low byte of its length. The data starts at 12, so 100 bytes would end at 112 in a file of 48.
  bad[8 + 8 + 4 + 4] = 100;  // entry's length far beyond the file
  WriteAll(lib(), bad);
  std::string out(4, '\0');
  EXPECT_EQ(ReadLibraryRecordToMemory(lib().c_str(), out.data(), "A"), kLibSeekError);
  LibraryStream s = 0;
  EXPECT_EQ(OpenLibraryStream(lib().c_str(), "A", &s), kLibSeekError);
  EXPECT_EQ(s, 0u);
  WriteAll(lib(), good.substr(0, 5));
  EXPECT_EQ(FindLibraryRecord(lib().c_str(), "A", nullptr), kLibSeekError);
}

// A library of one record "T" whose directory entry gives the data at
// offset and of length; data bytes lie between the header and the directory.
std::string OneEntryLibrary(std::uint32_t offset, std::uint32_t length, const std::string& data = "") {
  // Written by hand because the library itself would not store such an entry. Values go in low
  // byte first, and the name is padded with zeros to its full field. data must bring its own 4
  // byte length if it is to look like a block.
  std::string b;
  auto u16 = [&b](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8 & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(static_cast<std::uint32_t>(kLibHeaderSize + data.size()));
  u16(1), u16(0);
  b += data;
  u16(1), u16(0), u32(offset), u32(length);
  b += std::string("T").append(kLibNameSize - 1, '\0');
  return b;
}

// Directories found damaged by the fuzz target: a length that reaches
// beyond the file is refused before any caller allocates it.
TEST(RecordLibraryFuzzFindings, LengthsBeyondTheFileAreRefused) {
  // In the second case the block itself says 2 bytes while the entry says 40. Data from 12 would
  // end at 52 in a file of 46, so it is the entry's length that has to be held against the file.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nearly 4 GB claimed by a file of 40 bytes", OneEntryLibrary(8, 0xFFFFFFF0u)},
      {"data beginning in the file and ending past it", OneEntryLibrary(8, 40, std::string("\x02\0\0\0ab", 6))},
      {"data beginning past the end", OneEntryLibrary(0x7FFFFFF0u, 1)},
  };
  ScratchDir dir;
  const std::string path = dir.file("tools.dbc");
  for (const auto& c : cases) {
    WriteAll(path, c.bytes);
    std::vector<LibraryEntry> entries;
    // The directory itself is whole, so listing still works; only access to the record's data is
    // refused.
    EXPECT_EQ(ListLibraryRecords(path.c_str(), &entries), kLibDone) << c.what;
    EXPECT_EQ(entries.size(), 1u) << c.what;
    // Not 0, so the check below shows that a refused call leaves the caller's length alone.
    std::uint32_t length = 7;
    EXPECT_EQ(GetLibraryRecordLength(path.c_str(), &length, "T"), kLibSeekError) << c.what;
    EXPECT_EQ(length, 7u) << c.what;
    char byte = 0;
    EXPECT_EQ(ReadLibraryRecordToMemory(path.c_str(), &byte, "T"), kLibSeekError) << c.what;
    LibraryStream s = 0;
    EXPECT_EQ(OpenLibraryStream(path.c_str(), "T", &s), kLibSeekError) << c.what;
  }
}

// Limits the size of files this process writes, so that writes fail like
// on a full disk (root included); the limit is lifted on scope exit.
class FileSizeLimit {
 public:
  // SIGXFSZ ends the process by default when a write passes the limit; ignored, the write fails
  // with an error instead. So the signal is ignored before the limit is lowered, and the
  // destructor goes in reverse. Both settings hold for the whole process.
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(RecordLibraryTest, FailedWritesLeaveTheLibraryAsItWas) {
  ASSERT_EQ(Store("A", std::string(100, 'a')), kLibDone);
  ASSERT_EQ(Store("B", std::string(100, 'b')), kLibDone);
  ASSERT_EQ(DeleteLibraryRecord(lib().c_str(), "A"), kLibDone);
  const std::string before = ReadAll(lib());
  {
    // The library has 280 bytes: header 8, two blocks of 104 and two entries. The limit of 330
    // lets a write get a little past the old end before it fails, far short of C's 4004 byte
    // block, so there is something to undo.
    FileSizeLimit limit(before.size() + 50);
    EXPECT_EQ(Store("C", std::string(4000, 'c')), kLibOpenError);
  }
  EXPECT_EQ(ReadAll(lib()), before);  // the old directory is back, the tail cut off
  EXPECT_EQ(Record("B"), std::string(100, 'b'));
  {
    // Packed, the library would take 8 + 104 + 32 = 144 bytes, which is over the limit.
    FileSizeLimit limit(100);  // the new file cannot be written whole
    EXPECT_EQ(PackLibrary(lib().c_str()), kLibOpenError);
    EXPECT_EQ(RemoveLibraryRecord(lib().c_str(), "B"), kLibOpenError);
    EXPECT_EQ(RebuildLibrary(lib().c_str()), kLibOpenError);
  }
  EXPECT_EQ(ReadAll(lib()), before);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("delme.tmp")));
  EXPECT_EQ(PackLibrary(lib().c_str()), kLibDone);
  EXPECT_EQ(Record("B"), std::string(100, 'b'));
}

TEST_F(RecordLibraryTest, StreamWindowAndDirectReads) {
  std::string data(25000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_EQ(Store("big", data), kLibDone);
  LibraryStream s = 0;
  ASSERT_EQ(OpenLibraryStream(lib().c_str(), "big", &s), kLibDone);
  EXPECT_EQ(SeekLibraryStream(s, 25001), kLibStreamEnd);
  // The position right behind the last byte is a valid target for a seek, though nothing can be
  // read there.
  EXPECT_EQ(SeekLibraryStream(s, 25000), kLibDone);
  char buf[200];
  EXPECT_EQ(ReadLibraryStream(s, 1, buf), kLibStreamEnd);
  ASSERT_EQ(SeekLibraryStream(s, 10200), kLibDone);
  std::uint32_t got = 0, pos = 0, base = 0;
  ASSERT_EQ(ReadLibraryStream(s, 100, buf, &got), kLibDone);
  EXPECT_EQ(got, 100u);
  EXPECT_EQ(std::string(buf, 100), data.substr(10200, 100));
  ASSERT_EQ(GetLibraryStreamPosition(s, &pos), kLibDone);
  ASSERT_EQ(GetLibraryStreamWindowBase(s, &base), kLibDone);
  EXPECT_EQ(pos, 10300u);
  // The 100 bytes from 10200 cross 10240, where the next window begins: 40 come from before it and
  // 60 from after, and the window left in memory starts at 10240.
  EXPECT_EQ(base, 10240u);
  ASSERT_EQ(SeekLibraryStream(s, 24950), kLibDone);
  // A read cut short by the end still counts as done, so the caller has to look at got: 25000 -
  // 24950 = 50.
  ASSERT_EQ(ReadLibraryStream(s, 200, buf, &got), kLibDone);  // only the rest
  EXPECT_EQ(got, 50u);
  EXPECT_EQ(ReadLibraryStream(s, 0, buf), kLibStreamEnd);
  EXPECT_EQ(CloseLibraryStream(s), kLibDone);
  EXPECT_EQ(CloseLibraryStream(s), kLibNotFound);
  EXPECT_EQ(ReadLibraryStream(s, 1, buf), kLibNotFound);
  EXPECT_EQ(CloseLibraryStream(0), kLibNotFound);
}

TEST_F(RecordLibraryTest, StreamLines) {
  ASSERT_EQ(Store("crlf", "first\r\nsecond\r\n"), kLibDone);
  ASSERT_EQ(Store("lf", "one\n\ntwo"), kLibDone);
  LibraryStream s = 0;
  char line[64];
  ASSERT_EQ(OpenLibraryStream(lib().c_str(), "crlf", &s), kLibDone);
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibDone);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibDone);
  EXPECT_STREQ(line, "second");
  // The end and an empty line both give an empty text; only the status tells them apart.
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibStreamEnd);
  EXPECT_STREQ(line, "");

  ASSERT_EQ(OpenLibraryStream(lib().c_str(), "lf", &s), kLibDone);
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibDone);
  EXPECT_STREQ(line, "one");  // an LF line keeps its last character
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibDone);
  EXPECT_STREQ(line, "");
  // Room for 3 means two characters and the terminator. The last line has no line end, so its rest
  // "o" arrives together with kLibStreamEnd: a caller must use the text before it stops on that
  // status.
  EXPECT_EQ(ReadLibraryStreamLine(s, line, 3), kLibDone);  // bounded: the rest comes next
  EXPECT_STREQ(line, "tw");
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibStreamEnd);
  EXPECT_STREQ(line, "o");
  EXPECT_EQ(ResetLibraryStreams(), kLibDone);
  EXPECT_EQ(ReadLibraryStreamLine(s, line, sizeof line), kLibNotFound);
  EXPECT_EQ(OpenLibraryStream(lib().c_str(), "none", &s), kLibNotFound);
}

}  // namespace
}  // namespace zor2d
