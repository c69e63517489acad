#pragma once

#include <cstdint>
#include <memory>

namespace quanvel::acoustics {

/// The three correction values an EQ table gives for one beam configuration;
/// all 0 when the table has no answer.
struct EQValues
{
    double lowCutFreq = 0.0;
    double tilt = 0.0;
    double boostOrCut = 0.0;
};

/// A description of a beam for the EQ table of its algorithm; each table answers
/// zeros to the request of another algorithm.
class IEQRequestData
{
public:
    virtual ~IEQRequestData() = default;
};

class EQRequestDataSpread : public IEQRequestData
{
public:
    EQRequestDataSpread(bool shading_, double angle_, int32_t modules_)
        : shading(shading_), angle(angle_), modules(modules_)
    {
    }
    bool shading = false;
    double angle = 0.0; ///< degrees
    int32_t modules = 1;
};

class EQRequestDataSpiral : public IEQRequestData
{
public:
    EQRequestDataSpiral(int32_t modules_, double incidentAngle_, double openAngle_, double distance_)
        : modules(modules_), incidentAngle(incidentAngle_), openAngle(openAngle_), distance(distance_)
    {
    }
    int32_t modules = 1;
    double incidentAngle = 0.0; ///< degrees
    double openAngle = 0.0;     ///< degrees
    double distance = 0.0;      ///< metres
};

/// A beam EQ table, read-only once loaded and safe to query from any thread.
class IEQData
{
public:
    virtual ~IEQData() = default;
    virtual EQValues getEQ(const IEQRequestData& request) const = 0;
};

} // namespace quanvel::acoustics
