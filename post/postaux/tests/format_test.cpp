// Number formats and field texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "fields.h"
#include "number_format.h"

using namespace postaux;

namespace {

struct FormatCase {
  double value;
  bool integer;  // an integer field class (tool, label, sequence, group)
  const char* format;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase; failures then show the value and format.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " with " << c.format; }

// Within this namespace the fixture's name hides postaux::NumberFormat.
class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, Text) {
  const FormatCase& c = GetParam();
  // The flag decides which digits reach the format: 12.5 gives 1250000 with the point after two
  // digits as a real, but just 12 as an integer.
  const Digits d = c.integer ? integer_digits(c.value) : real_digits(c.value);
  EXPECT_EQ(format_number(d, c.format), c.text) << c.value << " with \"" << c.format << "\"";
}

// The rows fix the rules by contrast. For 12.5, "4.3" drops trailing zeros while "04.30" fills
// both sides to 0012.500. For 100, "4.3" keeps the bare point and "4!3" drops it. Surplus decimals
// are cut, not rounded: 1.2345678 becomes 1.234568 at seven digits, then 1.234.
INSTANTIATE_TEST_SUITE_P(
    Formats, NumberFormat,
    ::testing::Values(FormatCase{12.5, false, "4.3", "12.5"}, FormatCase{12.5, false, "04.30", "0012.500"},
                      FormatCase{100.0, false, "4.3", "100."}, FormatCase{100.0, false, "4!3", "100"},
                      FormatCase{100.0, false, "4!", "100."}, FormatCase{-0.5, false, "4.3", "-0.5"},
                      FormatCase{0.5, false, "+.3", "+0.5"}, FormatCase{1.2345678, false, "3.3", "1.234"},
                      FormatCase{12.5, false, "", "1250000"}, FormatCase{5, true, "02", "05"},
                      FormatCase{1, true, "02", "01"}, FormatCase{-5, true, "2", "-5"},
                      FormatCase{5, true, "2!3", "5."}, FormatCase{5, true, "2.30", "5.000"},
                      FormatCase{0.05, false, ".3", "0.05"}, FormatCase{2.0, false, "+3.3", "+2."},
                      FormatCase{12.0, false, "3.30", "12.000"}, FormatCase{0.0, false, "4.3", "0."},
                      FormatCase{123456789.0, false, "9.3", "1234568."}, FormatCase{1.5, false, "1.0", "1."}));

TEST(FieldText, NumericFieldsWriteCodeSeparatorAndNumber) {
  EXPECT_EQ(GTCoordinate(21, "X", "$4.3", "axisX", 12.5).text(), " X12.5");
  EXPECT_EQ(GTCoordinate(21, "X", "4.3", "axisX", 12.5).text(), "X12.5");
  EXPECT_EQ(GTSequence(32, "N", "04", "seq", 10).text(), "N0010");
  // A sequence number of -1 writes nothing, not even its code, whereas the tool below writes its
  // negative value.
  EXPECT_EQ(GTSequence(32, "N", "04", "seq", -1).text(), "");
  EXPECT_EQ(GTTool(16, "T", "2", "tool", -5).text(), "T-5");
  EXPECT_EQ(GTGroupField(255, "G", "02", "", 1, 0).text(), "G01");
  EXPECT_EQ(GTSimpleTextField(24, "hello", "($$)", "comment").text(), "(hello)");
  EXPECT_EQ(GTSimpleTextField(24, "", "($$)", "comment").text(), "");
  EXPECT_EQ(GTSimpleTextField(24, "ab", "<$$>!", "comment").text(), "<ab>!");
  // Without the marker the template's own text is left out and the field's text stands alone.
  EXPECT_EQ(GTSimpleTextField(24, "ab", "no marker", "comment").text(), "ab");
  // the numeric template rule applies to the address code too
  EXPECT_EQ(numeric_field_text("", "$", real_digits(12.5)), " 1250000");
  EXPECT_EQ(numeric_field_text("", "$4.3", real_digits(12.5)), " 12.5");
}

// Random formats over random values of every magnitude give the texts
// recorded here (their fingerprint): the format rules taken as a whole.
TEST(FieldText, RandomFormatsGiveTheRecordedTexts) {
  // The fixed seed and the sequence of draws determine the inputs, so adding, removing or moving a
  // draw changes the recorded results.
  std::mt19937 rng(611);
  const char alphabet[] = "+0123456789.!$()$";
  const double magnitudes[] = {0, 1e-9, 1e-4, 0.01, 0.5, 1, 7, 99.5, 1e3, 12345.678, 1e7, 1e12, 1e19, 1e300};
  uint64_t h = 1469598103934665603ull;
  size_t length = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string format;
    // Formats have zero to six characters before the optional "$$"; the minus one keeps the
    // string's terminator out of the choice.
    for (uint32_t n = rng() % 7; n > 0; --n) format += alphabet[rng() % (sizeof alphabet - 1)];
    if (rng() % 8 == 0) format.insert(rng() % (format.size() + 1), "$$");
    const double base = magnitudes[rng() % (sizeof magnitudes / sizeof magnitudes[0])];
    const double value = (rng() % 2 ? -1.0 : 1.0) * base * (1.0 + static_cast<double>(rng() % 1000) / 1000.0);
    const std::string code = rng() % 4 ? "X" : "";
    // The separators keep the three texts apart, so a character moving from one to the next still
    // changes the fingerprint.
    const std::string text = numeric_field_text(code, format, real_digits(value)) + "|" +
                             numeric_field_text(code, format, integer_digits(value)) + "|" +
                             template_text("ab", format) + "\n";
    length += text.size();
    // Each step depends on the previous one, so the order of the bytes counts too; the unsigned
    // product wraps by definition.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  }
  // A wrong length means characters were gained or lost; a wrong fingerprint alone means the same
  // amount of text with other content.
  EXPECT_EQ(length, 2117520u);
  EXPECT_EQ(h, 0x574de1dae36f78f6ull);
}

// The digits of reals are those of printf's "%.6e", for values in every
// range: single-precision values as fields hold them, decimals, halves of
// seven-digit numbers (ties), random bit patterns, extremes.
TEST(FieldText, RealDigitsAreThoseOfPrintf) {
  std::mt19937_64 rng(20240611);
  std::vector<double> values = {0.5, 1.5, 2.5, 1234567.5, 1234568.5, 9999999.5, 0.00012345675, 1e-300, 5e-324,
                                1.7976931348623157e308, 123456789012345678.0, 1e22, 1e23, 3.0e38, 0.1, 100.0};
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs are left out because printf writes them as words, without digits to
    // compare.
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(static_cast<double>(static_cast<float>(static_cast<double>(rng() % 2000000) / 997.0)));
    values.push_back(static_cast<double>(rng() % 100000000) / 1000.0);
    // With a seven-digit integer part the added half lies exactly between two seven-digit results,
    // which tests the rounding of ties.
    values.push_back(static_cast<double>(rng() % 10000000) + 0.5);
  }
  for (const double v : values) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", v);
    const Digits d = real_digits(v);
    // Skips the sign and the point: for -12.5 the buffer holds "-1.250000e+01", so the digit at
    // index 1 and the six from index 3 give 1250000.
    const std::string expected = std::string(1, buf[v < 0]) + std::string(buf + (v < 0) + 2, 6);
    ASSERT_EQ(std::string(d.text()), expected) << buf;
    // The point stands one place beyond the exponent: 12.5 has exponent 1 and point 2, 0.05 has
    // exponent -2 and point -1.
    ASSERT_EQ(d.point, v == 0 ? 1 : std::atoi(std::strchr(buf, 'e') + 1) + 1) << buf;
    ASSERT_EQ(d.negative, v < 0) << buf;
  }
}

TEST(FieldClasses, SetOperations) {
  GTCoordinate x(21, "X", "4.3", "axisX", 1.0);
  // The string overload replaces the address code and leaves the value alone.
  x.set(std::string("XX"));
  EXPECT_EQ(x.text(), "XX1.");
  GTGroupField g(255, "G", "", "", -1.0, -1);
  g.set(3, static_cast<short>(0));
  EXPECT_EQ(g.value(), 3.0);
  EXPECT_EQ(g.code(), 3);
  EXPECT_EQ(g.group(), 0);
  testing::internal::CaptureStdout();
  // A group field takes its code together with a group, so the plain double overload only prints
  // the message and the code stays 3.
  g.set(7.5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PURE VIRTUAL FUNCTION.\n ERR - GField.set(double)\n");
  EXPECT_EQ(g.code(), 3);
  // destroying the first field of a chain destroys the chain
  auto first = std::make_unique<GTCoordinate>(21, "X", "", "axisX", 1.0);
  first->next = std::make_unique<GTCoordinate>(22, "Y", "", "axisY", 2.0);
  first->next->next = std::make_unique<GTCoordinate>(23, "Z", "", "axisZ", 3.0);
  // No expectation follows; the test passes when the chain is destroyed without a crash.
  first.reset();
}

}  // namespace
