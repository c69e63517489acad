// Base bodies of the frame's operations whose full behaviour comes with the
// zoom, adorner, selection, theme and loading code. Each does the least that
// keeps the adapter's own state consistent, and is replaced, body by body, by
// the file that builds the behaviour.
#include "src/views/Adapters/ModelAdapter.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/views/Render/VenueView3D.h"

namespace quanvel {

void ModelAdapter::ZoomToFit() {}

void ModelAdapter::LoadVenue() {}

void ModelAdapter::SetEntitySelected(const view::EntityPtr& entity, bool selected, int)
{
    if (entity)
        entity->setSelected(selected);
}

void ModelAdapter::ApplyThemeToEntity(const view::EntityPtr&) {}

void ModelAdapter::CenterViewOn(view::VenueView3D*, const math::Vec3&) {}

void ModelAdapter::onEntitiesSelected(const std::vector<Id>&) {}

void ModelAdapter::onThemeChanged(const UiTypes::UiTheme& theme)
{
    dayTheme = theme == UiTypes::Day;
}

void ModelAdapter::onBoundPropertyChanged(BoundPropertyEvent, const QString&, const QVariant&) {}

void ModelAdapter::setPlanViewZoomLevel(double, bool) {}

void ModelAdapter::setSideViewZoomLevel(double, bool) {}

void ModelAdapter::setViewZoomLevel(double, view::VenueView3D*) {}

// The SPL map adapter refreshes the map's visibility here once it is wired in.
void ModelAdapter::RefreshSplVisibility(const Node::Ptr&) {}

void ModelAdapter::onZoomPairedChanged(ProjectSettings::Tab tab)
{
    if (tab == SettingsTab())
        zoomPaired = ProjectDefinition::instance().settings().getZoomPaired(tab);
}

} // namespace quanvel
