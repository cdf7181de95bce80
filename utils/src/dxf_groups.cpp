/*
 * Reads DXF text as pairs of lines, a group code and then its value, and does the geometry that
 * such values need. The reader holds the whole text and a byte position, which next() moves on by
 * two lines for each group. dxf_axes builds a frame from an extrusion direction, DxfOcsToWcs
 * applies it, and dxf_place_in ends with that step. Spline weights are recorded while points are
 * still being counted, so resolve() belongs after the last point.
 */
#include "utils/dxf_groups.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace utils {
namespace {

constexpr double kAxisEps = 1.1920929e-7;  // 2^-23
constexpr double kDegrees = 0.017453292519943295;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string_view dxf_word(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

DxfGroupReader::DxfGroupReader(std::string text) : text_(std::move(text)) {}

bool DxfGroupReader::read_line(std::string* into) {
  if (pos_ >= text_.size()) return false;
  const size_t end = text_.find('\n', pos_);
  const size_t stop = end == std::string::npos ? text_.size() : end;
  size_t cut = stop;
  // The test against pos_ keeps an empty line from looking at a byte of the line before it.
  if (cut > pos_ && text_[cut - 1] == '\r') --cut;
  into->assign(text_, pos_, cut - pos_);
  pos_ = end == std::string::npos ? text_.size() : end + 1;
  return true;
}

DxfGroupReader::Step DxfGroupReader::next() {
  const size_t start = pos_;
  if (!read_line(&code_line_)) return Step::end;
  const std::string_view t = dxf_word(code_line_);
  if (t.empty()) {
    // Blank lines that end the text end it; elsewhere they are no code.
    const bool rest_blank = std::all_of(text_.begin() + static_cast<std::ptrdiff_t>(start), text_.end(),
                                        [](char c) { return blank(c) || c == '\n'; });
    if (rest_blank) {
      pos_ = text_.size();
      return Step::end;
    }
    return Step::bad_code;
  }
  int c = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), c);
  // The number must fill the whole trimmed line and fit 16 bits: "10x", "+5" and "40000" are all
  // bad codes.
  if (ec != std::errc() || end != t.data() + t.size() || c < -32768 || c > 32767) return Step::bad_code;
  // code_ is set only once the value is there, so after no_value both fields still hold the
  // previous group.
  if (!read_line(&value_)) return Step::no_value;
  code_ = c;
  return Step::group;
}

void DxfGroupReader::seek(size_t position) {
  pos_ = std::min(position, text_.size());
  value_.clear();
  code_ = -1;
}

int DxfGroupReader::line() const {
  const size_t upto = std::min(pos_, text_.size());
  return static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(upto), '\n'));
}

DxfAxes dxf_axes(double nx, double ny, double nz) {
  DxfAxes e;
  // Written as a negated test so that three NaN components also count as no direction.
  if (!(std::fabs(nx) >= kAxisEps || std::fabs(ny) >= kAxisEps || std::fabs(nz) >= kAxisEps)) return e;
  e.present = true;
  const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= n, ny /= n, nz /= n;
  e.N[0] = nx, e.N[1] = ny, e.N[2] = nz;
  double* X = e.X;
  // X is the world Z axis crossed with N, but near Z that product almost vanishes, so the world Y
  // axis is used instead. N = (0, 0, -1) gives X = (-1, 0, 0) and Y = (0, 1, 0).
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

void DxfOcsToWcs(const DxfAxes& e, double& x, double& y, double& z) {
  if (!e.present) return;
  const double px = x, py = y, pz = z;
  x = px * e.X[0] + py * e.Y[0] + pz * e.N[0];
  y = px * e.X[1] + py * e.Y[1] + pz * e.N[1];
  z = px * e.X[2] + py * e.Y[2] + pz * e.N[2];
}

void dxf_ellipse_span(double* start, double* end) {
  constexpr double kTurn = 2 * 3.141592653589793;
  const double s = std::fmod(*start, kTurn);
  // The end comes out above the start by at most about one turn. From 270 to 90 degrees the span
  // is -180, which becomes 180, so the end is 450; equal angles give a full turn.
  double span = *end - *start;
  // A writer's full turn may be a rounding above 2π: it stays a full turn.
  if (!(span > 0 && span <= kTurn * (1 + 1e-9))) {
    span = std::fmod(std::fmod(*end, kTurn) - s, kTurn);
    if (!(span > 0)) span += kTurn;
  }
  *start = s;
  *end = s + span;
}

void DxfSplineWeights::weight(double w) { seen_.push_back({points_, w}); }

bool DxfSplineWeights::resolve(size_t count, std::vector<double>* weights) const {
  weights->assign(count, 1.0);
  if (seen_.empty()) return true;
  // Each weight right after its own control point (at most one per point;
  // a point without one keeps 1).
  bool interleaved = seen_.front().after >= 1;
  // A run of weights after four points records 4, 4, 4, 4 and fails this strict growth, so it is
  // taken by position below.
  for (size_t i = 1; interleaved && i < seen_.size(); ++i) interleaved = seen_[i].after > seen_[i - 1].after;
  if (interleaved && seen_.back().after <= count) {
    for (const Seen& s : seen_) (*weights)[s.after - 1] = s.w;
    return true;
  }
  // One run of all the weights, in the order of the points.
  if (seen_.size() != count) return false;
  for (size_t i = 0; i < count; ++i) (*weights)[i] = seen_[i].w;
  return true;
}

void dxf_place_in(const DxfPlacement& f, double& x, double& y, double& z) {
  x -= f.base[0], y -= f.base[1], z -= f.base[2];
  // The array offset is added after scaling and before rotation, so the grid turns with the insert
  // but keeps its spacing. Column 2, spacing 10, scale 3 and x = 1 give u = 23.
  const double u = f.column * f.column_spacing + f.scale[0] * x;
  const double v = f.row * f.row_spacing + f.scale[1] * y;
  const double a = f.rotation * kDegrees;
  x = u * std::cos(a) - v * std::sin(a) + f.at[0];
  y = u * std::sin(a) + v * std::cos(a) + f.at[1];
  z = f.scale[2] * z + f.at[2];
  DxfOcsToWcs(f.extrusion, x, y, z);
}

}  // namespace utils
