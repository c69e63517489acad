#pragma once

namespace quanvel::test {

// The model and the engine take radians; tests write their angles in degrees.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180.0;

} // namespace quanvel::test
