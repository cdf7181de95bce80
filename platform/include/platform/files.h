#pragma once
// Files the way the system's code expects them: temporary names made from
// a three-letter prefix, read-only file mapping (over mmap), the ini-file
// folder named by ZORINI and the program's own path.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sync.h"
#include "platform/win_types.h"

constexpr DWORD MAX_PATH = 260;
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// The temporary folder (TMPDIR, else /tmp) with a trailing slash; returns
// its length, or the size needed when buf is too small.
DWORD GetTempPathA(DWORD size, char* buf);
// Names dir/<first three characters of prefix><hex number>.tmp. With
// unique 0 a number is chosen and the file is created empty as
// make_temp_file does; otherwise the name is only formed. out holds MAX_PATH
// bytes. Returns the number used, 0 on failure. dir may be Windows-style.
UINT GetTempFileNameA(const char* dir, const char* prefix, UINT unique, char* out);
// The program's path (the module argument is ignored).
DWORD GetModuleFileNameA(HMODULE module, char* buf, DWORD size);

HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file);
DWORD GetFileSize(HANDLE file, DWORD* size_high);
// Read-only mappings of a whole file, as the system uses them.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD size_high, DWORD size_low, const char* name);
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes);
BOOL UnmapViewOfFile(const void* view);

namespace plat {

// A whole file mapped read-only; unmapped when destroyed.
class MappedFile {
 public:
  MappedFile() = default;
  explicit MappedFile(const std::filesystem::path& path) { open(path); }
  ~MappedFile() { close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  bool open(const std::filesystem::path& path);  // false: error() says why
  void close();
  bool is_open() const { return open_; }
  const char* data() const { return data_; }  // null for an empty file
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  const std::string& error() const { return error_; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool open_ = false;
  std::string error_;
};

// The system's temporary folder: the folder TMPDIR names, else /tmp. Every
// temporary name of the system is made in it (or beside the file it stands
// for) by the two functions below.
std::filesystem::path temp_folder();

// Creates a new empty temporary file <first three characters of
// prefix><hex number>.tmp in dir (the temporary folder when empty), never
// an existing one, readable and writable by its owner only; empty path on
// failure.
std::filesystem::path make_temp_file(std::string_view prefix, const std::filesystem::path& dir = {});

// Creates a new folder of this process's own (readable by its owner only)
// in the temporary folder, named prefix and six characters; empty path on
// failure.
std::filesystem::path make_temp_folder(std::string_view prefix);

// Where file_name lies when the environment variable `variable` may move
// it: in the folder that variable names when it is set (a value ending in
// a backslash or slash names the folder; otherwise its last component is a
// file name, replaced by file_name), else in fallback_folder.
std::filesystem::path env_named_file(const char* variable, std::string_view file_name,
                                     const std::filesystem::path& fallback_folder);
// The same for ZORINI, the folder of "zorva.ini".
std::filesystem::path zorini_file(std::string_view file_name, const std::filesystem::path& fallback_folder);

}  // namespace plat
