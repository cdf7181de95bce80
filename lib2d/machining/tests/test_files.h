/*
 * Gives a test a folder that lives as long as its ScratchDir object, and reads or writes whole
 * files byte for byte, line ends included.
 */
#pragma once
// A scratch folder per test and small file helpers for the toolpath file tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zor2d::testing {

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp overwrites the X characters in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zor2d_tp_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zor2d::testing
