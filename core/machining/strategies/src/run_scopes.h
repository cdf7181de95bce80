#pragma once
// What the strategies' steps release on every way out: a temporary entity
// of the model, the progress bar and an old toolpath file being read.
#include <cstdio>
#include <memory>

#include "base/messages.h"
#include "passes/pass_module_b.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_files.h"

#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::strategies {

struct EntityDeleter {
  void operator()(Obj3D* e) const { Obj3D_Delete(e); }
};
using OwnedEntity = std::unique_ptr<Obj3D, EntityDeleter>;

// The progress bar (message 0) from construction to destruction.
struct ProgressScope {
  ProgressScope() { model::init_progress(0); }
  ~ProgressScope() { model::close_progress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
};

// The pocket module's clean-up switched for one run; the caller's setting
// is put back on every way out.
class PassModuleBCleanUpScope {
 public:
  explicit PassModuleBCleanUpScope(int on) : kept_(PassModuleBCleanUp()) { PassModuleBSetCleanUp(on); }
  ~PassModuleBCleanUpScope() { PassModuleBSetCleanUp(kept_); }
  PassModuleBCleanUpScope(const PassModuleBCleanUpScope&) = delete;
  PassModuleBCleanUpScope& operator=(const PassModuleBCleanUpScope&) = delete;

 private:
  int kept_;
};

// An old text toolpath opened for reading in a fresh path frame (error 120
// and a null file when it cannot be opened); the frame is ended and the
// file closed on every way out.
struct OldPathFile {
  std::FILE* f;
  explicit OldPathFile(const char* path) : f(toolpath::open_file(path, "r")) {
    if (!f) {
      zor_error_message(120, path);
      return;
    }
    ResetPathFrame();
  }
  ~OldPathFile() {
    if (!f) return;
    EndPathFrame();
    std::fclose(f);
  }
  OldPathFile(const OldPathFile&) = delete;
  OldPathFile& operator=(const OldPathFile&) = delete;
};

// The header of an old toolpath read past; false when the file ends there.
inline bool SkipPathHeader(std::FILE* f) {
  double D = 0.0, R = 0.0, L = 0.0, height = 0.0;
  int code = 0;
  return ReadPathHeader(f, &D, &R, &L, &code, &height) != kRecordEnd;
}

}  // namespace zor::strategies
