/*
 * Keeps one scratch folder per process and moves whole files in and out of it. start() has to run
 * first: put() joins names to the folder made there, while get() takes a full path such as put()
 * returns. Failed writes and comparisons end in fail().
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"

namespace zor::fuzz {
namespace {

struct Scratch {
  std::filesystem::path path;
  ~Scratch() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

Scratch& the_scratch() {
  static Scratch s;
  return s;
}

}  // namespace

void start() {
  setenv("ZOR_REGISTRY", ":memory:", 1);
  plat::registry::use_file({});
  plat::ui::reset();
  the_scratch().path = plat::make_temp_folder("zor_fuzz_");
  if (the_scratch().path.empty()) fail("no scratch folder in the temporary folder");
}

const std::filesystem::path& scratch() { return the_scratch().path; }

std::string put(const std::string& name, const uint8_t* data, size_t size) {
  return put(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string put(const std::string& name, std::string_view bytes) {
  const std::string path = (scratch() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a write error that the stream's destructor would swallow.
  if (!out.flush()) fail("cannot write " + path);
  return path;
}

std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void forget_shown() {
  plat::ui::reset();
  plat::take_reports();
}

void fail(const std::string& what) {
  std::fprintf(stderr, "==fuzz== %s\n", what.c_str());
  std::fflush(stderr);
  // abort() skips static destructors, so the scratch folder stays on disk.
  std::abort();
}

void expect_same(std::string_view a, std::string_view b, const char* what) {
  if (a == b) return;
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // A difference at byte 100 shows bytes 20 to 259; from never exceeds either length, so substr
  // cannot throw.
  const size_t from = at > 80 ? at - 80 : 0;
  fail(std::string(what) + " (first difference at byte " + std::to_string(at) + ")\n--- first:\n" +
       std::string(a.substr(from, 240)) + "\n--- second:\n" + std::string(b.substr(from, 240)));
}

}  // namespace zor::fuzz
