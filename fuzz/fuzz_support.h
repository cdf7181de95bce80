#pragma once
// What every fuzz target shares: a scratch folder of its own for the files
// a reader opens, the input written there as a file, the headless settings
// of a test run, and a check that ends the run with a message so that
// libFuzzer keeps the input that broke it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zor::fuzz {

// Once, from LLVMFuzzerInitialize: the settings kept in memory, the UI
// driver answering nothing, the scratch folder made (and removed when the
// process ends normally).
void start();
const std::filesystem::path& scratch();
// The input written whole as the file name in the scratch folder; its path.
std::string put(const std::string& name, const uint8_t* data, size_t size);
std::string put(const std::string& name, std::string_view bytes);
// A file's bytes (empty when it cannot be read).
std::string get(const std::string& path);
// After each input: what the UI driver recorded and the kept reports are
// dropped, so that a long run does not grow.
void forget_shown();

// A property of the reader that does not hold: prints what and aborts.
[[noreturn]] void fail(const std::string& what);
inline void expect(bool ok, const char* what) {
  if (!ok) fail(what);
}
// Two texts that must be equal: the first difference is printed on failure.
void expect_same(std::string_view a, std::string_view b, const char* what);

}  // namespace zor::fuzz

// The libFuzzer entry points each target defines.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
