#pragma once

#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPoints.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace quanvel::acoustics
{

// The copy of a field-point set that one calculation used, with the result
// set it produced (none until the calculation has finished).
class FieldPointsData : public FieldPoints
{
public:
    FieldPointsData() = default;
    FieldPointsData(const FieldPointsData&) = delete;
    FieldPointsData& operator=(const FieldPointsData&) = delete;

    // Takes over change time, points and array filter of the set to calculate.
    void copyPoints(const FieldPoints& points);

    void setDataSet(std::shared_ptr<DataSet> dataSet);
    std::shared_ptr<DataSet> getDataSet() const;
    // The creation time of the result set, 0 while there is none.
    std::int64_t getResultTime() const;

private:
    mutable std::recursive_timed_mutex resultLock_;
    std::shared_ptr<DataSet> dataSet_;
};

} // namespace quanvel::acoustics
