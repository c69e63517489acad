/*
 * Turns a beam-array scene node into a drawable and keeps it current. MakeBeamSpeakerEntity takes
 * the outline from the first module's loudspeaker faces, builds the entity at the origin and then
 * runs UpdateBeamSpeakerEntity. That same update serves each later change: it copies pose, flags,
 * cluster values and the parameters of each beam that has a record. For a RakedFloor beam it asks
 * the engine's constraints for the bottom area. ApplySpeakerEntityTheme only recolours.
 */
#include "src/views/Render/BeamSpeakerBuilder.h"

#include "acoustics/beams/BeamConstraintsSpiral.h"
#include "acoustics/packages/DXFFace.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"

#include <vector>

namespace quanvel::view {

std::shared_ptr<BeamSpeakerEntity> MakeBeamSpeakerEntity(const std::shared_ptr<Node>& node)
{
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    // An array without children has no module to take an outline from.
    if (!array || array->children().empty())
        return {};
    auto module = std::dynamic_pointer_cast<LoudspeakerNode>(array->children().front());
    if (!module)
        return {};
    // Only the first module's faces are used; every drawn module copy shares that outline.
    const std::vector<acoustics::DXFFace> faces = module->getDXFFaces();
    if (faces.empty())
        return {};
    const int count = static_cast<int>(faces.size());
    // Any index is wrapped into range, negative ones included.
    auto outline = [&faces, count](int face, int corner) {
        // With 3 faces, face -1 gives (3 + -1) % 3 = 2 and face 4 gives 1; corner 5 gives 1 and
        // corner -1 gives 3. A face with fewer points than the corner asked for gives the zero
        // vector.
        const int f = (count + face % count) % count;
        const int c = ((corner % 4) + 4) % 4;
        const auto& points = faces[static_cast<std::size_t>(f)].points;
        return static_cast<std::size_t>(c) < points.size() ? points[static_cast<std::size_t>(c)] : math::Vec3();
    };
    // The centre is zero here; the pose comes from the node's transform in the update.
    auto entity = std::make_shared<BeamSpeakerEntity>(array->name(), math::Vec3(), array->getZRotation(),
                                                      array->getPitch(), count, outline);
    UpdateBeamSpeakerEntity(array, entity);
    return entity;
}

void UpdateBeamSpeakerEntity(const std::shared_ptr<BeamSpeakerClusterNode>& node,
                             const std::shared_ptr<BeamSpeakerEntity>& entity)
{
    if (!node || !entity)
        return;
    // Flags and transform are set first; setNumModules then sizes the local box from the outline.
    entity->setLocked(node->isLocked());
    entity->setVisible(node->isVisible());
    entity->setMuted(node->isMuted());
    entity->setTransform(node->localTransform());

    entity->setNumModules(node->childCount());
    entity->setComments(QByteArray::fromStdString(node->getUserNote()));
    const unsigned engineBeams = node->getBeamCount();
    // A package may let the engine steer more beams than the views have
    // records for; those are not drawn rather than failing every update.
    if (engineBeams > BeamSpeakerEntity::kBeamCount && !entity->extraBeamsReported()) {
        entity->setExtraBeamsReported();
        TidewellLogger::instance().log(LogLevel::Warning,
                                       QStringLiteral("Array %1 has %2 beams; only the first %3 are shown")
                                           .arg(QString::fromStdString(node->name()))
                                           .arg(engineBeams)
                                           .arg(BeamSpeakerEntity::kBeamCount));
    }
    entity->setNumBeams(static_cast<int>(std::min<unsigned>(engineBeams, BeamSpeakerEntity::kBeamCount)));

    entity->setRotation(node->getZRotation());
    entity->setPitch(node->getPitch());
    entity->setClusterGainFromModel(node->getGain());
    entity->setClusterDelay(node->getDelay());

    for (unsigned i = 0; i < node->getBeamCount() && i < BeamSpeakerEntity::kBeamCount; ++i) {
        Beam& beam = entity->beam(static_cast<int>(i));
        beam.setAutomatic(node->getAutomatic(i));
        beam.setEvenness(node->getEvenness(i));
        const int type = node->getAlgorithm(i);
        // Engine type 2 gives FlatFloor and 3 gives RakedFloor; any other value gives SteerSpread.
        beam.setAlgorithm(type == 2 ? Beam::FlatFloor : type == 3 ? Beam::RakedFloor : Beam::SteerSpread);
        beam.setGain(node->getBeamGain(i));
        beam.setTopRearDistance(node->getTopRearDistance(i));
        beam.setTopRearAngle(node->getTopRearAngle(i));
        beam.setBottomFrontDistance(node->getBottomFrontDistance(i));
        beam.setBottomFrontAngle(node->getBottomFrontAngle(i));
        beam.setSteering(node->getSteering(i));
        beam.setSpreading(node->getSpreading(i));
        beam.setSmoothing(node->getSmoothing(i));
        // This must run after the throw setters, because the region is computed from the beam's
        // freshly stored top/rear angle and distance.
        if (type == 3) {
            if (auto constraints = node->getBeamConstraints(i))
                UpdateBeamBoundingArea(constraints, entity, static_cast<int>(i));
        }
    }
}

void UpdateBeamBoundingArea(const std::shared_ptr<acoustics::BeamConstraints>& constraints,
                            const std::shared_ptr<BeamSpeakerEntity>& entity, int beam)
{
    // Only spiral constraints have a region; other kinds leave the stored area unchanged.
    auto spiral = std::dynamic_pointer_cast<acoustics::BeamConstraintsSpiral>(constraints);
    if (!spiral || !entity)
        return;
    Beam& record = entity->beam(beam);
    math::Vec3 p1, p2, p3, p4, p5;
    spiral->computeRegion(record.topRearAngle(), record.topRearDistance(), p1, p2, p3, p4, p5);
    record.setBottomBoundingArea(p1, p2, p3, p4, p5);
}

void ApplySpeakerEntityTheme(const std::shared_ptr<Entity>& entity, bool day)
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(entity);
    if (!speaker)
        return;
    // The selected fill is dark for Day and light for Night; the unselected fill is the same grey
    // in both. Entities that are not speakers are left alone.
    speaker->setSelectedColor(QColor(day ? "#242424" : "#F8F8F8"));
    speaker->setUnselectedColor(QColor("#777777"));
}

} // namespace quanvel::view
