// The DXF import against dxflib's parse of the same text in one process:
// drawings of 10^4 and 10^5 entities (lines, arcs, light polylines and
// texts), and one whose entities are a 100 x 100 INSERT of a block. The
// import builds the detail as well; dxflib's handler does nothing.
#include <benchmark/benchmark.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <sstream>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_import.h"
#include "model/levels.h"

namespace {

// Generates DXF text in memory and times two parsers on it, so no disk access is measured. The
// text is a run of group pairs, a code line and then a value line, put together from single
// entities into a BLOCKS and an ENTITIES section. Each run makes its text once before the loop;
// the import run then needs a fresh detail for every pass, and the dxflib run a fresh reader and
// stream.
void group(std::string& s, int code, const std::string& value) {
  s += std::to_string(code);
  s += '\n';
  s += value;
  s += '\n';
}

std::string entity(int i) {
  std::string s;
  // Entities lie on a grid 1000 wide: number 12345 gets x = 345 and y = 12. The coordinates stay
  // strings, so that a fraction can be appended to them.
  const std::string x = std::to_string(i % 1000), y = std::to_string(i / 1000);
  switch (i % 4) {
    case 0:
      // The first pair spells out its type because the braced ones after it give the compiler
      // nothing to deduce the list's type from.
      for (auto [c, v] : {std::pair{0, std::string("LINE")}, {8, "L1"}, {10, x}, {20, y}, {30, "0"}, {11, x + ".5"},
                          {21, y + ".5"}, {31, "0"}})
        group(s, c, v);
      break;
    case 1:
      for (auto [c, v] : {std::pair{0, std::string("ARC")}, {8, "L2"}, {10, x}, {20, y}, {30, "0"}, {40, "0.4"},
                          {50, "10"}, {51, "200"}})
        group(s, c, v);
      break;
    case 2:
      // Order matters here: each code 10 starts a new vertex, and the bulge (42) belongs to the
      // vertex before it, so the segment from the second to the third vertex is the curved one.
      // Code 90 must match the number of vertices.
      for (auto [c, v] : {std::pair{0, std::string("LWPOLYLINE")}, {8, "L1"}, {90, "3"}, {70, "0"}, {10, x}, {20, y},
                          {10, x + ".3"}, {20, y}, {42, "0.5"}, {10, x + ".3"}, {20, y + ".3"}})
        group(s, c, v);
      break;
    default:
      for (auto [c, v] : {std::pair{0, std::string("TEXT")}, {8, "L3"}, {10, x}, {20, y}, {30, "0"}, {40, "0.2"},
                          {1, "T" + x}})
        group(s, c, v);
      break;
  }
  return s;
}

std::string drawing(int entities, bool inserted) {
  std::string s;
  group(s, 0, "SECTION");
  group(s, 2, "BLOCKS");
  group(s, 0, "BLOCK");
  group(s, 8, "0");
  group(s, 2, "CELL");
  group(s, 70, "0");
  group(s, 10, "0");
  group(s, 20, "0");
  group(s, 30, "0");
  // The block is written in both variants but used only by the INSERT. Its ten entities are three
  // lines, three arcs, two polylines and two texts.
  for (int i = 0; i < 10; ++i) s += entity(i);
  group(s, 0, "ENDBLK");
  group(s, 0, "ENDSEC");
  group(s, 0, "SECTION");
  group(s, 2, "ENTITIES");
  if (inserted) {
    // Codes 70 and 71 are the columns and rows, 44 and 45 their spacing. 100 x 100 copies of 10
    // entities make 100000, whatever the entities argument says.
    for (auto [c, v] : {std::pair{0, std::string("INSERT")}, {8, "0"}, {2, "CELL"}, {10, "0"}, {20, "0"}, {70, "100"},
                        {71, "100"}, {44, "1000"}, {45, "20"}})
      group(s, c, v);
  } else {
    for (int i = 0; i < entities; ++i) s += entity(i);
  }
  group(s, 0, "ENDSEC");
  group(s, 0, "EOF");
  return s;
}

// range(0): entities; range(1): 1 when they come from the 100 x 100 insert
// of a 10-entity block.
void BM_ImportDxf(benchmark::State& state) {
  const std::string text = drawing(static_cast<int>(state.range(0)), state.range(1) != 0);
  InitLevel();
  for (auto _ : state) {
    Detail* d = create_detail("bench");
    // ImportDxfText is given no detail, so the new one has to be set up before the call.
    new_detail(d);
    if (!zor2d::ImportDxfText(text, {}, "bench.dxf")) state.SkipWithError("import failed");
    // Taking the detail apart is kept off the clock, which leaves creating and filling it in the
    // measured time.
    state.PauseTiming();
    delete_detail(d);
    free2d(d);
    set_current_detail(nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (state.range(1) ? 100000 : state.range(0)));
}

// The adapter's callbacks are all empty, so dxflib's time is parsing alone.
struct Nothing : DL_CreationAdapter {};

void BM_DxflibParse(benchmark::State& state) {
  const std::string text = drawing(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    // The stream copies the text, and that copy is part of the measured time.
    std::istringstream in(text);
    Nothing handler;
    DL_Dxf dxf;
    if (!dxf.in(in, &handler)) state.SkipWithError("dxflib failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ImportDxf)->Args({10000, 0})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
// The insert drawing is left out, as dxflib reports an INSERT as one entity and does not expand
// it.
BENCHMARK(BM_DxflibParse)->Args({10000, 0})->Args({100000, 0})->Unit(benchmark::kMillisecond);
