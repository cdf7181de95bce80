/*
 * Checks message slots that are named like Windows mailslots but live as socket files below the
 * folder in ZOR_MAILSLOT_DIR. A reader has to create a name before a writer can open it; after
 * that each Write comes out of one Read, with a zero byte at its end. The fixture gives each test
 * a folder of its own, so no slot is left over from another test.
 */
#include "zvcnccom/mailslot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "pty_pair.h"

namespace {

namespace fs = std::filesystem;
using zvcnc::MailslotReader;
using zvcnc::MailslotWriter;

struct Mailslots : ::testing::Test {
  std::string folder;
  std::unique_ptr<zortest::ScopedEnv> env;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mailslot_XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    folder = pattern;
    // The slots folder is only named here, not made: Create has to make it, which lets a test
    // check the mode it gets.
    env = std::make_unique<zortest::ScopedEnv>("ZOR_MAILSLOT_DIR", folder + "/slots");
  }
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(Mailslots, NamesFollowThePort) {
  EXPECT_EQ(zvcnc::percent_mailslot_name(2), "\\\\.\\mailslot\\XRT\\percent\\COM2");
  EXPECT_EQ(zvcnc::confirm_mailslot_name(1003), "\\\\.\\mailslot\\XRT\\confirm\\LPT3");
  EXPECT_EQ(zvcnc::mailslot_path(zvcnc::percent_mailslot_name(2)), folder + "/slots/XRT/percent/COM2");
}

TEST_F(Mailslots, MessagesCarryTheirZeroByteAndArriveInOrder) {
  MailslotReader reader;
  ASSERT_TRUE(reader.Create(zvcnc::confirm_mailslot_name(2)));
  struct stat st {};
  ASSERT_EQ(::stat((folder + "/slots").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's mailslots are private";
  EXPECT_EQ(reader.Waiting(), 0);
  EXPECT_FALSE(reader.Read());

  MailslotWriter writer;
  ASSERT_TRUE(writer.Open(zvcnc::confirm_mailslot_name(2)));
  ASSERT_TRUE(writer.Write("0"));
  ASSERT_TRUE(writer.Write("1 50"));
  // Two messages are queued and 1 is expected, so the result is no count of messages.
  EXPECT_EQ(reader.Waiting(), 1);
  EXPECT_EQ(reader.Read(), std::string("0\0", 2));
  EXPECT_EQ(reader.Read(), std::string("1 50\0", 5));
  EXPECT_FALSE(reader.Read());
  EXPECT_FALSE(writer.Open(zvcnc::percent_mailslot_name(2))) << "nobody created it";
}

TEST_F(Mailslots, LiveNamesAreKeptAndStaleOnesTakenOver) {
  MailslotReader first;
  ASSERT_TRUE(first.Create(zvcnc::confirm_mailslot_name(4)));
  MailslotReader second;
  EXPECT_FALSE(second.Create(zvcnc::confirm_mailslot_name(4)));
  // A reader that died leaves its socket file behind.
  const std::string path = zvcnc::mailslot_path(zvcnc::confirm_mailslot_name(4));
  // The second link keeps the socket file in being whatever Close does to the first name; the
  // rename then puts it back with no reader behind it.
  const std::string kept = path + ".kept";
  fs::create_hard_link(path, kept);
  first.Close();
  fs::rename(kept, path);
  EXPECT_TRUE(second.Create(zvcnc::confirm_mailslot_name(4)));
}

TEST_F(Mailslots, ForeignFolderIsNotUsed) {
  fs::create_directories(folder + "/slots");
  ::chmod((folder + "/slots").c_str(), 0777);
  MailslotReader reader;
  EXPECT_FALSE(reader.Create(zvcnc::confirm_mailslot_name(2)));
}

}  // namespace
