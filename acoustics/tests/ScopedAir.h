#pragma once

// The process-wide air of a test, put back as it was when the test's object
// goes: a test run after it in the same process (the whole program, or
// --gtest_repeat) computes in the air it expects, e.g. the golden levels in
// the default air.

#include "acoustics/core/Environment.h"

namespace quanvel::acoustics::testing {

class ScopedAir
{
public:
    ScopedAir(bool airAbsorption, double celsius, double percent)
    {
        getEnvironment().set(airAbsorption, celsius, percent);
    }
    ~ScopedAir() { getEnvironment().set(airAbsorption_, celsius_, percent_); }
    ScopedAir(const ScopedAir&) = delete;
    ScopedAir& operator=(const ScopedAir&) = delete;

private:
    const bool airAbsorption_ = getEnvironment().getAirAbsorptionEnabled();
    const double celsius_ = getEnvironment().getTemperature();
    const double percent_ = getEnvironment().getHumidity();
};

} // namespace quanvel::acoustics::testing
