#pragma once
// A sum of many amounts that keeps the digits plain addition loses
// (Neumaier's compensated summation): ten thousand amounts of 0.10 add up
// to 1000, not to 1000.00000000016.
#include <cmath>

struct ExactSum
{
    double sum = 0;
    double lost = 0;  // the low-order parts the running sum could not hold

    void add(double x)
    {
        const double t = sum + x;
        lost += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double value() const { return sum + lost; }
};
