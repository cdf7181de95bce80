#pragma once
// Little-endian packing of the fixed file layouts (binary toolpaths, record
// libraries, parameter blocks), independent of the compiler's struct layout
// and of the host's byte order.
#include <cstdint>
#include <cstring>
#include <string>

namespace zor2d::detail {

class ByteWriter {
 public:
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void u16(std::uint16_t v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    bytes_.push_back(static_cast<char>(v >> 8));
  }
  void f64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  void raw(const void* data, std::size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  // A fixed-size text field: the text (cut to size - 1 when terminated, or to
  // size) padded with the fill byte.
  void text(const char* s, std::size_t size, char fill, bool terminated) {
    std::size_t limit = terminated ? size - 1 : size;
    std::size_t n = s ? strnlen(s, limit) : 0;
    bytes_.append(s ? s : "", n);
    bytes_.append(size - n, fill);
  }
  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

class ByteReader {
 public:
  ByteReader(const void* data, std::size_t size) : p_(static_cast<const unsigned char*>(data)), left_(size) {}
  bool ok() const { return ok_; }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i - 4]) << (8 * i);
    return v;
  }
  std::uint16_t u16() {
    if (!take(2)) return 0;
    return static_cast<std::uint16_t>(p_[-2] | (p_[-1] << 8));
  }
  double f64() {
    if (!take(8)) return 0.0;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p_[i - 8]) << (8 * i);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  void raw(void* out, std::size_t n) {
    if (take(n)) std::memcpy(out, p_ - n, n);
  }

 private:
  bool take(std::size_t n) {
    if (!ok_ || left_ < n) {
      ok_ = false;
      return false;
    }
    p_ += n;
    left_ -= n;
    return true;
  }
  const unsigned char* p_;
  std::size_t left_;
  bool ok_ = true;
};

}  // namespace zor2d::detail
