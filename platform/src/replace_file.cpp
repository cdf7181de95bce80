#include "platform/replace_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fault_injection.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

// The temporary's stream: the descriptor stays ours, so that the close and
// the sync are checked here, and every write passes the fault point.
struct Stream {
  int fd = -1;
};

ssize_t stream_read(void* cookie, char* buf, size_t size) {
  for (;;) {
    ssize_t got = ::read(static_cast<Stream*>(cookie)->fd, buf, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t stream_write(void* cookie, const char* buf, size_t size) {
  if (fault::fails(fault::Point::file_write)) {
    errno = EIO;
    return 0;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(static_cast<Stream*>(cookie)->fd, buf + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return done > 0 ? static_cast<ssize_t>(done) : 0;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

int stream_seek(void* cookie, off64_t* offset, int whence) {
  off64_t at = ::lseek64(static_cast<Stream*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int stream_close(void*) { return 0; }

// Beyond a file-size limit the kernel would end the program with SIGXFSZ;
// ignored, the write fails with EFBIG and the save reports it. A handler
// the program installed itself is left alone.
void ignore_file_size_signal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
  });
}

// A link is followed to the file it names, so that a save replaces that
// file and the link keeps pointing at it.
fs::path final_target(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p;
}

std::string unique_suffix() {
  static std::atomic<unsigned long> counter{0};
  const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char text[64];
  std::snprintf(text, sizeof text, ".%lx.%lx.%lx.tmp", static_cast<unsigned long>(::getpid()), counter++,
                now & 0xffffff);
  return text;
}

// The writer of a temporary of ours, from its name ("." + target name +
// ".<pid>.<counter>.<time>.tmp", in hex); 0 when the name is not of that
// form.
pid_t temporary_writer(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  unsigned long fields[3];
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t end = k < 2 ? middle.find('.', at) : middle.size();
    if (end == std::string::npos || end == at || end - at > 16) return 0;
    const std::string hex = middle.substr(at, end - at);
    if (hex.find_first_not_of("0123456789abcdef") != std::string::npos) return 0;
    fields[k] = std::stoul(hex, nullptr, 16);
    at = end + 1;
  }
  return fields[0] > 0 && fields[0] <= static_cast<unsigned long>(INT32_MAX) ? static_cast<pid_t>(fields[0]) : 0;
}

// A save ended by a kill leaves its temporary behind: the next save of the
// same file removes those whose writer no longer runs. A temporary of this
// process or of a process still running may be a save under way.
void remove_stale_temporaries(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  std::error_code ec;
  fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const pid_t writer = temporary_writer(it->path().filename().string(), prefix);
    if (writer == 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    std::error_code gone;
    if (it->is_regular_file(gone)) fs::remove(it->path(), gone);
  }
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void keep_backup(const fs::path& target, const fs::path& backup) {
  std::error_code ec;
  fs::remove(backup, ec);
  if (::link(target.c_str(), backup.c_str()) != 0)
    fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
}

}  // namespace

FileReplacement::FileReplacement(const fs::path& target, ReplaceOptions options)
    : target_(final_target(target)), options_(std::move(options)) {
  ignore_file_size_signal();
  if (target_.empty()) {
    error_ = "no file name";
    return;
  }
  struct stat old {};
  had_target_ = ::stat(target_.c_str(), &old) == 0;
  if (had_target_ && S_ISDIR(old.st_mode)) {
    fail("cannot replace", EISDIR);
    return;
  }
  if (fault::fails(fault::Point::file_open)) {
    fail("cannot create a temporary file for", EIO);
    return;
  }
  // A device or a pipe has no contents to keep: a temporary renamed over
  // it would put a plain file in its place (and in /dev, for a process
  // that may write there).
  in_place_ = had_target_ && !S_ISREG(old.st_mode);
  if (!in_place_) remove_stale_temporaries(target_);
  int fd = -1;
  if (in_place_) {
    fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      fail("cannot open", errno);
      return;
    }
  }
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = target_.parent_path() / ("." + target_.filename().string() + unique_suffix());
    // A new file gets 0666 under the umask from the kernel; an existing
    // one's mode (and, where allowed, owner) is copied below.
    fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, had_target_ ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
    fail("cannot create a temporary file for", err);
    return;
  }
  if (had_target_ && !in_place_) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(fd, old.st_uid, old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  }
  auto* stream = new Stream{fd};
  cookie_io_functions_t io{stream_read, stream_write, stream_seek, stream_close};
  file_ = ::fopencookie(stream, "w+b", io);
  if (!file_) {
    const int err = errno;
    ::close(fd);
    delete stream;
    fail("cannot open a temporary file for", err);
    return;
  }
  stream_ = stream;
  // With write faults armed every call reaches the fault point, so that a
  // sweep can fail each write of a file in turn.
  if (fault::armed(fault::Point::file_write)) std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::fail(const std::string& step, int err) {
  abandon();
  error_ = step + " " + target_.string() + ": " + std::strerror(err);
  return false;
}

void FileReplacement::abandon() {
  auto* stream = static_cast<Stream*>(stream_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (stream) {
    ::close(stream->fd);
    delete stream;
  }
  stream_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool FileReplacement::commit() {
  if (!file_) return false;
  auto* stream = static_cast<Stream*>(stream_);
  errno = 0;
  if (std::ferror(file_) || fault::fails(fault::Point::file_flush) || std::fflush(file_) != 0)
    return fail("cannot write", errno ? errno : EIO);
  if (::fsync(stream->fd) != 0 && errno != EINVAL) return fail("cannot write", errno);
  std::fclose(file_);
  file_ = nullptr;
  const int fd = stream->fd;
  stream->fd = -1;
  const bool closed = ::close(fd) == 0;
  if (fault::fails(fault::Point::file_close) || !closed) return fail("cannot close", closed ? EIO : errno);
  if (in_place_) {
    delete stream;
    stream_ = nullptr;
    return true;
  }
  if (had_target_ && !options_.backup.empty()) keep_backup(target_, options_.backup);
  if (fault::fails(fault::Point::file_rename)) return fail("cannot replace", EIO);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return fail("cannot replace", errno);
  temp_.clear();
  delete stream;
  stream_ = nullptr;
  sync_folder(target_.parent_path());
  return true;
}

bool replace_file(const fs::path& path, const std::function<bool(std::FILE*)>& writer, const ReplaceOptions& options,
                  std::string* error) {
  FileReplacement r(path, options);
  bool ok = r.is_open() && writer(r.file());
  if (ok) ok = r.commit();
  if (!ok && error) *error = r.error().empty() ? "cannot write " + r.target().string() : r.error();
  return ok;
}

}  // namespace plat
