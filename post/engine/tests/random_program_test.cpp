// A long random APT program through the sample script and through a script
// of many number formats gives the bytes recorded here: the reading of the
// statements, the interpreter and the block formatter, taken together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "post/post.h"

namespace {

// The APT text: motions in varied number spellings, arcs, feeds, spindle,
// coolant and tool statements, statements no procedure takes, blank lines,
// continued lines, lower case and CR LF line ends. Each draw from the
// generator is a statement of its own: the operands of a + b are evaluated in
// an order each compiler chooses, and the recorded bytes must not depend on it.
class RandomApt {
 public:
  explicit RandomApt(uint32_t seed) : rng_(seed) {}

  std::string program(int lines) {
    std::string s = "PARTNO/ RANDOM TEST, 7\n";
    for (int i = 0; i < lines; ++i) s += statement();
    return s + "FINI\n";
  }

 private:
  uint32_t pick(uint32_t n) { return rng_() % n; }
  std::string printf_text(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
  }
  std::string number() {
    const double v = (static_cast<double>(pick(2000001)) - 1000000.0) / 997.0;
    switch (pick(10)) {
      case 0: return std::to_string(static_cast<int>(v));
      case 1: return printf_text("%.6f", v / 1000);
      case 2: return printf_text("%g", v / 100000);
      case 3: return printf_text("%.1fE2", v / 100);
      case 4: return printf_text("%+.2f", v);
      case 5: return printf_text("%.0f.", v);
      case 6: return "." + std::to_string(pick(1000));
      case 7: return printf_text("%.3f", v * 1000);
      default: return printf_text("%.3f", v);
    }
  }
  std::string separator() {
    const char* s[] = {", ", ",", " , ", ",  "};
    return s[pick(4)];
  }
  std::string numbers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      const std::string value = number();
      if (i) s += separator();
      s += value;
    }
    return s;
  }
  // A feed or spindle speed the engine takes: above 0 and within its limit.
  std::string rate() {
    const double v = static_cast<double>(1 + pick(999999)) / 97.0;
    return pick(2) ? printf_text("%.3f", v) : std::to_string(static_cast<int>(v) + 1);
  }
  std::string end_of_line() { return pick(3) == 0 ? "\r\n" : "\n"; }
  std::string word(const char* w) {
    std::string s = w;
    if (pick(20) == 0)
      for (char& c : s) c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  std::string motion() {
    const std::string coordinates = numbers(3);
    const char* slash = pick(2) ? "/ " : "/";
    std::string s = word("GOTO") + slash + coordinates;
    if (pick(20) == 0) {
      const size_t cut = s.find(',');
      s = s.substr(0, cut + 1) + " $" + end_of_line() + "   " + s.substr(cut + 1);
    }
    return s;
  }
  std::string statement() {
    const uint32_t k = pick(100);
    std::string s;
    if (k < 60) s = motion();
    else if (k < 65) s = word("RAPID");
    else if (k < 70) {
      const std::string feed = rate();
      s = word("FEDRAT") + "/ " + feed;
    } else if (k < 74) {
      const char* sense = pick(3) == 0 ? "CCLW" : pick(2) ? "CLW" : "OFF";
      const std::string speed = rate();
      s = word("SPINDL") + "/ " + speed + ", " + sense;
    } else if (k < 78) {
      const char* state = pick(2) ? "ON" : "OFF";
      s = word("COOLNT") + "/ " + state;
    } else if (k < 86) {
      const std::string values = numbers(6);
      const char* sense = pick(2) ? "CLW," : "CCLW,";
      s = word("ARCSLP") + "/XY," + sense + values;
    } else if (k < 89) {
      const std::string number = std::to_string(pick(30));
      s = word(pick(2) ? "TOOLNO" : "LOADTL") + "/ " + number;
    }
    else if (k < 95) s = pick(2) ? "PPRINT/ say " + numbers(2) : "INTOL/ " + numbers(1) + ", mist";
    else if (k < 97) s = "  ";
    else s = word("CUTCOM") + "/ LEFT";
    return s + end_of_line();
  }

  std::mt19937 rng_;
};

// FNV-1a, 64 bits.
uint64_t fingerprint(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

int quiet(const char*, int, va_list) { return 1; }

std::string post_text(const std::string& apt, const char* script, const std::filesystem::path& dir) {
  const std::string in = (dir / "r.apt").string(), out = (dir / "r.nc").string();
  std::ofstream(in, std::ios::binary) << apt;
  SetOutMessProc(quiet);
  EXPECT_EQ(Post(in.c_str(), out.c_str(), script), kPostDone) << script;
  std::ifstream nc(out, std::ios::binary);
  std::stringstream ss;
  ss << nc.rdbuf();
  return ss.str();
}

TEST(RandomProgram, GivesTheRecordedBytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("post_random_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string apt = RandomApt(20240611).program(20000);
  const std::string sample = post_text(apt, SAMPLE_PSS, dir);
  const std::string formats = post_text(apt, FORMATS_PSS, dir);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(sample.size(), 620824u);
  EXPECT_EQ(fingerprint(sample), 6013092109264374801ull);
  EXPECT_EQ(formats.size(), 899334u);
  // The same bytes as the formats script gives in a process of its own: the
  // sample's run before it leaves nothing behind.
  EXPECT_EQ(fingerprint(formats), 0xd3bca9db9626aa5aull);
}

}  // namespace
