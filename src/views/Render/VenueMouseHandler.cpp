/*
 * Chooses mouse cursors for the venue views. HandleCursor maps an adorner handle and its surface's
 * rotation to a resize or rotate cursor. UpdateHoverCursor picks among handle, move and default
 * cursors for the hit entity. The Is* overrides say which entities and hits belong to surfaces and
 * their adorners.
 */
#include "src/views/Render/VenueMouseHandler.h"

#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"

#include <cmath>

namespace quanvel::view {

namespace {

// Corner, edge and rotate handles of a surface's adorner.
constexpr int kFirstHandlePart = 2;
// Adorner parts from kFirstHandlePart through this value count as handles; every other part does
// not.
constexpr int kRotateHandlePart = 10;

bool isHandlePart(int part)
{
    return part >= kFirstHandlePart && part <= kRotateHandlePart;
}

} // namespace

int VenueMouseHandler::HandleCursor(const QuadAdornerEntity& adorner, const QuadEntity& quad, int part)
{
    if (adorner.isSideView())
        return Qt::SizeVerCursor;
    if (part == kRotateHandlePart)
        return CursorRotate;
    // Corners and the edge handles 6 and 8 pull across the surface's depth,
    // the edge handles 7 and 9 along it.
    static const int order[] = {2, 3, 4, 5, 6, 8, 7, 9};
    int index = -1;
    for (int i = 0; i < 8; ++i)
        if (order[i] == part)
            index = i;
    if (index < 0)
        return CursorKeep;
    // The rotation is taken in radians and turned to degrees. Corners and edges 6 and 8 add 90, so
    // their cursor runs across the surface.
    double angle = quad.rotation() * 57.29577951308232 + (index < 6 ? 90.0 : 0.0);
    if (!std::isfinite(angle))
        return CursorKeep;
    const double a = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    // Sectors are 45 degrees wide and centred on multiples of 45, and opposite directions share a
    // cursor. Example: a corner at rotation 0 gives 90, and (90 + 22.5) / 45 = 2 picks
    // SizeVerCursor. Edge 7 at 45 degrees gives 67.5 / 45 = 1, which picks SizeBDiagCursor.
    const int sector = (static_cast<int>(a + 22.5) / 45) % 4;
    static const int cursors[] = {Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
    return cursors[sector];
}

bool VenueMouseHandler::IsOwnEntity(const EntityPtr& entity) const
{
    return dynamic_cast<const QuadEntity*>(entity.get()) != nullptr;
}

bool VenueMouseHandler::IsOwnAdorner(const EntityPtr& entity) const
{
    return dynamic_cast<const QuadAdornerEntity*>(entity.get()) != nullptr;
}

bool VenueMouseHandler::IsHandleHit(const std::shared_ptr<HitPoint>& hit) const
{
    // Visibility and locking are not checked here, only that the hit is a handle of a surface
    // adorner.
    return hit && dynamic_cast<const QuadAdornerEntity*>(hit->entity.get()) && isHandlePart(hit->part);
}

void VenueMouseHandler::UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers)
{
    if (!hit) {
        ApplyCursor(CursorRestore);
        return;
    }
    int cursor = CursorRestore;
    // A handle changes the cursor only on a visible, unlocked surface. Other adorner parts keep
    // the default cursor.
    if (const auto* adorner = dynamic_cast<const QuadAdornerEntity*>(hit->entity.get())) {
        const auto* quad = dynamic_cast<const QuadEntity*>(adorner->adornedEntity().get());
        if (isHandlePart(hit->part) && quad && quad->isVisible() && !quad->isLocked())
            cursor = HandleCursor(*adorner, *quad, hit->part);
    }
    // When the surface itself is hovered, Ctrl alone shows the pointing hand and anything else
    // shows the move cursor.
    if (const auto* quad = dynamic_cast<const QuadEntity*>(hit->entity.get())) {
        if (quad->isVisible() && !quad->isLocked())
            cursor = IsCtrlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeAllCursor;
    }
    ApplyCursor(cursor);
}

} // namespace quanvel::view
