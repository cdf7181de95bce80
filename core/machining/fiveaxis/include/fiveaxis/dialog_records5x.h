#pragma once
#include <cstdint>
#include <cstring>
// The parameter records of the 5-axis dialogs: sequences of 32-bit words,
// an integer in one word, a double (IEEE 754) in two, low word first. The
// dialog library fills them and the strategies read them by word position;
// both sides use the positions named here.

namespace zor::fiveaxis {

inline constexpr int kMaxDialogWords5x = 52;

// A record as a dialog entry returns it by value.
template <int N>
struct DialogRecord5x {
  uint32_t words[N];
};

struct Mill5xDialogParams {
  uint32_t words[kMaxDialogWords5x] = {};
  int count = 0;  // words the dialog filled

  // Word 0: 0 cancelled; the follow-up dialogs 2 apply, other values accept.
  int answer() const { return count > 0 ? get_int(0) : 0; }
  int get_int(int w) const {
    int32_t v;
    std::memcpy(&v, &words[w], 4);
    return v;
  }
  void set_int(int w, int v) { std::memcpy(&words[w], &v, 4); }
  double get_double(int w) const {
    const uint64_t bits = uint64_t(words[w]) | uint64_t(words[w + 1]) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  void set_double(int w, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    words[w] = uint32_t(bits);
    words[w + 1] = uint32_t(bits >> 32);
  }
};

enum class Dialog5x { Spiral, UVSpiral, Rough, TwoLines, Middle, Contour, Convec, Bridge, EBridge, Single, Sinvec, ESinvec };

struct DialogEntry5x {
  Dialog5x which;
  const char* entry;  // the dialog library's entry name
  int words;
};

inline constexpr DialogEntry5x kDialogEntries5x[] = {
    {Dialog5x::Spiral, "GetSpiralDialog", 44},   {Dialog5x::UVSpiral, "GetUVSpiralDialog", 10},
    {Dialog5x::Rough, "GetRoughDialog", 42},     {Dialog5x::TwoLines, "GetTwoLinesDialog", 52},
    {Dialog5x::Middle, "GetMiddleDialog", 6},    {Dialog5x::Contour, "GetContourDialog", 34},
    {Dialog5x::Convec, "GetConvecDialog", 14},   {Dialog5x::Bridge, "GetBridgeDialog", 10},
    {Dialog5x::EBridge, "GetEBridgeDialog", 6},  {Dialog5x::Single, "GetSingleDialog", 40},
    {Dialog5x::Sinvec, "GetSinvecDialog", 6},    {Dialog5x::ESinvec, "GetESinvecDialog", 6},
};
static_assert(sizeof(DialogRecord5x<52>) == 208 && sizeof(DialogRecord5x<6>) == 24);

// Word positions of the records the strategies read.
namespace contour_words {
inline constexpr int kRadius = 2, kThirdSize = 4, kCutterType = 6, kAllowance = 8;
inline constexpr int kLeadInKind = 10, kLeadIn = 12, kLeadOutKind = 18, kLeadOut = 20;
inline constexpr int kLeadInClearance = 26, kLeadOutClearance = 28, kStep = 30, kRule = 32;
inline constexpr int kCount = 34;
static_assert(kRadius * 4 == 8 && kAllowance * 4 == 32 && kStep * 4 == 120 && kRule * 4 == 128);
}  // namespace contour_words
namespace middle_words {
inline constexpr int kCurves = 1, kSmooth = 2, kApproximate = 3, kStep = 4, kCount = 6;
static_assert(kStep * 4 == 16);
}  // namespace middle_words
namespace bridge_words {
inline constexpr int kJoin = 1, kPicked = 2, kThrough = 3, kAdjust = 4, kK1 = 6, kK2 = 8, kCount = 10;
static_assert(kK1 * 4 == 24 && kK2 * 4 == 32);
}  // namespace bridge_words
namespace ebridge_words {
inline constexpr int kK1 = 2, kK2 = 4, kCount = 6;
}  // namespace ebridge_words
namespace convec_words {
inline constexpr int kLines = 1, kLength = 2, kB1 = 4, kA1 = 6, kB2 = 8, kA2 = 10, kSurfaceBase = 12, kCount = 14;
static_assert(kSurfaceBase * 4 == 48);
}  // namespace convec_words
namespace sinvec_words {
inline constexpr int kOffset = 2, kLength = 4, kCount = 6;
}  // namespace sinvec_words
namespace esinvec_words {
inline constexpr int kAngleX = 2, kAngleY = 4, kCount = 6;
}  // namespace esinvec_words

namespace twolines_words {
inline constexpr int kDiameter = 2, kCornerRadius = 4, kThirdSize = 8, kCutterType = 10, kPasses = 11;
inline constexpr int kPassStep = 12, kSideAllowance = 14, kFloorAllowance = 16;
inline constexpr int kLeadInKind = 18, kLeadIn = 20, kLeadOutKind = 26, kLeadOut = 28, kZigzag = 34;
inline constexpr int kLeadInClearance = 36, kLeadOutClearance = 38, kStep = 44, kOnLines = 46, kCount = 52;
static_assert(kThirdSize * 4 == 32 && kPassStep * 4 == 48 && kLeadInClearance * 4 == 144 && kStep * 4 == 176 &&
              kOnLines * 4 == 184);
}  // namespace twolines_words
namespace spiral_words {
inline constexpr int kRadius = 2, kThirdSize = 4, kCutterType = 6, kPasses = 7, kAllowance = 8;
inline constexpr int kLeadInKind = 10, kLeadIn = 12, kLeadOutKind = 18, kLeadOut = 20;
inline constexpr int kLeadInClearance = 26, kLeadOutClearance = 28, kSpacing = 30;
inline constexpr int kStartAxis = 32, kEndAxis = 33, kNoRefine = 34, kUV = 35, kStartOnly = 42, kEndOnly = 43;
inline constexpr int kCount = 44;
static_assert(kAllowance * 4 == 32 && kSpacing * 4 == 120 && kUV * 4 == 140 && kEndOnly * 4 == 172);
}  // namespace spiral_words
namespace uvspiral_words {
inline constexpr int kSeam = 2, kStart = 4, kEnd = 6, kKeepLines = 8, kCount = 10;
static_assert(kSeam * 4 == 8 && kKeepLines * 4 == 32);
}  // namespace uvspiral_words
namespace rough_words {
inline constexpr int kRadius = 2, kThirdSize = 4, kCutterType = 6, kRows = 7, kAllowance = 8;
inline constexpr int kLeadInKind = 10, kLeadIn = 12, kLeadOutKind = 18, kLeadOut = 20;
inline constexpr int kLeadInClearance = 26, kLeadOutClearance = 28, kStep = 30, kZigzag = 32;
// kRowText: 1 when a row selection was given (its text: row_text_5d).
inline constexpr int kLaw1 = 33, kLaw2 = 34, kRowText = 35, kLayers = 36, kSpacingFirst = 38, kSpacingLast = 40;
inline constexpr int kCount = 42;
static_assert(kStep * 4 == 120 && kLayers * 4 == 144 && kSpacingLast * 4 == 160);
}  // namespace rough_words
namespace single_words {
inline constexpr int kDiameter = 2, kCornerRadius = 4, kThirdSize = 6, kCutterType = 8, kRows = 9;
inline constexpr int kAllowance = 10, kLeadAngle = 12, kTilt1 = 14, kTilt2 = 16;
inline constexpr int kLeadInKind = 18, kLeadIn = 20, kLeadOutKind = 26, kLeadOut = 28;
inline constexpr int kLeadInClearance = 34, kLeadOutClearance = 36, kStep = 38, kCount = 40;
static_assert(kAllowance * 4 == 40 && kLeadAngle * 4 == 48 && kLeadInClearance * 4 == 136 && kStep * 4 == 152);
}  // namespace single_words

inline constexpr int kAnswerApply = 2;

}  // namespace zor::fiveaxis
