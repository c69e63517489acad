#include "acoustics/core/Arrival.h"

#include "acoustics/core/CepstralBasis.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

namespace quanvel::acoustics
{

namespace
{
// Serials handed to each thread in blocks, so that threads making arrivals at
// once seldom meet at the shared counter.
constexpr std::uint64_t kSerialBlock = 1024;

// The shared counter on a cache line of its own.
struct alignas(64) SerialCounter
{
    std::atomic<std::uint64_t> next{0};
};

// Serials skip the all-ones value just as node ids do.
std::uint64_t nextSerial()
{
    static SerialCounter counter;
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    for (;;)
    {
        if (next == end)
        {
            next = counter.next.fetch_add(kSerialBlock, std::memory_order_relaxed);
            end = next + kSerialBlock;
        }
        const std::uint64_t serial = next++;
        if (serial != std::numeric_limits<std::uint64_t>::max())
            return serial;
    }
}
} // namespace

Arrival::Arrival(const math::Vec3& source, const math::Vec3& receiver, BandSpectrum spectrum, double gain)
    : serial_(nextSerial()), source_(source), receiver_(receiver), spectrum_(std::move(spectrum))
{
    spectrum_.convert(LevelUnit::Amplitude, PhaseUnit::Delay);
    delay_ = spectrum_.getPhase();
    delay_ += CepstralBasis::groupDelayFromLevel(spectrum_);
    phase_ = CepstralBasis::phaseFromGroupDelay(delay_, 3);
    if (gain != 1.0)
        spectrum_.getLevel() *= gain;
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
