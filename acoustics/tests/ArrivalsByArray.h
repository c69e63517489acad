#pragma once

// Arrivals of one field point, array by array, laid out as the engine's blocks
// hold them, and the plain sum of them that every sum kept in parts or by
// arrays must give.

#include "acoustics/core/BandTables.h"
#include "acoustics/engine/ArrivalBlock.h"
#include "acoustics/engine/ArrivalsSum.h"

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace quanvel::acoustics::onepoint {

// One arrival: its level falls a little from band to band, its delay and
// phase are the same in every band.
struct TestArrival
{
    double level;
    double delay; // seconds
    double phase; // radians
};

using ArrivalsByArray = std::vector<std::vector<TestArrival>>;

inline double levelIn(const TestArrival& a, std::size_t band)
{
    return a.level / (1.0 + 0.02 * static_cast<double>(band));
}

// Array g's arrivals follow array g - 1's at the block's one point.
inline void fillByArrays(ArrivalBlock& block, const ArrivalsByArray& arrays)
{
    block.reset(1, arrays.size());
    std::size_t total = 0;
    for (const auto& a : arrays)
        total += a.size();
    block.reserve(total);
    for (std::size_t g = 0; g < arrays.size(); ++g)
    {
        for (const TestArrival& a : arrays[g])
        {
            const std::size_t j = block.add(0);
            for (std::size_t b = 0; b < BandCount; ++b)
            {
                block.level(0)[b * block.capacity() + j] = levelIn(a, b);
                block.delay(0)[b * block.capacity() + j] = a.delay;
                block.phase(0)[b * block.capacity() + j] = a.phase;
            }
        }
        block.endGroup(g);
    }
}

inline std::vector<TestArrival> randomArrivalsOf(std::mt19937& random, std::size_t n, double latest)
{
    constexpr double halfTurn = 3.141592653589793;
    std::uniform_real_distribution<double> level(0.01, 1.0), delay(0.0, latest), phase(-halfTurn, halfTurn);
    std::vector<TestArrival> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({level(random), delay(random), phase(random)});
    return out;
}

// The arrays with every arrival of one of them ratio times as loud.
inline ArrivalsByArray withArrayScaled(ArrivalsByArray arrays, std::size_t array, double ratio)
{
    for (TestArrival& a : arrays.at(array))
        a.level *= ratio;
    return arrays;
}

// The plain sum, all arrivals at once, per band.
inline std::vector<double> plainSumOf(const ArrivalsByArray& arrays)
{
    ArrivalBlock block;
    fillByArrays(block, arrays);
    std::vector<double> out(BandCount);
    sumBandMajor(block.view(0), out.data());
    return out;
}

// The power of every arrival, per band: the scale of a sum's rounding.
inline std::vector<double> powersOf(const ArrivalsByArray& arrays)
{
    std::vector<double> out(BandCount, 0.0);
    for (const auto& a : arrays)
        for (const TestArrival& arrival : a)
            for (std::size_t b = 0; b < BandCount; ++b)
                out[b] += std::pow(levelIn(arrival, b), 2.0);
    return out;
}

} // namespace quanvel::acoustics::onepoint
