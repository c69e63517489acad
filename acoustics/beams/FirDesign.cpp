/*
 * Turns each steering tap into a frequency-domain FIR filter. The tap's delay is rounded to half a
 * sample at 48 kHz and realised by rotating an 8-sample base response inside a 1024-sample frame:
 * a unit impulse for whole samples, or a windowed sinc for half samples. The result is scaled by
 * the tap gain and the beam amplitude, transformed by a radix-2 FFT, and each of the 513 bins is
 * multiplied by the EQ shelf magnitude. The twiddle table is shared by every transform and built
 * on first use. The fractional-delay, rotation and spectrum helpers are also exported on their
 * own.
 */
#include "acoustics/beams/FirDesign.h"

#include "acoustics/beams/ShelfResponse.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

namespace quanvel::acoustics {

namespace {

constexpr double kPi = 3.141592653589793;
// Bin k lies at k times this spacing, so bin 512, the last one kept, lies at 24000 Hz.
constexpr double kBinSpacing = kFirSampleRate / kFirLength; // 46.875 Hz
constexpr unsigned kBaseSize = 8;
// Every base response puts its peak this many samples into the frame, so each filter carries this
// fixed lead on top of its tap delay.
constexpr double kBaseLatency = 3.0; // samples

// Only the first kFirBins angles are stored. fft1024 reads index j * step with j below half and
// step = 1024 / size, so it reads at most index 511.
struct Twiddles
{
    std::array<double, kFirBins> cosine{};
    std::array<double, kFirBins> negSine{};
};

// Built once per process; function-local statics are initialised thread-safely.
const Twiddles& twiddles()
{
    static const Twiddles table = [] {
        Twiddles t;
        for (unsigned k = 0; k < kFirBins; ++k) {
            // The sine is stored negated because the forward transform multiplies by e^(-i a).
            const double a = 2.0 * kPi * k / kFirLength;
            t.cosine[k] = std::cos(a);
            t.negSine[k] = -std::sin(a);
        }
        return t;
    }();
    return table;
}

// Reverses the lowest `bits` bits, e.g. v = 1 with 10 bits gives 512 and v = 3 gives 768.
unsigned reverseBits(unsigned v, unsigned bits)
{
    unsigned r = 0;
    for (unsigned i = 0; i < bits; ++i) {
        r = (r << 1) | (v & 1u);
        v >>= 1;
    }
    return r;
}

// Iterative decimation-in-time transform: the input is first placed in bit-reversed order, then
// the butterfly stages run in place. x must hold at least 1024 values, which computeSpectra checks
// before calling.
std::vector<std::complex<double>> fft1024(const std::vector<double>& x)
{
    constexpr unsigned bits = 10;
    const Twiddles& tw = twiddles();
    std::vector<std::complex<double>> a(kFirLength);
    for (unsigned i = 0; i < kFirLength; ++i)
        a[reverseBits(i, bits)] = {x[i], 0.0};

    // Stages double the block size from 2 to 1024. Each butterfly combines a[start + j] with the
    // twiddled a[start + j + half] into their sum and difference.
    for (unsigned size = 2; size <= kFirLength; size *= 2) {
        const unsigned half = size / 2;
        const unsigned step = kFirLength / size;
        for (unsigned start = 0; start < kFirLength; start += size) {
            for (unsigned j = 0; j < half; ++j) {
                const std::complex<double> w{tw.cosine[j * step], tw.negSine[j * step]};
                const std::complex<double> u = a[start + j];
                const std::complex<double> v = a[start + j + half] * w;
                a[start + j] = u + v;
                a[start + j + half] = u - v;
            }
        }
    }
    return a;
}

// Zero-pads a shorter vector to 1024 samples; a longer one is cut to 1024.
std::vector<double> fitToFrame(std::vector<double> v)
{
    v.resize(kFirLength, 0.0);
    return v;
}

// The shelf's magnitude at every bin; 1 everywhere when the beam has no EQ or
// its EQ cannot be evaluated, so that a bad EQ never silences the filters.
std::vector<double> eqMagnitudes(const std::vector<double>& frequencies, double eqFrequency,
                                 double eqShape, double eqGain)
{
    std::vector<double> m(frequencies.size(), 1.0);
    // Written as !(eqFrequency > 0.0) so that a NaN frequency also skips the EQ.
    if (eqGain == 0.0 || !(eqFrequency > 0.0))
        return m;

    if (!shelfResponse(frequencies.data(), m.data(), m.size(), eqGain, eqFrequency, eqShape,
                       true, kFirSampleRate)) {
        juce::Logger::writeToLog("FIR design: EQ shape " + juce::String(eqShape)
                                 + " is outside 0 to 10; filters designed without EQ");
        std::fill(m.begin(), m.end(), 1.0);
        return m;
    }
    // A single non-finite bin drops the EQ for every bin, not just that one.
    if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); })) {
        juce::Logger::writeToLog("FIR design: EQ (gain " + juce::String(eqGain) + " dB, frequency "
                                 + juce::String(eqFrequency) + " Hz, shape " + juce::String(eqShape)
                                 + ") gives no finite response; filters designed without EQ");
        std::fill(m.begin(), m.end(), 1.0);
    }
    return m;
}

} // namespace

// Sample positions run from -delta in steps of 1 up to floor(firsize - 1) - delta. For firsize 8
// and delta 3.5 they are -3.5 to 3.5, the largest is 3.5 and span is 7, so the Hamming window is
// 0.08 at both ends and 1 at the middle. The coefficients fill the front of h and the rest stays
// zero up to arraySize.
std::vector<double> designFractionalDelay(double firsize, double delta,
                                          std::optional<unsigned> arraySize)
{
    const unsigned size = arraySize ? *arraySize : static_cast<unsigned>(firsize);
    if (firsize > size) {
        std::cerr << "arraySize must be >= firsize" << std::endl;
        return {};
    }
    if (firsize < 2.0 * delta) {
        std::cerr << "firsize must be >= 2 * delta" << std::endl;
        return {};
    }

    std::vector<double> positions;
    for (double j = 0.0; j <= std::floor(firsize - 1.0); j += 1.0)
        positions.push_back(-delta + j);

    const double largest =
        positions.empty() ? 0.0 : *std::max_element(positions.begin(), positions.end());
    const double span = positions.empty() ? 1.0 : 2.0 * largest;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(firsize),
                                                 positions.size());

    std::vector<double> h(size, 0.0);
    for (std::size_t j = 0; j < n && j < h.size(); ++j) {
        const double x = positions[j];
        // At x = 0 the sinc is taken as its limit 1 rather than 0/0.
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double window = 0.54 - 0.46 * std::cos(2.0 * kPi * (span / 2.0 + x) / span);
        h[j] = window * sinc;
    }
    return h;
}

std::vector<double> rotateSamples(std::vector<double> samples, int shift)
{
    if (samples.empty() || shift == 0)
        return samples;
    const long long n = static_cast<long long>(samples.size());
    // The second modulo is needed because % in C++ keeps the sign of a negative shift. For n =
    // 1024 and shift -5, left is 1019, so the last five samples move to the front and an impulse
    // at sample 3 moves to sample 8.
    const long long left = ((static_cast<long long>(shift) % n) + n) % n;
    std::rotate(samples.begin(), samples.begin() + left, samples.end());
    return samples;
}

// The spectra vector is cleared first, so spectra[i] always belongs to filters[i], even where a
// filter of the wrong length leaves an empty entry.
void computeSpectra(const std::vector<std::vector<double>>& filters,
                    std::vector<std::vector<std::complex<double>>>& spectra, bool half)
{
    spectra.clear();
    spectra.reserve(filters.size());
    for (const auto& f : filters) {
        if (f.size() != kFirLength) {
            spectra.emplace_back();
            continue;
        }
        auto x = fft1024(f);
        if (half)
            x.resize(kFirBins);
        spectra.push_back(std::move(x));
    }
}

std::vector<TransducerFilter> designTransducerFilters(double beamGainDb,
                                                      const std::vector<double>& delays,
                                                      const std::vector<double>& gains,
                                                      double eqFrequency, double eqShape,
                                                      double eqGain)
{
    if (delays.size() != gains.size())
        return {};
    std::vector<TransducerFilter> result(delays.size());
    if (result.empty())
        return result;

    std::vector<double> integerBase(kBaseSize, 0.0);
    // The whole-sample base is a unit impulse at sample 3 in an 8-sample block.
    integerBase[static_cast<std::size_t>(kBaseLatency)] = 1.0;
    integerBase = fitToFrame(std::move(integerBase));
    // The half-sample base is an 8-tap windowed sinc centred 3.5 samples in. Both bases are padded
    // to the frame, so rotating them moves their peak as a whole.
    const std::vector<double> halfBase =
        fitToFrame(designFractionalDelay(kBaseSize, kBaseLatency + 0.5));

    // dB to amplitude, e.g. -6 dB gives about 0.501. The same factor applies to every tap.
    const double amplitude = std::pow(10.0, beamGainDb / 20.0);

    std::vector<std::vector<double>> filters;
    filters.reserve(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        // std::round takes halves away from zero, as the half-sample grid needs.
        double d = std::round(2.0 * kFirSampleRate * delays[i]) / 2.0;
        // A delay of 0.0001 s gives 2 * 48000 * 0.0001 = 9.6, which rounds to 10, so d = 5
        // samples. A delay of 0.00011 s gives 10.56, which rounds to 11, so d = 5.5 and the half
        // base is used with whole = 5. A non-finite delay becomes no delay.
        if (!std::isfinite(d))
            d = 0.0;
        const double whole = std::floor(d);
        // d lies exactly on the half-sample grid, so its fraction is 0 or 0.5.
        const bool onWholeSample = (d - whole) == 0.0;
        // The negated shift makes a positive delay rotate samples toward the end. fmod keeps the
        // shift within the frame, so a delay of 1030 samples wraps to 6. A negative delay gives a
        // positive shift and rotates the base toward the start.
        std::vector<double> h = rotateSamples(onWholeSample ? integerBase : halfBase,
                                              -static_cast<int>(std::fmod(whole, kFirLength)));
        const double weight = gains[i] * amplitude;
        for (double& v : h)
            v *= weight;
        filters.push_back(std::move(h));
    }

    std::vector<std::vector<std::complex<double>>> spectra;
    // Every filter here is exactly 1024 samples long, so every spectrum has the full 513 bins that
    // the loop below indexes.
    computeSpectra(filters, spectra, true);

    std::vector<double> frequencies(kFirBins);
    for (unsigned k = 0; k < kFirBins; ++k)
        frequencies[k] = kBinSpacing * k;

    // One EQ curve is computed once and multiplied into every transducer's filter.
    const std::vector<double> m = eqMagnitudes(frequencies, eqFrequency, eqShape, eqGain);

    for (std::size_t i = 0; i < result.size(); ++i) {
        TransducerFilter& r = result[i];
        r.frequencies = frequencies;
        r.realParts.resize(kFirBins);
        r.imagParts.resize(kFirBins);
        for (unsigned k = 0; k < kFirBins; ++k) {
            r.realParts[k] = spectra[i][k].real() * m[k];
            r.imagParts[k] = spectra[i][k].imag() * m[k];
        }
    }
    return result;
}

} // namespace quanvel::acoustics
