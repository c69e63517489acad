// Zoom levels of the two views, their pairing, keyboard and wheel zoom, and
// the cameras the project remembers per view.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Adapters/ZoomScale.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <algorithm>

namespace quanvel {

namespace {
bool isZoomLevel(double level)
{
    return level >= kMinZoomLevel && level <= kMaxZoomLevel;
}
} // namespace

// Converts the level to pixels per metre before the null check, so a missing view changes nothing.
// The grid's labels are rebuilt from the updated viewport so they match the new scale.
void ModelAdapter::setViewZoomLevel(double zoomLevel, view::VenueView3D* view)
{
    const double scale = PixelsPerMeterForZoomLevel(zoomLevel);
    if (!view)
        return;
    view->viewport().setPixelsPerMeter(scale);
    if (view->grid())
        view->grid()->UpdateLabels(view->viewport());
}

void ModelAdapter::setPlanViewZoomLevel(double zoomLevel, bool storeCamera)
{
    // Out-of-range levels are dropped, not clamped. When the levels are paired, the equality test
    // also ends the mutual calls with setSideViewZoomLevel: planZoomLevel is already set when the
    // side setter calls back, so that call returns here.
    if (!isZoomLevel(zoomLevel) || zoomLevel == planZoomLevel)
        return;
    planZoomLevel = zoomLevel;
    setViewZoomLevel(zoomLevel, planView);
    // The project and the slider hold whole levels.
    const int stored = static_cast<int>(zoomLevel);
    ProjectDefinition::instance().settings().setViewZoom(PlanViewSettingsIndex(), stored);
    SetGridValue(QStringLiteral("Toolbar_SliderPlan"), QVariant(stored));
    if (storeCamera && planView)
        StoreCamera(planView->uniqueId());
    if (zoomPaired)
        setSideViewZoomLevel(zoomLevel, storeCamera);
}

void ModelAdapter::setSideViewZoomLevel(double zoomLevel, bool storeCamera)
{
    if (!isZoomLevel(zoomLevel) || zoomLevel == sideZoomLevel)
        return;
    sideZoomLevel = zoomLevel;
    setViewZoomLevel(zoomLevel, sideView);
    const int stored = static_cast<int>(zoomLevel);
    ProjectDefinition::instance().settings().setViewZoom(SideViewSettingsIndex(), stored);
    SetGridValue(QStringLiteral("Toolbar_SliderSide"), QVariant(stored));
    if (storeCamera && sideView)
        StoreCamera(sideView->uniqueId());
    // Mirror of the plan branch. sideZoomLevel was set first, so the plan setter's call back into
    // this method returns at once.
    if (zoomPaired)
        setPlanViewZoomLevel(zoomLevel, storeCamera);
}

void ModelAdapter::onZoomPairedChanged(ProjectSettings::Tab tab)
{
    if (tab != SettingsTab())
        return;
    // The flag is read even while loading, so later zoom calls honour it; only the level sync is
    // skipped.
    zoomPaired = ProjectDefinition::instance().settings().getZoomPaired(tab);
    if (loading)
        return;
    // Switched on or off, the side view takes the plan view's level.
    if (sideView)
        setSideViewZoomLevel(planZoomLevel, true);
}

void ModelAdapter::ZoomIn()
{
    if (!activeView)
        return;
    // A view that is neither plan nor side is ignored. At the top level, min keeps the level equal
    // to the current one, so the setter returns without storing anything.
    if (activeView == planView)
        setPlanViewZoomLevel(std::min(planZoomLevel + 1, kMaxZoomLevel), true);
    else if (activeView == sideView)
        setSideViewZoomLevel(std::min(sideZoomLevel + 1, kMaxZoomLevel), true);
}

void ModelAdapter::ZoomOut()
{
    if (!activeView)
        return;
    // ZoomIn one step down: at kMinZoomLevel the level stays and the setter does nothing.
    if (activeView == planView)
        setPlanViewZoomLevel(std::max(planZoomLevel - 1, kMinZoomLevel), true);
    else if (activeView == sideView)
        setSideViewZoomLevel(std::max(sideZoomLevel - 1, kMinZoomLevel), true);
}

double ModelAdapter::ZoomLevelForView(std::uint64_t viewId)
{
    if (zoomPaired)
        return planZoomLevel;
    const bool isPlan = planView && planView->uniqueId() == viewId;
    const bool isSide = sideView && sideView->uniqueId() == viewId;
    // When paired, every identifier gets the plan level. Otherwise an unknown identifier, or a
    // view that is both plan and side, also falls back to the plan level.
    return isSide && !isPlan ? sideZoomLevel : planZoomLevel;
}

void ModelAdapter::ZoomAtCursor(std::uint64_t viewId, double level, double x, double y)
{
    if (!planView || !sideView)
        return;
    // Clamped here so the setters' range check never drops a wheel zoom. An identifier that
    // matches neither view does nothing.
    level = std::min(std::max(level, kMinZoomLevel), kMaxZoomLevel);
    if (planView->uniqueId() == viewId)
        AnchoredZoom(planView, sideView, &ModelAdapter::setPlanViewZoomLevel, level, x, y);
    else if (sideView->uniqueId() == viewId)
        AnchoredZoom(sideView, planView, &ModelAdapter::setSideViewZoomLevel, level, x, y);
}

// The world point under the cursor stays under it; in the paired view the
// point at the cursor's horizontal position and the view's middle height.
void ModelAdapter::AnchoredZoom(view::VenueView3D* view, view::VenueView3D* other,
                                void (ModelAdapter::*setter)(double, bool), double level, double x, double y)
{
    // Pixel positions are truncated to whole pixels. The same pixel is sampled before and after,
    // so the pan compares like with like.
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const math::Vec3 before = view->viewport().ScreenToRay(px, py).getOrigin();
    const int h = static_cast<int>(0.5 * other->height());
    // Sampled before zooming, because when the levels are paired the setter below also rezooms the
    // other view.
    const math::Vec3 otherBefore = other->viewport().ScreenToRay(px, h).getOrigin();

    (this->*setter)(level, true);

    const math::Vec3 after = view->viewport().ScreenToRay(px, py).getOrigin();
    // Panning by before minus after moves the camera so the ray origin at the cursor pixel returns
    // to where it was before the zoom.
    view->viewport().Pan(before - after);
    // Stored again because the setter stored the camera before this pan.
    StoreCamera(view->uniqueId());
    if (zoomPaired) {
        const math::Vec3 otherAfter = other->viewport().ScreenToRay(px, h).getOrigin();
        other->viewport().Pan(otherBefore - otherAfter);
        StoreCamera(other->uniqueId());
    }
}

void ModelAdapter::StoreCamera(std::uint64_t viewId)
{
    view::VenueView3D* view = nullptr;
    int index = 0;
    // The plan view is checked first, so an identifier matching both views stores under the plan
    // settings index.
    if (planView && planView->uniqueId() == viewId) {
        view = planView;
        index = PlanViewSettingsIndex();
    } else if (sideView && sideView->uniqueId() == viewId) {
        view = sideView;
        index = SideViewSettingsIndex();
    }
    // While a zoom anchor frames the view its camera is not the user's.
    if (!view || view->viewport().hasZoomAnchor())
        return;
    ProjectDefinition::instance().settings().setViewCameraTranslation(index, view->viewport().camera().position());
}

view::VenueView3D* ModelAdapter::FindView(std::uint64_t viewId) const
{
    // Linear search over views. Null entries are skipped, the first match wins, and the result is
    // null when nothing matches.
    auto found = std::find_if(views.begin(), views.end(),
                              [viewId](const view::VenueView3D* v) { return v && v->uniqueId() == viewId; });
    return found == views.end() ? nullptr : *found;
}

} // namespace quanvel
