/*
 * Adapts the base mouse handler to the side view. Pressing on a visible, unlocked array without
 * Ctrl alone starts a vertical drag at once. The hover cursor tells arrays apart from the beam
 * adorner's throw handles, and other presses go to the base handler.
 */
#include "src/views/Render/SpeakerSideMouseHandler.h"

#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/HitPoint.h"

namespace quanvel::view {

namespace {

// The throw handles of the beam adorner: top/rear and bottom/front of beams 0 and 1.
constexpr int kFirstThrowHandlePart = 11;
constexpr int kLastThrowHandlePart = 14;

bool isMovableSpeaker(const Entity* entity)
{
    return dynamic_cast<const SpeakerEntity*>(entity) && entity->isVisible() && !entity->isLocked();
}

} // namespace

void SpeakerSideMouseHandler::OnMousePress(const MouseEvent& event)
{
    // Returning here skips the base press handling entirely; a Ctrl-only press still reaches it.
    if (!IsCtrlOnly(event.modifiers) && isMovableSpeaker(hoveredEntity().get())) {
        SetStateAndEmit(State::DraggingEntity, Qt::SizeVerCursor, MouseAction::EntityPress, false);
        return;
    }
    MouseHandler::OnMousePress(event);
}

bool SpeakerSideMouseHandler::IsOwnEntity(const EntityPtr& entity) const
{
    return dynamic_cast<const SpeakerEntity*>(entity.get()) != nullptr;
}

void SpeakerSideMouseHandler::UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers)
{
    if (!hit) {
        ApplyCursor(CursorRestore);
        return;
    }
    int cursor = CursorRestore;
    // A throw handle of a visible beam array shows a move cursor unless that array is locked.
    if (const auto* adorner = dynamic_cast<const BeamSpeakerAdornerEntity*>(hit->entity.get())) {
        const auto* array = dynamic_cast<const BeamSpeakerEntity*>(adorner->adornedEntity().get());
        if (hit->part >= kFirstThrowHandlePart && hit->part <= kLastThrowHandlePart && array && array->isVisible())
            cursor = array->isLocked() ? CursorRestore : int(Qt::SizeAllCursor);
    }
    // Checked after the adorner, so a movable array's cursor takes precedence.
    if (isMovableSpeaker(hit->entity.get()))
        cursor = IsCtrlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeVerCursor;
    ApplyCursor(cursor);
}

} // namespace quanvel::view
