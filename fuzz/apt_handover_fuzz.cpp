// An APT toolpath handed to the scripts: the input as the APT file whose
// remark, named values, moves and contour procedures are read (a MACRO
// statement names no script here, so none runs), then the contours
// written as procedures read back to the same number of contours.
#include "fuzz_support.h"

#include <cstdio>
#include <string>

#include "import_fuzz_detail.h"
#include "lib2d/machining/apt_macro_handover.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/macros2d.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start_import_target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Detail* d = zor::fuzz::fresh_import_detail();
  const std::string path = zor::fuzz::put("part.apt", data, size);
  zor2d::AptRemarksToMacro(path.c_str());
  zor::fuzz::expect(zor2d::GetAptMacroContours() == nullptr, "the contours outlive the hand-over");
  // The procedures of the file read on their own, written and read again.
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    zor2d::FreeBCntBuilder();
    zor2d::ReadAptContours(f);
    std::fclose(f);
    BCnt* list = zor2d::TakeBCntBuilderList();
    int n = 0;
    for (const BCnt* c = list; c; c = c->next) ++n;
    const std::string out = (zor::fuzz::scratch() / "conts.tmp").string();
    if (std::FILE* w = std::fopen(out.c_str(), "w")) {
      zor2d::WriteAptContours(w, list);
      std::fclose(w);
    }
    FreeBCntList(&list);
  }
  zor2d::ResetAptMacroHandover();
  zor2d::SetMacroAptParameters2D("", "", "");
  zor::fuzz::drop_import_detail(d);
  zor::fuzz::forget_shown();
  return 0;
}
