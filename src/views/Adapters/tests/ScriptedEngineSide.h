#pragma once

// A scripted engine side for the SPL map adapter's tests: it takes what the
// adapter posts through the broker's engine-side messenger and answers with
// results of known levels, as the engine-side handler would.

#include "acoustics/engine/DataSet.h"
#include "acoustics/engine/FieldPointsData.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/FieldMessage.h"
#include "src/data/Field/IFieldMessenger.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quanvel::test {

// Levels given per point by a function of its position; the range is that of
// the last extraction, as the engine's data sets report it.
class LevelDataSet : public acoustics::DataSet
{
public:
    explicit LevelDataSet(std::vector<acoustics::ValueEntry> values) : values_(std::move(values)) {}
    void getValues(std::vector<acoustics::ValueEntry>& out, int, double) override
    {
        out = values_;
        extracted_ = true;
    }
    void getRange(double& minimum, double& maximum) const override
    {
        minimum = maximum = 0;
        if (!extracted_ || values_.empty())
            return;
        auto [lo, hi] = std::minmax_element(values_.begin(), values_.end(),
                                            [](const auto& a, const auto& b) { return a.value < b.value; });
        minimum = lo->value;
        maximum = hi->value;
    }

private:
    std::vector<acoustics::ValueEntry> values_;
    bool extracted_ = false;
};

using LevelFunction = std::function<double(const acoustics::FieldPoint&)>;

inline std::shared_ptr<acoustics::FieldPointsData> resultFor(const acoustics::FieldPoints& points, const LevelFunction& level)
{
    auto result = std::make_shared<acoustics::FieldPointsData>();
    result->copyPoints(points);
    std::vector<acoustics::ValueEntry> values;
    for (const acoustics::FieldPoint& p : result->getPoints())
        values.push_back({p.id, level(p)});
    result->setDataSet(std::make_shared<LevelDataSet>(std::move(values)));
    return result;
}

// Everything the engine side received, kept apart from the messages so that
// the chunks go back to the broker at once.
struct EngineSide
{
    explicit EngineSide(field::IFieldMessenger* m) : messenger(m) {}
    void take()
    {
        while (field::FieldMessagePtr message = messenger->Receive()) {
            kinds.push_back(message->kind);
            for (const auto& chunk : message->chunks)
                chunks.emplace_back(message->kind, chunk);
        }
    }
    int count(int kind) const { return int(std::count(kinds.begin(), kinds.end(), kind)); }
    // Chunks received with messages of the kind: the broker hands several
    // chunks that were posted one by one over in one message.
    int chunkCount(int kind) const
    {
        return int(std::count_if(chunks.begin(), chunks.end(), [kind](const auto& c) { return c.first == kind; }));
    }
    bool received(int kind, const field::FieldChunkPtr& chunk) const
    {
        return std::find(chunks.begin(), chunks.end(), std::make_pair(kind, chunk)) != chunks.end();
    }
    // A result of the chunk's points as they stand, handed back as the handler does.
    void answer(const field::FieldChunkPtr& chunk, const LevelFunction& level)
    {
        answerWith(chunk, resultFor(chunk->points, level));
    }
    void answerWith(const field::FieldChunkPtr& chunk, const std::shared_ptr<acoustics::FieldPointsData>& result)
    {
        {
            std::lock_guard<std::recursive_timed_mutex> lock(chunk->lock);
            chunk->pendingResult = result;
        }
        messenger->Post(field::FieldMessage::ChunksUpdated, field::FieldChunkList{chunk});
    }
    field::IFieldMessenger* messenger;
    std::vector<int> kinds;
    std::vector<std::pair<int, field::FieldChunkPtr>> chunks;
};

} // namespace quanvel::test
