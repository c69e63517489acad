#pragma once

#include <cstdint>

namespace quanvel::acoustics
{

// Level units of a spectrum. dB means 20 log10 of amplitudes and 10 log10 of
// powers against a reference chosen by the caller (1 for gains, 4e-10 as a
// power for sound pressure levels).
namespace LevelUnit
{
constexpr int Amplitude = 0;
constexpr int Power = 1;
constexpr int Db = 2;
} // namespace LevelUnit

namespace PhaseUnit
{
constexpr int Delay = 0; // seconds
constexpr int Phase = 1; // radians
} // namespace PhaseUnit

namespace TimeUnit
{
constexpr int Seconds = 0;
constexpr int Milliseconds = 1;
constexpr int Microseconds = 2;
} // namespace TimeUnit

// In-place level conversions of n values. Each answers false and changes nothing
// for a missing array or n = 0. Converting a value <= 0 to dB gives 0 dB relative
// to the reference rather than minus infinity; a reference of 0 counts as 1.
bool dbToAmplitude(double* values, std::uint64_t n, double ref);
bool dbToPower(double* values, std::uint64_t n, double ref);
bool amplitudeToDb(double* values, std::uint64_t n, double ref);
bool powerToDb(double* values, std::uint64_t n, double ref);
bool amplitudeToPower(double* values, std::uint64_t n);
bool powerToAmplitude(double* values, std::uint64_t n);

// Picks the conversion between two level units; false for an unknown unit code,
// a missing array or n = 0, and true without change when the units are equal.
bool convertLevels(int from, double* values, int to, std::uint64_t n, double ref);
// Scalar form; an unknown unit code gives the value unchanged.
double convertLevel(int from, double value, int to, double ref);

// Converts between seconds, milliseconds and microseconds; equal or unknown codes
// give the value unchanged.
double convertTime(int from, double value, int to);

// Delay to phase and back over per-band frequencies f, in place: phase = 2 pi f delay.
// Mode 1 means the delays are in milliseconds, mode 0 in seconds. phaseToDelay gives
// 0 where the phase or the frequency is 0. Both answer false for a missing array or n = 0.
bool delayToPhase(double* values, const double* frequencies, std::uint64_t n, int mode);
bool phaseToDelay(double* values, const double* frequencies, std::uint64_t n, int mode);

} // namespace quanvel::acoustics
