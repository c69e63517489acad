#pragma once

#include <QPointF>

#include <functional>
#include <memory>

namespace quanvel::view {

struct HitPoint;

// What a mouse handler asks of the adapter that owns its view: what lies
// under a pixel, and the view's zoom level. A missing callback means the
// handler goes without: no hit test (every event is over empty space) or no
// wheel zoom.
struct MouseHelper
{
    // View pixels -> the hit under them; empty when there is none.
    std::function<std::shared_ptr<HitPoint>(int x, int y)> hitTest;
    // The view's zoom level, 1 ... 100.
    std::function<double()> zoomLevel;
    // Zooms the view to a level, keeping the given view pixel under the cursor.
    std::function<void(double level, QPointF position)> setZoomLevel;
};

} // namespace quanvel::view
