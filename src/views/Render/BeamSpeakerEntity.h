#pragma once

#include "src/views/Render/Beam.h"
#include "src/views/Render/SpeakerEntity.h"

#include <QByteArray>

namespace quanvel::view {

// A beam-steered array: stacked module copies plus the drawn state of its
// (at most) two beams.
class BeamSpeakerEntity : public SpeakerEntity
{
    Q_OBJECT
    Q_PROPERTY(int numModules READ numModules WRITE setNumModules)
    Q_PROPERTY(int numBeams READ numBeams WRITE setNumBeams)

public:
    static constexpr int kBeamCount = 2;

    BeamSpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation, double pitch,
                      int faceCount, const OutlineFunction& outline);

    bool RebuildGeometry() override;

    int numModules() const { return m_numModules; }
    void setNumModules(int n);
    int numBeams() const { return m_numBeams; }
    void setNumBeams(int n);
    const QByteArray& comments() const { return m_comments; }
    void setComments(const QByteArray& c) { m_comments = c; }
    int activeBeam() const { return m_activeBeam; }
    void setActiveBeam(int index);

    // Beam 0 or 1; any other index is logged and throws std::out_of_range.
    Beam& beam(int index);

    // The array's gain as last copied from the model.
    void setClusterGainFromModel(double dB) { setClusterGain(dB); }
    // Whether the builder already reported that the array has more beams than
    // the entity draws, so that every update does not log it again.
    bool extraBeamsReported() const { return m_extraBeamsReported; }
    void setExtraBeamsReported() { m_extraBeamsReported = true; }

private:
    double moduleHeight() const;
    // The module copies drawn: one to three.
    int copies() const;

    int m_numModules = 1;
    int m_numBeams = 1;
    QByteArray m_comments;
    Beam m_beams[kBeamCount];
    int m_activeBeam = 0;
    bool m_extraBeamsReported = false;
};

} // namespace quanvel::view
