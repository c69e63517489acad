/*
 * Tests that an Arrival built from a band spectrum holds its level as amplitude and its phase as
 * per-band delay, with the delay implied by the levels added, and that serials are fresh on each
 * construction, copy and assignment, kept on move, and distinct when arrivals are made on several
 * threads at once.
 */
#include "acoustics/core/Arrival.h"
#include "acoustics/core/BandTables.h"
#include "acoustics/core/CepstralBasis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

using namespace quanvel::acoustics;
using quanvel::math::Vec3;

TEST(Arrival, DerivesDelayAndPhaseFromTheSpectrum)
{
    BandSpectrum s(LevelUnit::Db, 6.0); // flat: no implied delay
    s.getPhase() += 0.01;
    const Arrival a(Vec3(1, 0, 0), Vec3(2, 3, 4), s);

    EXPECT_EQ(a.getSpectrum().getLevelUnit(), LevelUnit::Amplitude);
    EXPECT_EQ(a.getSpectrum().getPhaseUnit(), PhaseUnit::Delay);
    // 6 dB becomes the amplitude 10^(6/20) ≈ 1.9953 in every band; band 3 is checked as a sample.
    EXPECT_NEAR(a.getSpectrum().getLevel()[3], 1.9952623149688795, 1e-12);
    EXPECT_EQ(a.getSource().x, 1.0);
    EXPECT_EQ(a.getReceiver().z, 4.0);
    ASSERT_EQ(a.getDelay().getCount(), BandCount);
    ASSERT_EQ(a.getPhase().getCount(), BandCount);
    for (std::size_t i = 0; i < BandCount; ++i)
    {
        // With flat levels the delay is just the 0.01 s added to the phase.
        EXPECT_NEAR(a.getDelay()[i], 0.01, 1e-15);
        EXPECT_NEAR(a.getPhase()[i], 0.0, 1e-9);
    }
}

TEST(Arrival, DelayAddsTheDelayImpliedByTheLevels)
{
    BandSpectrum s(LevelUnit::Amplitude, 1.0);
    // Levels 1, 1/2, 1/3, ... so the implied group delay is not zero and must show in the sum
    // below.
    for (std::size_t i = 0; i < BandCount; ++i)
        s.getLevel()[i] = 1.0 / (1.0 + i); // falling response
    s.getPhase() += 0.002;
    const ValueArray implied = CepstralBasis::groupDelayFromLevel(s);
    const Arrival a(Vec3(), Vec3(), s);
    for (std::size_t i = 0; i < BandCount; ++i)
        EXPECT_DOUBLE_EQ(a.getDelay()[i], 0.002 + implied[i]) << i;
    EXPECT_EQ(a.getPhase(), CepstralBasis::phaseFromGroupDelay(a.getDelay(), 3));
}

TEST(Arrival, EmptySpectrumGivesEmptyArrays)
{
    const Arrival a(Vec3(), Vec3(), BandSpectrum(ValueArray(), ValueArray(), 0, 0));
    // No bands in, no delay or phase out, rather than arrays of BandCount zeros.
    EXPECT_TRUE(a.getDelay().isEmpty());
    EXPECT_TRUE(a.getPhase().isEmpty());
}

TEST(Arrival, CopiesTakeANewSerialMovesKeepIt)
{
    const Arrival a(Vec3(), Vec3(), BandSpectrum(LevelUnit::Amplitude, 1.0));
    const Arrival b(Vec3(), Vec3(), BandSpectrum(LevelUnit::Amplitude, 1.0));
    EXPECT_GT(b.getSerial(), a.getSerial());

    Arrival copy = a;
    // A copy shares the data but not the serial, so the two count as different arrivals.
    EXPECT_NE(copy.getSerial(), a.getSerial());
    EXPECT_EQ(copy.getDelay(), a.getDelay());

    const std::uint64_t serial = copy.getSerial();
    const Arrival moved = std::move(copy);
    EXPECT_EQ(moved.getSerial(), serial);

    Arrival assigned(Vec3(), Vec3(), BandSpectrum(LevelUnit::Amplitude, 2.0));
    const std::uint64_t before = assigned.getSerial();
    // Assignment takes a new serial, neither the target's old one nor the source's.
    assigned = a;
    EXPECT_NE(assigned.getSerial(), before);
    EXPECT_NE(assigned.getSerial(), a.getSerial());
}

TEST(Arrival, SerialsStayUniqueAcrossThreads)
{
    constexpr int Threads = 4, PerThread = 200;
    std::vector<std::future<std::vector<std::uint64_t>>> makers;
    for (int t = 0; t < Threads; ++t)
        makers.push_back(std::async(std::launch::async, [] {
            std::vector<std::uint64_t> serials;
            for (int i = 0; i < PerThread; ++i)
                serials.push_back(Arrival(Vec3(), Vec3(), BandSpectrum(LevelUnit::Amplitude, 1.0)).getSerial());
            return serials;
        }));
    std::vector<std::uint64_t> all;
    for (auto& m : makers)
    {
        const auto serials = m.get();
        all.insert(all.end(), serials.begin(), serials.end());
    }
    std::sort(all.begin(), all.end());
    // After sorting, no two neighbours are equal, so all 800 serials are distinct.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(Threads * PerThread));
}
