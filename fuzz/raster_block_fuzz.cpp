// The background picture's raster block. A block that decodes is written,
// decoded again and written again: the pixels and the data text must agree.
#include "fuzz_support.h"

#include <string>

#include "lib2d/exchange/raster_picture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BackgroundPicture p;
  std::string why;
  if (!zor2d::ParseRasterBlock(std::string_view(reinterpret_cast<const char*>(data), size), &p, &why)) {
    zor::fuzz::expect(!why.empty(), "a refused block gives no reason");
    return 0;
  }
  // Writing and reading a block back costs time in proportion to its
  // pixels, the same for every size: past a million the round trip adds
  // nothing to the search but minutes (a 91-byte header may ask for a
  // picture of 35 million pixels, which the reader rightly accepts).
  if (p.bits.size() > (size_t{3} << 20)) return 0;
  const std::string first = zor2d::WriteRasterBlock(p);
  zor::fuzz::expect(!first.empty(), "a decoded picture is not written");
  BackgroundPicture q;
  zor::fuzz::expect(zor2d::ParseRasterBlock(first, &q, &why), "a written block does not decode");
  zor::fuzz::expect(q.bits == p.bits, "the pixels read back differ");
  // The header's numbers keep 6 digits and may round on the way; the data
  // must come back as written.
  const std::string second = zor2d::WriteRasterBlock(q);
  zor::fuzz::expect_same(first.substr(first.find("XI")), second.substr(second.find("XI")),
                         "the data written back differs");
  return 0;
}
