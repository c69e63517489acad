#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::acoustics {

// The interference of every pair of arrivals in one band with centre f, for
// arrivals whose band masks all overlap: the sum over j < k of
// w(f |t_j - t_k|) (in_j in_k + quad_j quad_k), with w the cross-term weight.
// When sorted (delays ascending), the pairs of j end before the first arrival
// more than 5.52 cycles away, where the weights are exactly 0.
//
// Vector code for the best instruction set of this processor, chosen at run
// time (AVX-512, AVX2, SSE4, SSSE3, or a portable baseline).
double crossAllPairs(const double* t, const double* in, const double* quad, std::size_t n, double f,
                     bool sorted);

// The instruction sets crossAllPairs may run on in this process, best first,
// as bits of the SIMD library's target mask, and the one it uses now.
std::vector<std::int64_t> simdTargets();
std::int64_t simdTarget();
std::string simdTargetName(std::int64_t target);

// Restricts the vector code to one instruction set of simdTargets(); 0 goes
// back to the best one. The environment variable QUANVEL_SIMD does the same
// at start-up with a target name as the library gives it ("AVX3", "AVX2",
// "SSE4", "SSSE3", "SCALAR"); an unknown name leaves the best one.
void forceSimdTarget(std::int64_t target);

} // namespace quanvel::acoustics
