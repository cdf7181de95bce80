#pragma once
// The curve and surface object family: small value classes for points and
// 4 x 4 matrices and polymorphic curve objects that own their points. The
// family reports every failure by throwing one of its exception classes;
// only the object-family commands catch them and turn them into messages.
//
// Conventions differ from the kernel's vectors: points are row vectors,
// the image of p is [x y z 1] · M, translations lie in the fourth row, and
// the one tolerance is kEps = 2^-23.
#include <cstdint>
#include <memory>
#include <vector>

namespace zor::geomobj {

constexpr double kEps = 1.1920928955078125e-7;

// Exception classes: empty, unrelated, thrown by value.
struct Error {};             // unsupported operation or entity type
struct UsingOfEmptyData {};  // assignment from an object without data
struct DividingByZero {};    // division or normalisation below kEps
struct ValidExit {};         // the user cancelled a pick
struct ZorvaError {};        // caught only

struct Matrix4Obj;

struct PointObj {
  double x = 0, y = 0, z = 0;
  PointObj() = default;
  PointObj(double px, double py, double pz) : x(px), y(py), z(pz) {}
  PointObj operator+(const PointObj& q) const { return {x + q.x, y + q.y, z + q.z}; }
  PointObj operator-(const PointObj& q) const { return {x - q.x, y - q.y, z - q.z}; }
  PointObj operator*(double s) const { return {s * x, s * y, s * z}; }
  PointObj operator/(double s) const;  // throws DividingByZero when |s| < kEps
  double Length() const;
  PointObj Cross(const PointObj& q) const { return {y * q.z - z * q.y, z * q.x - x * q.z, x * q.y - y * q.x}; }
  double Dot(const PointObj& q) const { return x * q.x + y * q.y + z * q.z; }
  PointObj Transform(const Matrix4Obj& m) const;
  // Signed angles from this vector's projection onto a coordinate plane to
  // q's; DividingByZero when either projection is shorter than kEps.
  double SignedAngleXY(const PointObj& q) const;
  double SignedAngleXZ(const PointObj& q) const;
  double SignedAngleYZ(const PointObj& q) const;
};

struct Matrix4Obj {
  double m[4][4] = {};
  Matrix4Obj() = default;
  explicit Matrix4Obj(const double (&v)[16]) { Set(v); }
  explicit Matrix4Obj(const PointObj& p);  // first row (x, y, z, 1)
  static Matrix4Obj Identity();
  void Set(const double (&v)[16]);
  void Assign(const Matrix4Obj& n) { *this = n; }
  Matrix4Obj Product(const Matrix4Obj& n) const;
  void MultiplyBy(const Matrix4Obj& n) { *this = Product(n); }
  void RotX(double a);
  void RotY(double a);
  void RotZ(double a);
  void Translation(const PointObj& p);
};

class BezierCurveObj;
class LineObj;
class PolylineObj;

// A curve object: its points (empty when it holds no data) and the
// operations every kind offers or refuses with Error.
class CurveObj {
 public:
  virtual ~CurveObj() = default;
  int Count() const { return static_cast<int>(points_.size()); }
  bool IsEmpty() const { return points_.empty(); }
  const std::vector<PointObj>& Points() const { return points_; }
  void SetPoints(std::vector<PointObj> points) { points_ = std::move(points); }
  void SetPointsCopy(int n, const PointObj* p) { points_.assign(p, p + n); }

  // Picks the class's kind of entity with the prompt (UI classes).
  virtual void Pick(int prompt);
  // This object := the source converted to this kind; UsingOfEmptyData
  // when the source holds no points.
  CurveObj& Assign(const CurveObj& source);
  virtual void WriteToBezier(BezierCurveObj& target) const = 0;
  virtual void WriteToPolyline(PolylineObj& target) const = 0;
  virtual void WriteToLine(LineObj& target) const = 0;
  // Commits the curve as a model entity of the class's type (UI classes).
  virtual void Show(int colour);
  virtual PointObj Point(double t, bool from_left) const = 0;
  virtual PointObj Deriv1(double t, bool from_left) const = 0;
  virtual PointObj Deriv2(double t, bool from_left) const = 0;
  virtual std::unique_ptr<CurveObj> Clone() const = 0;
  virtual double ParamMax() const = 0;

 protected:
  // The source's conversion into this object's kind.
  virtual void AcceptFrom(const CurveObj& source) = 0;
  std::vector<PointObj> points_;
};

class BezierCurveObj : public CurveObj {
 public:
  void WriteToBezier(BezierCurveObj& target) const override;
  void WriteToPolyline(PolylineObj& target) const override;
  void WriteToLine(LineObj& target) const override;
  PointObj Point(double t, bool from_left) const override;
  PointObj Deriv1(double t, bool from_left) const override;
  PointObj Deriv2(double t, bool from_left) const override;
  std::unique_ptr<CurveObj> Clone() const override;
  double ParamMax() const override { return (Count() - 1.0) * 0.3333333333333333; }
  // Every span split into k spans of equal parameter length; the result
  // reproduces the curve exactly and is of this object's class.
  virtual std::unique_ptr<BezierCurveObj> Refine(int k) const;

 protected:
  void AcceptFrom(const CurveObj& source) override { source.WriteToBezier(*this); }
  void RefineInto(BezierCurveObj& out, int k) const;
};

class LineObj : public CurveObj {
 public:
  void WriteToBezier(BezierCurveObj& target) const override;
  void WriteToPolyline(PolylineObj& target) const override;
  void WriteToLine(LineObj& target) const override;
  PointObj Point(double t, bool from_left) const override;
  PointObj Deriv1(double t, bool from_left) const override;
  PointObj Deriv2(double, bool) const override { return {}; }
  std::unique_ptr<CurveObj> Clone() const override;
  double ParamMax() const override { return 1.0; }

 protected:
  void AcceptFrom(const CurveObj& source) override { source.WriteToLine(*this); }
};

class PolylineObj : public CurveObj {
 public:
  void WriteToBezier(BezierCurveObj& target) const override;
  void WriteToPolyline(PolylineObj& target) const override;
  void WriteToLine(LineObj& target) const override;
  PointObj Point(double t, bool from_left) const override;
  PointObj Deriv1(double t, bool from_left) const override;
  PointObj Deriv2(double, bool) const override { return {}; }
  std::unique_ptr<CurveObj> Clone() const override;
  double ParamMax() const override { return Count() - 1.0; }

 protected:
  void AcceptFrom(const CurveObj& source) override { source.WriteToPolyline(*this); }
};

// The interactive forms: they pick themselves from the model (mask 2, 8
// or 16) and commit themselves as entities of that type.
class BezierCurveObjUI : public BezierCurveObj {
 public:
  void Pick(int prompt) override;
  void Show(int colour) override;
  std::unique_ptr<CurveObj> Clone() const override;
  std::unique_ptr<BezierCurveObj> Refine(int k) const override;
};
class LineObjUI : public LineObj {
 public:
  void Pick(int prompt) override;
  void Show(int colour) override;
  std::unique_ptr<CurveObj> Clone() const override;
};
class PolylineObjUI : public PolylineObj {
 public:
  void Pick(int prompt) override;
  void Show(int colour) override;
  std::unique_ptr<CurveObj> Clone() const override;
};

// Vertices of a polyline with its straight runs and zero-length segments
// dropped (ends kept, 180-degree turns kept).
std::vector<PointObj> CleanPolylineVertices(const std::vector<PointObj>& v);

}  // namespace zor::geomobj
