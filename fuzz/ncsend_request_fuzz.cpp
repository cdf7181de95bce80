// The bytes a Heidenhain control sends the resident file server for a
// request, classified and checked as the server checks them. A request the
// server would take names a file inside its home folder, whatever the
// control sent.
#include "fuzz_support.h"

#include <filesystem>
#include <string>

#include "heidenhain_protocol.h"

using namespace ncsend::heidenhain;

namespace {

const std::string kHome = "/srv/nc";

// The file is one name in the home folder itself (dots inside a name, as
// in "A..H", are no step up).
void expect_at_home(const Request& r) {
  const std::filesystem::path path = file_path(kHome, r.name, r.extension);
  zor::fuzz::expect(path.parent_path() == kHome, "a request's file lies outside the home folder");
  const std::string file = path.filename().string();
  zor::fuzz::expect(file != "." && file != "..", "a request's file name leaves the home folder");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string buffer(reinterpret_cast<const char*>(data), size);
  Request r;
  switch (classify(buffer)) {
    case Received::kCommand:
      if (parse_command(buffer, &r) && r.kind == RequestKind::kDelete && valid_program_name(r.name))
        expect_at_home(r);
      break;
    case Received::kBlock: {
      std::string shown, error;
      if (parse_request_block(buffer, "NC", &r, &shown, &error) && valid_program_name(r.name) &&
          valid_program_name(r.extension))
        expect_at_home(r);
      break;
    }
    default:
      break;
  }
  return 0;
}
