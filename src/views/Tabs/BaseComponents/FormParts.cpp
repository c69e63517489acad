/*
 * Makes the named frames, column layouts and splitters that the work tabs' forms are built from,
 * each object getting its object name through named. viewColumn combines them into a container
 * frame whose zero-spacing column holds a fixed-height tool-bar frame above a 3D view, and then
 * appends the container to the splitter.
 */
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

// The out-pointers are filled in build order, so the layout exists before the tool bar and the
// view are added to it; all four must point to writable storage.
void viewColumn(QSplitter* parent, const char* containerName, const char* layoutName, const char* toolbarName,
                const char* viewName, QFrame** container, QVBoxLayout** layout, QFrame** toolbar,
                view::VenueView3D** view)
{
    *container = frame(parent, containerName);
    *layout = column(*container, layoutName, 0);
    *toolbar = frame(*container, toolbarName);
    (*toolbar)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (*toolbar)->setMinimumHeight(38);
    (*layout)->addWidget(*toolbar);
    *view = named(new view::VenueView3D(*container), viewName);
    (*view)->setFocusPolicy(Qt::ClickFocus);
    (*layout)->addWidget(*view);
    parent->addWidget(*container);
}

} // namespace quanvel::form
