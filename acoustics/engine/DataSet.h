#pragma once

#include <cstdint>
#include <vector>

namespace quanvel::acoustics
{

// One level of a result: the field point's identifier and its value.
struct ValueEntry
{
    std::uint64_t pointId = 0;
    double value = 0.0;
};

// The result of one calculation of one field-point set.
class DataSet
{
public:
    virtual ~DataSet() = default;

    // One entry per point, in dB re 4e-10 (a squared pressure), for the band
    // selection given by a band resolution code (-2 vocal bands, -1 all bands,
    // 1 octave, 3 third octave) and a frequency in Hz; records their range.
    virtual void getValues(std::vector<ValueEntry>& out, int bandType, double frequency) = 0;
    // The smallest and largest value of the last getValues.
    virtual void getRange(double& minimum, double& maximum) const = 0;

    // Steady-clock milliseconds at creation; newer results have larger times.
    std::int64_t getCreationTime() const { return creationTime_; }

protected:
    DataSet();

private:
    std::int64_t creationTime_ = 0;
};

} // namespace quanvel::acoustics
