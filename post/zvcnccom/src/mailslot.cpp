/*
 * Carries short text messages between processes by mapping mailslot names onto Unix datagram
 * sockets. A name becomes a socket file below a folder for the user; MailslotReader::Create binds
 * that file and MailslotWriter::Open connects to it, so a reader must exist before a writer can
 * open. One Write is one datagram and comes out of one Read. Both classes hold a descriptor in
 * fd_, where -1 means closed, and every operation on a closed object reports failure instead of
 * blocking.
 */
#include "zvcnccom/mailslot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "zvcnccom/port_devices.h"

namespace zvcnc {
namespace fs = std::filesystem;
namespace {

// Makes every missing folder of path private to the user. An existing
// base folder must belong to the user and be closed to others, so that
// nobody else can plant or read the user's mailslots.
bool make_private_folders(const fs::path& base, const fs::path& inner) {
  std::error_code ec;
  if (!fs::exists(base, ec)) {
    fs::create_directories(base, ec);
    if (ec) return false;
    ::chmod(base.c_str(), 0700);
  }
  struct stat st {};
  // lstat does not follow links, so a symbolic link in place of the base folder is refused.
  if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return false;
  fs::path at = base;
  for (const auto& part : inner) {
    at /= part;
    // EEXIST is accepted because several slots share the same parent folders.
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Fails when the path and its terminating zero do not fit into sun_path; a cut path would name a
// different socket.
bool fill_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Kind "percent" with port 1001 gives \\.\mailslot\XRT\percent\LPT1.
std::string port_mailslot(const char* kind, int port) {
  return std::string("\\\\.\\mailslot\\XRT\\") + kind + "\\" + zvcnc::port_kind_name(port) +
         std::to_string(zvcnc::port_digit(port));
}

}  // namespace

std::string mailslot_folder() {
  if (const char* dir = std::getenv("ZOR_MAILSLOT_DIR"); dir && *dir) return dir;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/zorva/mailslot";
  return "/tmp/zorva-" + std::to_string(::getuid()) + "/mailslot";
}

// The prefix is matched without regard to case and the rest keeps its case:
// \\.\MAILSLOT\XRT\percent\COM2 becomes XRT/percent/COM2 below the folder. A name without the
// prefix is taken as relative already.
std::string mailslot_path(std::string_view name) {
  std::string rest(name);
  const std::string prefix = "\\\\.\\mailslot\\";
  if (rest.size() >= prefix.size()) {
    std::string head = rest.substr(0, prefix.size());
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head == prefix) rest = rest.substr(prefix.size());
  }
  for (auto& c : rest)
    if (c == '\\') c = '/';
  return mailslot_folder() + "/" + rest;
}

std::string percent_mailslot_name(int port) { return port_mailslot("percent", port); }
std::string confirm_mailslot_name(int port) { return port_mailslot("confirm", port); }

bool MailslotReader::Create(std::string_view name, size_t max_message) {
  Close();
  const fs::path path = mailslot_path(name);
  const fs::path base = mailslot_folder();
  const fs::path inner = path.parent_path().lexically_relative(base);
  // The relative path is "." for a slot directly in the base folder, which needs no inner folders;
  // one that begins with ".." would leave the base and is refused.
  if (inner.empty() || *inner.begin() == ".." || !make_private_folders(base, inner == "." ? fs::path() : inner))
    return false;
  sockaddr_un addr {};
  if (!fill_address(path.string(), &addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A name left by a reader that is gone may be taken over; a live
    // reader keeps its name.
    struct stat st {};
    // errno still belongs to the failed bind here, so it is tested before lstat or the probe can
    // overwrite it.
    const bool stale_socket = errno == EADDRINUSE && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
                              [&] {
                                const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
                                // A refused connection means the socket file exists but no process
                                // has it bound.
                                const bool dead = ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
                                                  errno == ECONNREFUSED;
                                ::close(probe);
                                return dead;
                              }();
    if (!stale_socket || ::unlink(path.c_str()) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return false;
    }
  }
  fd_ = fd;
  max_ = max_message;
  path_ = path.string();
  return true;
}

// Gives 1 when a message waits, 0 when none does and -1 on a closed or failed socket. Peeking
// leaves the message for Read, and an empty datagram also counts as waiting.
int MailslotReader::Waiting() const {
  if (fd_ < 0) return -1;
  char probe;
  const ssize_t r = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT | MSG_TRUNC);
  if (r >= 0) return 1;
  return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

// Takes one message without waiting. A message longer than max_ is cut and its remainder lost, as
// datagrams are not read in parts. The zero byte that Write appends is part of the result.
std::optional<std::string> MailslotReader::Read() {
  if (fd_ < 0) return std::nullopt;
  std::string buf(max_, '\0');
  const ssize_t r = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
  if (r < 0) return std::nullopt;
  buf.resize(static_cast<size_t>(r));
  return buf;
}

// Removing the socket file frees the name, so later writers fail to open.
void MailslotReader::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  fd_ = -1;
}

bool MailslotWriter::Open(std::string_view name) {
  Close();
  sockaddr_un addr {};
  if (!fill_address(mailslot_path(name), &addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// The terminating zero travels with the text, so "50" is sent as 3 bytes. A full queue gives false
// at once, and a vanished reader gives false instead of raising SIGPIPE.
bool MailslotWriter::Write(std::string_view text) {
  if (fd_ < 0) return false;
  std::string message(text);
  message.push_back('\0');
  return ::send(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
         static_cast<ssize_t>(message.size());
}

void MailslotWriter::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace zvcnc
