#pragma once

// Results as the engine hands them out, made without an engine: a copy of a
// chunk's points with a data set of known levels.
#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quanvel::test {

class FixedDataSet : public acoustics::DataSet
{
public:
    explicit FixedDataSet(std::vector<acoustics::ValueEntry> values = {}) : values_(std::move(values)) {}
    void getValues(std::vector<acoustics::ValueEntry>& out, int, double) override { out = values_; }
    void getRange(double& minimum, double& maximum) const override
    {
        minimum = maximum = 0.0;
    }

private:
    std::vector<acoustics::ValueEntry> values_;
};

// A result for points, with a data set unless withDataSet is false.
inline std::shared_ptr<acoustics::FieldPointsData> makeResult(const acoustics::FieldPoints& points,
                                                              bool withDataSet = true)
{
    auto result = std::make_shared<acoustics::FieldPointsData>();
    result->copyPoints(points);
    if (withDataSet)
        result->setDataSet(std::make_shared<FixedDataSet>());
    return result;
}

// A result whose data set was made in a later millisecond than after: waits
// on the steady clock (no sleep), as results of later passes are.
inline std::shared_ptr<acoustics::FieldPointsData> makeResultAfter(const acoustics::FieldPoints& points,
                                                                   std::int64_t after)
{
    for (;;) {
        auto result = makeResult(points);
        if (result->getResultTime() > after)
            return result;
    }
}

} // namespace quanvel::test
