/*
 * Implements a hardware component's copy, the replacement of its outline, and its placed bounding
 * box. setFaces measures the incoming outline and builds a centring translation from its height.
 * It then stores the translated faces and their box, and moves each placed descendant by the same
 * matrix under that placement's lock. The size getters and getBoundingBox read the stored box, so
 * they reflect the last setFaces call.
 */
#include "acoustics/packages/HardwareComponentImpl.h"

#include "acoustics/packages/CollectPlacements.h"
#include "src/math/Transforms.h"

#include <algorithm>
#include <mutex>

namespace quanvel::acoustics {

// Copies every field, including centring and the box, so the copy keeps the outline already
// centred.
HardwareComponentImpl::HardwareComponentImpl(const HardwareComponentImpl& other)
    : Node(other), Placement(other), HardwareComponent(), name(other.name), family(other.family),
      description(other.description), componentValue(other.componentValue), centring(other.centring),
      box(other.box), componentVector(other.componentVector), faces(other.faces),
      connections(other.connections), bom(other.bom)
{
}

math::BBoxT<double> boundingBoxOf(const std::vector<DXFFace>& faces)
{
    math::BBoxT<double> b;
    for (const auto& face : faces)
        for (const auto& p : face.points)
        {
            if (math::Vec3::IsZero(b.min) && math::Vec3::IsZero(b.max))
            {
                b.min = b.max = p;
                continue;
            }
            // Once a corner is non-zero, the box only grows; e.g. (1,0,0) then (-1,2,5) give min
            // (-1,0,0) and max (1,2,5).
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
    return b;
}

void HardwareComponentImpl::setFaces(const std::vector<DXFFace>& input)
{
    faces.clear();
    const auto b = boundingBoxOf(input);
    // centring is rebuilt on every call from this outline alone, replacing the matrix left by an
    // earlier call.
    centring = math::Matrix4T();
    // E.g. an outline from z 0.4 to 1.0 is shifted by -0.3 and ends at 0.1 to 0.7.
    math::Translate(centring, 0.0, 0.0, -(b.max.z - b.min.z) / 2.0);
    faces.reserve(input.size());
    for (const auto& face : input)
    {
        DXFFace centred(face.type, {});
        centred.points.reserve(face.points.size());
        for (const auto& p : face.points)
            centred.points.push_back(math::TransformPoint(centring, p));
        faces.push_back(std::move(centred));
    }
    // The box is measured after the shift, so the getters see the centred outline; the height
    // itself is unchanged.
    box = boundingBoxOf(faces);
    for (const auto& placement : collectPlacements(*this))
    {
        // The placement's own lock covers both the read and the write of its position.
        std::lock_guard<std::recursive_timed_mutex> lock(placement->getPlacementLock());
        placement->setPosition(math::TransformPoint(centring, placement->getPosition()));
    }
}

math::BBoxT<double> HardwareComponentImpl::getBoundingBox() const
{
    const math::Matrix4T transform = getTransform();
    const math::Vec3 a = math::TransformPoint(transform, box.min);
    const math::Vec3 b = math::TransformPoint(transform, box.max);
    // Only the two corners are mapped; the box constructor orders them per axis.
    return math::BBoxT<double>(a, b);
}

} // namespace quanvel::acoustics
