#pragma once

namespace quanvel::math {

// The one tolerance by which the whole system compares doubles: n units of
// 2^-52, relative to the larger magnitude, and absolute near zero.
constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
constexpr int kToleranceFactor = 25;

// True when |x| < n * 2^-52. NaN is never nearly zero.
bool IsNearlyZero(const double& x, int n = kToleranceFactor);

// True when max(|a|, |b|) < n * 2^-52 or |a - b| <= n * 2^-52 * max(|a|, |b|).
// A comparison involving NaN is never equal.
bool AlmostEqual(double a, double b, int n = kToleranceFactor);

} // namespace quanvel::math
