#pragma once

#include "src/data/Scene/Node.h"
#include "src/views/Render/Entity.h"

#include <QString>

#include <functional>

namespace quanvel {

// One editable property of an item kind: its bound-property identifier, the
// undo text ("Modify %1 lock", %1 the item's name) and how its value is read
// from the view entity and written to entity and node. A table of them ends
// with a record whose text is empty.
template <typename T>
struct PropertyField
{
    int id = 0;
    QString text;
    std::function<T(const view::EntityPtr&)> getter;
    std::function<void(const view::EntityPtr&, const T&)> entitySetter;
    std::function<void(const Node::Ptr&, const T&)> nodeSetter;
};

} // namespace quanvel
