// Compares a text toolpath with the expected one: the same lines, the
// numbers on them equal within 1e-6, every other word alike.
//
// compare_toolpaths ACTUAL EXPECTED
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both files are read whole into vectors of lines, which main walks in step up to the first pair
// that differs; same_line splits a pair at white space and compares word by word. The exit status
// is the result: 0 for alike, 1 for a difference or an unreadable file, 2 for a wrong argument
// count.
std::vector<std::string> lines_of(const char* path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

bool number(const std::string& word, double* v) {
  char* end = nullptr;
  *v = std::strtod(word.c_str(), &end);
  // strtod has to use up the whole word: "1e3" is a number, "1e3;" is compared as text.
  return end && *end == '\0' && !word.empty();
}

bool same_line(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string wa, wb;
  for (;;) {
    // Both streams are read before the test, so a line with words left over differs from one that
    // has run out.
    const bool ga = static_cast<bool>(sa >> wa), gb = static_cast<bool>(sb >> wb);
    if (ga != gb) return false;
    if (!ga) return true;
    double va = 0, vb = 0;
    if (number(wa, &va) && number(wb, &vb)) {
      if (std::fabs(va - vb) > 1e-6) return false;
    } else if (wa != wb) {
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compare_toolpaths ACTUAL EXPECTED\n");
    return 2;
  }
  bool okA = false, okB = false;
  const std::vector<std::string> a = lines_of(argv[1], &okA), b = lines_of(argv[2], &okB);
  if (!okA || !okB) {
    std::fprintf(stderr, "compare_toolpaths: cannot read %s\n", okA ? argv[2] : argv[1]);
    return 1;
  }
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string la = i < a.size() ? a[i] : "<end>", lb = i < b.size() ? b[i] : "<end>";
    if (i >= a.size() || i >= b.size() || !same_line(la, lb)) {
      std::fprintf(stderr, "%s line %zu: \"%s\", expected \"%s\"\n", argv[1], i + 1, la.c_str(), lb.c_str());
      return 1;
    }
  }
  return 0;
}
