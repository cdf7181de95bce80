#pragma once
// The cutter of a 3D strategy as its dialog's cutter page holds it; the
// page of the 2D library takes the same record.
#include <cstdint>

extern "C" {

struct CutterRecord {
  double D = 20.0;       // diameter
  double R = 5.0;        // corner radius
  double L = 60.0;       // length
  double taper = 0.0;    // degrees
  double tip_diameter = 0.0;
  double total_length = 0.0;
  std::int32_t teeth = 0;
  std::int32_t position = 1;  // the position code of the toolpath header
  std::int32_t type = 1;
  std::int32_t database_id = 0;
  char name[256] = "default";
};

}  // extern "C"

static_assert(sizeof(CutterRecord) == 320, "the cutter page's record");
