/*
 * Checks the text the STEP writer puts out, byte for byte where the content is fixed. Selected
 * entities go through StepWriteEntities into a file whose whole content comes back as a string,
 * and data_of cuts out the instances for comparison. Instance numbers run on through one file and
 * restart with each header, so the expected "#n" depend on the order of the selection and of the
 * calls.
 */
#include "model/step_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange_fixture.h"

namespace zor::model::test {
namespace {

// The data section: the lines between "DATA;" and the trailer.
std::string data_of(const std::string& file) {
  // The 7 is the length of "DATA;\r\n". The end pattern includes END-ISO because the header
  // section closes with ENDSEC too. It starts at the blank line, so the last instance keeps its
  // own line end.
  const size_t from = file.find("DATA;\r\n") + 7, to = file.find("\r\nENDSEC;\r\nEND-ISO");
  // Output written without a trailer is taken up to its end.
  return to == std::string::npos ? file.substr(from) : file.substr(from, to - from);
}

TEST(StepReal, TextAlwaysHasADecimalPointAndACapitalExponent) {
  // Large values keep 12 significant digits: 1234567890123 loses its final 3. With an exponent the
  // point goes before the E, as in "1.E-20".
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0."}, {12, "12."}, {0.25, "0.25"}, {-3.5, "-3.5"}, {1234567890123.0, "1.23456789012E+12"}, {1e-20, "1.E-20"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(step_real(v), text) << v;
}

using StepWriterTest = SelectionTest;

TEST_F(StepWriterTest, ALineIsTwoPointsAndTheirPolylineAfterTheHeader) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
  select({Obj3D_CreateLine(a, b)});
  int result = -1;
  const std::string file = written([&](std::FILE* f) { result = StepWriteEntities(f, list_); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(file.rfind("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('AP203 STEP FILE'),'2;2');\r\nFILE_NAME('test.stp','", 0), 0u);
  // The header is matched in two pieces, which leaves the text after the file name unpinned.
  EXPECT_NE(file.find("',('N/A'),('N/A'),'TestConverter','NoNameCAD','none');\r\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\r\nENDSEC;\r\nDATA;\r\n"),
            std::string::npos);
  EXPECT_EQ(data_of(file),
            "#1 = CARTESIAN_POINT('',(0., 0., 0.));\r\n#2 = CARTESIAN_POINT('',(10., 5., 0.));\r\n#3 = POLYLINE('',(#1, #2));\r\n");
  // The trailer has no line end after it.
  const std::string trailer = "\r\n\r\nENDSEC;\r\nEND-ISO-10303-21;";
  ASSERT_GE(file.size(), trailer.size());
  EXPECT_EQ(file.substr(file.size() - trailer.size()), trailer);
}

TEST_F(StepWriterTest, InstancesAreNumberedAcrossTheFileAndThePointChainIsAPolyline) {
  Obj3D* chain = Obj3D_CreateChain();
  ASSERT_TRUE(Obj3D_ChainAddPoint(chain, 7, 8, 9));
  ASSERT_TRUE(Obj3D_ChainAddPoint(chain, 7, 8, 10));
  Obj3D* surface = make_surface(kSurfRuled);
  select({make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), surface, make_polyline({{2, 0, 0}, {2, 1, 0.5}}), chain});
  int result = -1;
  // The numbers run 1 to 4 for the first polyline, 5 to 7 for the second and 8 to 10 for the
  // chain, so the skipped surface uses up none.
  const std::string data = data_of(written([&](std::FILE* f) { result = StepWriteEntities(f, list_); }));
  // The surface is left out (the result says so) and the file still ends.
  EXPECT_EQ(result, 0);
  EXPECT_NE(data.find("#4 = POLYLINE('',(#1, #2, #3));\r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("#6 = CARTESIAN_POINT('',(2., 1., 0.5));\r\n#7 = POLYLINE('',(#5, #6));\r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("#9 = CARTESIAN_POINT('',(7., 8., 10.));\r\n#10 = POLYLINE('',(#8, #9));\r\n"), std::string::npos) << data;
}

TEST_F(StepWriterTest, TheHeaderStartsTheNumbersAgain) {
  const double p[6] = {0, 0, 0, 1, 1, 1};
  const std::string file = written([&](std::FILE* f) {
    StepWriteHeader(f, "a.stp");
    StepPutPolyline(2, p, f);
    StepWriteHeader(f, "b.stp");
    // A polyline of no points returns 0 and takes no number: the next point is still #1.
    EXPECT_EQ(StepPutPolyline(0, p, f), 0);
    StepPutPolyline(2, p, f);
  });
  const size_t second = file.find("FILE_NAME('b.stp','");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(data_of(file.substr(second)),
            "#1 = CARTESIAN_POINT('',(0., 0., 0.));\r\n#2 = CARTESIAN_POINT('',(1., 1., 1.));\r\n#3 = POLYLINE('',(#1, #2));\r\n");
}

}  // namespace
}  // namespace zor::model::test
