// The record library (the file of the cutter databases): its directory
// listed, every live record read whole, into a file and line by line
// through a stream, then the library rebuilt and packed in place. Nothing
// read may reach beyond the file, and a rebuilt library lists again.
#include "fuzz_support.h"

#include <vector>

#include "lib2d/machining/record_library.h"

using namespace zor2d;

namespace {

std::string g_path, g_out;
size_t g_size = 0;

void read_record(const LibraryEntry& e) {
  std::uint32_t length = 0;
  if (GetLibraryRecordLength(g_path.c_str(), &length, e.name) == kLibDone) {
    zor::fuzz::expect(length <= g_size, "a record longer than its library");
    std::string bytes(length, '\0');
    ReadLibraryRecordToMemory(g_path.c_str(), bytes.data(), e.name);
  }
  ReadLibraryRecordToFile(g_path.c_str(), g_out.c_str(), e.name);
  LibraryStream s = 0;
  if (OpenLibraryStream(g_path.c_str(), e.name, &s) != kLibDone) return;
  char line[256];
  std::uint32_t position = 0;
  while (ReadLibraryStreamLine(s, line, sizeof line) == kLibDone) {
    GetLibraryStreamPosition(s, &position);
    zor::fuzz::expect(position <= g_size, "a stream beyond its library");
  }
  CloseLibraryStream(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_path = (zor::fuzz::scratch() / "cutter.dbc").string();
  g_out = (zor::fuzz::scratch() / "record.tmp").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("cutter.dbc", data, size);
  g_size = size;
  std::vector<LibraryEntry> entries;
  if (ListLibraryRecords(g_path.c_str(), &entries) == kLibDone) {
    for (const LibraryEntry& e : entries) read_record(e);
    char name[kLibNameSize];
    GetLibraryRecordName(g_path.c_str(), 1, name);
    if (RebuildLibrary(g_path.c_str()) == kLibDone)
      zor::fuzz::expect(ListLibraryRecords(g_path.c_str(), &entries) == kLibDone, "a rebuilt library does not list");
    if (PackLibrary(g_path.c_str()) == kLibDone)
      zor::fuzz::expect(ListLibraryRecords(g_path.c_str(), &entries) == kLibDone, "a packed library does not list");
  }
  ResetLibraryStreams();
  zor::fuzz::forget_shown();
  return 0;
}
