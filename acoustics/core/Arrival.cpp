#include "acoustics/core/Arrival.h"

#include "acoustics/core/CepstralBasis.h"
#include "acoustics/core/Node.h"

#include <atomic>
#include <utility>

namespace quanvel::acoustics
{

namespace
{
// Arrivals are made on many pool threads at once; serials skip the all-ones
// value just as node ids do.
std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> counter{0};
    return detail::TakeNodeId(counter);
}
} // namespace

Arrival::Arrival(const math::Vec3& source, const math::Vec3& receiver, BandSpectrum spectrum)
    : serial_(nextSerial()), source_(source), receiver_(receiver), spectrum_(std::move(spectrum))
{
    spectrum_.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
    delay_ = spectrum_.getPhase();
    delay_ += CepstralBasis::groupDelayFromLevel(spectrum_);
    phase_ = CepstralBasis::phaseFromGroupDelay(delay_, 3);
}

Arrival::Arrival(const Arrival& other)
    : serial_(nextSerial()), source_(other.source_), receiver_(other.receiver_), spectrum_(other.spectrum_),
      delay_(other.delay_), phase_(other.phase_)
{
}

Arrival& Arrival::operator=(const Arrival& other)
{
    if (this != &other)
    {
        serial_ = nextSerial();
        source_ = other.source_;
        receiver_ = other.receiver_;
        spectrum_ = other.spectrum_;
        delay_ = other.delay_;
        phase_ = other.phase_;
    }
    return *this;
}

} // namespace quanvel::acoustics
