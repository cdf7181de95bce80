// The line reader and number scanner of the toolpath readers: line ends of
// either kind wherever the buffer ends, and numbers only strtod reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text_scan.h"

namespace zor2d::detail {
namespace {

std::vector<std::string> lines_of(const std::string& content, size_t size) {
  std::FILE* f = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  std::vector<std::string> lines;
  std::vector<char> buffer(size);
  while (ReadTextLine(f, buffer.data(), size)) lines.emplace_back(buffer.data());
  std::fclose(f);
  return lines;
}

TEST(TextScan, LineEndsOfEitherKind) {
  struct Case {
    std::string content;
    size_t size;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ab\r\ncd\nef", 16, {"ab\n", "cd\n", "ef"}},
      {"a\r\n", 3, {"a\n"}},              // the LF after a CR that filled the buffer
      {"ab\r\n", 3, {"ab", "\n"}},        // the line split before its CR LF
      {"a\rb\r\n", 16, {"a\rb\n"}},       // a CR inside a line stays
      {"ab\r\r\n", 16, {"ab\r\n"}},
      {"ab\r", 3, {"ab", "\r"}},          // a CR at the end of the file stays
      {"x\r", 3, {"x\r"}},
      {"", 16, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.content, c.size), c.lines) << c.content;
}

TEST(TextScan, NumbersAsStrtodReadsThem) {
  double a = 0, b = 0, c = 0;
  int d = 0;
  EXPECT_EQ(ScanValues(" 1.5e+01  -2.25 +3 7", "g g g d", &a, &b, &c, &d), 4);
  EXPECT_EQ(a, 15.0);
  EXPECT_EQ(b, -2.25);
  EXPECT_EQ(c, 3.0);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(ScanValues("0x10 .5 5.", "g g g", &a, &b, &c), 3);
  EXPECT_EQ(a, 16.0);
  EXPECT_EQ(b, 0.5);
  EXPECT_EQ(c, 5.0);
  EXPECT_EQ(ScanValues("1e 2", "g", &a), 1);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(ScanValues("1e400", "g", &a), 0);  // out of range: not finite
  EXPECT_EQ(ScanValues("nan 1", "g g", &a, &b), 0);
  EXPECT_EQ(ScanValues("- 1", "g", &a), 0);
  EXPECT_EQ(ScanValues("1e-400", "g", &a), 1);  // underflow reads as strtod reads it
  EXPECT_EQ(a, 0.0);
}

}  // namespace
}  // namespace zor2d::detail
