// The cutter page's variables, the per-type rules and the exports that move
// a cutter in and out of the page.
#include "lib2d/machining/cutter_page.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cutter_page_rules.h"
#include "lib2d/context2d.h"
#include "lib2d/settings2d.h"
#include "shell/command_handlers.h"
#include "toolpath/cutter_record.h"
#include "lib2d/machining/cone_geometry.h"

namespace zor2d {
namespace {

Freza5Record type_memory(double d, double r, double l, double k, double tip, double lmax, const char* name) {
  Freza5Record f;
  f.Diametr = d;
  f.Radius = r;
  f.Length = l;
  f.Konus = k;
  f.Min_diametr = tip;
  f.Length_max = lmax;
  f.Numteeth = 2;
  f.Position = 1;
  f.Type = 1;
  f.Uidentificator = 1;
  std::snprintf(f.Name, sizeof f.Name, "%s", name);
  return f;
}

// The presets already satisfy ApplyCutterTypeRules: the torus of diameter 6 and radius 1 has a
// Min_diametr of 6 - 2 * 1 = 4, the sphere of diameter 6 a radius of 3.
CutterPageState initial_state() {
  CutterPageState s;
  Freza5Record& c = s.cutter;
  c.Diametr = c.Radius = c.Length = c.Konus = c.Min_diametr = c.Length_max = 10.0;
  c.Numteeth = c.Position = 1;
  std::snprintf(c.Name, sizeof c.Name, "default");
  s.memory[0] = type_memory(6.0, 0, 10.0, 0, 6.0, 0, "DCilinder");
  s.memory[1] = type_memory(6.0, 1.0, 10.0, 0, 4.0, 0, "DTor");
  s.memory[2] = type_memory(6.0, 3.0, 10.0, 0, 0, 0, "DSphere");
  s.memory[3] = type_memory(4.0, 0, 3.0, 30.0, 0.1, 20.0, "DKonus");
  return s;
}

// At most kCutterNameSize - 1 characters are copied, so the zero fill leaves a terminator at the
// end. The buffers must differ, since the target is cleared before the source is read.
void copy_name(char* to, const char* from) {
  // Zero-filled, so that the whole field is as a fresh record's.
  std::memset(to, 0, kCutterNameSize);
  std::memcpy(to, from, strnlen(from, kCutterNameSize - 1));
}

}  // namespace

CutterPageState& CutterPage() {
  return detail_context2d().parts.get<CutterPageState>([] { return initial_state(); });
}

void ResetCutterPage() { CutterPage() = initial_state(); }

// Derives the sizes that a type fixes from the ones it leaves free. A torus of diameter 10 and
// radius 2 gets a Min_diametr of 6; a sphere of diameter 10 gets a radius of 5 and a Min_diametr
// of 0. Other types, the conical one among them, keep their values.
void ApplyCutterTypeRules(CutterPageState& s) {
  Freza5Record& c = s.cutter;
  switch (s.type) {
    case kCylindrical: c.Radius = 0; c.Min_diametr = c.Diametr; c.Konus = 0; break;
    case kToroidal: c.Min_diametr = c.Diametr - 2.0 * c.Radius; c.Konus = 0; break;
    case kSpherical: c.Min_diametr = 0; c.Radius = c.Diametr / 2.0; c.Konus = 0; break;
    default: break;
  }
}

ConeShape CutterPageCone(const CutterPageState& s) {
  return {s.cutter.Min_diametr, s.cutter.Radius, s.cutter.Konus, s.cutter.Length};
}

// Of the page's types the cone alone has its diameter and length tied together; mode picks which
// of the two is recomputed.
void CutterPageDependentSize(CutterPageState& s) {
  if (s.type == kConical)
    ConeDependentSize(s.mode, CutterPageCone(s), get_Zor_epsilon_2d(), &s.cutter.Diametr, &s.cutter.Length);
}

double GetCutterPageLength() { return CutterPage().cutter.Length; }

void SetTabParamsKindsGr3Freza5(const Freza5Record* cutter, const std::int32_t kinds[4]) {
  SetTabParamsGr3Freza5(cutter);
  for (int i = 0; i < 4; ++i) CutterPage().kinds[i] = kinds[i];
}

// For a cone in mode 0 the length follows the diameter, so it is computed here and also stored in
// the page; otherwise the length held is returned as it is.
void GetCutterPageTipAndLength(double* tip, double* length) {
  CutterPageState& s = CutterPage();
  if (s.type == kConical && s.mode == 0)
    s.cutter.Length = ConeLengthAt(CutterPageCone(s), s.cutter.Diametr / 2.0, get_Zor_epsilon_2d());
  *tip = s.cutter.Min_diametr;
  *length = s.cutter.Length;
}

namespace {

static_assert(sizeof(CutterRecord) == sizeof(Freza5Record) && offsetof(CutterRecord, name) == offsetof(Freza5Record, Name),
              "the strategies' cutter record and the page's are one layout");

// Copied into a real Freza5Record rather than read through a cast pointer; the byte copy relies on
// the equal layout asserted above.
void set_strategy_cutter(const CutterRecord* c) {
  Freza5Record r;
  std::memcpy(static_cast<void*>(&r), c, sizeof r);
  SetTabParamsGr3Freza5(&r);
}

void get_strategy_cutter(CutterRecord* c) {
  Freza5Record r;
  // The copy starts as the caller's record because GetTabParamsGr3Freza5 doesn't set every member:
  // Uidentificator, for one, comes back unchanged.
  std::memcpy(static_cast<void*>(&r), c, sizeof r);
  GetTabParamsGr3Freza5(&r);
  std::memcpy(static_cast<void*>(c), &r, sizeof r);
}

}  // namespace

int Zor2DRegisterCutterPageEntries() {
  ZorRegisterEntry("CreateDlgGr3Freza5", reinterpret_cast<void*>(&CreateDlgGr3Freza5));
  ZorRegisterEntry("TabSaveDlgGr3Freza5", reinterpret_cast<void*>(&TabSaveDlgGr3Freza5));
  // The 3D strategies find the page by name and hand it the core's cutter
  // record, laid out as the page's own: a call through the entry must meet
  // a function of the caller's type.
  ZorRegisterEntry("SetTabParamsGr3Freza5", reinterpret_cast<void*>(&set_strategy_cutter));
  ZorRegisterEntry("GetTabParamsGr3Freza5", reinterpret_cast<void*>(&get_strategy_cutter));
  return 1;
}

}  // namespace zor2d

using zor2d::CutterPage;
using zor2d::CutterPageState;

extern "C" void SetTabParamsGr3Freza5(const zor2d::Freza5Record* r) {
  CutterPageState& s = CutterPage();
  zor2d::Freza5Record& c = s.cutter;
  c.Position = r->Position;
  c.Konus = r->Konus;
  c.Radius = r->Radius;
  c.Min_diametr = r->Min_diametr;
  c.Diametr = r->Diametr;
  c.Length = r->Length;
  c.Length_max = r->Length_max;
  c.Numteeth = r->Numteeth;
  zor2d::copy_name(c.Name, r->Name);
  s.type = r->Type;
  // A Konus beyond 1 either way outweighs the stored type: type 0 with a Konus of 30 is taken as
  // conical. A type outside 0..3, such as 7, becomes conical too.
  if (std::fabs(r->Konus) > 1.0 || r->Type < 0 || r->Type > 3) s.type = zor2d::kConical;
  // Must follow the choice of type, which decides the sizes overwritten here.
  zor2d::ApplyCutterTypeRules(s);
}

extern "C" void GetTabParamsGr3Freza5(zor2d::Freza5Record* r) {
  CutterPageState& s = CutterPage();
  // Brings the cone's dependent size up to date in the page itself before copying, so that page
  // and record agree.
  zor2d::CutterPageDependentSize(s);
  const zor2d::Freza5Record& c = s.cutter;
  r->Position = c.Position;
  r->Konus = c.Konus;
  r->Radius = c.Radius;
  r->Min_diametr = c.Min_diametr;
  r->Diametr = c.Diametr;
  r->Length = c.Length;
  r->Length_max = c.Length_max;
  r->Numteeth = c.Numteeth;
  zor2d::copy_name(r->Name, c.Name);
  r->Type = s.type;
}
