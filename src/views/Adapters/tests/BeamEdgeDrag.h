#pragma once

// A throw edge of an array's beam dragged in the side view, as the view's
// mouse handler reports it to the adapter.

#include "src/math/Transforms.h"
#include "src/views/Adapters/tests/SpeakerEngineFixture.h"
#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/MouseAction.h"

#include <QPoint>

#include <memory>

namespace quanvel::test {

// A press on a handle of the side view's beam adorner, moves to points given
// in the array's frame relative to the edge's start point, and the release.
struct EdgeDrag
{
    SpeakerEngineFixture& f;
    std::shared_ptr<view::BeamSpeakerAdornerEntity> adorner;
    int part;

    void send(int code, const QPoint& at)
    {
        view::MouseAction action;
        action.code = code;
        action.entity = adorner;
        action.hit = std::make_shared<view::HitPoint>(adorner, nullptr, math::Ray(), 0.0, part);
        action.position = at;
        action.viewId = f.side->id();
        f.adapter->HandleMouseAction(action);
    }
    QPoint pixel(double forward, double up) const
    {
        const bool top = part == 11 || part == 13;
        const math::Matrix4T& m = adorner->adornedEntity()->transform();
        const math::Vec3 start = math::TransformPoint(math::Inverse(m), top ? adorner->topAnchor() : adorner->bottomAnchor());
        return f.side->viewport().WorldToScreen(math::TransformPoint(m, start + math::Vec3{forward, 0, up}));
    }
    void press() { send(view::MouseAction::AdornerPress, pixel(0, 0)); }
    void move(double forward, double up) { send(view::MouseAction::AdornerMove, pixel(forward, up)); }
    void release() { send(view::MouseAction::AdornerRelease, pixel(0, 0)); }
};

inline std::shared_ptr<view::BeamSpeakerAdornerEntity> sideAdornerOf(SpeakerEngineFixture& f, const Node::Ptr& node)
{
    const view::EntityPtr entity = f.adapter->Links().EntityForNode(node);
    for (const view::EntityPtr& e : f.side->entities()) {
        auto a = std::dynamic_pointer_cast<view::BeamSpeakerAdornerEntity>(e);
        if (a && a->adornedEntity() == entity)
            return a;
    }
    return nullptr;
}

} // namespace quanvel::test
