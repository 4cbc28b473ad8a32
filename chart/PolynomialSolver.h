// The small least-squares solver every curve carries for its polynomial trend: it keeps the
// coefficients of the last fit, which the trend dialog reads to print the formula.
#pragma once

#include <array>

struct TDataPoint;

class CPolynomialSolver {
public:
    static constexpr int kMaxCoefficients = 21;

    CPolynomialSolver() = default;
    virtual ~CPolynomialSolver() = default;
    CPolynomialSolver(const CPolynomialSolver&) = default;
    CPolynomialSolver& operator=(const CPolynomialSolver&) = default;

    // Least-squares fit of k coefficients (the degree + 1, at most 21) to n points; false when the
    // normal equations are singular or k is out of range.
    bool Fit(int n, int k, const TDataPoint* points);
    // Sum of c[j] x^j over the fitted coefficients.
    double Evaluate(double x) const;
    // Gauss-Jordan elimination of the k x k row-major matrix in place; the solution replaces rhs.
    static bool Solve(double* matrix, double* rhs, int k);

    int GetCount() const { return m_iCount; }
    double GetCoefficient(int j) const { return (j >= 0 && j < kMaxCoefficients) ? m_coefficients[j] : 0.0; }

private:
    int m_iCount = 0;
    std::array<double, kMaxCoefficients> m_coefficients{};
};

// Weight of position j in a triangular window of N points, scaled by m; 0 for an empty window.
double TriangularWeight(double N, double j, double m);
