#pragma once
// Dense matrix of doubles, stored column by column (element (r, c) at
// data[c·rows + r]), with the products, the transposition and the singular
// value decomposition the least-squares surface fitting needs. Every access
// is checked; an index outside the matrix is reported and never touches
// memory outside the storage.
#include "kernel/vector3.h"

class giMatrix {
 public:
  giMatrix() = default;
  giMatrix(int rows, int cols);
  giMatrix(const giMatrix& other);
  explicit giMatrix(const Vector3& v);
  ~giMatrix();
  giMatrix& operator=(const giMatrix&) = delete;

  int is_valid() const;
  int rows() const;
  int cols() const;
  double& at(int row, int col);
  void resize(int rows, int cols);
  double row_col_product(int i, const giMatrix& B, int j) const;
  // this = A·B; this must be neither A nor B.
  void multiply(const giMatrix& A, const giMatrix& B);
  void transpose();
  // A = U·diag(s)·Vᵀ of this n x p matrix (left unchanged). job: tens digit
  // 0 no left vectors, 1 all n, 2 the first min(n, p); units digit 0 no
  // right vectors, else all. info: 0 when every value converged, else how
  // many did not. Each singular vector's largest component is made
  // positive (its sign flipped together with its partner), so results do
  // not depend on the decomposition routine's sign choices.
  void svd(double* s, double* e, giMatrix& U, giMatrix& V, double* work, int job, int* info) const;

 private:
  static constexpr const char* gi_assert_unit = "GIMATRIX";
  bool has_storage(const char* text) const;

  int n_cols = 0;
  int n_rows = 0;
  double* data = nullptr;
};
