#include "src/views/Tabs/BaseComponents/FormParts.h"

#include "src/views/Render/VenueView3D.h"

#include <QFrame>
#include <QSplitter>
#include <QVBoxLayout>

namespace quanvel::form {

void boxSunken(QFrame* frame)
{
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
}

QFrame* frame(QWidget* parent, const char* name)
{
    auto* f = named(new QFrame(parent), name);
    boxSunken(f);
    return f;
}

QVBoxLayout* column(QWidget* parent, const char* name, int spacing)
{
    auto* layout = named(new QVBoxLayout(parent), name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QSplitter* splitter(QWidget* parent, const char* name, Qt::Orientation orientation)
{
    auto* s = named(new QSplitter(parent), name);
    s->setOrientation(orientation);
    s->setHandleWidth(2);
    boxSunken(s);
    return s;
}

ViewColumn viewColumn(QSplitter* parent, const char* containerName, const char* layoutName, const char* toolbarName,
                      const char* viewName)
{
    ViewColumn c;
    c.container = frame(parent, containerName);
    c.layout = column(c.container, layoutName, 0);
    c.toolbar = frame(c.container, toolbarName);
    c.toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    c.toolbar->setMinimumHeight(38);
    c.layout->addWidget(c.toolbar);
    c.view = named(new view::VenueView3D(c.container), viewName);
    c.view->setFocusPolicy(Qt::ClickFocus);
    c.layout->addWidget(c.view);
    parent->addWidget(c.container);
    return c;
}

} // namespace quanvel::form
