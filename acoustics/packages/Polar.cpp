/*
 * Holds a driver's directivity grid and answers direction lookups by bilinear interpolation. The
 * constructor fixes the resolution, grid size and band count; setGrids then turns the file's
 * decibel grids into per-point amplitude and delay spectra, stored with azimuth as the outer
 * index. cellOf maps a direction vector to azimuth and polar angles and finds the four surrounding
 * points, wrapping in azimuth and clamping in polar angle; lookup and lookupInto blend those four
 * points.
 */
#include "acoustics/packages/Polar.h"

#include "acoustics/core/BandTables.h"
#include "acoustics/core/UnitConversions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quanvel::acoustics {

namespace {
constexpr double degreesPerRadian = 57.29577951308232;
constexpr double twoPi = 6.283185307179586;
constexpr double minResolution = 0.0017453292519943296; // 0.1 degrees
constexpr double maxResolution = 1.5707963267948966;    // 90 degrees
constexpr double referencePressure = 2e-5;

// Grid sizes of a step d in degrees; zeros when d is not positive. Computed in
// double so that a tiny or invalid step cannot overflow the integer conversion.
struct GridSize
{
    double azimuth = 0.0;
    double polar = 0.0;
};

// A 10-degree step gives 36 azimuth points and 19 polar points: both 0 and 180 degrees are
// sampled, while 360 repeats 0. NaN also fails the positive test.
GridSize gridSize(double resolutionRadians)
{
    const double d = resolutionRadians * degreesPerRadian;
    if (!(d > 0.0))
        return {};
    return {std::trunc(360.0 / d), std::trunc(180.0 / d) + 1.0};
}
} // namespace

uint32_t polarGridValueCount(double resolutionRadians, unsigned bandCount)
{
    const GridSize g = gridSize(resolutionRadians);
    // The product stays in double, so 36 * 19 * bandCount is checked against UINT32_MAX before
    // conversion; a zero or NaN step gives 0.
    const double count = g.azimuth * g.polar * double(bandCount);
    if (!(count > 0.0) || count > double(UINT32_MAX))
        return 0;
    return uint32_t(count);
}

Polar::Polar(double resolutionRadians, unsigned bandCount_)
{
    const GridSize g = gridSize(resolutionRadians);
    const bool inRange = resolutionRadians >= minResolution && resolutionRadians <= maxResolution;
    // Besides the range, the step must yield at least one point each way, and the band count must
    // equal the count from getBandFrequencies(3).
    if (!inRange || g.azimuth < 1.0 || g.polar < 1.0 || bandCount_ == 0 ||
        bandCount_ != getBandFrequencies(3).getCount())
        throw std::invalid_argument("Invalid arguments Polar::ctor");
    resolution = resolutionRadians;
    // Stored as points per degree, so cellOf turns an angle in degrees into a fractional grid
    // index with one multiply.
    inverseStep = 1.0 / (resolutionRadians * degreesPerRadian);
    bandCount = bandCount_;
    azimuthPoints = uint32_t(g.azimuth);
    polarPoints = uint32_t(g.polar);
    for (size_t n = 0; n < bandArrays.size(); ++n)
        bandArrays[n] = ValueArray(bandCount, n == 1 ? 1.0 : 0.0);
}

const ValueArray& Polar::getBandArray(int number) const
{
    static const ValueArray none;
    // Numbers outside 1 to 8 get a shared empty array instead of throwing; setBandArray ignores
    // such numbers.
    return number >= 1 && number <= 8 ? bandArrays[size_t(number - 1)] : none;
}

void Polar::setBandArray(int number, ValueArray values)
{
    if (number >= 1 && number <= 8)
        bandArrays[size_t(number - 1)] = std::move(values);
}

void Polar::setBandMask(const FrequencyMask& mask)
{
    if (mask.getBits() != bandMask.getBits())
        bandMask = mask;
}

void Polar::setGrids(ValueArray levelGrid, ValueArray delayGrid)
{
    const uint64_t expected = uint64_t(azimuthPoints) * polarPoints * bandCount;
    // Returns before clearing, so mismatched grids leave any earlier table in place.
    if (levelGrid.getCount() != delayGrid.getCount() || levelGrid.getCount() != expected || expected == 0)
        return;

    table.clear();
    // A copy of band array 2, converted from dB to amplitude against 2e-5 Pa, by which each
    // point's levels are scaled.
    ValueArray reference = bandArrays[1];
    dbToAmplitude(reference.data(), reference.getCount(), referencePressure);

    table.reserve(size_t(azimuthPoints) * polarPoints);
    const double* g = levelGrid.data();
    const double* t = delayGrid.data();
    for (uint32_t i = 0; i < azimuthPoints; ++i)
        for (uint32_t j = 0; j < polarPoints; ++j, g += bandCount, t += bandCount)
        {
            ValueArray levels(bandCount), delays(bandCount);
            for (uint32_t k = 0; k < bandCount; ++k)
            {
                // Attenuation in dB becomes an amplitude factor: 6 dB gives 10^-0.3, about 0.501
                // of the reference.
                levels[k] = std::pow(10.0, -g[k] / 20.0);
                delays[k] = t[k];
            }
            // When band array 2 does not hold bandCount values, the levels stay relative factors.
            if (reference.getCount() == levels.getCount())
                levels *= reference;
            // Finite decibels can still overflow as amplitudes (an attenuation of
            // -7000 dB, or a reference of 7000 dB times an attenuation to 0); such a
            // grid would turn every sum it enters into infinity or NaN.
            for (uint32_t k = 0; k < bandCount; ++k)
                if (!std::isfinite(levels[k]))
                {
                    // One non-finite amplitude discards the whole table, so hasTable() becomes
                    // false.
                    table.clear();
                    return;
                }
            table.emplace_back(std::move(levels), std::move(delays), 0, 0);
        }
}

const BandSpectrum& Polar::at(uint32_t i, uint32_t j) const
{
    const size_t index = size_t(i) * polarPoints + j;
    if (index >= table.size())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return table[index];
}

Polar::Cell Polar::cellOf(const math::Vec3& v) const
{
    // Azimuth is measured from +y towards +z and brought into 0 to 360 degrees.
    double phi = std::fmod(std::atan2(v.z, v.y), twoPi);
    if (phi < 0.0)
        phi += twoPi;
    phi = std::clamp(phi * degreesPerRadian, 0.0, 360.0);

    const double s = v.x * v.x + v.y * v.y + v.z * v.z;
    // Vectors below the length threshold count as length 0, which gives u = 0 and so a polar angle
    // of 90 degrees.
    const double length = s < 5.551115123125783e-15 ? 0.0 : std::sqrt(s);
    const double u = (v.x == 0.0 || length == 0.0) ? 0.0 : v.x / length;
    // A NaN direction reads as the axis rather than reaching the integer conversions.
    double theta = std::acos(std::clamp(u, -1.0, 1.0)) * degreesPerRadian;
    theta = std::isnan(theta) ? 0.0 : std::clamp(theta, 0.0, 180.0);
    if (std::isnan(phi))
        phi = 0.0;

    const double a = phi * inverseStep;
    const double p = theta * inverseStep;

    // With 10-degree steps (36 by 19 points), phi 355 gives a = 35.5, i0 = 35, i1 wrapped to 0 and
    // fa = 0.5; theta 180 gives p = 18, j0 = j1 = 18 and fp = 0.
    const auto l = uint32_t(std::trunc(a));
    const double fa = a - l;
    // phi may equal 360 exactly, which puts l at azimuthPoints; one subtraction wraps it to 0.
    const uint32_t i0 = l >= azimuthPoints ? l - azimuthPoints : l;
    const uint32_t i1 = l + 1 >= azimuthPoints ? l + 1 - azimuthPoints : l + 1;

    uint32_t j0 = uint32_t(std::trunc(p));
    // Clamped at the last row, so theta 180 never reads past the table.
    if (j0 >= polarPoints)
        j0 = polarPoints - 1;
    const double fp = p - j0;
    uint32_t j1 = j0 + 1;
    if (j1 >= polarPoints)
        j1 = polarPoints - 1;

    // All four pointers point into table and stay valid only while setGrids is not called again.
    return {&at(i0, j0), &at(i0, j1), &at(i1, j0), &at(i1, j1), fa, fp};
}

namespace {
// Bilinear blend of one array of the four grid points into out; false when
// their lengths differ or are 0.
bool blend(const ValueArray& v00, const ValueArray& v01, const ValueArray& v10, const ValueArray& v11, double fa,
           double fp, uint64_t n, double* out)
{
    if (n == 0 || v00.getCount() != n || v01.getCount() != n || v10.getCount() != n || v11.getCount() != n)
        return false;
    for (uint64_t k = 0; k < n; ++k)
    {
        // Blends along the polar angle first (fp), then across azimuth (fa); fp = 0.5 with fa = 0
        // gives the mean of v00 and v01.
        const double nearV = v00[k] + (v01[k] - v00[k]) * fp;
        const double farV = v10[k] + (v11[k] - v10[k]) * fp;
        out[k] = nearV + (farV - nearV) * fa;
    }
    return true;
}
} // namespace

BandSpectrum Polar::lookup(const math::Vec3& v) const
{
    const Cell c = cellOf(v);
    // Lengths come from q00; if any of the four points differs, that array comes back empty rather
    // than failing.
    const uint64_t levels = c.q00->getLevel().getCount();
    const uint64_t phases = c.q00->getPhase().getCount();
    ValueArray level(levels), phase(phases);
    if (!blend(c.q00->getLevel(), c.q01->getLevel(), c.q10->getLevel(), c.q11->getLevel(), c.fa, c.fp, levels,
               level.data()))
        level = ValueArray();
    if (!blend(c.q00->getPhase(), c.q01->getPhase(), c.q10->getPhase(), c.q11->getPhase(), c.fa, c.fp, phases,
               phase.data()))
        phase = ValueArray();
    // Units are taken from q00 alone.
    return BandSpectrum(std::move(level), std::move(phase), c.q00->getLevelUnit(), c.q00->getPhaseUnit());
}

bool Polar::lookupInto(const math::Vec3& v, double* level, double* delay, int& levelUnit, int& phaseUnit) const
{
    const Cell c = cellOf(v);
    // The caller's buffers hold bandCount values, so q00 is checked against bandCount before
    // anything is written.
    if (c.q00->getLevel().getCount() != bandCount || c.q00->getPhase().getCount() != bandCount)
        return false;
    if (!blend(c.q00->getLevel(), c.q01->getLevel(), c.q10->getLevel(), c.q11->getLevel(), c.fa, c.fp, bandCount,
               level)
        || !blend(c.q00->getPhase(), c.q01->getPhase(), c.q10->getPhase(), c.q11->getPhase(), c.fa, c.fp, bandCount,
                  delay))
        return false;
    levelUnit = c.q00->getLevelUnit();
    phaseUnit = c.q00->getPhaseUnit();
    return true;
}

} // namespace quanvel::acoustics
