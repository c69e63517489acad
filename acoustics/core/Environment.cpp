/*
 * Keeps the process-wide air state behind one recursive lock. Every setter feeds the full triple
 * through set into apply. apply normalises the input and recomputes the speed of sound when
 * temperature or humidity move. It then clears the absorption cache and announces
 * EnvironmentChanged. getAirAbsorption computes per-band absorption on demand and caches it per
 * key until the next announced change.
 */
#include "acoustics/core/Environment.h"

#include "acoustics/core/AirAbsorption.h"
#include "acoustics/core/ChangeCodes.h"
#include "acoustics/core/CoverageMapFreqs.h"
#include "acoustics/core/SpeedOfSound.h"

#include <cmath>
#include <limits>

namespace quanvel::acoustics
{

namespace
{
using Lock = std::lock_guard<std::recursive_timed_mutex>;

// These are used when speedOfSound gives zero, a negative value or NaN, so that delays stay
// finite.
constexpr double FallbackSpeedOfSound = 345.0023086009498;
constexpr double FallbackInverseSpeedOfSound = 0.0028985313288342647;
} // namespace

Environment::Environment()
    // Nothing compares equal to NaN, so the defaults below count as a change.
    : humidity_(std::numeric_limits<double>::quiet_NaN()), temperature_(std::numeric_limits<double>::quiet_NaN())
{
    apply(false, 22.0, 50.0);
}

bool Environment::getAirAbsorptionEnabled() const
{
    Lock lock(lock_);
    return airAbsorptionEnabled_;
}

double Environment::getHumidity() const
{
    Lock lock(lock_);
    return humidity_;
}

double Environment::getTemperature() const
{
    Lock lock(lock_);
    return temperature_;
}

void Environment::setAirAbsorptionEnabled(bool enabled)
{
    Lock lock(lock_);
    set(enabled, temperature_, humidity_);
}

void Environment::setHumidity(double percent)
{
    Lock lock(lock_);
    set(airAbsorptionEnabled_, temperature_, percent);
}

void Environment::setTemperature(double celsius)
{
    Lock lock(lock_);
    set(airAbsorptionEnabled_, celsius, humidity_);
}

void Environment::set(bool airAbsorption, double celsius, double percent)
{
    apply(airAbsorption, celsius, percent);
}

void Environment::apply(bool airAbsorption, double celsius, double percent)
{
    Lock lock(lock_);

    // A NaN would poison the speed of sound and every later comparison.
    if (std::isnan(celsius))
        celsius = temperature_;
    if (std::isnan(percent))
        percent = humidity_;
    // Clamping comes after the NaN check, so 120 becomes 100 and -5 becomes 0. A clamped value
    // equal to the stored one announces nothing.
    if (percent < 0.0)
        percent = 0.0;
    else if (percent > 100.0)
        percent = 100.0;

    if (celsius != temperature_ || percent != humidity_)
    {
        temperature_ = celsius;
        humidity_ = percent;
        speedOfSound_ = speedOfSound(celsius, percent);
        // A NaN result fails this test too and takes the fallback.
        if (speedOfSound_ > 0.0)
        {
            inverseSpeedOfSound_ = 1.0 / speedOfSound_;
        }
        else
        {
            speedOfSound_ = FallbackSpeedOfSound;
            inverseSpeedOfSound_ = FallbackInverseSpeedOfSound;
        }
    }
    else if (airAbsorption == airAbsorptionEnabled_)
    {
        return;
    }

    airAbsorptionEnabled_ = airAbsorption;
    absorptionCache_.clear();
    notify(EnvironmentChanged);
}

double Environment::getInverseSpeedOfSound() const
{
    Lock lock(lock_);
    return inverseSpeedOfSound_;
}

ValueArray Environment::getAirAbsorption(int key)
{
    Lock lock(lock_);
    if (!airAbsorptionEnabled_)
        return {};

    const auto cached = absorptionCache_.find(key);
    if (cached != absorptionCache_.end())
        return cached->second;

    // The engine asks with the third-octave key; the grid of every spectrum is the
    // nominal third-octave set whatever the key.
    const std::vector<double> frequencies = getBandCentres(3, true);
    ValueArray values;
    // On failure nothing is cached, so the next call tries again.
    if (!airAbsorption(temperature_, humidity_, frequencies, values))
        return {};
    absorptionCache_.emplace(key, values);
    return values;
}

Environment& getEnvironment()
{
    static Environment environment;
    return environment;
}

} // namespace quanvel::acoustics
