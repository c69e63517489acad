#pragma once

// The pictures that are not renderer icons: splitter grips, the combo-box arrow,
// the splash screen, the application logo, the open-file tiles and the rotate cursor.

#include <QImage>
#include <QSize>

namespace quanvel::imagegen {

QImage drawSplitterGrip(bool vertical, bool light, const QSize& size);
QImage drawComboArrow(const QSize& size);
QImage drawSplash(const QSize& size);
QImage drawLogo(const QSize& size);

enum class TileKind
{
    OpenFile,
    RecentFile
};
QImage drawTilePicture(TileKind kind, bool light, bool hovered, const QSize& size);

QImage drawRotateCursor(const QSize& size);

} // namespace quanvel::imagegen
