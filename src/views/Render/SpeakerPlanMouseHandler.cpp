/*
 * Claims every SpeakerEntity for the plan view and picks the hover cursor. A visible, unlocked
 * array gets a pointing hand when Ctrl alone is held and a move cursor otherwise. Anything else
 * gets CursorRestore.
 */
#include "src/views/Render/SpeakerPlanMouseHandler.h"

#include "src/views/Render/HitPoint.h"
#include "src/views/Render/SpeakerEntity.h"

namespace quanvel::view {

bool SpeakerPlanMouseHandler::IsOwnEntity(const EntityPtr& entity) const
{
    return dynamic_cast<const SpeakerEntity*>(entity.get()) != nullptr;
}

void SpeakerPlanMouseHandler::UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers)
{
    int cursor = CursorRestore;
    const Entity* entity = hit ? hit->entity.get() : nullptr;
    if (dynamic_cast<const SpeakerEntity*>(entity) && entity->isVisible() && !entity->isLocked())
        cursor = IsCtrlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeAllCursor;
    ApplyCursor(cursor);
}

} // namespace quanvel::view
