#pragma once

#include "src/data/Scene/Node.h"
#include "src/views/Render/Entity.h"

#include <QString>

#include <functional>

namespace quanvel {

// One editable value of one beam of an array: like PropertyField, with the
// beam index (0 or 1) carried by the record and handed to every callable. A
// table ends with a record whose text is empty.
template <typename T>
struct BeamPropertyField
{
    int id = 0;
    QString text;
    int beam = 0;
    std::function<T(const view::EntityPtr&, int)> getter;
    std::function<void(const view::EntityPtr&, int, const T&)> entitySetter;
    std::function<void(const Node::Ptr&, int, const T&)> nodeSetter;
};

} // namespace quanvel
