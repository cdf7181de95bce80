#include "dxf_groups.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace trans::dxf {
namespace {

constexpr double kTiny = 1.1920929e-7;  // 2^-23
constexpr double kDegree = 0.017453292519943295;

std::string strip(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

}  // namespace

bool read_groups(const std::string& text, std::vector<Group>& groups) {
  size_t at = 0;
  auto next_line = [&](std::string& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line = strip(text.substr(at, end - at));
    at = end + 1;
    return true;
  };
  std::string code, value;
  while (next_line(code)) {
    const size_t first = code.find_first_not_of(" \t");
    if (first == std::string::npos) {
      if (at >= text.size()) break;  // blank lines at the end
      return false;
    }
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(code.c_str() + first, &end, 10);
    if (end == code.c_str() + first || errno == ERANGE || n < -32768 || n > 32767) return false;
    if (std::strspn(end, " \t") != std::strlen(end)) return false;
    if (!next_line(value)) return false;
    groups.push_back({static_cast<int>(n), value});
  }
  return true;
}

bool is(const Group& g, const char* keyword) {
  const size_t first = g.value.find_first_not_of(' ');
  return first != std::string::npos && g.value.compare(first, std::strlen(keyword), keyword) == 0;
}

double real(const Group& g) {
  const double v = std::strtod(g.value.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

int integer(const Group& g) {
  const long v = std::strtol(g.value.c_str(), nullptr, 10);
  return v < -1000000000L ? -1000000000 : (v > 1000000000L ? 1000000000 : static_cast<int>(v));
}

Extrusion make_extrusion(double nx, double ny, double nz) {
  Extrusion e;
  if (std::fabs(nx) < kTiny && std::fabs(ny) < kTiny && std::fabs(nz) < kTiny) return e;
  e.present = true;
  e.n = {nx, ny, nz};
  P3 x = std::fabs(nx) >= 1.0 / 64 || std::fabs(ny) >= 1.0 / 64 ? P3{-ny, nx, 0} : P3{nz, 0, -nx};
  const double len = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
  if (len > kTiny) x = {x.x / len, x.y / len, x.z / len};
  e.x = x;
  e.y = {ny * x.z - nz * x.y, nz * x.x - nx * x.z, nx * x.y - ny * x.x};
  return e;
}

P3 ocs_to_wcs(const Extrusion& e, const P3& p) {
  if (!e.present) return p;
  return {p.x * e.x.x + p.y * e.y.x + p.z * e.n.x, p.x * e.x.y + p.y * e.y.y + p.z * e.n.y,
          p.x * e.x.z + p.y * e.y.z + p.z * e.n.z};
}

P3 place(const P3& p, const Extrusion& e, const std::vector<Frame>& frames) {
  P3 q = ocs_to_wcs(e, p);
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
    const double x = q.x - f->base.x, y = q.y - f->base.y, z = q.z - f->base.z;
    const double u = f->column * f->column_spacing + f->scale[0] * x;
    const double v = f->row * f->row_spacing + f->scale[1] * y;
    const double t = f->rotation * kDegree;
    q = {u * std::cos(t) - v * std::sin(t) + f->at.x, u * std::sin(t) + v * std::cos(t) + f->at.y,
         f->scale[2] * z + f->at.z};
    q = ocs_to_wcs(f->extrusion, q);
  }
  return q;
}

std::map<std::string, Block> index_blocks(const std::vector<Group>& groups) {
  std::map<std::string, Block> blocks;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 0 || !is(groups[i], "BLOCK")) continue;
    std::string name;
    Block b;
    size_t k = i + 1;
    for (; k < groups.size() && groups[k].code != 0; ++k) {
      const Group& g = groups[k];
      if (g.code == 2) name = g.value;
      if (g.code == 10) b.base.x = real(g);
      if (g.code == 20) b.base.y = real(g);
      if (g.code == 30) b.base.z = real(g);
    }
    b.start = k;
    if (!name.empty()) blocks[name] = b;
    i = k - 1;
  }
  return blocks;
}

}  // namespace trans::dxf
