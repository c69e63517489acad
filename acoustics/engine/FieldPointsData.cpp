/*
 * Adds a second lock that orders taking over a set's points against handing in and reading its
 * result; copyPoints also takes the base set's locks through its assignment.
 */
#include "acoustics/engine/FieldPointsData.h"

#include <utility>

namespace quanvel::acoustics
{

namespace
{
using Guard = std::lock_guard<std::recursive_timed_mutex>;
}

void FieldPointsData::copyPoints(const FieldPoints& points)
{
    Guard guard(resultLock_);
    FieldPoints::operator=(points);
}

void FieldPointsData::setDataSet(std::shared_ptr<DataSet> dataSet)
{
    Guard guard(resultLock_);
    dataSet_ = std::move(dataSet);
}

std::shared_ptr<DataSet> FieldPointsData::getDataSet() const
{
    Guard guard(resultLock_);
    return dataSet_;
}

std::int64_t FieldPointsData::getResultTime() const
{
    Guard guard(resultLock_);
    // With no result set yet, 0 stands for its time.
    return dataSet_ ? dataSet_->getCreationTime() : 0;
}

} // namespace quanvel::acoustics
