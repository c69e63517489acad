#pragma once

#include "acoustics/core/AcousticEnvironment.h"
#include "acoustics/core/PropChange.h"
#include "acoustics/core/ValueArray.h"

#include <mutex>
#include <unordered_map>

namespace quanvel::acoustics
{

// The process-wide air: temperature, humidity and the air-absorption switch, with
// the speed of sound and the per-band absorption derived from them. Every change
// is announced as EnvironmentChanged on its own notifier, under the environment
// lock, so listeners may read the environment again from inside the notification.
class Environment : public AcousticEnvironment, public PropChange
{
public:
    // 22 degrees Celsius, 50 %, absorption off; applied through set, so the
    // defaults are announced too (before anyone can listen).
    Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() override = default;

    bool getAirAbsorptionEnabled() const override;
    double getHumidity() const override;
    double getTemperature() const override;
    void setAirAbsorptionEnabled(bool enabled) override;
    void setHumidity(double percent) override;
    void setTemperature(double celsius) override;
    // Humidity is clamped to 0..100; a NaN temperature or humidity keeps the stored
    // value. Values equal to the stored ones announce nothing.
    void set(bool airAbsorption, double celsius, double percent) override;

    // Seconds per metre; turns path lengths into delays.
    double getInverseSpeedOfSound() const;

    // Absorption in dB per metre (negative), one value per nominal third-octave
    // centre, cached per key until the next announced change. Empty when the
    // switch is off. Handed out as a copy, so a change on another thread never
    // pulls the values from under a running calculation.
    ValueArray getAirAbsorption(int key);

private:
    void apply(bool airAbsorption, double celsius, double percent);

    mutable std::recursive_timed_mutex lock_;
    bool airAbsorptionEnabled_ = false;
    double humidity_;
    double temperature_;
    double speedOfSound_ = 0.0;
    double inverseSpeedOfSound_ = 0.0;
    std::unordered_map<int, ValueArray> absorptionCache_;
};

// The one environment of the process, made on first use (thread-safe).
Environment& getEnvironment();

} // namespace quanvel::acoustics
