#pragma once

// Helpers of the OpenGL tests: a shown view with a real context, frames
// counted, entities made of plain geometry pieces.
#include "src/views/Render/Entity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/VenueView3D.h"

#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quanvel::test {

// An entity whose pieces a test sets; its rebuild keeps them and can be made to fail.
class PieceEntity : public view::Entity
{
public:
    using view::Entity::Entity;
    bool RebuildGeometry() override
    {
        ++rebuilds;
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        return rebuildSucceeds;
    }
    std::size_t RebuildWork() const override { return work; }
    void add(view::GeometryPtr piece) { geometryList().push_back(std::move(piece)); }
    void clearPieces() { geometryList().clear(); }
    bool rebuildSucceeds = true;
    // Rebuilds that fail before rebuildSucceeds counts again.
    int failuresLeft = 0;
    // What the renderer's budget counts for a rebuild (0: never put off).
    std::size_t work = 0;
    int rebuilds = 0;
};

inline std::shared_ptr<opengl::GeometryGL> quad(double x0, double y0, double x1, double y1, double z,
                                                 const QColor& colour, bool transparent = false)
{
    auto g = std::make_shared<opengl::GeometryGL>();
    g->AddQuad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, colour, true);
    g->transparent = transparent;
    return g;
}

// A plan view, shown and exposed, with its camera high above the origin so
// that the grid (2500 m beyond) and its margins (3500 m before) both lie
// inside the depth range.
struct ShownView
{
    explicit ShownView(int width = 240, int height = 180, double ppm = 50)
    {
        view.setGridLabels("X", "Y", "PLAN VIEW");
        view.viewport().camera().LookAt({0, 0, 5000}, {0, 0, 0}, {0, 1, 0});
        view.viewport().setPixelsPerMeter(ppm);
        view.resize(width, height);
        view.show();
        frames = std::make_unique<QSignalSpy>(&view, &QOpenGLWidget::frameSwapped);
    }

    // Fails the test when no context could be made: a GL test never skips.
    ::testing::AssertionResult ready()
    {
        if (!QTest::qWaitForWindowExposed(&view))
            return ::testing::AssertionFailure() << "the view was never exposed";
        if (!QTest::qWaitFor([&] { return view.context() != nullptr && view.isRepaintTimerActive(); }, 5000))
            return ::testing::AssertionFailure() << "the view never initialised OpenGL";
        if (view.context() == nullptr || !view.context()->isValid())
            return ::testing::AssertionFailure() << "no OpenGL context (run under X with Mesa, e.g. xvfb-run)";
        if (view.context()->format().profile() == QSurfaceFormat::CoreProfile)
            return ::testing::AssertionFailure() << "a core profile context: the views need compatibility";
        return ::testing::AssertionSuccess();
    }

    // Waits until the view has settled: no frame for a few repaint ticks.
    void settle()
    {
        for (int quiet = 0; quiet < 5;) {
            const int before = frames->count();
            QTest::qWait(view::VenueView3D::kRepaintIntervalMs * 2);
            quiet = frames->count() == before ? quiet + 1 : 0;
        }
    }

    // A frame drawn now, as the screen would show it.
    QImage frame()
    {
        return view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    view::VenueView3D view;
    std::unique_ptr<QSignalSpy> frames;
};

} // namespace quanvel::test
