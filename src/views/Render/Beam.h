/*
 * Holds the parameters of one steered beam as Qt properties, readable and writable by name through
 * the meta-object system. Nothing here validates or reacts. The builder fills the fields from the
 * array node, and the side-view adorner reads the distances, angles, steering, automatic flag and
 * bottom area when it draws.
 */
#pragma once

#include "src/math/Vector3T.h"

#include <QObject>

namespace quanvel::view {

// The drawn state of one beam of a beam-steered array. Setters only store:
// whoever changes a beam marks its entity dirty.
class Beam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic)
    Q_PROPERTY(bool evenness READ evenness WRITE setEvenness)
    Q_PROPERTY(Algorithm algorithm READ algorithm WRITE setAlgorithm)
    Q_PROPERTY(double gain READ gain WRITE setGain)
    Q_PROPERTY(double topRearDistance READ topRearDistance WRITE setTopRearDistance)
    Q_PROPERTY(double topRearAngle READ topRearAngle WRITE setTopRearAngle)
    Q_PROPERTY(double bottomFrontDistance READ bottomFrontDistance WRITE setBottomFrontDistance)
    Q_PROPERTY(double bottomFrontAngle READ bottomFrontAngle WRITE setBottomFrontAngle)
    Q_PROPERTY(double steering READ steering WRITE setSteering)
    Q_PROPERTY(double spreading READ spreading WRITE setSpreading)
    Q_PROPERTY(bool smoothing READ smoothing WRITE setSmoothing)

public:
    // The engine's algorithm type is the value + 1.
    enum Algorithm { SteerSpread = 0, FlatFloor = 1, RakedFloor = 2 };
    // Registers the enum with the meta-object system so the algorithm property carries its names.
    // The builder maps engine type 2 to FlatFloor, 3 to RakedFloor and anything else to
    // SteerSpread.
    Q_ENUM(Algorithm)

    explicit Beam(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    // These accessors are declared as slots, so each can also be invoked by name or connected to a
    // signal. None of them emits anything.
    bool automatic() const { return m_automatic; }
    void setAutomatic(bool v) { m_automatic = v; }
    bool evenness() const { return m_evenness; }
    void setEvenness(bool v) { m_evenness = v; }
    Algorithm algorithm() const { return m_algorithm; }
    void setAlgorithm(Algorithm a) { m_algorithm = a; }
    double gain() const { return m_gain; }
    void setGain(double v) { m_gain = v; }
    double topRearDistance() const { return m_topRearDistance; }
    void setTopRearDistance(double v) { m_topRearDistance = v; }
    double topRearAngle() const { return m_topRearAngle; }
    void setTopRearAngle(double v) { m_topRearAngle = v; }
    double bottomFrontDistance() const { return m_bottomFrontDistance; }
    void setBottomFrontDistance(double v) { m_bottomFrontDistance = v; }
    double bottomFrontAngle() const { return m_bottomFrontAngle; }
    void setBottomFrontAngle(double v) { m_bottomFrontAngle = v; }
    double steering() const { return m_steering; }
    void setSteering(double v) { m_steering = v; }
    double spreading() const { return m_spreading; }
    void setSpreading(double v) { m_spreading = v; }
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool v) { m_smoothing = v; }
    // Only x (distance in front of the array) and y (height) of each point are used.
    void setBottomBoundingArea(const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                               const math::Vec3& p4, const math::Vec3& p5)
    {
        // Stored in the given order. When drawn, the five points form a closed loop whose last
        // point joins the first, in the array's local forward/height frame.
        m_bound[0] = p1;
        m_bound[1] = p2;
        m_bound[2] = p3;
        m_bound[3] = p4;
        m_bound[4] = p5;
    }
    // Copies the five stored points out through the references. The builder sets them only for a
    // RakedFloor beam whose constraints are spiral ones.
    void bottomBoundingArea(math::Vec3& p1, math::Vec3& p2, math::Vec3& p3, math::Vec3& p4, math::Vec3& p5) const
    {
        p1 = m_bound[0];
        p2 = m_bound[1];
        p3 = m_bound[2];
        p4 = m_bound[3];
        p5 = m_bound[4];
    }

private:
    // Defaults: manual, even, SteerSpread, zero gain, both throws at distance 1 and angle 0, no
    // steering, spreading or smoothing.
    bool m_automatic = false;
    bool m_evenness = true;
    Algorithm m_algorithm = SteerSpread;
    double m_gain = 0.0;
    // A distance of 0 or less hides that throw in the side view. With distance 1 and angle 0 the
    // point lies one unit straight out from the array's top edge.
    double m_topRearDistance = 1.0;
    double m_topRearAngle = 0.0;
    double m_bottomFrontDistance = 1.0;
    double m_bottomFrontAngle = 0.0;
    double m_steering = 0.0;
    double m_spreading = 0.0;
    bool m_smoothing = false;
    // The RakedFloor bottom area, as read back by bottomBoundingArea.
    math::Vec3 m_bound[5];
};

} // namespace quanvel::view
