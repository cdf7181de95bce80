// A PNG picture read as the UI driver's picture comparisons read theirs. A
// file that reads gives a picture of a sensible size that writes and reads
// back pixel for pixel; a file that does not read leaves the picture as it
// was and says why.
#include "fuzz_support.h"

#include "platform/gdi.h"

namespace {
std::string g_path, g_copy;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_path = (zor::fuzz::scratch() / "picture.png").string();
  g_copy = (zor::fuzz::scratch() / "copy.png").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("picture.png", data, size);
  const plat::gdi::Image before{1, 1, {RGB(1, 2, 3)}};
  plat::gdi::Image image = before;
  std::string why;
  if (!plat::gdi::read_png(g_path, image, &why)) {
    zor::fuzz::expect(image == before, "a picture that did not read was changed");
    zor::fuzz::expect(!why.empty(), "a picture that did not read gives no reason");
    return 0;
  }
  zor::fuzz::expect(image.width > 0 && image.height > 0 &&
                        image.pixels.size() == static_cast<size_t>(image.width) * image.height,
                    "a picture read has no pixels or the wrong number");
  zor::fuzz::expect(plat::gdi::write_png(image, g_copy, &why), "a picture read does not write");
  plat::gdi::Image back;
  zor::fuzz::expect(plat::gdi::read_png(g_copy, back, &why), "a picture written does not read");
  zor::fuzz::expect(back == image, "a picture written reads back with other pixels");
  return 0;
}
