// The point-file import of the 2D mode, in each coordinate mode and with
// the spline flag on and off: whatever the file holds, the import ends with
// 0 or a refusal (305, 402) that leaves the detail as it was, and the 2D
// tolerance stands as before.
#include "fuzz_support.h"

#include "import_fuzz_detail.h"
#include "lib2d/point_file_import2d.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the mode and the spline flag; the rest is the file.
  if (size < 1) return 0;
  const int mode = data[0] % 5;
  const int spline = (data[0] / 5) % 2;
  const std::string path = zor::fuzz::put("points.txt", data + 1, size - 1);
  zor::fuzz::check_import(
      [&] {
        const int r = zor2d::ImportPointFile(path.c_str(), mode, spline);
        zor::fuzz::expect(r == 0 || (mode == 3 && (r == 305 || r == 402)),
                          "the import gave an unknown result");
        return r == 0 ? 1 : 0;
      },
      "a refused point file left objects in the detail");
  return 0;
}
