// The operation back ends of the 3D engraving and the equidistant milling.
#include "lib2d/machining/operation_back_ends.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/entry_table.h"
#include "contour/records.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/engraving_commands.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/machining/operation_instances.h"
#include "utils/param_store.h"

namespace zor2d {
namespace {

// A name of the request in a bounded buffer of our own.
struct BoundedName {
  char text[kRequestNameSize] = {};
  // Names longer than the buffer are cut to fit and still end with a terminating zero; a null
  // pointer becomes an empty string.
  explicit BoundedName(const char* from) { std::snprintf(text, sizeof text, "%s", from ? from : ""); }
};

// Null and empty paths count as absent. The error_code overload turns a file system error into
// false instead of an exception.
bool exists(const char* path) {
  std::error_code ec;
  return path && *path && std::filesystem::exists(path, ec);
}

// Writes back into the caller's buffer, which must hold kRequestNameSize bytes; a request without
// that buffer is left alone.
void set_request_name(OperationRequest* r, const char* name) {
  if (r->toolpath_name) std::snprintf(r->toolpath_name, kRequestNameSize, "%s", name ? name : "");
}

// What differs between the two operations.
template <class Params>
struct Operation {
  // Both records belong to the module variables and outlive the request; the rows below are built
  // from these same addresses.
  Params* strategy;
  Freza5Record* cutter;
  std::vector<ParamRow> strategyRows, cutterRows;
  void (*pack)(const Params&, std::uint8_t*);
  Params (*unpack)(const std::uint8_t*);
  int (*dialog)(HWND, Params*, Freza5Record*);
  int (*pick)(OperationRequest*, Params*, const Freza5Record&, const char*);
  int (*generate)(OperationRequest*, const Params&, const Freza5Record&, const char*);
};

// Commands 2, 3 and 5 break out of the switch and send the module records back through the
// request; 4, 6 and 7 return before that. A sub-command outside 2 to 7 does nothing and counts as
// success.
template <class Params>
int run(Operation<Params>& op, OperationRequest* r) {
  const int sub = r->sub_command;
  if (sub < 2 || sub > 7) return 1;
  if (sub == 3 || sub == 4) {
    *op.strategy = op.unpack(r->strategy);
    *op.cutter = UnpackFreza5Record(r->cutter);
  }
  switch (sub) {
    case 2:
      ParamRowsGet(op.strategyRows);
      ParamRowsGet(op.cutterRows);
      break;
    case 3: {
      HWND owner = reinterpret_cast<HWND>(static_cast<std::intptr_t>(r->value));
      // A refused dialog returns 0 before the packing below, so the request keeps the bytes it
      // came with.
      if (!op.dialog(owner, op.strategy, op.cutter)) return 0;
      break;
    }
    case 5: {
      const BoundedName file(r->file_name);
      // The same as command 2 but with the file read first; the rows must be fetched after it to
      // see its values.
      ZPRM_ReadIniFile(file.text);
      ParamRowsGet(op.strategyRows);
      ParamRowsGet(op.cutterRows);
      break;
    }
    case 4: {
      const BoundedName file(r->file_name);
      // The module records were loaded from the request above, so the file receives the request's
      // values.
      ParamRowsUpdateLocalIni(file.text, op.cutterRows);
      ParamRowsUpdateLocalIni(file.text, op.strategyRows);
      return 1;
    }
    case 6: {
      const BoundedName file(r->file_name);
      // Picking and generating work on records unpacked here, so the module variables keep their
      // values.
      Params p = op.unpack(r->strategy);
      return op.pick(r, &p, UnpackFreza5Record(r->cutter), file.text);
    }
    case 7: {
      const BoundedName file(r->file_name);
      return op.generate(r, op.unpack(r->strategy), UnpackFreza5Record(r->cutter), file.text);
    }
  }
  op.pack(*op.strategy, r->strategy);
  PackFreza5Record(*op.cutter, r->cutter);
  return 1;
}

int engraving_pick(OperationRequest*, Engraving3dParams* p, const Freza5Record&, const char* file) {
  // A pick that gives nothing writes no file and is not a failure of the
  // request: the caller sees no file.
  Engraving3d_PickGeometry(p->Closed, p->UsePrevGeom, file);
  return 1;
}

// The request's own name wins, even when nothing was made. Without one, a name is made up only if
// the run succeeded and the work toolpath exists.
int engraving_generate(OperationRequest* r, const Engraving3dParams& p, const Freza5Record& c, const char* file) {
  BeginToolpathRun2D();
  const int made = Engraving3d_Generate(p, c, file);
  const bool named = r->toolpath_name && *r->toolpath_name;
  if (named) {
    std::snprintf(CurrentToolpathFile(), kRequestNameSize, "%s", r->toolpath_name);
  } else if (made && exists(kWorkToolpath)) {
    InitPathName2D(CurrentToolpathFile());
    set_request_name(r, CurrentToolpathFile());
  }
  // Saving is given just the comment, so the current toolpath name has to be settled before it.
  if (made) SaveToolpathWithComment(r->comment);
  // An empty name tells the caller that there is no toolpath. An unnamed run that made nothing is
  // tested separately, because the current name was not set here and may belong to an existing
  // file.
  if (!exists(CurrentToolpathFile()) || (!named && !made)) set_request_name(r, "");
  FinishToolpathRun2D(0);
  return made ? 1 : 0;
}

// The pick may change the parameters through the pointer, so they are packed back into the
// request. The picked list is freed here and an empty pick still returns 1.
int milling_pick(OperationRequest* r, MillContEqwParams* p, const Freza5Record& c, const char* file) {
  BCnt* list = MillContEqw_PickContour(p, c, kEqwPickStore, file);
  PackMillContEqwParams(*p, r->strategy);
  FreeBCntList(&list);
  return 1;
}

int milling_generate(OperationRequest* r, const MillContEqwParams& p, const Freza5Record& c, const char* file) {
  BeginToolpathRun2D();
  const int made = MillContEqw_Generate(p, c, file);
  if (made) {
    // A name of one character counts as no name, unlike in engraving_generate.
    if (!r->toolpath_name || std::strlen(r->toolpath_name) <= 1) {
      InitPathName2D(CurrentToolpathFile());
      set_request_name(r, CurrentToolpathFile());
    } else {
      std::snprintf(CurrentToolpathFile(), kRequestNameSize, "%s", r->toolpath_name);
    }
    SaveToolpathWithComment(r->comment);
  }
  FinishToolpathRun2D(0);
  return made ? 1 : 0;
}

}  // namespace

void Zor2DRegisterOperationBackEnds() {
  // The entries are stored as untyped pointers, so whoever calls one must use the signature
  // int(OperationRequest*).
  ZorRegisterEntry("Engraving3d_Operation", reinterpret_cast<void*>(&Engraving3d_Operation));
  ZorRegisterEntry("MillContEqw_Operation", reinterpret_cast<void*>(&MillContEqw_Operation));
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int Engraving3d_Operation(OperationRequest* request) {
  if (!request) return 0;
  Engraving3dVariables& v = Engraving3dModuleVariables();
  Operation<Engraving3dParams> op{&v.strategy,
                                  &v.cutter,
                                  Engraving3dStrategyTable(&v.strategy),
                                  Freza5Table(kEngraving3dCutterKeys, &v.cutter),
                                  &PackEngraving3dParams,
                                  &UnpackEngraving3dParams,
                                  &Engraving3DDialog,
                                  &engraving_pick,
                                  &engraving_generate};
  return run(op, request);
}

int MillContEqw_Operation(OperationRequest* request) {
  if (!request) return 0;
  MillContEqwVariables& v = MillContEqwModuleVariables();
  Operation<MillContEqwParams> op{&v.strategy,
                                  &v.cutter,
                                  MillContEqwStrategyTable(&v.strategy),
                                  Freza5Table(kMillContCentCutterKeys, &v.cutter),
                                  &PackMillContEqwParams,
                                  &UnpackMillContEqwParams,
                                  &EqwContourMillDialog,
                                  &milling_pick,
                                  &milling_generate};
  return run(op, request);
}

}  // extern "C"
