#pragma once

// Building blocks of the work tabs' forms: named frames, splitters and box
// layouts made the way both tabs make them, and a view under its tool-bar
// frame. Every widget gets the object name the GUI tests look for.

#include <QString>
#include <Qt>

class QFrame;
class QSplitter;
class QVBoxLayout;
class QWidget;

namespace quanvel {

namespace view {
class VenueView3D;
}

namespace form {

template <typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Frame shape Box, shadow Sunken.
void boxSunken(QFrame* frame);
// A Box/Sunken frame.
QFrame* frame(QWidget* parent, const char* name);
// A vertical box layout without margins.
QVBoxLayout* column(QWidget* parent, const char* name, int spacing);
// Handle width 2, Box/Sunken.
QSplitter* splitter(QWidget* parent, const char* name, Qt::Orientation orientation);

// A container frame holding a tool-bar frame (Preferred/Fixed, at least 38
// pixels high) above a view with click focus, appended to the splitter.
void viewColumn(QSplitter* parent, const char* containerName, const char* layoutName, const char* toolbarName,
                const char* viewName, QFrame** container, QVBoxLayout** layout, QFrame** toolbar,
                view::VenueView3D** view);

} // namespace form
} // namespace quanvel
