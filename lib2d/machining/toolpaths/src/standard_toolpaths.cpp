// Standard toolpaths: toolpaths stored in a record library under the string
// of a drawing text, relative to the text's position, and placed again at
// picked texts (moved, turned with the text and mirrored with it).
#include "lib2d/machining/standard_toolpaths.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/input_wait.h"
#include "base/messages.h"
#include "lib2d/detail.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_copier.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kNoLibrary = 523, kNoStoredToolpath = 120;
constexpr int kNameStatus = 560, kReplaceQuestion = 565;
constexpr int kPickText = 608, kSelectTexts = 466;
constexpr int kTexts = 64;
constexpr double kLeast = 1.1920928955078125e-07;  // 2^-23
constexpr double kDegree = 0.017453292519943;

bool library_exists() {
  std::error_code ec;
  const std::string& path = StandardToolpathLibraryPath();
  return !path.empty() && std::filesystem::is_regular_file(plat::resolve_path(path), ec);
}

// The work file of one stored toolpath. The text's string names the
// record only: a drawing's text never becomes part of a file path.
struct WorkFile {
  std::filesystem::path folder = plat::make_temp_folder("zorstd");
  std::string path() const { return (folder / "standard.pth").string(); }
  ~WorkFile() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
};

// The chosen toolpath copied into the work file with the text's position
// at the origin; false when it could not be read or written.
bool write_relative(const char* source, const std::string& work, double x, double y) {
  ToolpathCopyState& s = ToolpathCopier();
  // A work file of the command's own folder, stored into the library and
  // removed: written straight.
  s.output = std::fopen(work.c_str(), "wb");
  if (!s.output) return false;
  ResetToolpathCopier();
  s.copy_state = kCopyFirst;
  bool ok = OpenCopyInput(source);
  if (ok) {
    set_transform_move(-x, -y);
    ok = CopyToolpathTransformed() == 1;
    set_transform_none();
  }
  if (s.input) std::fclose(s.input);
  s.input = nullptr;
  ok = !s.write_failed && ok;
  if (std::fclose(s.output) != 0) ok = false;
  s.output = nullptr;
  return ok;
}

// Stored under the name; a name taken is replaced when the user agrees.
void store(const std::string& work, const char* name) {
  const char* library = StandardToolpathLibraryPath().c_str();
  if (StoreLibraryRecord(library, work.c_str(), -1, name) != kLibNameTaken) return;
  if (get_alternative_u2d(kReplaceQuestion, 0, 1, 1) != 1) return;
  DeleteLibraryRecord(library, name);
  StoreLibraryRecord(library, work.c_str(), -1, name);
}

// One picked text's stored toolpath appended to "path.tmp".
void place_at(const Text2D* t) {
  AddTempPoint2D(t->x, t->y);
  const char* name = t->string ? t->string : "";
  message2d(kNameStatus, name);
  LibraryStream stream = 0;
  if (OpenLibraryStream(StandardToolpathLibraryPath().c_str(), name, &stream) > kLibDone) {
    error_message2d(kNoStoredToolpath, name);
    return;
  }
  const int mirror = t->height * t->width < -kLeast ? -1 : 1;
  if (InsertToolpathFragment(t->x, t->y, t->angle * kDegree, mirror, stream) == 1) {
    ToolpathCopyState& s = ToolpathCopier();
    s.first_copy = false;
    s.copy_state = kCopyMiddle;
  }
  CloseLibraryStream(stream);
}

}  // namespace

namespace {
struct StandardToolpathLibrary {
  std::string path;
};
}  // namespace

std::string& StandardToolpathLibraryPath() { return session_context2d().parts.get<StandardToolpathLibrary>().path; }

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int StoreStandardToolpaths(char* name) {
  if (!library_exists()) {
    error_message2d(kNoLibrary);
    return 0;
  }
  int status = 0, tool = 0;
  if (Prefrace(name, &status, &tool) == 0) return 0;
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kPickText, kTexts, &ref) < 1 || ref.kind != kKindText) return 0;
    const Text2D* t = static_cast<const Text2D*>(ref.object);
    AddTempPoint2D(t->x, t->y);
    const char* text = t->string ? t->string : "";
    message2d(kNameStatus, text);
    WorkFile work;
    if (!work.folder.empty() && write_relative(name, work.path(), t->x, t->y)) store(work.path(), text);
    if (Prefrace(name, &status, &tool) == 0) return 0;
  }
}

int PlaceStandardToolpaths() {
  ToolpathCopyState& s = ToolpathCopier();
  ResetToolpathCopier();
  s.copy_state = kCopyFirst;
  if (!library_exists()) {
    error_message2d(kNoLibrary);
    return 0;
  }
  bool created = false;
  for (;;) {
    ObjectList2D* picks = nullptr;
    if (SelectObjects2D(kSelectTexts, kTexts, &picks) < 1 || !picks) {
      FreeSelection2D(&picks);
      break;
    }
    if (!created) {
      if (!CreateCopyOutput()) {
        FreeSelection2D(&picks);
        return 0;
      }
      s.copy_state = kCopyFirst;
      created = true;
    }
    for (ObjectList2D* p = picks; p; p = p->next)
      if (p->ref && p->ref->kind == kKindText) place_at(static_cast<const Text2D*>(p->ref->object));
    FreeSelection2D(&picks);
  }
  return created ? FinishToolpathCopy(true) : 0;
}

}  // extern "C"
