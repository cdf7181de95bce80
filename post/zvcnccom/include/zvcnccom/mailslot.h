#pragma once
// Mailslots: one-way message boxes between the sender and the program that
// started it, named "\\.\mailslot\XRT\percent\COM2" and so on. Here each is
// a local datagram socket under a per-user runtime folder, with the
// mailslot's name below it ("<folder>/XRT/percent/COM2"). The folder is
// $ZOR_MAILSLOT_DIR when set, else $XDG_RUNTIME_DIR/zorva/mailslot, else
// /tmp/zorva-<uid>/mailslot; it is created private to the user.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zvcnccom/export.h"

namespace zvcnc {

std::string mailslot_folder();
// Path of a mailslot name ("\\.\mailslot\..." or a plain relative name).
ZVCNCCOM_API std::string mailslot_path(std::string_view name);

// "\\.\mailslot\XRT\percent\COM2", "...\confirm\LPT1": named after the port.
ZVCNCCOM_API std::string percent_mailslot_name(int port);
ZVCNCCOM_API std::string confirm_mailslot_name(int port);

// The reading side; created by the receiver, removed when it closes.
class ZVCNCCOM_API MailslotReader {
 public:
  MailslotReader() = default;
  ~MailslotReader() { Close(); }
  MailslotReader(const MailslotReader&) = delete;
  MailslotReader& operator=(const MailslotReader&) = delete;

  // Fails when the name is in use by a live reader or cannot be made.
  bool Create(std::string_view name, size_t max_message = 256);
  bool IsOpen() const { return fd_ >= 0; }
  // Number of messages waiting (-1: cannot tell).
  int Waiting() const;
  // The next waiting message, or nothing when none waits.
  std::optional<std::string> Read();
  void Close();

 private:
  int fd_ = -1;
  size_t max_ = 256;
  std::string path_;
};

// The writing side: opens an existing mailslot.
class ZVCNCCOM_API MailslotWriter {
 public:
  MailslotWriter() = default;
  ~MailslotWriter() { Close(); }
  MailslotWriter(const MailslotWriter&) = delete;
  MailslotWriter& operator=(const MailslotWriter&) = delete;

  bool Open(std::string_view name);
  bool IsOpen() const { return fd_ >= 0; }
  // One message: the text and its terminating zero byte.
  bool Write(std::string_view text);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace zvcnc
