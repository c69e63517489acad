#pragma once

namespace quanvel {

// The SPL map resolutions (metres) a project may hold: exactly 0.5, 1 or 2.
bool isValidSplResolution(double metres);

} // namespace quanvel
