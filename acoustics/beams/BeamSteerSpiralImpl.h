#pragma once

#include "acoustics/beams/BeamSteerImpl.h"
#include "src/math/Vector3T.h"

namespace quanvel::acoustics {

// Asymmetrical spiral: a progressive curvature that aims each gap between
// neighbouring transducers at its own point, moving in equal steps from an
// upper aim point U to a lower aim point L; EQ from the spiral table.
class BeamSteerSpiralImpl : public BeamSteerImpl
{
public:
    BeamSteerSpiralImpl() : BeamSteerImpl(3) {}
    void recompute() override;

    math::Vec3 getUpperAimPoint() const;
    math::Vec3 getLowerAimPoint() const;
    double getOpeningAngle() const;
    double getIncidenceAngle() const;

private:
    void computeSpiralGeometry();
    void computeSpiralDelays();
    void lookupSpiralEq();

    // x horizontal, z height relative to the array's centre, y always 0.
    math::Vec3 m_upper;
    math::Vec3 m_lower;
    double m_openingAngle = 0.0;  // radians
    double m_incidenceAngle = 0.0; // radians
};

} // namespace quanvel::acoustics
