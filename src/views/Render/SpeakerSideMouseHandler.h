#pragma once

#include "src/views/Render/MouseHandler.h"

namespace quanvel::view {

// The loudspeakers tab's side view: arrays move only up and down, and the
// selected array's throw handles are dragged.
class SpeakerSideMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    using MouseHandler::MouseHandler;

protected:
    void OnMousePress(const MouseEvent& event) override;
    bool IsOwnEntity(const EntityPtr& entity) const override;
    void UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers) override;
};

} // namespace quanvel::view
