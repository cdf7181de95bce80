/*
 * Passes seeding and drawing on to a generator kept per thread.
 */
#include "platform/crt_random.h"

namespace plat {
namespace {
thread_local CrtRandom t_random;
}

void crt_srand(uint32_t seed) { t_random.seed(seed); }
int crt_rand() { return t_random.next(); }

}  // namespace plat
