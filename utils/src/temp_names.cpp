// Temporary file names in the system's temporary folder or beside a file,
// made by the platform's one temporary-name routine.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file_io.h"
#include "platform/files.h"
#include "utils/file_utils.h"

namespace fs = std::filesystem;

namespace {

// A new empty file "<prefix3><number>.tmp" in folder (the temporary folder
// when empty).
bool make_in(const fs::path& folder, const char* prefix, std::string& out) {
  fs::path made = plat::make_temp_file(prefix ? prefix : "", folder);
  if (made.empty()) return false;
  out = made.string();
  return true;
}

}  // namespace

int MakeTempFileName(std::string& out, const char* prefix) { return make_in({}, prefix, out) ? 1 : 0; }

int MakeTempNameBeside(std::string& path) {
  std::string drive, folder, name;
  SplitPath(path.c_str(), &drive, &folder, &name, nullptr);
  fs::path dir = utils::detail::native_path(MakePath(drive.c_str(), folder.c_str(), nullptr, nullptr).c_str());
  if (dir.empty()) dir = ".";
  return make_in(dir, name.c_str(), path) ? 1 : 0;
}

int TempWriteTest() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string name;
    if (MakeTempFileName(name, "zorchk")) {
      // The probe of the start-up test: written and removed at once.
      if (FILE* f = std::fopen(name.c_str(), "w")) {
        std::fclose(f);
        std::remove(name.c_str());
        return 1;
      }
      std::remove(name.c_str());
    }
    std::error_code ec;
    fs::create_directories(plat::temp_folder(), ec);
  }
  return 0;
}
