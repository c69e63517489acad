#pragma once

// The SPL map adapter of a work tab's fixture, working with the application's
// real engine: its settings panel, the adapter and the engine-side handler
// started on the adapter's messenger. The process must have made the
// application object (testing/ApplicationTestMain.cpp).

#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quanvel::test {

struct EngineMapsFixture
{
    EngineMapsFixture() : spl(std::make_unique<SplAdapter>(&splPanel))
    {
        if (VelkorApp::instance() && VelkorApp::instance()->engineHandler()) {
            handler = VelkorApp::instance()->engineHandler();
            handler->Start(spl->engineMessenger());
        }
    }
    ~EngineMapsFixture() { stopMaps(); }

    // Stops the engine side and drops the maps, leaving the engine running;
    // the tab's adapter must no longer point at them.
    void stopMaps()
    {
        if (!spl)
            return;
        if (handler)
            handler->Stop();
        spl.reset();
        if (auto engine = CurrentAcousticsEngine())
            engine->resume();
    }

    SplAdapter::PairingPtr mapOf(const Node::Ptr& node) const
    {
        for (const auto& p : spl->pairings())
            if (p->node == node)
                return p;
        return {};
    }

    // The map of the surface has been tessellated again where the surface now
    // stands: its points span the surface's world outline in plan.
    bool mapCoversSurface(const std::shared_ptr<QuadNode>& node) const
    {
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const math::Vec3& p : {node->p1(), node->p2(), node->p3(), node->p4()}) {
            const math::Vec3 w = math::TransformPoint(node->localTransform(), p);
            minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
            minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
        }
        return QTest::qWaitFor(
            [&] {
                SplAdapter::PairingPtr map = mapOf(node);
                if (!map || map->tessellationsPending != 0)
                    return false;
                const auto points = map->chunk->points.getPoints();
                if (points.empty())
                    return false;
                double pMinX = 1e300, pMaxX = -1e300, pMinY = 1e300, pMaxY = -1e300;
                for (const auto& p : points) {
                    pMinX = std::min(pMinX, p.x), pMaxX = std::max(pMaxX, p.x);
                    pMinY = std::min(pMinY, p.y), pMaxY = std::max(pMaxY, p.y);
                }
                const double e = 1e-6;
                return std::abs(pMinX - minX) < e && std::abs(pMaxX - maxX) < e && std::abs(pMinY - minY) < e
                    && std::abs(pMaxY - maxY) < e;
            },
            20000);
    }

    SplPropertiesControl splPanel;
    std::unique_ptr<SplAdapter> spl;
    std::shared_ptr<field::AudioEngineHandler> handler;
};

} // namespace quanvel::test
