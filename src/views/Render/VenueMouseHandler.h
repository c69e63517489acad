#pragma once

#include "src/views/Render/MouseHandler.h"

namespace quanvel::view {

class QuadAdornerEntity;
class QuadEntity;

// The venue tab's plan and side views: surfaces are moved, and reshaped or
// turned by the handles of their adorner.
class VenueMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    using MouseHandler::MouseHandler;

    // The resize cursor that runs along a handle's direction of pull on the
    // screen (the direction turns with the surface), the rotate cursor for
    // the rotate handle, the vertical one for every handle in a side view.
    static int HandleCursor(const QuadAdornerEntity& adorner, const QuadEntity& quad, int part);

protected:
    bool IsOwnEntity(const EntityPtr& entity) const override;
    bool IsOwnAdorner(const EntityPtr& entity) const override;
    bool IsHandleHit(const std::shared_ptr<HitPoint>& hit) const override;
    void UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers) override;
};

} // namespace quanvel::view
