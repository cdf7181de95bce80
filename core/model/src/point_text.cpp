// Point text: the writer of point groups and the reader of point lines.
#include "model/point_text.h"

#include <cstring>
#include <string>

#include "model/entity_polylines.h"
#include "model/surface_lines.h"

namespace zor::model {
namespace {

// Writes point groups as a count line followed by one line per point, and reads such text back
// into groups. The reader does not use the count: a line with a single number merely separates
// groups. Coordinates are written with %g, so they keep six significant digits.
bool put_group(std::FILE* out, const Point3d* p, int n) {
  std::fprintf(out, " %d\r\n", n);
  for (int i = 0; i < n; ++i) std::fprintf(out, " %g %g %g\r\n", p[i].x, p[i].y, p[i].z);
  return true;
}

// One line of the file without its end; false at the end of the file.
bool next_line(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A last line lacking its newline still counts, and a blank line returns true.
  return c != EOF || !line.empty();
}

}  // namespace

// Characters that cannot belong to a number become spaces, so "1,2" gives 2 with z = 0. With no
// leading number it returns 0 and leaves xyz untouched.
int read_point_line(const char* line, double xyz[3]) {
  std::string clean(line ? line : "");
  for (char& c : clean)
    if (!std::strchr("1234567890.-+eE", c) || c == '\0') c = ' ';
  double v[3] = {0, 0, 0};
  const int n = std::sscanf(clean.c_str(), " %lg %lg %lg", &v[0], &v[1], &v[2]);
  if (n < 1) return 0;
  for (int i = 0; i < 3; ++i) xyz[i] = i < n ? v[i] : 0;
  return n;
}

std::vector<std::vector<Point3d>> read_point_groups(std::FILE* in) {
  std::vector<std::vector<Point3d>> groups(1);
  std::string line;
  while (next_line(in, line)) {
    double p[3];
    // Separators in a row open no empty groups, since a new one starts only after a filled one.
    if (read_point_line(line.c_str(), p) >= 2)
      groups.back().push_back({p[0], p[1], p[2]});
    else if (!groups.back().empty())
      groups.emplace_back();
  }
  if (groups.back().empty()) groups.pop_back();
  return groups;
}

}  // namespace zor::model

using namespace zor::model;

extern "C" {

int TextPutSurfaceLines(std::FILE* out, const SurfaceData* s) {
  return for_each_display_line(s, [&](const Point3d* p, int n) { return put_group(out, p, n); }) ? 1 : 0;
}

// Stops at the first entity whose walk returns 0; groups already written stay in the file.
int TextWriteEntities(std::FILE* out, EntListNode* selection) {
  for (EntListNode* n = selection; n; n = n->next)
    if (for_each_point_group(n->entity, [&](PointGroup, const Point3d* p, int c) { return put_group(out, p, c); }) == 0)
      return 0;
  return 1;
}

}  // extern "C"
