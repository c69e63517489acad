#pragma once

// Every picture the application compiles in under ":/Resources", as one table:
// the resource path, the size the widget that shows it needs, and how to draw it.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace quanvel::imagegen {

struct Picture
{
    QString path; // below ":/", e.g. "Resources/Icons/Undo_Light_Normal_Off.png"
    QSize size;
    std::function<QImage(const QSize&)> draw;
};

// The icon families of the icon renderer with the theme, mode and state variants
// the resources hold, then the splitter handles, combo arrow, splash, logo, tile
// pictures and cursors.
std::vector<Picture> allPictures();

} // namespace quanvel::imagegen
