// The binary toolpath file: its header, comment and record walk as the
// technology lookup and the comment editor read them, then every record
// kind of the form looked for and read as the lathe commands read them.
#include "fuzz_support.h"

#include "lib2d/machining/binary_toolpath.h"

using namespace zor2d;

namespace {

std::string g_path;
// Size in bytes of the input now in the file; read_records measures each chain against it.
size_t g_size = 0;

void read_records() {
  int a = 0, b = 0, c = 0, d = 0, e = 0, words[4];
  double reals[6];
  PathElementChain chain;
  if (FindBinaryRecord(2, 3, 0, 1) == kBinaryOk) ReadBinaryCutterRecord(&a, &b, &c, &d, &e, reals);
  for (int n = 1; n <= 3; ++n)
    for (int flag = 0; flag < 2; ++flag) {
      // The head is the cheaper lookup: the contour itself is read only for a number and flag
      // whose head was found.
      if (ReadBinaryContourHead(n, flag, &a, &b) == kBinaryOk) ReadBinaryContourRecord(n, flag, &a, &b, &chain);
      // Each element fills kBinaryElementSize bytes of the file, so more elements than g_size has
      // room for would mean that a count was taken without the data behind it.
      zor::fuzz::expect(chain.size() * kBinaryElementSize <= g_size, "a contour longer than its file");
    }
  for (int kind = 0; kind < 3; ++kind) {
    ReadBinaryElementChain(kind, &chain);
    zor::fuzz::expect(chain.size() * kBinaryElementSize <= g_size, "a chain longer than its file");
  }
  ReadBinaryRecord31(reals, words);
  ReadBinaryRecord34(&a, &b);
  ReadBinaryRecord41(&reals[0], &reals[1]);
  ReadBinaryRecord27(&a, &b, reals);
  ReadBinaryRecord28(&reals[0]);
  ReadBinaryRecord32(&a, &b, &c);
  ReadBinaryRecord33(&reals[0], &a, &b, &c);
  ReadBinaryRecord42(reals);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_path = (zor::fuzz::scratch() / "part.1").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("part.1", data, size);
  g_size = size;
  if (OpenBinaryToolpath(g_path.c_str()) == kBinaryOk) {
    BinaryToolpathSummary summary;
    const int read = ReadBinaryToolpath(&summary);
    char comment[kBinaryCommentSize + 1];
    // Goes in as the room for the text and comes back as its length; the array has one byte more.
    int length = kBinaryCommentSize;
    ReadBinaryComment(&length, comment);
    zor::fuzz::expect(length >= 0 && length <= kBinaryCommentSize, "a comment longer than its field");
    // The summary and the comment have already moved through the file, so it is opened anew before
    // the records are looked for.
    if (read == kBinaryOk && OpenBinaryToolpath(g_path.c_str()) == kBinaryOk) read_records();
  }
  // Reached whether or not the file opened, so no reader stays open into the next input.
  CloseBinaryReader();
  zor::fuzz::forget_shown();
  return 0;
}
