#pragma once

#include "src/views/Render/MouseHandler.h"

namespace quanvel::view {

// The loudspeakers tab's plan view: arrays are picked and moved freely.
class SpeakerPlanMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    using MouseHandler::MouseHandler;

protected:
    bool IsOwnEntity(const EntityPtr& entity) const override;
    void UpdateHoverCursor(const std::shared_ptr<HitPoint>& hit, int modifiers) override;
};

} // namespace quanvel::view
