#include <algorithm>

#include "shown_errors.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;

TEST_F(UvpostTest, DefaultsWriteThirtyFiveLines) {
  ASSERT_EQ(ModeStgWrite(), 0);
  const std::string text = slurp(path("mode.stg"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 35);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(line(text, 3), "-1 -1 0 0 0");
  EXPECT_EQ(line(text, 4), "0 0 0 0 ");
  EXPECT_EQ(line(text, 25), "1 1 1 1 0 1 0 1 1 1 1 ");
  EXPECT_EQ(line(text, 35), "500 350 0");
}

TEST_F(UvpostTest, WithoutFilesTheFeedratesAreTheDefaults) {
  double f[8];
  EXPECT_EQ(Get_feedrates(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]), 0);
  const double expected[8] = {-1, -1, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], expected[i]) << i;
  double h[4];
  EXPECT_EQ(Get_heights(&h[0], &h[1], &h[2], &h[3]), 0);
}

TEST_F(UvpostTest, ValuesAndNamesRoundTripWhole) {
  const double safe = 1234.5678, begin = 10, work = -2.25, slice = 0.1;
  Set_heights(&safe, &begin, &work, &slice, 1);
  settings().machine_name = "Mill 2";
  settings().post_name = "fanuc 0i.pss";
  ASSERT_EQ(ModeStgWrite(), 0);
  reset_settings();
  current_detail_path() = path("part.det");
  double h[4];
  EXPECT_EQ(Get_heights(&h[0], &h[1], &h[2], &h[3]), 1);
  EXPECT_EQ(h[0], 1234.5678);
  EXPECT_EQ(h[2], -2.25);
  EXPECT_EQ(settings().machine_name, "Mill 2");
  EXPECT_EQ(settings().post_name, "fanuc 0i.pss");
}

TEST_F(UvpostTest, CrLfSettingsReadLikeLf) {
  ModeStgWrite();
  std::string text = slurp(path("mode.stg")), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  settings().block_size[0] = 1;
  settings().user_name = "x";
  spit(path("mode.stg"), crlf);
  ModeStgRead();
  EXPECT_EQ(settings().block_size[0], 500);
  EXPECT_EQ(settings().user_name, "user");
}

TEST_F(UvpostTest, AShortLineTwelveStopsReading) {
  ModeStgWrite();
  std::string text = slurp(path("mode.stg"));
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == 12 ? std::string("2 7 ") : l) + "\n";
  spit(path("mode.stg"), out);
  settings().post_number = 9;
  settings().nc_number_base = 5;
  settings().post_name = "kept";
  ModeStgRead();
  EXPECT_EQ(settings().post_number, 1);
  EXPECT_EQ(settings().nc_number_base, 0);
  EXPECT_EQ(settings().post_name, "kept");
}

TEST_F(UvpostTest, StartPointAndProgramOutputNames) {
  Set_startpoint(1, 10, 20, 30);
  double x, y, z;
  int shown;
  Get_startpoint(&x, &y, &z, &shown);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(z, 30);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(settings().start_point_mode, 1);
  EXPECT_EQ(ProgramOutputNames("d:\\parts\\a.p05"), "d:\\parts\\a.A05");
  EXPECT_EQ(ProgramOutputNames("/work/a.P999"), "/work/a.A999");
}

TEST_F(UvpostTest, AWriteFailureIsReportedAndKeepsTheRecord) {
  current_detail_path() = path("missing/folder/part.det");
  EXPECT_EQ(ModeStgWrite(), 801);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("801"), std::string::npos);
}

}  // namespace
