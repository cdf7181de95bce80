/*
 * Builds the initial rows of the command table from compact constant tables and holds the table of
 * menu panels. groups() is the base: it gives each command id its handler, sub-code and module
 * mask. stored_command_rows() expands its spans into one row per id, then lays the other tables
 * over those rows by id: masks, tip messages, tip lines and panel buttons. These tables can only
 * refine ids that groups() has, since looking up an unknown id throws. The order of the result
 * matters too, because panel buttons are registered in row order.
 */
#include "command_rows.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "shell/command_handlers.h"
#include "shell/stock_definition.h"

namespace zor::shell {
namespace {

// Handlers of libraries the core does not link are reached by name.
template <size_t N>
struct EntryName {
  char text[N];
  // N counts the terminating null, so copying N characters keeps the text a C string that
  // call_entry can take. The public array member is what lets the type serve as a template
  // argument.
  constexpr EntryName(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Turns an entry name into a plain function that fits a CommandHandler, since a function pointer
// cannot carry the name itself. Each name makes its own function, so the pointer also identifies
// the group: mask_overrides() finds the M2D_Mill rows by comparing it.
template <EntryName Name>
int entry_thunk(int sub_code) {
  return call_entry(Name.text, sub_code);
}

// ids first..last map to sub-codes sub..sub + (last - first).
struct Span {
  // Both ends are included: {40302, 40304, 6} gives sub-codes 6, 7 and 8 to ids 40302, 40303 and
  // 40304.
  unsigned first;
  unsigned last;
  int sub;
};

struct Group {
  CommandHandler handler;
  // A row counts as enabled when it shares at least one bit with the module mask in force, so
  // several bits here mean that one of those modules is enough.
  unsigned mask;
  std::vector<Span> spans;
};

constexpr unsigned kAll = 0xFFFF;
// Bits 0x04, 0x08, 0x10, 0x20 and 0x40 together. Bits 1 and 2, which the drawing groups such as
// M2D_Lines and M3D_Lines carry, are not in it.
constexpr unsigned kMachining = 0x7C;

Span one(unsigned id, int sub) { return {id, id, sub}; }

// The tables of this file are constant: each is made on first use and only
// read after.
const std::vector<Group>& groups() {
  // An id belongs in one span only: the later tables find a row through a map from id to index,
  // which keeps just the last row of a repeated id. Sub-codes may repeat, so two ids can run the
  // same operation, as 40342 and 40558 both call M3D_Measure with 7. The order of the groups
  // becomes the order of the rows that have no panel button.
  static const std::vector<Group> g = {
      {HotKeyCommand, kAll,
       {{2101, 2104, 1}, one(2105, 11), {2106, 2107, 5}, {2108, 2110, 8}, one(2111, 12), one(2112, 7), {2113, 2115, 13},
        one(2202, 19), one(2505, 18), one(40016, 16), one(40047, 17), one(40236, 21), one(40297, 20), one(40590, 23)}},
      {M_hot_3D, kAll, {one(40547, 22)}},
      {M3D_File, 2,
       {{2001, 2003, 1}, one(2004, 5), one(2005, 4), {2012, 2014, 6}, one(2015, 11), one(40046, 10), {40060, 40061, 12},
        one(40540, 14), one(40609, 15)}},
      {ExitCommand, kAll, {one(2009, 0), one(40288, 0)}},
      {AboutBox, kAll, {one(40305, 1)}},
      {SettingsCommand, kAll, {one(40307, 0)}},
      {M3D_Import, 2, {one(2006, 3), {2010, 2011, 1}, one(40611, 4)}},
      {M3D_Points, 2, {{2337, 2342, 1}, one(40608, 7)}},
      {M3D_Lines, 2, {{2306, 2310, 1}, one(40301, 6), one(40518, 7), one(40537, 8), one(40613, 9)}},
      {M3D_Curves, 2,
       {{2311, 2322, 1}, one(40044, 13), one(40240, 14), one(40262, 16), one(40263, 15), one(40483, 17), one(40565, 18)}},
      {M3D_Arcs, 2, {one(40316, 1)}},
      {M3D_Circles, 2, {{40317, 40318, 1}}},
      {M3D_Srfs, 2, {{2323, 2327, 1}, {2329, 2336, 7}, one(40319, 15), one(40362, 16), one(40618, 17)}},
      {M3D_GeomObj, 2, {{40561, 40563, 1}, one(40621, 4)}},
      {M3D_Shell, 2, {{40001, 40010, 1}, one(40614, 11)}},
      {ShadingCommand, 2, {one(40045, 1), one(40530, 2), one(40591, 3), one(40597, 4), {40615, 40617, 5}}},
      {M3D_ModCrv, 2,
       {{40011, 40015, 1}, one(40048, 6), one(40058, 7), one(40070, 8), one(40516, 9), one(40548, 10)}},
      {M3D_Trans, 2, {{2401, 2409, 1}, {40363, 40366, 10}}},
      {LevelCommand, kAll, {one(2503, 3), one(40577, 4)}},
      {M3D_Measure, 2,
       {{40033, 40038, 1}, one(40342, 7), {40554, 40557, 1}, one(40558, 7), one(40559, 5), one(40569, 8)}},
      {M3D_MezUtil, 2, {one(40032, 1)}},
      {M3D_MillBnd, 2, {{40026, 40031, 1}, one(40578, 7)}},
      {Path3DMenu, 4,
       {{40021, 40022, 1}, {40024, 40025, 4}, {40484, 40486, 6}, {40522, 40524, 9}, one(40531, 12), one(40568, 13),
        one(40622, 14)}},
      {StockBlockCommand, 4, {{40628, 40630, 0}}},
      {Path5xMenu, 4,
       {one(40571, 2), one(40572, 1), {40573, 40576, 3}, {40593, 40596, 7}, {40623, 40626, 12}, one(40627, 11)}},
      {entry_thunk<"DncSend">, kMachining, {one(40310, 1)}},
      {M3D_Macros, 2, {{40039, 40042, 1}}},
      {PathMenu, kMachining, {one(40017, 1), one(40018, 5), one(40019, 4), one(40020, 3), one(40043, 2), one(40579, 6)}},
      {M3D_MlTrans, kMachining, {{40049, 40057, 1}}},
      {AptMenu, kMachining, {one(40239, 3), {40266, 40267, 1}, one(40308, 4), {40550, 40551, 1}}},
      {RunPostTool, kMachining, {one(40300, 1), one(40549, 1), one(40560, 2)}},
      {M3D_Planes, 2,
       {one(40258, 1), {40260, 40261, 3}, one(40265, 5), {40302, 40304, 6}, one(40320, 2), {40343, 40344, 9},
        {40346, 40348, 12}, one(40349, 11), {40375, 40376, 15}}},
      {Leave2DCommand, kAll, {one(40068, 0)}},
      {OpenStartupModel, kAll, {one(101, 1)}},
      {Start2DOnly, kAll, {one(40290, 1)}},
      {OpenLastFileCommand, kAll, {{40321, 40329, 1}}},
      {PopupEntityCommand, kAll, {{40332, 40340, 1}}},
      {ShowHiddenMenuItems, kAll, {one(40620, 1)}},
      {entry_thunk<"M2D_Points">, 1, {{40071, 40080, 1}}},
      {entry_thunk<"M2D_Lines">, 1, {{40081, 40088, 1}, one(40293, 9), {40541, 40542, 10}}},
      {entry_thunk<"M2D_Arcs">, 1, {{40093, 40099, 1}, {40101, 40104, 8}}},
      {entry_thunk<"M2D_Curves">, 1, {{40121, 40129, 1}}},
      {entry_thunk<"M2D_Contours">, 1,
       {{40130, 40133, 1}, one(40134, 6), one(40238, 5), {40525, 40526, 7}, one(40532, 9)}},
      {entry_thunk<"M2D_Text">, 1,
       {{40135, 40138, 1}, one(40139, 6), one(40140, 5), {40141, 40143, 7}, one(40294, 10), {40587, 40589, 11},
        one(40598, 14)}},
      {entry_thunk<"M2D_File">, 1,
       {{40062, 40063, 1}, {40065, 40066, 3}, one(40148, 5), one(40289, 7), one(40291, 6), one(40298, 9),
        one(40546, 10)}},
      {entry_thunk<"M2D_Import">, 1, {{40154, 40156, 1}, one(40379, 4)}},
      {entry_thunk<"M2D_Export">, 1,
       {{40144, 40145, 1}, one(40146, 6), one(40147, 4), one(40153, 5), one(40380, 3)}},
      {entry_thunk<"M2D_Prim">, 1, {{40158, 40164, 2}, one(40165, 1), one(40351, 9), one(40378, 10), one(40517, 11)}},
      {entry_thunk<"M2D_Modify">, 1, {{40166, 40169, 2}, one(40170, 1), one(40182, 6), one(40306, 7), one(40544, 8)}},
      {entry_thunk<"M2D_Macro">, 1, {one(40171, 2), one(40172, 4), one(40173, 3), one(40174, 1)}},
      {entry_thunk<"M2D_Trans">, 1, {one(40089, 1), {40175, 40181, 2}, {40381, 40382, 9}, one(40538, 11)}},
      {entry_thunk<"M2D_Measure">, 1, {{40183, 40185, 1}, {40186, 40189, 5}, one(40237, 4), one(40567, 9)}},
      {entry_thunk<"M2D_Utils">, 1,
       {one(40190, 1), {40193, 40195, 2}, one(40199, 5), one(40315, 6), {40372, 40374, 7}, {40533, 40535, 10},
        one(40539, 13), one(40543, 14)}},
      {entry_thunk<"M2D_InOut">, 1, {one(40282, 1)}},
      {entry_thunk<"M2D_Mill">, 0x40,
       {one(40209, 7), {40225, 40229, 1}, one(40232, 6), {40312, 40314, 8}, one(40341, 11), one(40367, 12),
        {40368, 40369, 14}, one(40370, 13), {40527, 40528, 16}, one(40536, 18), one(40566, 20), one(40610, 21),
        one(40612, 19)}},
      {entry_thunk<"M2D_Punch">, 8, {one(40545, 1), {40582, 40586, 2}}},
      {entry_thunk<"M2D_3DMill">, 8, {one(40580, 1)}},
      {entry_thunk<"M2D_ZorE2d">, kMachining, {{40352, 40361, 1}}},
      {entry_thunk<"M2D_Path">, kMachining, {{40220, 40224, 1}, one(40371, 6)}},
      {entry_thunk<"M2D_TranPath">, kMachining, {one(40200, 4), {40233, 40235, 1}, one(40292, 5)}},
      {MenuStubHandler, 1,
       {one(40383, 1), one(40385, 2), {40396, 40399, 3}, {40406, 40407, 10}, one(40409, 23), one(40410, 25),
        one(40411, 24), {40418, 40419, 46}, one(40424, 7), {40425, 40427, 26}, one(40430, 34), one(40431, 38),
        one(40432, 63), one(40434, 36), one(40435, 40), {40436, 40437, 48}, {40438, 40439, 8}, {40442, 40446, 14},
        one(40447, 20), one(40448, 22), {40449, 40453, 29}, one(40454, 35), one(40455, 37), one(40456, 39),
        {40457, 40460, 41}, one(40461, 19), {40462, 40467, 50}, {40469, 40475, 56}, {40476, 40482, 64},
        {40487, 40515, 71}}},
      {entry_thunk<"M2D_Dim">, 1, {{40268, 40279, 1}}},
  };
  return g;
}

// Module masks that differ from their group's. The machining group mixes
// the modules: marking, cutting and punching-side drilling (8), turning
// (0x10), wire cutting (0x20), milling (0x40), and the shared tools of
// several machining modules.
const std::map<unsigned, unsigned>& mask_overrides() {
  static const std::map<unsigned, unsigned> m = [] {
    std::map<unsigned, unsigned> r;
    // The M3D_Planes group has mask 2. Of its ids, 40258 is opened to every bit of kAll, while
    // 40375 and 40376 move to the machining bits and no longer answer to 2.
    r[40258] = kAll;
    r[40375] = r[40376] = kMachining;
    // M2D_Mill by sub-code.
    const std::map<int, unsigned> by_sub = {{1, 0x40},  {2, 0x40},  {3, 8},     {4, 0x40},  {5, 0x40},  {6, 0x48},
                                            {7, 0x40},  {8, 8},     {9, 0x10},  {10, 0x10}, {11, 0x48}, {12, 0x20},
                                            {13, 0x20}, {14, 8},    {15, 0x48}, {16, 0x10}, {17, 0x40}, {18, 0x40},
                                            {19, 8},    {20, 0x68}, {21, 0x68}};
    // The mask follows the sub-code, so the spans are walked again to work it out: 40313 lies in
    // {40312, 40314, 8}, has sub-code 9 and gets 0x10. Each sub-code the group uses needs an entry
    // in by_sub, since at() throws on a missing one.
    for (const auto& g : groups())
      if (g.handler == &entry_thunk<"M2D_Mill">)
        for (const auto& s : g.spans)
          for (unsigned id = s.first; id <= s.last; ++id) r[id] = by_sub.at(s.sub + static_cast<int>(id - s.first));
    return r;
  }();
  return m;
}

// Tool-tip messages by command id.
struct TipSpan {
  int message;
  std::vector<Span> ids;  // sub unused
};

Span ids(unsigned first, unsigned last) { return {first, last, 0}; }
Span id1(unsigned id) { return {id, id, 0}; }

const std::vector<TipSpan>& tips() {
  // Ids under one message may come from several groups. The line defaults to the sub-code, so 2401
  // of M3D_Trans and 40049 of M3D_MlTrans, both with sub-code 1, show the same first line of
  // message 807. Ids not listed here keep message 0, for which GetCommandTipText gives "**".
  static const std::vector<TipSpan> t = {
      {62, {id1(40310)}},
      {106, {ids(40135, 40143), id1(40294), ids(40587, 40589), id1(40598)}},
      {800, {id1(40560)}},
      {801, {ids(2337, 2342), id1(40608)}},
      {802, {ids(2306, 2310), id1(40301), id1(40518), id1(40537), id1(40613)}},
      {803, {ids(2311, 2321), id1(40240), ids(40262, 40263), id1(40565)}},
      {804, {ids(2323, 2327), ids(2329, 2334), id1(2336), id1(40319), id1(40362)}},
      {805, {id1(2322), id1(40044)}},
      {806, {ids(40001, 40010), id1(40614)}},
      {807, {ids(2401, 2409), ids(40049, 40057), ids(40363, 40366)}},
      {808, {ids(40039, 40042)}},
      {809, {id1(40239), ids(40266, 40267), id1(40300), id1(40308), ids(40375, 40376), ids(40549, 40551)}},
      {810, {ids(40316, 40318), id1(40483)}},
      {812, {id1(40545), ids(40582, 40586)}},
      {832, {id1(40209), ids(40225, 40229), id1(40232), ids(40312, 40314), id1(40367), id1(40370)}},
      {833, {ids(40071, 40080)}},
      {834, {ids(40081, 40088), id1(40293), ids(40541, 40542)}},
      {835, {ids(40093, 40099)}},
      {836, {ids(40101, 40104)}},
      {837, {ids(40121, 40129)}},
      {838, {ids(40130, 40134), id1(40238), ids(40525, 40526)}},
      {839, {ids(40268, 40279)}},
      {840, {ids(40166, 40170), id1(40182), id1(40306), id1(40544)}},
      {841, {id1(40089), ids(40175, 40181), ids(40381, 40382)}},
      {842, {id1(40190), ids(40193, 40195), id1(40199), id1(40282), id1(40315), ids(40372, 40374)}},
      {849, {ids(40352, 40361)}},
      {851, {ids(40033, 40038), id1(40342), ids(40554, 40559), id1(40569)}},
      {852, {ids(40026, 40031), id1(40578)}},
      {853, {id1(40032)}},
      {854, {ids(40021, 40022), ids(40024, 40025), ids(40484, 40486), ids(40522, 40524), id1(40531)}},
      {855, {ids(40017, 40020), id1(40043), ids(40220, 40224), id1(40371), id1(40579)}},
      {856, {id1(40258), ids(40260, 40261), id1(40265), ids(40302, 40304), id1(40320)}},
      {857, {ids(40011, 40015), id1(40058), id1(40070), id1(40516), id1(40548)}},
      {862, {id1(40200), ids(40233, 40235), id1(40292)}},
  };
  return t;
}

// Tip lines that differ from the sub-code.
const std::map<unsigned, int>& tip_line_overrides() {
  static const std::map<unsigned, int> m = {
      {40317, 2}, {40318, 3}, {40240, 2}, {40263, 4}, {2322, 1},  {40044, 2}, {2312, 0},  {2314, 0},  {40262, 0},
      {40483, 4}, {40565, 0}, {40319, 14}, {2336, 13}, {40362, 15}, {40014, 5}, {40015, 6}, {40058, 4}, {40070, 7},
      {40516, 8}, {40569, 6}, {40531, 3}, {40310, 4}, {40579, 7}, {40300, 5}, {40560, 9}, {40375, 3}, {40549, 5},
      {40376, 4}, {40320, 5}, {40260, 2}, {40261, 3}, {40265, 4}, {40101, 1}, {40102, 2}, {40103, 3}, {40104, 4},
      {40587, 10}, {40588, 10}, {40589, 10}, {40598, 10}, {40544, 9}, {40315, 5}, {40282, 6}, {40199, 7},
      {40372, 8}, {40373, 9}, {40374, 10}};
  return m;
}

// Panel buttons of the table rows, in the order they are registered:
// panel, bitmap strip, then (id, 0-based image) pairs.
struct PanelButtons {
  const char* panel;
  // Panels may share a strip: MN_MACROS and MN_2D_MACROS both use 28.
  int strip;
  std::vector<std::pair<unsigned, int>> buttons;
};

// Ids and images rise together: run(40363, 40366, 9) gives images 9 to 12, carrying on from
// run(2401, 2409, 0) with images 0 to 8. A last id below the first gives an empty list.
std::vector<std::pair<unsigned, int>> run(unsigned first, unsigned last, int image) {
  std::vector<std::pair<unsigned, int>> r;
  for (unsigned id = first; id <= last; ++id) r.emplace_back(id, image++);
  return r;
}

// Keeps the parts in the order given, which becomes the button order of the panel.
std::vector<std::pair<unsigned, int>> join(std::initializer_list<std::vector<std::pair<unsigned, int>>> parts) {
  std::vector<std::pair<unsigned, int>> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

const std::vector<PanelButtons>& panel_buttons() {
  using V = std::vector<std::pair<unsigned, int>>;
  // Button order and image index are independent: in MN_SHELL 40614 comes second but shows image
  // 10. Two buttons may share an image, as 2338 and 40608 do in MN_POINTS. An id may stand here
  // only once, though: a second place would store a second row with the same id.
  static const std::vector<PanelButtons> p = {
      {"MN_POINTS", 3, V{{2337, 0}, {2338, 1}, {2339, 2}, {2340, 3}, {2341, 4}, {2342, 5}, {40608, 1}}},
      {"MN_LINES", 10, V{{2306, 0}, {2307, 1}, {2308, 2}, {2309, 3}, {2310, 4}, {40613, 8}, {40301, 5}, {40537, 7}}},
      {"MN_CURVES", 11,
       V{{2311, 0}, {40316, 1}, {40317, 2}, {40318, 3}, {40240, 4}, {2313, 5}, {40263, 6}, {2315, 7}, {2322, 8}, {40044, 9}}},
      {"MN_CRVUTL", 18, V{{2316, 0}, {2317, 1}, {2318, 2}, {2319, 3}, {2320, 4}, {2321, 5}, {40483, 6}}},
      {"MN_SRFS", 13,
       V{{2323, 0}, {2324, 1}, {40319, 2}, {2325, 3}, {2326, 4}, {2327, 5}, {2329, 7}, {2330, 8}, {2331, 9}, {2332, 10},
         {2333, 11}, {2334, 12}, {2336, 13}, {40362, 14}}},
      {"MN_SHELL", 17,
       V{{40001, 0}, {40614, 10}, {40002, 1}, {40003, 2}, {40004, 3}, {40005, 4}, {40006, 5}, {40007, 6}, {40008, 7},
         {40009, 8}, {40010, 9}}},
      {"MN_MODCRV", 15, V{{40011, 0}, {40012, 1}, {40013, 2}, {40014, 3}, {40015, 4}, {40058, 5}}},
      {"MN_TRANS", 16, join({run(2401, 2409, 0), run(40363, 40366, 9)})},
      {"MN_MEASURE", 2, join({run(40033, 40038, 0), V{{40342, 6}}})},
      {"MN_MEZUTIL", 2, V{{40032, 0}}},
      {"MN_MILLBND", 29, join({run(40026, 40031, 0), V{{40578, 6}}})},
      {"MN_CRPATH", 14,
       V{{40021, 0}, {40524, 1}, {40022, 2}, {40523, 3}, {40024, 5}, {40484, 6}, {40485, 7}, {40486, 8}, {40522, 9},
         {40025, 10}, {40531, 4}}},
      {"MN_MACROS", 28, run(40039, 40042, 0)},
      {"MN_PATH", 26, V{{40017, 0}, {40043, 1}, {40020, 2}, {40019, 3}, {40018, 4}, {40579, 6}}},
      {"MN_MLTRANS", 16, run(40049, 40057, 0)},
      {"MN_APT", 30, V{{40266, 0}, {40267, 1}, {40239, 2}, {40300, 3}, {40308, 4}}},
      {"MN_2D_APT", 30, V{{40550, 0}, {40551, 1}, {40375, 2}, {40549, 3}, {40376, 4}}},
      {"MN_PLANES", 12,
       V{{40258, 0}, {40320, 1}, {40260, 2}, {40261, 3}, {40265, 4}, {40302, 5}, {40303, 6}, {40304, 7}}},
      {"MN_2D_POINTS", 6, V{{40071, 0}, {40072, 1}, {40077, 2}, {40078, 3}, {40079, 4}, {40080, 5}}},
      {"MN_2D_LINES", 7, join({run(40081, 40088, 0), V{{40293, 8}}})},
      {"MN_2D_ARCS", 8, join({run(40093, 40099, 0), run(40101, 40104, 7)})},
      {"MN_2D_CURVES", 9, run(40121, 40129, 0)},
      {"MN_2D_CNTS", 19,
       V{{40130, 0}, {40131, 1}, {40132, 2}, {40133, 3}, {40238, 4}, {40134, 5}, {40525, 6}, {40526, 7}}},
      {"MN_2D_TEXT", 27,
       V{{40135, 0}, {40136, 1}, {40137, 2}, {40138, 3}, {40140, 4}, {40139, 5}, {40141, 6}, {40142, 7}, {40143, 8},
         {40294, 9}}},
      {"MN_2D_MODIF", 21, V{{40170, 0}, {40166, 1}, {40167, 2}, {40168, 3}, {40169, 4}, {40182, 5}, {40306, 6}}},
      {"MN_2D_MACROS", 28, V{{40174, 0}, {40171, 1}, {40173, 2}, {40172, 3}}},
      {"MN_2D_TRANS", 22, join({V{{40089, 0}}, run(40175, 40181, 1), V{{40381, 8}, {40382, 9}}})},
      {"MN_2D_UTIL", 24,
       V{{40190, 0}, {40193, 1}, {40194, 2}, {40195, 3}, {40315, 4}, {40282, 5}, {40199, 6}, {40372, 7}, {40373, 8},
         {40374, 9}}},
      {"MN_2D_PUNCH", 31, join({V{{40545, 0}}, run(40582, 40586, 1)})},
      {"MN_2D_PATH", 26, join({run(40220, 40224, 0), V{{40371, 5}}})},
      {"MN_2D_PTRN", 25, V{{40233, 0}, {40234, 1}, {40235, 2}, {40200, 3}, {40292, 4}}},
      {"MN_2D_DIM", 20, run(40268, 40279, 0)},
  };
  return p;
}

// The machining rows whose buttons are the fixed ones of MN_2D_MILL carry
// their sub-code as image index but no panel.
constexpr unsigned kFixedMillButtons[] = {40225, 40226, 40227, 40228, 40229, 40232, 40209, 40312, 40313, 40314, 40367, 40370};

}  // namespace

const MenuPanelEntry kMenuPanelTable[kPanelRows] = {
    {40280, "MN_APT", 1, 800, 8, 0},      {3162, "MN_CRPATH", 1, 800, 6, 0},    {40529, "MN_CRVUTL", 1, 105, 11, 1},
    {3067, "MN_CURVES", 1, 105, 4, 1},    {3066, "MN_LINES", 1, 105, 3, 1},     {3070, "MN_MODCRV", 1, 105, 7, 1},
    {3072, "MN_MACROS", 1, 105, 10, 1},   {3074, "MN_MAIN1", 0, 800, 1, 1},     {3076, "MN_MEZUTIL", 1, 800, 3, 0},
    {3073, "MN_MEASURE", 1, 800, 2, 1},   {3063, "MN_MILL", 0, 105, 1, 0},      {3077, "MN_MILLBND", 1, 800, 4, 0},
    {3075, "MN_PATH", 1, 800, 7, 0},      {3170, "MN_PLANES", 1, 105, 9, 1},    {3065, "MN_POINTS", 1, 105, 2, 1},
    {3078, "MN_MLTRANS", 1, 800, 5, 0},   {3069, "MN_SHELL", 1, 105, 6, 1},     {3068, "MN_SRFS", 1, 105, 5, 1},
    {3071, "MN_TRANS", 1, 105, 8, 1},     {40295, "MN_2D_APT", 1, 831, 4, 0},   {3155, "MN_2D_ARCS", 1, 830, 4, 1},
    {3134, "MN_2D_CNTS", 1, 830, 6, 1},   {3156, "MN_2D_CURVES", 1, 830, 5, 1}, {3135, "MN_2D_DIM", 1, 830, 8, 1},
    {3154, "MN_2D_LINES", 1, 830, 3, 1},  {3158, "MN_2D_MAIN", 0, 831, 1, 1},   {3157, "MN_2D_MILL", 0, 830, 1, 0},
    {3138, "MN_2D_MODIF", 1, 830, 9, 1},  {40287, "MN_2D_PATH", 1, 831, 2, 0},  {3153, "MN_2D_POINTS", 1, 830, 2, 1},
    {40296, "MN_2D_PTRN", 1, 831, 3, 0},  {40581, "MN_2D_PUNCH", 1, 831, 6, 0}, {3136, "MN_2D_TRANS", 1, 830, 10, 1},
    {40281, "MN_2D_TEXT", 1, 830, 7, 1},  {3137, "MN_2D_UTIL", 1, 830, 11, 1},
};

// The steps depend on their order. All rows must exist before the index is made, the tip pass must
// come before the line overrides, and masks, tips and images must be in place before rows are
// copied to the result, as later changes to the working rows would not reach the copies.
std::vector<CommandEntry> stored_command_rows() {
  std::vector<CommandEntry> rows;
  // At first a row has the mask of its group, no tip, no image and an empty panel name. The span
  // {2337, 2342, 1} makes six rows with sub-codes 1 to 6.
  for (const auto& g : groups())
    for (const auto& s : g.spans)
      for (unsigned id = s.first; id <= s.last; ++id)
        rows.push_back({id, g.handler, s.sub + static_cast<int>(id - s.first), 0, 0, "", 0, 0, g.mask});

  // The indices stay right while the tables below are applied, as rows no longer grows or changes
  // order. Reading them with at() makes an id that groups() lacks throw at the first build, where
  // operator[] would quietly give index 0 and change the wrong row.
  std::map<unsigned, size_t> at;
  for (size_t i = 0; i < rows.size(); ++i) at[rows[i].id] = i;
  for (const auto& [id, mask] : mask_overrides()) rows[at.at(id)].module_mask = mask;
  for (const auto& t : tips())
    for (const auto& s : t.ids)
      for (unsigned id = s.first; id <= s.last; ++id) {
        auto& r = rows[at.at(id)];
        r.tip_message = t.message;
        // The sub-code is only the default line; the next pass replaces it for the ids in
        // tip_line_overrides().
        r.tip_line = r.sub_code;
      }
  for (const auto& [id, line] : tip_line_overrides()) rows[at.at(id)].tip_line = line;
  // These rows get an image but keep an empty panel name, so RegisterTableButtons passes over
  // them. 40209, for one, gets image 7 from its sub-code.
  for (unsigned id : kFixedMillButtons) rows[at.at(id)].image = rows[at.at(id)].sub_code;

  // Stored order: the panel rows in their button order, then the rest.
  std::vector<CommandEntry> stored;
  std::vector<bool> taken(rows.size(), false);
  for (const auto& p : panel_buttons())
    for (const auto& [id, image] : p.buttons) {
      size_t i = at.at(id);
      rows[i].panel = p.panel;
      rows[i].strip = p.strip;
      // Stored from 1, so that 0 is left for rows without an image; RegisterTableButtons takes the
      // 1 off again. 2306, the first button of MN_LINES, has image 0 in the table and 1 in its
      // row.
      rows[i].image = image + 1;
      stored.push_back(rows[i]);
      taken[i] = true;
    }
  // Rows without a panel button follow in the order of groups(), so no row is lost.
  for (size_t i = 0; i < rows.size(); ++i)
    if (!taken[i]) stored.push_back(rows[i]);
  return stored;
}

}  // namespace zor::shell
