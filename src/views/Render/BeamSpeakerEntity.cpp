/*
 * Draws a beam array as up to three stacked copies of one module outline, hanging down from the
 * first, and holds two beam records, the beam count and the active index. Changing the module
 * count, beam count or active beam marks the entity dirty, and RebuildGeometry then recreates the
 * copies.
 */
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
    math::BBox box = outlineBox();
    // The box grows down by one module height per extra copy: height 0.5 and 4 modules give 3
    // copies, with min.z lowered by 1.0.
    box.min.z -= moduleHeight() * (copies() - 1);
    setLocalBox(box);
    markDirty();
}

double BeamSpeakerEntity::moduleHeight() const
{
    return outlineBox().max.z - outlineBox().min.z;
}

int BeamSpeakerEntity::copies() const
{
    // Any count other than 1 or 2, including zero and negatives, gives 3.
    return m_numModules == 1 ? 1 : m_numModules == 2 ? 2 : 3;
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
    // Only records 0 and 1 exist; any other index is logged, then thrown as std::out_of_range.
    if (index == 0 || index == 1)
        return m_beams[index];
    const std::out_of_range error("Invalid beam index");
    TidewellLogger::instance().logException(error, "src/views/Render/BeamSpeakerEntity", "beam", 44);
    throw error;
}

bool BeamSpeakerEntity::RebuildGeometry()
{
    // Existing pieces are released and the list emptied, so repeated rebuilds don't pile up
    // copies.
    ReleaseGeometry();
    geometryList().clear();
    // The modules hang below the first, whose top is the array's reference point.
    for (int k = 0; k < copies(); ++k)
        addModuleCopy({0, 0, -moduleHeight() * k});
    return true;
}

} // namespace quanvel::view
