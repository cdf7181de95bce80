// The 5-axis toolpath file: read, written back and read again, the second
// writing equal to the first.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiveaxis/toolpath5x_file.h"

namespace {

// Copies the points into a linked list, the form the writer takes, and returns the text written,
// collected in memory.
std::string written(const zor::fiveaxis::Toolpath5x& path) {
  Path5xPoint* head = nullptr;
  for (const auto& p : path.points) {
    Path5xPoint r{};
    r.x = p.x, r.y = p.y, r.z = p.z, r.i = p.i, r.j = p.j, r.k = p.k, r.code = p.code, r.kind = p.kind;
    zor::fuzz::expect(Path5xPoint_Append(&head, &r) == 0, "append");
  }
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  const bool ok = zor::fiveaxis::write_toolpath5x(f, path.comment.c_str(), path.start, head);
  // open_memstream makes text and size valid only on a flush or close, so the stream is closed
  // before they are used; the buffer is then the caller's to free.
  std::fclose(f);
  Path5xPoint_FreeList(&head);
  std::string out(text, size);
  std::free(text);
  zor::fuzz::expect(ok, "write");
  return out;
}

bool read(const std::string& path, zor::fiveaxis::Toolpath5x& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  // The reader returns an empty result on success, so anything in it counts as a refusal.
  const bool ok = zor::fiveaxis::read_toolpath5x(f, out).empty();
  std::fclose(f);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fiveaxis::Toolpath5x first;
  if (!read(zor::fuzz::put("body.1", data, size), first)) return 0;
  const std::string once = written(first);
  zor::fiveaxis::Toolpath5x second;
  zor::fuzz::expect(read(zor::fuzz::put("body.2", once), second), "the written file reads back");
  // The second writing is held against the first, not against the input, whose layout may differ
  // from the writer's.
  zor::fuzz::expect_same(written(second), once, "written twice");
  return 0;
}
