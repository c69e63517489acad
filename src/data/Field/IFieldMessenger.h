#pragma once

#include "src/data/Field/FieldMessage.h"

#include <cstdint>

namespace quanvel::field {

// How each party of the map pipeline posts to and receives from the other
// side. Implementations that override one Post bring the others into scope
// with a using-declaration.
class IFieldMessenger
{
public:
    virtual ~IFieldMessenger() = default;

    // The next message this side may take now, or empty.
    virtual FieldMessagePtr Receive() = 0;

    // A message without payload.
    virtual void Post(std::int32_t kind) { Post(kind, FieldChunkList{}); }
    virtual void Post(std::int32_t kind, const NodeList& nodes) = 0;
    virtual void Post(std::int32_t kind, const FieldChunkList& chunks) = 0;

    // A kind-0 message holding the chunks for this side until it is dropped,
    // or empty when any of them is held by the other side.
    virtual FieldMessagePtr Checkout(const FieldChunkList& chunks) = 0;
};

} // namespace quanvel::field
