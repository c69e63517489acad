#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::acoustics {

// The engine's vector code (the summation's pair loop, its sines and cosines,
// the group delays of arrivals) is compiled once per instruction set and
// dispatched at run time: AVX-512, AVX2, SSE4, SSSE3 or a portable baseline.

// The instruction sets the vector code may run on in this process, best
// first, as bits of the SIMD library's target mask, and the one it uses now.
std::vector<std::int64_t> simdTargets();
std::int64_t simdTarget();
std::string simdTargetName(std::int64_t target);

// Restricts the vector code to one instruction set of simdTargets(); 0 goes
// back to the best one. The environment variable QUANVEL_SIMD does the same
// at start-up with a target name as the library gives it ("AVX3", "AVX2",
// "SSE4", "SSSE3", "SCALAR"); an unknown name leaves the best one.
void forceSimdTarget(std::int64_t target);

// Chooses the instruction set of every dispatched routine once, before the
// first of them runs: the best, or the one QUANVEL_SIMD names. Each
// dispatched routine calls it first.
void chooseSimdTarget();

} // namespace quanvel::acoustics
