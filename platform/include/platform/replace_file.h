#pragma once
// The one way the system replaces a user's file (model, NC program,
// drawing, settings, picture). The new contents go to a uniquely named
// temporary beside the target, which takes the target's name only after
// every write, the flush, the sync to disk and the close succeeded. So:
// - a failed save leaves the old file byte for byte and no temporary;
// - the file keeps the mode it had (a new one gets 0666 under the umask),
//   so a colleague who could read it still can;
// - the file is on disk when the save reports success (file and folder are
//   synced);
// - a symbolic link stays a link and its target is replaced;
// - saves in one folder at the same time never share a temporary;
// - a temporary left by a save that was killed is removed by the next save
//   of the same file;
// - a file-size limit is a write error, not the end of the program;
// - a target that is no regular file (a device such as /dev/null, a pipe)
//   cannot be replaced: it is written straight into, and only the write
//   errors are checked.
// Tests make any step fail through plat::fault (file_open, file_write,
// file_flush, file_close, file_rename).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace plat {

struct ReplaceOptions {
  // When set and the target exists, the old file is kept under this name
  // (replacing an older backup) when the new one takes its place.
  std::filesystem::path backup;
};

// A replacement under way, for writers that produce the file over several
// calls. Abandoned (temporary removed, target untouched) unless committed.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& target, ReplaceOptions options = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // The temporary, open for reading and writing ("w+b"); null when it could
  // not be made (error() says why).
  std::FILE* file() const { return file_; }
  // Checks, syncs and closes the temporary and puts it in the target's
  // place. false: error() says why, the target is as it was.
  bool commit();
  // Drops the temporary; the target stays as it was.
  void abandon();
  const std::string& error() const { return error_; }
  // The file actually replaced (a symbolic link followed to its target).
  const std::filesystem::path& target() const { return target_; }

 private:
  bool fail(const std::string& step, int err);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  ReplaceOptions options_;
  std::FILE* file_ = nullptr;
  void* stream_ = nullptr;
  bool had_target_ = false;
  bool in_place_ = false;  // a device or a pipe, written straight into
  std::string error_;
};

// Writes path through writer (false: a failure of its own; write errors are
// checked as well). true when the new file is in place; otherwise path is
// as it was and *error (when given) says why.
bool replace_file(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& writer,
                  const ReplaceOptions& options = {}, std::string* error = nullptr);

}  // namespace plat
