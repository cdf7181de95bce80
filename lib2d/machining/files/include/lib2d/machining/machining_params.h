#pragma once
// The machining parameter records of the 3D engraving and the equidistant
// contour milling: the milling cutter and the two strategy blocks. Outside
// programs fill them byte for byte, so their stored layouts are fixed here
// (little-endian, 32-bit ints, 64-bit doubles) and written and read by
// explicit packing, whatever the compiler does with the structs below.
// Each record is stored in the parameter store under one key per field;
// a key the store does not hold leaves the field at its default.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib2d/machining/param_store_access.h"

namespace zor2d {

inline constexpr std::size_t kFreza5RecordSize = 320;
inline constexpr std::size_t kStrategyBlockSize = 152;
inline constexpr std::size_t kCutterNameSize = 256;

// The milling cutter.
struct Freza5Record {
  double Diametr = 0.0;       // cutter diameter
  double Radius = 0.0;        // corner radius
  double Length = 0.0;        // cutting length
  double Konus = 0.0;         // taper angle in degrees
  double Min_diametr = 0.0;   // tip diameter of a tapered cutter
  double Length_max = 0.0;    // total length
  std::int32_t Numteeth = 0;
  std::int32_t Position = 0;  // position code written into the toolpath header
  std::int32_t Type = 0;      // cutter shape code of the cutter page
  std::int32_t Uidentificator = 0;  // identifier in the tool database
  char Name[kCutterNameSize] = {};  // zero-terminated
};

// Strategy block of the 3D engraving (operation kind 0).
struct Engraving3dParams {
  double Hclr = 0, Intool = 0, Depth = 0, Sloy = 0, Step = 0, Ang = 0, Intool2 = 0, DownPlus = 0;
  std::int32_t Closed = 0, Inclin = 0, Order = 0, Finishing = 0, Sweep = 0, Hatch = 0;
  double DP = 0, PP = 0;
  std::int32_t OutC = 0, RL = 0, Separ = 0, UsePrevGeom = 0;
  double DeltaH = 0;
  std::int32_t ArcInterp = 0;  // followed by a 32-bit filler in the stored block
  double Hbeg = 0, Dz = 0;
};

// Strategy block of the equidistant contour milling (operation kind 2).
struct MillContEqwParams {
  std::int32_t bNoEqw = 0, bApproach = 0, EntryType = 0, Correction = 0;
  double AngRolling = 0, AngCutting = 0, Approach = 0, Allowance = 0, OpeningArc = 0;
  std::int32_t Ep_flag = 0, Rp_flag = 0;
  double Ep_x = 0, Ep_y = 0, Ep_x1 = 0, Ep_y1 = 0, Rp_x = 0, Rp_y = 0, Rp_x1 = 0, Rp_y1 = 0, Wp_x = 0, Wp_y = 0;
  std::int32_t Side = 0, Curse = 0;
};

// Stored blocks. Unpacking takes exactly the block size; a cutter name
// without a terminator in its 256 bytes is cut to 255 characters.
void PackFreza5Record(const Freza5Record& r, std::uint8_t out[kFreza5RecordSize]);
Freza5Record UnpackFreza5Record(const std::uint8_t in[kFreza5RecordSize]);
void PackEngraving3dParams(const Engraving3dParams& p, std::uint8_t out[kStrategyBlockSize]);
Engraving3dParams UnpackEngraving3dParams(const std::uint8_t in[kStrategyBlockSize]);
void PackMillContEqwParams(const MillContEqwParams& p, std::uint8_t out[kStrategyBlockSize]);
MillContEqwParams UnpackMillContEqwParams(const std::uint8_t in[kStrategyBlockSize]);

// Key prefixes of the four tables.
inline constexpr const char* kEngraving3dKeys = "Sys/2D/Engraving3d/";
inline constexpr const char* kEngraving3dCutterKeys = "Sys/2D/Engraving3d/Freza5/";
inline constexpr const char* kMillContEqwKeys = "Sys/2D/MillContEqw/Strateg/";
inline constexpr const char* kMillContCentCutterKeys = "Sys/2D/MillContCent/Freza5/";
inline constexpr const char* kConeCutterKeys = "Sys/2D/Congrave/FrezaSf/";

// Which default set a cutter table starts from: the engraving cutter, or
// the milling cutter that contour milling and the other commands share, or
// the ball cutter of the cone engraving (seven fields; the others stay 0).
enum class CutterDefaults { Engraving3d, Milling, ConeEngraving };

Engraving3dParams DefaultEngraving3dParams();
MillContEqwParams DefaultMillContEqwParams();
Freza5Record DefaultFreza5Record(CutterDefaults set);

// Parameter tables (rows in the order of the stored keys) over the caller's variables.
std::vector<ParamRow> Engraving3dStrategyTable(Engraving3dParams* p);
std::vector<ParamRow> MillContEqwStrategyTable(MillContEqwParams* p);
std::vector<ParamRow> Freza5Table(const char* key_prefix, Freza5Record* r);
// The cone engraving's cutter: Diametr, Length_max, Numteeth, Position, Type,
// Uidentificator and Name under kConeCutterKeys.
std::vector<ParamRow> ConeCutterTable(Freza5Record* r);

// Reading and writing the tables through the parameter store.
int LoadEngraving3dParams(Engraving3dParams* strategy, Freza5Record* cutter);
int StoreEngraving3dParams(Engraving3dParams* strategy, Freza5Record* cutter);
int LoadMillContEqwParams(MillContEqwParams* strategy, Freza5Record* cutter);
int StoreMillContEqwParams(MillContEqwParams* strategy, Freza5Record* cutter);
int UpdateLocalIniEngraving3d(const char* path, Engraving3dParams* strategy, Freza5Record* cutter);
int UpdateLocalIniMillContEqw(const char* path, MillContEqwParams* strategy, Freza5Record* cutter);

// The operations' module variables: the images of the two blocks and the
// variables of their tables, starting at the defaults.
struct Engraving3dVariables {
  Engraving3dParams strategy = DefaultEngraving3dParams();
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Engraving3d);
};
struct MillContEqwVariables {
  MillContEqwParams strategy = DefaultMillContEqwParams();
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
};
Engraving3dVariables& Engraving3dModuleVariables();
MillContEqwVariables& MillContEqwModuleVariables();

}  // namespace zor2d
