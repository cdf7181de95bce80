#include "toolpath_to_apt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "toolpath/toolpath_files.h"
#include "uvpost/technology_settings.h"

namespace agen {
namespace {

constexpr int kLine = 512;

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

bool read_line(std::FILE* f, char* line) {
  if (!std::fgets(line, kLine, f)) return false;
  size_t n = std::strlen(line);
  while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  return true;
}

std::string point_text(double x, double y, double z) {
  return apt_number(x) + ", " + apt_number(y) + ", " + apt_number(z);
}

// Feed of a class from the operation's feedrates.
double class_feed(const std::array<double, 50>& p, int feed_class) {
  switch (feed_class) {
    case 3: return p[2];
    case 4: return p[3];
    case 5: return p[1];
    case 6: return p[40];
    case 7: return p[39];
    default: return p[4];
  }
}

// A feed is rapid (-1) or above 0 and within the feed limit; anything else
// (0, a negative value, not finite) would leave the move at the feed before
// it or write a feed no machine has.
bool feed_statement(ToolpathContext* ctx, double feed, std::string* out, std::string* why) {
  if (feed == ctx->last_feed) return true;
  if (feed != -1.0 && !(feed > 0 && feed <= uvpost::kTechnologyFeedLimit)) {
    *why = "needs the feed " + apt_number(feed) + ", which no move can take";
    return false;
  }
  ctx->last_feed = feed;
  if (feed > 0) *out += "FEDRAT/ " + apt_number(feed) + "\n";
  return true;
}

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= uvpost::kTechnologyLengthLimit; }

// The APT form: statements copied, its own FINI left out.
bool copy_apt_form(std::FILE* f, std::string* out) {
  char line[kLine];
  while (read_line(f, line)) {
    if (std::strncmp(line, "FINI", 4) == 0) break;
    if (*line) *out += std::string(line) + "\n";
  }
  return true;
}

struct Arc {
  bool pending = false;
  double r = 0, cx = 0, cy = 0;
};

void cycle_statement(int code, const std::array<double, 50>& p, std::string* out) {
  if (code == 700) {
    *out += "CYCLE/ OFF\n";
    return;
  }
  const int cycle = static_cast<int>(p[26]);
  std::string s = "CYCLE/ " + std::to_string(cycle <= 1 ? 81 : cycle);
  if (p[27] > -1000000.0)
    for (int k = 27; k <= 34; ++k) s += ", " + apt_number(p[k]);
  *out += s + "\n";
}

// Records of the text form after the tool line.
bool copy_records(std::FILE* f, ToolpathContext* ctx, std::string* out, std::string* why) {
  std::array<double, 50> feeds = ctx->op->params;
  char line[kLine];
  Arc arc;
  while (read_line(f, line)) {
    if (!*line) continue;
    const int code = static_cast<int>(std::strtol(line, nullptr, 10));
    if (code <= 1) {
      double x = 0, y = 0, z = 0;
      int feed_class = 0;
      if (!read_line(f, line) || std::sscanf(line, " %lg %lg %lg %d", &x, &y, &z, &feed_class) < 3) {
        *why = "ends inside a record";
        return false;
      }
      if (code == 1 && !read_line(f, line)) {
        *why = "ends inside a record";
        return false;
      }
      if (z >= 999.0) z = ctx->safe_height;
      else if (z >= 499.0 && (std::fabs(z - 500.0) < 1e-6 || std::fabs(z - 600.0) < 1e-6)) z = ctx->begin_height;
      if (!usable(x) || !usable(y) || !usable(z) || (arc.pending && !(usable(arc.cx) && usable(arc.cy) && usable(arc.r)))) {
        *why = "holds a point that is not finite or out of range";
        return false;
      }
      if (arc.pending) {
        arc.pending = false;
        if (!feed_statement(ctx, class_feed(feeds, feed_class), out, why)) return false;
        *out += std::string("ARCSLP/XY,") + (arc.r < 0 ? "CLW" : "CCLW") + ", " + point_text(x, y, z) + ", " +
                apt_number(arc.cx) + ", " + apt_number(arc.cy) + ", " + apt_number(std::fabs(arc.r)) + "\n";
        continue;
      }
      if (feed_class == 2) {
        *out += "RAPID\n";
      } else if (!feed_statement(ctx, class_feed(feeds, feed_class), out, why)) {
        return false;
      }
      *out += "GOTO/ " + point_text(x, y, z) + "\n";
      continue;
    }
    if (code == 900) break;
    if (code >= 700 && code <= 709) {
      cycle_statement(code, ctx->op->params, out);
      continue;
    }
    if (code < 1000) continue;
    if (!read_line(f, line)) {
      *why = "ends inside a record";
      return false;
    }
    if (code == 1008) {
      double v[7] = {};
      if (std::sscanf(line, "%*d %lg %lg %lg %lg %lg %lg %lg", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7)
        for (int k = 0; k < 5; ++k) feeds[k] = v[k];
    } else if (code == 1020) {
      int flag = 0;
      if (std::sscanf(line, "%*d %lg %lg %lg %d", &arc.r, &arc.cx, &arc.cy, &flag) >= 3) arc.pending = true;
    }
  }
  return true;
}

}  // namespace

std::string apt_number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

bool AppendToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why) {
  File file{zor::toolpath::open_file(path.c_str(), "rb")};
  if (!file.f) {
    *why = "cannot be opened";
    return false;
  }
  const int first = std::fgetc(file.f);
  std::rewind(file.f);
  if (first == EOF) {
    *why = "is empty";
    return false;
  }
  if (first == 'R') return copy_apt_form(file.f, out);
  if (first != 'C' && !(first >= '0' && first <= '9') && first != ' ' && first != '-') {
    *why = "is a binary toolpath";
    return false;
  }
  char line[kLine];
  if (first == 'C' && !read_line(file.f, line)) {
    *why = "is empty";
    return false;
  }
  double d = 0, r = 0, l = 0;
  int k = 0;
  if (!read_line(file.f, line) || std::sscanf(line, " %lg %lg %lg %d", &d, &r, &l, &k) < 4) {
    *why = "has no tool line";
    return false;
  }
  *out += "CUTTER/ " + apt_number(d) + ", " + apt_number(r) + "\n";
  if (!copy_records(file.f, ctx, out, why)) return false;
  return true;
}

}  // namespace agen
