#pragma once

// What an SPL map's chunk holds of its latest calculation.

#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quanvel::test {

// The levels of a chunk's current result, by point id, on the project's band selection.
inline std::map<std::uint64_t, double> levelsOf(const field::FieldChunkPtr& chunk)
{
    std::map<std::uint64_t, double> levels;
    std::shared_ptr<acoustics::FieldPointsData> result;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
        result = chunk->currentResult;
    }
    if (!result || !result->getDataSet())
        return levels;
    const ProjectSettings& s = ProjectDefinition::instance().settings();
    std::vector<acoustics::ValueEntry> values;
    result->getDataSet()->getValues(values, s.getSplOctaveMode(), s.getSplFreqCtr());
    for (const auto& v : values)
        levels[v.pointId] = v.value;
    return levels;
}

} // namespace quanvel::test
