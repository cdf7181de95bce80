// The number writers of the toolpath files against the printf formats
// they stand for, over values of every magnitude, the halves where the
// last digit turns, and what printf alone writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "number_text.h"
#include "platform/crt_random.h"

namespace zor2d::detail {
namespace {

// Holds each writer to the exact text snprintf gives for the same value. Both sides become
// strings, so a wrong length, pad, sign or exponent fails just as a wrong digit does, and NaN can
// be compared like any other value. The doubles come from a fixed list, a decimal sweep and two
// random runs; the random runs seed the generator first, so a failure repeats. The integer test
// fills its own buffers and checks the plain and the padded writer side by side.
std::string exp15(double v) {
  char text[40];
  return std::string(text, PutExp15(text, v));
}

std::string printf_text(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Five draws of 15 bits make 75, so the first draw is shifted mostly out at the top: only its low
// 4 bits stay, and 4 + 4 * 15 fills the 64 exactly.
uint64_t random_bits() {
  uint64_t bits = 0;
  for (int i = 0; i < 5; ++i) bits = bits << 15 | static_cast<uint64_t>(plat::crt_rand() & 0x7fff);
  return bits;
}

TEST(NumberText, ExpMatchesPrintfOnChosenValues) {
  // 12345678.5 and 12345677.5 are exact ties at the eighth digit; rounding half to even gives
  // 1.2345678e+07 for both. 99999999.5 carries through every digit into the exponent,
  // 1.0000000e+08. DBL_MIN / 4 is subnormal.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           1e-7,
                           123.456,
                           -123.456,
                           99999999.5,
                           9.99999995,
                           9.999999949999,
                           1.00000005,
                           1.000000050000001,
                           0.125,
                           1.25e-5,
                           12345678.5,
                           12345677.5,
                           2.5e7,
                           1e22,
                           1e23,
                           1e100,
                           1e-100,
                           DBL_MIN,
                           DBL_MIN / 4,
                           DBL_MAX,
                           -DBL_MAX,
                           1.1920928955078125e-07,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) EXPECT_EQ(exp15(v), printf_text("%15.7e", v)) << "value " << v;
}

// Coordinates as the commands make them: hundredths, thousandths and
// ties of the eighth digit, positive and negative, small and large.
TEST(NumberText, ExpMatchesPrintfOnDecimalSteps) {
  for (int i = -200000; i <= 200000; ++i) {
    const double values[] = {i * 0.01, i * 0.001, i / 3.0, i * 0.5e-7, i * 1.5e3, i * 0.123456785};
    for (double v : values) ASSERT_EQ(exp15(v), printf_text("%15.7e", v)) << "value " << v;
  }
}

TEST(NumberText, ExpMatchesPrintfOnRandomBitPatterns) {
  plat::crt_srand(7);
  int checked = 0;
  for (int i = 0; i < 400000; ++i) {
    double v = 0;
    const uint64_t bits = random_bits();
    std::memcpy(&v, &bits, sizeof v);
    // The message prints the bits because a NaN's printed value would not tell which pattern
    // failed.
    ASSERT_EQ(exp15(v), printf_text("%15.7e", v)) << "bits " << bits;
    ++checked;
  }
  EXPECT_EQ(checked, 400000);
}

TEST(NumberText, ExpMatchesPrintfAcrossTheWorkingRange) {
  plat::crt_srand(11);
  for (int i = 0; i < 400000; ++i) {
    // The quotient lies in [0, 1) and the exponent in -20..19, so magnitudes stay below 1e19.
    const double mantissa = static_cast<double>(random_bits() % 1000000007) / 1000000007.0;
    const int exponent = static_cast<int>(plat::crt_rand() % 40) - 20;
    const double v = (i % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
    ASSERT_EQ(exp15(v), printf_text("%15.7e", v)) << "value " << v;
  }
}

TEST(NumberText, IntegersMatchPrintf) {
  const int values[] = {0, 1, -1, 7, -7, 42, -42, 999, -99, 1000, 1020, -2147483647 - 1, 2147483647};
  for (int v : values) {
    char text[16], want[16];
    std::snprintf(want, sizeof want, "%d", v);
    EXPECT_EQ(std::string(text, PutInt(text, v)), want);
    // The width is a minimum: 7 is padded to two spaces and the digit, -99 fits exactly, and 1000
    // runs over uncut.
    std::snprintf(want, sizeof want, "%3d", v);
    EXPECT_EQ(std::string(text, PutInt3(text, v)), want);
  }
}

}  // namespace
}  // namespace zor2d::detail
