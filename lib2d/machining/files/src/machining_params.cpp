/*
 * Converts three parameter structs to and from fixed little-endian blocks, fills them with
 * defaults, and ties them to named rows for loading and storing. Each struct has a field list,
 * whose order is the block layout, and at least one row list, which gives the order of the
 * parameter table and the default values; the two are matched by field name. Pack and Unpack walk
 * the field list, while Table and Defaults walk the row list. The public functions pair each
 * struct with its lists and key prefixes.
 */
#include "lib2d/machining/machining_params.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "byte_order.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

using detail::ByteReader;
using detail::ByteWriter;

// One field of a record: its name (the last part of its key), where it
// lives in the struct and, by its place in the list, where it lies in the
// stored block. A Filler stands for 32 unused bits of the block.
struct Filler {};
// Only the cutter record has a text field.
template <typename R>
using Member = std::conditional_t<std::is_same_v<R, Freza5Record>,
                                  std::variant<std::int32_t R::*, double R::*, char (R::*)[kCutterNameSize], Filler>,
                                  std::variant<std::int32_t R::*, double R::*, Filler>>;

// The member pointer also carries the type: the visitors pick the conversion from it, so a field
// needs no separate type code.
template <typename R>
struct Field {
  // Must be spelled as in the row lists, because FindField compares the text.
  const char* name;
  Member<R> member;
};

// Defaults of a table row (by field name).
struct RowDefault {
  // Number serves both integer and double fields, text only the name of the cutter.
  const char* name;
  double number;
  const char* text = nullptr;
};

// Takes the field name from the member itself. Renaming a member therefore changes its parameter
// key too, and the row lists, which spell the names out, have to be changed with it.
#define ZOR_FIELD(R, f) Field<R> { #f, &R::f }

// The order here is the order in the stored record. Moving or inserting a field shifts those
// behind it, and records stored earlier would be read wrongly.
const std::vector<Field<Freza5Record>>& Freza5Fields() {
  using R = Freza5Record;
  static const std::vector<Field<R>> f = {
      ZOR_FIELD(R, Diametr),  ZOR_FIELD(R, Radius),   ZOR_FIELD(R, Length), ZOR_FIELD(R, Konus),
      ZOR_FIELD(R, Min_diametr), ZOR_FIELD(R, Length_max), ZOR_FIELD(R, Numteeth), ZOR_FIELD(R, Position),
      ZOR_FIELD(R, Type),     ZOR_FIELD(R, Uidentificator), ZOR_FIELD(R, Name)};
  return f;
}

const std::vector<Field<Engraving3dParams>>& Engraving3dFields() {
  using R = Engraving3dParams;
  // The unnamed Filler between ArcInterp and Hbeg takes 4 bytes of the block. Without it Hbeg and
  // Dz would be read and written 4 bytes too early.
  static const std::vector<Field<R>> f = {
      ZOR_FIELD(R, Hclr),   ZOR_FIELD(R, Intool), ZOR_FIELD(R, Depth),     ZOR_FIELD(R, Sloy),
      ZOR_FIELD(R, Step),   ZOR_FIELD(R, Ang),    ZOR_FIELD(R, Intool2),   ZOR_FIELD(R, DownPlus),
      ZOR_FIELD(R, Closed), ZOR_FIELD(R, Inclin), ZOR_FIELD(R, Order),     ZOR_FIELD(R, Finishing),
      ZOR_FIELD(R, Sweep),  ZOR_FIELD(R, Hatch),  ZOR_FIELD(R, DP),        ZOR_FIELD(R, PP),
      ZOR_FIELD(R, OutC),   ZOR_FIELD(R, RL),     ZOR_FIELD(R, Separ),     ZOR_FIELD(R, UsePrevGeom),
      ZOR_FIELD(R, DeltaH), ZOR_FIELD(R, ArcInterp), Field<R>{"", Filler{}}, ZOR_FIELD(R, Hbeg),
      ZOR_FIELD(R, Dz)};
  return f;
}

const std::vector<Field<MillContEqwParams>>& MillContEqwFields() {
  using R = MillContEqwParams;
  // In the block Ep_flag and Rp_flag precede all the points, whereas in MillContEqwRows each
  // follows its own points. Neither order can be derived from the other.
  static const std::vector<Field<R>> f = {
      ZOR_FIELD(R, bNoEqw),     ZOR_FIELD(R, bApproach),  ZOR_FIELD(R, EntryType), ZOR_FIELD(R, Correction),
      ZOR_FIELD(R, AngRolling), ZOR_FIELD(R, AngCutting), ZOR_FIELD(R, Approach),  ZOR_FIELD(R, Allowance),
      ZOR_FIELD(R, OpeningArc), ZOR_FIELD(R, Ep_flag),    ZOR_FIELD(R, Rp_flag),   ZOR_FIELD(R, Ep_x),
      ZOR_FIELD(R, Ep_y),       ZOR_FIELD(R, Ep_x1),      ZOR_FIELD(R, Ep_y1),     ZOR_FIELD(R, Rp_x),
      ZOR_FIELD(R, Rp_y),       ZOR_FIELD(R, Rp_x1),      ZOR_FIELD(R, Rp_y1),     ZOR_FIELD(R, Wp_x),
      ZOR_FIELD(R, Wp_y),       ZOR_FIELD(R, Side),       ZOR_FIELD(R, Curse)};
  return f;
}

#undef ZOR_FIELD

// Joins the fields without gaps: 4 bytes for an integer or filler, 8 for a double, kCutterNameSize
// for the name. The result is thus independent of any padding in the struct.
template <typename R>
std::string Pack(const R& r, const std::vector<Field<R>>& fields) {
  ByteWriter w;
  for (const Field<R>& f : fields) {
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          // The choice is made at compile time, since r.*m has a different type in each branch and
          // Filler is no member pointer at all.
          if constexpr (std::is_same_v<M, std::int32_t R::*>) {
            w.i32(r.*m);
          } else if constexpr (std::is_same_v<M, double R::*>) {
            w.f64(r.*m);
          } else if constexpr (std::is_same_v<M, Filler>) {
            w.i32(0);
          } else {
            // The name is cut to kCutterNameSize - 1 characters and filled up with zeros, so the
            // stored field ends in a zero.
            w.text(r.*m, kCutterNameSize, '\0', true);
          }
        },
        f.member);
  }
  return w.bytes();
}

// The inverse of Pack. The record r comes in by value, is filled field by field and handed back.
template <typename R>
R Unpack(const std::uint8_t* in, std::size_t size, const std::vector<Field<R>>& fields, R r) {
  ByteReader rd(in, size);
  for (const Field<R>& f : fields) {
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          if constexpr (std::is_same_v<M, std::int32_t R::*>) {
            // If the block ends early, ByteReader returns 0 for this and the following numbers
            // instead of reading past the end.
            r.*m = rd.i32();
          } else if constexpr (std::is_same_v<M, double R::*>) {
            r.*m = rd.f64();
          } else if constexpr (std::is_same_v<M, Filler>) {
            // The value is dropped; the call only moves the reader over the 4 bytes.
            rd.i32();
          } else {
            // The stored bytes may fill the whole field without a zero, so the last one is
            // overwritten with a terminator.
            rd.raw(r.*m, kCutterNameSize);
            (r.*m)[kCutterNameSize - 1] = '\0';
          }
        },
        f.member);
  }
  return r;
}

// Returns null for an unknown name. Table and Defaults use the result directly, so each name in a
// row list must also be in the field list of its struct.
template <typename R>
const Field<R>* FindField(const std::vector<Field<R>>& fields, const char* name) {
  for (const Field<R>& f : fields)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

// The table rows, in the order of the defaults list, over the record's fields.
template <typename R>
std::vector<ParamRow> Table(const std::string& prefix, R* r, const std::vector<Field<R>>& fields,
                            const std::vector<RowDefault>& rows) {
  // The rows hold pointers into *r, not copies: reading parameters through them changes the
  // record, and the record must outlive the table. Each key is the prefix followed by the field
  // name.
  std::vector<ParamRow> out;
  out.reserve(rows.size());
  for (const RowDefault& d : rows) {
    const Field<R>* f = FindField(fields, d.name);
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          if constexpr (std::is_same_v<M, std::int32_t R::*>) {
            out.push_back({prefix + d.name, kParamInt, &(r->*m)});
          } else if constexpr (std::is_same_v<M, double R::*>) {
            out.push_back({prefix + d.name, kParamDouble, &(r->*m)});
          } else if constexpr (!std::is_same_v<M, Filler>) {
            // The array decays to a pointer to its first character, so the row refers to the name
            // buffer in the record.
            out.push_back({prefix + d.name, kParamTextBuffer, r->*m});
          }
        },
        f->member);
  }
  return out;
}

template <typename R>
R Defaults(const std::vector<Field<R>>& fields, const std::vector<RowDefault>& rows) {
  // Fields that have no row keep the value they get here. In the cone cutter these are Radius,
  // Length, Konus and Min_diametr.
  R r{};
  for (const RowDefault& d : rows) {
    const Field<R>* f = FindField(fields, d.name);
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          if constexpr (std::is_same_v<M, std::int32_t R::*>) {
            // The lists hold all numbers as double; for an integer field a fraction would be cut
            // off.
            r.*m = static_cast<std::int32_t>(d.number);
          } else if constexpr (std::is_same_v<M, double R::*>) {
            r.*m = d.number;
          } else if constexpr (!std::is_same_v<M, Filler>) {
            // The copy stops one character short of the buffer, so the last byte stays as r{} left
            // it.
            std::strncpy(r.*m, d.text ? d.text : "", kCutterNameSize - 1);
          }
        },
        f->member);
  }
  return r;
}

// 24 rows for 25 fields: the filler of the block has neither a key nor a default.
const std::vector<RowDefault>& Engraving3dRows() {
  static const std::vector<RowDefault> rows = {
      {"Hclr", 10.0},  {"Intool", 0},    {"Depth", 0},    {"Sloy", 0},      {"Step", 0.5},     {"Ang", 0},
      {"Intool2", 0},  {"DownPlus", 0},  {"Closed", 1},   {"Inclin", 0},    {"Order", 0},      {"Finishing", 1},
      {"Sweep", 0},    {"Hatch", 1},     {"DP", 0},       {"PP", 0},        {"OutC", 0},       {"RL", 0},
      {"Separ", 0},    {"UsePrevGeom", 0}, {"DeltaH", 0}, {"ArcInterp", 0}, {"Hbeg", 0},       {"Dz", 0}};
  return rows;
}

// The defaults that are not zero are Correction, Side and Curse with 1 and OpeningArc with 30.
const std::vector<RowDefault>& MillContEqwRows() {
  static const std::vector<RowDefault> rows = {
      {"bNoEqw", 0},     {"bApproach", 0},  {"EntryType", 0}, {"Correction", 1}, {"AngRolling", 0},
      {"AngCutting", 0}, {"Approach", 0},   {"Allowance", 0}, {"OpeningArc", 30.0}, {"Ep_x", 0},
      {"Ep_y", 0},       {"Ep_x1", 0},      {"Ep_y1", 0},     {"Ep_flag", 0},    {"Rp_x", 0},
      {"Rp_y", 0},       {"Rp_x1", 0},      {"Rp_y1", 0},     {"Wp_x", 0},       {"Wp_y", 0},
      {"Rp_flag", 0},    {"Side", 1},       {"Curse", 1}};
  return rows;
}

// The engraving and milling lists must name the same fields in the same order, because Freza5Table
// builds its rows from the milling list for both uses. Only the values may differ, such as Konus
// 30 against 0.
const std::vector<RowDefault>& CutterRows(CutterDefaults set) {
  static const std::vector<RowDefault> engraving = {
      {"Diametr", 0},  {"Radius", 0},   {"Length", 0}, {"Konus", 30.0},        {"Min_diametr", 0.3},
      {"Length_max", 0}, {"Numteeth", 1}, {"Position", 1}, {"Type", 3}, {"Uidentificator", 0},
      {"Name", 0, "default"}};
  static const std::vector<RowDefault> milling = {
      {"Diametr", 10.0}, {"Radius", 0},   {"Length", 10.0}, {"Konus", 0}, {"Min_diametr", 10.0},
      {"Length_max", 10.0}, {"Numteeth", 1}, {"Position", 1}, {"Type", 0}, {"Uidentificator", 0},
      {"Name", 0, "default"}};
  // The cone engraving keeps only these seven fields of its cutter.
  static const std::vector<RowDefault> cone = {
      {"Diametr", 6.0}, {"Length_max", 20.0}, {"Numteeth", 1}, {"Position", 1}, {"Type", 2},
      {"Uidentificator", 0}, {"Name", 0, "default"}};
  if (set == CutterDefaults::ConeEngraving) return cone;
  // Milling is also the answer for a set that is neither of the two engravings.
  return set == CutterDefaults::Engraving3d ? engraving : milling;
}

// Puts the strategy rows ahead of the cutter rows, so that one call handles both structs.
std::vector<ParamRow> Join(std::vector<ParamRow> a, const std::vector<ParamRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The packed fields must come to kFreza5RecordSize bytes, as exactly that many are copied. A new
// or removed field therefore needs the constant changed as well.
void PackFreza5Record(const Freza5Record& r, std::uint8_t out[kFreza5RecordSize]) {
  std::memcpy(out, Pack(r, Freza5Fields()).data(), kFreza5RecordSize);
}

// The caller must supply kFreza5RecordSize bytes; the array size in the parameter is not checked
// by the language.
Freza5Record UnpackFreza5Record(const std::uint8_t in[kFreza5RecordSize]) {
  return Unpack(in, kFreza5RecordSize, Freza5Fields(), Freza5Record{});
}

// Both strategies use kStrategyBlockSize, so the field lists of Engraving3dParams and
// MillContEqwParams must each pack to that size.
void PackEngraving3dParams(const Engraving3dParams& p, std::uint8_t out[kStrategyBlockSize]) {
  std::memcpy(out, Pack(p, Engraving3dFields()).data(), kStrategyBlockSize);
}

Engraving3dParams UnpackEngraving3dParams(const std::uint8_t in[kStrategyBlockSize]) {
  return Unpack(in, kStrategyBlockSize, Engraving3dFields(), Engraving3dParams{});
}

void PackMillContEqwParams(const MillContEqwParams& p, std::uint8_t out[kStrategyBlockSize]) {
  std::memcpy(out, Pack(p, MillContEqwFields()).data(), kStrategyBlockSize);
}

MillContEqwParams UnpackMillContEqwParams(const std::uint8_t in[kStrategyBlockSize]) {
  return Unpack(in, kStrategyBlockSize, MillContEqwFields(), MillContEqwParams{});
}

Engraving3dParams DefaultEngraving3dParams() { return Defaults(Engraving3dFields(), Engraving3dRows()); }

MillContEqwParams DefaultMillContEqwParams() { return Defaults(MillContEqwFields(), MillContEqwRows()); }

Freza5Record DefaultFreza5Record(CutterDefaults set) { return Defaults(Freza5Fields(), CutterRows(set)); }

// The table points into *p and serves loading, storing and the local ini update alike, which is
// why p is not const.
std::vector<ParamRow> Engraving3dStrategyTable(Engraving3dParams* p) {
  return Table(kEngraving3dKeys, p, Engraving3dFields(), Engraving3dRows());
}

std::vector<ParamRow> MillContEqwStrategyTable(MillContEqwParams* p) {
  return Table(kMillContEqwKeys, p, MillContEqwFields(), MillContEqwRows());
}

std::vector<ParamRow> Freza5Table(const char* key_prefix, Freza5Record* r) {
  // Both default sets name the same rows in the same order.
  return Table(key_prefix, r, Freza5Fields(), CutterRows(CutterDefaults::Milling));
}

// Has seven rows, so the other four fields of the cutter cannot be reached through this table.
std::vector<ParamRow> ConeCutterTable(Freza5Record* r) {
  return Table(kConeCutterKeys, r, Freza5Fields(), CutterRows(CutterDefaults::ConeEngraving));
}

// Strategy and cutter are read in one pass, straight into the two structs, and the result of
// ParamRowsGet is passed on. Loading, storing and the ini update must use the same key prefixes,
// or values stored by one would not be found by another.
int LoadEngraving3dParams(Engraving3dParams* strategy, Freza5Record* cutter) {
  return ParamRowsGet(Join(Engraving3dStrategyTable(strategy), Freza5Table(kEngraving3dCutterKeys, cutter)));
}

int StoreEngraving3dParams(Engraving3dParams* strategy, Freza5Record* cutter) {
  return ParamRowsSet(Join(Engraving3dStrategyTable(strategy), Freza5Table(kEngraving3dCutterKeys, cutter)));
}

// The cutter of this strategy goes under kMillContCentCutterKeys, while the strategy itself uses
// kMillContEqwKeys; the store and ini functions below do the same.
int LoadMillContEqwParams(MillContEqwParams* strategy, Freza5Record* cutter) {
  return ParamRowsGet(Join(MillContEqwStrategyTable(strategy), Freza5Table(kMillContCentCutterKeys, cutter)));
}

int StoreMillContEqwParams(MillContEqwParams* strategy, Freza5Record* cutter) {
  return ParamRowsSet(Join(MillContEqwStrategyTable(strategy), Freza5Table(kMillContCentCutterKeys, cutter)));
}

// Hands the rows that StoreEngraving3dParams uses to the ini update for the file at path.
int UpdateLocalIniEngraving3d(const char* path, Engraving3dParams* strategy, Freza5Record* cutter) {
  return ParamRowsUpdateLocalIni(
      path, Join(Engraving3dStrategyTable(strategy), Freza5Table(kEngraving3dCutterKeys, cutter)));
}

int UpdateLocalIniMillContEqw(const char* path, MillContEqwParams* strategy, Freza5Record* cutter) {
  return ParamRowsUpdateLocalIni(
      path, Join(MillContEqwStrategyTable(strategy), Freza5Table(kMillContCentCutterKeys, cutter)));
}

// Returns a reference into the detail context, so changes made through it are seen by the next
// caller working in the same context.
Engraving3dVariables& Engraving3dModuleVariables() {
  return detail_context2d().parts.get<Engraving3dVariables>();
}

MillContEqwVariables& MillContEqwModuleVariables() {
  return detail_context2d().parts.get<MillContEqwVariables>();
}

}  // namespace zor2d
