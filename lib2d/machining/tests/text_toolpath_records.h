#pragma once
// A text toolpath written by one call and read back as records: each code
// line, and for a point (0) or an arc point (-1) the line after it with x,
// y, z and the feed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lib2d/machining/text_toolpath.h"
#include "test_files.h"

namespace zor2d::testing {

struct ToolpathRecord {
  int code;
  double x = 0, y = 0, z = 0;
  int feed = 0;
};

// Opens `file` as the text toolpath, runs `write`, closes it and reads the
// records back.
template <class Write>
std::vector<ToolpathRecord> WrittenToolpathRecords(const std::string& file, Write&& write) {
  int error = 0;
  CreateTextToolpath(file.c_str(), &error);
  EXPECT_EQ(error, 0);
  write();
  CloseTextToolpath();
  std::istringstream in(ReadAll(file));
  std::vector<ToolpathRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    ToolpathRecord rec{std::atoi(line.c_str())};
    if (rec.code == 0 || rec.code == -1) {
      std::getline(in, line);
      std::istringstream(line) >> rec.x >> rec.y >> rec.z >> rec.feed;
    }
    out.push_back(rec);
  }
  return out;
}

}  // namespace zor2d::testing
