#pragma once

#include "src/data/Field/FieldChunk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quanvel {
class Node;
}

namespace quanvel::field {

using NodeList = std::vector<std::shared_ptr<Node>>;

// A request or a report travelling through the broker between the map
// adapter (user-interface side) and the engine-side handler. Never changed
// once posted. It carries nodes, chunks, or nothing, never both.
class FieldMessage
{
public:
    enum Kind : std::int32_t
    {
        Checkout = 0,            // made by Checkout, never queued: holds claimed chunks
        ChunksAdded = 1,         // UI: a chunk tessellated for the first time
        ChunksRemoved = 2,       // UI: a map went; the engine forgets its points
        ChunksUpdated = 3,       // UI: tessellated again; engine: a result is pending
        SpeakerAdded = 4,
        SpeakerRemoved = 5,
        SpeakerChanged = 6,
        MapShown = 7,
        MapHidden = 8,
        Recalculate = 9,         // UI: every tessellation asked for before it is posted
        CalculationFinished = 11 // engine: a pass ended without being cancelled
    };

    // Called once by the destructor with the message itself, before its lists
    // go: the broker hands the chunks back from the receiving side with it.
    using Release = std::function<void(FieldMessage*)>;

    FieldMessage(std::int32_t kind, NodeList nodes, FieldChunkList chunks, Release release);
    ~FieldMessage();
    FieldMessage(const FieldMessage&) = delete;
    FieldMessage& operator=(const FieldMessage&) = delete;

    // Kinds 1, 2 and 3 are handed out only to a side that can claim every chunk.
    static bool CarriesChunks(std::int32_t kind)
    {
        return kind == ChunksAdded || kind == ChunksRemoved || kind == ChunksUpdated;
    }

    const std::int32_t kind;
    const NodeList nodes;
    const FieldChunkList chunks;
    const Release release;
};

using FieldMessagePtr = std::shared_ptr<FieldMessage>;

} // namespace quanvel::field
