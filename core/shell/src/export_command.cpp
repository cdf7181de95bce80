// The export command: its table of formats, the group pick, the file
// dialog and the writing.
#include "shell/export_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "model/ent_list.h"
#include "model/dxf_writer.h"
#include "model/iges_writer.h"
#include "model/model_file.h"
#include "model/point_text.h"
#include "model/session.h"
#include "model/sketch_writer.h"
#include "model/step_writer.h"
#include "mesh/stl_export.h"
#include "platform/replace_file.h"
#include "shell/entity_input.h"
#include "shell/file_dialogs.h"

namespace zor::shell {
namespace {

constexpr int kErrNoExport = 720;
constexpr int kErrCannotWrite = 120;
constexpr int kErrWriteFailed = 801;
constexpr int kMsgWriting = 129;
constexpr int kPromptPick = 471;

struct ExportFormat {
  int kind;
  int class_mask;  // element classes the pick admits
  int (*writer)(std::FILE*, EntListNode*);
  int filter;      // file dialog filter message (with 750, all files)
  // The writer's 0 means the file is not usable (a write failed): the
  // user's file is then left as it was. Otherwise 0 only says an entity
  // was left out of a file that is still whole.
  bool all_or_nothing;
};

const ExportFormat kFormats[] = {
    {1, 0x1F, IgesWriteEntities, 754, true},
    {2, 0x1F, DxfWriteEntities, 753, true},
    {3, 0x18, DxfWriteFaces, 753, true},
    {4, 0x1F, TextWriteEntities, 756, true},
    {7, 0x02, StepWriteEntities, 755, false},
    {8, 0x1F, WriteEntityList, 752, true},
};

const ExportFormat* format_of(int kind) {
  for (const ExportFormat& f : kFormats)
    if (f.kind == kind) return &f;
  return nullptr;
}

// The path offered again by the next export of the run: the STL file
// (0) or the sketch (1).
struct ExportPaths {
  std::string paths[2];
};
std::string& remembered_path(int which) { return zor::model::session().state<ExportPaths>().paths[which]; }

// The remembered path (the default name the first time) confirmed or
// changed in the save dialog of the filter; false when cancelled.
bool confirm_remembered(int which, const char* default_name, int filter, char (&path)[260]) {
  std::string& remembered = remembered_path(which);
  if (remembered.empty()) remembered = default_name ? default_name : "";
  std::memset(path, 0, sizeof path);
  std::strncpy(path, remembered.c_str(), sizeof path - 1);
  if (!ZorFileSaveDlg(path, nullptr, 2, filter, 750)) return false;
  remembered = path;
  return true;
}

// The sketch of the list written through the file replacement; error 120
// when it could not be.
int write_sketch(EntListNode* list, const char* path) {
  const bool written = plat::replace_file(path, [&](std::FILE* f) { return WmfWriteSketch(f, list) == 1; });
  if (!written) zor_error_message(kErrCannotWrite, path);
  return written ? 1 : 0;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" int ExportEntities(int kind, const char* default_name) {
  const ExportFormat* format = format_of(kind);
  if (!format) {
    zor_error_message(kErrNoExport);
    return 0;
  }
  EntListNode* list = nullptr;
  if (SelectGroup3D(kPromptPick, 0xFFFF, format->class_mask, &list) != 1) return 0;
  char path[260] = {0};
  std::strncpy(path, default_name ? default_name : "", sizeof path - 1);
  int written = 0;
  if (ZorFileSaveDlg(path, nullptr, 2, format->filter, 750)) {
    zor_message(kMsgWriting);
    bool writer_failed = false;
    written = plat::replace_file(path, [&](std::FILE* f) {
                writer_failed = format->writer(f, list) == 0 && format->all_or_nothing;
                return !writer_failed;
              })
                  ? 1
                  : 0;
    zor_message(0);
    if (!written) zor_error_message(writer_failed ? kErrWriteFailed : kErrCannotWrite, path);
  }
  DeselectGroup3D(list);
  return written;
}

extern "C" int ExportStl(const char* default_name) {
  EntListNode* list = nullptr;
  if (SelectGroup3D(kPromptPick, 0xFFFF, 0x18, &list) != 1) return 0;
  char path[260];
  int written = 0;
  if (confirm_remembered(0, default_name, 763, path)) {
    zor_message(kMsgWriting);
    written = WriteStlFile(list, path);
    zor_message(0);
  }
  DeselectGroup3D(list);
  return written;
}

extern "C" int ExportSketchWmf(const char* default_name) {
  EntListNode* list = nullptr;
  if (SelectGroup3D(kPromptPick, 0xFFFF, 0x1F, &list) != 1) return 0;
  char path[260];
  const int written = confirm_remembered(1, default_name, 761, path) ? write_sketch(list, path) : 0;
  DeselectGroup3D(list);
  return written;
}

extern "C" int Scetch3D_WMF(const char* path) {
  EntListNode* list = nullptr;
  if (SelectGroup3D(kPromptPick, 0xFFFF, 0x1F, &list) != 1) return 0;
  const int written = write_sketch(list, path ? path : "");
  DeselectGroup3D(list);
  return written;
}
