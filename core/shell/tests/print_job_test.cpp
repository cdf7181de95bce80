// The print job to a file: a PNG raster, or for a name ending in .pdf one
// A4 PDF page; a job abandoned leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi.h"
#include "platform/ui_driver.h"
#include "shell/about_box.h"

namespace {

namespace fs = std::filesystem;

// Binary mode hands over the bytes unchanged, which matters for PDF data.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    dir_ = fs::temp_directory_path() / ("print_job_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A job to `name` with a frame drawn; the stop's result.
  int print_frame(const std::string& name) {
    // Queues the file name that ZorStartPrinter asks for.
    plat::ui::push_file((dir_ / name).string());
    int w = 0, h = 0;
    HDC dc = ZorStartPrinter(&w, &h);
    // -1 cannot be mistaken for the stop's own results, 1 for a file written and 0 after an abort.
    if (!dc) return -1;
    EXPECT_EQ(w, 1240);
    EXPECT_EQ(h, 1754);
    Rectangle(dc, 100, 100, 400, 300);
    return ZorStopPrinter(dc);
  }
  fs::path dir_;
};

TEST_F(PrintJob, APdfNameGivesOneA4Page) {
  // The capital ending shows that the check for .pdf ignores case.
  ASSERT_EQ(print_frame("page.PDF"), 1);
  const std::string pdf = read(dir_ / "page.PDF");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/Type /Page"), std::string::npos);
  // The page is the raster at 150 dots per inch in points: 1240 * 72 / 150 = 595.2 and 1754 * 72 /
  // 150 = 841.92.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.2 841.92 ]"), std::string::npos);
  EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos);
  // The blank after Page keeps the /Pages node from matching.
  EXPECT_EQ(pdf.find("/Type /Page ", pdf.find("/Type /Page ") + 1), std::string::npos) << "one page only";
}

TEST_F(PrintJob, APngNameGivesTheRaster) {
  ASSERT_EQ(print_frame("page.png"), 1);
  plat::gdi::Image image;
  ASSERT_TRUE(plat::gdi::read_png(dir_ / "page.png", image));
  EXPECT_EQ(image.width, 1240);
  // The frame's left edge runs down x = 100 from y = 100 to 300; (200, 200) lies inside it.
  EXPECT_EQ(image.at(100, 200), RGB(0, 0, 0)) << "the frame's left side";
  EXPECT_EQ(image.at(200, 200), RGB(255, 255, 255));
}

TEST_F(PrintJob, AnAbortedJobWritesNothing) {
  plat::ui::push_file((dir_ / "none.pdf").string());
  int w = 0, h = 0;
  HDC dc = ZorStartPrinter(&w, &h);
  ASSERT_NE(dc, nullptr);
  ZorAbortPrinter(dc);
  // Stopping after the abort is allowed and returns 0.
  EXPECT_EQ(ZorStopPrinter(dc), 0);
  EXPECT_FALSE(fs::exists(dir_ / "none.pdf"));
}

}  // namespace
