// A read either completes or changes nothing; a save never leaves the
// user's file half-written or renamed away.
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <string>

#include "detail_fixture.h"
#include "platform/fault_injection.h"

// Each test starts with good_, the text of a complete saved file, while d_ holds a different
// drawing with different settings. A failed read that let anything from the file through would
// therefore change the fingerprint.
class DetSafety : public DetailTest {
 protected:
  void SetUp() override {
    // The base step comes first because it creates d_ and dir_, which everything below uses.
    DetailTest::SetUp();
    // a file with every kind of record
    line(0, 0, 10, 0);
    // The arc starts at (10,0), where the line ends, so both can join one contour.
    Element2D* a = arc(10, 0, 15, 5, 20, 0, 15, 0, 5);
    Contour2D* c = new_contour();
    add_contour_element(c, d_->first_element);
    add_contour_element(c, a);
    const double dv[7] = {1, 2, 3, 4, 5, 6, 7};
    attach_record(&c->record, new_primitive(1, 0, 0, dv));
    Text2D tb{};
    tb.string = dup_text2d("text", 4);
    tb.height = tb.width = 5;
    new_text(&tb);
    const Point2D pts[5] = {{0, 0}, {1, 1}, {2, 2}};
    new_dimension(kDimRadius, pts, nullptr)->text.string = dup_text2d("R5", 2);
    settings2d().tolerance = 0.02;
    ZorSetLineColor(5);
    ASSERT_EQ(write_detail(d_, path("good.det").c_str()), 0);
    good_ = slurp(path("good.det"));
    open_drawing();
  }

  // The drawing the user has open: something else.
  void open_drawing() {
    // The contents are thrown away but the Detail block itself is reused, so d_ stays the same
    // pointer throughout a test.
    delete_detail(d_);
    new_detail(d_);
    marker(10, 10);
    line(10, 10, 20, 20);
    settings2d().tolerance = 0.5;
    settings2d().header_name = "open one";
    ZorSetLineColor(3);
  }

  // The detail and the settings as the writer sees them.
  std::string fingerprint() {
    // The drawing is compared through its written form, so one string covers both the geometry and
    // the settings that the writer puts out.
    std::FILE* f = std::tmpfile();
    write_detail_to_file(d_, f);
    std::rewind(f);
    // At most 65536 bytes are read back, so a test drawing must write less than that for the
    // comparison to cover all of it.
    std::string s(1 << 16, '\0');
    s.resize(std::fread(s.data(), 1, s.size(), f));
    std::fclose(f);
    return s;
  }

  std::string good_;
};

TEST_F(DetSafety, TruncatedFilesLeaveTheDetailAndSettingsUntouched) {
  const std::string before = fingerprint();
  const int64_t blocks = live_blocks2d();
  ASSERT_GT(good_.size(), 100u);
  // The cuts run from an empty file upwards in steps of 5 and always drop at least 4 bytes. With
  // 100 bytes the last cut would be 95, as 95 + 3 is below 100.
  for (size_t cut = 0; cut + 3 < good_.size(); cut += 5) {
    spit(path("cut.det"), good_.substr(0, cut));
    for (int merge : {0, 1}) {
      EXPECT_EQ(read_detail(d_, path("cut.det").c_str(), merge), nullptr) << cut << " merge " << merge;
      EXPECT_EQ(last_detail_read_error(), "the stream ends before its end record");
      ASSERT_EQ(fingerprint(), before) << cut << " merge " << merge;
      // The block count catches objects that a failed read built and did not free, which the
      // fingerprint cannot show.
      ASSERT_EQ(live_blocks2d(), blocks) << cut << " merge " << merge;
      EXPECT_EQ(current_detail(), d_);
    }
  }
  // the whole file reads
  EXPECT_EQ(read_detail(d_, path("good.det").c_str(), 0), d_);
  // The tolerance moves from 0.5 to the file's 0.02, which proves that the uncut text is readable
  // and that the failures above come from the cuts.
  EXPECT_EQ(settings2d().tolerance, 0.02);
}

TEST_F(DetSafety, ANonFinitePointIsReportedAndChangesNothing) {
  const size_t table = good_.find("\n30\n");
  ASSERT_NE(table, std::string::npos);
  // The matched text is 4 characters long with its two newlines, so first is the start of the next
  // line and end is that line's newline. Only this one line is replaced, and the rest of the file
  // stays valid.
  const size_t first = table + 4, end = good_.find('\n', first);
  for (const char* bad : {"nan 1", "inf 0", "1 -inf"}) {
    SCOPED_TRACE(bad);
    std::string text = good_;
    text.replace(first, end - first, bad);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the read opens the file.
    std::ofstream(path("bad.det"), std::ios::binary) << text;
    const std::string before = fingerprint();
    EXPECT_EQ(read_detail(d_, path("bad.det").c_str(), 0), nullptr);
    EXPECT_NE(last_detail_read_error().find("finite"), std::string::npos) << last_detail_read_error();
    EXPECT_EQ(fingerprint(), before);
  }
}

TEST_F(DetSafety, OutOfMemoryAtAnyPointOfAReadChangesNothing) {
  const std::string before = fingerprint();
  for (int merge : {0, 1}) {
    bool done = false;
    // Pass n makes the n-th allocation fail: n - 1 succeed first, so n = 1 fails the very first
    // one. The loop ends at the first read that gets through, and the limit of 500 stops it if
    // none does.
    for (int n = 1; n < 500 && !done; ++n) {
      const int64_t blocks = live_blocks2d();
      plat::fault::fail_after(plat::fault::Point::allocation, n - 1);
      Detail* r = read_detail(d_, path("good.det").c_str(), merge);
      // Injection is switched off before the checks, because they allocate too.
      plat::fault::stop(plat::fault::Point::allocation);
      if (r) {
        done = true;
        EXPECT_GT(n, 10) << "every allocation of the read was tried";
        break;
      }
      ASSERT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
      ASSERT_EQ(last_detail_read_error(), "out of memory") << n;
      ASSERT_EQ(fingerprint(), before) << "allocation " << n << " merge " << merge;
      ASSERT_EQ(live_blocks2d(), blocks) << "allocation " << n << " merge " << merge;
    }
    // The file brings a line and an arc. Replacing leaves those 2 elements, and merging adds them
    // to the open marker and line for 4.
    EXPECT_TRUE(done);
    // the successful read: replaced (merge 0) or added to (merge 1)
    EXPECT_EQ(count_elements(), merge ? 4 : 2);
    // The successful read changed the drawing, so it is rebuilt to match the fingerprint before
    // the next merge value.
    open_drawing();
  }
}

TEST_F(DetSafety, SaveKeepsThePreviousFileAsBak) {
  const std::string p = path("part.det");
  spit(p, good_);
  ASSERT_EQ(write_detail(d_, p.c_str()), 0);
  EXPECT_EQ(slurp(path("part.bak")), good_);
  const std::string now = slurp(p);
  EXPECT_NE(now, good_);
  // These are the two points of the open drawing, so the new file holds d_ and not the old
  // contents.
  EXPECT_NE(now.find("\n10 10\n20 20\n/\n"), std::string::npos);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);  // good.det, part.det, part.bak: no temporary file left
}

TEST_F(DetSafety, AFailedSaveLeavesTheUserFileAsItWas) {
  const std::string p = path("part.det");
  spit(p, good_);
  // the file system refuses to let the file grow past 64 bytes
  std::signal(SIGXFSZ, SIG_IGN);
  // The old limit is kept because it applies to the whole process, including later tests.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again. Ignoring SIGXFSZ makes the write return an error instead of ending the process.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  plat::ui::reset();
  const int r = write_detail(d_, p.c_str());
  // The limit is put back before any check, so that test output going to a file is not cut short
  // as well.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r, 801);
  EXPECT_EQ(slurp(p), good_);
  EXPECT_FALSE(std::filesystem::exists(path("part.bak")));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  // Only good.det and part.det remain, so the failed save left no temporary file behind.
  EXPECT_EQ(files, 2);
  auto errors = error_numbers_shown();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(), 801);

  // a folder that does not exist: error 101, nothing written
  EXPECT_EQ(write_detail(d_, path("no/such/folder/x.det").c_str()), 101);
}

TEST_F(DetSafety, AFileThatCannotBeOpenedChangesOnlyTheHeaderTexts) {
  const std::string before = fingerprint();
  EXPECT_EQ(read_detail(d_, path("missing.det").c_str(), 0), nullptr);
  // The name stays but is padded with 31 spaces, from 8 characters to 39.
  EXPECT_EQ(settings2d().header_name, "open one" + std::string(31, ' '));
  // The fixture sets the date to 13 December 2026. The month is written counting from 0, giving
  // 11, and the year counting from 1900, giving 126.
  EXPECT_EQ(std::string(detail_creation_date()), "13-11-126");
  EXPECT_EQ(count_elements(), 2);
  (void)before;
}
