#pragma once
// The C runtime's pseudo-random generator as the system's files and
// scripts expect it: seed 1 gives 41, 18467, 6334, ... (RAND_MAX 32767).
// glibc's rand() gives other numbers, so every place that relies on that
// sequence draws from here instead.
#include <cstdint>

namespace plat {

class CrtRandom {
 public:
  static constexpr int kMax = 0x7fff;
  explicit CrtRandom(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t s) { state_ = s; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }

 private:
  uint32_t state_;
};

// Per-thread generator, as the runtime keeps one per thread.
void crt_srand(uint32_t seed);
int crt_rand();

}  // namespace plat
