#pragma once
// The reader of MIL geometry files: line-oriented statements that define
// numbered points, oriented lines, circles, contours, point groups and
// variables, mostly by constructions on earlier ones, and commands that
// copy and transform contours. Only contours reach the detail, each the
// moment its statement has been read; everything else lives in the
// reader's tables for the length of one reading.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "lib2d/exchange/mil_file.h"

namespace zor2d::mil {

// Every coincidence, touching and parallelism test of the format.
inline constexpr double kTol = 0.001;
// Degrees to radians and back, as the format's files were drawn with.
inline constexpr double kDegToRad = 0.017453292222222222;
inline constexpr double kRadToDeg = 57.295780490442965;

// Token classes; the statement parsers rely on the numbers.
enum TokenClass : int {
  kTokNone = 0,
  kTokOperator = 1,
  kTokVariableWord = 2,
  kTokNumber = 3,
  kTokCommand = 4,
  kTokWord = 5,
  kTokItemWord = 7,
  kTokEntity = 8,
  kTokEnd = 9,
  kTokFunction = 10,
};

// Error codes of the report.
enum MilError : int {
  kErrOpen = 250,
  kErrSyntax = 251,
  kErrParallel = 252,
  kErrSamePoints = 257,
  kErrLineCircle = 258,
  kErrScalar = 260,
  kErrPoint = 261,
  kErrLine = 262,
  kErrCircle = 263,
  kErrExpression = 264,
  kErrDivision = 265,
  kErrNegativeRoot = 266,
  kErrNegativeRadius = 267,
  kErrUnqualified = 300,
};

// The text of a code, the last row for codes outside the table.
const char* MilErrorText(int code);

struct Pt {
  double x = 0, y = 0;
  bool valid = false;
};
// The oriented line nx·x + ny·y = c: direction (ny, −nx), normal to the left.
struct Ln {
  double nx = 0, ny = 0, c = 0;
  bool valid = false;
};
struct Cr {
  double cx = 0, cy = 0, r = 0;
  bool valid = false;
};

struct MilPoint {
  int number;
  Pt p;
};
struct MilLine {
  int number;
  Ln l;
};
struct MilCircle {
  int number;
  Cr c;
};
struct MilVariable {
  int number;
  double value;
};

enum ElementKind : int { kMilLine = 2, kMilArc = 3 };
// An element refers to its line or circle by number and to its ends by
// point-table index; direction +1, −1 or 0 (a line made from points).
struct MilElement {
  int kind;
  int number;
  int start;
  int end;
  int dir;
};
struct MilContour {
  int number;
  std::vector<MilElement> elements;
};
struct MilGroup {
  int number;
  std::vector<int> points;
};

// Geometric routines of the constructions; none stores anything. A code
// pointer receives the inner error code of a failure when it has one.
double LineAngle(const Ln& l);
Ln LineThrough(const Pt& a, const Pt& b, int* code);            // line_2p
Ln LineAtAngle(const Pt& p, double radians);                     // line_pb
Ln LineOffset(const Ln& l, double distance, int side);          // line_ds
Pt IntersectLines(const Ln& a, const Ln& b);                     // MilIntersectLines
Pt CrossLineCircle(const Ln& l, const Cr& c, int choice, int* code);  // cross_la
Pt IntersectCircles(const Cr& a, const Cr& b, int choice);       // MilIntersectCircles
Cr CircleTouchingLines(const Ln& a, const Ln& b, double r, int side1, int side2, int* code);  // arc_ll
Pt ProjectOnLine(const Pt& p, const Ln& l);

// The items of a statement, by kind in the order written.
struct PointItems {
  double x = 0, y = 0;  // an X or a Y value not yet paired into a point
  Pt pts[2];
  int npts = 0;
  double nums[3] = {};
  int nnums = 0;
  double angle = 0;
  int circles[2] = {};
  int ncircles = 0;
  int lines[2] = {};
  int nlines = 0;
  int modifier = 0;
};

struct LineItems {
  Pt pts[2];
  int npts = 0;
  double nums[3] = {};
  int nnums = 0;
  double angle = 0;
  int modifier = 0;
  int sides[2] = {};
  int nsides = 0;
  int lines[2] = {};
  int nlines = 0;
  int circles[2] = {};
  int ncircles = 0;
};

// An X or a Y item waiting for its partner to make a point.
struct PendingXy {
  double x = 0, y = 0;
  bool has_x = false, has_y = false;
};

struct CircleItems {
  Pt pts[3];
  int npts = 0;
  int lines[3] = {};
  int nlines = 0;
  double radius = 0;
  bool has_radius = false;
  int sides[3] = {};
  int nsides = 0;
  int modifier = 0;
  int circles[3] = {};
  int ncircles = 0;
};

// The walk of an element chain.
struct ChainState;

// The whole state of one reading.
class MilReader {
 public:
  explicit MilReader(std::string_view text) : text_(text) {}

  // Reads every statement; the error code stays set when reading stopped
  // at a fault. Contours already drawn stay in the detail.
  void run();
  int error() const { return error_; }
  // The line being read when reading stopped, its line end included.
  const std::string& line() const { return raw_; }

  // The tables, for the tests.
  const std::vector<MilPoint>& points() const { return points_; }
  const std::vector<MilLine>& lines() const { return lines_; }
  const std::vector<MilCircle>& circles() const { return circles_; }
  const std::vector<MilContour>& contours() const { return contours_; }
  const std::vector<MilVariable>& reals() const { return reals_; }
  const std::vector<MilVariable>& ints() const { return ints_; }
  const MilPoint* find_point(int number) const;
  const MilContour* find_contour(int number) const;
  double real(int number) const;

  // Limits that keep a hostile file from growing the tables without end.
  static constexpr size_t kMaxContourElements = size_t{1} << 16;
  static constexpr size_t kMaxElementsMade = size_t{1} << 20;
  static constexpr size_t kMaxTableEntries = size_t{1} << 22;

 private:
  // ---- Lines and tokens ----
  bool read_line();
  int get_token(int mode);
  void unget_token() { cursor_ -= token_.size(); }
  int item_token();
  int get_integer();
  bool is_operator(char c) const { return cls_ == kTokOperator && token_[0] == c; }
  bool starts_expression() const;
  // An expression; list_item: a bare number of a P, S or C statement,
  // which a signed number after a blank ends («P1 5 -2»: 5, then -2).
  bool evaluate(double* value, bool list_item = false);
  bool eval_sum(double* v, bool list_item = false);
  bool eval_product(double* v);
  bool eval_power(double* v);
  bool eval_signed(double* v);
  bool eval_primary(double* v);
  bool sign_starts_number() const;
  bool fail(int code) {
    if (!error_) error_ = code;
    return false;
  }

  // ---- Statements ----
  bool statement_loop();
  bool get_entity();
  bool variable_statement(int number, bool integer);
  bool point_statement(int number);
  bool line_statement(int number);
  bool circle_statement(int number);
  bool point_construction(unsigned set, const PointItems& it, Pt* out);
  bool line_construction(unsigned set, const LineItems& it, Ln* out);
  bool circle_construction(unsigned set, const CircleItems& it, Cr* out);
  bool circle_three_elements(unsigned set, const CircleItems& it, Cr* out);
  // The item walk the P, S and C statements share: a bare number goes to
  // on_number, a letter item to on_letter; either refusing ends the statement.
  template <class OnNumber, class OnLetter>
  bool statement_items(OnNumber on_number, OnLetter on_letter);
  // An X or a Y item; *paired says it completed a point in *xy.
  bool coordinate_item(char ch, PendingXy* xy, bool* paired);
  // The point a P item names; false when it names none.
  bool referenced_point(Pt* out);
  // Appends the element number of an S or C item; its slot, or -1 when the
  // list is full or the number is missing.
  template <size_t N>
  int listed_number(int (&slots)[N], int& count);

  // ---- Contours and groups ----
  bool contour_statement(int number);
  bool point_chain(std::vector<MilElement>* out);
  bool concatenation(std::vector<MilElement>* out);
  bool element_chain(std::vector<MilElement>* out);
  bool group_statement(int number);
  int chain_token();
  bool chain_point_item(int* index, bool* defined_only, std::vector<int>* range);
  bool corner(ChainState& s, bool rounded, double size, const Ln& l2, int l2_number, int d2,
              std::vector<MilElement>* out);
  bool close_element(ChainState& s, int end_index, std::vector<MilElement>* out);
  Pt junction(const MilElement& a, const MilElement& b, int choice);
  void contour_to_detail(const std::vector<MilElement>& elements);
  bool append(std::vector<MilElement>* out, const MilElement& e);

  // ---- Commands ----
  bool get_command();
  bool transform_command(int code);
  bool transform_contour(MilContour* k, int code, const double m[6], double scale);
  bool copy_command();
  bool offset_contour(const MilContour& src, int side, double d, MilContour* out);
  bool circle_command();
  bool rectangle_command();
  bool contour_items(std::vector<int>* numbers);
  void skip_line();

  // ---- Tables ----
  int add_point(double x, double y);
  int add_line(const Ln& l);
  int add_circle(const Cr& c);
  // A table at its bound fails the statement as exhausted memory does.
  template <class T>
  void grow(std::vector<T>& table) {
    if (table.size() >= kMaxTableEntries) throw std::bad_alloc();
  }
  int point_index(int number) const;
  Pt point_at(int index) const;
  Ln line_of(int number) const;
  Cr circle_of(int number) const;
  MilContour* contour_of(int number);

  std::string_view text_;
  size_t text_pos_ = 0;
  std::string buf_;
  // The line as written, for the report: the tokenizer lowers buf_ in place.
  std::string raw_;
  size_t cursor_ = 0;
  std::string token_;
  int cls_ = kTokNone;
  int error_ = 0;
  double corner_size_ = 0;
  size_t elements_made_ = 0;
  // Numbers of entities the reader makes itself: below every number a
  // file can write, so that they never shadow the file's own.
  int next_point_ = 0, next_line_ = 0, next_circle_ = 0;

  std::vector<MilPoint> points_;
  std::vector<MilLine> lines_;
  std::vector<MilCircle> circles_;
  std::vector<MilContour> contours_;
  std::vector<MilGroup> groups_;
  std::vector<MilVariable> ints_, reals_;
};

}  // namespace zor2d::mil
