// Checks that a picture of the graphic window shows something: at least
// MIN_PIXELS pixels differ from its background (its most frequent colour)
// and they hold at least MIN_COLOURS colours (the main job's check).
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/gdi.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: check_picture FILE.png MIN_PIXELS MIN_COLOURS\n");
    return 2;
  }
  plat::gdi::Image image;
  std::string why;
  if (!plat::gdi::read_png(argv[1], image, &why)) {
    std::fprintf(stderr, "check_picture: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  std::map<COLORREF, long> counts;
  for (COLORREF c : image.pixels) ++counts[c];
  auto background = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second > background->second) background = it;
  const long drawn = static_cast<long>(image.pixels.size()) - (counts.empty() ? 0 : background->second);
  const long colours = static_cast<long>(counts.size()) - 1;
  std::printf("check_picture: %s: %ld of %zu pixels drawn in %ld colours\n", argv[1], drawn, image.pixels.size(), colours);
  if (drawn < std::atol(argv[2]) || colours < std::atol(argv[3])) {
    std::fprintf(stderr, "check_picture: %s is blank or nearly so (at least %s pixels in %s colours wanted)\n", argv[1],
                 argv[2], argv[3]);
    return 1;
  }
  return 0;
}
