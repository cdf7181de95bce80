// What the script editor reads: its API word list (the file loaded as the
// editor loads it; every entry found again by its name) and a script's
// text, scanned into tokens as the editor styles it. The tokens cover the
// text, each at least one byte long, so that scanning always ends.
#include "fuzz_support.h"

#include <string_view>

#include "api_words.h"
#include "script_scanner.h"

namespace {
std::string g_words;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_words = (zor::fuzz::scratch() / "api.txt").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zor::fuzz::put("api.txt", text);
  zsledit::ApiWordList words;
  words.load(g_words);
  for (const zsledit::ApiEntry& e : words.entries()) {
    zor::fuzz::expect(e.name.size() <= 255 && e.description.size() <= 255, "an entry longer than 255 characters");
    const zsledit::ApiEntry* found = words.find(e.name);
    zor::fuzz::expect(found && zsledit::iequals(found->name, e.name), "an entry is not found by its name");
  }
  zsledit::ScriptScanner scanner;
  scanner.set_range(text);
  size_t covered = 0;
  while (scanner.next() != zsledit::kEnd) {
    zor::fuzz::expect(!scanner.token().empty(), "an empty token");
    covered += scanner.token().size();
    scanner.take_error();
  }
  zor::fuzz::expect(covered == size, "the tokens do not cover the text");
  zor::fuzz::forget_shown();
  return 0;
}
