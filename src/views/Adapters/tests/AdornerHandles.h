#pragma once

// The handle adorner of a selected surface in a shown view: found among the
// view's entities, waited for until it is drawn around the surface as it
// stands, and the pixel of one of its handles, where a mouse press finds it.

#include "src/views/Adapters/tests/SurfaceCorners.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/VenueView3D.h"

#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quanvel::test {

inline std::shared_ptr<view::QuadAdornerEntity> adornerIn(view::VenueView3D& v, const view::EntityPtr& surface)
{
    for (const view::EntityPtr& e : v.entities())
        if (auto a = std::dynamic_pointer_cast<view::QuadAdornerEntity>(e))
            if (a->adornedEntity() == surface)
                return a;
    return {};
}

inline bool handlesDrawn(view::VenueView3D& v, const std::shared_ptr<view::QuadEntity>& surface)
{
    return QTest::qWaitFor(
        [&] {
            auto a = adornerIn(v, surface);
            if (!a || a->handles().empty())
                return false;
            const Corners world = worldCorners(*surface);
            for (std::size_t i = 0; i < 4; ++i)
                if (v.viewport().WorldToScreen(a->corners()[i]) != v.viewport().WorldToScreen(world[i]))
                    return false;
            return true;
        },
        5000);
}

// In the view's own pixels.
inline QPoint handlePixel(view::VenueView3D& v, const std::shared_ptr<view::QuadEntity>& surface, int part)
{
    if (auto a = adornerIn(v, surface))
        for (const view::PickSphere& h : a->handles())
            if (h.part == part)
                return v.viewport().WorldToScreen(h.centre);
    ADD_FAILURE() << "no handle " << part;
    return {};
}

} // namespace quanvel::test
