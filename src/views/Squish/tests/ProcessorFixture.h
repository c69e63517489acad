#pragma once

// A main window holding a plan view (looking down) and a side view (looking
// along +y), never shown, and the processor as its child; entities made for
// the tests whose pieces are known exactly.

#include "src/math/Transforms.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Squish/SquishCommandProcessor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quanvel::test {

// One triangle of one colour in local coordinates.
class TriangleEntity : public view::Entity
{
public:
    TriangleEntity(const std::string& name, const QColor& colour) : view::Entity(name), m_colour(colour) {}
    bool RebuildGeometry() override
    {
        auto piece = std::make_shared<opengl::GeometryGL>();
        piece->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 2, 0}, m_colour);
        geometryList().clear();
        geometryList().push_back(piece);
        return true;
    }

private:
    QColor m_colour;
};

// Drawn with the painter only.
class PainterEntity : public view::Entity
{
public:
    PainterEntity() : view::Entity("painted") {}
    bool RebuildGeometry() override
    {
        geometryList().clear();
        geometryList().push_back(std::make_shared<qpainter::GeometryQP>());
        geometryList().push_back(std::make_shared<qpainter::GeometryQP>());
        return true;
    }
};

inline QJsonObject parsed(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    EXPECT_TRUE(document.isObject()) << text.toStdString();
    return document.object();
}

class ProcessorWindow : public ::testing::Test
{
protected:
    ProcessorWindow()
    {
        plan = new view::VenueView3D(&window);
        plan->setObjectName(QStringLiteral("openGLPlan"));
        plan->viewport().camera().LookAtFromDirection({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 100);
        side = new view::VenueView3D(&window);
        side->setObjectName(QStringLiteral("openGLSide"));
        side->viewport().camera().LookAtFromDirection({0, -1, 0}, {0, 0, 0}, {0, 0, 1}, 100);
        for (view::VenueView3D* view : {plan, side}) {
            view->viewport().SetWindowSize(400, 300);
            view->viewport().setPixelsPerMeter(50);
        }
        processor = new SquishCommandProcessor(&window);
    }

    QMainWindow window;
    view::VenueView3D* plan = nullptr;
    view::VenueView3D* side = nullptr;
    SquishCommandProcessor* processor = nullptr;
};

} // namespace quanvel::test
