#pragma once

namespace quanvel {

// The SPL map resolutions the program offers, in metres between map points:
// 0.5 (high), 1.0 (medium) and 2.0 (low).
inline bool isValidSplResolution(double metres)
{
    return metres == 0.5 || metres == 1.0 || metres == 2.0;
}

} // namespace quanvel
