#pragma once
// Field kinds: descriptors holding a kind's id, address code, format and
// name. Fixed kinds live as long as the library; the G group, M group and
// narrow-string kinds are built with each NC program.
#include <string>
#include <vector>

#include "number_format.h"
#include "postaux/export.h"

namespace postaux {

// The field class a kind's fields are made of.
enum class FieldClass { Text, Sequence, Coordinate, Speed, Tool, Correction, Label, Cycle, Group };

class simvolic {
 public:
  simvolic() = default;
  simvolic(int id_, std::string code_, FieldFormat format_, std::string name_)
      : id(id_), code(std::move(code_)), format(std::move(format_)), name(std::move(name_)) {}
  simvolic(const simvolic&) = default;
  simvolic& operator=(const simvolic&) = default;
  virtual ~simvolic() = default;
  virtual void touch(int) {}
  virtual FieldClass field_class() const { return FieldClass::Text; }

  int id = 0;
  std::string code;
  FieldFormat format;
  std::string name;
};

// Kind classes: they differ only by class, which decides the field class.
template <FieldClass C>
class smvKind : public simvolic {
 public:
  using simvolic::simvolic;
  FieldClass field_class() const override { return C; }
};
class smvString : public smvKind<FieldClass::Text> { public: using smvKind::smvKind; };
class smvSequence : public smvKind<FieldClass::Sequence> { public: using smvKind::smvKind; };
class smvCoordinate : public smvKind<FieldClass::Coordinate> { public: using smvKind::smvKind; };
class smvSpeed : public smvKind<FieldClass::Speed> { public: using smvKind::smvKind; };
class smvTool : public smvKind<FieldClass::Tool> { public: using smvKind::smvKind; };
class smvCorrection : public smvKind<FieldClass::Correction> { public: using smvKind::smvKind; };
class smvLabel : public smvKind<FieldClass::Label> { public: using smvKind::smvKind; };
class smvCycleParametr : public smvKind<FieldClass::Cycle> { public: using smvKind::smvKind; };
class smvGroupField : public smvKind<FieldClass::Group> { public: using smvKind::smvKind; };

enum KindId {
  kAxisA = 1, kAxisB = 2, kAxisC = 3, kRadCor = 4, kLenCor = 5, kFeed = 6, kAxisI = 7, kAxisJ = 8,
  kAxisK = 9, kSub = 10, kHeader = 11, kParP = 12, kParQ = 13, kParR = 14, kSpindle = 15, kTool = 16,
  kAxisU = 17, kAxisV = 18, kAxisW = 19, kAxisX = 21, kAxisY = 22, kAxisZ = 23, kComment = 24,
  kNarrow0 = 25, kDwell = 31, kSeq = 32, kGGroup0 = 255, kMGroup0 = 512,
};

struct FixedKinds {
  smvCoordinate axisA{kAxisA, "A", "", "axisA"}, axisB{kAxisB, "B", "", "axisB"}, axisC{kAxisC, "C", "", "axisC"};
  smvCorrection rad_cor{kRadCor, "D", "", "rad_cor"}, len_cor{kLenCor, "H", "", "len_cor"};
  smvSpeed feed{kFeed, "F", "", "feed"};
  smvCoordinate axisI{kAxisI, "I", "", "axisI"}, axisJ{kAxisJ, "J", "", "axisJ"}, axisK{kAxisK, "K", "", "axisK"};
  smvLabel sub{kSub, "L", "", "sub"}, header{kHeader, "O", "", "header"};
  smvCycleParametr parP{kParP, "P", "", "parP"}, parQ{kParQ, "Q", "", "parQ"}, parR{kParR, "R", "", "parR"};
  smvSpeed spindle{kSpindle, "S", "", "spindle"};
  smvTool tool{kTool, "T", "", "tool"};
  smvCoordinate axisU{kAxisU, "U", "", "axisU"}, axisV{kAxisV, "V", "", "axisV"}, axisW{kAxisW, "W", "", "axisW"};
  smvCoordinate axisX{kAxisX, "X", "", "axisX"}, axisY{kAxisY, "Y", "", "axisY"}, axisZ{kAxisZ, "Z", "", "axisZ"};
  smvString comment{kComment, "", "($$)", "comment"};
  smvCycleParametr dwell{kDwell, "E", "", "DWELL"};
  smvSequence seq{kSeq, "N", "", "seq"};
};

FixedKinds& fixed_kinds();
// Puts every fixed kind back to its value at library load (tests).
POSTAUX_API void reset_fixed_kinds();

// The kinds built with an NC program.
struct KindArrays {
  bool built = false;
  std::vector<smvGroupField> g;    // GGroupKinds
  std::vector<smvGroupField> m;    // MGroupKinds
  std::vector<smvString> narrow;   // NarrowStringKinds
};

KindArrays& kind_arrays();
void build_kind_arrays(int g_count, int m_count);
void destroy_kind_arrays();
// The group kind of number n, or nullptr when no descriptor exists for it.
smvGroupField* group_kind(bool m_groups, int n);

void SetKindCode(simvolic& kind, const std::string& text);
void SetKindFormat(simvolic& kind, const std::string& text);

}  // namespace postaux
