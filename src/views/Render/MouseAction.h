#pragma once

#include "src/views/Render/Entity.h"

#include <QMetaType>
#include <QPoint>

#include <cstdint>
#include <memory>

namespace quanvel::view {

struct HitPoint;

// What a mouse handler tells its adapter: a press, move or release that
// starts, continues or ends an entity drag, a handle drag, a pan or a
// rubber-band selection.
struct MouseAction
{
    enum Code
    {
        EntityPress = 1,
        AdornerPress = 2,
        AdornerMove = 3,
        AdornerRelease = 4,
        PanPress = 5,
        PanMove = 6,
        PanRelease = 7,
        EntityMove = 8,
        EntityRelease = 9,
        SelectBoxPress = 10,
        SelectBoxMove = 11,
        SelectBoxRelease = 12,
    };

    QPoint delta;                 // pixels moved since the previous event (zero on a press)
    EntityPtr entity;             // what lies under the cursor; empty for nothing
    std::shared_ptr<HitPoint> hit;
    QPoint position;              // view pixels of the event
    int code = 0;
    std::uint64_t viewId = 0;
    bool ctrl = false;            // the modifiers were exactly Ctrl
};

} // namespace quanvel::view

Q_DECLARE_METATYPE(quanvel::view::MouseAction)
