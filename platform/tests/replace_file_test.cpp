/*
 * Checks that saving a file replaces it whole or leaves the old one as it was. New contents go to
 * a hidden temporary in the same folder, and a commit puts it in the place of the target;
 * replace_file does this around a writer callback, while FileReplacement leaves the steps to the
 * caller. Each test works in a folder of its own and lists it afterwards, so a forgotten temporary
 * is noticed. Failures come from fault points armed for a scope, from the writer's own result, or
 * from system limits in a forked child. The last tests check the fault points themselves.
 */
#include "platform/replace_file.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/fault_injection.h"

namespace fs = std::filesystem;
using plat::fault::Point;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_all(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Keeps the permission, set-id and sticky bits and drops the file type.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// A short write gives false, which the writer callbacks pass on as their failure.
bool put(std::FILE* f, const std::string& text) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }

// The umask belongs to the whole process, so it is set to a known 022 for each test and put back
// afterwards.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zor_replace_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder under the same process number.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_mask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_mask_);
    fs::remove_all(dir_);
  }
  // Names in the folder: a temporary left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // The order of a directory listing is not defined; sorted names can be compared as a list.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
  mode_t old_mask_ = 0;
};

TEST_F(ReplaceFileTest, ReplacesTheContentsAndKeepsTheMode) {
  struct Case {
    mode_t old_mode;  // 0: no file yet
    mode_t mask;
    mode_t expected;
  };
  // An existing file keeps its mode whatever the umask: 0640 stays 0640 under 077. A new file gets
  // 0666 less the umask, so 027 gives 0640.
  const Case cases[] = {{0644, 022, 0644}, {0600, 022, 0600}, {0640, 077, 0640}, {0755, 022, 0755},
                        {0, 022, 0644},    {0, 027, 0640},    {0, 0, 0666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "old " << std::oct << c.old_mode << " umask " << c.mask);
    const fs::path file = dir_ / "part.mdl";
    fs::remove(file);
    if (c.old_mode) {
      // The mode is set after writing because creation is subject to the umask left by the
      // previous round.
      write_all(file, "old contents\n");
      ::chmod(file.c_str(), c.old_mode);
    }
    ::umask(c.mask);
    std::string error;
    ASSERT_TRUE(plat::replace_file(file, [](std::FILE* f) { return put(f, "new contents\n"); }, {}, &error)) << error;
    EXPECT_EQ(read_all(file), "new contents\n");
    EXPECT_EQ(mode_of(file), c.expected);
    EXPECT_EQ(names(), std::vector<std::string>{"part.mdl"});
  }
}

TEST_F(ReplaceFileTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  // Old and new text differ in both letter and length, so a partly replaced file could not pass
  // for the old one.
  const std::string old_text(10000, 'o');
  const Point steps[] = {Point::file_open, Point::file_write, Point::file_flush, Point::file_close, Point::file_rename};
  for (Point step : steps) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step) << " existing " << existing);
      const fs::path file = dir_ / "program.nc";
      fs::remove(file);
      if (existing) write_all(file, old_text);
      // Armed with 0 passes to let through, so the first arrival at the step fails. It is disarmed
      // at the end of each round, before the next step is tried.
      plat::fault::Injection fault(step, 0);
      std::string error;
      EXPECT_FALSE(plat::replace_file(
          file, [](std::FILE* f) { return put(f, std::string(20000, 'n')); }, {}, &error));
      // Shows that the step was really reached; without this, a failure for another reason would
      // pass.
      EXPECT_EQ(fault.injected(), 1);
      EXPECT_NE(error.find("program.nc"), std::string::npos) << error;
      if (existing) {
        EXPECT_EQ(read_all(file), old_text);
        EXPECT_EQ(names(), std::vector<std::string>{"program.nc"});
      } else {
        EXPECT_TRUE(names().empty());
      }
    }
  }
}

TEST_F(ReplaceFileTest, AWriterThatFailsLeavesTheOldFile) {
  const fs::path file = dir_ / "a.ini";
  write_all(file, "kept");
  // The bytes are written, but the callback reports failure, and that alone must stop the
  // replacement.
  EXPECT_FALSE(plat::replace_file(file, [](std::FILE* f) { return put(f, "half") && false; }));
  EXPECT_EQ(read_all(file), "kept");
  EXPECT_EQ(names(), std::vector<std::string>{"a.ini"});
}

TEST_F(ReplaceFileTest, TwoReplacementsInOneFolderAtOnceBothSucceed) {
  // Both temporaries are open at the same time before either is committed.
  plat::FileReplacement a(dir_ / "a.det");
  plat::FileReplacement b(dir_ / "b.det");
  ASSERT_TRUE(a.is_open() && b.is_open());
  put(a.file(), "first");
  put(b.file(), "second");
  // Committed in the opposite order to opening: neither replacement depends on the other.
  EXPECT_TRUE(b.commit()) << b.error();
  EXPECT_TRUE(a.commit()) << a.error();
  EXPECT_EQ(read_all(dir_ / "a.det"), "first");
  EXPECT_EQ(read_all(dir_ / "b.det"), "second");

  std::vector<std::thread> threads;
  // Four threads save the same file 20 times each, so 80 saves must succeed. Each writes a single
  // digit, so whichever comes last, the file is one byte long.
  std::atomic<int> done{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i)
        if (plat::replace_file(dir_ / "same.txt", [t](std::FILE* f) { return put(f, std::to_string(t)); })) ++done;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(done.load(), 80);
  EXPECT_EQ(read_all(dir_ / "same.txt").size(), 1u);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.det", "b.det", "same.txt"}));
}

// A save killed half-way leaves its hidden temporary; the next save of the
// same file removes it when its writer is gone, and leaves temporaries of
// running saves and of other files alone.
TEST_F(ReplaceFileTest, TheNextSaveRemovesStaleTemporariesOfItsFile) {
  // The child ends at once and is waited for, which gives a process number that no longer belongs
  // to a running process. It leaves by _exit so that buffers copied from this process are not
  // flushed twice.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  auto temporary = [](const char* file, pid_t pid) {
    char name[128];
    // Follows the naming of real temporaries, with the process number in hex: 4660 gives
    // ".model.dsw.1234.3.5f.tmp". If that naming changes, this must change with it.
    std::snprintf(name, sizeof name, ".%s.%lx.3.5f.tmp", file, static_cast<unsigned long>(pid));
    return std::string(name);
  };
  // Only the first should go. The second belongs to a live process, the parent of this one; the
  // third to another file; the last begins and ends alike but has no process number.
  const std::string stale = temporary("model.dsw", child), running = temporary("model.dsw", ::getppid()),
                    other = temporary("other.dsw", child), unlike = ".model.dsw.backup.tmp";
  for (const std::string& n : {stale, running, other, unlike}) write_all(dir_ / n, std::string(1000, 'x'));
  write_all(dir_ / "model.dsw", "old");
  ASSERT_TRUE(plat::replace_file(dir_ / "model.dsw", [](std::FILE* f) { return put(f, "new"); }));
  EXPECT_EQ(read_all(dir_ / "model.dsw"), "new");
  std::vector<std::string> want = {running, other, unlike, "model.dsw"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names(), want);
}

TEST_F(ReplaceFileTest, ASymbolicLinkStaysALinkToTheReplacedFile) {
  fs::create_directories(dir_ / "real");
  write_all(dir_ / "real" / "part.mdl", "old");
  // The target is relative to the folder of the link, not to the current one.
  fs::create_symlink("real/part.mdl", dir_ / "link.mdl");
  ASSERT_TRUE(plat::replace_file(dir_ / "link.mdl", [](std::FILE* f) { return put(f, "new"); }));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mdl"));
  EXPECT_EQ(read_all(dir_ / "real" / "part.mdl"), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.mdl", "real"}));
}

TEST_F(ReplaceFileTest, KeepsTheOldFileAsBackupWhenAsked) {
  const fs::path file = dir_ / "part.det";
  // Each save moves the backup on by one: after "one", "two", "three" the backup holds "two".
  plat::ReplaceOptions keep{dir_ / "part.bak"};
  ASSERT_TRUE(plat::replace_file(file, [](std::FILE* f) { return put(f, "one"); }, keep));
  EXPECT_FALSE(fs::exists(dir_ / "part.bak"));  // nothing to keep yet
  ASSERT_TRUE(plat::replace_file(file, [](std::FILE* f) { return put(f, "two"); }, keep));
  EXPECT_EQ(read_all(dir_ / "part.bak"), "one");
  ASSERT_TRUE(plat::replace_file(file, [](std::FILE* f) { return put(f, "three"); }, keep));
  EXPECT_EQ(read_all(dir_ / "part.bak"), "two");
  EXPECT_EQ(read_all(file), "three");
}

TEST_F(ReplaceFileTest, TheTemporaryCanBeReadBackBeforeTheCommit) {
  plat::FileReplacement r(dir_ / "lib.rec");
  ASSERT_TRUE(r.is_open());
  put(r.file(), "header body");
  // C requires a seek between writing and reading on the same stream.
  ASSERT_EQ(std::fseek(r.file(), 0, SEEK_SET), 0);
  put(r.file(), "HEADER");
  // "header " takes offsets 0 to 6, so "body" starts at 7 and is untouched by the six letters
  // rewritten at the front.
  ASSERT_EQ(std::fseek(r.file(), 7, SEEK_SET), 0);
  char word[5] = {};
  ASSERT_EQ(std::fread(word, 1, 4, r.file()), 4u);
  EXPECT_STREQ(word, "body");
  ASSERT_TRUE(r.commit()) << r.error();
  EXPECT_EQ(read_all(dir_ / "lib.rec"), "HEADER body");
}

TEST_F(ReplaceFileTest, AFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram) {
  const fs::path file = dir_ / "big.nc";
  write_all(file, "old");
  // The limit is lowered in a child because a process without privileges cannot raise its hard
  // limit again.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 100000 bytes go well past the limit of 4096. By default the system ends a process that does
    // this with SIGXFSZ; here the save has to return false instead, and the child then exits with
    // 0.
    const bool written = plat::replace_file(file, [](std::FILE* f) { return put(f, std::string(100000, 'x')); });
    ::_exit(written ? 2 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_all(file), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"big.nc"});
}

// A device or a pipe is written straight into: a temporary renamed over
// /dev/null would put a plain file there for every program.
TEST_F(ReplaceFileTest, ADeviceOrAPipeIsWrittenIntoNotReplaced) {
  EXPECT_TRUE(plat::replace_file("/dev/null", [](std::FILE* f) { return put(f, "gone"); }));
  std::string error;
  // Writes to /dev/full fail for lack of space, so the error has to come back even though there is
  // no temporary.
  EXPECT_FALSE(plat::replace_file("/dev/full", [](std::FILE* f) { return put(f, std::string(100000, 'x')); }, {},
                                  &error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
  for (const char* device : {"/dev/null", "/dev/full"}) {
    struct stat st {};
    ASSERT_EQ(::stat(device, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }

  const fs::path pipe = dir_ / "program.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string heard;
  // Opening a pipe for writing waits for a reader, so the reader runs in its own thread. It reads
  // until the writer closes, and its text is looked at only after the join.
  std::thread reader([&] { heard = read_all(pipe); });
  EXPECT_TRUE(plat::replace_file(pipe, [](std::FILE* f) { return put(f, "N10 G00\n"); }));
  reader.join();
  EXPECT_EQ(heard, "N10 G00\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(names(), std::vector<std::string>{"program.pipe"});
}

TEST(FaultInjection, OnceFailsOnePassAndAlwaysKeepsFailing) {
  // Lets two passes through, fails the third and then stops by itself; the count of failures can
  // still be read afterwards.
  plat::fault::fail_after(Point::allocation, 2);
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_TRUE(plat::fault::fails(Point::allocation));
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_EQ(plat::fault::injected(Point::allocation), 1);
  {
    plat::fault::Injection always(Point::allocation, 1, plat::fault::Repeat::always);
    EXPECT_FALSE(plat::fault::fails(Point::allocation));
    EXPECT_TRUE(plat::fault::fails(Point::allocation));
    EXPECT_TRUE(plat::fault::fails(Point::allocation));
    // Counts 2, not 3: the failure from the earlier arming is not included.
    EXPECT_EQ(always.injected(), 2);
  }
  EXPECT_FALSE(plat::fault::armed(Point::allocation));
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
}

}  // namespace

namespace {

TEST(FaultInjection, ALimitedRunFailsThatManyPassesThenStops) {
  using plat::fault::Point;
  // One pass goes through, the next two fail, and the point is then no longer armed.
  plat::fault::fail_times(Point::allocation, 1, 2);
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_TRUE(plat::fault::fails(Point::allocation));
  EXPECT_TRUE(plat::fault::fails(Point::allocation));
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_FALSE(plat::fault::armed(Point::allocation));
  EXPECT_EQ(plat::fault::injected(Point::allocation), 2);
  // A run of no failures lets the pass through rather than failing without end.
  plat::fault::fail_times(Point::allocation, 0, 0);
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
}

}  // namespace

namespace {

// Points are armed and stopped one by one: stopping one leaves another armed,
// and a point that was never armed never fails while another is.
TEST(FaultInjection, StoppingOnePointLeavesAnotherArmed) {
  using plat::fault::Point;
  plat::fault::Injection write(Point::file_write, 1, plat::fault::Repeat::always);
  {
    plat::fault::Injection alloc(Point::allocation, 0);
    EXPECT_FALSE(plat::fault::fails(Point::file_close));
    EXPECT_TRUE(plat::fault::fails(Point::allocation));
  }
  EXPECT_FALSE(plat::fault::armed(Point::allocation));
  EXPECT_FALSE(plat::fault::fails(Point::allocation));
  EXPECT_TRUE(plat::fault::armed(Point::file_write));
  // Still the first pass of this point: the passes at the other points did not use up its
  // allowance of one.
  EXPECT_FALSE(plat::fault::fails(Point::file_write));
  EXPECT_TRUE(plat::fault::fails(Point::file_write));
  EXPECT_EQ(write.injected(), 1);
}

}  // namespace
