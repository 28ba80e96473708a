// CSpline: cubic spline interpolation with not-a-knot end conditions (de Boor's CUBSPL).
#pragma once

#include <vector>

namespace ostrel {

// Interpolates knots (x_i, y_i), x ascending, by a cubic spline whose third derivative is
// continuous across the second and the second-to-last knot (not-a-knot at both ends), and
// evaluates it piece by piece in Taylor form around the left knot of each piece. Outside the
// knots the first or last piece is extended. With exactly three knots the spline is the
// parabola through them.
//
// The spline keeps the addresses of the knot vectors given to AttachValues; they must stay
// alive and unchanged while the spline is evaluated. The interval hint of findInterval is one
// value per thread, shared by the splines that thread evaluates: threads may evaluate their own
// splines (and read a shared one) at the same time.
class CSpline {
  public:
    // Per-knot coefficients: first and second derivative at the knot, third derivative on the
    // piece that begins at it. The last knot's entry is working space only.
    struct SCoeffs {
        double d1 = 0.0;
        double d2 = 0.0;
        double d3 = 0.0;
    };

    CSpline() = default;

    // Takes the knots and computes the coefficients; false (and no spline) for fewer than three
    // knots or when y does not have one ordinate per abscissa.
    bool AttachValues(const std::vector<double>& x, const std::vector<double>& y);
    void Clear();

    double operator()(double x) const { return Evaluate(x); }
    // The spline's value at x; 0.0 when no spline is attached.
    double Evaluate(double x) const;

    double X(int i) const { return (*m_x)[static_cast<std::size_t>(i)]; }
    double Y(int i) const { return (*m_y)[static_cast<std::size_t>(i)]; }
    // Slot j (1: d1, 2: d2, 3: d3) of knot i. Any other j is a fault of the caller:
    // std::logic_error.
    double& C(int i, int j);
    const double& C(int i, int j) const;

    // Computes the coefficients of the attached knots (at least three).
    void CubicSpline();
    // The piece i (0 ... n-2) with x_i <= x < x_{i+1}; 0 below x_1 and n-2 at or above
    // x_{n-2}, so the end pieces extend outwards.
    int findInterval(double x) const;

  private:
    int knotCount() const { return static_cast<int>(m_x->size()); }

    // Last interval found by any spline in this thread; only speeds up runs of nearby
    // abscissae, so each thread keeps its own and none waits for another.
    static thread_local int s_intervalHint;

    const std::vector<double>* m_x = nullptr;
    const std::vector<double>* m_y = nullptr;
    std::vector<SCoeffs> m_coeffs;
    bool m_valid = false;
};

}  // namespace ostrel
