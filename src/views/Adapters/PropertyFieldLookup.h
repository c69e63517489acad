#pragma once

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/Node.h"
#include "src/views/Adapters/NodeEntityMap.h"
#include "src/views/Render/Entity.h"

namespace quanvel {

// The first steps of every generic value edit, whatever its record type
// (PropertyField, BeamPropertyField): the table, the node's entity in this tab
// and the record of the property, scanned up to the record with empty text.
// Each missing piece is logged at error level and gives null; the edit is then
// dropped.
template <typename Field>
const Field* FindPropertyField(const Field* table, const NodeEntityMap& links, const Node::Ptr& node,
                               int propertyId, view::EntityPtr& entity)
{
    TidewellLogger& log = TidewellLogger::instance();
    if (!table) {
        log.log(LogLevel::Error, "Missing table in process generic value");
        return nullptr;
    }
    entity = node ? links.EntityForId(node->id()) : nullptr;
    if (!entity) {
        log.log(LogLevel::Error, "Mismatched entity in model adapter set value");
        return nullptr;
    }
    for (const Field* record = table; !record->text.isEmpty(); ++record) {
        if (record->id == propertyId)
            return record;
    }
    log.log(LogLevel::Error, "Unknown field id in process generic value");
    return nullptr;
}

} // namespace quanvel
