/*
 * Implements a dense matrix of doubles stored column by column, with products, transposition and a
 * singular value decomposition done by LAPACK. Methods check storage, shape and indices first,
 * report problems through GI_FAIL and then return early or hand back a neutral value. Dimensions
 * are set only once storage exists, so a failed allocation leaves no shape without elements behind
 * it.
 */
#include "kernel/gimatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// The Fortran interface takes its arguments by pointer and expects column-major arrays, which
// matches the storage used here.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
                        double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
                        const int* lwork, int* info);

namespace {
// What an access outside the matrix refers to: a scratch value per thread,
// so that a failed access on one thread never meets another's.
thread_local double g_outside = 0.0;
}  // namespace

giMatrix::giMatrix(int rows, int cols) {
  if (rows < 1 || cols < 1) {
    GI_FAIL("invalid argument | invalid cols/rows");
    return;
  }
  // Widening before the multiplication keeps a large element count from overflowing int. The
  // elements are left uninitialised, so callers must fill them.
  data = new (std::nothrow) double[static_cast<std::size_t>(rows) * cols];
  if (!data) {
    GI_FAIL("low on memory");
    return;
  }
  n_rows = rows;
  n_cols = cols;
}

giMatrix::giMatrix(const giMatrix& other) {
  if (!other.data) {
    GI_FAIL("invalid argument | invalid matrix");
    return;
  }
  const std::size_t count = static_cast<std::size_t>(other.n_rows) * other.n_cols;
  data = new (std::nothrow) double[count];
  if (!data) {
    GI_FAIL("low on memory");
    return;
  }
  std::memcpy(data, other.data, sizeof(double) * count);
  n_rows = other.n_rows;
  n_cols = other.n_cols;
}

giMatrix::giMatrix(const Vector3& v) {
  if (v.is_invalid()) {
    GI_FAIL("invalid argument | invalid vector");
    return;
  }
  data = new (std::nothrow) double[3];
  if (!data) {
    GI_FAIL("low on memory");
    return;
  }
  v.get(data);
  n_rows = 3;
  n_cols = 1;
}

giMatrix::~giMatrix() {
  delete[] data;
  data = nullptr;
  n_rows = n_cols = 0;
}

// Common guard for the methods below: missing storage is reported with the caller's text, bad
// dimensions with a fixed one, and false tells the caller to stop.
bool giMatrix::has_storage(const char* text) const {
  if (!data) {
    GI_FAIL(text);
    return false;
  }
  if (n_rows < 1 || n_cols < 1) {
    GI_FAIL("invalid matrix");
    return false;
  }
  return true;
}

int giMatrix::is_valid() const {
  if (data && (n_rows < 1 || n_cols < 1)) GI_FAIL("invalid matrix");
  return data != nullptr;
}

int giMatrix::rows() const {
  has_storage("invalid argument | invalid matrix");
  return n_rows;
}

int giMatrix::cols() const {
  has_storage("invalid argument | invalid matrix");
  return n_cols;
}

double& giMatrix::at(int row, int col) {
  if (!has_storage("invalid argument | invalid matrix")) return g_outside;
  if (row < 0 || row >= n_rows) {
    GI_FAIL("invalid argument | invalid row");
    return g_outside;
  }
  if (col < 0 || col >= n_cols) {
    GI_FAIL("invalid argument | invalid col");
    return g_outside;
  }
  // Columns lie one after another: with 3 rows, row 1 of column 2 is element 2 * 3 + 1 = 7.
  return data[static_cast<std::size_t>(col) * n_rows + row];
}

void giMatrix::resize(int rows, int cols) {
  if (data && (n_rows < 1 || n_cols < 1)) GI_FAIL("invalid matrix");
  if (rows < 1 || cols < 1) {
    GI_FAIL("invalid argument | invalid cols/rows");
    return;
  }
  const long want = static_cast<long>(rows) * cols;
  // Storage is kept when the element count stays the same, so going from 2x6 to 3x4 leaves the 12
  // values where they are under a new shape. Any other count discards the contents and leaves the
  // new ones uninitialised.
  if (!data || want != static_cast<long>(n_rows) * n_cols) {
    delete[] data;
    // Cleared before the allocation, so that a failure leaves an empty matrix and not the old
    // shape.
    n_rows = n_cols = 0;
    data = new (std::nothrow) double[want];
    if (!data) {
      GI_FAIL("low on memory");
      return;
    }
  }
  n_rows = rows;
  n_cols = cols;
}

double giMatrix::row_col_product(int i, const giMatrix& B, int j) const {
  if (!has_storage("invalid argument | invalid matrix") || !B.has_storage("invalid argument | invalid matrix"))
    return 0.0;
  if (n_cols != B.n_rows) {
    GI_FAIL("invalid argument | matrices not compatible");
    return 0.0;
  }
  if (i < 0 || i >= n_rows) {
    GI_FAIL("invalid argument | invalid row");
    return 0.0;
  }
  if (j < 0 || j >= B.n_cols) {
    GI_FAIL("invalid argument | invalid col");
    return 0.0;
  }
  double sum = 0.0;
  // Row i is read in strides of n_rows, while column j of B is contiguous.
  for (int k = 0; k < n_cols; ++k) sum += data[static_cast<std::size_t>(k) * n_rows + i] * B.data[static_cast<std::size_t>(j) * B.n_rows + k];
  return sum;
}

void giMatrix::multiply(const giMatrix& A, const giMatrix& B) {
  if (!A.has_storage("invalid argument | invalid matrix") || !B.has_storage("invalid argument | invalid matrix"))
    return;
  if (A.n_cols != B.n_rows) {
    GI_FAIL("invalid argument | matrices not compatible");
    return;
  }
  // The old storage goes before the product is formed, so neither operand may be this matrix.
  delete[] data;
  data = nullptr;
  n_rows = n_cols = 0;
  resize(A.n_rows, B.n_cols);
  if (!data) return;
  for (int c = 0; c < n_cols; ++c)
    for (int r = 0; r < n_rows; ++r) data[static_cast<std::size_t>(c) * n_rows + r] = A.row_col_product(r, B, c);
}

void giMatrix::transpose() {
  if (!has_storage("invalid argument | invalid matrix")) return;
  // Works through a temporary, because moving elements in place would overwrite ones still to be
  // read. In a 2x3 matrix, element (0, 1) moves from index 2 to index 1.
  giMatrix t(n_cols, n_rows);
  if (!t.data) return;
  for (int c = 0; c < n_cols; ++c)
    for (int r = 0; r < n_rows; ++r) t.data[static_cast<std::size_t>(r) * n_cols + c] = data[static_cast<std::size_t>(c) * n_rows + r];
  std::memcpy(data, t.data, sizeof(double) * n_rows * n_cols);
  // Swapped last, since the loops and the copy above still use the old shape; the element count is
  // unchanged and the block can stay.
  std::swap(n_rows, n_cols);
}

namespace {

// Flips column k of a column-major matrix of `rows` rows.
void flip_column(double* m, int rows, int k) {
  for (int r = 0; r < rows; ++r) m[static_cast<std::size_t>(k) * rows + r] = -m[static_cast<std::size_t>(k) * rows + r];
}

// The component of largest magnitude (the first of equals) decides the sign.
bool largest_negative(const double* x, int count, int stride) {
  // The strict comparison keeps the first of equal magnitudes, and an all-zero vector counts as
  // not negative.
  double best = 0.0;
  for (int r = 0; r < count; ++r)
    if (std::fabs(x[static_cast<std::size_t>(r) * stride]) > std::fabs(best)) best = x[static_cast<std::size_t>(r) * stride];
  return best < 0.0;
}

}  // namespace

// Decomposes the matrix without changing it. The tens digit of job selects the left vectors and
// the units digit the right ones: 11 gives all n left columns, 21 only the first min(n, p), and 0
// gives values alone. s needs min(n, p) entries and e needs one per column.
void giMatrix::svd(double* s, double* e, giMatrix& U, giMatrix& V, double* work, int job, int* info) const {
  if (!has_storage("invalid argument | invalid matrix")) return;
  if (!s || !e || !work || !info) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  const int n = n_rows, p = n_cols, mn = std::min(n, p);
  const int left = (job % 100) / 10;
  const bool want_u = left != 0, want_v = (job % 10) != 0;
  // A matrix that is already large enough keeps its size, and only its leading block is written.
  if (want_u && (U.n_rows < n || U.n_cols < n || !U.data)) U.resize(n, n);
  if (want_v && (V.n_rows < p || V.n_cols < p || !V.data)) V.resize(p, p);
  // dgesvd overwrites its input, so it is given a copy.
  std::vector<double> a(data, data + static_cast<std::size_t>(n) * p);
  std::vector<double> u(static_cast<std::size_t>(n) * n), vt(static_cast<std::size_t>(p) * p);
  const char ju = 'A', jv = 'A';  // the signs below need both families
  int lwork = -1, err = 0;
  double query = 0.0;
  // With lwork = -1 the routine only reports the best workspace size in query; the decomposition
  // itself is the second call.
  dgesvd_(&ju, &jv, &n, &p, a.data(), &n, s, u.data(), &n, vt.data(), &p, &query, &lwork, &err);
  lwork = std::max(1, static_cast<int>(query));
  std::vector<double> w(lwork);
  std::vector<double> sv(mn);
  dgesvd_(&ju, &jv, &n, &p, a.data(), &n, sv.data(), u.data(), &n, vt.data(), &p, w.data(), &lwork, &err);
  // dgesvd reports unconverged superdiagonals in work[1..]; their count is
  // the number of values not converged.
  *info = err > 0 ? err : 0;
  for (int k = 0; k < mn; ++k) s[k] = sv[k];
  for (int k = 0; k < p; ++k) e[k] = (err > 0 && k + 1 < lwork && k < mn - 1) ? w[k + 1] : 0.0;
  // Sign: the left vector's largest component positive for the singular
  // pairs, the right vector's for the null space (which has no partner).
  for (int k = 0; k < std::max(n, p); ++k) {
    // Negating a left vector together with its right partner leaves the product unchanged. A left
    // column {0.6, -0.8} becomes {-0.6, 0.8}, and row k of vt is negated with it.
    if (k < mn) {
      if (largest_negative(u.data() + static_cast<std::size_t>(k) * n, n, 1)) {
        flip_column(u.data(), n, k);
        for (int c = 0; c < p; ++c) vt[static_cast<std::size_t>(c) * p + k] = -vt[static_cast<std::size_t>(c) * p + k];
      }
    } else if (k < n) {
      if (largest_negative(u.data() + static_cast<std::size_t>(k) * n, n, 1)) flip_column(u.data(), n, k);
    }
    // Right vectors are the rows of vt, so row k is walked from offset k in strides of p.
    if (k >= mn && k < p && largest_negative(vt.data() + k, p, p))
      for (int c = 0; c < p; ++c) vt[static_cast<std::size_t>(c) * p + k] = -vt[static_cast<std::size_t>(c) * p + k];
  }
  if (want_u) {
    const int cols = left >= 2 ? mn : n;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < n; ++r) U.at(r, c) = u[static_cast<std::size_t>(c) * n + r];
  }
  // vt holds the transpose, so row and column are exchanged to put the right vectors into the
  // columns of V.
  if (want_v)
    for (int c = 0; c < p; ++c)
      for (int r = 0; r < p; ++r) V.at(r, c) = vt[static_cast<std::size_t>(r) * p + c];
}
