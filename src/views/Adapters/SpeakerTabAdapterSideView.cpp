// The loudspeaker tab's side view, which turns to show a lone selected array
// from its side and otherwise shows every array; the tab's switches that reach
// the project settings and the SPL maps; and the send of one array's beam
// information to the DSP design application.
#include "src/views/Adapters/SpeakerTabAdapter.h"

#include "src/data/Export/BeamInfoXml.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/FloatCompare.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BoundPropertyId.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/OpenLocalFile.h"
#include "src/views/Shell/VelkorApp.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace quanvel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double normalisedAngle(double a)
{
    // Wraps any angle into [0, 2π): the inner fmod keeps the sign, so adding 2π and taking fmod
    // again turns negatives positive; -π/2 gives 3π/2.
    return std::fmod(std::fmod(a, kTwoPi) + kTwoPi, kTwoPi);
}

bool contains(const std::vector<view::EntityPtr>& list, const view::EntityPtr& entity)
{
    // Entities match by unique id, not by pointer; null list entries never match, and entity
    // itself must be non-null.
    return std::any_of(list.begin(), list.end(),
                       [&](const view::EntityPtr& e) { return e && e->uniqueId() == entity->uniqueId(); });
}

} // namespace

void SpeakerTabAdapter::UpdateSpeakerSideView()
{
    // Nothing changes while a selection drag is in progress or when there is no side view.
    if (selectionDragActive || !sideView)
        return;
    bool single = false;
    LoudspeakerClusterNodePtr node;
    view::EntityPtr entity;
    GetSingleSelection(single, node, entity);
    view::Viewport& viewport = sideView->viewport();
    view::Camera& camera = viewport.camera();

    if (single && node && entity) {
        const double a = node->getZRotation();
        // sideViewYaw records the turn the side view now has; the branch that shows every array
        // resets the camera only when it is nonzero.
        sideViewYaw = a;
        const double b = normalisedAngle(a);
        // The view direction is the array's yaw less a quarter turn, at right angles to the way
        // the array faces.
        double angle = b - kPi / 2;
        // An array facing the negative x half-plane is seen from its other
        // side, so that its front still points to the right.
        const bool flipped = b - 1e-5 > kPi / 2 && b + 1e-5 < 3 * kPi / 2;
        // The 1e-5 margins keep yaws of exactly a quarter or three quarters of a turn unflipped; a
        // flipped array turns both the stored yaw and the view direction by half a turn.
        if (flipped) {
            sideViewYaw = normalisedAngle(a + kPi);
            angle += kPi;
        }
        const math::Vec3 direction{std::cos(angle), std::sin(angle), 0.0};
        // The camera keeps its distance from the scene.
        const double distance = math::TransformPoint(camera.ViewMatrix(), math::Vec3{0, 0, 0}).length();
        // The look-at point lies half the array's length below the node's origin, along its local
        // z axis.
        const math::Vec3 target =
            math::TransformPoint(node->localTransform(), math::Vec3{0, 0, -getArrayLength() / 2});
        camera.LookAtFromDirection(direction, target, math::Vec3{0, 0, 1}, distance);
        // Off centre, leaving room for the beams in front of the array.
        viewport.PanByViewFraction(flipped ? -0.8 : 0.7, 0.0);
        UpdateViewTitle(sideView);

        // The drawn list is copied before the entity may be added to the view.
        const std::vector<view::EntityPtr> drawn = sideView->entities();
        if (!contains(drawn, entity)) {
            view::EntityPtr adorner;
            // The adorner is found through the entity it adorns, compared by pointer.
            for (const view::EntityPtr& e : drawn) {
                auto beams = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(e);
                if (beams && beams->adornedEntity() == entity) {
                    adorner = e;
                    break;
                }
            }
            // Drawn before its beam adorner, so the adorner stays on top.
            if (adorner)
                sideView->insertEntityBefore(entity, adorner);
            else
                sideView->addEntity(entity);
        }
        // Every other speaker entity leaves the side view, so only the selected array is shown.
        for (const view::EntityPtr& e : sideView->entities()) {
            if (std::dynamic_pointer_cast<view::SpeakerEntity>(e) && e->uniqueId() != entity->uniqueId())
                sideView->removeEntity(e);
        }
        return;
    }

    // A side view already at yaw zero keeps its camera; otherwise it goes back to the front view
    // from negative y, looking at the origin with z up, and is framed on the default box.
    if (std::fabs(sideViewYaw) > 1e-7) {
        sideViewYaw = 0.0;
        camera.LookAt(math::Vec3{0, -5000, 0}, math::Vec3{0, 0, 0}, math::Vec3{0, 0, 1});
        viewport.UpdateProjection();
        FrameViewOnDefaultBox(sideView);
    }
    UpdateViewTitle(sideView);
    // Without a plan view there is no list of arrays to show.
    if (!planView)
        return;
    const std::vector<view::EntityPtr> drawn = sideView->entities();
    // Each speaker entity of the plan view that the side view lacks is added; ones already there
    // are left as they are.
    for (const view::EntityPtr& e : planView->entities()) {
        if (std::dynamic_pointer_cast<view::SpeakerEntity>(e) && !contains(drawn, e))
            sideView->addEntity(e);
    }
}

void SpeakerTabAdapter::setSpeakersToMaxGain()
{
    const std::vector<Id> ids = selection.Selected();
    std::vector<LoudspeakerClusterNodePtr> arrays;
    // Starts far above any headroom so the first array sets the minimum: headrooms of 3 and 5
    // raise both arrays by 3.
    double headroom = 1e10;
    for (Id id : ids) {
        if (auto array = std::dynamic_pointer_cast<LoudspeakerClusterNode>(links.NodeForId(id))) {
            arrays.push_back(array);
            headroom = std::min(headroom, array->getGainHeadroom());
        }
    }
    // Every array rises by the smallest headroom, so the level differences
    // stay; nothing to raise records no empty step.
    if (arrays.empty() || math::IsNearlyZero(headroom))
        return;
    // The macro opens when two or more ids are selected, counted before ids that are not arrays
    // are dropped; each SetClusterGain records its own undoable step inside it.
    const bool macro = ids.size() >= 2;
    if (macro)
        UndoManager::Instance().BeginMacro(tr("Set speakers to max gain"));
    for (const LoudspeakerClusterNodePtr& array : arrays)
        SetClusterGain(array, array->getGain() + headroom, true);
    if (macro)
        UndoManager::Instance().EndMacro();
}

// Only this tab's side view is titled with the array it shows; the venue
// tab's keeps its own title.
void SpeakerTabAdapter::HandleItemRenamed(const Node::Ptr&)
{
    UpdateViewTitle(sideView);
}

void SpeakerTabAdapter::HandleSelectionChanged(const std::vector<Id>&, const std::vector<Id>&)
{
    // The side view is refreshed first; then a lone beam speaker's active beam returns to beam 0
    // and its selection switch is cleared.
    UpdateSpeakerSideView();
    const std::vector<Id> ids = selection.Selected();
    if (ids.size() == 1) {
        if (auto speaker = std::dynamic_pointer_cast<view::BeamSpeakerEntity>(links.EntityForId(ids.front()))) {
            speaker->setActiveBeam(0);
            if (const Node::Ptr node = links.NodeForId(ids.front()))
                UpdateEntityListBool(node, BoundProperty::Beam_BeamSelection, false);
        }
    }
    // The SPL adapter is told the current speaker on every selection change.
    if (splAdapter) {
        bool single = false;
        LoudspeakerClusterNodePtr node;
        view::EntityPtr entity;
        GetSingleSelection(single, node, entity);
        splAdapter->SetCurrentSpeaker(node);
    }
}

void SpeakerTabAdapter::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                               const QVariant& value)
{
    ProjectSettings& settings = ProjectDefinition::instance().settings();
    if (eventType == BoundPropertyEvent::ValueChanged) {
        if (name == boundPropertyName(BoundProperty::Toolbar_ThrowLines)) {
            settings.setThrowLines(value.toBool());
        } else if (name == boundPropertyName(BoundProperty::Spl_ShowSplMap)) {
            handleShowSPLMapClicked(value.toBool());
        } else if (name == boundPropertyName(BoundProperty::Spl_AutoCalculate)) {
            handleAutoCalculateClicked(value.toBool());
        }
    } else if (eventType == BoundPropertyEvent::ItemHighlighted &&
               name == boundPropertyName(BoundProperty::Spl_RecalculateButton)) {
        handleRecalculateClicked();
    }
    // The base handler always runs after the tab's own handling.
    ModelAdapter::onBoundPropertyChanged(eventType, name, value);
}

void SpeakerTabAdapter::handleShowSPLMapClicked(bool isOn)
{
    // The setting is stored before the side view is refreshed and the SPL adapter is told.
    ProjectDefinition::instance().settings().setSplVisibility(isOn);
    UpdateSpeakerSideView();
    if (splAdapter)
        splAdapter->SetShowSplMap(isOn);
}

void SpeakerTabAdapter::handleAutoCalculateClicked(bool isOn)
{
    ProjectDefinition::instance().settings().setAutoCalculate(isOn);
    if (splAdapter)
        splAdapter->SetAutoCalculate(isOn);
}

void SpeakerTabAdapter::handleRecalculateClicked()
{
    if (splAdapter)
        splAdapter->Recalculate();
}

void SpeakerTabAdapter::SplEntityUpdate(bool sideViewFlag, bool add, quanvel::view::EntityPtr entity)
{
    // The flag picks the side view, otherwise the plan view; when that view is missing the request
    // is dropped.
    view::VenueView3D* view = sideViewFlag ? sideView : planView;
    if (!view)
        return;
    if (add)
        view->addEntity(entity);
    else
        view->removeEntity(entity);
}

void SpeakerTabAdapter::handleSendToWLDClicked()
{
    const std::vector<Id> ids = selection.Selected();
    if (ids.empty()) {
        showWarningMessage(tr("No items were selected for the Wavelane Designer"), tr("WARNING"));
        return;
    }
    // Only the first selected id is sent, whatever the size of the selection.
    const Node::Ptr node = links.NodeForId(ids.front());
    if (!node)
        return;
    QString text;
    writeBeamInfoXml(text, std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node));
    transferer.transfer(text);

    // Outside debug mode the transfer is the only output.
    if (!VelkorApp::instance() || !VelkorApp::instance()->debugMode())
        return;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
                         QStringLiteral("beamInfo.xml");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    // The file is opened read-write and cut to zero length, so an older copy's text is replaced in
    // full.
    file.resize(0);
    QTextStream stream(&file);
    stream << text << Qt::endl;
    stream.flush();
    file.close();
}

} // namespace quanvel
