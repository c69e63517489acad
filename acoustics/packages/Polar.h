#pragma once

#include "acoustics/core/BandSpectrum.h"
#include "acoustics/core/FrequencyMask.h"
#include "acoustics/core/ValueArray.h"
#include "src/math/Vector3T.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::acoustics {

/// The directivity of one driver type: per third-octave band, the pressure
/// amplitude and delay on a grid of directions around the driver, interpolated
/// between the four surrounding grid points. Directions are in the driver's frame
/// (+x its axis); the polar angle runs from +x (0 to 180 degrees), the azimuth
/// around the axis from +y towards +z (0 to 360 degrees).
///
/// Built while its package loads and read-only afterwards, so any number of
/// threads may look up at once.
class Polar
{
public:
    /// Throws std::invalid_argument ("Invalid arguments Polar::ctor") unless the
    /// resolution lies within 0.1 to 90 degrees and the band count is the band grid's.
    Polar(double resolutionRadians, unsigned bandCount);
    virtual ~Polar() = default;

    int32_t getId() const { return id; }
    void setId(int32_t value) { id = value; }
    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    const std::string& getLabel() const { return label; }
    void setLabel(const std::string& value) { label = value; }
    const math::Vec3& getVector() const { return vector; }
    void setVector(const math::Vec3& value) { vector = value; }

    /// Band arrays 1 to 8 (array 2: the grid's reference level in dB re 20 µPa;
    /// array 4: read by the arrays' maximum gain and the default band mask).
    const ValueArray& getBandArray(int number) const;
    void setBandArray(int number, ValueArray values);

    const FrequencyMask& getBandMask() const { return bandMask; }
    void setBandMask(const FrequencyMask& mask);

    double getResolution() const { return resolution; }
    double getInverseStep() const { return inverseStep; }
    uint32_t getBandCount() const { return bandCount; }
    uint32_t getAzimuthPoints() const { return azimuthPoints; }
    uint32_t getPolarPoints() const { return polarPoints; }

    /// Builds the lookup table from the file grids (dB attenuation against band
    /// array 2, and delays in seconds), azimuth slowest, band fastest. Grids of
    /// the wrong length are ignored and leave the table empty; levels that do not
    /// come out as finite amplitudes leave no table either.
    void setGrids(ValueArray levelGrid, ValueArray delayGrid);
    /// Whether setGrids built the table; a Polar without one must not be looked up.
    bool hasTable() const { return !table.empty(); }

    /// Levels (amplitudes, Pa) and delays (s) for a direction. Throws
    /// std::out_of_range when the table was never built.
    BandSpectrum lookup(const math::Vec3& direction) const;
    /// The same levels and delays written to level and delay (getBandCount()
    /// values each), with the table's units; false, writing nothing, when the
    /// surrounding grid points do not all hold a level and a delay per band.
    /// Throws like lookup.
    bool lookupInto(const math::Vec3& direction, double* level, double* delay, int& levelUnit,
                    int& phaseUnit) const;

private:
    const BandSpectrum& at(uint32_t i, uint32_t j) const;
    // The four grid points around a direction and the blend factors between them.
    struct Cell
    {
        const BandSpectrum* q00;
        const BandSpectrum* q01;
        const BandSpectrum* q10;
        const BandSpectrum* q11;
        double fa;
        double fp;
    };
    Cell cellOf(const math::Vec3& direction) const;

    int32_t id = 0;
    std::string name;
    std::string label;
    math::Vec3 vector{};
    FrequencyMask bandMask;
    double resolution = 0.0;
    double inverseStep = 0.0;
    uint32_t bandCount = 0;
    uint32_t azimuthPoints = 0;
    uint32_t polarPoints = 0;
    std::array<ValueArray, 8> bandArrays;
    std::vector<BandSpectrum> table; ///< point (i, j) at i * polarPoints + j
};

/// The number of values of each file grid for a resolution:
/// (trunc(180 / d) + 1) * trunc(360 / d) * bandCount with d in degrees, or 0 when
/// d is not positive or the count would not fit 32 bits.
uint32_t polarGridValueCount(double resolutionRadians, unsigned bandCount);

} // namespace quanvel::acoustics
