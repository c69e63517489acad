#pragma once

#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/ValueArray.h"
#include "src/math/Vector3T.h"

#include <cstdint>

namespace quanvel::acoustics
{

// One transducer's direct sound at one field point, ready for summation: the
// spectrum in amplitude and delay units, the total delay per band (the spectrum's
// delay plus the delay implied by its level response) and the phase term of that delay.
class Arrival
{
public:
    // Takes the spectrum over and derives delay and phase from it; then
    // scales its level by gain (an array's gain, which moves no delay).
    Arrival(const math::Vec3& source, const math::Vec3& receiver, BandSpectrum spectrum, double gain = 1.0);

    // A copy is a new arrival with a serial of its own; a move keeps the serial.
    Arrival(const Arrival& other);
    Arrival(Arrival&& other) noexcept = default;
    Arrival& operator=(const Arrival& other);
    Arrival& operator=(Arrival&& other) noexcept = default;
    virtual ~Arrival() = default;

    std::uint64_t getSerial() const { return serial_; }
    // The field point in the transducer's own frame.
    const math::Vec3& getSource() const { return source_; }
    // The field point in the world frame.
    const math::Vec3& getReceiver() const { return receiver_; }
    const BandSpectrum& getSpectrum() const { return spectrum_; }
    // Seconds per band.
    const ValueArray& getDelay() const { return delay_; }
    // Radians per band.
    const ValueArray& getPhase() const { return phase_; }

private:
    std::uint64_t serial_;
    math::Vec3 source_;
    math::Vec3 receiver_;
    BandSpectrum spectrum_;
    ValueArray delay_;
    ValueArray phase_;
};

} // namespace quanvel::acoustics
