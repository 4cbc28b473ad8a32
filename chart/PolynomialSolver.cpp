/*
 * Fits a polynomial by least squares through its normal equations. Fit sums the equations point by
 * point, and Solve reduces them in place by Gauss-Jordan elimination with partial pivoting. The
 * solution becomes the coefficients that Evaluate and GetCoefficient read.
 */
#include "chart/PolynomialSolver.h"

#include <cmath>
#include <vector>

#include "chart/ChartTypes.h"

bool CPolynomialSolver::Fit(int n, int k, const TDataPoint* points) {
    if (k < 1 || k > kMaxCoefficients || n < 1 || !points) return false;
    const auto K = static_cast<std::size_t>(k);
    // Normal equations N c = b of the design matrix A[i][j] = x_i^j, summed point by point.
    std::vector<double> normal(K * K, 0.0), rhs(K, 0.0), row(K);
    for (int i = 0; i < n; ++i) {
        row[0] = 1.0;
        // The row holds the powers 1, x, x², … of point i; for k = 3 and x = 2 it is 1, 2, 4.
        for (std::size_t j = 1; j < K; ++j) row[j] = points[i].x * row[j - 1];
        for (std::size_t l = 0; l < K; ++l) {
            for (std::size_t j = l; j < K; ++j) normal[l * K + j] += row[l] * row[j];
            rhs[l] += points[i].y * row[l];
        }
    }
    // Only the upper triangle was summed; the matrix is symmetric, so the lower half is copied
    // from it.
    for (std::size_t l = 0; l < K; ++l)
        for (std::size_t j = 0; j < l; ++j) normal[l * K + j] = normal[j * K + l];
    const bool ok = Solve(normal.data(), rhs.data(), k);
    m_iCount = k;
    for (std::size_t j = 0; j < K; ++j) m_coefficients[j] = rhs[j];
    return ok;
}

double CPolynomialSolver::Evaluate(double x) const {
    double sum = 0.0, power = 1.0;
    for (int j = 0; j < m_iCount; ++j) {
        sum += m_coefficients[static_cast<std::size_t>(j)] * power;
        power *= x;
    }
    return sum;
}

bool CPolynomialSolver::Solve(double* m, double* b, int k) {
    const auto K = static_cast<std::size_t>(k);
    // A pivot counts as zero when it is negligible against its column's original entries: rounding
    // leaves tiny remainders where an exactly singular system (all x equal) should stop.
    std::vector<double> scale(K, 0.0);
    for (std::size_t r = 0; r < K; ++r)
        for (std::size_t c = 0; c < K; ++c) scale[c] = std::max(scale[c], std::fabs(m[r * K + c]));
    for (std::size_t c = 0; c < K; ++c) {
        std::size_t pivot = K;
        double best = 0.0;
        for (std::size_t r = c; r < K; ++r) {
            if (std::fabs(m[r * K + c]) > best) {
                best = std::fabs(m[r * K + c]);
                pivot = r;
            }
        }
        // The system counts as singular when the column has no nonzero entry at or below the
        // diagonal, or when the largest is under 1e-12 of the column's largest original entry.
        if (pivot == K || !(best > 1e-12 * scale[c])) return false;
        if (pivot != c) {
            for (std::size_t j = c; j < K; ++j) std::swap(m[c * K + j], m[pivot * K + j]);
            std::swap(b[c], b[pivot]);
        }
        const double p = m[c * K + c];
        // Earlier columns of this row are already zero, so the loops start at c. Clearing column c
        // in every other row, including the rows above, leaves the identity and the solution in b.
        for (std::size_t j = c; j < K; ++j) m[c * K + j] /= p;
        b[c] /= p;
        for (std::size_t r = 0; r < K; ++r) {
            if (r == c) continue;
            const double f = m[r * K + c];
            if (f == 0.0) continue;
            for (std::size_t j = c; j < K; ++j) m[r * K + j] -= f * m[c * K + j];
            b[r] -= f * b[c];
        }
    }
    return true;
}

double TriangularWeight(double N, double j, double m) {
    if (N == 0) return 0.0;
    // The weight peaks at m in the middle and falls to 0 at both ends: with N = 4 it is m at j = 2
    // and 0 at j = 0 or 4.
    return (1.0 - std::fabs((j - N / 2) / (N / 2))) * m;
}
