/*
 * Moves the lists into a message and, on destruction, runs its release callable if one was given,
 * so the chunks return to the broker.
 */
#include "src/data/Field/FieldMessage.h"

#include "src/data/Scene/Node.h"

#include <utility>

namespace quanvel::field {

FieldMessage::FieldMessage(std::int32_t messageKind, NodeList messageNodes, FieldChunkList messageChunks,
                           Release messageRelease)
    : kind(messageKind)
    , nodes(std::move(messageNodes))
    , chunks(std::move(messageChunks))
    , release(std::move(messageRelease))
{
}

FieldMessage::~FieldMessage()
{
    if (release)
        release(this);
}

} // namespace quanvel::field
