#include "src/views/Render/BeamSpeakerEntity.h"

#include "src/data/Logging/TidewellLogger.h"

#include <stdexcept>

namespace quanvel::view {

BeamSpeakerEntity::BeamSpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation,
                                     double pitch, int faceCount, const OutlineFunction& outline)
    : SpeakerEntity(name, centre, rotation, pitch, faceCount, outline)
{
    markDirty();
}

void BeamSpeakerEntity::setNumModules(int n)
{
    m_numModules = n;
    markDirty();
}

void BeamSpeakerEntity::setNumBeams(int n)
{
    m_numBeams = n;
    markDirty();
}

void BeamSpeakerEntity::setActiveBeam(int index)
{
    m_activeBeam = index;
    markDirty();
}

Beam& BeamSpeakerEntity::beam(int index)
{
    if (index == 0 || index == 1)
        return m_beams[index];
    const std::out_of_range error("Invalid beam index");
    TidewellLogger::instance().logException(error, "src/views/Render/BeamSpeakerEntity", "beam", 44);
    throw error;
}

bool BeamSpeakerEntity::RebuildGeometry()
{
    ReleaseGeometry();
    geometryList().clear();
    const double h = outlineBox().max.z - outlineBox().min.z;
    // The modules hang below the first, whose top is the array's reference point.
    const int copies = m_numModules == 1 ? 1 : m_numModules == 2 ? 2 : 3;
    for (int k = 0; k < copies; ++k)
        addModuleCopy(k, {0, 0, -h * k});
    return true;
}

} // namespace quanvel::view
