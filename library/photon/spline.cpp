// CSpline: not-a-knot cubic spline after C. de Boor, "A Practical Guide to Splines"
// (Springer 1978), routine CUBSPL, evaluated in Taylor form as in its routine PPVALU.
#include "photon/spline.h"

#include <stdexcept>
#include <string>

namespace ostrel {

thread_local int CSpline::s_intervalHint = 0;

bool CSpline::AttachValues(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.size() < 3 || y.size() != x.size()) {
        Clear();
        return m_valid;
    }
    m_x = &x;
    m_y = &y;
    CubicSpline();
    return m_valid;
}

void CSpline::Clear() {
    m_coeffs.clear();
    m_valid = false;
}

double CSpline::Evaluate(double x) const {
    if (!m_valid) {
        return 0.0;
    }
    const int i = findInterval(x);
    const double t = x - X(i);
    // y_i + t d1 + t^2 d2 / 2 + t^3 d3 / 6, nested.
    return ((C(i, 3) / 3.0 * t + C(i, 2)) / 2.0 * t + C(i, 1)) * t + Y(i);
}

double& CSpline::C(int i, int j) {
    return const_cast<double&>(static_cast<const CSpline&>(*this).C(i, j));
}

const double& CSpline::C(int i, int j) const {
    const SCoeffs& knot = m_coeffs[static_cast<std::size_t>(i)];
    switch (j) {
        case 1:
            return knot.d1;
        case 2:
            return knot.d2;
        case 3:
            return knot.d3;
        default:
            throw std::logic_error("CSpline::C: slot " + std::to_string(j) + " of knot " +
                                   std::to_string(i) + " does not exist");
    }
}

// De Boor's CUBSPL with both end conditions not-a-knot. The slots hold, in turn: C(i,2) the
// interval width and C(i,3) the divided difference (step 2), then C(i,3) the diagonal, C(i,2)
// the superdiagonal and C(i,1) the right-hand side of the tridiagonal system for the slopes
// s_i (steps 3-5), then the slopes (step 6), then the Taylor coefficients (step 7).
void CSpline::CubicSpline() {
    const int n = knotCount();
    m_coeffs.assign(static_cast<std::size_t>(n), SCoeffs{});

    for (int i = 1; i < n; ++i) {
        C(i, 2) = X(i) - X(i - 1);
        C(i, 3) = (Y(i) - Y(i - 1)) / C(i, 2);
    }

    // Left end: third derivative continuous at x_1.
    C(0, 3) = C(2, 2);
    C(0, 2) = C(1, 2) + C(2, 2);
    C(0, 1) =
        ((C(1, 2) + 2.0 * C(0, 2)) * C(1, 3) * C(2, 2) + C(1, 2) * C(1, 2) * C(2, 3)) / C(0, 2);

    // Interior rows s_{i-1} h_{i+1} + 2 s_i (h_i + h_{i+1}) + s_{i+1} h_i
    // = 3 (h_i delta_{i+1} + h_{i+1} delta_i), eliminated forwards.
    for (int i = 1; i <= n - 2; ++i) {
        const double g = -C(i + 1, 2) / C(i - 1, 3);
        C(i, 1) = g * C(i - 1, 1) + 3.0 * (C(i, 2) * C(i + 1, 3) + C(i + 1, 2) * C(i, 3));
        C(i, 3) = g * C(i - 1, 2) + 2.0 * (C(i, 2) + C(i + 1, 2));
    }

    const int m = n - 2;
    const int l = n - 1;
    if (n == 3) {
        // With one interior knot both not-a-knot conditions say the same thing and the system
        // is singular. CUBSPL then closes it with s_{n-2} + s_{n-1} = 2 delta_{n-1}, which
        // holds for every parabola, so the solution is the parabola through the three knots.
        C(l, 1) = 2.0 * C(l, 3);
        C(l, 3) = 1.0;
        const double g = -1.0 / C(m, 3);
        C(l, 3) = g * C(m, 2) + C(l, 3);
        C(l, 1) = (g * C(m, 1) + C(l, 1)) / C(l, 3);
    } else {
        // Right end: third derivative continuous at x_{n-2}.
        double g = C(m, 2) + C(l, 2);
        C(l, 1) = ((C(l, 2) + 2.0 * g) * C(l, 3) * C(m, 2) +
                   C(l, 2) * C(l, 2) * (Y(m) - Y(m - 1)) / C(m, 2)) /
                  g;
        g = -g / C(m, 3);
        C(l, 3) = g * C(m, 2) + C(m, 2);
        C(l, 1) = (g * C(m, 1) + C(l, 1)) / C(l, 3);
    }

    for (int j = n - 2; j >= 0; --j) {
        C(j, 1) = (C(j, 1) - C(j, 2) * C(j + 1, 1)) / C(j, 3);
    }

    // Hermite data (values and slopes at both ends of each piece) to Taylor coefficients.
    for (int i = 1; i < n; ++i) {
        const double h = C(i, 2);
        const double delta = (Y(i) - Y(i - 1)) / h;
        const double e = C(i - 1, 1) + C(i, 1) - 2.0 * delta;
        C(i - 1, 2) = 2.0 * (delta - C(i - 1, 1) - e) / h;
        C(i - 1, 3) = (e / h) * (6.0 / h);
    }

    m_valid = true;
}

// Bisection started from the interval found last, as de Boor's INTERV does.
int CSpline::findInterval(double x) const {
    if (!m_valid) {
        return 0;
    }
    const int n = knotCount();
    int& k = s_intervalHint;
    if (k < n - 1 && x >= X(k)) {
        if (x < X(k + 1)) {
            return k;
        }
    } else {
        k = 0;
    }
    if (x < X(1)) {
        return 0;
    }
    if (x >= X(n - 2)) {
        return n - 2;
    }
    int hi = n - 1;
    while (hi != k + 1) {
        const int mid = (hi + k) / 2;
        if (x < X(mid)) {
            hi = mid;
        } else if (x > X(mid)) {
            k = mid;
        } else {
            return mid;
        }
    }
    return k;
}

}  // namespace ostrel
