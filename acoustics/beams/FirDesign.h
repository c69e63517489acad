#pragma once

#include "acoustics/beams/TransducerFilter.h"

#include <complex>
#include <optional>
#include <vector>

namespace quanvel::acoustics {

// Fixed design of the exported FIR filters.
constexpr double kFirSampleRate = 48000.0;
constexpr unsigned kFirLength = 1024;
constexpr unsigned kFirBins = kFirLength / 2 + 1;

// One filter per tap: the tap's delay (seconds, realised to half a sample) and
// weight, the beam gain (dB) and the beam's EQ shelf, as 513 bins from 0 Hz to
// 24 kHz. Delays and gains of different lengths give an empty result.
std::vector<TransducerFilter> designTransducerFilters(double beamGainDb,
                                                      const std::vector<double>& delays,
                                                      const std::vector<double>& gains,
                                                      double eqFrequency, double eqShape,
                                                      double eqGain);

// Hamming-windowed sinc that delays by `delta` samples. The result has
// arraySize values (firsize when not given); empty, with a message on the
// standard error stream, for inconsistent arguments.
std::vector<double> designFractionalDelay(double firsize, double delta,
                                          std::optional<unsigned> arraySize = std::nullopt);

// Circular shift: a negative shift moves the last |shift| samples to the front
// (a delay), a positive one the first shift samples to the end.
std::vector<double> rotateSamples(std::vector<double> samples, int shift);

// Discrete Fourier transform of each 1024-sample filter; with `half` only
// bins 0 to 512. Filters of any other length give an empty spectrum.
void computeSpectra(const std::vector<std::vector<double>>& filters,
                    std::vector<std::vector<std::complex<double>>>& spectra, bool half);

} // namespace quanvel::acoustics
