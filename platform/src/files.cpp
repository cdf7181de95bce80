/*
 * Provides read-only file mappings, temporary files and a set of Win32 file calls on top of POSIX
 * descriptors. CreateFileA wraps a descriptor in a shared object behind a handle,
 * CreateFileMappingA makes a second object that shares it, and MapViewOfFile maps from that one.
 * Views are kept in a table of their own, since unmapping is given an address but needs a length
 * too. MappedFile does the same work for C++ callers without handles.
 */
#include "platform/files.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string prefix3(std::string_view prefix) {
  // At most three characters, never a path separator.
  std::string p;
  for (char c : prefix.substr(0, std::min<size_t>(3, prefix.size()))) p.push_back(c == '/' || c == '\\' ? '_' : c);
  return p;
}

// The number is cut to 16 bits, so it takes at most four hex digits: prefix "zor" with 0x1A2B
// gives zor1A2B.tmp.
fs::path temp_name(const fs::path& dir, std::string_view prefix, unsigned number) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
  return dir / (prefix3(prefix) + hex + ".tmp");
}

// Creates a new file of the form dir/<pre><hex>.tmp; returns its number, 0 when none could be made.
// A work file may hold a model's data in a folder every user can list: only
// its owner may open it.
unsigned create_unique(const fs::path& dir, std::string_view prefix, fs::path& out) {
  // Shared by all calls in the process; mixing process id and time makes it unlikely that two
  // processes start at the same number.
  static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid() ^ std::time(nullptr))};
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    unsigned n = (counter++ & 0xFFFFu);
    // 0 is the failure result, so it can never be a file's number.
    if (n == 0) continue;
    fs::path p = temp_name(dir, prefix, n);
    // O_EXCL tests for the name and creates the file in one step, so two processes cannot both be
    // given the same file.
    int fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      out = p;
      return n;
    }
    if (errno != EEXIST) return 0;  // the folder is missing or not writable
  }
  return 0;
}

// Owns the descriptor, which is closed when the last shared pointer to the object goes.
struct FileObject : handles::Object {
  int fd = -1;
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
};

// Holding the file keeps its descriptor open for later views, even when the file's own handle has
// been given up. The size is the one found when the mapping was made.
struct MappingObject : handles::Object {
  std::shared_ptr<FileObject> file;
  size_t size = 0;
};

// Guards g_views, which maps the address of each live view to its length.
std::mutex g_views_mutex;
std::map<const void*, size_t> g_views;

}  // namespace

// The source is left empty and closed, so the mapping has one owner and is unmapped once.
MappedFile::MappedFile(MappedFile&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), open_(std::exchange(o.open_, false)), error_(std::move(o.error_)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  // Without this test a self-move would unmap the data it is about to keep.
  if (this != &o) {
    close();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    open_ = std::exchange(o.open_, false);
    error_ = std::move(o.error_);
  }
  return *this;
}

bool MappedFile::open(const fs::path& path) {
  close();
  error_.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // A folder can be opened for reading as well, so the type has to be checked here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = path.string() + " is not a readable file";
    ::close(fd);
    return false;
  }
  size_ = static_cast<size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file counts as open with a null data pointer and size
  // 0.
  if (size_ > 0) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      error_ = "cannot map " + path.string() + ": " + std::strerror(errno);
      size_ = 0;
      ::close(fd);
      return false;
    }
    data_ = static_cast<const char*>(p);
  }
  ::close(fd);  // the mapping stays valid without the descriptor
  open_ = true;
  return true;
}

void MappedFile::close() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  open_ = false;
}

fs::path temp_folder() {
  const char* t = std::getenv("TMPDIR");
  return fs::path(t && *t ? t : "/tmp");
}

// The file already exists when its path is returned; an empty path means that none could be made.
fs::path make_temp_file(std::string_view prefix, const fs::path& dir) {
  fs::path out;
  create_unique(dir.empty() ? temp_folder() : dir, prefix, out);
  return out;
}

fs::path make_temp_folder(std::string_view prefix) {
  // mkdtemp replaces the six X characters in this string, which then holds the folder's real name.
  std::string pattern = (temp_folder() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

fs::path zorini_file(std::string_view file_name, const fs::path& fallback_folder) {
  return env_named_file("ZORINI", file_name, fallback_folder);
}

// The variable may name a folder, marked by a trailing separator, or a file whose folder is meant:
// /a/b/ gives /a/b/name, and /a/x.ini gives /a/name. An unset or empty variable selects the
// fallback folder.
fs::path env_named_file(const char* variable, std::string_view file_name, const fs::path& fallback_folder) {
  const char* env = std::getenv(variable);
  if (!env || !*env) return fallback_folder / std::string(file_name);
  std::string v(env);
  const bool folder = v.back() == '\\' || v.back() == '/';
  fs::path p = resolve_path(v);
  return (folder ? p : p.parent_path()) / std::string(file_name);
}

}  // namespace plat

using namespace plat;

DWORD GetTempPathA(DWORD size, char* buf) {
  std::string t = temp_folder().string();
  if (t.empty() || t.back() != '/') t.push_back('/');
  // A short buffer gets the size needed with the terminator, success the length without it: for
  // /tmp/ that is 6 against 5.
  if (!buf || size <= t.size()) return static_cast<DWORD>(t.size() + 1);
  std::memcpy(buf, t.c_str(), t.size() + 1);
  return static_cast<DWORD>(t.size());
}

UINT GetTempFileNameA(const char* dir, const char* prefix, UINT unique, char* out) {
  if (!dir || !out) return 0;
  fs::path folder = *dir ? resolve_path(dir) : fs::current_path();
  fs::path p;
  UINT n = unique;
  // With 0 a fresh file is created and its number returned; any other number only builds the name,
  // and no file is made or looked for.
  if (unique == 0) {
    n = create_unique(folder, prefix ? prefix : "", p);
    if (n == 0) return 0;
  } else {
    p = temp_name(folder, prefix ? prefix : "", unique);
  }
  if (p.string().size() >= MAX_PATH) return 0;
  std::strcpy(out, p.c_str());
  return n;
}

DWORD GetModuleFileNameA(HMODULE, char* buf, DWORD size) {
  std::error_code ec;
  std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  return static_cast<DWORD>(copy_bounded(exe, buf, static_cast<int>(size)));
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
  if (!name) return INVALID_HANDLE_VALUE;
  int flags = O_CLOEXEC;
  // O_RDWR is a value of its own and not the two other modes combined, so the three cases are told
  // apart.
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) flags |= O_RDWR;
  else if (access & GENERIC_WRITE) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: return INVALID_HANDLE_VALUE;
  }
  int fd = ::open(resolve_path(name).c_str(), flags, 0644);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  auto f = std::make_shared<FileObject>();
  f->fd = fd;
  return handles::add(f);
}

DWORD GetFileSize(HANDLE file, DWORD* size_high) {
  auto f = std::dynamic_pointer_cast<FileObject>(handles::get(file));
  struct stat st {};
  if (!f || ::fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
  auto size = static_cast<uint64_t>(st.st_size);
  // A file of 5 GiB, 0x140000000 bytes, gives 1 in the high part and 0x40000000 in the low part.
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD, DWORD, const char*) {
  auto f = std::dynamic_pointer_cast<FileObject>(handles::get(file));
  // Only read-only mappings of the whole file are offered; the requested size and the name are
  // ignored.
  if (!f || protect != PAGE_READONLY) return nullptr;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0 || st.st_size == 0) return nullptr;  // an empty file cannot be mapped
  auto m = std::make_shared<MappingObject>();
  m->file = f;
  m->size = static_cast<size_t>(st.st_size);
  return handles::add(m);
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes) {
  auto m = std::dynamic_pointer_cast<MappingObject>(handles::get(mapping));
  if (!m || !(access & FILE_MAP_READ) || offset_high || offset_low) return nullptr;
  // 0 asks for the whole file, and a longer request is cut to the mapping's size.
  size_t n = bytes ? std::min(bytes, m->size) : m->size;
  void* p = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, m->file->fd, 0);
  if (p == MAP_FAILED) return nullptr;
  std::lock_guard lk(g_views_mutex);
  g_views[p] = n;
  return p;
}

BOOL UnmapViewOfFile(const void* view) {
  size_t n = 0;
  {
    std::lock_guard lk(g_views_mutex);
    auto it = g_views.find(view);
    if (it == g_views.end()) return FALSE;
    n = it->second;
    // The entry goes before the unmapping: once the address is free, another thread's
    // MapViewOfFile may receive it and record a new entry under the same key.
    g_views.erase(it);
  }
  return ::munmap(const_cast<void*>(view), n) == 0;
}
