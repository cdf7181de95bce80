#include "lib2d/exchange/dxf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zor2d {
namespace {

constexpr double kAxisEps = 1.1920929e-7;  // 2^-23
constexpr double kDegrees = 0.017453292519943295;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

DxfExtrusion dxf_extrusion(double nx, double ny, double nz) {
  DxfExtrusion e;
  if (!(std::fabs(nx) >= kAxisEps || std::fabs(ny) >= kAxisEps || std::fabs(nz) >= kAxisEps)) return e;
  e.present = true;
  e.N[0] = nx, e.N[1] = ny, e.N[2] = nz;
  double* X = e.X;
  if (std::fabs(nx) >= 1.0 / 64 || std::fabs(ny) >= 1.0 / 64) {
    X[0] = -ny, X[1] = nx, X[2] = 0;
  } else {
    X[0] = nz, X[1] = 0, X[2] = -nx;
  }
  const double len = std::sqrt(X[0] * X[0] + X[1] * X[1] + X[2] * X[2]);
  if (len > kAxisEps)
    for (double& v : e.X) v /= len;
  e.Y[0] = ny * X[2] - nz * X[1];
  e.Y[1] = nz * X[0] - nx * X[2];
  e.Y[2] = nx * X[1] - ny * X[0];
  return e;
}

void dxf_ocs_to_wcs(const DxfExtrusion& e, double& x, double& y, double& z) {
  if (!e.present) return;
  const double px = x, py = y, pz = z;
  x = px * e.X[0] + py * e.Y[0] + pz * e.N[0];
  y = px * e.X[1] + py * e.Y[1] + pz * e.N[1];
  z = px * e.X[2] + py * e.Y[2] + pz * e.N[2];
}

int dxf_color_to_index(int n) {
  static const int kFirst[17] = {-1, 3, 8, 1, 2, 7, 11, 6, 6, 10, 8, 8, 9, 7, 11, 12, 6};
  if (n == 256) return -2;
  if (n < 0 || n > 256) return 0;
  if (n <= 16) return kFirst[n];
  if (n >= 250) return 6;
  // From 17 on the numbers run in decades: the low half of each decade
  // (x0 .. x5) and the high half (x6 .. x9) map by the decade's group.
  if (n < 20) return 3;
  const int decade = n / 10;
  const bool high = n % 10 >= 6;
  if (decade <= 3) return high ? 3 : 10;
  if (decade <= 6) return high ? 5 : 8;
  if (decade <= 10) return high ? 1 : 8;
  if (decade <= 14) return high ? 2 : 9;
  if (decade <= 18) return high ? 0 : 7;
  if (decade <= 22) return high ? 4 : 11;
  return high ? 3 : 10;  // 230 .. 249
}

DxfReader::DxfReader(std::string text, const DxfLimits& limits) : text_(std::move(text)), limits_(limits) {}

void DxfReader::fail(int error, const std::string& what) const {
  throw DxfError(error, "строка " + std::to_string(line()) + ": " + what);
}

bool DxfReader::read_line(std::string* into) {
  if (pos_ >= text_.size()) return false;
  const size_t end = text_.find('\n', pos_);
  const size_t stop = end == std::string::npos ? text_.size() : end;
  size_t cut = stop;
  if (cut > pos_ && text_[cut - 1] == '\r') --cut;
  into->assign(text_, pos_, cut - pos_);
  pos_ = end == std::string::npos ? text_.size() : end + 1;
  return true;
}

bool DxfReader::next() {
  if (!read_line(&code_line_)) return false;
  if (++groups_ > limits_.max_groups) fail(kDxfTooLarge, "больше " + std::to_string(limits_.max_groups) + " групп");
  const std::string_view t = trim(code_line_);
  int c = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), c);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || c < -32768 || c > 32767)
    fail(kDxfBadGroup, "ожидался код группы");
  if (!read_line(&value_)) fail(kDxfBadGroup, "у группы нет строки значения");
  code_ = c;
  return true;
}

std::string_view DxfReader::word() const { return trim(value_); }

bool DxfReader::is(int code, std::string_view text) const { return code_ == code && word() == text; }

double DxfReader::number() const {
  const std::string v(word());
  char* end = nullptr;
  const double d = v.empty() ? 0 : std::strtod(v.c_str(), &end);
  if (v.empty() || !end || *end || !std::isfinite(d)) fail(kDxfBadGroup, "ожидалось число");
  return d;
}

int DxfReader::integer() const {
  const double d = number();
  if (d < -2147483647.0 || d > 2147483647.0) fail(kDxfBadGroup, "ожидалось целое число");
  return static_cast<int>(d);
}

int DxfReader::line() const {
  // Counted when asked (errors only): replays move back and forth.
  const size_t upto = std::min(pos_, text_.size());
  return static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
}

void DxfReader::place(double& x, double& y, double& z) const {
  dxf_ocs_to_wcs(extrusion, x, y, z);
  for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
    x -= f->base[0], y -= f->base[1], z -= f->base[2];
    const double u = f->column * f->column_spacing + f->scale[0] * x;
    const double v = f->row * f->row_spacing + f->scale[1] * y;
    const double a = f->rotation * kDegrees;
    x = u * std::cos(a) - v * std::sin(a) + f->at[0];
    y = u * std::sin(a) + v * std::cos(a) + f->at[1];
    z = f->scale[2] * z + f->at[2];
    dxf_ocs_to_wcs(f->extrusion, x, y, z);
  }
}

std::string DxfReader::read_layer_entry() {
  std::string name;
  while (next()) {
    if (code_ == 0) return name;
    if (code_ == 2) name = std::string(word());
  }
  return name;
}

void DxfReader::read_block_header() {
  Block b;
  std::string name;
  bool named = false;
  while (next()) {
    if (code_ == 0) break;
    switch (code_) {
      case 2:
        name = value_;
        b.start = pos_;
        named = true;
        break;
      case 10: b.base[0] = number(); break;
      case 20: b.base[1] = number(); break;
      case 30: b.base[2] = number(); break;
      default: break;
    }
  }
  if (named) blocks_[name] = b;
}

void DxfReader::begin_insert() {
  DxfInsertFrame f;
  const Block* block = nullptr;
  double n[3] = {0, 0, 0};
  size_t back = pos_;
  while (next()) {
    if (code_ == 0) break;
    switch (code_) {
      case 2: {
        auto it = blocks_.find(value_);
        block = it == blocks_.end() ? nullptr : &it->second;
        break;
      }
      case 10: case 20: case 30: f.at[code_ / 10 - 1] = number(); break;
      case 41: case 42: case 43: f.scale[code_ - 41] = number(); break;
      case 44: f.column_spacing = number(); break;
      case 45: f.row_spacing = number(); break;
      case 50: f.rotation = number(); break;
      case 70: f.columns = integer(); break;
      case 71: f.rows = integer(); break;
      case 210: case 220: case 230: n[code_ / 10 - 21] = number(); break;
      default: break;
    }
    back = pos_;
  }
  // The position of the code-0 group that ends the INSERT: its lines were
  // read last, so the return goes to the start of its code line.
  f.return_position = back;
  if (!block) return;  // an unknown block: the INSERT places nothing
  if (f.columns < 1) f.columns = 1;
  if (f.rows < 1) f.rows = 1;
  if (static_cast<int64_t>(f.columns) * f.rows > limits_.max_copies)
    fail(kDxfTooLarge, "INSERT на " + std::to_string(f.columns) + " x " + std::to_string(f.rows) + " копий");
  if (static_cast<int>(frames_.size()) >= limits_.max_depth)
    fail(kDxfBlockFault, "блоки вложены глубже " + std::to_string(limits_.max_depth) + " уровней");
  std::memcpy(f.base, block->base, sizeof f.base);
  f.extrusion = dxf_extrusion(n[0], n[1], n[2]);
  f.block_start = block->start;
  frames_.push_back(f);
  value_.clear();
  code_ = -1;
  pos_ = f.block_start;
}

void DxfReader::end_block() {
  if (frames_.empty()) fail(kDxfBlockFault, "ENDBLK вне блока");
  DxfInsertFrame& f = frames_.back();
  if (++f.column >= f.columns) {
    f.column = 0;
    ++f.row;
  }
  if (f.row < f.rows) {
    pos_ = f.block_start;
  } else {
    pos_ = f.return_position;
    frames_.pop_back();
  }
  value_.clear();
  code_ = -1;
}

int DxfReader::layer_level(const std::string& name) {
  auto it = layers_.find(name);
  if (it != layers_.end()) return it->second;
  name_layer(name, highest_level_ + 1);
  return highest_level_;
}

void DxfReader::name_layer(const std::string& name, int level) {
  layers_[name] = level;
  if (level > highest_level_) highest_level_ = level;
}

}  // namespace zor2d
