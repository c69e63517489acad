// What the two views show around the items: adorners, titles and axis labels,
// fitting and centring, the Day and Night colours, and the tool-bar buttons
// and sliders of the tab.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/FloatCompare.h"
#include "src/views/Adapters/WaitCursor.h"
#include "src/views/Adapters/ZoomScale.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/ListenerPlaneAdorner.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <string>

namespace quanvel {

namespace {
// RemoveAdorners treats this kind as matching every adorner, whatever AdornerKind reports.
constexpr int kAllAdornerKinds = 3;
constexpr double kAdornerSize = 1000.0;
// This zoom level is used when the framed box has no extent, or when no usable view axis can bound
// the fit.
constexpr double kDefaultZoomLevel = 60.0;
// A view's usable height that is less than a tenth of the other's does not
// limit the fit.
constexpr double kMinUsableRatio = 0.1;

// The items of the step an undo (offset -1) or a redo (offset 0) of the
// process-wide stack would replay: one for a plain step, its parts for a
// step made of many.
std::size_t stepSize(int offset)
{
    const QUndoStack* stack = UndoManager::Instance().Stack();
    // QUndoStack::index() is the position of the next redo, so an offset of -1 gives the step an
    // undo replays. Example: with three steps and index 3, undo looks at command(2), and redo at
    // command(3), which is null, so the result is 0. A plain step has childCount 0, and max turns
    // that into 1.
    const QUndoCommand* step = stack ? stack->command(stack->index() + offset) : nullptr;
    return step ? std::size_t(std::max(1, step->childCount())) : 0;
}

std::string translated(const char* text)
{
    // Every string is looked up under the "ModelAdapter" translation context, the same one
    // UpdateViewTitle uses directly.
    return QCoreApplication::translate("ModelAdapter", text).toStdString();
}

// "X", "Y" or "Z" for a direction along a positive axis, else empty.
std::string AxisName(const math::Vec3& direction)
{
    const double length = direction.length();
    // A zero-length or NaN direction fails this test and has no axis name.
    if (!(length > 0))
        return {};
    const math::Vec3 n = direction / length;
    // The unit vector must lie within 0.001 of the axis. A negative axis such as (-1,0,0) is 2
    // away and so yields empty.
    auto along = [&n](const math::Vec3& axis) { return (n - axis).length() <= 0.001; };
    if (along({1, 0, 0}))
        return "X";
    if (along({0, 1, 0}))
        return "Y";
    if (along({0, 0, 1}))
        return "Z";
    return {};
}

bool isZeroBox(const math::BBox& box)
{
    return box.isEmpty();
}

math::BBox united(const math::BBox& a, const math::BBox& b)
{
    // The union is formed by growing a to hold both corners of b.
    return a.Expanded(b.min).Expanded(b.max);
}

struct ThemeColors
{
    QColor background;
    QColor grid[3];
    QColor listenerPlane;
    QColor rubberBand;
};

ThemeColors themeColors(bool day)
{
    if (day)
        return {QColor(QStringLiteral("#FFFFFF")),
                {QColor(QStringLiteral("#c8c8c8")), QColor(QStringLiteral("#575757")), QColor(QStringLiteral("#f3f3f3"))},
                QColor(119, 119, 119),
                QColor(0, 0, 0)};
    return {QColor(QStringLiteral("#000000")),
            {QColor(QStringLiteral("#3d3d3d")), QColor(QStringLiteral("#aaaaaa")), QColor(QStringLiteral("#242424"))},
            QColor(204, 204, 204),
            QColor(255, 255, 255)};
}
} // namespace

// ---- Adorners ---------------------------------------------------------------

void ModelAdapter::AddAdorner(view::VenueView3D* view, const view::EntityPtr& entity, int kind)
{
    if (!view || !entity) {
        TidewellLogger::instance().log(LogLevel::Error, "Null view or entity in AddAdorner");
        return;
    }
    // The flag tells CreateAdorner whether the adorner is made for the side view.
    view::EntityPtr adorner = CreateAdorner(view->viewport(), entity, kAdornerSize, view == sideView, kind);
    if (!adorner) {
        TidewellLogger::instance().log(LogLevel::Error, "Could not allocate adorner");
        return;
    }
    view->addEntity(adorner);
    // Adorners of entities with no node are still linked, so RemoveAdorners can find them by the
    // entity's id.
    if (Node::Ptr node = links.NodeForId(entity->uniqueId()))
        links.LinkAdorner(adorner, view, entity, node);
    else
        links.LinkAdorner(adorner, view, entity);
}

void ModelAdapter::RemoveAdorners(view::VenueView3D* view, const view::EntityPtr& entity, int kind)
{
    if (!view || !entity) {
        TidewellLogger::instance().log(LogLevel::Error, "Null view or entity in RemoveAdorners");
        return;
    }
    std::vector<view::EntityPtr> removed;
    for (const view::EntityPtr& adorner : links.AdornersForId(entity->uniqueId())) {
        // Adorners linked to the entity but shown in the other view are left alone.
        if (!view->containsEntity(adorner))
            continue;
        if (kind == kAllAdornerKinds || AdornerKind(adorner) == kind) {
            view->removeEntity(adorner);
            removed.push_back(adorner);
        }
    }
    // Unlinking is kept out of the loop, so the adorner list from links is not altered while it is
    // walked.
    for (const view::EntityPtr& adorner : removed)
        links.UnlinkAdorner(adorner);
}

// ---- Titles -----------------------------------------------------------------

void ModelAdapter::UpdateViewTitle(view::VenueView3D* view)
{
    if (!view)
        return;
    const std::string plan = translated("PLAN VIEW");
    if (view == planView) {
        view->setGridLabels(translated("X"), translated("Y"), plan);
        return;
    }
    // The side view's labels follow its camera. Example: with right (1,0,0), up (0,0,1) and one
    // selected entity named A, the title is the translated SPEAKER SIDE VIEW followed by " - A",
    // with labels X and Z. Any case not matched below keeps the labels the view already had.
    const view::Camera& camera = view->viewport().camera();
    const std::string h = AxisName(camera.Right());
    const std::string v = AxisName(camera.Up());
    const std::vector<Id> selected = selection.Selected();
    if (h == "X" && v == "Y") {
        view->setGridLabels(translated("X"), translated("Y"), plan);
    } else if (h == "X" && v == "Z" && selected.size() != 1) {
        view->setGridLabels(translated("X"), translated("Z"), translated("SIDE VIEW"));
    } else if (selected.size() == 1) {
        QString title = QCoreApplication::translate("ModelAdapter", "SPEAKER SIDE VIEW");
        if (view::EntityPtr entity = links.EntityForId(selected.front()))
            title = QStringLiteral("%1 - %2").arg(title, QString::fromStdString(entity->name()));
        // An axis with no name is passed on as an empty label rather than being translated.
        view->setGridLabels(h.empty() ? h : translated(h.c_str()), v.empty() ? v : translated(v.c_str()),
                            title.toStdString());
    }
}

// ---- Framing ----------------------------------------------------------------

math::BBox ModelAdapter::EntitiesBoundingBox(bool onlyShown)
{
    math::BBox box;
    auto add = [&](const view::EntityPtr& entity) {
        if (!entity || (onlyShown && !IsShown(entity)))
            return;
        const math::BBox b = entity->BoundingBox();
        // Entities and adorners with an empty box add nothing, and when onlyShown is set, hidden
        // ones are skipped too.
        if (!isZeroBox(b))
            box = united(box, b);
    };
    for (const view::EntityPtr& entity : links.All().entities)
        add(entity);
    for (const view::EntityPtr& adorner : links.All().adorners)
        add(adorner);
    return box;
}

void ModelAdapter::ZoomToFit()
{
    if (!planView || !sideView || !planView->grid() || !sideView->grid())
        return;
    const math::BBox box = EntitiesBoundingBox(true);
    // When the box has no extent on any axis, both views return to the default zoom, centred on
    // the origin.
    if (math::AlmostEqual(box.min.x, box.max.x) && math::AlmostEqual(box.min.y, box.max.y)
        && math::AlmostEqual(box.min.z, box.max.z)) {
        setPlanViewZoomLevel(kDefaultZoomLevel, true);
        setSideViewZoomLevel(kDefaultZoomLevel, true);
        CenterViewOn(planView, {0, 0, 0});
        CenterViewOn(sideView, {0, 0, 0});
        return;
    }

    const QMargins planMargins = planView->grid()->margins();
    const QMargins sideMargins = sideView->grid()->margins();
    // u, o and g are the usable pixel sizes after grid margins: the plan width, the plan height
    // and the side height. Each n value is pixels per model unit, with extents clamped to at least
    // 1 unit.
    const double u = planView->width() - planMargins.left() - planMargins.right();
    const double o = planView->height() - planMargins.top() - planMargins.bottom();
    const double g = sideView->height() - sideMargins.top() - sideMargins.bottom();
    const double nx = u / std::max(box.max.x - box.min.x, 1.0);
    const double ny = o / std::max(box.max.y - box.min.y, 1.0);
    const double nz = g / std::max(box.max.z - box.min.z, 1.0);
    // Example: o = 500 and g = 40 give o/g = 12.5, so Y limits the fit. But g/o = 0.08, so the
    // short side view does not, and only nx and ny are compared.
    const bool useY = ny > 0 && (g <= 0 || o / g > kMinUsableRatio);
    const bool useZ = nz > 0 && (o <= 0 || g / o > kMinUsableRatio);

    double level = kDefaultZoomLevel;
    if (nx > 0 && (useY || useZ)) {
        // The smallest scale wins, so the box fits every axis that counts. Both views share this
        // level.
        double s = nx;
        if (useY)
            s = std::min(s, ny);
        if (useZ)
            s = std::min(s, nz);
        level = FitZoomLevel(s);
    }
    setPlanViewZoomLevel(level, true);
    setSideViewZoomLevel(level, true);
    const math::Vec3 centre = (box.min + box.max) / 2.0;
    CenterViewOn(planView, centre);
    CenterViewOn(sideView, centre);
}

void ModelAdapter::CenterViewOn(view::VenueView3D* view, const math::Vec3& point)
{
    if (!view || !view->grid())
        return;
    // The grid's box is read next, so the viewport's bounds are refreshed first to match the
    // current camera.
    view->viewport().UpdateBoundingBox();
    const math::BBox visible = view->grid()->BoundingBox();
    const math::Vec3 c = (visible.min + visible.max) / 2.0;
    // Only the screen axes of an axis-aligned camera move: the viewing
    // direction's component drops out.
    const view::Camera& camera = view->viewport().camera();
    // Example: right (1,0,0) and up (0,0,1) give a mask of (1,0,1), so the offset along y is
    // dropped and the view pans only in x and z.
    const math::Vec3 mask = camera.Right() + camera.Up();
    const math::Vec3 offset = point - c;
    view->viewport().Pan({offset.x * mask.x, offset.y * mask.y, offset.z * mask.z});
    // The camera is stored after the pan so that the view's new position is kept.
    StoreCamera(view->uniqueId());
}

void ModelAdapter::FrameViewOnDefaultBox(view::VenueView3D* view)
{
    if (!view)
        return;
    view->viewport().SetZoomAnchor({0, 0, 0}, {0.15, 0.5, 0.2});
}

// ---- Theme ------------------------------------------------------------------

void ModelAdapter::SetViewColors(const QColor& c1, const QColor& c2, const QColor& c3, const QColor& background)
{
    // The colours are kept on the adapter, so ApplyViewColors can give them to a view at any later
    // call.
    gridColors = {c1, c2, c3};
    backgroundColor = background;
    for (view::VenueView3D* view : views)
        ApplyViewColors(view);
}

void ModelAdapter::ApplyViewColors(view::VenueView3D* view)
{
    // Before the first theme there are no colours to give: the view keeps its own.
    if (!view || !backgroundColor.isValid())
        return;
    view->setBackgroundColor(backgroundColor);
    if (view->grid())
        view->grid()->setColors(gridColors[0], gridColors[1], gridColors[2]);
}

void ModelAdapter::UpdateViews()
{
    for (view::VenueView3D* view : views) {
        if (view)
            view->update();
    }
}

void ModelAdapter::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Any theme other than Day takes the night palette.
    dayTheme = theme == UiTypes::Day;
    const ThemeColors colors = themeColors(dayTheme);
    SetViewColors(colors.grid[0], colors.grid[1], colors.grid[2], colors.background);
    // Copies: a theme change must not trip over sets it changes.
    const auto entities = links.All().entities;
    for (const view::EntityPtr& entity : entities)
        ApplyThemeToEntity(entity);
    const auto adorners = links.All().adorners;
    for (const view::EntityPtr& adorner : adorners)
        ApplyThemeToEntity(adorner);
    for (view::VenueView3D* view : views) {
        if (view && view->selectionBox())
            ApplyThemeToEntity(view->selectionBox());
    }
}

void ModelAdapter::ApplyThemeToEntity(const view::EntityPtr& entity)
{
    const ThemeColors colors = themeColors(dayTheme);
    // Only listener-plane adorners and selection boxes take theme colours; other entities are left
    // unchanged.
    if (auto plane = std::dynamic_pointer_cast<view::ListenerPlaneAdorner>(entity)) {
        plane->setColor(colors.listenerPlane);
    } else if (auto box = std::dynamic_pointer_cast<view::SelectionBoxEntity>(entity)) {
        box->setColor(colors.rubberBand);
        box->markDirty();
    }
}

// ---- Tool-bar events --------------------------------------------------------

void ModelAdapter::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value)
{
    // Only ValueChanged events act; every other event type is ignored.
    if (eventType != BoundPropertyEvent::ValueChanged)
        return;
    if (name == QLatin1String("Toolbar_AddEntity")) {
        AddNewItem(true);
    } else if (name == QLatin1String("Toolbar_DeleteEntity")) {
        DeleteSelected(true);
    } else if (name == QLatin1String("Toolbar_Undo")) {
        // The size of the step about to be undone decides whether WaitCursor shows a busy cursor
        // while the action runs.
        const WaitCursor busy(WaitCursor::isLong(stepSize(-1)));
        undoAction->trigger();
    } else if (name == QLatin1String("Toolbar_Redo")) {
        const WaitCursor busy(WaitCursor::isLong(stepSize(0)));
        redoAction->trigger();
    } else if (name == QLatin1String("Toolbar_LinkViews")) {
        zoomPaired = value.toBool();
        // The link state is saved in the project settings under this tab's key as well as kept on
        // the adapter.
        ProjectDefinition::instance().settings().setZoomPaired(SettingsTab(), zoomPaired);
    } else if (name == QLatin1String("Toolbar_SliderPlan")) {
        // A slider change for a view that does not exist is ignored.
        if (planView)
            setPlanViewZoomLevel(value.toDouble(), true);
    } else if (name == QLatin1String("Toolbar_SliderSide")) {
        if (sideView)
            setSideViewZoomLevel(value.toDouble(), true);
    } else if (name == QLatin1String("Toolbar_ZoomToFit")) {
        ZoomToFit();
    }
}

} // namespace quanvel
