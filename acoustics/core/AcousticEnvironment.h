#pragma once

namespace quanvel::acoustics
{

// The air the sound travels through, as the application sets it.
class AcousticEnvironment
{
public:
    virtual bool getAirAbsorptionEnabled() const = 0;
    // Relative humidity in percent.
    virtual double getHumidity() const = 0;
    // Degrees Celsius.
    virtual double getTemperature() const = 0;
    virtual void setAirAbsorptionEnabled(bool enabled) = 0;
    virtual void setHumidity(double percent) = 0;
    virtual void setTemperature(double celsius) = 0;
    // Stores all three at once; announces a change only when one of them changed.
    virtual void set(bool airAbsorption, double celsius, double percent) = 0;
    virtual ~AcousticEnvironment() = default;
};

} // namespace quanvel::acoustics
